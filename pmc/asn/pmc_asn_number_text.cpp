// Decimal text of numbers, independent of the C library's long.
#include "asn/pmc_asn_number_text.h"

namespace NPmcNumberText {

namespace {

bool IsSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

}  // namespace

std::uint32_t parse_wrapping(const char* text) {
  const char* p = text;
  while (IsSpace(*p)) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  std::uint32_t value = 0;
  // Unsigned arithmetic makes the overflow well defined: "4294967297" gives 1, and with a minus
  // sign in front it gives 4294967295.
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10u + static_cast<std::uint32_t>(*p - '0');
  return negative ? 0u - value : value;
}

std::uint32_t format(std::uint64_t value, bool negative, char* out) {
  char digits[20];
  std::uint32_t count = 0;
  // The body runs before the test so that 0 still yields one digit. Digits come out lowest first
  // and are reversed below.
  do {
    digits[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  std::uint32_t length = 0;
  if (negative) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  out[length] = 0;
  return length;
}

std::uint32_t format_dotted(const std::uint32_t* values, std::uint32_t count, char* out) {
  std::uint32_t used = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    if (i > 0) out[used++] = '.';
    // The next dot overwrites the terminator written here, so 1, 3, 6 becomes "1.3.6" with length
    // 5.
    used += format(values[i], false, out + used);
  }
  return used;
}

}  // namespace NPmcNumberText
