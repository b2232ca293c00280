// What the request-session tests share: the "snmp" log in a capture, targets
// addressed to a fake agent, and reading the requests the agent received.
#pragma once

#include <fake_snmp_agent.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log/pmc_log.h"
#include "log_capture.h"
#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp_session.h"
#include "snmp_test_support.h"

namespace pmc_session_test {

using namespace pmc_snmp_test;

// The "snmp" session written, at every level, into a capture.
class SnmpLog : public SessionCapture {
 public:
  SnmpLog() : SessionCapture("snmp") {}
};

inline Owned<IPmcNetworkAddress> Address(const char* text, IPmcNetworkAddress::EProtocol protocol,
                                         std::uint16_t port) {
  Owned<IPmcNetworkAddress> address(pmc_create_network_address(nullptr));
  EXPECT_EQ(address->set(text, protocol, port), NPmcResult::kSuccess);
  return address;
}

// A v1 (or v2c) community target at text:port with its time-out and retries.
inline Owned<IPmcSnmpCTarget> TargetAt(const char* text, std::uint16_t port, std::int32_t timeout,
                                       std::int32_t retries, std::int32_t version = 0,
                                       const char* community = "public", std::uint32_t maxSize = 1400) {
  auto target = Target(version, community, maxSize);
  target->set_timeout(timeout);
  target->set_retries(retries);
  EXPECT_EQ(target->set_address(Address(text, IPmcNetworkAddress::kIp, port).get()), NPmcResult::kSuccess);
  return target;
}

// A request of the given type for the names.
inline Owned<IPmcPdu> Request(std::int32_t type, const std::vector<std::string>& names) {
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(type);
  for (const std::string& name : names)
    EXPECT_EQ(pdu->add_var_bind(Oid(name.c_str()).release(), nullptr), NPmcResult::kSuccess) << name;
  return pdu;
}

inline Owned<IPmcSnmpRequestSession> Session() {
  NPmcResult::ECode code = NPmcResult::kError;
  Owned<IPmcSnmpRequestSession> session(pms_create_snmp_request_session(&code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  return session;
}

// The requests an agent received, decoded by the test's own code.
inline std::vector<snmp_wire::Message> Received(const snmp_fake::FakeSnmpAgent& agent) {
  std::vector<snmp_wire::Message> messages;
  for (const Bytes& datagram : agent.Datagrams()) {
    auto message = snmp_wire::Decode(datagram);
    EXPECT_TRUE(message.has_value()) << ToHex(datagram);
    if (message) messages.push_back(*message);
  }
  return messages;
}

inline std::string NameAt(IPmcPdu* pdu, std::uint32_t i) {
  IPmcVarBind* binding = pdu->get_var_bind_list() == nullptr ? nullptr : pdu->get_var_bind_list()->at(i);
  return binding == nullptr ? "<none>" : Text(binding->get_oid());
}

inline std::string ValueAt(IPmcPdu* pdu, std::uint32_t i) {
  IPmcVarBind* binding = pdu->get_var_bind_list() == nullptr ? nullptr : pdu->get_var_bind_list()->at(i);
  return binding == nullptr ? "<none>" : Text(binding->get_value());
}

inline std::uint32_t CountOf(IPmcPdu* pdu) {
  return pdu->get_var_bind_list() == nullptr ? 0 : pdu->get_var_bind_list()->count();
}

}  // namespace pmc_session_test
