// The textual network address as far as the SNMP target uses it; the sockets
// code brings the full declaration, which replaces this one.
#pragma once
#include <cstdint>
#include "pmc_buffers.h"
#include "pmc_result.h"
class IPmcNetworkAddress {
 public:
  enum EProtocol : std::int32_t { kNone = 0, kIP = 1, kIPX = 2 };
  virtual void destroy() = 0;
  virtual NPmcResult::ECode set(const char* text, EProtocol protocol, std::uint16_t port) = 0;
  virtual IPmcTextBuffer* get_address() = 0;
  virtual NPmcResult::ECode get(IPmcTextBuffer** text, EProtocol* protocol, std::uint16_t* port) = 0;
  virtual NPmcResult::ECode set_protocol(EProtocol protocol) = 0;
  virtual NPmcResult::ECode set_port(std::uint16_t port) = 0;
  virtual EProtocol get_protocol() = 0;
  virtual std::uint16_t get_port() = 0;
  virtual bool equals(IPmcNetworkAddress* other) = 0;
  virtual NPmcResult::ECode clone(IPmcNetworkAddress** out) = 0;
  virtual bool is_valid() = 0;
  virtual NPmcResult::ECode normalize() = 0;
 protected:
  virtual ~IPmcNetworkAddress() = default;
};
