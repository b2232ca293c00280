// The fake agent as the session tests lean on it: its table in numeric order
// for Get and GetNext in both versions, the errors past its view, the
// community check, tooBig and the switches that change what it sends.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <set>

#include "fake_snmp_agent.h"

namespace {

using namespace snmp_fake;
using snmp_wire::Message;
using snmp_wire::ParseOid;

constexpr char kTable[] =
    "1.3.6.1.2.1.1.5.0 STRING harbor\n"
    "1.3.6.1.2.1.1.3.0 TIMETICKS 1234\n"
    "1.3.6.1.2.1.1.10.0 INTEGER -7\n";

// A client socket of the test, on plain BSD sockets as the agent is.
class Client {
 public:
  explicit Client(std::uint16_t port) : m_port(port), m_socket(socket(AF_INET, SOCK_DGRAM, 0)) {}
  ~Client() { close(m_socket); }
  void Send(const Message& message) {
    const Bytes bytes = snmp_wire::Encode(message);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sendto(m_socket, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  // The next datagram within ms, with its sender's port; nothing after that.
  std::optional<Bytes> Receive(int ms, std::uint16_t* fromPort = nullptr, std::string* fromAddress = nullptr) {
    pollfd ready{m_socket, POLLIN, 0};
    if (poll(&ready, 1, ms) <= 0) return std::nullopt;
    std::uint8_t buffer[65536];
    sockaddr_in from{};
    socklen_t length = sizeof from;
    const ssize_t n = recvfrom(m_socket, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
    if (n < 0) return std::nullopt;
    if (fromPort != nullptr) *fromPort = ntohs(from.sin_port);
    if (fromAddress != nullptr) *fromAddress = inet_ntoa(from.sin_addr);
    return Bytes(buffer, buffer + n);
  }

 private:
  std::uint16_t m_port;
  int m_socket;
};

Message Request(std::int64_t version, std::uint8_t tag, std::initializer_list<const char*> oids,
                const char* community = "public") {
  Message m;
  m.version = version;
  m.community = community;
  m.pduTag = tag;
  m.requestId = 77;
  for (const char* oid : oids) m.bindings.push_back({ParseOid(oid), snmp_wire::Null()});
  return m;
}

class FakeAgent : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(agent.Start()) << agent.Error(); }
  void TearDown() override { agent.Stop(); }

  Message Ask(const Message& request) {
    Client client(agent.Port());
    client.Send(request);
    const auto bytes = client.Receive(2000);
    EXPECT_TRUE(bytes.has_value());
    const auto reply = bytes ? snmp_wire::Decode(*bytes) : std::nullopt;
    EXPECT_TRUE(reply.has_value());
    return reply.value_or(Message());
  }

  FakeSnmpAgent agent{AgentSettings{"127.0.0.1", 0, false, "", "public", kTable}};
};

TEST_F(FakeAgent, ServesItsTableInNumericOrderAndNamesWhatLiesPastItsView) {
  const struct {
    std::int64_t version;
    std::uint8_t tag;
    const char* asked;
    const char* name;        // of the answer
    const char* value;       // hex of the whole value item
    std::int64_t status, index;
  } rows[] = {
      {0, 0xA0, "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.5.0", "04 06 68 61 72 62 6F 72", 0, 0},
      {0, 0xA1, "1.3.6.1.2.1.1.3.0", "1.3.6.1.2.1.1.5.0", "04 06 68 61 72 62 6F 72", 0, 0},
      // 10 follows 5 as a number, not as text.
      {1, 0xA1, "1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.10.0", "02 01 F9", 0, 0},
      {0, 0xA0, "1.3.6.1.2.1.1.9.0", "1.3.6.1.2.1.1.9.0", "05 00", 2, 1},
      {0, 0xA1, "1.3.6.1.2.1.1.10.0", "1.3.6.1.2.1.1.10.0", "05 00", 2, 1},
      {1, 0xA0, "1.3.6.1.2.1.1.9.0", "1.3.6.1.2.1.1.9.0", "80 00", 0, 0},
      {1, 0xA1, "1.3.6.1.2.1.1.10.0", "1.3.6.1.2.1.1.10.0", "82 00", 0, 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.asked) + " v" + std::to_string(row.version) + " tag " + std::to_string(row.tag));
    const Message reply = Ask(Request(row.version, row.tag, {row.asked}));
    EXPECT_EQ(reply.pduTag, 0xA2);
    EXPECT_EQ(reply.requestId, 77);
    EXPECT_EQ(reply.version, row.version);
    EXPECT_EQ(reply.errorStatus, row.status);
    EXPECT_EQ(reply.errorIndex, row.index);
    ASSERT_EQ(reply.bindings.size(), 1u);
    EXPECT_EQ(snmp_wire::OidText(reply.bindings[0].name), row.name);
    EXPECT_EQ(snmp_wire::ToHex(reply.bindings[0].value), row.value);
  }
  EXPECT_EQ(agent.DatagramCount(), std::size(rows));
}

TEST_F(FakeAgent, SwitchesChangeWhatItSendsButEveryDatagramCounts) {
  Client client(agent.Port());
  // Another community: no answer, but counted.
  client.Send(Request(0, 0xA0, {"1.3.6.1.2.1.1.5.0"}, "private"));
  EXPECT_FALSE(client.Receive(200).has_value());
  EXPECT_EQ(agent.DatagramCount(), 1u);

  agent.TooBigAboveBindings(1);
  client.Send(Request(0, 0xA0, {"1.3.6.1.2.1.1.5.0", "1.3.6.1.2.1.1.3.0"}));
  auto reply = snmp_wire::Decode(client.Receive(2000).value_or(Bytes()));
  ASSERT_TRUE(reply.has_value());
  EXPECT_EQ(reply->errorStatus, 1);
  EXPECT_EQ(reply->bindings.size(), 2u);
  agent.TooBigAboveBindings(0);

  agent.SetExtras({ReplyWithIdOffset(1), ZeroLength(), Garbage("127.0.0.2")});
  agent.SetCopies(2);
  client.Send(Request(0, 0xA0, {"1.3.6.1.2.1.1.5.0"}));
  std::uint16_t port = 0;
  std::string address;
  auto first = snmp_wire::Decode(client.Receive(2000, &port).value_or(Bytes()));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->requestId, 78);
  EXPECT_EQ(port, agent.Port());
  EXPECT_EQ(client.Receive(2000).value_or(Bytes{1}), Bytes());
  EXPECT_EQ(client.Receive(2000, &port, &address).value_or(Bytes()), snmp_wire::Hex("DE AD BE EF 30 82 FF FF 01"));
  EXPECT_EQ(address, "127.0.0.2");
  for (int copy = 0; copy < 2; ++copy) {
    auto right = snmp_wire::Decode(client.Receive(2000).value_or(Bytes()));
    ASSERT_TRUE(right.has_value());
    EXPECT_EQ(right->requestId, 77);
  }
  agent.SetExtras({});
  agent.SetCopies(1);

