// kestpmc's messages against net-snmp on loopback: our requests answered by a
// private snmpd, net-snmp's tools through the test's relay (made of kestpmc's
// own datagram sockets) decoding as tshark dissects them, and snmptrap's traps
// received by a test socket. snmpd runs as this test's child on a free port
// with its configuration and persistent folder in the test's temporary folder.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <snmpd_process.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "net/pmc_sockets.h"
#include "snmp_fields.h"

namespace {

using namespace pmc_snmp_test;
using snmp_fake::SnmpdProcess;
using snmp_fake::Spawn;
using snmp_fake::Wait;

// Written into snmpd's configuration and expected back in the replies, so both ends follow this
// one constant.
constexpr char kSysObjectId[] = "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1";
// Also configured and expected back. The tool test spells the same text as hex octets
// (686172626f72... for "harbor..."), so a change here needs one there.
constexpr char kSysName[] = "harbor-printer";

// Sockets end through their own destroy(), which unique_ptr's default deleter would not call.
struct DestroySocket {
  void operator()(IPmcDataGramSocket* s) const { s->destroy(); }
};
using Socket = std::unique_ptr<IPmcDataGramSocket, DestroySocket>;
// For the addresses of the socket layer, a different type from the IPmcNetworkAddress that a
// target stores.
struct DestroyAddress {
  void operator()(IPmcNetAddress* a) const { a->destroy(); }
};
using Address = std::unique_ptr<IPmcNetAddress, DestroyAddress>;

// Port 0 lets the system pick a free port, so tests running side by side do not collide. Whoever
// needs the number reads it back from get_local_address().
Socket OpenSocket() {
  IPmcDataGramSocket* socket = nullptr;
  EXPECT_EQ(pmc_create_data_gram_server_socket(NPmcNetAddress::kIPv4, 0, &socket), NPmcResult::kSuccess);
  return Socket(socket);
}

// The address of a port on this machine; the caller owns it.
Address Loopback(std::uint16_t port) {
  IPmcNetAddress* address = nullptr;
  EXPECT_EQ(pmc_create_net_address(NPmcNetAddress::kIPv4, &address), NPmcResult::kSuccess);
  EXPECT_EQ(address->assign_text("127.0.0.1", port), NPmcResult::kSuccess);
  return Address(address);
}

// One datagram into bytes; empty after the time-out.
Bytes Receive(IPmcDataGramSocket* socket, int timeoutMs, Address* from = nullptr) {
  std::uint8_t buffer[2048];
  std::int32_t received = 0;
  IPmcNetAddress* sender = nullptr;
  // Any failure gives empty bytes, not just a time-out, so callers take an empty result as no
  // datagram.
  if (socket->receive(buffer, sizeof buffer, timeoutMs, &received, &sender) != NPmcResult::kSuccess)
    return Bytes();
  // A successful receive leaves the sender's address with this function, which either passes it on
  // or destroys it.
  if (from != nullptr) {
    from->reset(sender);
  } else {
    sender->destroy();
  }
  return Bytes(buffer, buffer + received);
}

// The agent: a private snmpd on a free loopback port, stopped by its PID.
class NetSnmp : public ::testing::Test {
 protected:
  // Runs once for the whole suite, so all tests share one agent and its fixed values.
  static void SetUpTestSuite() {
    s_snmpd = new SnmpdProcess();
    // The lines allow reading with the community harbor from loopback and pin the values the tests
    // compare: the object id, the name, and two integers, 262144 and 500.
    s_snmpd->Start({"rocommunity harbor 127.0.0.1", std::string("sysObjectID ") + kSysObjectId,
                    std::string("sysName ") + kSysName, "override 1.3.6.1.2.1.25.2.2.0 integer 262144",
                    "override 1.3.6.1.2.1.43.8.2.1.9.1.1 integer 500"},
                   "harbor");
    // Read only after Start and kept in a static member, because the static helpers below need it.
    s_port = s_snmpd->Port();
  }
  static void TearDownTestSuite() {
    delete s_snmpd;
    s_snmpd = nullptr;
  }
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so a missing agent shows as this
    // message and not as a row of time-outs.
    ASSERT_TRUE(s_snmpd->Running()) << "snmpd did not start";
    Translator();
  }

