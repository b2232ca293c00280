// The encoding stream: packets to BER, written back to front into one buffer of
// the target's maximum message size.
#pragma once

#include <cstdint>

#include "snmp/pmc_ber_writer.h"
#include "snmp/pmc_trans_stream.h"

// What the encoder keeps besides the raw packet and the version.
class CPmcTransEncoding {
 protected:
  // The first count sub-identifiers of an identifier as an OBJECT IDENTIFIER.
  NPmcResult::ECode put_oid_numbers(const std::uint32_t* values, std::uint32_t count);
  // The same from the identifier's dotted text, already checked.
  NPmcResult::ECode put_oid_text(const char* text, std::uint32_t length, std::uint32_t count);
  // Content written since mark, then its length and tag.
  void close(std::uint8_t tag, std::uint32_t mark) { m_writer.put_header(tag, m_writer.written() - mark); }

  std::int32_t m_written = 0;
  CPmcBerWriter m_writer;
};

using CPmcTransEncodeStream = CPmcTransStream<CPmcTransEncoding>;

namespace pmc_trans_stream {
// A new encoding stream; null with kOutOfMemory.
IPmcSnmpStream* CreateEncoder(NPmcResult::ECode* result);
}  // namespace pmc_trans_stream
