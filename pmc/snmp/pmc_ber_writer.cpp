// CPmcBerWriter.
#include "snmp/pmc_ber_writer.h"

// Sets the writer at the buffer's end; a null buffer overflows at its first byte.
void CPmcBerWriter::start(std::uint8_t* buffer, std::uint32_t length) {
  m_start = buffer;
  m_position = buffer == nullptr ? nullptr : buffer + length;
  m_written = 0;
  m_overflow = false;
}
