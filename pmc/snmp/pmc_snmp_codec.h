// The wire form of SNMP messages: the raw packet that carries bytes between the
// codec and the sockets, the translator that picks a stream factory by name,
// and the encoder and decoder streams the factory makes. The printer status
// library calls these operations across the library boundary, so their order
// never changes.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_value.h"
#include "base/pmc_result.h"
#include "snmp/pmc_snmp.h"

// Who frees a raw packet's buffer.
namespace NPmcRawOwnership {
inline constexpr std::int32_t kNotOwned = 0;
// kestpmc's own allocator.
inline constexpr std::int32_t kLibraryHeap = 1;
// The run time's heap (received datagrams): freed with free.
inline constexpr std::int32_t kRuntimeHeap = 2;
}  // namespace NPmcRawOwnership

// Bytes of one message. The encoder fills the buffer from its end, so the
// message starts at the cursor.
class IPmcRawPacket {
 public:
  virtual void destroy() = 0;
  // Releases a held buffer first; buffer and cursor become buffer.
  virtual void attach(std::uint8_t* buffer, std::uint32_t length, std::int32_t ownership) = 0;
  // Hands the buffer and its length to the caller, who owns the bytes now.
  virtual std::uint8_t* detach(std::uint32_t* length) = 0;
  // Frees the buffer by its ownership and empties the packet.
  virtual void release() = 0;
  virtual std::uint8_t* get_buffer() = 0;
  virtual const std::uint8_t* get_buffer() const = 0;
  virtual std::uint32_t get_length() const = 0;
  // A buffer of n bytes from kestpmc's allocator, the cursor at its start (a
  // held block of that allocator and size is used again); false without
  // memory.
  virtual bool allocate(std::uint32_t n) = 0;
  virtual std::uint8_t* get_cursor() = 0;
  // cursor = buffer + offset, at most the buffer's end; answers the cursor.
  virtual std::uint8_t* seek(std::uint32_t offset) = 0;
  // Bytes from the cursor to the buffer's end.
  virtual std::uint32_t remaining() const = 0;

 protected:
  virtual ~IPmcRawPacket() = default;
};

// The interface of the encoder and the decoder stream; both are also the
// IPmcAsnVisitor that values call back from accept.
class IPmcSnmpStream : public IPmcSnmpTargetVisitor {
 public:
  ~IPmcSnmpStream() override = default;
  virtual void destroy() = 0;
  virtual NPmcResult::ECode process_packet(IPmcSnmpPacket* packet) = 0;
  virtual NPmcResult::ECode process_pdu(IPmcPdu* pdu) = 0;
  virtual NPmcResult::ECode process_var_bind_list(IPmcVarBindList* list) = 0;
  virtual NPmcResult::ECode process_var_bind(IPmcVarBind* binding) = 0;
  // Request id, error status, error index.
  virtual NPmcResult::ECode process_header(IPmcPdu* pdu) = 0;
  virtual NPmcResult::ECode process_trap_v1_header(IPmcPdu* pdu) = 0;
  // An SNMPv2-Trap (type 4 in version 1) is neither encoded nor decoded: -5.
  virtual NPmcResult::ECode process_trap_v2_header(IPmcPdu* pdu) = 0;
  // Set-up before process_packet: the raw packet to fill or read, the target
  // kind to make when a packet to decode has none (-1 none), and whether to
  // stop after the PDU header.
  virtual void prepare(IPmcRawPacket* raw, std::int32_t kind, bool header_only) = 0;
  // Bindings written by the last process_packet, counted from the end of the
  // list.
  virtual std::int32_t get_written_count() = 0;
};

class IPmcTranslateStreamFactory {
 public:
  virtual const char* name() = 0;
  // New streams, released with their destroy; -3 without memory.
  virtual IPmcSnmpStream* create_encoder(NPmcResult::ECode* result) = 0;
  virtual IPmcSnmpStream* create_decoder(NPmcResult::ECode* result) = 0;

 protected:
  ~IPmcTranslateStreamFactory() = default;
};

// The process-wide translator.
class IPmcSnmpTranslator {
 public:
  // Makes the registered factory of that name (byte for byte) current; -2 when
  // none has it; null clears the selection.
  virtual NPmcResult::ECode select_stream(const char* name) = 0;
  virtual const char* current_name() = 0;
  // Encodes pdu for target; both stay the caller's.
  virtual NPmcResult::ECode encode(IPmcPdu* pdu, IPmcSnmpTarget* target, IPmcRawPacket* raw,
                                   std::int32_t* fitted) = 0;
  // -8 without a current factory, -2 for a null packet or raw packet; fitted
  // (may be null) receives the bindings written, counted from the end.
  virtual NPmcResult::ECode encode_packet(IPmcSnmpPacket* packet, IPmcRawPacket* raw,
                                          std::int32_t* fitted) = 0;
  // Decodes into pdu and target, which stay the caller's.
  virtual NPmcResult::ECode decode(IPmcRawPacket* raw, IPmcPdu* pdu, IPmcSnmpTarget* target,
                                   std::int32_t kind) = 0;
  // kind is the target kind made when the packet has no target (-1 none).
  virtual NPmcResult::ECode decode_packet(IPmcRawPacket* raw, IPmcSnmpPacket* packet, std::int32_t kind) = 0;
  // Only the request id and error status of the message.
  virtual NPmcResult::ECode decode_header(IPmcRawPacket* raw, std::int32_t* error_status,
                                          std::int32_t* request_id, std::int32_t kind) = 0;

 protected:
  ~IPmcSnmpTranslator() = default;
};

extern "C" {
IPmcSnmpTranslator* pms_get_snmp_translator();
IPmcRawPacket* pms_create_raw_packet(NPmcResult::ECode* result);
}
