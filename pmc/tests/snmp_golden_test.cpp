// Messages made by net-snmp's tools and agent (snmpget, snmpgetnext,
// snmpbulkget against snmpd, snmptrap; captured on loopback, kept as hex text
// headed by the command that made them) decode as tshark dissects them.
#include <gtest/gtest.h>

#include <sstream>

#include "snmp_fields.h"
#include "snmp_golden_files.h"

namespace {

using namespace pmc_snmp_test;

// Replaces the first occurrence of from (which must be there) with to, of the
// same length.
void Replace(Bytes& bytes, const Bytes& from, const Bytes& to) {
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end()) << ToHex(from);
  std::copy(to.begin(), to.end(), at);
}

TEST(SnmpGoldens, NetSnmpMessagesDecodeAsTsharkDissectsThem) {
  TempFolder folder;
  const struct {
    const char* file;
    const char* section;
    int port;
    Fields expected;  // a few fields checked by hand besides tshark
  } rows[] = {
      {"snmpget_v1", "request", 161, {{"snmp.data", "0"}, {"snmp.value.null", "1;1;1"}}},
      {"snmpget_v1",
       "response",
       161,
       {{"snmp.value.oid", "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1"}, {"snmp.value.int", "262144"}}},
      {"snmpget_v1_nosuchname", "response", 161, {{"snmp.error_status", "2"}, {"snmp.error_index", "1"}}},
      {"snmpget_v2c_nosuchobject", "response", 161, {{"snmp.noSuchObject", "1"}}},
      {"snmpgetnext_v2c_endofmibview", "request", 161, {{"snmp.data", "1"}}},
      {"snmpgetnext_v2c_endofmibview", "response", 161, {{"snmp.endOfMibView", "1"}}},
      {"snmpbulkget_v2c", "request", 161, {{"snmp.non_repeaters", "1"}, {"snmp.max_repetitions", "3"}}},
      {"snmpbulkget_v2c",
       "response",
       161,
       {{"snmp.name", "1.3.6.1.2.1.1.3.0;1.3.6.1.2.1.1.4.0;1.3.6.1.2.1.1.5.0;1.3.6.1.2.1.1.6.0"}}},
      {"snmptrap_v1_enterprise",
       "trap",
       162,
       {{"snmp.enterprise", "1.3.6.1.4.1.64002"}, {"snmp.time_stamp", "1234"}}},
      {"snmptrap_v1_generic", "trap", 162, {{"snmp.generic_trap", "1"}}},
  };
  std::map<int, std::vector<Bytes>> messages;
  std::map<int, std::vector<Fields>> dissections;
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.file) + " " + row.section);
    const Bytes bytes = ReadGolden(row.file)[row.section];
    ASSERT_FALSE(bytes.empty());
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(Decode(bytes, packet.get()), NPmcResult::kSuccess);
    const Fields decoded = FieldsOf(packet.get());
    for (const auto& [name, value] : row.expected) EXPECT_EQ(decoded.at(name), value) << name;
    messages[row.port].push_back(bytes);
    dissections[row.port].push_back(decoded);
    // Encoded again, the message is the one net-snmp made, but for the agent
    // address a trap always carries as 0.0.0.0.
    packet->get_target()->set_max_size(1400);
    ECode code = NPmcResult::kError;
    Bytes again = Encode(packet->get_pdu(), packet->get_target(), &code);
    ASSERT_EQ(code, NPmcResult::kSuccess);
    if (row.port == 162) {
      Replace(again, Hex("40 04 00 00 00 00"), Hex("40 04 7F 00 00 01"));
      // A generic trap keeps no enterprise of its own.
      if (decoded.count("snmp.enterprise") == 0) {
        Replace(again, Hex("06 08 2B 06 01 06 03 01 01 05"), Hex("06 08 2B 06 01 04 01 83 F4 02"));
      }
    }
    EXPECT_EQ(ToHex(again), ToHex(bytes));
  }
  for (const auto& [port, sent] : messages) ExpectDissections(folder, sent, dissections[port], port);
}

TEST(SnmpGoldens, AnSnmpV2TrapIsRefused) {
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  EXPECT_EQ(Decode(ReadGolden("snmptrap_v2c")["trap"], packet.get()), NPmcResult::kNotImplemented);
}

}  // namespace
