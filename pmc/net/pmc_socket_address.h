// The socket-level address behind IPmcNetAddress, in its IPv4 and IPX forms.
#pragma once

#include <cstdint>

#include "net/pmc_sockets.h"

class CPmcNetAddress : public IPmcNetAddress {
 public:
  // A new address of the protocol ("any", port 0), or null for another
  // protocol or without memory.
  static CPmcNetAddress* create(NPmcNetAddress::EProtocol protocol);
  // A new address taken from a system socket address of family 2 or 6. -2 for
  // another family, -3 without memory.
  static NPmcResult::ECode from_sock_addr(const sockaddr* address, CPmcNetAddress** out);

  void destroy() override;
  NPmcResult::ECode copy(IPmcNetAddress** out) override;
  NPmcResult::ECode assign_network_address(IPmcNetworkAddress* from) override;
  NPmcResult::ECode assign_text_buffer(IPmcTextBuffer* text, std::uint16_t port) override;
  NPmcResult::ECode get_network_address(IPmcNetworkAddress** out) override;
  NPmcResult::ECode get_text_buffer(IPmcTextBuffer** out) override;
  NPmcNetAddress::EProtocol get_protocol() override;
  std::uint16_t get_port() override;
  bool set_port(std::uint16_t port) override;
  bool clear_port() override;
  bool equals(const IPmcNetAddress* other) override;

  ~CPmcNetAddress() override = default;
  // Address and port from a system socket address of this address's family.
  virtual bool set_sock_addr(const sockaddr* address) = 0;
  // Compares the values of an address of the same protocol.
  virtual bool equals_value(const CPmcNetAddress* other) const = 0;
  virtual NPmcResult::ECode clone(IPmcNetAddress** out) = 0;
  // Fills a system socket address of this family (16 bytes of room).
  virtual bool get_sock_addr(sockaddr* address) = 0;

 protected:
  explicit CPmcNetAddress(NPmcNetAddress::EProtocol protocol) : m_protocol(protocol) {}
  // The protocol of textual addresses that match this one.
  std::int32_t textual_protocol() const;

  NPmcNetAddress::EProtocol m_protocol;
  std::uint16_t m_port = 0;
};

class IPv4NetAddress final : public CPmcNetAddress {
 public:
  IPv4NetAddress() : CPmcNetAddress(NPmcNetAddress::kIPv4) {}

  NPmcResult::ECode assign_text(const char* text, std::uint16_t port) override;
  NPmcResult::ECode get_text(char* buffer, std::uint32_t size) override;
  bool clear_address() override;
  std::int32_t get_max_data_size() override;
  bool set_sock_addr(const sockaddr* address) override;
  bool equals_value(const CPmcNetAddress* other) const override;
  NPmcResult::ECode clone(IPmcNetAddress** out) override;
  bool get_sock_addr(sockaddr* address) override;

  // The four bytes in network order (first number first), for the host cache.
  void set_address_bytes(const std::uint8_t bytes[4]);
  void set_protocol(NPmcNetAddress::EProtocol protocol) { m_protocol = protocol; }

 private:
  std::uint8_t m_address[4] = {};
};

class IpxNetAddress final : public CPmcNetAddress {
 public:
  IpxNetAddress() : CPmcNetAddress(NPmcNetAddress::kIpx) {}

  NPmcResult::ECode assign_text(const char* text, std::uint16_t port) override;
  NPmcResult::ECode get_text(char* buffer, std::uint32_t size) override;
  bool clear_address() override;
  std::int32_t get_max_data_size() override;
  bool set_sock_addr(const sockaddr* address) override;
  bool equals_value(const CPmcNetAddress* other) const override;
  NPmcResult::ECode clone(IPmcNetAddress** out) override;
  bool get_sock_addr(sockaddr* address) override;

 private:
  std::uint8_t m_network[4] = {};
  std::uint8_t m_node[6] = {};
};
