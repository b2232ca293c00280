// CPmcString: a byte string in the ANSI code page (double-byte characters
// allowed), exported from kestpmc. Searches never split a double-byte character.
#pragma once

#include <cstdint>

class CPmcString {
 public:
  // No position, or "up to the end".
  static const std::uint32_t npos = 0xFFFFFFFFu;
  // The one shared empty text of every string that owns no buffer.
  static char* const m_pNullString;

  CPmcString();
  CPmcString(const CPmcString& other);
  // Copies exactly n bytes, zero bytes included.
  CPmcString(const char* p, std::uint32_t n);
  CPmcString(const char* p);
  ~CPmcString();

  CPmcString& operator=(const CPmcString& other);
  CPmcString& operator=(const char* p);
  CPmcString& assign(const CPmcString& other);
  CPmcString& assign(const char* p, std::uint32_t n);
  CPmcString& assign(const char* p);

  CPmcString& operator+=(const CPmcString& other);
  CPmcString& operator+=(const char* p);
  CPmcString& operator+=(char c);
  CPmcString& append(const CPmcString& other);
  CPmcString& append(const char* p, std::uint32_t n);
  CPmcString& append(const char* p);
  CPmcString& append(char c);

  const char* c_str() const;
  // Plain byte order up to the first zero byte: -1, 0 or 1.
  std::int32_t compare(const CPmcString& other) const;
  std::int32_t compare(const char* p) const;

  std::uint32_t find(const char* s, std::uint32_t start) const;
  std::uint32_t find(char c, std::uint32_t start) const;
  std::uint32_t rfind(const char* s, std::uint32_t start) const;
  std::uint32_t rfind(char c) const;

  CPmcString& erase(std::uint32_t pos, std::uint32_t n);
  void substr(CPmcString& out, std::uint32_t pos, std::uint32_t n) const;

  std::uint32_t size() const;
  std::uint32_t length() const;
  bool empty() const;
  // Whether the byte at pos begins a double-byte character.
  bool is_mbblead(std::uint32_t pos) const;

 private:
  void set_buffer(const char* p, std::uint32_t n);
  void add_buffer(const char* p, std::uint32_t n);
  void clear();

  std::uint32_t m_length;
  std::uint32_t m_capacity;
  char* m_text;
};

bool operator==(const CPmcString& a, const CPmcString& b);
bool operator==(const CPmcString& a, const char* b);
bool operator==(const char* a, const CPmcString& b);
bool operator!=(const CPmcString& a, const CPmcString& b);
bool operator!=(const CPmcString& a, const char* b);
bool operator!=(const char* a, const CPmcString& b);
bool operator<(const CPmcString& a, const CPmcString& b);
bool operator<(const CPmcString& a, const char* b);
bool operator<(const char* a, const CPmcString& b);
bool operator<=(const CPmcString& a, const CPmcString& b);
bool operator<=(const CPmcString& a, const char* b);
bool operator<=(const char* a, const CPmcString& b);
bool operator>(const CPmcString& a, const CPmcString& b);
bool operator>(const CPmcString& a, const char* b);
bool operator>(const char* a, const CPmcString& b);
bool operator>=(const CPmcString& a, const CPmcString& b);
bool operator>=(const CPmcString& a, const char* b);
bool operator>=(const char* a, const CPmcString& b);
