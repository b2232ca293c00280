// The get-data reader against the fake agent: the names a request carries,
// single reads cut to the caller's buffer, the community on the wire, and
// table walks that must end on every agent (repeating, going back, never
// ending, answering nothing).
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include "get_data_support.h"
#include "reply_faults.h"

namespace {

using namespace pmc_get_data_test;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;

// A table whose column 1 has rows 9, 10 and 11 (10 sorts before 9 as text),
// then column 2, and a long text and an INTEGER outside both.
constexpr char kColumns[] = "1.3.6.1.4.1.64002.20.1";
std::string ReaderTable() {
  std::string table;
  for (int row : {9, 10, 11}) table += "1.3.6.1.4.1.64002.20.1." + std::to_string(row) + " INTEGER " + std::to_string(row) + "\n";
  table += "1.3.6.1.4.1.64002.20.2.1 STRING second\n";
  table += "1.3.6.1.4.1.64002.30.1.0 STRING " + std::string(600, 'x') + "\n";
  table += "1.3.6.1.4.1.64002.30.2.0 INTEGER -4711\n";
  return table;
}

// The name one past the request's last arc, inside the table's column 1.
snmp_wire::Oid NextOf(const snmp_wire::Oid& asked) {
  snmp_wire::Oid next = snmp_wire::ParseOid(kColumns);
  const bool inside = asked.size() == next.size() + 1 && std::equal(next.begin(), next.end(), asked.begin());
  next.push_back(inside ? asked.back() + 1 : 1);
  return next;
}

class GetDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Translator();
    ASSERT_TRUE(agent.Start()) << agent.Error();
  }
  void TearDown() override { agent.Stop(); }

  Held<IPmcGetData> Reader(std::uint32_t timeout = 500) {
    auto reader = NewReader();
    EXPECT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, agent.Port(), timeout, 0, 0), NPmcResult::kSuccess);
    return reader;
  }

  // Walks column 1 (the names asked for start at the column itself).
  NPmcResult::ECode Walk(IPmcGetData* reader, IPmcPduList* out) {
    EXPECT_EQ(reader->add_oid_string(kColumns, false), NPmcResult::kSuccess);
    return reader->get_data(out, kColumns);
  }

  FakeSnmpAgent agent{AgentSettings{"127.0.0.1", 0, false, "", "harbor", ReaderTable()}};
};

TEST_F(GetDataTest, NamesGoOutWithNullValuesAndABadTextAddsNothing) {
  auto reader = Reader();
  EXPECT_EQ(reader->add_oid_string("1.3.6.1.2.1.1.2", true), NPmcResult::kSuccess);
  EXPECT_EQ(reader->add_oid_string("1.3.6.1.2.1.1.2", false), NPmcResult::kSuccess);
  for (const char* bad : {"1.3..6", "", ".1.3", "1.3.a"}) EXPECT_EQ(reader->add_oid_string(bad, true), NPmcResult::kInvalidArgument) << bad;
  EXPECT_EQ(reader->add_oid_string(nullptr, true), NPmcResult::kInvalidArgument);
  char text[256];
  // The table holds neither name: the agent's noSuchName is no text.
  EXPECT_EQ(reader->get_string(text), NPmcResult::kNoResult);
  const auto sent = Received(agent);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].pduTag, 0xA0);
  EXPECT_EQ(sent[0].version, 0);
  EXPECT_EQ(sent[0].community, "harbor");
  ASSERT_EQ(sent[0].bindings.size(), 2u);
  EXPECT_EQ(sent[0].bindings[0].name, snmp_wire::ParseOid("1.3.6.1.2.1.1.2.0"));
  EXPECT_EQ(sent[0].bindings[1].name, snmp_wire::ParseOid("1.3.6.1.2.1.1.2"));
  for (const auto& binding : sent[0].bindings) EXPECT_EQ(binding.value, snmp_wire::Null());
}

