// Textual addresses: stored with small hex letters, compared without regard
// to case, checked and normalised as dotted numbers or IPX texts.
#include "net/pmc_textual_address.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

bool IsHex(char c) {
  return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads exactly four decimal numbers of at most 255 joined by dots, with
// nothing after them.
bool ReadDotted(const char* text, unsigned numbers[4]) {
  const char* c = text;
  for (int i = 0; i < 4; ++i) {
    // From the second number on, a dot must come first. "1.2.3" fails here on the last round,
    // because c stands on the terminator.
    if (i > 0 && *c++ != '.') return false;
    if (!IsDigit(*c)) return false;
    unsigned value = 0;
    while (IsDigit(*c)) {
      value = value * 10 + static_cast<unsigned>(*c++ - '0');
      // Checked after each digit, so value never passes 2559 and cannot overflow however long the
      // number is. "256" goes 2, 25, 256 and is refused.
      if (value > 255) return false;
    }
    // Leading zeros are accepted and read as decimal: "010" gives 10.
    numbers[i] = value;
  }
  return *c == '\0';
}

bool IsIpxText(const char* text) {
  // The length test comes first and keeps each index below inside the text.
  if (std::strlen(text) != 21) return false;
  for (int i = 0; i < 21; ++i) {
    // Position 8 must hold the colon that parts the 8 network digits from the 12 node digits; the
    // other 20 positions must be hex digits.
    if (i == 8 ? text[i] != ':' : !IsHex(text[i])) return false;
  }
  return true;
}

// Compares two texts without regard to the case of ASCII letters.
bool EqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    // The difference is tested before the end. "AB" against "abc" stops when the terminator meets
    // 'c', so neither text is read past its end.
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

}  // namespace

IPmcNetworkAddress* pmc_create_network_address(NPmcResult::ECode* result) {
  IPmcNetworkAddress* made = new (std::nothrow) CPmcNetworkAddress;
  // result is optional; the returned pointer alone tells whether it worked.
  if (result != nullptr) *result = made != nullptr ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
  return made;
}

CPmcNetworkAddress::~CPmcNetworkAddress() {
  if (m_text != nullptr) m_text->destroy();
}

void CPmcNetworkAddress::destroy() {
  delete this;
}

NPmcResult::ECode CPmcNetworkAddress::set(const char* text, EProtocol protocol, std::uint16_t port) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  // Working on a copy first also lets text point into the buffer held now, which is destroyed
  // further down.
  std::string copy(text);
  for (char& c : copy) {
    // Other capitals stay as they are: "ABXY" is stored as "abXY". EqualNoCase makes up for that
    // when addresses are compared.
    if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
  }
  IPmcTextBuffer* held = CPmcTextBuffer::create();
  if (held == nullptr) return NPmcResult::kOutOfMemory;
  if (held->assign_text(copy.c_str()) != NPmcResult::kSuccess) {
    held->destroy();
    return NPmcResult::kOutOfMemory;
  }
  // Members change only after the new text is complete, so a failure above leaves the old text,
  // protocol and port in place.
  if (port != 0) m_port = port;
  if (protocol != kNone) m_protocol = protocol;
  if (m_text != nullptr) m_text->destroy();
  m_text = held;
  return NPmcResult::kSuccess;
}

IPmcTextBuffer* CPmcNetworkAddress::get_address() {
  return m_text;
}

NPmcResult::ECode CPmcNetworkAddress::get(IPmcTextBuffer** text, EProtocol* protocol, std::uint16_t* port) {
  if (text == nullptr) return NPmcResult::kInvalidArgument;
  if (m_text == nullptr) return NPmcResult::kNotInitialized;
  // The text is cloned first, so protocol and port are not written when this fails. Both of those
  // may be null if the caller does not want them.
  const NPmcResult::ECode result = m_text->clone(text);
  if (result != NPmcResult::kSuccess) return result;
  if (protocol != nullptr) *protocol = m_protocol;
  if (port != nullptr) *port = m_port;
  return NPmcResult::kSuccess;
}

// Unlike set, this stores kNone as given, and set_port likewise stores 0.
NPmcResult::ECode CPmcNetworkAddress::set_protocol(EProtocol protocol) {
  m_protocol = protocol;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode CPmcNetworkAddress::set_port(std::uint16_t port) {
  m_port = port;
  return NPmcResult::kSuccess;
}

IPmcNetworkAddress::EProtocol CPmcNetworkAddress::get_protocol() {
  return m_protocol;
}

std::uint16_t CPmcNetworkAddress::get_port() {
  return m_port;
}

bool CPmcNetworkAddress::equals(IPmcNetworkAddress* other) {
  if (other == nullptr) return false;
  IPmcTextBuffer* theirs = other->get_address();
  if (m_text == nullptr || theirs == nullptr) return false;
  const char* a = m_text->get_data();
  const char* b = theirs->get_data();
  // An empty text equals nothing, not even another empty one.
  if (a == nullptr || b == nullptr || *a == '\0' || *b == '\0') return false;
  if (!EqualNoCase(a, b) || m_protocol != other->get_protocol()) return false;
  // A port of 0 on the other side stands for any port.
  return other->get_port() == 0 || other->get_port() == m_port;
}

NPmcResult::ECode CPmcNetworkAddress::clone(IPmcNetworkAddress** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  if (m_text == nullptr) return NPmcResult::kNotInitialized;
  IPmcNetworkAddress* made = new (std::nothrow) CPmcNetworkAddress;
  if (made == nullptr) return NPmcResult::kOutOfMemory;
  const char* text = m_text->get_data();
  // set copies the text into a buffer of the clone's own, so the two addresses can be destroyed in
  // either order.
  const NPmcResult::ECode result = made->set(text != nullptr ? text : "", m_protocol, m_port);
  if (result != NPmcResult::kSuccess) {
    made->destroy();
    return result;
  }
  *out = made;
  return NPmcResult::kSuccess;
}

bool CPmcNetworkAddress::is_valid() {
  if (m_text == nullptr || m_text->get_data() == nullptr) return false;
  const char* text = m_text->get_data();
  unsigned numbers[4];
  // The numbers are not needed here, only whether they can be read. A protocol other than IP or
  // IPX is never valid, whatever the text.
  if (m_protocol == kIp) return ReadDotted(text, numbers);
  if (m_protocol == kIpx) return IsIpxText(text);
  return false;
}

NPmcResult::ECode CPmcNetworkAddress::normalize() {
  if (!is_valid()) return NPmcResult::kNoResult;
  // An IPX text has one fixed length and set has already made its hex letters small, so nothing is
  // left to change.
  if (m_protocol == kIpx) return NPmcResult::kSuccess;
  unsigned numbers[4];
  ReadDotted(m_text->get_data(), numbers);
  char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", numbers[0], numbers[1], numbers[2], numbers[3]);
  return set(text, m_protocol, m_port);
}
