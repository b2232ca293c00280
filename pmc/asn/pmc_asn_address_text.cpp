// CPmcAddressScanner.
#include "asn/pmc_asn_address_text.h"

namespace {

// The range from tab to carriage return covers codes 9 to 13; no locale is involved.
bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// The value of a hexadecimal digit, or -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool CPmcAddressScanner::decimal(std::uint32_t& value) {
  // Works on a copy, so a failed read leaves the scanner where it was.
  const char* p = m_p;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (*p < '0' || *p > '9') return false;
  // The magnitude may reach 2^31 for a negative number, 2^31 - 1 otherwise.
  const std::uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t magnitude = 0;
  for (; *p >= '0' && *p <= '9'; ++p) {
    magnitude = magnitude * 10 + static_cast<std::uint64_t>(*p - '0');
    // Checking after each digit also keeps the 64-bit magnitude from overflowing on long input.
    if (magnitude > limit) return false;
  }
  m_p = p;
  // Negative numbers wrap: -1 becomes 0xFFFFFFFF, which callers refuse with a plain upper limit.
  value = negative ? static_cast<std::uint32_t>(0u - static_cast<std::uint32_t>(magnitude))
                   : static_cast<std::uint32_t>(magnitude);
  return true;
}

bool CPmcAddressScanner::hex(std::uint32_t width, std::uint32_t& value) {
  const char* p = m_p;
  while (IsSpace(*p)) ++p;
  // Characters the conversion may still take; without a width, no limit.
  std::uint32_t room = width == 0 ? 0xFFFFFFFFu : width;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p++ == '-';
    // The sign uses up width, skipped spaces don't: "-1f" with width 2 reads only -1.
    --room;
  }
  // The prefix is skipped only when a digit follows; otherwise "0x" reads as 0 and stops at the x.
  if (width == 0 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigit(p[2]) >= 0) p += 2;
  if (room == 0 || HexDigit(*p) < 0) return false;
  std::uint64_t magnitude = 0;
  // With width 2, "abcd" yields 0xAB and leaves "cd" for the next call.
  for (; room > 0 && HexDigit(*p) >= 0; ++p, --room) {
    magnitude = magnitude * 16 + static_cast<std::uint64_t>(HexDigit(*p));
    if (magnitude > 0xFFFFFFFFu) return false;
  }
  m_p = p;
  const auto bits = static_cast<std::uint32_t>(magnitude);
  value = negative ? 0u - bits : bits;
  return true;
}

bool CPmcAddressScanner::literal(char c) {
  if (*m_p != c) return false;
  ++m_p;
  return true;
}
