// The printer's job table over SNMP on a Standard TCP/IP port: against the
// fake agent (rows by state, agents that never move on or have no column 4)
// and against snmpd whose community sees only the table's columns 3 and 9.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "fake_snmp_agent.h"
#include "reply_faults.h"
#include "reply_fixture.h"
#include "snmpd_suite.h"
#include "jobs/lm_jobs.h"
#include "network/lm_network.h"

namespace {

using lmtest::JobFields;
using lmtest::kFirstId;
using lmtest::kFourthId;
using lmtest::kSecondId;
using lmtest::kThirdId;

constexpr char kJtColumn[] = "1.3.6.1.4.1.64001.8.59.6.1.1";
constexpr int kJtPrinted = 17;

// The fake agent's lines for row `row`: the job's identifier in column 3
// and its state in column 9.
std::string JtTableRow(int row, const std::string& id, int state) {
  const std::string index = "." + std::to_string(row);
  return std::string(kJtColumn) + ".3" + index + " STRING " + id + "\n" + kJtColumn + ".9" + index + " INTEGER " +
         std::to_string(state) + "\n";
}

// A Standard TCP/IP port whose printer is at 127.0.0.1, with printers P1
// and P2 linked to the fake status monitor (unless `watched` is false: then
// no application watches them) and four jobs queued under the four
// identifiers.
class JobTableTest : public lmtest::ReplyTest {
 protected:
  explicit JobTableTest(double speed = 5, bool watched = true) : speed_(speed), watched_(watched) {}

  void SetUp() override {
    ReplyTest::SetUp();
    platform::testing::SetClockSpeed(speed_);
    refused_ = platform::testing::RefusedDestinationCount();
    ASSERT_TRUE(platform::testing::SeedRegistry(
        "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1]\n"
        "\"IPAddress\"=sz:127.0.0.1\n"));
    record_ = ScratchPort(u"IP_127.0.0.1");
    ASSERT_NE(record_, nullptr);
    PrinterNode* p1 = Attach(record_, u"P1", lmtest::OwnModelHigh(), watched_);
    PrinterNode* p2 = Attach(record_, u"P2", lmtest::OwnModelHigh(), watched_);
    const std::string* ids[4] = {&kFirstId, &kSecondId, &kThirdId, &kFourthId};
    for (int i = 0; i < 4; ++i) {
      jobs_[i] = SpoolDocument(i % 2 == 0 ? u"P1" : u"P2", u"Doc");
      QueueNamed(record_, jobs_[i], i % 2 == 0 ? p1 : p2, *ids[i]);
    }
  }

  void TearDown() override {
    if (agent_) agent_->Stop();
    platform::testing::ClearPortRemaps();
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), refused_) << "a packet left loopback";
    ReplyTest::TearDown();
  }

  void StartAgent(const std::string& table) {
    snmp_fake::AgentSettings settings;
    settings.community = "harbor";
    settings.table = table;
    agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
  }

  std::vector<DWORD> QueuedIds() const {
    std::vector<DWORD> out;
    for (const JobEntry* e = record_->queueHead; e != nullptr; e = e->next) out.push_back(e->jobId);
    return out;
  }

  PortRecord* record_ = nullptr;
  DWORD jobs_[4] = {};
  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;

 private:
  double speed_;
  bool watched_;
  std::size_t refused_ = 0;
};

TEST_F(JobTableTest, PrintingAndPrintedRowsReportTheirJobsAndAnotherStateStopsTheWalk) {
  StartAgent(JtTableRow(1, kFirstId, 14) + JtTableRow(2, kSecondId, 17) + JtTableRow(3, kThirdId, 5) +
             JtTableRow(4, kFourthId, 14) + std::string(kJtColumn) + ".4.1 INTEGER 0\n");
  const std::size_t mark = Mark();
  EXPECT_EQ(LM_ReadJobTable(record_), 1);
  EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{jobs_[0], 0}, {0, 0}, {jobs_[2], 0}}));
  EXPECT_EQ(PushedRecords(mark, u"P2"), (std::vector<JobFields>{{jobs_[1], 0}, {0, 0}}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{jobs_[0], jobs_[1]}));
  // The third row's state stops the walk: its job started, the fourth's never.
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{jobs_[2], jobs_[3]}));
  EXPECT_STREQ(record_->queueHead.load()->firstId, "");
  EXPECT_EQ(record_->queueHead.load()->next->firstId, kFourthId);
}

