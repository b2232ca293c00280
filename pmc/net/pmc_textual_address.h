// The textual address behind IPmcNetworkAddress: text, protocol and port, as
// callers name a printer.
#pragma once

#include "net/pmc_sockets.h"

class CPmcNetworkAddress final : public IPmcNetworkAddress {
 public:
  CPmcNetworkAddress() = default;

  void destroy() override;
  NPmcResult::ECode set(const char* text, EProtocol protocol, std::uint16_t port) override;
  IPmcTextBuffer* get_address() override;
  NPmcResult::ECode get(IPmcTextBuffer** text, EProtocol* protocol, std::uint16_t* port) override;
  NPmcResult::ECode set_protocol(EProtocol protocol) override;
  NPmcResult::ECode set_port(std::uint16_t port) override;
  EProtocol get_protocol() override;
  std::uint16_t get_port() override;
  bool equals(IPmcNetworkAddress* other) override;
  NPmcResult::ECode clone(IPmcNetworkAddress** out) override;
  bool is_valid() override;
  NPmcResult::ECode normalize() override;

 private:
  ~CPmcNetworkAddress();

  IPmcTextBuffer* m_text = nullptr;  // owned; null until first set
  EProtocol m_protocol = kNone;
  std::uint16_t m_port = 0;
};
