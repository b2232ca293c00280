// The decoding stream: BER to packets, read from a raw packet's cursor.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_ber_reader.h"
#include "snmp/pmc_trans_stream.h"

class CPmcVarBindList;

// What the decoder keeps besides the raw packet and the version.
class CPmcTransDecoding {
 protected:
  // An INTEGER item into value.
  NPmcResult::ECode read_integer(std::int32_t* value);

  std::int32_t m_kind = -1;
  bool m_headerOnly = false;
  CPmcBerReader m_reader;
  // Room for the value of the binding being decoded, made in one block with
  // it; empty once used or when the binding was already there.
  CPmcObjectSlot m_valueSlot{};
  // The binding list this decoder made for the PDU, if any: sized once.
  CPmcVarBindList* m_newList = nullptr;
};

using CPmcTransDecodeStream = CPmcTransStream<CPmcTransDecoding>;

namespace pmc_trans_stream {
// A new decoding stream; null with kOutOfMemory.
IPmcSnmpStream* CreateDecoder(NPmcResult::ECode* result);
// Decodes raw into packet as a stream of CreateDecoder prepared with kind and
// header_only would, with the stream on the stack: no heap block per message.
NPmcResult::ECode RunDecoder(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind, bool header_only);
}  // namespace pmc_trans_stream
