// CPmcString: growable byte text with bucketed buffers and searches that honour
// the double-byte characters of the system's ANSI code page.
#include "base/pmc_string.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

char g_nullText[1] = {0};

// Buffer size for a text of n bytes: small texts share a few bucket sizes so that
// short appends rarely reallocate; from 1,024 bytes on the buffer fits exactly.
// 0 when n + 1 does not fit in 32 bits.
std::uint32_t BucketSize(std::uint32_t n) {
  static const std::uint32_t kBuckets[] = {64, 128, 256, 512, 1024};
  for (std::uint32_t bucket : kBuckets) {
    if (n < bucket) return bucket;
  }
  return n == 0xFFFFFFFFu ? 0 : n + 1;
}

char* AllocateText(std::uint32_t size) {
  return size == 0 ? nullptr : static_cast<char*>(std::malloc(size));
}

bool IsLeadByte(char c) {
  return IsDBCSLeadByte(static_cast<BYTE>(c)) != FALSE;
}

std::uint32_t TextLength(const char* p) {
  return p == nullptr ? 0 : static_cast<std::uint32_t>(std::strlen(p));
}

// Byte order of two zero-terminated texts; a null text counts as empty.
std::int32_t CompareTexts(const char* a, const char* b) {
  const unsigned char* x = reinterpret_cast<const unsigned char*>(a != nullptr ? a : "");
  const unsigned char* y = reinterpret_cast<const unsigned char*>(b != nullptr ? b : "");
  for (;; ++x, ++y) {
    if (*x != *y) return *x < *y ? -1 : 1;
    if (*x == 0) return 0;
  }
}

}  // namespace

const std::uint32_t CPmcString::npos;
char* const CPmcString::m_pNullString = g_nullText;

CPmcString::CPmcString() : m_length(0), m_capacity(0), m_text(m_pNullString) {}

CPmcString::CPmcString(const CPmcString& other) : CPmcString() {
  set_buffer(other.m_text, other.m_length);
}

CPmcString::CPmcString(const char* p, std::uint32_t n) : CPmcString() {
  if (p != nullptr) set_buffer(p, n);
}

CPmcString::CPmcString(const char* p) : CPmcString() {
  set_buffer(p, TextLength(p));
}

CPmcString::~CPmcString() {
  clear();
}

CPmcString& CPmcString::operator=(const CPmcString& other) {
  return assign(other);
}
CPmcString& CPmcString::operator=(const char* p) {
  return assign(p);
}

CPmcString& CPmcString::assign(const CPmcString& other) {
  if (&other != this) set_buffer(other.m_text, other.m_length);
  return *this;
}

CPmcString& CPmcString::assign(const char* p, std::uint32_t n) {
  if (p == m_text) return *this;
  if (p == nullptr) n = 0;
  set_buffer(p, n);
  return *this;
}

CPmcString& CPmcString::assign(const char* p) {
  if (p == m_text) return *this;
  set_buffer(p, TextLength(p));
  return *this;
}

CPmcString& CPmcString::operator+=(const CPmcString& other) {
  return append(other);
}
CPmcString& CPmcString::operator+=(const char* p) {
  return append(p);
}
CPmcString& CPmcString::operator+=(char c) {
  return append(c);
}

CPmcString& CPmcString::append(const CPmcString& other) {
  add_buffer(other.m_text, other.m_length);
  return *this;
}

CPmcString& CPmcString::append(const char* p, std::uint32_t n) {
  if (p != nullptr) add_buffer(p, n);
  return *this;
}

CPmcString& CPmcString::append(const char* p) {
  add_buffer(p, TextLength(p));
  return *this;
}

CPmcString& CPmcString::append(char c) {
  add_buffer(&c, 1);
  return *this;
}

const char* CPmcString::c_str() const {
  return m_text;
}

std::int32_t CPmcString::compare(const CPmcString& other) const {
  return CompareTexts(m_text, other.m_text);
}
std::int32_t CPmcString::compare(const char* p) const {
  return CompareTexts(m_text, p);
}

std::uint32_t CPmcString::find(const char* s, std::uint32_t start) const {
  if (start >= m_length || s == nullptr) return npos;
  const std::uint32_t m = TextLength(s);
  if (m == 0) return start;
  // Only character starts are tried: a double-byte character is stepped over whole.
  std::uint32_t pos = start;
  while (m <= m_length - pos) {
    if (std::memcmp(m_text + pos, s, m) == 0) return pos;
    pos += (IsLeadByte(m_text[pos]) && pos + 1 < m_length) ? 2 : 1;
  }
  return npos;
}

std::uint32_t CPmcString::find(char c, std::uint32_t start) const {
  if (start >= m_length || c == 0) return npos;
  std::uint32_t pos = start;
  while (pos < m_length) {
    if (m_text[pos] == c) return pos;
    // The trail byte of a double-byte character is never taken for c.
    pos += (IsLeadByte(m_text[pos]) && pos + 1 < m_length) ? 2 : 1;
  }
  return npos;
}

