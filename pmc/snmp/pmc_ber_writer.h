// The encoder's byte writer: fills a buffer from its end towards its start, so
// that an item's content is written before its length and tag and nothing ever
// moves. A byte that does not fit sets the overflow flag, and every later byte
// is refused too. Every operation is inline: an encode calls them a few
// hundred times a message.
#pragma once

#include <cstdint>
#include <cstring>

class CPmcBerWriter {
 public:
  void start(std::uint8_t* buffer, std::uint32_t length);

  void put_byte(std::uint8_t byte) {
    if (m_overflow || m_position == m_start) {
      m_overflow = true;
      return;
    }
    *--m_position = byte;
    ++m_written;
  }
  // n bytes in their order, in front of what is written.
  void put_bytes(const std::uint8_t* bytes, std::uint32_t n) {
    if (n == 0) return;
    if (m_overflow || static_cast<std::uint64_t>(m_position - m_start) < n) {
      m_overflow = true;
      return;
    }
    m_position -= n;
    std::memcpy(m_position, bytes, n);
    m_written += n;
  }
  // The length of content of n bytes, then tag: 1 byte below 128, otherwise
  // 0x80 + count and the fewest big-endian bytes.
  void put_header(std::uint8_t tag, std::uint32_t n) {
    if (n < 0x80) {
      put_byte(static_cast<std::uint8_t>(n));
    } else {
      std::uint8_t count = 0;
      for (std::uint32_t rest = n; rest != 0; rest >>= 8, ++count) put_byte(static_cast<std::uint8_t>(rest));
      put_byte(static_cast<std::uint8_t>(0x80 + count));
    }
    put_byte(tag);
  }
  // Two's complement in the fewest bytes that keep the sign.
  void put_signed(std::int32_t value) {
    std::int64_t rest = value;
    for (;;) {
      const auto byte = static_cast<std::uint8_t>(rest & 0xFF);
      put_byte(byte);
      rest >>= 8;
      // Done once the bytes left are only the sign of the byte just written.
      if ((rest == 0 && (byte & 0x80) == 0) || (rest == -1 && (byte & 0x80) != 0)) return;
    }
  }
  // The fewest big-endian bytes, with a leading 0 when the top bit would be set.
  void put_unsigned(std::uint64_t value) {
    std::uint8_t byte = 0;
    do {
      byte = static_cast<std::uint8_t>(value);
      put_byte(byte);
      value >>= 8;
    } while (value != 0);
    if ((byte & 0x80) != 0) put_byte(0);
  }
  // One sub-identifier in base 128, most significant group first.
  void put_subid(std::uint64_t value) {
    put_byte(static_cast<std::uint8_t>(value & 0x7F));
    for (value >>= 7; value != 0; value >>= 7) put_byte(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
  }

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
