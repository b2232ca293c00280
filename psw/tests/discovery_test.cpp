// Discovery against fake agents on 127.0.0.2-.5 reached through the remapped
// SNMP port: broadcast and unicast searches, the result order, filters,
// communities, simulated IPX, and the failure log lines.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "psw_exports.h"
#include "psw_test_support.h"
#include "snmp/pmc_get_data.h"

namespace {

using psw_test::NewSession;
using psw_test::PswFileLog;
using psw_test::SnmpPortRemap;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;

// Each test runs PSWFindDeviceSNMP and reads its results through NextOf, which flattens one answer
// into a string that can be compared whole. The searches name no port, so an SnmpPortRemap has to
// exist while a search over IP is meant to reach an agent. Filters, results, read position and
// community belong to the session, so later calls on one session build on what earlier ones left.
// The IPX network and the injected heap failures are set through platform::testing, outside the
// session, and the tests that use them undo them before they end.
constexpr char kAgentA[] = "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.7";
constexpr char kAgentB[] = "1.3.6.1.4.1.64002.1.11.93.1.27.40.1.1";
// Begins with the text ...27.39.1 just as kAgentA does, but its last number is 10, so it does not
// lie under 39.1. The searches expect it to be left out, which a comparison of plain text prefixes
// would not do.
constexpr char kAgentC[] = "1.3.6.1.4.1.64002.1.11.93.1.27.39.10";
constexpr char kAgentD[] = "1.3.6.1.4.1.64999.1.11.93.1.27.39.1.1";

std::string ObjectIdTable(const char* objectId) { return std::string("1.3.6.1.2.1.1.2.0 OID ") + objectId + "\n"; }

// One result of PSWGetDeviceNext as "address|model|third|sysObjectID", or
// "end" when it answers 0.
std::string NextOf(PSWHANDLE handle) {
  char address[32], model[64], third[8], objectId[64];
  if (PSWGetDeviceNext(handle, address, model, third, objectId) != 1) return "end";
  return std::string(address) + "|" + model + "|" + third + "|" + objectId;
}

// Four agents sharing one port on every loopback address, each answering
// from its own: A at once, B after 40 ms, C and D after 20 ms.
class PswDiscoveryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system choose a free port. It is known only after Start, so this agent comes
    // up first and the others are given its number.
    agents.push_back(std::make_unique<FakeSnmpAgent>(
        AgentSettings{"0.0.0.0", 0, true, "127.0.0.2", community, ObjectIdTable(kAgentA)}));
    ASSERT_TRUE(agents[0]->Start()) << agents[0]->Error();
    const std::uint16_t port = agents[0]->Port();
    const char* others[][2] = {{"127.0.0.3", kAgentB}, {"127.0.0.4", kAgentC}, {"127.0.0.5", kAgentD}};
    for (const auto& other : others) {
      agents.push_back(
          std::make_unique<FakeSnmpAgent>(AgentSettings{"0.0.0.0", port, true, other[0], community, ObjectIdTable(other[1])}));
      ASSERT_TRUE(agents.back()->Start()) << agents.back()->Error();
    }
    // The delays fix the order of arrival: A at 0 ms, C and D at 20 ms, B at 40 ms. With the
    // newest result first, B is listed before A; with equal delays the order would depend on
    // timing.
    agents[1]->SetDelay(40);
    agents[2]->SetDelay(20);
    agents[3]->SetDelay(20);
    remap = std::make_unique<SnmpPortRemap>(port);
  }
  void TearDown() override {
    for (auto& agent : agents) agent->Stop();
    remap.reset();
  }

  // SetUp copies this into each agent's settings, so a new value has an effect only on agents
  // built after it.
  std::string community = "harbor";
  std::vector<std::unique_ptr<FakeSnmpAgent>> agents;
  std::unique_ptr<SnmpPortRemap> remap;
};

TEST_F(PswDiscoveryTest, ABroadcastListsTheSupportedPrintersNewestFirst) {
  auto session = NewSession();
  std::int32_t count = -1;
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 2);
  const std::string b = std::string("127.0.0.3|Lumora M5530 B||") + kAgentB;
  const std::string a = std::string("127.0.0.2|Lumora M5530||") + kAgentA;
  EXPECT_EQ(NextOf(session.get()), b);
  EXPECT_EQ(NextOf(session.get()), a);
  EXPECT_EQ(NextOf(session.get()), "end");
  EXPECT_EQ(NextOf(session.get()), "end");
  PSWFindResetPosition(session.get());
  EXPECT_EQ(NextOf(session.get()), b);

  // Every agent was asked once, for sysObjectID.0.
  for (auto& agent : agents) EXPECT_EQ(psw_test::RequestedNames(*agent), std::vector<std::string>{"1.3.6.1.2.1.1.2.0"});
  // A new session has no results of its own.
  auto other = NewSession();
  EXPECT_EQ(NextOf(other.get()), "end");

  // With a null address the protocol is taken as IP: the same search.
  count = -1;
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 2, 300, 0, &count), 0);
  // Two and not four: a search replaces the results of the one before. The position starts over
  // too, since B had already been read after the reset and comes first again.
  EXPECT_EQ(count, 2);
  EXPECT_EQ(NextOf(session.get()), b);
}

