// The request session against the fake agent: tries and time-outs, matching a
// reply among strangers' datagrams, fragmentation with merging, broadcasts on
// IPv4 and simulated IPX, the tick count's wrap, the packet forms, and ids
// across sessions and threads.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <snmp_tools.h>
#include <winsock2.h>
#include <wsipx.h>

#include <array>
#include <chrono>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "snmp_session_support.h"

namespace {

using namespace pmc_session_test;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;
using Clock = std::chrono::steady_clock;

// Instances 1 to 9 exist in the agent's table. A test that wants a value must stay in that range;
// instance 99 is used as a name that is absent.
constexpr int kNames = 9;

std::string Name(int i) {
  return "1.3.6.1.4.1.64002.9." + std::to_string(i) + ".0";
}

// Gives consecutive names starting at first: Names(2, 4) holds instances 4 and 5, whose values in
// the table are value-4 and value-5.
std::vector<std::string> Names(int count, int first = 1) {
  std::vector<std::string> names;
  for (int i = first; i < first + count; ++i) names.push_back(Name(i));
  return names;
}

// A name of 40 arcs: a binding longer than a message's own header.
std::string LongName(int i) {
  // Eight arcs here, 31 from the loop and the closing i make up the 40.
  std::string name = "1.3.6.1.4.1.64002.10";
  for (int arc = 1; arc <= 31; ++arc) name += "." + std::to_string(arc);
  return name + "." + std::to_string(i);
}

// Each instance gets a short and a long name with different values, "value-3" and "long-3" for
// instance 3, so a check on a value also tells which kind of name was asked for.
std::string Table() {
  std::string table;
  for (int i = 1; i <= kNames; ++i) {
    table += Name(i) + " STRING value-" + std::to_string(i) + "\n";
    table += LongName(i) + " STRING long-" + std::to_string(i) + "\n";
  }
  return table;
}

// Measures on steady_clock, not on GetTickCount, because one test sets the tick count to a value
// of its own.
long long MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// Waits until the agent has counted n datagrams (at most a minute, so that
// a loaded machine's slow agent thread is not taken for a missing datagram).
void AwaitCount(const FakeSnmpAgent& agent, std::size_t n) {
  // Returns without a failure when the minute is over, so the caller has to check the count
  // itself. It also returns as soon as n is reached; a test that must rule out extra datagrams
  // sleeps a little afterwards.
  const auto until = Clock::now() + std::chrono::seconds(60);
  while (agent.DatagramCount() < n && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

// Real-time ceilings only catch a call that waits far too long: they sit well
// above what the call takes on a machine busy with other work, and the
// time-outs they guard against are set longer still.
constexpr std::int32_t kCeilingMs = 10000;
// The time-out of calls the agent answers: only a missing answer waits it out.
constexpr std::int32_t kAnswerWaitMs = 2 * kCeilingMs;

// Lists the number of bindings per message in the order of arrival, which makes the splitting
// visible: {5, 3, 2} is one request of five followed by its two parts.
std::vector<std::size_t> BindingCounts(const FakeSnmpAgent& agent) {
  std::vector<std::size_t> counts;
  for (const snmp_wire::Message& m : Received(agent)) counts.push_back(m.bindings.size());
  return counts;
}

// Gives each test its own agent and log capture. The log keeps counting for the whole test, so
// tests that loop over rows compare with a count taken before the call, or look for a line that
// holds a unique id.
class RequestSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Translator();
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use the port
    // of an agent that did not start.
    ASSERT_TRUE(agent.Start()) << agent.Error();
  }
  void TearDown() override { agent.Stop(); }

  // Reads the port from the running agent, so it can be called only once SetUp has started it.
  Owned<IPmcSnmpCTarget> AgentTarget(std::int32_t timeout, std::int32_t retries, std::uint32_t maxSize = 1400) {
    return TargetAt("127.0.0.1", agent.Port(), timeout, retries, 0, "public", maxSize);
  }

  // Declared before the agent, so it is constructed first and destroyed last; the capture covers
  // the agent's whole life.
  SnmpLog log;
  FakeSnmpAgent agent{AgentSettings{"127.0.0.1", 0, false, "", "public", Table()}};
};

// ---- Tries and time-outs ----------------------------------------------------------

TEST_F(RequestSessionTest, ASilentAgentGetsEveryTryWithTheSameBytesThenTheCallTimesOut) {
  agent.SetSilent(true);
  auto session = Session();
  auto target = AgentTarget(200, 2);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(2));
  const auto start = Clock::now();
  EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
  const long long elapsed = MsSince(start);
  // Three tries of 200 ms take 600 ms; 10 ms are allowed for coarse timers. A call that gave up
  // after the first or second try would end near 200 or 400 ms.
  EXPECT_GE(elapsed, 590);
  EXPECT_LT(elapsed, kCeilingMs);
  // The agent counts on its own thread and may lag behind the returning call, so the datagrams are
  // read only after the third has been counted.
  AwaitCount(agent, 3);
  const std::vector<Bytes> sent = agent.Datagrams();
  ASSERT_EQ(sent.size(), 3u);
  // A retry repeats the first message byte for byte, id included, so a late answer to an earlier
  // try still matches the request.
  EXPECT_EQ(sent[1], sent[0]);
  EXPECT_EQ(sent[2], sent[0]);
  EXPECT_EQ(snmp_wire::Decode(sent[0])->requestId, pdu->get_request_id());
  EXPECT_EQ(log.Count("_send_and_receive(): timeout= 200, retries=2"), 1u);
  for (int attempt = 0; attempt < 3; ++attempt)
    EXPECT_EQ(log.Count("_send_and_receive(): try " + std::to_string(attempt) + ", destination=127.0.0.1"), 1u);
  EXPECT_EQ(log.Count("_send_and_receive(): receive timeout."), 3u);
  // The request keeps its bindings and the target its address.
  EXPECT_EQ(CountOf(pdu.get()), 2u);
  EXPECT_EQ(NameAt(pdu.get(), 1), Name(2));
}