  agent.DropNext(1);
  client.Send(Request(0, 0xA0, {"1.3.6.1.2.1.1.5.0"}));
  EXPECT_FALSE(client.Receive(200).has_value());
  client.Send(Request(0, 0xA0, {"1.3.6.1.2.1.1.5.0"}));
  EXPECT_TRUE(client.Receive(2000).has_value());
  EXPECT_EQ(agent.DatagramCount(), 5u);
}

TEST(FakeAgentTable, ABadLineRefusesToStart) {
  FakeSnmpAgent agent(AgentSettings{"127.0.0.1", 0, false, "", "public", "1.3.6.1.2.1.1.5.0 FLOAT 1.5\n"});
  EXPECT_FALSE(agent.Start());
  EXPECT_NE(agent.Error().find("FLOAT"), std::string::npos);
}

// Shared agents of tests running side by side must not land on one port: they
// would hear each other's broadcasts. Ports held shared stand in for the other
// processes' agents; Linux hands such a port to a shared bind of port 0 once
// in a few hundred, so two thousand binds see it many times unless the port is
// chosen unshared first.
TEST(FakeAgentPort, ASharedPortIsNeverOneAnotherSharedSocketHolds) {
  std::vector<int> held;
  std::set<std::uint16_t> heldPorts;
  const auto portOf = [](int fd) {
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
    return ntohs(bound.sin_port);
  };
  for (int i = 0; i < 400; ++i) {
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
    held.push_back(fd);
    heldPorts.insert(portOf(fd));
  }
  int landed = 0;
  for (int i = 0; i < 2000; ++i) {
    const int fd = BoundSocket("0.0.0.0", 0, true);
    ASSERT_GE(fd, 0);
    landed += heldPorts.count(portOf(fd)) != 0;
    close(fd);
  }
  for (int fd : held) close(fd);
  EXPECT_EQ(landed, 0);
}

}  // namespace