TEST_F(PswDiscoveryTest, FiltersArePlainPrefixesAndPersistUntilCleared) {
  auto session = NewSession();
  // The filter stops in the middle of a number: as text, 27.4 matches B's 27.40 but not A's 27.39.
  ASSERT_EQ(PSWFindAddFilter(session.get(), "1.3.6.1.4.1.64002.1.11.93.1.27.4"), 0);
  std::int32_t count = -1;
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(NextOf(session.get()), std::string("127.0.0.3|Lumora M5530 B||") + kAgentB);

  PSWFindClearFilter(session.get());
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 2);

  // 50 filters are kept, a 51st is dropped with 0; 64 characters are refused.
  for (int i = 0; i < 50; ++i) ASSERT_EQ(PSWFindAddFilter(session.get(), "1.3.6.1.4.1.64002.1.11.93.1.27.39"), 0);
  // The loop filled the 50 places with one and the same text, so duplicates are counted. Had this
  // one been kept, B would be listed as well and the count below would be 2, not 1.
  EXPECT_EQ(PSWFindAddFilter(session.get(), "1.3.6.1.4.1.64002.1.11.93.1.27.40"), 0);
  EXPECT_EQ(PSWFindAddFilter(session.get(), std::string(64, '1').c_str()), -2);
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(NextOf(session.get()), std::string("127.0.0.2|Lumora M5530||") + kAgentA);
}

TEST_F(PswDiscoveryTest, AddressesAreCheckedBeforeAnythingIsSent) {
  auto session = NewSession();
  struct Case {
    const char* address;
    std::int32_t protocol;
    std::int32_t expected;
  };
  const std::string tooLong(64, '1');
  // An octet above 255, an address whose form does not fit the protocol, 64 characters and a host
  // name all give -2. The unknown protocol 3 gives -5, whereas PSWInitDevice answers -2 for it.
  const Case cases[] = {
      {"127.0.0.256", 1, -2}, {"127.0.0.3", 2, -2},          {"127.0.0.3", 3, -5},
      {"00000001:0000c0ffee01", 1, -2}, {tooLong.c_str(), 1, -2}, {"printer", 1, -2},
  };
  for (const Case& c : cases) {
    std::int32_t count = 77;
    EXPECT_EQ(PSWFindDeviceSNMP(session.get(), c.address, c.protocol, 300, 0, &count), c.expected) << c.address;
    EXPECT_EQ(count, 77) << c.address;
  }
  for (auto& agent : agents) EXPECT_EQ(agent->DatagramCount(), 0u);
}

TEST_F(PswDiscoveryTest, TheDiscoveryCommunityReachesAgentsThatAnswerOnlyIt) {
  for (auto& agent : agents) agent->Stop();
  // SetUp appends to the list and then works with positions 0 to 3, so the old agents have to go
  // first; otherwise the port and the delays would be applied to them.
  agents.clear();
  remap.reset();
  community = "secret";
  SetUp();
  auto session = NewSession();
  std::int32_t count = -1;
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 200, 0, &count), 0);
  EXPECT_EQ(count, 0) << "the default community is not theirs";
  ASSERT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", "secret"), 0);
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 2);
  // An empty setting leaves the finder with the community it was last given.
  ASSERT_EQ(PSWCommandString(session.get(), "CmdSetCommunityFind", ""), 0);
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 2);
}

