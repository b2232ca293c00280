// The address values: IpAddress (4 bytes), an IPv4 address with a port (6 bytes)
// and an IPX address (network, node and socket: 12 bytes). They always hold
// exactly their size, most significant byte first, from initialize on.
#pragma once

#include <cstdint>

#include "pmc_asn_octets.h"

class CPmcAsnIpAddress : public CPmcAsnOctetString {
 public:
  CPmcAsnIpAddress() = default;

  // Four zero bytes.
  NPmcResult::ECode initialize() override;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  // Zero bytes; the size stays.
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  void get_interface(std::uint32_t id, void** out) override;
  // Bytes 0-3 as one number, byte 0 most significant.
  std::uint32_t get_ulong(NPmcResult::ECode* result) override;
  // 192.168.0.1
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  NPmcResult::ECode set_ulong(std::uint32_t value) override;
  NPmcResult::ECode set_text(const char* text) override;
  // Exactly 4 bytes.
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  std::uint32_t get_length() override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;
};

// The index form opens with 1, the snmpUDPDomain.
class CPmcAsnIpPortAddress : public CPmcAsnIpAddress {
 public:
  CPmcAsnIpPortAddress() = default;

  NPmcResult::ECode initialize() override;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  // Does not answer the IpAddress identifier.
  void get_interface(std::uint32_t id, void** out) override;
  // 192.168.0.1/161
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  std::uint16_t get_port(NPmcResult::ECode* result) override;
  NPmcResult::ECode set_text(const char* text) override;
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  NPmcResult::ECode set_port(std::uint16_t port) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;
};

// The index form opens with 5, the snmpIPXDomain.
class CPmcAsnIpxAddress : public CPmcAsnOctetString {
 public:
  CPmcAsnIpxAddress() = default;

  NPmcResult::ECode initialize() override;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  void get_interface(std::uint32_t id, void** out) override;
  // 0000abcd:00c0aabbccdd/900f
  NPmcResult::ECode write_text(IPmcTextBuffer* buffer) override;
  std::uint16_t get_port(NPmcResult::ECode* result) override;
  NPmcResult::ECode set_text(const char* text) override;
  NPmcResult::ECode set_bytes(const std::uint8_t* bytes, std::uint32_t length) override;
  NPmcResult::ECode set_port(std::uint16_t port) override;
  std::uint32_t get_length() override;
  std::uint32_t get_index_length(std::int32_t implied) override;
  NPmcResult::ECode append_to_index(IPmcAsnObjectID* target, std::int32_t implied) override;
  NPmcResult::ECode set_from_index(IPmcAsnObjectID* source, std::int32_t implied,
                                   std::int32_t count) override;
};