TEST_F(RequestSessionTest, ACallWithoutTimeToWaitOrWithoutTriesAnswersTimeOutNotSuccess) {
  agent.SetSilent(true);
  // The number of sends is retries + 1 whatever the time-out: 0 ms and -1 ms still send one
  // datagram, while retries of -1 send none. All three must end as a time-out, since a success
  // would present the unanswered request as a reply.
  const struct {
    std::int32_t timeout, retries;
    std::size_t sent;
  } rows[] = {{0, 0, 1}, {-1, 0, 1}, {kAnswerWaitMs, -1, 0}};
  auto session = Session();
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.timeout) + " ms, retries " + std::to_string(row.retries));
    agent.ClearDatagrams();
    auto target = AgentTarget(row.timeout, row.retries);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
    const auto start = Clock::now();
    EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
    // Below the wait a wrong wait on the third row's time-out would take.
    EXPECT_LT(MsSince(start), kCeilingMs);
    AwaitCount(agent, row.sent);
    // AwaitCount returns at the expected count, and at once for 0. The pause gives a surplus
    // datagram time to arrive before the exact comparison.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(agent.DatagramCount(), row.sent);
    // The request's own NULL bindings are not an answer.
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kGetRequest);
  }
}

TEST_F(RequestSessionTest, ADroppedFirstTryIsAnsweredOnTheSecond) {
  // The agent counts the dropped datagram as well, which is why two are expected below: the lost
  // one and the answered retry.
  agent.DropNext(1);
  auto session = Session();
  auto target = AgentTarget(200, 1);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1, 3));
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  EXPECT_EQ(agent.DatagramCount(), 2u);
  EXPECT_EQ(ValueAt(pdu.get(), 0), "value-3");
}

TEST_F(RequestSessionTest, AWaitAcrossTheTickCountsWrapEndsOnTime) {
  agent.SetSilent(true);
  // Starts 100 ms before the 32-bit tick count wraps, so a 300 ms wait ends about 200 ms past
  // zero. A deadline computed as start + 300 wraps to 200, and a plain "now >= deadline" would
  // then be true at once; the lower bound of 290 ms catches that.
  platform::testing::SetTickCount(0x100000000ull - 100);
  auto session = Session();
  auto target = AgentTarget(300, 0);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
  const auto start = Clock::now();
  EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
  const long long elapsed = MsSince(start);
  EXPECT_GE(elapsed, 290);
  EXPECT_LT(elapsed, kCeilingMs);
  // Shows that the wrap really took place during the call: without it the count would still be
  // close to 2^32 rather than below 20,000.
  EXPECT_LT(GetTickCount(), static_cast<DWORD>(2 * kCeilingMs));
}

// ---- Matching -----------------------------------------------------------------------

TEST_F(RequestSessionTest, OnlyTheAgentsReplyWithTheRequestsIdIsTaken) {
  // A value the table does not hold. If a reply from the wrong sender were taken, the first
  // binding would read "impostor" instead of "value-4".
  const Bytes impostor = snmp_wire::OctetString("impostor");
  const struct {
    const char* what;
    std::vector<snmp_fake::Extra> extras;
    const char* line;  // logged for the dropped datagram
  } rows[] = {
      {"another id", {snmp_fake::ReplyWithIdOffset(1)}, "request id not match. sended packet["},
      {"the right id from 127.0.0.2", {snmp_fake::ReplyWithValue(impostor, "127.0.0.2")}, "not from the destination"},
      {"the right id from another port",
       {snmp_fake::ReplyWithValue(impostor, "127.0.0.1")},
       "not from the destination"},
      {"garbage", {snmp_fake::Garbage()}, "_send_and_receive(): receive from 127.0.0.1"},
      {"a 5-byte IpAddress", {snmp_fake::ReplyWithValue(snmp_wire::Hex("40 05 01 02 03 04 05"))},
       "_send_and_receive(): receive from 127.0.0.1"},
      {"a zero-length datagram", {snmp_fake::ZeroLength()}, "_send_and_receive(): receive from 127.0.0.1"},
  };
  auto session = Session();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    agent.ClearDatagrams();
    agent.SetExtras(row.extras);
    // The capture keeps lines from the earlier rows and several rows share the same text, so the
    // drop is shown by a rise over this count, not by a fixed number.
    const std::size_t before = log.Count(row.line);
    // A time-out longer than the ceiling: waiting it out instead of taking
    // the agent's reply after the stray one fails the ceiling.
    auto target = AgentTarget(kAnswerWaitMs, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(2, 4));
    const auto start = Clock::now();
    ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
    EXPECT_LT(MsSince(start), kCeilingMs);
    // With retries at 0 there is one try, so the stray datagram must be skipped within the running
    // wait; it neither ends the call nor causes a second send.
    EXPECT_EQ(agent.DatagramCount(), 1u);
    EXPECT_GT(log.Count(row.line), before);
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kResponse);
    EXPECT_EQ(ValueAt(pdu.get(), 0), "value-4");
    EXPECT_EQ(ValueAt(pdu.get(), 1), "value-5");
    EXPECT_EQ(pdu->get_var_bind_list()->at(0)->get_status(), 0);
    // The target still names the agent.
    EXPECT_STREQ(target->get_address()->get_address()->get_data(), "127.0.0.1");
    // The session learns the sender's address with each datagram. Address and port are checked
    // here because a stray sender must not end up in the caller's target.
    EXPECT_EQ(target->get_address()->get_port(), agent.Port());
  }
  // The mismatch line names both ids with the literal "d" behind them.
  agent.SetExtras({snmp_fake::ReplyWithIdOffset(1)});
  auto target = AgentTarget(kAnswerWaitMs, 0);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  // The offset of 1 makes the stray reply's id this id plus one. The id belongs to this call
  // alone, so exactly one line is expected although the first row logged a mismatch too.
  const std::string id = std::to_string(pdu->get_request_id());
  EXPECT_EQ(log.Count("[RequestSession::check_received_raw_packet] request id not match. sended packet[" + id +
                      "d]:received packet[" + std::to_string(pdu->get_request_id() + 1) + "d]."),
            1u);
}

