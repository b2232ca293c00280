// The request session against net-snmp's snmpd: a GET whose reply is larger
// than any 2,048-byte buffer, a community the agent refuses, and GetNext in
// both versions.
#include <gtest/gtest.h>
#include <snmpd_process.h>

#include <chrono>
#include <string>

#include "snmp_session_support.h"

namespace {

using namespace pmc_session_test;
using Clock = std::chrono::steady_clock;

// Sixty bindings of 70 characters make 4,200 bytes of values alone, so the reply passes 2,048
// bytes whatever the names and headers add.
const std::string kDescription(70, 'd');

class SessionAgainstSnmpd : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // One daemon serves the whole suite. Start's outcome shows up in SetUp, where Running() is
    // asserted before a test asks for Port().
    s_snmpd = new snmp_fake::SnmpdProcess();
    s_snmpd->Start({"rocommunity harbor 127.0.0.1", "sysDescr " + kDescription, "sysName harbor-printer",
                    "sysLocation harbor-floor-2"},
                   "harbor");
  }
  static void TearDownTestSuite() {
    delete s_snmpd;
    s_snmpd = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(s_snmpd->Running()) << "snmpd did not start";
    Translator();
  }

  static Owned<IPmcSnmpCTarget> Agent(std::int32_t version, const char* community, std::int32_t timeout,
                                      std::int32_t retries) {
    return TargetAt("127.0.0.1", s_snmpd->Port(), timeout, retries, version, community);
  }

  static snmp_fake::SnmpdProcess* s_snmpd;
};

snmp_fake::SnmpdProcess* SessionAgainstSnmpd::s_snmpd = nullptr;

TEST_F(SessionAgainstSnmpd, SixtyDescriptionsComeBackInOneLargeReply) {
  auto session = Session();
  auto target = Agent(0, "harbor", 3000, 0);
  // The same name sixty times: duplicates must stay sixty separate bindings, in the request and in
  // the merged-back reply.
  auto pdu = Request(NPmcPduType::kGetRequest, std::vector<std::string>(60, "1.3.6.1.2.1.1.1.0"));
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  EXPECT_EQ(pdu->get_type(), NPmcPduType::kResponse);
  EXPECT_EQ(pdu->get_error_status(), 0);
  ASSERT_EQ(CountOf(pdu.get()), 60u);
  for (std::uint32_t i = 0; i < 60; ++i) EXPECT_EQ(ValueAt(pdu.get(), i), kDescription) << i;
}

TEST_F(SessionAgainstSnmpd, AnotherCommunityGetsNoAnswerInAnyTry) {
  auto session = Session();
  // Two retries mean three tries, so the call takes at least 3 x 150 = 450 ms; the check below
  // allows 10 ms for coarse timers. Tries are numbered from 0, which makes "try 2" the last one.
  auto target = Agent(0, "stranger", 150, 2);
  auto pdu = Request(NPmcPduType::kGetRequest, {"1.3.6.1.2.1.1.5.0"});
  SnmpLog log;
  const auto start = Clock::now();
  EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
  EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(), 440);
  EXPECT_EQ(log.Count("_send_and_receive(): receive timeout."), 3u);
  EXPECT_EQ(log.Count("_send_and_receive(): try 2, destination=127.0.0.1"), 1u);
}

TEST_F(SessionAgainstSnmpd, GetNextBringsTheNextObjectsInBothVersions) {
  auto session = Session();
  for (std::int32_t version : {0, 1}) {
    SCOPED_TRACE(version);
    auto target = Agent(version, "harbor", 3000, 0);
    // These names lack the instance arc ".0", so a GET would not match them; GetNext moves on to
    // the first instance behind each, 1.3.6.1.2.1.1.5.0 for the first.
    auto pdu = Request(NPmcPduType::kGetNextRequest, {"1.3.6.1.2.1.1.5", "1.3.6.1.2.1.1.6"});
    ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
    EXPECT_EQ(NameAt(pdu.get(), 0), "1.3.6.1.2.1.1.5.0");
    EXPECT_EQ(ValueAt(pdu.get(), 0), "harbor-printer");
    EXPECT_EQ(NameAt(pdu.get(), 1), "1.3.6.1.2.1.1.6.0");
    EXPECT_EQ(ValueAt(pdu.get(), 1), "harbor-floor-2");
    // A successful call writes the reply's version into the target, so this also shows that snmpd
    // answered in the version it was asked in.
    EXPECT_EQ(target->get_version(), version);
  }
}

}  // namespace