  // Sends pdu to the agent and decodes the answer into it, as a request
  // session does: the request's own bindings receive the reply.
  static ECode Exchange(IPmcPdu* pdu, std::int32_t version, int timeoutMs = 3000) {
    auto target = Target(version, "harbor", 1400);
    Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
    // An encoding error is returned before any socket is opened, so callers can tell it from a
    // network one by its code.
    ECode code = pms_get_snmp_translator()->encode(pdu, target.get(), raw.get(), nullptr);
    if (code != NPmcResult::kSuccess) return code;
    Socket socket = OpenSocket();
    Address agent = Loopback(s_port);
    // The message is what lies between the packet's cursor and its end.
    code = socket->send(raw->get_cursor(), static_cast<std::int32_t>(raw->remaining()), agent.get());
    if (code != NPmcResult::kSuccess) return code;
    const Bytes reply = Receive(socket.get(), timeoutMs);
    // No datagram becomes an error code here, so the decoder is never given an empty message.
    if (reply.empty()) return NPmcResult::kReceiveTimeout;
    Owned<IPmcRawPacket> in(pms_create_raw_packet(nullptr));
    // The raw packet only borrows the reply's bytes, and kNotOwned keeps it from freeing them.
    // reply is declared first and so outlives it. The const_cast is there because attach takes a
    // mutable pointer.
    in->attach(const_cast<std::uint8_t*>(reply.data()), static_cast<std::uint32_t>(reply.size()),
               NPmcRawOwnership::kNotOwned);
    // The reply overwrites the request in pdu, type included, so every further exchange needs a
    // newly built PDU.
    return pms_get_snmp_translator()->decode(in.get(), pdu, target.get(), 0);
  }

  // Runs a net-snmp tool against the relay, which passes one request to the
  // agent and its answer back; the two messages and the tool's output.
  struct Relayed {
    // An empty request means the tool sent nothing in time; an empty response means the agent did
    // not answer.
    Bytes request, response;
    std::string output;
    // Stays -1 until the tool has been waited for.
    int status = -1;
  };
  // The tool is pointed at front, its request goes on to the agent through back, and the answer
  // returns through front. Just one request is passed on, so a tool that sent a second one would
  // get no answer to it.
  static Relayed Relay(std::vector<std::string> args) {
    Relayed result;
    Socket front = OpenSocket();
    Socket back = OpenSocket();
    args.push_back("127.0.0.1:" + std::to_string(front->get_local_address()->get_port()));
    args.insert(args.end(), s_trailing.begin(), s_trailing.end());
    const std::string out = s_snmpd->Folder().file("tool.out");
    // A shell runs the tool so that its output and errors can be redirected into a file.
    std::vector<std::string> shell = {"sh", "-c", ""};
    // Each argument is put in single quotes, which holds as long as none contains a single quote
    // itself.
    for (const std::string& a : args) shell[2] += "'" + a + "' ";
    shell[2] += "> '" + out + "' 2>&1";
    // Started only after front is open, so the request finds its port bound.
    const pid_t pid = Spawn(shell, s_snmpd->Environment());
    Address tool;
    // The tool's own address is kept, since the answer has to go back to it.
    result.request = Receive(front.get(), 5000, &tool);
    if (!result.request.empty()) {
      Address agent = Loopback(s_port);
      back->send(result.request.data(), static_cast<std::int32_t>(result.request.size()), agent.get());
      result.response = Receive(back.get(), 5000);
      if (!result.response.empty()) {
        front->send(result.response.data(), static_cast<std::int32_t>(result.response.size()), tool.get());
      }
    }
    // Waiting comes after the answer is sent and before the file is read: the tool ends on the
    // answer or its own time-out, and only then is its output complete.
    result.status = Wait(pid);
    std::ifstream text(out);
    result.output.assign(std::istreambuf_iterator<char>(text), std::istreambuf_iterator<char>());
    return result;
  }

  // Static because googletest makes a new fixture object for each test, while the agent must
  // outlive them all.
  static SnmpdProcess* s_snmpd;
  // The arguments Relay puts after the address; set before each call and emptied when the tool
  // test is done.
  static std::vector<std::string> s_trailing;
  static std::uint16_t s_port;
};

