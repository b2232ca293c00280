// Reading the text forms of the address values: the conversions %d and %x (with
// an optional width) and literal characters, read the way the C library's
// sscanf reads them, except that a number that does not fit fails the read
// instead of giving an undefined value.
#pragma once

#include <cstdint>

class CPmcAddressScanner {
 public:
  explicit CPmcAddressScanner(const char* text) : m_p(text) {}

  // %d: white space, one sign, decimal digits within the signed 32-bit range.
  // The value is handed out as its 32 bits taken unsigned, so a negative
  // number reads as a large one.
  bool decimal(std::uint32_t& value);
  // %x, or %2x for width 2: white space, one sign, hexadecimal digits (and a
  // 0x prefix when there is no width) within 32 bits; a minus sign negates
  // modulo 2^32. The width counts the sign and the digits.
  bool hex(std::uint32_t width, std::uint32_t& value);
  // One literal character, taken only when it is next.
  bool literal(char c);

 private:
  const char* m_p;
};