TEST_F(GetDataTest, TextIsCutToTheCallersBuffer) {
  auto reader = Reader();
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.1", true), NPmcResult::kSuccess);
  std::vector<char> guarded(16 + 256 + 16, '#');
  EXPECT_EQ(reader->get_string(guarded.data() + 16), NPmcResult::kSuccess);
  EXPECT_EQ(std::string(guarded.data() + 16), std::string(255, 'x'));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(guarded[i], '#') << i;
  for (std::size_t i = 16 + 256; i < guarded.size(); ++i) EXPECT_EQ(guarded[i], '#') << i;
  // The taken binding is gone: nothing is left to read.
  EXPECT_EQ(reader->get_string(guarded.data() + 16), NPmcResult::kNoResult);
  EXPECT_EQ(reader->get_integer(nullptr), NPmcResult::kInvalidArgument);
}

// Every answer a printer may give to a single read: only a value of the type
// asked is a read; everything else fails (-7 for an answer without a value,
// -203 when no reply of this request came) and the caller's value stays.
TEST_F(GetDataTest, OnlyAValueOfTheTypeAskedIsARead) {
  for (const snmp_fake::ReplyFault& fault : snmp_fake::ReplyFaults(true)) {
    SCOPED_TRACE(fault.what);
    snmp_fake::AnswerWith(agent, fault);
    const NPmcResult::ECode failure =
        snmp_fake::AnsweredAtOnce(fault) ? NPmcResult::kNoResult : NPmcResult::kReceiveTimeout;
    auto reader = Reader(300);
    ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.2", true), NPmcResult::kSuccess);
    int value = -9;
    EXPECT_EQ(reader->get_integer(&value), fault.integerRead ? NPmcResult::kSuccess : failure);
    EXPECT_EQ(value, fault.integerRead ? snmp_fake::kFaultInteger : -9);
    ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.1", true), NPmcResult::kSuccess);
    char text[256] = "kept";
    EXPECT_EQ(reader->get_string(text), fault.textRead ? NPmcResult::kSuccess : failure);
    EXPECT_STREQ(text, fault.textRead ? fault.text.c_str() : "kept");
  }
}

// A walk's rows are the agent's answers too: noSuchName is the end of the
// table, any other error status a failure that keeps the rows before it.
TEST_F(GetDataTest, AnErrorStatusEndsAWalkAsTheEndOrAsAFailure) {
  const struct {
    std::int64_t status;
    NPmcResult::ECode answer;
  } cases[] = {{2, NPmcResult::kSuccess}, {5, NPmcResult::kNoResult}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.status);
    // The third request (after rows 9 and 10) is answered with the error.
    agent.SetRewrite([status = row.status](const snmp_wire::Message& request, snmp_wire::Message& reply) {
      if (request.bindings[0].name != snmp_wire::ParseOid("1.3.6.1.4.1.64002.20.1.10")) return;
      reply = request;
      reply.pduTag = 0xA2;
      reply.errorStatus = status;
      reply.errorIndex = 1;
    });
    auto reader = Reader();
    auto walked = NewPduList();
    EXPECT_EQ(Walk(reader.get(), walked.get()), row.answer);
    EXPECT_EQ(RowsOf(walked.get()), (std::vector<std::string>{"1.3.6.1.4.1.64002.20.1.9=9", "1.3.6.1.4.1.64002.20.1.10=10"}));
  }
}

TEST_F(GetDataTest, ALongCommunityGoesOutCutTo255Bytes) {
  agent.Stop();
  FakeSnmpAgent picky{AgentSettings{"127.0.0.1", 0, false, "", std::string(255, 'c'), ReaderTable()}};
  ASSERT_TRUE(picky.Start()) << picky.Error();
  auto reader = NewReader();
  reader->set_community(std::string(300, 'c').c_str());
  reader->set_community(nullptr);  // keeps the text
  ASSERT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, picky.Port(), 500, 0, 0), NPmcResult::kSuccess);
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.2", true), NPmcResult::kSuccess);
  int value = 0;
  EXPECT_EQ(reader->get_integer(&value), NPmcResult::kSuccess);
  EXPECT_EQ(value, -4711);
  const auto sent = Received(picky);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].community, std::string(255, 'c'));
  picky.Stop();
}

