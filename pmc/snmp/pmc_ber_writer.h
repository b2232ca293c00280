// The encoder's byte writer: fills a buffer from its end towards its start, so
// that an item's content is written before its length and tag and nothing ever
// moves. A byte that does not fit sets the overflow flag, and every later byte
// is refused too.
#pragma once

#include <cstdint>

class CPmcBerWriter {
 public:
  void start(std::uint8_t* buffer, std::uint32_t length);

  void put_byte(std::uint8_t byte);
  // n bytes in their order, in front of what is written.
  void put_bytes(const std::uint8_t* bytes, std::uint32_t n);
  // The length of content of n bytes, then tag: 1 byte below 128, otherwise
  // 0x80 + count and the fewest big-endian bytes.
  void put_header(std::uint8_t tag, std::uint32_t n);
  // Two's complement in the fewest bytes that keep the sign.
  void put_signed(std::int32_t value);
  // The fewest big-endian bytes, with a leading 0 when the top bit would be set.
  void put_unsigned(std::uint64_t value);
  // One sub-identifier in base 128, most significant group first.
  void put_subid(std::uint64_t value);

  // Bytes written so far; the content of an item is the difference of two
  // readings.
  std::uint32_t written() const { return m_written; }
  bool overflow() const { return m_overflow; }
  // Offset of the first byte written from the buffer's start.
  std::uint32_t offset() const { return static_cast<std::uint32_t>(m_position - m_start); }

 private:
  std::uint8_t* m_start = nullptr;
  std::uint8_t* m_position = nullptr;
  std::uint32_t m_written = 0;
  bool m_overflow = false;
};