std::uint32_t CPmcString::rfind(const char* s, std::uint32_t start) const {
  if (s == nullptr) return npos;
  const std::uint32_t m = TextLength(s);
  if (m > m_length) return npos;
  if (start == npos) start = m_length - m;
  if (start > m_length) return npos;
  // A match starting behind length - m would need bytes past the end.
  if (start > m_length - m) start = m_length - m;
  for (std::int64_t pos = start; pos >= 0; --pos) {
    // On a trail byte, try the start of its character instead.
    if (pos > 0 && is_mbblead(static_cast<std::uint32_t>(pos - 1))) --pos;
    if (std::memcmp(m_text + pos, s, m) == 0) return static_cast<std::uint32_t>(pos);
  }
  return npos;
}

std::uint32_t CPmcString::rfind(char c) const {
  for (std::int64_t pos = static_cast<std::int64_t>(m_length) - 1; pos >= 0; --pos) {
    // A trail byte is never taken for c: look at the start of its character.
    if (pos > 0 && is_mbblead(static_cast<std::uint32_t>(pos - 1))) --pos;
    if (m_text[pos] == c) return static_cast<std::uint32_t>(pos);
  }
  return npos;
}

CPmcString& CPmcString::erase(std::uint32_t pos, std::uint32_t n) {
  if (m_length == 0 || pos >= m_length) return *this;
  if (n == npos || n >= m_length - pos) n = m_length - pos;
  if (pos == 0 && n == m_length) {
    clear();
  } else if (pos + n < m_length) {
    std::memmove(m_text + pos, m_text + pos + n, m_length - pos - n + 1);
    m_length -= n;
  } else {
    m_text[pos] = 0;
    m_length = pos;
  }
  return *this;
}

void CPmcString::substr(CPmcString& out, std::uint32_t pos, std::uint32_t n) const {
  if (m_length == 0 || pos >= m_length) {
    out.clear();
    return;
  }
  const std::uint32_t rest = m_length - pos;
  if (n > rest) n = rest;
  out.set_buffer(m_text + pos, n);
}

std::uint32_t CPmcString::size() const {
  return m_length;
}
std::uint32_t CPmcString::length() const {
  return m_length;
}
bool CPmcString::empty() const {
  return m_length == 0;
}

bool CPmcString::is_mbblead(std::uint32_t pos) const {
  if (pos >= m_length || !IsLeadByte(m_text[pos])) return false;
  // Bytes in the lead range pair up from the left: after an odd run, this byte
  // is the trail of the character before it.
  std::uint32_t run = 0;
  while (run < pos && IsLeadByte(m_text[pos - run - 1])) ++run;
  return run % 2 == 0;
}

void CPmcString::set_buffer(const char* p, std::uint32_t n) {
  if (n == 0) {
    clear();
    return;
  }
  if (m_capacity > n) {
    // p may lie inside this very buffer (assigning a tail of the string to itself).
    std::memmove(m_text, p, n);
    m_text[n] = 0;
    m_length = n;
    return;
  }
  clear();
  const std::uint32_t size = BucketSize(n);
  char* text = AllocateText(size);
  if (text == nullptr) return;
  std::memcpy(text, p, n);
  text[n] = 0;
  m_text = text;
  m_length = n;
  m_capacity = size;
}

void CPmcString::add_buffer(const char* p, std::uint32_t n) {
  if (n == 0) return;
  if (n > 0xFFFFFFFEu - m_length) {
    clear();
    return;
  }
  const std::uint32_t total = m_length + n;
  if (m_capacity > total) {
    std::memmove(m_text + m_length, p, n);
    m_text[total] = 0;
    m_length = total;
    return;
  }
  const std::uint32_t size = BucketSize(total);
  char* text = AllocateText(size);
  if (text == nullptr) {
    clear();
    return;
  }
  std::memcpy(text, m_text, m_length);
  // The new bytes are read before the old buffer goes: p may point into it.
  std::memcpy(text + m_length, p, n);
  text[total] = 0;
  if (m_capacity != 0) std::free(m_text);
  m_text = text;
  m_length = total;
  m_capacity = size;
}

void CPmcString::clear() {
  if (m_capacity != 0) std::free(m_text);
  m_text = m_pNullString;
  m_length = 0;
  m_capacity = 0;
}

bool operator==(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) == 0;
}
bool operator==(const CPmcString& a, const char* b) {
  return a.compare(b) == 0;
}
bool operator==(const char* a, const CPmcString& b) {
  return b.compare(a) == 0;
}
bool operator!=(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) != 0;
}
bool operator!=(const CPmcString& a, const char* b) {
  return a.compare(b) != 0;
}
bool operator!=(const char* a, const CPmcString& b) {
  return b.compare(a) != 0;
}
bool operator<(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) < 0;
}
bool operator<(const CPmcString& a, const char* b) {
  return a.compare(b) < 0;
}
bool operator<(const char* a, const CPmcString& b) {
  return b.compare(a) > 0;
}
bool operator<=(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) <= 0;
}
bool operator<=(const CPmcString& a, const char* b) {
  return a.compare(b) <= 0;
}
bool operator<=(const char* a, const CPmcString& b) {
  return b.compare(a) >= 0;
}
bool operator>(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) > 0;
}
bool operator>(const CPmcString& a, const char* b) {
  return a.compare(b) > 0;
}
bool operator>(const char* a, const CPmcString& b) {
  return b.compare(a) < 0;
}
bool operator>=(const CPmcString& a, const CPmcString& b) {
  return a.compare(b) >= 0;
}
bool operator>=(const CPmcString& a, const char* b) {
  return a.compare(b) >= 0;
}
bool operator>=(const char* a, const CPmcString& b) {
  return b.compare(a) <= 0;
}
