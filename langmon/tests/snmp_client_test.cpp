// The monitor's SNMP client against the fake agent on 127.0.0.1 (161 remapped
// to it): which communities go out, which replies are taken, what is dropped
// while the wait goes on, silence, and requests that never leave.
#include <gtest/gtest.h>
#include <reply_faults.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network_fixture.h"
#include "network/lm_network.h"

namespace {

using snmp_fake::Extra;
using snmp_fake::FakeSnmpAgent;
using snmp_wire::Message;

// Each row gives an OID, a type and a value. The 7 in the first row is what the localization reads
// expect, so a 99 from a forged reply cannot be mistaken for it. The last two rows end in .0 and
// .1 below one prefix, which lets two successive GetNext calls walk from one to the other.
const char kAgentTable[] =
    "1.3.6.1.2.1.43.5.1.1.10 INTEGER 7\n"
    "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202 STRING MFG:Harwick;MDL:Color Laser 4860c;\n"
    "1.3.6.1.4.1.64001.8.59.6.1.1.3.0 STRING row zero\n"
    "1.3.6.1.4.1.64001.8.59.6.1.1.3.1 STRING row one\n";

// Gives each test a running agent that expects the community "harbor". Tests that need another
// community, or another address, replace agent_ themselves and have to remap the SNMP port
// afterwards.
class SnmpClientTest : public lmtest::NetworkTest {
 protected:
  // The base fixture is set up before the agent starts, and TearDown undoes the two in reverse. If
  // the agent fails to start, the fatal failure recorded in StartAgent makes gtest skip the test
  // body.
  void SetUp() override {
    NetworkTest::SetUp();
    StartAgent("harbor");
  }

  void TearDown() override {
    // The pointer is still null if SetUp ended before an agent was created.
    if (agent_) agent_->Stop();
    NetworkTest::TearDown();
  }

  // Can be called again in the middle of a test: the previous agent is stopped first, and the new
  // one begins with no recorded datagrams, so counts start from zero.
  void StartAgent(const std::string& community) {
    if (agent_) agent_->Stop();
    snmp_fake::AgentSettings settings;
    settings.community = community;
    settings.table = kAgentTable;
    agent_ = std::make_unique<FakeSnmpAgent>(settings);
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    // The client sends to LM_SNMP_PORT whatever port the agent listens on. The mapping is
    // therefore renewed for every agent, and only after Start has succeeded.
    platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
  }

  // What the agent received, once it has at least `count` datagrams (the
  // client may finish before the agent has read a second one).
  std::vector<Message> Sent(std::size_t count = 0) const {
    // Polls for at most 200 x 10 ms, about two seconds, then returns whatever has arrived, so
    // callers must still check the size. With the default count of 0 there is no wait at all,
    // which suffices once a reply has come back, since the agent must have read the request to
    // answer it.
    for (int i = 0; i < 200 && agent_->DatagramCount() < count; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::vector<Message> out;
    for (const snmp_wire::Bytes& d : agent_->Datagrams()) {
      auto m = snmp_wire::Decode(d);
      // A datagram that does not decode fails the test with its bytes in hex and is left out of
      // the result, so the returned size can be smaller than the number of datagrams.
      EXPECT_TRUE(m.has_value()) << snmp_wire::ToHex(d);
      if (m) out.push_back(*m);
    }
    return out;
  }

  std::unique_ptr<FakeSnmpAgent> agent_;
};

TEST_F(SnmpClientTest, WithoutSelectOneDatagramCarriesTheDefaultCommunity) {
  INT value = -1;
  ASSERT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
  EXPECT_EQ(value, 7);
  const auto sent = Sent();
  // Fatal, because the lines below index the first element.
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].version, 0);
  EXPECT_EQ(sent[0].community, "harbor");
  EXPECT_EQ(sent[0].pduTag, LM_PDU_GET);
  EXPECT_NE(sent[0].requestId, 0);
  ASSERT_EQ(sent[0].bindings.size(), 1u);
  EXPECT_EQ(snmp_wire::OidText(sent[0].bindings[0].name), "1.3.6.1.2.1.43.5.1.1.10");
  // The value field of a Get is a placeholder: an INTEGER of one byte holding zero.
  EXPECT_EQ(snmp_wire::ToHex(sent[0].bindings[0].value), "02 01 00");
}