TEST_F(GetDataTest, ASecondInitReplacesTheFirstAndAFailedOneKeepsWhatItMade) {
  auto reader = NewReader();
  // The first destination listens nowhere; the second init must win.
  ASSERT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, 9, 100, 0, 0), NPmcResult::kSuccess);
  ASSERT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, agent.Port(), 500, 0, 0), NPmcResult::kSuccess);
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.2", true), NPmcResult::kSuccess);
  int value = 0;
  EXPECT_EQ(reader->get_integer(&value), NPmcResult::kSuccess);
  EXPECT_EQ(value, -4711);
  // A null address fails after the address object was made; release frees it.
  EXPECT_EQ(reader->init(nullptr, IPmcNetworkAddress::kIp, agent.Port(), 500, 0, 0), NPmcResult::kInvalidArgument);
  // Reading before a complete init reports it instead of crashing.
  EXPECT_EQ(reader->get_integer(&value), NPmcResult::kNotInitialized);
  auto fresh = NewReader();
  EXPECT_EQ(fresh->add_oid_string("1.3", true), NPmcResult::kNotInitialized);
  auto list = NewPduList();
  EXPECT_EQ(fresh->get_data(list.get(), "1.3"), NPmcResult::kNotInitialized);
}

TEST_F(GetDataTest, AWalkFollowsNumericOrderAndStopsAtTheEndOfTheColumn) {
  auto reader = Reader();
  auto list = NewPduList();
  EXPECT_EQ(Walk(reader.get(), list.get()), NPmcResult::kSuccess);
  EXPECT_EQ(RowsOf(list.get()),
            (std::vector<std::string>{"1.3.6.1.4.1.64002.20.1.9=9", "1.3.6.1.4.1.64002.20.1.10=10",
                                      "1.3.6.1.4.1.64002.20.1.11=11"}));
  // A root whose first reply lies outside it adds nothing.
  auto other = Reader();
  auto empty = NewPduList();
  ASSERT_EQ(other->add_oid_string("1.3.6.1.4.1.64002.20.1.11", false), NPmcResult::kSuccess);
  EXPECT_EQ(other->get_data(empty.get(), "1.3.6.1.4.1.64002.20.1.11"), NPmcResult::kSuccess);
  EXPECT_EQ(empty->count(), 0u);
  EXPECT_EQ(other->get_data(empty.get(), "1.3..6"), NPmcResult::kInvalidArgument);
  EXPECT_EQ(other->get_data(nullptr, kColumns), NPmcResult::kInvalidArgument);
}

