// The address values: IpAddress (4 bytes), an IPv4 address with a port (6 bytes)
// and an IPX address (network, node and socket: 12 bytes). They always hold
// exactly their size, most significant byte first, from initialize on.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_octets.h"

class CPmcAsnIpAddress
    : public CPmcAsnValueClass<CPmcAsnIpAddress, CPmcAsnOctetString, NPmcAsnValue::kIpAddress,
                               NPmcAsnInterface::kIpAddress, &IPmcAsnVisitor::visit_ip_address> {
 public:
  CPmcAsnIpAddress() = default;

  // Four zero bytes.
  NPmcResult::ECode initialize() override;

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

 protected:
  friend CPmcAsnValueClass;
  // Zero bytes; the size stays.
  void clear_data();
};

// The index form opens with 1, the snmpUDPDomain. It does not answer the
// IpAddress identifier: get_interface passes on to OCTET STRING directly.
class CPmcAsnIpPortAddress final
    : public CPmcAsnValueClass<CPmcAsnIpPortAddress, CPmcAsnIpAddress, NPmcAsnValue::kIpPortAddress,
                               NPmcAsnInterface::kIpPortAddress, &IPmcAsnVisitor::visit_ip_port_address,
                               CPmcAsnOctetString> {
 public:
  CPmcAsnIpPortAddress() = default;

  NPmcResult::ECode initialize() override;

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

 protected:
  friend CPmcAsnValueClass;
  void clear_data();
};

// The index form opens with 5, the snmpIPXDomain.
class CPmcAsnIpxAddress final
    : public CPmcAsnValueClass<CPmcAsnIpxAddress, CPmcAsnOctetString, NPmcAsnValue::kIpxAddress,
                               NPmcAsnInterface::kIpxAddress, &IPmcAsnVisitor::visit_ipx_address> {
 public:
  CPmcAsnIpxAddress() = default;

  NPmcResult::ECode initialize() override;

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

 protected:
  friend CPmcAsnValueClass;
  void clear_data();
};