TEST_F(RequestSessionTest, RepliesToOtherRequestsAloneEndInATimeOut) {
  // All replies now carry the request's id plus 5, so both tries go unanswered as far as the
  // session is concerned, and two datagrams arrive for one retry.
  agent.SetIdOffset(5);
  auto session = Session();
  auto target = AgentTarget(150, 1);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
  EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
  // The last try's own time-out ends it: -203.
  AwaitCount(agent, 2);
  EXPECT_EQ(agent.DatagramCount(), 2u);
}

// The agent's reply as a v2c message of another community with error status 5,
// every value an INTEGER 42 except binding bad's, which is value.
snmp_fake::Extra V2cReply(std::size_t bad, const Bytes& value) {
  // The lambda copies bad and value, because it runs when a request arrives, long after the
  // arguments are gone. Starting from the request keeps its id and names. An index past the last
  // binding spoils nothing: with 99 and three bindings, all of them get the 42.
  return snmp_fake::Extra{[bad, value](const snmp_wire::Message& request) {
                            snmp_wire::Message reply = request;
                            reply.version = 1;
                            reply.community = "another";
                            // The tag of a Response PDU; without it the copy would still be a
                            // GetRequest.
                            reply.pduTag = 0xA2;
                            reply.errorStatus = 5;
                            reply.errorIndex = 1;
                            for (std::size_t i = 0; i < reply.bindings.size(); ++i)
                              reply.bindings[i].value = i == bad ? value : snmp_wire::Integer(42);
                            return snmp_wire::Encode(reply);
                          },
                          ""};
}

// A reply with the request's id that fails to decode part-way, at each point
// where the decoder has already written something (the version and community,
// the header, the first bindings): the datagram is dropped and the caller's PDU
// and target are as they were before the call, not half a reply.
TEST_F(RequestSessionTest, AReplyThatFailsToDecodeLeavesThePduAndTargetAsTheyWere) {
  // The faulty values keep a proper tag and length, so the message frame is intact and the decoder
  // fails only on reaching that binding. 40 05, for example, announces five bytes where an
  // IpAddress has four.
  const Bytes unknownType = Hex("47 00");
  const struct {
    const char* what;
    std::size_t badBinding;  // the binding whose value does not decode
    Bytes value;
  } points[] = {
      {"the first binding", 0, unknownType},
      {"the second binding", 1, unknownType},
      {"the last binding", 2, unknownType},
      {"a NULL with content in the last binding", 2, Hex("05 01 00")},
      {"a 5-byte IpAddress in the last binding", 2, Hex("40 05 7F 00 00 01 02")},
  };
  // Only the extra reply carries the request's id.
  agent.SetIdOffset(1000);
  for (const auto& point : points) {
    SCOPED_TRACE(point.what);
    agent.SetExtras({V2cReply(point.badBinding, point.value)});
    auto session = Session();
    auto target = AgentTarget(150, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(3));
    NPmcResult::ECode code = NPmcResult::kError;
    // Taken before the call as the reference for equals(), since send_sync works on the caller's
    // own PDU.
    Owned<IPmcPdu> before(pdu->clone(&code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    const NPmcResult::ECode answer = session->send_sync(pdu.get(), target.get());
    // After the broken reply comes the agent's own, with its id off by 1000. Neither can be taken,
    // and the test accepts either the time-out or the mismatch as the answer.
    EXPECT_TRUE(answer == NPmcResult::kReceiveTimeout || answer == NPmcResult::kRequestIdMismatch) << answer;
    // The call gives the request a new id, which is a permitted change. Copying it into the clone
    // lets equals() judge everything else.
    before->set_request_id(pdu->get_request_id());
    EXPECT_TRUE(pdu->equals(before.get()));
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kGetRequest);
    EXPECT_EQ(pdu->get_error_status(), 0);
    for (std::uint32_t i = 0; i < 3; ++i) EXPECT_EQ(ValueAt(pdu.get(), i), "") << i;
    EXPECT_EQ(target->get_version(), 0);
    // Version and community come first in a message, so they are decoded before the fault is met;
    // a decoder writing straight into the target would leave 1 and "another" here.
    EXPECT_STREQ(target->get_community(), "public");
  }
  // The same reply without the broken value is taken whole: the drops above
  // come from the faults alone.
  agent.SetExtras({V2cReply(99, {})});
  auto session = Session();
  auto target = AgentTarget(kAnswerWaitMs, 0);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(3));
  EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  EXPECT_EQ(pdu->get_type(), NPmcPduType::kResponse);
  EXPECT_EQ(pdu->get_error_status(), 5);
  EXPECT_EQ(ValueAt(pdu.get(), 2), "42");
  // A reply that is taken does overwrite the target's version and community. A caller that reuses
  // this target would send its next request as v2c with the community "another".
  EXPECT_EQ(target->get_version(), 1);
  EXPECT_STREQ(target->get_community(), "another");
}

