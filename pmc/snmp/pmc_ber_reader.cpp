// CPmcBerReader.
#include "snmp/pmc_ber_reader.h"

using NPmcResult::ECode;

void CPmcBerReader::start(const std::uint8_t* begin, const std::uint8_t* end) {
  m_position = begin;
  m_end = begin == nullptr ? begin : end;
}

bool CPmcBerReader::peek(std::uint8_t* byte) const {
  if (m_position == m_end) return false;
  *byte = *m_position;
  return true;
}

ECode CPmcBerReader::read_header(std::uint8_t tag, std::uint32_t* length) {
  if (left() < 2 || m_position[0] != tag) return NPmcResult::kDecodeError;
  const std::uint8_t first = m_position[1];
  m_position += 2;
  if (first < 0x80) {
    *length = first;
    return NPmcResult::kSuccess;
  }
  // 0x80 alone is the indefinite form, which SNMP never uses.
  const std::uint32_t count = first - 0x80u;
  if (count == 0 || count > left()) return NPmcResult::kDecodeError;
  std::uint64_t value = 0;
  if (!read_big_endian(count, 4, &value)) return NPmcResult::kDecodeError;
  *length = static_cast<std::uint32_t>(value);
  return NPmcResult::kSuccess;
}

ECode CPmcBerReader::read_item(std::uint8_t tag, std::uint32_t* length) {
  const ECode code = read_header(tag, length);
  if (code != NPmcResult::kSuccess) return code;
  return *length <= left() ? NPmcResult::kSuccess : NPmcResult::kDecodeError;
}

bool CPmcBerReader::read_big_endian(std::uint32_t n, std::uint32_t width, std::uint64_t* value) {
  std::uint64_t result = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t byte = m_position[i];
    if (n - i > width && byte != 0) return false;
    result = (result << 8) | byte;
  }
  m_position += n;
  *value = result;
  return true;
}

ECode CPmcBerReader::read_signed(std::uint32_t n, std::int32_t* value) {
  if (n > left()) return NPmcResult::kDecodeError;
  if (n == 0) {
    *value = 0;
    return NPmcResult::kSuccess;
  }
  if (n <= 4) {
    // Sign extension from the first byte.
    std::int64_t result = static_cast<std::int8_t>(m_position[0]);
    for (std::uint32_t i = 1; i < n; ++i) result = result * 256 + m_position[i];
    m_position += n;
    *value = static_cast<std::int32_t>(result);
    return NPmcResult::kSuccess;
  }
  // Longer forms carry leading zero bytes only, and the number must still be
  // a positive 32-bit INTEGER.
  std::uint64_t result = 0;
  if (!read_big_endian(n, 4, &result) || result > 0x7FFFFFFF) return NPmcResult::kDecodeError;
  *value = static_cast<std::int32_t>(result);
  return NPmcResult::kSuccess;
}

ECode CPmcBerReader::read_unsigned(std::uint32_t n, std::uint32_t* value) {
  if (n > left()) return NPmcResult::kDecodeError;
  if (n <= 4) {
    std::int32_t signedValue = 0;
    const ECode code = read_signed(n, &signedValue);
    *value = static_cast<std::uint32_t>(signedValue);
    return code;
  }
  std::uint64_t result = 0;
  if (!read_big_endian(n, 4, &result)) return NPmcResult::kDecodeError;
  *value = static_cast<std::uint32_t>(result);
  return NPmcResult::kSuccess;
}

ECode CPmcBerReader::read_unsigned64(std::uint32_t n, std::uint64_t* value) {
  if (n > left()) return NPmcResult::kDecodeError;
  return read_big_endian(n, 8, value) ? NPmcResult::kSuccess : NPmcResult::kDecodeError;
}

const std::uint8_t* CPmcBerReader::take(std::uint32_t n) {
  const std::uint8_t* bytes = m_position;
  m_position += n;
  return bytes;
}