TEST_F(JobTableTest, RowsOfJobsNotQueuedArePassedOver) {
  StartAgent(JtTableRow(1, "not-a-queued-job", 14) + JtTableRow(2, "short", 14) + JtTableRow(3, "030000000000C6A0000000FF", 14) +
             JtTableRow(4, kFirstId, 17) + std::string(kJtColumn) + ".4.1 INTEGER 0\n");
  const std::size_t mark = Mark();
  EXPECT_EQ(LM_ReadJobTable(record_), 1);
  EXPECT_EQ(PushedRecords(mark), (std::vector<JobFields>{{jobs_[0], 0}, {0, 0}}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{jobs_[0]}));
}

TEST_F(JobTableTest, AnAgentThatNeverMovesOnOrHasNoColumnFourEndsTheWalk) {
  struct Case {
    const char* label;
    bool echo;
    std::size_t requests;  // at most
  };
  const Case cases[] = {
      // A version 1 agent answering its view's end with noSuchName and the
      // name asked, from the first request on.
      {"echo of the name asked", true, 1},
      // After the last row of column 3 the next name is column 9's.
      {"no column four", false, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    StartAgent(JtTableRow(1, kFirstId, 14));
    if (c.echo) {
      agent_->SetRewrite([](const snmp_wire::Message& request, snmp_wire::Message& reply) {
        reply = request;
        reply.pduTag = LM_PDU_RESPONSE;
        reply.errorStatus = 2;
        reply.errorIndex = 1;
      });
    }
    const std::size_t mark = Mark();
    LM_ReadJobTable(record_);
    EXPECT_LE(agent_->DatagramCount(), c.requests);
    if (!c.echo) {
      EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{jobs_[0], 0}, {0, 0}}));
    }
    agent_->Stop();
    agent_.reset();
  }
}

// The job's state is a status the monitor takes from the printer: only an
// INTEGER (or an unsigned kind) that reads "printed" ends the job. Any other
// answer to the state read (another type, an exception, an error status)
// leaves the job where it was: started, still queued, not ended. One row of
// the shared answer table per test; the transport rows (cut, another id,
// silence) are the client's own test.
std::vector<snmp_fake::ReplyFault> JtStateFaults() {
  std::vector<snmp_fake::ReplyFault> rows;
  for (const snmp_fake::ReplyFault& fault : snmp_fake::ReplyFaults(false))
    if (fault.kind == snmp_fake::ReplyFault::Kind::kValue) rows.push_back(fault);
  return rows;
}

class JobTableStateFault : public JobTableTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(JobTableStateFault, OnlyAStateOfTheTypeAskedEndsTheJob) {
  const snmp_fake::ReplyFault fault = JtStateFaults().at(GetParam());
  SCOPED_TRACE(fault.what);
  // The rows that are reads carry "printed"; the text row carries it as digits.
  snmp_wire::Bytes value = fault.value;
  if (value == snmp_wire::Integer(snmp_fake::kFaultInteger)) value = snmp_wire::Integer(kJtPrinted);
  if (value == snmp_wire::Unsigned(snmp_fake::kFaultInteger, 0x42)) value = snmp_wire::Unsigned(kJtPrinted, 0x42);
  if (value == snmp_wire::OctetString(snmp_fake::kFaultText)) value = snmp_wire::OctetString("17");
  StartAgent(JtTableRow(1, kFirstId, 5) + std::string(kJtColumn) + ".4.1 INTEGER 0\n");
  const snmp_wire::Oid stateColumn = snmp_wire::ParseOid(std::string(kJtColumn) + ".9");
  agent_->SetRewrite([stateColumn, status = fault.errorStatus, value](const snmp_wire::Message& request,
                                                                      snmp_wire::Message& reply) {
    if (request.bindings.empty()) return;
    const snmp_wire::Oid& asked = request.bindings[0].name;
    if (asked.size() <= stateColumn.size() || !std::equal(stateColumn.begin(), stateColumn.end(), asked.begin()))
      return;
    reply = request;
    reply.pduTag = LM_PDU_RESPONSE;
    reply.errorStatus = status;
    reply.errorIndex = status != 0 ? 1 : 0;
    if (!value.empty())
      for (snmp_wire::Binding& binding : reply.bindings) binding.value = value;
  });
  const std::size_t mark = Mark();
  LM_ReadJobTable(record_);
  if (fault.integerRead) {
    EXPECT_EQ(Ejected(), std::vector<DWORD>{jobs_[0]});
    EXPECT_EQ(QueuedIds().front(), jobs_[1]);
  } else {
    EXPECT_TRUE(Ejected().empty());
    EXPECT_EQ(QueuedIds().front(), jobs_[0]) << "the job stays queued";
    EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{jobs_[0], 0}})) << "started, never ended";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAnswer, JobTableStateFault, ::testing::Range<std::size_t>(0, JtStateFaults().size()));

