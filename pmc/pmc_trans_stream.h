// The streams of the "TransStream" factory: the BER encoder and decoder of
// community-based SNMP v1 and v2c messages, and the factory that makes them.
#pragma once

#include <cstdint>

#include "pmc_ber_reader.h"
#include "pmc_ber_writer.h"
#include "pmc_memory.h"
#include "pmc_snmp_codec.h"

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

// Writes a packet into a new buffer of the target's maximum message size, back
// to front.
class CPmcTransEncodeStream final : public IPmcSnmpStream, public IPmcAsnVisitor, public CPmcHeapObject {
 public:
  CPmcTransEncodeStream() = default;

  // IPmcSnmpStream
  NPmcResult::ECode visit_community_target(IPmcSnmpCTarget* target) override;
  void destroy() override;
  NPmcResult::ECode process_packet(IPmcSnmpPacket* packet) override;
  NPmcResult::ECode process_pdu(IPmcPdu* pdu) override;
  NPmcResult::ECode process_var_bind_list(IPmcVarBindList* list) override;
  NPmcResult::ECode process_var_bind(IPmcVarBind* binding) override;
  NPmcResult::ECode process_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v1_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v2_header(IPmcPdu* pdu) override;
  void prepare(IPmcRawPacket* raw, std::int32_t kind, bool header_only) override;
  std::int32_t get_written_count() override;

  // IPmcAsnVisitor
  NPmcResult::ECode visit_object_id(IPmcAsnObjectID* value) override;
  NPmcResult::ECode visit_octet_string(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_integer(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_null(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_counter32(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_gauge32(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_time_ticks(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_counter64(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ip_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ip_port_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ipx_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_exception(IPmcAsnValue* value) override;

 private:
  ~CPmcTransEncodeStream() override = default;

  // The first count sub-identifiers of an identifier's dotted text as an
  // OBJECT IDENTIFIER.
  NPmcResult::ECode put_oid_text(const char* text, std::uint32_t length, std::uint32_t count);
  // Content written since mark, then its length and tag.
  void close(std::uint8_t tag, std::uint32_t mark) { m_writer.put_header(tag, m_writer.written() - mark); }

  IPmcRawPacket* m_raw = nullptr;
  std::int32_t m_version = -1;
  std::int32_t m_written = 0;
  CPmcBerWriter m_writer;
};

// Reads a message from a raw packet's cursor into a packet.
class CPmcTransDecodeStream final : public IPmcSnmpStream, public IPmcAsnVisitor, public CPmcHeapObject {
 public:
  CPmcTransDecodeStream() = default;

  // IPmcSnmpStream
  NPmcResult::ECode visit_community_target(IPmcSnmpCTarget* target) override;
  void destroy() override;
  NPmcResult::ECode process_packet(IPmcSnmpPacket* packet) override;
  NPmcResult::ECode process_pdu(IPmcPdu* pdu) override;
  NPmcResult::ECode process_var_bind_list(IPmcVarBindList* list) override;
  NPmcResult::ECode process_var_bind(IPmcVarBind* binding) override;
  NPmcResult::ECode process_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v1_header(IPmcPdu* pdu) override;
  NPmcResult::ECode process_trap_v2_header(IPmcPdu* pdu) override;
  void prepare(IPmcRawPacket* raw, std::int32_t kind, bool header_only) override;
  std::int32_t get_written_count() override;

  // IPmcAsnVisitor
  NPmcResult::ECode visit_object_id(IPmcAsnObjectID* value) override;
  NPmcResult::ECode visit_octet_string(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_integer(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_null(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_counter32(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_gauge32(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_time_ticks(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_counter64(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ip_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ip_port_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_ipx_address(IPmcAsnValue* value) override;
  NPmcResult::ECode visit_exception(IPmcAsnValue* value) override;

 private:
  ~CPmcTransDecodeStream() override = default;

  // An INTEGER item into value.
  NPmcResult::ECode read_integer(std::int32_t* value);

  IPmcRawPacket* m_raw = nullptr;
  std::int32_t m_version = -1;
  std::int32_t m_kind = -1;
  bool m_headerOnly = false;
  CPmcBerReader m_reader;
};

class CPmcTransStreamFactory final : public IPmcTranslateStreamFactory {
 public:
  const char* name() override { return NPmcTransStream::kName; }
  IPmcSnmpStream* create_encoder(NPmcResult::ECode* result) override;
  IPmcSnmpStream* create_decoder(NPmcResult::ECode* result) override;
};