SnmpdProcess* NetSnmp::s_snmpd = nullptr;
std::vector<std::string> NetSnmp::s_trailing;
std::uint16_t NetSnmp::s_port = 0;

std::string ValueAt(IPmcPdu* pdu, std::uint32_t i) {
  IPmcVarBind* binding = pdu->get_var_bind_list()->at(i);
  return binding == nullptr ? "<none>" : Text(binding->get_value());
}

// The same for the binding's name, which GetNext and GetBulk change.
std::string NameAt(IPmcPdu* pdu, std::uint32_t i) {
  IPmcVarBind* binding = pdu->get_var_bind_list()->at(i);
  return binding == nullptr ? "<none>" : Text(binding->get_oid());
}

TEST_F(NetSnmp, OurRequestsBringTheConfiguredValues) {
  // Version 0 is SNMPv1 and 1 is v2c, the numbers the messages themselves carry; both must bring
  // the same values.
  for (std::int32_t version : {0, 1}) {
    SCOPED_TRACE(version);
    auto get = Pdu(NPmcPduType::kGetRequest, 11,
                   {{"1.3.6.1.2.1.1.2.0", NPmcAsnValue::kNull, nullptr},
                    {"1.3.6.1.2.1.1.5.0", NPmcAsnValue::kNull, nullptr},
                    {"1.3.6.1.2.1.25.2.2.0", NPmcAsnValue::kNull, nullptr},
                    {"1.3.6.1.2.1.43.8.2.1.9.1.1", NPmcAsnValue::kNull, nullptr}});
    ASSERT_EQ(Exchange(get.get(), version), NPmcResult::kSuccess);
    EXPECT_EQ(get->get_type(), NPmcPduType::kResponse);
    // The id sent comes back unchanged, which ties the reply to this request.
    EXPECT_EQ(get->get_request_id(), 11);
    EXPECT_EQ(get->get_error_status(), 0);
    EXPECT_EQ(ValueAt(get.get(), 0), kSysObjectId);
    EXPECT_EQ(ValueAt(get.get(), 1), kSysName);
    EXPECT_EQ(ValueAt(get.get(), 2), "262144");
    EXPECT_EQ(ValueAt(get.get(), 3), "500");
    EXPECT_EQ(get->get_var_bind_list()->at(1)->get_status(), 0);

    // The names lack the final .0, so the agent answers with the instance that follows:
    // 1.3.6.1.2.1.1.2 brings 1.3.6.1.2.1.1.2.0.
    auto next = Pdu(NPmcPduType::kGetNextRequest, 12,
                    {{"1.3.6.1.2.1.1.2", NPmcAsnValue::kNull, nullptr},
                     {"1.3.6.1.2.1.1.5", NPmcAsnValue::kNull, nullptr}});
    ASSERT_EQ(Exchange(next.get(), version), NPmcResult::kSuccess);
    EXPECT_EQ(NameAt(next.get(), 0), "1.3.6.1.2.1.1.2.0");
    EXPECT_EQ(ValueAt(next.get(), 0), kSysObjectId);
    EXPECT_EQ(NameAt(next.get(), 1), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(ValueAt(next.get(), 1), kSysName);
  }
  // GetBulk: one non-repeater, two repetitions of the rest.
  auto bulk = Pdu(NPmcPduType::kGetBulkRequest, 13,
                  {{"1.3.6.1.2.1.1.1.0", NPmcAsnValue::kNull, nullptr},
                   {"1.3.6.1.2.1.1.4", NPmcAsnValue::kNull, nullptr}});
  // In a GetBulk request the two error fields hold other numbers: the status place carries the
  // non-repeaters (1) and the index place the repetitions (2).
  bulk->set_error_status(1);
  bulk->set_error_index(2);
  ASSERT_EQ(Exchange(bulk.get(), 1), NPmcResult::kSuccess);
  // One binding for the non-repeater and two repetitions of the single remaining name: 1 + 2 * 1 =
  // 3.
  ASSERT_EQ(bulk->get_var_bind_list()->count(), 3u);
  // The non-repeater is answered like a GetNext, so asking for 1.3.6.1.2.1.1.1.0 brings the object
  // after it.
  EXPECT_EQ(NameAt(bulk.get(), 0), "1.3.6.1.2.1.1.2.0");
  EXPECT_EQ(ValueAt(bulk.get(), 0), kSysObjectId);
  EXPECT_EQ(NameAt(bulk.get(), 1), "1.3.6.1.2.1.1.4.0");
  EXPECT_EQ(NameAt(bulk.get(), 2), "1.3.6.1.2.1.1.5.0");
  EXPECT_EQ(ValueAt(bulk.get(), 2), kSysName);
}

// A v1 reply reports the error for the whole message, while v2c reports it in the value of the
// binding concerned; the exchange succeeds in both cases.
TEST_F(NetSnmp, MissingObjectsComeBackAsTheVersionSaysThem) {
  // v1: noSuchName at index 1; every binding carries the reply's status.
  auto v1 = Pdu(NPmcPduType::kGetRequest, 21,
                {{"1.3.6.1.2.1.1.99.0", NPmcAsnValue::kNull, nullptr},
                 {"1.3.6.1.2.1.1.5.0", NPmcAsnValue::kNull, nullptr}});
  ASSERT_EQ(Exchange(v1.get(), 0), NPmcResult::kSuccess);
  EXPECT_EQ(v1->get_error_status(), 2);
  EXPECT_EQ(v1->get_error_index(), 1);
  // Index 1 counts from one, so at(0) gets the status 2 and the other binding 100, as mark_error
  // does it.
  EXPECT_EQ(v1->get_var_bind_list()->at(0)->get_status(), 2);
  EXPECT_EQ(v1->get_var_bind_list()->at(1)->get_status(), 100);
  // v2c: exceptions in place of values.
  auto v2 = Pdu(NPmcPduType::kGetRequest, 22, {{"1.3.6.1.2.1.1.99.0", NPmcAsnValue::kNull, nullptr}});
  ASSERT_EQ(Exchange(v2.get(), 1), NPmcResult::kSuccess);
  EXPECT_EQ(v2->get_var_bind_list()->at(0)->get_value()->get_type(), NPmcAsnValue::kNoSuchObject);
  // The name lies after everything this agent serves, so there is no next object to give.
  auto end = Pdu(NPmcPduType::kGetNextRequest, 23, {{"1.3.6.1.9.9.9.9", NPmcAsnValue::kNull, nullptr}});
  ASSERT_EQ(Exchange(end.get(), 1), NPmcResult::kSuccess);
  EXPECT_EQ(end->get_var_bind_list()->at(0)->get_value()->get_type(), NPmcAsnValue::kEndOfMibView);
}

TEST_F(NetSnmp, NetSnmpToolsThroughTheRelayDecodeAsTsharkDissectsThem) {
  TempFolder folder;
  // Every row must make its tool send exactly one request: -r0 rules out resending, and -Cf stops
  // snmpget from asking again without the failing name.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> oids;
    Fields response;  // checked by hand besides tshark
    int status = 0;   // of the tool: 2 when the agent answered an error
  } rows[] = {
      {{"snmpget", "-v1", "-c", "harbor", "-r0", "-t5", "-Cf"},
       {"1.3.6.1.2.1.1.99.0"},
       {{"snmp.error_status", "2"}, {"snmp.error_index", "1"}},
       2},
      {{"snmpget", "-v1", "-c", "harbor", "-r0", "-t5"},
       {"1.3.6.1.2.1.1.2.0", "1.3.6.1.2.1.1.5.0"},
       {{"snmp.value.oid", kSysObjectId}, {"snmp.value.octets", "686172626f722d7072696e746572"}}},
      {{"snmpgetnext", "-v1", "-c", "harbor", "-r0", "-t5"},
       {"1.3.6.1.2.1.25.2.2"},
       {{"snmp.value.int", "262144"}}},
      {{"snmpget", "-v2c", "-c", "harbor", "-r0", "-t5"},
       {"1.3.6.1.2.1.1.99.0"},
       {{"snmp.noSuchObject", "1"}}},
      {{"snmpgetnext", "-v2c", "-c", "harbor", "-r0", "-t5"},
       {"1.3.6.1.9.9.9.9"},
       {{"snmp.endOfMibView", "1"}}},
      {{"snmpbulkget", "-v2c", "-c", "harbor", "-r0", "-t5", "-Cn1", "-Cr2"},
       {"1.3.6.1.2.1.1.1.0", "1.3.6.1.2.1.1.4"},
       {{"snmp.name", "1.3.6.1.2.1.1.2.0;1.3.6.1.2.1.1.4.0;1.3.6.1.2.1.1.5.0"}}},
  };
  std::vector<Bytes> messages;
  std::vector<Fields> expected;
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[0] + " " + row.args[1] + " " + row.oids[0]);
    // Must be set before Relay, which reads it to finish the command line.
    s_trailing = row.oids;
    const Relayed relayed = Relay(row.args);
    ASSERT_FALSE(relayed.request.empty());
    ASSERT_FALSE(relayed.response.empty()) << relayed.output;
    // The tool's output goes with a mismatch, as it usually names the cause.
    EXPECT_EQ(relayed.status, row.status) << relayed.output;
    for (const Bytes* message : {&relayed.request, &relayed.response}) {
      Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
      ASSERT_EQ(Decode(*message, packet.get()), NPmcResult::kSuccess) << ToHex(*message);
      Fields fields = FieldsOf(packet.get());
      // Only the response has values checked by hand; the request is covered by the comparison
      // with tshark.
      if (message == &relayed.response) {
        // A field that was not decoded reads as an empty string here, so it fails the comparison
        // and does not throw.
        for (const auto& [name, value] : row.response) EXPECT_EQ(fields[name], value) << name;
      }
      // Both vectors grow together, so a message and its fields share an index: twelve entries for
      // six rows.
      messages.push_back(*message);
      expected.push_back(fields);
    }
  }
  s_trailing.clear();
  // Done once after the loop, with all messages in a single call.
  ExpectDissections(folder, messages, expected);
}