// ---- Fragmentation ----------------------------------------------------------------

TEST_F(RequestSessionTest, TooBigRequestsAreSplitAndTheRepliesMergeInOrder) {
  // A refused request is split in half with the larger part first: 5 becomes 3 and 2. Parts that
  // are still too big split again, and the first part is finished before the second is sent. So 7
  // gives 4, then its 2 and 2, then 3, then its 2 and 1.
  const struct {
    const char* what;
    int bindings;
    std::size_t tooBigAbove;
    std::vector<std::size_t> sent;
    std::vector<const char*> splits;  // "packet[...] is fragmented to N." endings
  } rows[] = {
      {"5 bindings, tooBig above 3", 5, 3, {5, 3, 2}, {"is fragmented to 2."}},
      {"7 bindings, tooBig above 2", 7, 2, {7, 4, 2, 2, 3, 2, 1}, {"is fragmented to 2."}},
  };
  auto session = Session();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    agent.ClearDatagrams();
    agent.TooBigAboveBindings(row.tooBigAbove);
    const std::size_t before = log.Count("[RequestSession::fragment_process] packet[");
    auto target = AgentTarget(kAnswerWaitMs, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(row.bindings));
    ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
    EXPECT_EQ(BindingCounts(agent), row.sent);
    const std::vector<snmp_wire::Message> received = Received(agent);
    ASSERT_FALSE(received.empty());
    // The merged result keeps the id of the first message, the one the agent refused, although the
    // values came in messages with other ids.
    EXPECT_EQ(pdu->get_request_id(), received[0].requestId);
    EXPECT_EQ(pdu->get_type(), NPmcPduType::kResponse);
    // The tooBig status of the refused messages must not show in the merged result.
    EXPECT_EQ(pdu->get_error_status(), 0);
    EXPECT_EQ(pdu->get_error_index(), 0);
    ASSERT_EQ(CountOf(pdu.get()), static_cast<std::uint32_t>(row.bindings));
    for (int i = 0; i < row.bindings; ++i) {
      // Names and values are compared by position, so parts merged in the wrong order fail even
      // when the count is right.
      EXPECT_EQ(NameAt(pdu.get(), i), Name(i + 1));
      EXPECT_EQ(ValueAt(pdu.get(), i), "value-" + std::to_string(i + 1));
    }
    EXPECT_GT(log.Count("[RequestSession::fragment_process] packet["), before);
    EXPECT_GE(log.Count("] is fragmented to 2."), 1u);
    // Every message carries its own id.
    std::set<std::int64_t> ids;
    // A set drops duplicates, so equal sizes mean that no two messages, refused ones included,
    // shared an id.
    for (const snmp_wire::Message& m : received) ids.insert(m.requestId);
    EXPECT_EQ(ids.size(), received.size());
  }
  // The datagrams were cleared for the last row, so index 0 is its request of seven bindings. Its
  // id appears in one such line; the parts that split further are logged under their own ids.
  EXPECT_EQ(log.Count("[RequestSession::fragment_process] packet[" +
                      std::to_string(Received(agent)[0].requestId) + "] is fragmented to 2."),
            1u);
}

TEST_F(RequestSessionTest, AnErrorInALaterFragmentCountsOverTheWholeRequest) {
  agent.TooBigAboveBindings(3);
  auto session = Session();
  auto target = AgentTarget(kAnswerWaitMs, 0);
  // The fourth name lies outside the table: v1 answers noSuchName at index 1 of
  // the second fragment.
  auto pdu = Request(NPmcPduType::kGetRequest, {Name(1), Name(2), Name(3), "1.3.6.1.4.1.64002.9.99.0", Name(5)});
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  // The second part is not split or sent again: a noSuchName error ends the matter, unlike tooBig.
  EXPECT_EQ(BindingCounts(agent), (std::vector<std::size_t>{5, 3, 2}));
  EXPECT_EQ(pdu->get_error_status(), 2);
  // Index 1 within the second part plus the three bindings of the first gives 4, counted from 1
  // over the caller's whole list.
  EXPECT_EQ(pdu->get_error_index(), 4);
  ASSERT_EQ(CountOf(pdu.get()), 5u);
  // The binding at the error index carries the error status itself, those before it carry 0, and
  // the one after it in the failed part carries 100.
  const std::int32_t statuses[] = {0, 0, 0, 2, 100};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(pdu->get_var_bind_list()->at(i)->get_status(), statuses[i]) << i;
}