// The pause after a job's end is named holds no lock of the port: a thread
// that takes the port lock over and over while the walk runs never waits
// for it. The clock runs at a fiftieth of its speed, so the pause of 100 ms
// lasts five seconds: a lock held through it would keep a taker waiting
// for that long, while a machine busy with other work delays a free lock's
// taker by far less than half of it. Nobody watches the printers, so no push
// pauses under the lock.
constexpr double kJtPauseClockSpeed = 0.02;
class JobTablePauseTest : public JobTableTest {
 protected:
  JobTablePauseTest() : JobTableTest(kJtPauseClockSpeed, false) {}
};

TEST_F(JobTablePauseTest, ThePauseAfterANamedEndHoldsNoPortLock) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  StartAgent(JtTableRow(1, kFirstId, kJtPrinted) + std::string(kJtColumn) + ".4.1 INTEGER 0\n");
  std::atomic<bool> walking{true};
  const steady_clock::time_point start = steady_clock::now();
  std::thread walk([&] {
    LM_ReadJobTable(record_);
    walking = false;
  });
  steady_clock::duration longest{};
  while (walking) {
    const steady_clock::time_point asked = steady_clock::now();
    LM_LockEnter(record_);
    LM_LockLeave(record_);
    longest = std::max(longest, steady_clock::now() - asked);
    std::this_thread::sleep_for(milliseconds(1));
  }
  walk.join();
  const milliseconds pause(static_cast<std::int64_t>(100 / kJtPauseClockSpeed));
  EXPECT_GE(steady_clock::now() - start, pause * 9 / 10) << "the walk named the job's end and paused";
  EXPECT_STREQ(record_->queueHead.load()->firstId, "") << "the job's start was named";
  EXPECT_LT(longest, pause / 2) << "the port lock was held through the pause";
}

TEST_F(JobTableTest, WithoutAnAddressNothingIsAsked) {
  record_ = ScratchPort(u"IP_10.9.9.9");
  ASSERT_NE(record_, nullptr);
  StartAgent(JtTableRow(1, kFirstId, 14));
  EXPECT_EQ(LM_ReadJobTable(record_), 0);
  EXPECT_EQ(agent_->DatagramCount(), 0u);
}

// ---- Against snmpd ---------------------------------------------------------------

class JobTableAgainstSnmpd : public lmtest::WithSnmpd<JobTableTest> {
 protected:
  // The agent answers in its own time: the clock runs at its real speed.
  JobTableAgainstSnmpd() : WithSnmpd(1) {}

  static void SetUpTestSuite() {
    const std::string column = std::string(".") + kJtColumn;
    // The monitor's community sees only columns 3 and 9 of the table.
    StartSnmpd({"rocommunity public 127.0.0.1", "view jobcolumns included " + column + ".3",
                "view jobcolumns included " + column + ".9", "rocommunity harbor 127.0.0.1 -V jobcolumns",
                "sysName job-printer", "pass .1.3.6.1.4.1.64001 {pass}"},
               column + ".3.1 string " + kFirstId + "\n" + column + ".3.2 string " + kSecondId + "\n" + column +
                   ".4.1 integer 0\n" + column + ".9.1 integer 17\n" + column + ".9.2 integer 14\n",
               "public");
  }
};

TEST_F(JobTableAgainstSnmpd, TheWalkEndsOnLeavingColumnThree) {
  const std::size_t mark = Mark();
  EXPECT_EQ(LM_ReadJobTable(record_), 1);
  EXPECT_EQ(PushedRecords(mark, u"P1"), (std::vector<JobFields>{{jobs_[0], 0}, {0, 0}}));
  EXPECT_EQ(PushedRecords(mark, u"P2"), (std::vector<JobFields>{{jobs_[1], 0}, {0, 0}}));
  EXPECT_EQ(Ejected(), (std::vector<DWORD>{jobs_[0], jobs_[1]}));
  EXPECT_EQ(QueuedIds(), (std::vector<DWORD>{jobs_[2], jobs_[3]}));
}

}  // namespace
