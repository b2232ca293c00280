// The decoder's byte reader. Every read checks the bytes left before it touches
// one, and every length is compared with what remains by subtraction, so no
// sum of a position and a length is ever formed. Numbers never wrap: a byte
// that a 32-bit accumulation (64-bit for Counter64) would push out must be 0.
#pragma once

#include <cstdint>

#include "base/pmc_result.h"

class CPmcBerReader {
 public:
  void start(const std::uint8_t* begin, const std::uint8_t* end) {
    m_position = begin;
    m_end = begin == nullptr ? begin : end;
  }

  std::uint32_t left() const { return static_cast<std::uint32_t>(m_end - m_position); }
  const std::uint8_t* position() const { return m_position; }
  // Ends reading after the next n bytes (n no more than left()).
  void limit(std::uint32_t n) { m_end = m_position + n; }
  // The next byte without taking it; false at the end.
  bool peek(std::uint8_t* byte) const {
    if (m_position == m_end) return false;
    *byte = *m_position;
    return true;
  }

  // A tag byte equal to tag and a definite length (not checked against what
  // remains). -250 otherwise or when the input runs out. Inline for the short
  // form, which almost every item of a message has.
  NPmcResult::ECode read_header(std::uint8_t tag, std::uint32_t* length) {
    if (left() < 2 || m_position[0] != tag) return NPmcResult::kDecodeError;
    if (m_position[1] >= 0x80) return read_long_length(length);
    *length = m_position[1];
    m_position += 2;
    return NPmcResult::kSuccess;
  }
  // As read_header, and the content must lie within what remains.
  NPmcResult::ECode read_item(std::uint8_t tag, std::uint32_t* length) {
    const NPmcResult::ECode code = read_header(tag, length);
    if (code != NPmcResult::kSuccess) return code;
    return *length <= left() ? NPmcResult::kSuccess : NPmcResult::kDecodeError;
  }
  // A content of n bytes as a signed 32-bit INTEGER.
  NPmcResult::ECode read_signed(std::uint32_t n, std::int32_t* value);
  // A content of n bytes as an unsigned 32-bit number; up to four bytes extend
  // their sign as an INTEGER does.
  NPmcResult::ECode read_unsigned(std::uint32_t n, std::uint32_t* value);
  // A content of n bytes as a 64-bit number.
  NPmcResult::ECode read_unsigned64(std::uint32_t n, std::uint64_t* value);
  // Everything that remains as the content of an OBJECT IDENTIFIER: its
  // sub-identifiers, the first byte group giving two, into out (room for
  // left() + 1 numbers; count written). -250 when the input ends inside a
  // base-128 group or a group does not fit in 32 bits. Inline: one-byte groups
  // take the short way.
  NPmcResult::ECode read_object_id(std::uint32_t* out, std::uint32_t* count) {
    const std::uint8_t* at = m_position;
    const std::uint8_t* const end = m_end;
    // The first group, which holds the first two sub-identifiers, goes to
    // out[1] and is split when all are read.
    std::uint32_t n = 1;
    while (at != end) {
      std::uint32_t arc = *at++;
      if (arc >= 0x80) {
        arc &= 0x7Fu;
        for (;;) {
          if (at == end) {
            m_position = at;
            return NPmcResult::kDecodeError;
          }
          // Seven more bits must fit.
          if ((arc >> 25) != 0) {
            m_position = at;
            return NPmcResult::kDecodeError;
          }
          const std::uint8_t byte = *at++;
          arc = (arc << 7) | (byte & 0x7Fu);
          if ((byte & 0x80) == 0) break;
        }
      }
      out[n++] = arc;
    }
    m_position = at;
    if (n == 1) {
      *count = 0;
      return NPmcResult::kSuccess;
    }
    // 40 * first + second, the first being 0, 1 or 2.
    const std::uint32_t top = out[1] < 40 ? 0 : (out[1] < 80 ? 1 : 2);
    out[0] = top;
    out[1] -= top * 40;
    *count = n;
    return NPmcResult::kSuccess;
  }
  // Takes n bytes (n no more than left()).
  const std::uint8_t* take(std::uint32_t n) {
    const std::uint8_t* bytes = m_position;
    m_position += n;
    return bytes;
  }

 private:
  // read_header's long form: the length's bytes follow the tag and the
  // first length byte.
  NPmcResult::ECode read_long_length(std::uint32_t* length);
  // The value of the last min(n, width) bytes of a content of n bytes whose
  // leading bytes beyond width must all be 0; false when one is not.
  bool read_big_endian(std::uint32_t n, std::uint32_t width, std::uint64_t* value);

  const std::uint8_t* m_position = nullptr;
  const std::uint8_t* m_end = nullptr;
};