TEST_F(RequestSessionTest, AMessageLargerThanTheMaximumSizeIsSplitByWhatFits) {
  // A maximum size at which two of the five bindings fit, and a message of
  // two bindings too.
  std::vector<std::string> names;
  for (int i = 1; i <= 5; ++i) names.push_back(LongName(i));
  auto probe = Request(NPmcPduType::kGetRequest, names);
  auto pair = Request(NPmcPduType::kGetRequest, {names[0], names[1]});
  std::uint32_t size = 0;
  // Searches for the size instead of fixing a number, so the test does not depend on the exact
  // length of headers. The smallest size wins at which encoding five bindings fails with two
  // fitted while a message of just two encodes; without the second condition the parts themselves
  // could be too big again.
  for (std::uint32_t s = 20; s < 600 && size == 0; ++s) {
    auto t = Target(0, "public", s);
    ECode code = NPmcResult::kSuccess;
    ECode pairCode = NPmcResult::kSuccess;
    std::int32_t fitted = -1;
    Encode(probe.get(), t.get(), &code, &fitted);
    Encode(pair.get(), t.get(), &pairCode);
    if (code == NPmcResult::kMessageTooBig && fitted == 2 && pairCode == NPmcResult::kSuccess) size = s;
  }
  // Size 0 means the search found nothing; going on would test the case of a maximum size of 0
  // instead.
  ASSERT_NE(size, 0u);
  auto session = Session();
  auto target = AgentTarget(kAnswerWaitMs, 0, size);
  auto pdu = Request(NPmcPduType::kGetRequest, names);
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  // Here the session finds the message too big while encoding, before anything is sent, so no
  // message of five reaches the agent. The parts follow the fitted count of two, not halves: 2, 2
  // and the remaining 1.
  EXPECT_EQ(BindingCounts(agent), (std::vector<std::size_t>{2, 2, 1}));
  EXPECT_EQ(log.Count("] is fragmented to 3."), 1u);
  ASSERT_EQ(CountOf(pdu.get()), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ValueAt(pdu.get(), i), "long-" + std::to_string(i + 1));
}

TEST_F(RequestSessionTest, TsharkReadsTheFragmentsAsGetRequestsWithTheirOwnIdsAndBindingsInOrder) {
  agent.TooBigAboveBindings(3);
  auto session = Session();
  auto target = AgentTarget(kAnswerWaitMs, 0);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(5));
  ASSERT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kSuccess);
  const std::vector<Bytes> sent = agent.Datagrams();
  ASSERT_EQ(sent.size(), 3u);
  snmp_fake::TempFolder folder;
  // A second, independent decoder reads the datagrams, so a mistake shared by the session and the
  // test's own decoder would show.
  const auto seen = snmp_fake::Dissect(folder, sent, {"snmp.data", "snmp.request_id", "snmp.name", "snmp.version"});
  ASSERT_EQ(seen.size(), 3u);
  const std::string first = std::to_string(pdu->get_request_id());
  // The expected names per datagram: the refused request of five, then its parts of three and two.
  // Several values of one field are joined by ";".
  const std::string names[] = {Name(1) + ";" + Name(2) + ";" + Name(3) + ";" + Name(4) + ";" + Name(5),
                               Name(1) + ";" + Name(2) + ";" + Name(3), Name(4) + ";" + Name(5)};
  std::set<std::string> ids;
  for (std::size_t i = 0; i < 3; ++i) {
    // In tshark's output 0 is the get-request choice of the PDU, and version 0 is SNMPv1; the
    // parts must repeat both from the original request.
    EXPECT_EQ(seen[i].at("snmp.data"), "0") << i;
    EXPECT_EQ(seen[i].at("snmp.version"), "0") << i;
    EXPECT_EQ(seen[i].at("snmp.name"), names[i]) << i;
    ids.insert(seen[i].at("snmp.request_id"));
  }
  EXPECT_EQ(seen[0].at("snmp.request_id"), first);
  EXPECT_EQ(ids.size(), 3u);
}

TEST_F(RequestSessionTest, WhatCannotBeSplitAnswersCannotFragment) {
  auto session = Session();
  {
    SCOPED_TRACE("one binding always tooBig");
    // Any message longer than one byte is refused, so even a single binding gets tooBig and there
    // is nothing left to halve.
    agent.TooBigAboveBytes(1);
    auto target = AgentTarget(kAnswerWaitMs, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(1, 6));
    EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kCannotFragment);
    // The refusal leaves the caller's binding in place; compare the silent part below, where the
    // list ends up empty.
    ASSERT_EQ(CountOf(pdu.get()), 1u);
    EXPECT_EQ(NameAt(pdu.get(), 0), Name(6));
    EXPECT_EQ(log.Count("[RequestSession::fragment_pdu] can't fragment the packet[" +
                        std::to_string(pdu->get_request_id()) + "] any more."),
              1u);
    // The blocks share one agent, so the byte limit is lifted before the next one runs.
    agent.TooBigAboveBytes(0);
  }
  {
    SCOPED_TRACE("maximum size 0");
    agent.ClearDatagrams();
    // With a maximum size of 0 not even one binding fits. The call fails while encoding, which is
    // why the agent receives nothing.
    auto target = AgentTarget(kAnswerWaitMs, 0, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(3));
    EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kCannotFragment);
    EXPECT_EQ(CountOf(pdu.get()), 3u);
    EXPECT_EQ(agent.DatagramCount(), 0u);
    EXPECT_EQ(log.Count("[RequestSession::fragment_pdu] can't fragment the packet[" +
                        std::to_string(pdu->get_request_id()) + "] any more."),
              1u);
  }
  {
    SCOPED_TRACE("silence on the second fragment");
    agent.ClearDatagrams();
    agent.TooBigAboveBindings(3);
    // The two answers are spent on the tooBig for five bindings and on the reply to the first
    // three. The last part, with two bindings, stays unanswered and with retries at 0 ends the
    // call.
    agent.AnswerOnly(2);
    auto target = AgentTarget(200, 0);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(5));
    EXPECT_EQ(session->send_sync(pdu.get(), target.get()), NPmcResult::kReceiveTimeout);
    EXPECT_EQ(BindingCounts(agent), (std::vector<std::size_t>{5, 3, 2}));
    // A failure in the middle of the parts leaves the request without bindings, not with the three
    // values already received. To send it again the caller has to add the names anew.
    EXPECT_EQ(CountOf(pdu.get()), 0u);
  }
}

// ---- The packet forms, the reserved slot, the factory --------------------------------

