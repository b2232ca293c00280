// The streams of the "TransStream" factory, the BER encoder and decoder of
// community-based SNMP v1 and v2c messages: the tags they write and read, and
// the one declaration both of them share.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp_codec.h"

// The BER tags the streams write and read apart from the value types' own.
namespace NPmcBerTag {
inline constexpr std::uint8_t kInteger = 0x02;
inline constexpr std::uint8_t kOctetString = 0x04;
inline constexpr std::uint8_t kObjectId = 0x06;
inline constexpr std::uint8_t kSequence = 0x30;
inline constexpr std::uint8_t kIpAddress = 0x40;
inline constexpr std::uint8_t kCounter64 = 0x46;
// The first PDU tag: a PDU's tag is this plus its type.
inline constexpr std::uint8_t kPdu = 0xA0;
}  // namespace NPmcBerTag

namespace NPmcTransStream {
inline constexpr char kName[] = "TransStream";
}  // namespace NPmcTransStream

// A stream of either direction. Both answer the same stream and visitor
// operations, so the list is written once, here; Direction holds what one
// direction keeps besides the raw packet and the version (CPmcTransEncoding in
// pmc_trans_encoder.h, CPmcTransDecoding in pmc_trans_decoder.h). That
// direction's source file defines the operations for it and is the only place
// that makes such a stream.
template <class Direction>
class CPmcTransStream final : public IPmcSnmpStream,
                              public IPmcAsnVisitor,
                              public CPmcHeapObject,
                              private Direction {
 public:
  CPmcTransStream() = default;
  // Public so that the library itself may run a stream made on the stack.
  ~CPmcTransStream() override = default;

  // IPmcSnmpStream
  NPmcResult::ECode visit_community_target(IPmcSnmpCTarget* target) override;
  void destroy() override { delete this; }
  NPmcResult::ECode process_packet(IPmcSnmpPacket* packet) override;
  NPmcResult::ECode process_pdu(IPmcPdu* pdu) override;
  NPmcResult::ECode process_var_bind_list(IPmcVarBindList* list) override;
  NPmcResult::ECode process_var_bind(IPmcVarBind* binding) override;
  NPmcResult::ECode process_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v1_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v2_header(IPmcPdu* pdu) override;
  void prepare(IPmcRawPacket* raw, std::int32_t kind, bool header_only) override;
  std::int32_t get_written_count() override;

  // IPmcAsnVisitor. The types that share another's wire form go the same way
  // in both directions: Counter32 and TimeTicks as Gauge32, IpAddress as an
  // OCTET STRING, the exceptions as NULL, each under its own tag; the two
  // private address types have no wire form.
  NPmcResult::ECode visit_object_id(IPmcAsnObjectID* value) override;
  NPmcResult::ECode visit_octet_string(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_integer(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_null(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_counter32(IPmcAsnValue* value) override { return visit_gauge32(value); }
  NPmcResult::ECode visit_gauge32(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_time_ticks(IPmcAsnValue* value) override { return visit_gauge32(value); }
  NPmcResult::ECode visit_counter64(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ip_address(IPmcAsnValue* value) override { return visit_octet_string(value); }
  NPmcResult::ECode visit_ip_port_address(IPmcAsnValue*) override { return NPmcResult::kNotImplemented; }
  NPmcResult::ECode visit_ipx_address(IPmcAsnValue*) override { return NPmcResult::kNotImplemented; }
  NPmcResult::ECode visit_exception(IPmcAsnValue* value) override { return visit_null(value); }

 private:
  // process_var_bind for a binding of a known class (the decoder's own new
  // bindings need no virtual calls); only the decoder defines it.
  template <class Binding>
  NPmcResult::ECode decode_var_bind(Binding* binding);

  IPmcRawPacket* m_raw = nullptr;
  std::int32_t m_version = -1;
};
