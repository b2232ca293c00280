// The decoder's byte reader. Every read checks the bytes left before it touches
// one, and every length is compared with what remains by subtraction, so no
// sum of a position and a length is ever formed. Numbers never wrap: a byte
// that a 32-bit accumulation (64-bit for Counter64) would push out must be 0.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"

class CPmcBerReader {
 public:
  void start(const std::uint8_t* begin, const std::uint8_t* end);

  std::uint32_t left() const { return static_cast<std::uint32_t>(m_end - m_position); }
  const std::uint8_t* position() const { return m_position; }
  // Ends reading after the next n bytes (n no more than left()).
  void limit(std::uint32_t n) { m_end = m_position + n; }
  // The next byte without taking it; false at the end.
  bool peek(std::uint8_t* byte) const;

  // A tag byte equal to tag and a definite length (not checked against what
  // remains). -250 otherwise or when the input runs out.
  NPmcResult::ECode read_header(std::uint8_t tag, std::uint32_t* length);
  // As read_header, and the content must lie within what remains.
  NPmcResult::ECode read_item(std::uint8_t tag, std::uint32_t* length);
  // A content of n bytes as a signed 32-bit INTEGER.
  NPmcResult::ECode read_signed(std::uint32_t n, std::int32_t* value);
  // A content of n bytes as an unsigned 32-bit number; up to four bytes extend
  // their sign as an INTEGER does.
  NPmcResult::ECode read_unsigned(std::uint32_t n, std::uint32_t* value);
  // A content of n bytes as a 64-bit number.
  NPmcResult::ECode read_unsigned64(std::uint32_t n, std::uint64_t* value);
  // One base-128 sub-identifier; -250 when the input runs out inside it or it
  // does not fit in 32 bits. Inline: identifiers are read a byte group at a time.
  NPmcResult::ECode read_subid(std::uint32_t* value) {
    std::uint32_t result = 0;
    for (;;) {
      if (m_position == m_end) return NPmcResult::kDecodeError;
      const std::uint8_t byte = *m_position++;
      // Seven more bits must fit.
      if ((result >> 25) != 0) return NPmcResult::kDecodeError;
      result = (result << 7) | (byte & 0x7Fu);
      if ((byte & 0x80) == 0) break;
    }
    *value = result;
    return NPmcResult::kSuccess;
  }
  // Takes n bytes (n no more than left()).
  const std::uint8_t* take(std::uint32_t n);

 private:
  // The value of the last min(n, width) bytes of a content of n bytes whose
  // leading bytes beyond width must all be 0; false when one is not.
  bool read_big_endian(std::uint32_t n, std::uint32_t width, std::uint64_t* value);

  const std::uint8_t* m_position = nullptr;
  const std::uint8_t* m_end = nullptr;
};