TEST_F(RequestSessionTest, PacketFormsRunOnThePacketsPartsAndPutThemBack) {
  auto session = Session();
  EXPECT_EQ(session->send_packet_sync(nullptr), NPmcResult::kInvalidArgument);
  IPmcSnmpPacketList* list = reinterpret_cast<IPmcSnmpPacketList*>(1);
  EXPECT_EQ(session->send_broad_cast_packet_sync(nullptr, &list), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->reserved_operation(nullptr, nullptr, nullptr, nullptr), NPmcResult::kNotImplemented);

  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  // release() gives up the test's ownership as the parts go into the packet. The raw pointers are
  // kept to check that the packet later holds the very same objects, not copies.
  IPmcPdu* pdu = Request(NPmcPduType::kGetRequest, Names(1, 2)).release();
  IPmcSnmpTarget* target = AgentTarget(kAnswerWaitMs, 0).release();
  packet->set_pdu(pdu);
  packet->set_target(target);
  ASSERT_EQ(session->send_packet_sync(packet.get()), NPmcResult::kSuccess);
  EXPECT_EQ(packet->get_pdu(), pdu);
  EXPECT_EQ(packet->get_target(), target);
  EXPECT_EQ(ValueAt(pdu, 0), "value-2");

  // A failure puts them back as well; a packet without parts is -2.
  agent.SetSilent(true);
  // The packet holds this same target, so the shorter time-out applies to the next call.
  target->set_timeout(50);
  EXPECT_EQ(session->send_packet_sync(packet.get()), NPmcResult::kReceiveTimeout);
  EXPECT_EQ(packet->get_pdu(), pdu);
  EXPECT_EQ(packet->get_target(), target);
  Owned<IPmcSnmpPacket> empty(pms_create_snmp_packet(nullptr));
  EXPECT_EQ(session->send_packet_sync(empty.get()), NPmcResult::kInvalidArgument);
  // A target without an address, or with an address of no protocol.
  auto bare = Target(0, "public");
  EXPECT_EQ(session->send_sync(pdu, bare.get()), NPmcResult::kInvalidArgument);
  auto unknown = Target(0, "public");
  unknown->set_address(Address("127.0.0.1", IPmcNetworkAddress::kNone, agent.Port()).get());
  EXPECT_EQ(session->send_sync(pdu, unknown.get()), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->send_sync(nullptr, target), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->send_sync(pdu, nullptr), NPmcResult::kInvalidArgument);
}

TEST(RequestSessionFactory, WithoutMemoryTheFactoryAnswersOutOfMemoryAndNull) {
  // Creating a session takes at least two allocations. Failing the first and then the second
  // covers both a session that cannot be made and one that is half built.
  for (unsigned nth : {1u, 2u}) {
    SCOPED_TRACE(nth);
    platform::testing::FailNthCall("HeapAlloc", nth);
    // Set to success beforehand, so a factory that returned null without writing the code would be
    // noticed.
    NPmcResult::ECode code = NPmcResult::kSuccess;
    EXPECT_EQ(pms_create_snmp_request_session(&code), nullptr);
    EXPECT_EQ(code, NPmcResult::kOutOfMemory);
    // The injected failure is process-wide state; it is cleared here so that it cannot strike a
    // later allocation.
    platform::testing::ClearFailures();
  }
  // The code pointer is optional: with null the factory still returns a session, which is released
  // through destroy().
  IPmcSnmpRequestSession* session = pms_create_snmp_request_session(nullptr);
  ASSERT_NE(session, nullptr);
  session->destroy();
}

// ---- Ids ---------------------------------------------------------------------------

TEST_F(RequestSessionTest, TwoSessionsOnTwoThreadsNeverShareAnId) {
  constexpr int kEach = 500;
  std::vector<std::int32_t> ids[2];
  // Each thread has its own session, target and output vector, so the id counter is what the two
  // have in common. Failures are added with ADD_FAILURE, which lets the loop finish and still
  // record the id.
  auto work = [this](std::vector<std::int32_t>* out) {
    auto session = Session();
    auto target = AgentTarget(2000, 2);
    for (int i = 0; i < kEach; ++i) {
      auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
      if (session->send_sync(pdu.get(), target.get()) != NPmcResult::kSuccess) ADD_FAILURE() << i;
      out->push_back(pdu->get_request_id());
    }
  };
  std::thread first(work, &ids[0]);
  std::thread second(work, &ids[1]);
  first.join();
  second.join();
  std::set<std::int64_t> onWire;
  for (const snmp_wire::Message& m : Received(agent)) onWire.insert(m.requestId);
  std::set<std::int32_t> answered(ids[0].begin(), ids[0].end());
  answered.insert(ids[1].begin(), ids[1].end());
  EXPECT_EQ(answered.size(), 2u * kEach);
  // Counting distinct ids rather than datagrams keeps the check valid when a busy machine causes a
  // retry, since a retry repeats its id: 2 x 500 = 1000 either way.
  EXPECT_EQ(onWire.size(), 2u * kEach);
}

// ---- Broadcast ---------------------------------------------------------------------

class BroadcastTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Translator();
    ASSERT_TRUE(second.Start()) << second.Error();
    // Created here and not as a plain member, because it must listen on the port that second
    // obtains only by starting. One broadcast to that port then reaches both agents.
    third = std::make_unique<FakeSnmpAgent>(
        AgentSettings{"0.0.0.0", second.Port(), true, "127.0.0.3", "public", Table()});
    ASSERT_TRUE(third->Start()) << third->Error();
    // The duplicate reply checks that a responder gets one packet in the list however often it
    // answers.
    second.SetCopies(2);
    // .3 answers later, with garbage first and a foreign id.
    third->SetDelay(80);
    third->SetExtras({snmp_fake::Garbage()});
    // A foreign id does not keep this reply out of the list: unlike send_sync, the broadcast
    // accepts it, and the tests count two packets.
    third->SetIdOffset(1000);
  }
  void TearDown() override {
    third->Stop();
    second.Stop();
  }

  Owned<IPmcSnmpCTarget> Everyone(std::int32_t timeout, std::int32_t retries) {
    return TargetAt("255.255.255.255", second.Port(), timeout, retries);
  }

  SnmpLog log;
  FakeSnmpAgent second{AgentSettings{"0.0.0.0", 0, true, "127.0.0.2", "public", Table()}};
  std::unique_ptr<FakeSnmpAgent> third;
};

TEST_F(BroadcastTest, EveryResponderGivesOnePacketInTheOrderOfFirstReplies) {
  auto session = Session();
  auto target = Everyone(400, 0);
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1, 7));
  IPmcSnmpPacketList* raw = nullptr;
  ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &raw), NPmcResult::kSuccess);
  Owned<IPmcSnmpPacketList> list(raw);
  ASSERT_EQ(list->count(), 2u);
  // The list makes the iterator and takes it back through destroy_iterator, which has to happen
  // before the list itself is released.
  IPmcListIterator* it = list->create_iterator(nullptr);
  for (const char* from : {"127.0.0.2", "127.0.0.3"}) {
    SCOPED_TRACE(from);
    IPmcSnmpPacket* packet = list->item_at(it);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->get_target()->get_type(), 0);
    EXPECT_STREQ(packet->get_target()->get_address()->get_address()->get_data(), from);
    // Each packet has a target of its own that names the responder, so a caller can go on to
    // address that agent directly instead of broadcasting again.
    EXPECT_EQ(packet->get_target()->get_address()->get_port(), second.Port());
    EXPECT_EQ(packet->get_target()->get_address()->get_protocol(), IPmcNetworkAddress::kIp);
    EXPECT_EQ(packet->get_pdu()->get_type(), NPmcPduType::kResponse);
    EXPECT_EQ(ValueAt(packet->get_pdu(), 0), "value-7");
    list->advance(it);
  }
  list->destroy_iterator(it);
  // .2 answers twice, yet its address is new only the first time; the second copy adds neither a
  // line nor a packet.
  EXPECT_EQ(log.Count("broad cast: receive from new address:127.0.0.2"), 1u);
  // .3's garbage came first from a new sender too, and was dropped.
  EXPECT_EQ(log.Count("broad cast: receive from new address:127.0.0.3"), 2u);
  EXPECT_EQ(log.Count("broad cast: timeout= 400, retries=0, destination=255.255.255.255"), 1u);
  EXPECT_EQ(log.Count("broad cast: try 0."), 1u);
  // The caller's request and target are left as they were.
  EXPECT_EQ(pdu->get_type(), NPmcPduType::kGetRequest);
  EXPECT_STREQ(target->get_address()->get_address()->get_data(), "255.255.255.255");
}

TEST_F(BroadcastTest, SilenceOrNoTriesGiveAnEmptyListAndBadArgumentsFail) {
  second.SetSilent(true);
  third->SetSilent(true);
  auto session = Session();
  auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
  // Silence is not an error for a broadcast: the call succeeds with an empty list where send_sync
  // would answer kReceiveTimeout. Retries of -1 send nothing and give the same result.
  for (std::int32_t retries : {0, -1}) {
    SCOPED_TRACE(retries);
    second.ClearDatagrams();
    auto target = Everyone(150, retries);
    IPmcSnmpPacketList* list = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &list), NPmcResult::kSuccess);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 0u);
    // The caller owns the returned list, even an empty one, and has to destroy it.
    list->destroy();
    // One datagram is expected for retries 0 and none for -1. The short sleep afterwards gives an
    // unwanted extra one time to arrive.
    AwaitCount(second, retries + 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(second.DatagramCount(), static_cast<std::size_t>(retries + 1));
  }
  auto target = Everyone(150, 0);
  auto bare = Target(0, "public");
  IPmcSnmpPacketList* list = nullptr;
  EXPECT_EQ(session->send_broad_cast_sync(nullptr, target.get(), &list), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), nullptr, &list), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(session->send_broad_cast_sync(pdu.get(), bare.get(), &list), NPmcResult::kInvalidArgument);
  // None of the refused calls wrote to the output pointer, so a caller has nothing to release
  // after such a failure.
  EXPECT_EQ(list, nullptr);
  // Six calls: every one entered and left.
  EXPECT_EQ(log.Count("[RequestSession::send_broad_cast_sync] enter."), 6u);
  // Two calls in the loop and four refused ones make six. The matching exit count shows that the
  // early returns log their exit too.
  EXPECT_EQ(log.Count("[RequestSession::send_broad_cast_sync] exit."), 6u);
}

TEST_F(BroadcastTest, ThePacketFormPutsThePartsBack) {
  auto session = Session();
  Owned<IPmcSnmpPacket> packet(pms_create_snmp_packet(nullptr));
  IPmcPdu* pdu = Request(NPmcPduType::kGetRequest, Names(1)).release();
  IPmcSnmpTarget* target = Everyone(300, 0).release();
  packet->set_pdu(pdu);
  packet->set_target(target);
  IPmcSnmpPacketList* list = nullptr;
  ASSERT_EQ(session->send_broad_cast_packet_sync(packet.get(), &list), NPmcResult::kSuccess);
  EXPECT_EQ(packet->get_pdu(), pdu);
  EXPECT_EQ(packet->get_target(), target);
  ASSERT_NE(list, nullptr);
  // The packet form collects the same two responders as the plain call: one packet for .2 despite
  // its two copies, and one for .3.
  EXPECT_EQ(list->count(), 2u);
  list->destroy();
}