// The agent is given just one of the two communities per case, so a successful read shows that the
// reply to either datagram is enough, while Sent shows that both went out.
TEST_F(SnmpClientTest, SelectedCommunitiesGoOutWithConsecutiveIdsAndEitherReplyCounts) {
  struct Case {
    const char* label;
    bool configuredKey;  // the monitor's CommunityKey setting, else the built-in key
    const char* answering;
  };
  for (const Case& c : {Case{"default answers", true, "front-desk"}, Case{"change answers", true, "back-office"},
                        Case{"built-in key", false, "back-office"}}) {
    SCOPED_TRACE(c.label);
    // The stored communities have to be written with the key the monitor will read them with: the
    // configured one if it is set, else the built-in one.
    const auto key = c.configuredKey ? TestKey() : BuiltinKey();
    if (c.configuredKey) SetCommunityKey(key);
    StoreCommunities(true, "front-desk", "back-office", key);
    StartAgent(c.answering);
    INT value = -1;
    EXPECT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
    EXPECT_EQ(value, 7);
    const auto sent = Sent(2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].community, "front-desk");
    EXPECT_EQ(sent[1].community, "back-office");
    EXPECT_NE(sent[0].requestId, 0);
    EXPECT_EQ(sent[1].requestId, sent[0].requestId + 1);
    // The third case sets no CommunityKey and depends on this call to remove the one left by the
    // case before it.
    ClearNetworkSettings();
  }
}

