// The SNMP decoder under libFuzzer. The first input byte chooses the packet to
// decode into (a fresh one, or one holding the bindings of a request, as a
// request session has) and the target kind; the rest is the message. A message
// that decodes is encoded again and must decode to an equal packet; the header
// alone must decode wherever the whole message does. A property that fails
// aborts the run.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "asn/pmc_asn_factories.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"

namespace {

using NPmcResult::ECode;

void Check(bool holds) {
  if (!holds) std::abort();
}

// A raw packet over a copy of exactly size bytes, so that any read past the
// end shows.
IPmcRawPacket* RawCopy(const std::uint8_t* data, std::size_t size) {
  IPmcRawPacket* raw = pms_create_raw_packet(nullptr);
  if (size > 0) {
    auto* copy = static_cast<std::uint8_t*>(std::malloc(size));
    std::memcpy(copy, data, size);
    raw->attach(copy, static_cast<std::uint32_t>(size), NPmcRawOwnership::kRuntimeHeap);
  }
  return raw;
}

IPmcSnmpPacket* PacketWithRequest() {
  IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
  IPmcPdu* pdu = pms_create_pdu(nullptr);
  pdu->set_type(NPmcPduType::kGetRequest);
  for (const char* oid : {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.25.2.2.0"}) {
    pdu->add_var_bind(pmc_create_asn_object_id(oid, nullptr), nullptr);
  }
  pdu->get_var_bind_list()->at(1)->set_value(pmc_create_asn_value(NPmcAsnValue::kOctetString, nullptr));
  packet->set_pdu(pdu);
  return packet;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  IPmcSnmpTranslator* translator = pms_get_snmp_translator();
  Check(translator->select_stream("TransStream") == NPmcResult::kSuccess);
  const std::uint8_t choice = data[0];
  ++data;
  --size;
  const std::int32_t kind = (choice & 2) != 0 ? -1 : 0;

  IPmcRawPacket* raw = RawCopy(data, size);
  IPmcSnmpPacket* packet = (choice & 1) != 0 ? PacketWithRequest() : pms_create_snmp_packet(nullptr);
  if (kind == -1) packet->set_target(pms_create_snmp_c_target(nullptr));
  const ECode decoded = translator->decode_packet(raw, packet, kind);
  std::int32_t status = 0;
  std::int32_t id = 0;
  const ECode header = translator->decode_header(raw, &status, &id, 0);
  if (decoded == NPmcResult::kSuccess) {
    Check(header == NPmcResult::kSuccess);
    Check(id == packet->get_pdu()->get_request_id());
    Check(status == packet->get_pdu()->get_error_status());

    // Encoded again and decoded afresh, the packet is the same.
    packet->get_target()->set_max_size(65536);
    IPmcRawPacket* again = pms_create_raw_packet(nullptr);
    Check(translator->encode_packet(packet, again, nullptr) == NPmcResult::kSuccess);
    IPmcSnmpPacket* twin = pms_create_snmp_packet(nullptr);
    Check(translator->decode_packet(again, twin, 0) == NPmcResult::kSuccess);
    Check(twin->equals(packet));
    twin->destroy();
    again->destroy();
  }
  packet->destroy();
  raw->destroy();
  return 0;
}
