// The request counter in a fresh process: the first request carries id 0 and
// every later one the next number, whichever session sends it.
#include <gtest/gtest.h>

#include "snmp_session_support.h"

namespace {

using namespace pmc_session_test;

TEST(RequestIds, AFreshProcessNumbersItsRequestsFromZero) {
  Translator();
  snmp_fake::FakeSnmpAgent agent(
      snmp_fake::AgentSettings{"127.0.0.1", 0, false, "", "public", "1.3.6.1.2.1.1.5.0 STRING harbor\n"});
  ASSERT_TRUE(agent.Start()) << agent.Error();
  for (std::int32_t expected : {0, 1, 2}) {
    auto session = Session();
    auto target = TargetAt("127.0.0.1", agent.Port(), 1000, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, {"1.3.6.1.2.1.1.5.0"});
    ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
    EXPECT_EQ(pdu->get_request_id(), expected);
  }
  const std::vector<snmp_wire::Message> sent = Received(agent);
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].requestId, 0);
  EXPECT_EQ(sent[2].requestId, 2);
  agent.Stop();
}

}  // namespace