// The agent stays silent here, so every read fails and the assertions rest on the communities in
// the datagrams. Each case therefore lasts as long as the client's wait for a reply.
TEST_F(SnmpClientTest, CommunitySettingsAndUnusableStoredValues) {
  struct Case {
    const char* label;
    std::string registry;  // seeded besides the stored values
    bool select;
    std::string defaultCn, changeCn;
    std::vector<std::string> communities;  // in the datagrams, in order
  };
  const std::string root = "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Kest Monitor]\n";
  // The length limit is probed from both sides: 31 bytes go out as stored, 32 give way to
  // "harbor". In the last case the key is 01 followed by thirty more bytes, 31 in all, while the
  // values are stored under the built-in key, so "front-desk" can appear only if the short key was
  // passed over.
  const Case cases[] = {
      {"stored values without SelectCN", "", false, "front-desk", "back-office", {"harbor"}},
      {"only ChangeCN00", "", true, "", "back-office", {"harbor", "back-office"}},
      {"31 bytes are taken", "", true, std::string(31, 'c'), "", {std::string(31, 'c')}},
      {"32 bytes are skipped", "", true, std::string(32, 'c'), "", {"harbor"}},
      {"DefaultCommunity setting", root + "\"DefaultCommunity\"=sz:lobby\n", false, "", "", {"lobby"}},
      {"empty DefaultCommunity", root + "\"DefaultCommunity\"=sz:\n", false, "", "", {"harbor"}},
      {"DWORD DefaultCommunity", root + "\"DefaultCommunity\"=dword:0x7\n", false, "", "", {"harbor"}},
      {"DefaultCommunity over 31 bytes", root + "\"DefaultCommunity\"=sz:" + std::string(32, 'l') + "\n", false,
       "", "", {"harbor"}},
      {"CommunityKey of 31 bytes falls back to the built-in key", root + "\"CommunityKey\"=hex:" +
           std::string("01") + lmtest::replies::Repeat(",01", 30) + "\n",
       true, "front-desk", "", {"front-desk"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Must come before the seeding below, or a setting from the previous case would still count in
    // this one.
    ClearNetworkSettings();
    if (!c.registry.empty()) {
      ASSERT_TRUE(platform::testing::SeedRegistry(root + c.registry));
    }
    StoreCommunities(c.select, c.defaultCn, c.changeCn, BuiltinKey());
    agent_->SetSilent(true);
    // One agent serves all the cases, so its record is emptied before each request.
    agent_->ClearDatagrams();
    INT value = 0;
    EXPECT_FALSE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
    const auto sent = Sent(c.communities.size());
    // Equal sizes also show that no extra community was sent, because the failed read has already
    // run its full wait by now.
    ASSERT_EQ(sent.size(), c.communities.size());
    for (std::size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i].community, c.communities[i]) << i;
    // Of the cases above, this applies to the one that expects both "harbor" and "back-office".
    if (sent.size() == 2) {
      EXPECT_NE(sent[0].requestId, sent[1].requestId);
      EXPECT_NE(sent[0].requestId, 0);
    }
  }
}

// Each unwanted datagram is sent ahead of the agent's proper reply. A client that gave up on it
// would return FALSE, and one that accepted a forged 99 would show that value, so reading 7 proves
// both that it was dropped and that the wait continued.
TEST_F(SnmpClientTest, FaultyRepliesAreDroppedAndTheWaitGoesOn) {
  namespace r = lmtest::replies;
  struct Case {
    const char* label;
    Extra early;
  };
  // The last two cases carry a well-formed reply whose sender is wrong, in address or in port, so
  // they test the source check apart from the decoder.
  const Case cases[] = {
      {"foreign id", snmp_fake::ReplyWithIdOffset(1)},
      {"5-byte Counter32", snmp_fake::HexReply(r::kCounter32FiveBytes)},
      {"high-number tag", snmp_fake::HexReply(r::kHighNumberTag)},
      {"trailing byte", snmp_fake::HexReply(r::kTrailingByte)},
      {"31 bindings", snmp_fake::HexReply(r::kBindings31)},
      {"61-component OID", snmp_fake::HexReply(r::kOid61)},
      {"a trap", snmp_fake::HexReply(r::kTrap)},
      {"garbage", snmp_fake::Garbage()},
      {"zero length", snmp_fake::ZeroLength()},
      {"from 127.0.0.2", snmp_fake::HexReply(r::kGood99, "127.0.0.2")},
      {"from another port", snmp_fake::HexReply(r::kGood99, "127.0.0.1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    agent_->SetExtras({c.early});
    INT value = -1;
    EXPECT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
    EXPECT_EQ(value, 7) << "the agent's own reply after the dropped one";
  }
  // The same fixture without a fault is taken: the drops above come from the faults.
  agent_->SetExtras({snmp_fake::HexReply(r::kGood99)});
  INT value = -1;
  EXPECT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
  // The extra arrives before the agent's 7, and the first acceptable reply ends the wait.
  EXPECT_EQ(value, 99);
}

TEST_F(SnmpClientTest, SilenceFailsAfterTwoSeconds) {
  agent_->SetSilent(true);
  INT value = 0;
  const DWORD start = GetTickCount();
  EXPECT_FALSE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
  // Unsigned subtraction gives the right span even if the tick count wraps between the two
  // readings.
  const DWORD waited = GetTickCount() - start;
  // The lower bound leaves 10 ms for the coarse steps of the tick count. The upper one would be
  // reached by a second two-second wait, and the single datagram below confirms that nothing was
  // resent.
  EXPECT_GE(waited, 1990u);
  EXPECT_LT(waited, 4000u);
  EXPECT_EQ(agent_->DatagramCount(), 1u);
}

// Every answer a printer may give (the table the status library's reads meet
// too): only a value of the type asked is a read. A reply without it (an error
// status, an exception, another type) fails at once; a reply cut short, one to
// another request or none fails at the two-second limit. Either way the
// caller's output keeps what it held.
TEST_F(SnmpClientTest, OnlyAValueOfTheTypeAskedIsARead) {
  for (const snmp_fake::ReplyFault& fault : snmp_fake::ReplyFaults(false)) {
    SCOPED_TRACE(fault.what);
    snmp_fake::AnswerWith(*agent_, fault);
    INT value = -1;
    DWORD start = GetTickCount();
    // This OID is not in kAgentTable, so the outcome comes from the fault under test. Comparing
    // with FALSE turns the BOOL into a bool that can be matched against the expected flag.
    EXPECT_EQ(LM_SnmpGetInteger("127.0.0.1", &value, "1.3.6.1.4.1.64001.99.1") != FALSE, fault.integerRead);
    EXPECT_EQ(value, fault.integerRead ? snmp_fake::kFaultInteger : -1);
    const DWORD integerWait = GetTickCount() - start;
    char text[256];
    // A marker that a failed read must leave untouched, as -1 is for the integer.
    std::strcpy(text, "kept");
    start = GetTickCount();
    EXPECT_EQ(LM_SnmpGetDeviceId("127.0.0.1", text) != FALSE, fault.textRead);
    EXPECT_STREQ(text, fault.textRead ? fault.text.c_str() : "kept");
    const DWORD textWait = GetTickCount() - start;
    for (const DWORD waited : {integerWait, textWait}) {
      if (snmp_fake::AnsweredAtOnce(fault)) {
        // Set below the 1990 ms of the other branch, so no duration can satisfy both.
        EXPECT_LT(waited, 1900u) << "an answer, not a wait for one";
      } else {
        EXPECT_GE(waited, 1990u);
        EXPECT_LT(waited, 4000u);
      }
    }
  }
}

TEST_F(SnmpClientTest, GetNextAndDeviceIdReadText) {
  char text[256] = {};
  ASSERT_TRUE(LM_SnmpGetDeviceId("127.0.0.1", text));
  EXPECT_STREQ(text, "MFG:Harwick;MDL:Color Laser 4860c;");
  const auto sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  // The placeholder for a text value is one zero byte per character of the OID's text, 41 for the
  // device id.
  EXPECT_EQ(snmp_wire::ToHex(sent[0].bindings[0].value), snmp_wire::ToHex(snmp_wire::OctetString(std::string(41, '\0'))));

  // The OID buffer is both input and output: each call writes the name it was answered with back
  // into it, so the second call goes on from .0 to .1. It has to be writable and roomy enough for
  // a longer name.
  char oid[256] = "1.3.6.1.4.1.64001.8.59.6.1.1.3";
  char value[256] = {};
  ASSERT_TRUE(LM_SnmpGetNext("127.0.0.1", value, oid));
  EXPECT_STREQ(oid, "1.3.6.1.4.1.64001.8.59.6.1.1.3.0");
  EXPECT_STREQ(value, "row zero");
  ASSERT_TRUE(LM_SnmpGetNext("127.0.0.1", value, oid));
  EXPECT_STREQ(oid, "1.3.6.1.4.1.64001.8.59.6.1.1.3.1");
  EXPECT_STREQ(value, "row one");
  EXPECT_EQ(Sent().back().pduTag, LM_PDU_GETNEXT);
}

TEST_F(SnmpClientTest, RequestsThatNeverLeave) {
  INT value = 0;
  char text[256] = {};
  char oid[256] = "1.3.6.1";
  // Two components in "1.3" and 59 more make 61, one over the limit.
  const std::string sixtyOne = "1.3" + lmtest::replies::Repeat(".6", 59);
  struct Case {
    const char* label;
    BOOL answer;
  };
  // The calls run while this array is being initialised, and the loop below merely reports their
  // results. 4294967296 is 2^32, the first component that does not fit. In the 256-character text
  // the 252 zeros form a single component of value 0, so its length alone is at fault.
  const Case cases[] = {
      {"null address", LM_SnmpGetDeviceId(nullptr, text)},
      {"null text", LM_SnmpGetDeviceId("127.0.0.1", nullptr)},
      {"null value", LM_SnmpGetNext("127.0.0.1", nullptr, oid)},
      {"null OID buffer", LM_SnmpGetNext("127.0.0.1", text, nullptr)},
      {"null integer", LM_SnmpGetInteger("127.0.0.1", nullptr, "1.3.6.1")},
      {"null OID", LM_SnmpGetInteger("127.0.0.1", &value, nullptr)},
      {"null localization", LM_SnmpGetConsoleLocalization("127.0.0.1", nullptr)},
      {"61 components", LM_SnmpGetInteger("127.0.0.1", &value, sixtyOne.c_str())},
      {"component beyond 32 bits", LM_SnmpGetInteger("127.0.0.1", &value, "1.3.6.4294967296")},
      {"OID text of 256 characters", LM_SnmpGetInteger("127.0.0.1", &value, ("1.3." + std::string(252, '0')).c_str())},
      {"unresolvable name", LM_SnmpGetInteger("127.0.0.1x", &value, "1.3.6.1")},
  };
  for (const Case& c : cases) EXPECT_FALSE(c.answer) << c.label;
  // A refused request and one that timed out both return FALSE; the empty record tells them apart.
  EXPECT_EQ(agent_->DatagramCount(), 0u);
}

TEST_F(SnmpClientTest, AnEmptyAddressBroadcastsNothingAndFails) {
  INT value = 0;
  EXPECT_FALSE(LM_SnmpGetConsoleLocalization("", &value));
  EXPECT_EQ(agent_->DatagramCount(), 0u);
}

// A printer at an IPv6 address is asked over an IPv6 socket, its reply taken
// from that address, its text as the sender.
TEST_F(SnmpClientTest, AnIpv6AddressIsAskedOverIpv6) {
  // StartAgent is not used here, because it sets no address and treats a failed start as an error,
  // whereas a machine without IPv6 should skip the test.
  agent_->Stop();
  snmp_fake::AgentSettings settings;
  settings.address = "::1";
  settings.community = "harbor";
  settings.table = kAgentTable;
  agent_ = std::make_unique<FakeSnmpAgent>(settings);
  if (!agent_->Start()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
  char text[256] = {};
  ASSERT_TRUE(LM_SnmpGetDeviceId("::1", text));
  EXPECT_STREQ(text, "MFG:Harwick;MDL:Color Laser 4860c;");
  auto query = std::make_unique<SnmpQuery>();
  // Called directly because the query's results expose the sender's text, which the simpler read
  // functions do not return.
  ASSERT_TRUE(LM_SnmpRequest(query.get(), "::1", "1.3.6.1.2.1.43.5.1.1.10", LM_PDU_GET, LM_BER_INTEGER));
  EXPECT_EQ(query->resultCount, 1u);
  EXPECT_STREQ(query->results[0].sender, "::1");
  EXPECT_EQ(query->results[0].integer, 7);
  // One datagram for each of the two requests above.
  EXPECT_EQ(Sent(2).size(), 2u);
}

// The name maps to the loopback address, so the fixture's agent answers and its 7 shows that the
// lookup led there.
TEST_F(SnmpClientTest, ARegisteredNameIsResolved) {
  ASSERT_TRUE(platform::testing::RegisterHostName("tray-printer", "127.0.0.1"));
  INT value = 0;
  EXPECT_TRUE(LM_SnmpGetConsoleLocalization("tray-printer", &value));
  EXPECT_EQ(value, 7);
}

}  // namespace
