// Messages made by net-snmp's tools and agent (snmpget, snmpgetnext,
// snmpbulkget against snmpd, snmptrap; captured on loopback, kept as hex text
// headed by the command that made them) decode as tshark dissects them.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "snmp_tools.h"

namespace {

using namespace pmc_snmp_test;
using Fields = std::map<std::string, std::string>;

// The messages of a golden file: section name ("request", "response",
// "trap") to bytes.
std::map<std::string, Bytes> ReadGolden(const std::string& name) {
  std::map<std::string, Bytes> sections;
  std::ifstream in(std::string(KEST_SNMP_GOLDENS) + "/" + name + ".hex");
  EXPECT_TRUE(in.good()) << name;
  std::string line, section;
  while (std::getline(in, line)) {
    if (line.rfind("# ", 0) == 0) {
      section = line.substr(2);
    } else if (!line.empty() && !section.empty()) {
      sections[section] = Hex(line);
    }
  }
  return sections;
}

void Join(Fields& fields, const std::string& name, const std::string& value) {
  std::string& slot = fields[name];
  slot += slot.empty() ? value : ";" + value;
}

std::string HexOf(IPmcAsnValue* value) {
  std::uint32_t length = 0;
  const std::uint8_t* bytes = value->get_bytes(&length, nullptr);
  std::string text;
  char part[3];
  for (std::uint32_t i = 0; i < length; ++i) {
    std::snprintf(part, sizeof part, "%02x", bytes[i]);
    text += part;
  }
  return text;
}

// Replaces the first occurrence of from (which must be there) with to, of the
// same length.
void Replace(Bytes& bytes, const Bytes& from, const Bytes& to) {
  auto at = std::search(bytes.begin(), bytes.end(), from.begin(), from.end());
  ASSERT_NE(at, bytes.end()) << ToHex(from);
  std::copy(to.begin(), to.end(), at);
}

// What tshark would show of a decoded packet, in its field names.
Fields FieldsOf(IPmcSnmpPacket* packet) {
  Fields fields;
  IPmcPdu* pdu = packet->get_pdu();
  void* part = nullptr;
  packet->get_target()->query(3, &part);
  fields["snmp.version"] = std::to_string(packet->get_target()->get_version());
  fields["snmp.community"] = static_cast<IPmcSnmpCTarget*>(part)->get_community();
  fields["snmp.data"] = std::to_string(pdu->get_type());
  if (pdu->get_type() == NPmcPduType::kTrap) {
    std::string trap = Text(pdu->get_trap_oid());
    // enterprise.0.specific, or the generic prefix .0.(generic + 1).
    const std::size_t last = trap.rfind('.');
    const std::string c = trap.substr(last + 1);
    const std::string enterprise = trap.substr(0, trap.rfind('.', last - 1));
    if (enterprise == NPmcSnmp::kGenericTrapPrefix) {
      fields["snmp.generic_trap"] = std::to_string(std::stoi(c) - 1);
    } else {
      fields["snmp.enterprise"] = enterprise;
      fields["snmp.generic_trap"] = "6";
      fields["snmp.specific_trap"] = c;
    }
    fields["snmp.time_stamp"] = Text(pdu->get_time_stamp());
  } else {
    fields["snmp.request_id"] = std::to_string(pdu->get_request_id());
    if (pdu->get_type() == NPmcPduType::kGetBulkRequest) {
      fields["snmp.non_repeaters"] = std::to_string(pdu->get_error_status());
      fields["snmp.max_repetitions"] = std::to_string(pdu->get_error_index());
    } else {
      fields["snmp.error_status"] = std::to_string(pdu->get_error_status());
      fields["snmp.error_index"] = std::to_string(pdu->get_error_index());
    }
  }
  IPmcVarBindList* list = pdu->get_var_bind_list();
  for (std::uint32_t i = 0; i < list->count(); ++i) {
    IPmcVarBind* binding = list->at(i);
    Join(fields, "snmp.name", Text(binding->get_oid()));
    IPmcAsnValue* value = binding->get_value();
    switch (value->get_type()) {
      case NPmcAsnValue::kInteger:
        Join(fields, "snmp.value.int", Text(value));
        break;
      case NPmcAsnValue::kOctetString:
        Join(fields, "snmp.value.octets", HexOf(value));
        break;
      case NPmcAsnValue::kObjectId:
        Join(fields, "snmp.value.oid", Text(value));
        break;
      case NPmcAsnValue::kTimeTicks:
        Join(fields, "snmp.value.timeticks", Text(value));
        break;
      case NPmcAsnValue::kNull:
        Join(fields, "snmp.value.null", "1");
        break;
      case NPmcAsnValue::kNoSuchObject:
        Join(fields, "snmp.noSuchObject", "1");
        break;
      case NPmcAsnValue::kEndOfMibView:
        Join(fields, "snmp.endOfMibView", "1");
        break;
      default:
        ADD_FAILURE() << "no field for type " << value->get_type();
    }
  }
  return fields;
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
      {"snmpget_v1", "response", 161, {{"snmp.value.oid", "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1"},
                                       {"snmp.value.int", "262144"}}},
      {"snmpget_v1_nosuchname", "response", 161, {{"snmp.error_status", "2"}, {"snmp.error_index", "1"}}},
      {"snmpget_v2c_nosuchobject", "response", 161, {{"snmp.noSuchObject", "1"}}},
      {"snmpgetnext_v2c_endofmibview", "request", 161, {{"snmp.data", "1"}}},
      {"snmpgetnext_v2c_endofmibview", "response", 161, {{"snmp.endOfMibView", "1"}}},
      {"snmpbulkget_v2c", "request", 161, {{"snmp.non_repeaters", "1"}, {"snmp.max_repetitions", "3"}}},
      {"snmpbulkget_v2c", "response", 161, {{"snmp.name", "1.3.6.1.2.1.1.3.0;1.3.6.1.2.1.1.4.0;1.3.6.1.2.1.1.5.0;1.3.6.1.2.1.1.6.0"}}},
      {"snmptrap_v1_enterprise", "trap", 162, {{"snmp.enterprise", "1.3.6.1.4.1.64002"}, {"snmp.time_stamp", "1234"}}},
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