// ---- Broadcast over simulated IPX --------------------------------------------------

class IpxBroadcastTest : public ::testing::Test {
 protected:
  static constexpr std::array<std::uint8_t, 4> kHome{0, 0, 0, 1};
  static constexpr std::array<std::uint8_t, 4> kOther{0, 0, 0, 2};
  // In an address's text form the node is written as twelve hex digits, so this one reads
  // 0000c0ffee01 behind the network 00000001.
  static constexpr std::array<std::uint8_t, 6> kPrinterNode{0, 0, 0xC0, 0xFF, 0xEE, 1};
  static constexpr std::array<std::uint8_t, 6> kStrangerNode{0, 0, 0xC0, 0xFF, 0xEE, 2};
  // The socket number assigned to SNMP over IPX, given in host byte order.
  static constexpr std::uint16_t kSnmpSocket = 0x900F;

  void SetUp() override {
    Translator();
    // The order matters: Winsock has to be started before any socket call, the simulation switched
    // on before an AF_IPX socket is opened, and the stranger's node added before bind can claim
    // its address.
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
    platform::testing::UseSimulatedIpx(true);
    platform::testing::AddIpxLocalNode(kOther, kStrangerNode);
    stranger = socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
    ASSERT_NE(stranger, INVALID_SOCKET);
    SOCKADDR_IPX at{};
    at.sa_family = AF_IPX;
    std::memcpy(at.sa_netnum, kOther.data(), 4);
    std::memcpy(at.sa_nodenum, kStrangerNode.data(), 6);
    at.sa_socket = htons(0x5001);
    ASSERT_EQ(bind(stranger, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // The printer on the home network answers; a station on another network
    // answers the same asker unasked.
    platform::testing::AddIpxResponder(
        {kHome, kPrinterNode, kSnmpSocket},
        [this](const std::vector<std::uint8_t>& datagram, const platform::testing::IpxAddress& from) {
          auto request = snmp_wire::Decode(datagram);
          // A datagram that is not SNMP gets no reply, neither from the printer nor from the
          // stranger.
          if (!request) return std::vector<std::vector<std::uint8_t>>();
          snmp_wire::Message reply = *request;
          reply.pduTag = 0xA2;
          for (snmp_wire::Binding& b : reply.bindings) b.value = snmp_wire::OctetString("ipx");
          const Bytes bytes = snmp_wire::Encode(reply);
          SOCKADDR_IPX to{};
          to.sa_family = AF_IPX;
          std::memcpy(to.sa_netnum, from.network.data(), 4);
          std::memcpy(to.sa_nodenum, from.node.data(), 6);
          // The simulation hands over the asker's socket in host order, while the socket address
          // needs network order.
          to.sa_socket = htons(from.socket);
          // Sent from inside the printer's responder, before the printer's own reply is returned.
          // The stranger's reply is therefore the first to arrive, which fixes the order expected
          // in the second row of the test.
          sendto(stranger, reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0,
                 reinterpret_cast<sockaddr*>(&to), sizeof to);
          return std::vector<std::vector<std::uint8_t>>{bytes};
        });
  }
  void TearDown() override {
    // Teardown runs backwards: the socket is closed while the simulated network still exists, and
    // Winsock is released last.
    closesocket(stranger);
    platform::testing::ResetIpxNetwork();
    WSACleanup();
  }

  SOCKET stranger = INVALID_SOCKET;
};

TEST_F(IpxBroadcastTest, ANetworkNumberKeepsOnlyItsOwnSendersAndZeroKeepsAll) {
  // The node ffffffffffff addresses all nodes. Both stations answer in both rows: with network 1
  // the reply from network 2 is dropped, and with network 0 both stay, the stranger first because
  // it sends first.
  const struct {
    const char* destination;
    std::vector<std::string> senders;
  } rows[] = {
      {"00000001:ffffffffffff", {"00000001:0000c0ffee01"}},
      {"00000000:ffffffffffff", {"00000002:0000c0ffee02", "00000001:0000c0ffee01"}},
  };
  auto session = Session();
  for (const auto& row : rows) {
    SCOPED_TRACE(row.destination);
    auto target = Target(0, "public");
    target->set_timeout(200);
    target->set_retries(0);
    ASSERT_EQ(target->set_address(Address(row.destination, IPmcNetworkAddress::kIpx, kSnmpSocket).get()),
              NPmcResult::kSuccess);
    auto pdu = Request(NPmcPduType::kGetRequest, Names(1));
    IPmcSnmpPacketList* raw = nullptr;
    ASSERT_EQ(session->send_broad_cast_sync(pdu.get(), target.get(), &raw), NPmcResult::kSuccess);
    Owned<IPmcSnmpPacketList> list(raw);
    std::vector<std::string> senders;
    IPmcListIterator* it = list->create_iterator(nullptr);
    // item_at returns null once the iterator has passed the last packet, which ends the loop
    // without a separate count.
    for (IPmcSnmpPacket* p; (p = list->item_at(it)) != nullptr; list->advance(it)) {
      senders.push_back(p->get_target()->get_address()->get_address()->get_data());
      EXPECT_EQ(p->get_target()->get_address()->get_protocol(), IPmcNetworkAddress::kIpx);
      EXPECT_EQ(ValueAt(p->get_pdu(), 0), "ipx");
    }
    list->destroy_iterator(it);
    EXPECT_EQ(senders, row.senders);
  }
}

}  // namespace
