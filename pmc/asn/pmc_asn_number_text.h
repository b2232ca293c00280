// Decimal text of the numeric values and of object-identifier sub-identifiers.
#pragma once

#include <cstddef>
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

// Room for the dotted text of count sub-identifiers: at most 10 digits and a
// dot or the terminator each.
inline constexpr std::size_t dotted_room(std::uint32_t count) {
  return static_cast<std::size_t>(count) * 11;
}
// Writes the dotted decimal text of count sub-identifiers (read) into out
// (dotted_room(count) bytes, terminated unless count is 0); returns its length.
std::uint32_t format_dotted(const std::uint32_t* values, std::uint32_t count, char* out);

}  // namespace NPmcNumberText