// Two agents, each bound to its own address on one port: a unicast search
// reaches only the one it names.
TEST(PswUnicastDiscovery, ASearchOfOneAddressListsThatPrinterAlone) {
  FakeSnmpAgent a{AgentSettings{"127.0.0.2", 0, false, "", "harbor", ObjectIdTable(kAgentA)}};
  ASSERT_TRUE(a.Start()) << a.Error();
  // b takes the port the system gave to a, since one remap serves both; a has to be running before
  // its port can be read.
  FakeSnmpAgent b{AgentSettings{"127.0.0.3", a.Port(), false, "", "harbor", ObjectIdTable(kAgentB)}};
  ASSERT_TRUE(b.Start()) << b.Error();
  SnmpPortRemap remap(a.Port());
  auto session = NewSession();
  std::int32_t count = -1;
  ASSERT_EQ(PSWFindDeviceSNMP(session.get(), "127.0.0.3", 1, 300, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(NextOf(session.get()), std::string("127.0.0.3|Lumora M5530 B||") + kAgentB);
  EXPECT_EQ(a.DatagramCount(), 0u);
  b.Stop();
  a.Stop();
}

// A printer on the simulated IPX network answers at socket 36879.
TEST(PswIpxDiscovery, AnIpxAddressSearchesTheSimulatedNetwork) {
  constexpr std::array<std::uint8_t, 4> kNetwork{0, 0, 0, 1};
  constexpr std::array<std::uint8_t, 6> kNode{0, 0, 0xC0, 0xFF, 0xEE, 0x01};
  platform::testing::UseSimulatedIpx(true);
  std::vector<std::uint16_t> askedAt;
  platform::testing::AddIpxResponder(
      {kNetwork, kNode, 36879},
      [&](const std::vector<std::uint8_t>& datagram, const platform::testing::IpxAddress&) {
        auto request = snmp_wire::Decode(datagram);
        if (!request) return std::vector<std::vector<std::uint8_t>>();
        askedAt.push_back(36879);
        // Starting from the request keeps its request id and names, by which a reply is matched.
        // 0xA2 is the tag of an SNMP response, and each binding gets kAgentA's identifier as its
        // value.
        snmp_wire::Message reply = *request;
        reply.pduTag = 0xA2;
        for (snmp_wire::Binding& binding : reply.bindings) binding.value = snmp_wire::ObjectId(snmp_wire::ParseOid(kAgentA));
        return std::vector<std::vector<std::uint8_t>>{snmp_wire::Encode(reply)};
      });
  auto session = NewSession();
  std::int32_t count = -1;
  EXPECT_EQ(PSWFindDeviceSNMP(session.get(), "00000001:0000c0ffee01", 2, 300, 0, &count), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(NextOf(session.get()), std::string("00000001:0000c0ffee01|Lumora M5530||") + kAgentA);
  EXPECT_EQ(askedAt.size(), 1u);
  // The responder holds a reference to the local askedAt, so it must not be called once this test
  // has returned.
  platform::testing::ResetIpxNetwork();
}

TEST(PswDiscoveryLog, AFailedFactoryIsLoggedByNameAndLeavesTheCountAlone) {
  // kestpmc's factory runs out of memory at its first allocation.
  {
    PswFileLog log(1);
    auto session = NewSession();
    std::int32_t count = 77;
    // Counting starts here, after the session exists, so the first allocation to fail is one made
    // by the search itself.
    platform::testing::FailNthCall("HeapAlloc", 1);
    const std::int32_t answer = PSWFindDeviceSNMP(session.get(), "127.0.0.2", 1, 50, 0, &count);
    platform::testing::ClearFailures();
    EXPECT_EQ(answer, -3);
    EXPECT_EQ(count, 77);
    EXPECT_EQ(log.Texts(), std::vector<std::string>{"pmc_create_find_device_snmp()"});
  }
  // With the level mask 0 nothing is written.
  {
    PswFileLog log(0);
    auto session = NewSession();
    std::int32_t count = 77;
    platform::testing::FailNthCall("HeapAlloc", 1);
    EXPECT_EQ(PSWFindDeviceSNMP(session.get(), "127.0.0.2", 1, 50, 0, &count), -3);
    platform::testing::ClearFailures();
    EXPECT_TRUE(log.Texts().empty());
  }
}

// Runs one search per round and fails its 1st, 2nd and so on up to its 60th allocation. Each round
// has to release every block, log at most one line, and take that line from the names of the four
// factory and finder calls.
TEST(PswDiscoveryLog, EveryAllocationFailureAnswersCleanlyWithAtMostOneNamedLine) {
  const std::vector<std::string> names = {"pmc_create_find_device_snmp()", "m_pFindDeviceSnmp->init()",
                                          "m_pFindDeviceSnmp->add_oid_string()",
                                          "m_pFindDeviceSnmp->send_broad_cast()"};
  // Nobody answers 127.0.0.9: a whole search answers 0 with count 0.
  auto search = [](PSWHANDLE handle, bool failing) {
    std::int32_t count = 77;
    const std::int32_t answer = PSWFindDeviceSNMP(handle, "127.0.0.9", 1, 20, 0, &count);
    if (failing) platform::testing::ClearFailures();
    return std::make_pair(answer, count);
  };
  {
    // One complete search comes first, so that blocks allocated once and kept afterwards are
    // already part of the baseline count.
    auto warm = NewSession();
    ASSERT_EQ(search(warm.get(), false), std::make_pair(0, 0));
  }
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  // Past the search's last allocation (about 20) every search succeeds.
  constexpr unsigned kLastFailing = 60;
  for (unsigned failing = 1; failing <= kLastFailing; ++failing) {
    PswFileLog log(1);
    auto session = NewSession();
    platform::testing::FailNthCall("HeapAlloc", failing);
    const auto [answer, count] = search(session.get(), true);
    session.reset();
    const std::vector<std::string> texts = log.Texts();
    EXPECT_LE(texts.size(), 1u) << failing;
    for (const std::string& text : texts)
      EXPECT_NE(std::find(names.begin(), names.end(), text), names.end()) << failing << ": " << text;
    // The count is still 77 if the search failed before touching it, and 0 if it failed after
    // clearing it.
    if (answer != 0) {
      EXPECT_TRUE(count == 77 || count == 0) << failing;
    }
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks) << failing;
    // Confirms that the sweep went past the last allocation of a search. Should a search come to
    // need 60 or more, this fails and the constant has to grow.
    if (failing == kLastFailing) {
      EXPECT_EQ(std::make_pair(answer, count), std::make_pair(0, 0));
    }
  }
}

}  // namespace
