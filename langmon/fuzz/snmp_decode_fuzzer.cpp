// The SNMP client's decoder under libFuzzer: any datagram, in a block of
// exactly its size. A decoded GetResponse must survive the encoder: written
// again as a request, its PDU tag put back, it decodes to the same message.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "network/lm_network.h"

namespace {

// The offset of the PDU tag in a message the encoder wrote: after the outer
// header, the version and the community.
std::size_t PduTagOffset(const BYTE* bytes, std::size_t size) {
  std::size_t at = 1;
  auto skipLength = [&](bool content) {
    if (at >= size) __builtin_trap();
    std::size_t length = bytes[at];
    std::size_t header = 1;
    if (length == 0x81) {
      length = bytes[at + 1];
      header = 2;
    } else if (length == 0x82) {
      length = (static_cast<std::size_t>(bytes[at + 1]) << 8) | bytes[at + 2];
      header = 3;
    }
    at += header + (content ? length : 0);
  };
  skipLength(false);  // into the message
  for (int item = 0; item < 2; ++item) {
    ++at;  // the tag of the version, then of the community
    skipLength(true);
  }
  if (at >= size) __builtin_trap();
  return at;
}

void ExpectSameMessage(const SnmpMessage& a, const SnmpMessage& b) {
  if (a.version != b.version || std::strcmp(a.community, b.community) != 0 || a.requestId != b.requestId ||
      a.errorStatus != b.errorStatus || a.errorIndex != b.errorIndex || a.bindingCount != b.bindingCount)
    __builtin_trap();
  for (WORD i = 0; i < a.bindingCount; ++i) {
    const SnmpBinding& x = a.bindings[i];
    const SnmpBinding& y = b.bindings[i];
    if (x.oidLength != y.oidLength || std::memcmp(x.oid, y.oid, x.oidLength) != 0 || x.valueType != y.valueType ||
        x.valueLength != y.valueLength || std::memcmp(x.value.bytes, y.value.bytes, x.valueLength) != 0)
      __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto block = std::make_unique<BYTE[]>(size);
  if (size > 0) std::memcpy(block.get(), data, size);
  auto message = std::make_unique<SnmpMessage>();
  if (!LM_SnmpDecode(block.get(), static_cast<DWORD>(size), message.get())) return 0;
  if (message->bindingCount > LM_SNMP_MAX_BINDINGS || std::strlen(message->community) > LM_SNMP_MAX_COMMUNITY)
    __builtin_trap();
  if (message->pduKind != LM_PDU_RESPONSE) return 0;

  message->pduKind = LM_PDU_GET;
  std::vector<BYTE> encoded(0x10000);
  const DWORD length = LM_SnmpEncode(message.get(), encoded.data(), static_cast<DWORD>(encoded.size()));
  if (length == 0) __builtin_trap();
  encoded.resize(length);
  encoded[PduTagOffset(encoded.data(), encoded.size())] = LM_PDU_RESPONSE;
  auto again = std::make_unique<SnmpMessage>();
  if (!LM_SnmpDecode(encoded.data(), length, again.get())) __builtin_trap();
  ExpectSameMessage(*message, *again);
  return 0;
}