TEST_F(NetSnmp, SnmptrapTrapsReachATestSocket) {
  Socket receiver = OpenSocket();
  // Built from the bound port before any tool starts, so every trap has an open socket to reach.
  const std::string to = "127.0.0.1:" + std::to_string(receiver->get_local_address()->get_port());
  const struct {
    std::vector<std::string> args;
    ECode code;
    // Null where the decoder refuses the message and there is no trap to look at.
    const char* trapOid;
  } rows[] = {
      {{"snmptrap", "-v1", "-c", "harbor", to, "1.3.6.1.4.1.64002", "127.0.0.1", "6", "17", "1234",
        "1.3.6.1.2.1.1.5.0", "s", "harbor"},
       NPmcResult::kSuccess,
       "1.3.6.1.4.1.64002.0.17"},
      {{"snmptrap", "-v1", "-c", "harbor", to, "1.3.6.1.4.1.64002", "127.0.0.1", "1", "0", "1234"},
       NPmcResult::kSuccess,
       "1.3.6.1.6.3.1.1.5.0.2"},
      {{"snmptrap", "-v2c", "-c", "harbor", to, "1234", "1.3.6.1.4.1.64002.0.17"},
       NPmcResult::kNotImplemented,
       nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[1] + " " + (row.trapOid == nullptr ? "" : row.trapOid));
    const pid_t pid = Spawn(row.args, s_snmpd->Environment());
    // A trap sent before this call waits in the socket's queue, so the order of sending and
    // receiving does not matter.
    const Bytes trap = Receive(receiver.get(), 5000);
    // The child is waited for before the assertion below, which could leave the test early.
    EXPECT_EQ(Wait(pid), 0);
    ASSERT_FALSE(trap.empty());
    Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
    ASSERT_EQ(Decode(trap, packet.get()), row.code);
    // The v2c trap ends here, since the refusal was the whole check.
    if (row.trapOid == nullptr) continue;
    IPmcPdu* pdu = packet->get_pdu();
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kTrap);
    // For an enterprise trap the OID is the enterprise, a 0 and the specific number:
    // 1.3.6.1.4.1.64002 with 17 gives 1.3.6.1.4.1.64002.0.17.
    EXPECT_EQ(Text(pdu->get_trap_oid()), row.trapOid);
    EXPECT_EQ(Text(pdu->get_time_stamp()), "1234");
    void* community = nullptr;
    // The packet hands out the general target, so the community has to be asked for through kind
    // 3.
    packet->get_target()->query(3, &community);
    EXPECT_STREQ(static_cast<IPmcSnmpCTarget*>(community)->get_community(), "harbor");
  }
}

}  // namespace
