// CPmcBerWriter.
#include "snmp/pmc_ber_writer.h"

#include <cstring>

void CPmcBerWriter::start(std::uint8_t* buffer, std::uint32_t length) {
  m_start = buffer;
  m_position = buffer == nullptr ? nullptr : buffer + length;
  m_written = 0;
  m_overflow = false;
}

void CPmcBerWriter::put_byte(std::uint8_t byte) {
  if (m_overflow || m_position == m_start) {
    m_overflow = true;
    return;
  }
  *--m_position = byte;
  ++m_written;
}

void CPmcBerWriter::put_bytes(const std::uint8_t* bytes, std::uint32_t n) {
  if (n == 0) return;
  if (m_overflow || static_cast<std::uint64_t>(m_position - m_start) < n) {
    m_overflow = true;
    return;
  }
  m_position -= n;
  std::memcpy(m_position, bytes, n);
  m_written += n;
}

void CPmcBerWriter::put_header(std::uint8_t tag, std::uint32_t n) {
  if (n < 0x80) {
    put_byte(static_cast<std::uint8_t>(n));
  } else {
    std::uint8_t count = 0;
    for (std::uint32_t rest = n; rest != 0; rest >>= 8, ++count) put_byte(static_cast<std::uint8_t>(rest));
    put_byte(static_cast<std::uint8_t>(0x80 + count));
  }
  put_byte(tag);
}

void CPmcBerWriter::put_signed(std::int32_t value) {
  std::int64_t rest = value;
  for (;;) {
    const auto byte = static_cast<std::uint8_t>(rest & 0xFF);
    put_byte(byte);
    rest >>= 8;
    // Done once the bytes left are only the sign of the byte just written.
    if ((rest == 0 && (byte & 0x80) == 0) || (rest == -1 && (byte & 0x80) != 0)) return;
  }
}

void CPmcBerWriter::put_unsigned(std::uint64_t value) {
  std::uint8_t byte = 0;
  do {
    byte = static_cast<std::uint8_t>(value);
    put_byte(byte);
    value >>= 8;
  } while (value != 0);
  if ((byte & 0x80) != 0) put_byte(0);
}

void CPmcBerWriter::put_subid(std::uint64_t value) {
  put_byte(static_cast<std::uint8_t>(value & 0x7F));
  for (value >>= 7; value != 0; value >>= 7) put_byte(static_cast<std::uint8_t>(0x80 | (value & 0x7F)));
}
