// Decimal text of the numeric values and of object-identifier sub-identifiers.
#pragma once

#include <cstdint>

namespace NPmcNumberText {

// The text form of a 32-bit value: leading white space is skipped, one sign is
// taken, then decimal digits up to the first other character; the value wraps
// modulo 2^32 and trailing text is ignored; text without digits gives 0. Unlike
// the C library's atol, the answer does not depend on the width of long.
std::uint32_t parse_wrapping(const char* text);

// Room for the longest text below: a sign, 20 digits and the terminator.
inline constexpr std::uint32_t kMaxText = 22;

// Writes the decimal text of value, with a minus sign when negative is set, into
// out (kMaxText bytes) and returns its length.
std::uint32_t format(std::uint64_t value, bool negative, char* out);

}  // namespace NPmcNumberText