TEST_F(GetDataTest, AgentsThatRepeatOrGoBackEndTheWalk) {
  const struct {
    const char* what;
    snmp_fake::FakeSnmpAgent::Rewrite rewrite;
    std::size_t rows;
  } cases[] = {
      {"the request's names with noSuchName",
       [](const snmp_wire::Message& request, snmp_wire::Message& reply) {
         reply.bindings = request.bindings;
         reply.errorStatus = 2;
         reply.errorIndex = 1;
       },
       0},
      {"the request's names with status 0",
       [](const snmp_wire::Message& request, snmp_wire::Message& reply) {
         for (std::size_t i = 0; i < reply.bindings.size(); ++i) reply.bindings[i].name = request.bindings[i].name;
       },
       0},
      {"the first row again after it",
       [](const snmp_wire::Message&, snmp_wire::Message& reply) {
         reply.bindings[0].name = snmp_wire::ParseOid("1.3.6.1.4.1.64002.20.1.9");
       },
       1},
      {"an earlier row inside the root",
       [](const snmp_wire::Message& request, snmp_wire::Message& reply) {
         if (request.bindings[0].name == snmp_wire::ParseOid("1.3.6.1.4.1.64002.20.1.9"))
           reply.bindings[0].name = snmp_wire::ParseOid("1.3.6.1.4.1.64002.20.1.5");
       },
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    agent.SetRewrite(c.rewrite);
    agent.ClearDatagrams();
    auto reader = Reader();
    auto list = NewPduList();
    EXPECT_EQ(Walk(reader.get(), list.get()), NPmcResult::kSuccess);
    EXPECT_EQ(list->count(), c.rows);
    EXPECT_EQ(agent.DatagramCount(), c.rows + 1);
  }
}

TEST_F(GetDataTest, AReplyWithoutBindingsIsNoResult) {
  agent.SetRewrite([](const snmp_wire::Message&, snmp_wire::Message& reply) { reply.bindings.clear(); });
  auto reader = Reader();
  auto list = NewPduList();
  EXPECT_EQ(Walk(reader.get(), list.get()), NPmcResult::kNoResult);
  EXPECT_EQ(list->count(), 0u);
  // Nor do single reads find a value.
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.2", true), NPmcResult::kSuccess);
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.4.1.64002.30.2", true), NPmcResult::kSuccess);
  int values[2] = {7, 7};
  EXPECT_EQ(reader->get_integers(values, 2), NPmcResult::kNoResult);
  EXPECT_EQ(values[0], 7);
}

TEST_F(GetDataTest, AnAgentThatNeverEndsIsCutAfterTenThousandRows) {
  agent.SetRewrite([](const snmp_wire::Message& request, snmp_wire::Message& reply) {
    reply.errorStatus = 0;
    reply.errorIndex = 0;
    reply.bindings.resize(1);
    reply.bindings[0].name = NextOf(request.bindings[0].name);
    reply.bindings[0].value = snmp_wire::Integer(static_cast<std::int64_t>(reply.bindings[0].name.back()));
  });
  SnmpLog log;
  pmc_get_log_session("snmp")->set_level(NPmcLogging::kLogError);
  auto reader = Reader(2000);
  auto list = NewPduList();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(Walk(reader.get(), list.get()), NPmcResult::kSuccess);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  ASSERT_EQ(list->count(), kPmcWalkRowLimit);
  EXPECT_TRUE(log.Has("Error", "get_data(): walk stopped after 10000 rows."));
  EXPECT_EQ(agent.DatagramCount(), kPmcWalkRowLimit);
}

// Names of more than 40 sub-identifiers have their text made on the heap the
// first time the walk reads it: a failure there is running out of memory, never
// "no result", at whichever allocation of the walk it comes.
TEST_F(GetDataTest, EveryAllocationFailureOfAWalkOverLongNamesIsOutOfMemory) {
  agent.Stop();
  std::string column = "1.3.6.1.4.1.64002.40";
  for (int arc = 0; arc < 40; ++arc) column += "." + std::to_string(arc + 1);
  std::string table;
  for (int row : {1, 2, 3}) table += column + "." + std::to_string(row) + " INTEGER " + std::to_string(row) + "\n";
  FakeSnmpAgent longNames{AgentSettings{"127.0.0.1", 0, false, "", "harbor", table}};
  ASSERT_TRUE(longNames.Start()) << longNames.Error();
  constexpr unsigned kLastFailing = 400;
  unsigned outOfMemory = 0;
  for (unsigned failing = 1; failing <= kLastFailing; ++failing) {
    auto reader = NewReader();
    ASSERT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, longNames.Port(), 500, 0, 0), NPmcResult::kSuccess);
    ASSERT_EQ(reader->add_oid_string(column.c_str(), false), NPmcResult::kSuccess);
    auto list = NewPduList();
    platform::testing::FailNthCall("HeapAlloc", failing);
    const NPmcResult::ECode code = reader->get_data(list.get(), column.c_str());
    platform::testing::ClearFailures();
    if (code == NPmcResult::kOutOfMemory) ++outOfMemory;
    if (failing == kLastFailing) {
      EXPECT_EQ(code, NPmcResult::kSuccess);
      EXPECT_EQ(list->count(), 3u);
    } else if (code != NPmcResult::kSuccess) {
      EXPECT_TRUE(code == NPmcResult::kOutOfMemory || code < -200) << failing << ": " << code;
    }
  }
  EXPECT_GT(outOfMemory, 0u);
  longNames.Stop();
}

TEST(GetDataFactories, RunningOutOfMemoryAnswersMinusThreeAndNull) {
  platform::testing::FailNthCall("HeapAlloc", 1);
  NPmcResult::ECode code = NPmcResult::kSuccess;
  EXPECT_EQ(pmc_create_get_data(&code), nullptr);
  EXPECT_EQ(code, NPmcResult::kOutOfMemory);
  platform::testing::FailNthCall("HeapAlloc", 1);
  code = NPmcResult::kSuccess;
  EXPECT_EQ(pmc_create_find_device_snmp(&code), nullptr);
  EXPECT_EQ(code, NPmcResult::kOutOfMemory);
  platform::testing::ClearFailures();
  // Once memory is back, both are made again.
  Held<IPmcGetData> reader(pmc_create_get_data(nullptr));
  Held<IPmcFindDeviceSnmp> finder(pmc_create_find_device_snmp(nullptr));
  EXPECT_NE(reader, nullptr);
  EXPECT_NE(finder, nullptr);
}

}  // namespace
