// The encoder checked by an independent reader: messages of every PDU type and
// every value type, encoded by kestpmc, as tshark dissects them.
#include <gtest/gtest.h>

#include "snmp_fields.h"

namespace {

using namespace pmc_snmp_test;

// Serves as the first binding's name in EncodeRow and the name of each binding in the value type
// test. The joined "snmp.name" text below spells it out again, so both must change together.
constexpr char kName[] = "1.3.6.1.2.1.1.5.0";

// Describes one message and the fields tshark should show for it. The type is the PDU's number: 0
// Get, 1 GetNext, 2 Response, 3 Set, 5 GetBulk. Names, octets and community are the same in each
// message, so the test adds them.
struct Row {
  const char* name;
  std::int32_t version;
  std::int32_t type;
  std::int32_t id;
  std::int32_t status;  // GetBulk: non-repeaters
  std::int32_t index;   // GetBulk: max-repetitions
  Fields fields;
};

// Encodes a row with two bindings, so that an error index of 2 still points at a binding. A failed
// encoding is reported under the row's name, but the test goes on with empty bytes.
Bytes EncodeRow(const Row& row) {
  Owned<IPmcPdu> pdu = Pdu(
      row.type, row.id,
      {{kName, NPmcAsnValue::kNull, nullptr}, {"1.3.6.1.2.1.1.1.0", NPmcAsnValue::kOctetString, "Lumora"}});
  // A GetBulk PDU has its non-repeaters and max-repetitions in the places of error status and
  // index, so the same two setters fill them: status 1 and index 10 read back as 1 and 10.
  pdu->set_error_status(row.status);
  pdu->set_error_index(row.index);
  auto target = Target(row.version, "harbor");
  // Starts as a failure, so the check passes only if Encode stores a success.
  ECode code = NPmcResult::kError;
  Bytes bytes = Encode(pdu.get(), target.get(), &code);
  EXPECT_EQ(code, NPmcResult::kSuccess) << row.name;
  return bytes;
}

TEST(SnmpTshark, EveryRequestAndResponseTypeDissectsAsEncoded) {
  TempFolder folder;
  ASSERT_FALSE(folder.path().empty());
  // A field that occurs more than once is one text joined by ";" in binding order. Octets are
  // compared as hex: "Lumora" is 4c 75 6d 6f 72 61.
  const Fields names = {{"snmp.name", "1.3.6.1.2.1.1.5.0;1.3.6.1.2.1.1.1.0"},
                        {"snmp.value.octets", "4c756d6f7261"}};
  // The request ids vary the length of the BER INTEGER: 0 and -1 take one byte, 1234 two, 70000
  // three and 2147483647 four.
  const Row rows[] = {
      {"v1 Get", 0, 0, 0, 0, 0, {{"snmp.version", "0"}, {"snmp.data", "0"}, {"snmp.request_id", "0"}}},
      {"v1 GetNext",
       0,
       1,
       1234,
       0,
       0,
       {{"snmp.version", "0"}, {"snmp.data", "1"}, {"snmp.request_id", "1234"}}},
      {"v1 Set",
       0,
       3,
       70000,
       0,
       0,
       {{"snmp.version", "0"}, {"snmp.data", "3"}, {"snmp.request_id", "70000"}}},
      {"v1 Response with noSuchName",
       0,
       2,
       -1,
       2,
       1,
       {{"snmp.version", "0"},
        {"snmp.data", "2"},
        {"snmp.request_id", "-1"},
        {"snmp.error_status", "2"},
        {"snmp.error_index", "1"}}},
      {"v2c Get",
       1,
       0,
       2147483647,
       0,
       0,
       {{"snmp.version", "1"}, {"snmp.data", "0"}, {"snmp.request_id", "2147483647"}}},
      {"v2c GetNext", 1, 1, 5, 0, 0, {{"snmp.version", "1"}, {"snmp.data", "1"}, {"snmp.request_id", "5"}}},
      {"v2c Set", 1, 3, 6, 0, 0, {{"snmp.version", "1"}, {"snmp.data", "3"}}},
      {"v2c Response with genErr",
       1,
       2,
       7,
       5,
       2,
       {{"snmp.data", "2"}, {"snmp.error_status", "5"}, {"snmp.error_index", "2"}}},
      {"v2c GetBulk",
       1,
       5,
       8,
       1,
       10,
       {{"snmp.version", "1"},
        {"snmp.data", "5"},
        {"snmp.non_repeaters", "1"},
        {"snmp.max_repetitions", "10"}}},
  };
  std::vector<Bytes> messages;
  std::vector<Fields> expected;
  for (const Row& row : rows) {
    messages.push_back(EncodeRow(row));
    expected.push_back(row.fields);
    expected.back().insert(names.begin(), names.end());
    expected.back()["snmp.community"] = "harbor";
  }
  // The two lists run in parallel: entry n of expected describes message n.
  ExpectDissections(folder, messages, expected);
}

// Puts all the value types into one Response, so a single dissection covers them.
TEST(SnmpTshark, EveryValueTypeDissectsAsEncoded) {
  TempFolder folder;
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  pdu->set_type(NPmcPduType::kResponse);
  pdu->set_request_id(99);
  // -129 is the first negative number that needs two bytes (FF 7F). 4000000000 and 4294967295 have
  // their top bit set, so BER puts a zero byte in front to keep them positive.
  const struct {
    NPmcAsnValue::EAsnType type;
    const char* text;
  } values[] = {
      {NPmcAsnValue::kInteger, "-129"},
      {NPmcAsnValue::kCounter32, "4000000000"},
      {NPmcAsnValue::kGauge32, "4294967295"},
      {NPmcAsnValue::kTimeTicks, "1234"},
      {NPmcAsnValue::kIpAddress, "127.0.0.1"},
      {NPmcAsnValue::kOctetString, "harbor"},
      {NPmcAsnValue::kOpaque, "ab"},
      {NPmcAsnValue::kObjectId, "1.3.6.1.4.1.64002.1.11"},
      {NPmcAsnValue::kNull, nullptr},
      {NPmcAsnValue::kNoSuchObject, nullptr},
      {NPmcAsnValue::kNoSuchInstance, nullptr},
      {NPmcAsnValue::kEndOfMibView, nullptr},
  };
  for (const auto& v : values) pdu->add_var_bind(Oid(kName).release(), Value(v.type, v.text));
  // Counter64 above 2^32: 5 * 2^32 + 1.
  pdu->add_var_bind(Oid(kName).release(), pmc_create_asn_counter_64(5, 1, nullptr));
  // Counter64 and the three exception values do not exist in SNMPv1, so the target must be v2c.
  auto target = Target(NPmcSnmp::kVersion2c, "harbor");
  ECode code = NPmcResult::kError;
  const Bytes bytes = Encode(pdu.get(), target.get(), &code);
  ASSERT_EQ(code, NPmcResult::kSuccess);
  // Counter32 and Counter64 share one field, which therefore holds two values in binding order;
  // the second is 5 * 4294967296 + 1 = 21474836481. "harbor" and the opaque "ab" appear as hex.
  ExpectDissections(folder, {bytes},
                    {{{"snmp.version", "1"},
                      {"snmp.community", "harbor"},
                      {"snmp.request_id", "99"},
                      {"snmp.data", "2"},
                      {"snmp.value.int", "-129"},
                      {"snmp.value.counter", "4000000000;21474836481"},
                      {"snmp.value.g32", "4294967295"},
                      {"snmp.value.timeticks", "1234"},
                      {"snmp.value.ipv4", "127.0.0.1"},
                      {"snmp.value.octets", "686172626f72"},
                      {"snmp.value.opaque", "6162"},
                      {"snmp.value.oid", "1.3.6.1.4.1.64002.1.11"},
                      {"snmp.value.null", "1"},
                      {"snmp.noSuchObject", "1"},
                      {"snmp.noSuchInstance", "1"},
                      {"snmp.endOfMibView", "1"}}});
}

TEST(SnmpTshark, V1TrapsDissectWithTheirV1Fields) {
  TempFolder folder;
  // The trap OID is split at its last two numbers. After a 0 in the standard trap branch, the last
  // number less one is the generic trap: 0.2 gives 1, with specific trap 0. Under another
  // enterprise the generic trap is 6 and the last number is the specific trap, here 17.
  const struct {
    const char* trapOid;
    Fields fields;
  } rows[] = {
      {"1.3.6.1.6.3.1.1.5.0.2",
       {{"snmp.enterprise", "1.3.6.1.6.3.1.1.5"}, {"snmp.generic_trap", "1"}, {"snmp.specific_trap", "0"}}},
      {"1.3.6.1.4.1.64002.0.17",
       {{"snmp.enterprise", "1.3.6.1.4.1.64002"}, {"snmp.generic_trap", "6"}, {"snmp.specific_trap", "17"}}},
  };
  std::vector<Bytes> messages;
  std::vector<Fields> expected;
  for (const auto& row : rows) {
    auto pdu = Pdu(NPmcPduType::kTrap, 0, {{"1.3.6.1.2.1.1.3.0", NPmcAsnValue::kTimeTicks, "77"}});
    // The time stamp 1234 differs from the bound TimeTicks 77, so a mix-up of the two would show.
    // Neither it nor the trap OID is expected among the bindings: "snmp.name" lists just the one
    // bound name.
    ASSERT_EQ(pdu->set_time_stamp(Value(NPmcAsnValue::kTimeTicks, "1234")), NPmcResult::kSuccess);
    ASSERT_EQ(pdu->set_trap_oid(Value(NPmcAsnValue::kObjectId, row.trapOid)), NPmcResult::kSuccess);
    auto target = Target(NPmcSnmp::kVersion1, "harbor");
    ECode code = NPmcResult::kError;
    const Bytes bytes = Encode(pdu.get(), target.get(), &code);
    ASSERT_EQ(code, NPmcResult::kSuccess);
    messages.push_back(bytes);
    expected.push_back(row.fields);
    expected.back().insert({{"snmp.version", "0"},
                            {"snmp.community", "harbor"},
                            {"snmp.data", "4"},
                            {"snmp.agent_addr", "0.0.0.0"},
                            {"snmp.time_stamp", "1234"},
                            {"snmp.name", "1.3.6.1.2.1.1.3.0"},
                            {"snmp.value.timeticks", "77"}});
  }
  // 162 is SNMP's well-known port for traps.
  ExpectDissections(folder, messages, expected, 162);
}

}  // namespace
