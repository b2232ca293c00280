// CPmcBerReader.
#include "snmp/pmc_ber_reader.h"

using NPmcResult::ECode;

// Decodes the long length form and the number contents at the cursor that the inline readers of
// the header share. read_header enters read_long_length only with two bytes left and a first
// length byte of 0x80 or more. The number readers compare n with left() themselves, because
// read_big_endian checks no bounds.
ECode CPmcBerReader::read_long_length(std::uint32_t* length) {
  const std::uint8_t first = m_position[1];
  m_position += 2;
  // 0x80 alone is the indefinite form, which SNMP never uses.
  const std::uint32_t count = first - 0x80u;
  if (count == 0 || count > left()) return NPmcResult::kDecodeError;
  std::uint64_t value = 0;
  // The bytes 82 01 00 give count 2 and length 256.
  if (!read_big_endian(count, 4, &value)) return NPmcResult::kDecodeError;
  *length = static_cast<std::uint32_t>(value);
  return NPmcResult::kSuccess;
}

bool CPmcBerReader::read_big_endian(std::uint32_t n, std::uint32_t width, std::uint64_t* value) {
  std::uint64_t result = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint8_t byte = m_position[i];
    // With n = 5 and width = 4 only the first byte must be 0. A refusal leaves the cursor where it
    // was.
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
    // Multiplying keeps the sign: FF 7F gives -1 * 256 + 127 = -129.
    for (std::uint32_t i = 1; i < n; ++i) result = result * 256 + m_position[i];
    m_position += n;
    *value = static_cast<std::int32_t>(result);
    return NPmcResult::kSuccess;
  }
  // Longer forms carry leading zero bytes only, and the number must still be
  // a positive 32-bit INTEGER.
  std::uint64_t result = 0;
  // 00 FF FF FF FF passes the width check but is refused here as too large.
  if (!read_big_endian(n, 4, &result) || result > 0x7FFFFFFF) return NPmcResult::kDecodeError;
  *value = static_cast<std::int32_t>(result);
  return NPmcResult::kSuccess;
}

ECode CPmcBerReader::read_unsigned(std::uint32_t n, std::uint32_t* value) {
  if (n > left()) return NPmcResult::kDecodeError;
  // A single FF is read as -1 and becomes 4294967295, while 00 FF gives 255.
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
  // No sign extension here: FF gives 255, and empty content gives 0.
  return read_big_endian(n, 8, value) ? NPmcResult::kSuccess : NPmcResult::kDecodeError;
}
