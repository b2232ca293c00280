// The status object against a fake printer's table: every walk's records
// through the exports, the type tables, the job selections and texts, the
// character sets, and a walk failing midway.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "psw_exports.h"
#include "psw_session.h"
#include "psw_status_info.h"
#include "psw_status_walks.h"
#include "psw_test_support.h"

namespace {

using psw_test::NewSession;
using psw_test::PswFileLog;
using psw_test::SnmpPortRemap;
using snmp_fake::AgentSettings;
using snmp_fake::FakeSnmpAgent;

// Puts the six fields into one vector, so a single expectation compares the whole date and a
// failure prints it in full.
std::vector<std::uint16_t> DateOf(const PSWDateTime& t) {
  return {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

// Each test gets its own agent, port remap and session. The session is a member initialiser and
// exists before SetUp, which then gives it a status object aimed at the agent's address.
class PswStatusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(agent.Start()) << agent.Error();
    // The agent has to be started first, because the remap is built from the port it reports.
    remap = std::make_unique<SnmpPortRemap>(agent.Port());
    auto* status = new (std::nothrow) CPSWStatusInfo();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->Init(1, "127.0.0.2", psw_test::kAnsweredReadTimeoutMs, 0, 0), NPmcResult::kSuccess);
    // The status object is initialised before it is attached. From here on the session owns it,
    // and the tests never delete it themselves.
    PSW_SessionOf(session.get())->attach_status_info(status);
  }
  void TearDown() override {
    agent.Stop();
    remap.reset();
  }

  PSWHANDLE h() { return session.get(); }
  // The GETs of job texts the agent received.
  std::vector<std::string> JobTextRequests() {
    std::vector<std::string> asked;
    // rfind with position 0 tests for a prefix. The base is then cut off, so what is left, such as
    // ".1.11.106", is row, value and character set.
    for (const std::string& name : psw_test::RequestedNames(agent))
      if (name.rfind(kPswJobTextBase, 0) == 0) asked.push_back(name.substr(std::strlen(kPswJobTextBase)));
    return asked;
  }

  // The agent's address has to be the one SetUp passes to Init, or the walks would go unanswered.
  FakeSnmpAgent agent{AgentSettings{"127.0.0.2", 0, false, "", "harbor", psw_test::TableFile(KEST_PSW_STATUS_TABLE)}};
  std::unique_ptr<SnmpPortRemap> remap;
  psw_test::Session session = NewSession();
};

// The count call walks the printer's table and keeps the rows; the calls by index then read what
// was kept. The count therefore has to come first in these tests.
TEST_F(PswStatusTest, StorageAndDeviceTypesComeFromTheirTypeTables) {
  std::int32_t count = -1;
  ASSERT_EQ(PSWGetNumberOfStorageInfo(h(), &count), 0);
  ASSERT_EQ(count, 3);
  PSWStorageInfo storage;
  ASSERT_EQ(PSWGetStorageInfo(h(), 0, &storage), 0);
  EXPECT_EQ(storage.lType, 4);
  EXPECT_EQ(storage.lAllocationUnits, 4096);
  // The size stays in allocation units and is not multiplied out: 250000 units of 4096 bytes are
  // 1,024,000,000 bytes.
  EXPECT_EQ(storage.lSize, 250000);
  EXPECT_STREQ(storage.szDescription, "Fixed disk");
  ASSERT_EQ(PSWGetStorageInfo(h(), 2, &storage), 0);
  EXPECT_EQ(storage.lType, 0) << "hrStorageType .9 is in no table";
  // With three records the valid indexes are 0 to 2; one past the end and a negative index get the
  // same -11.
  EXPECT_EQ(PSWGetStorageInfo(h(), 3, &storage), -11);
  EXPECT_EQ(PSWGetStorageInfo(h(), -1, &storage), -11);

  ASSERT_EQ(PSWGetNumberOfDeviceInfo(h(), &count), 0);
  ASSERT_EQ(count, 3);
  PSWDeviceInfo device;
  // The expected types show the three outcomes of the mapping: 5 and 105 come from the two
  // different bases of the device table, and 0 marks a type it does not know.
  const std::int32_t types[] = {5, 105, 0};
  const std::int32_t states[] = {2, 3, 5};
  for (std::int32_t i = 0; i < 3; ++i) {
    ASSERT_EQ(PSWGetDeviceInfo(h(), i, &device), 0);
    EXPECT_EQ(device.lType, types[i]) << i;
    EXPECT_EQ(device.lStatus, states[i]) << i;
  }
  // The record still holds index 2 from the last pass of the loop: a device of unknown type keeps
  // its description.
  EXPECT_STREQ(device.szDescription, "Other device");
}

TEST(PswStatusTypes, OnlyExactTextsInTheirRangesMap) {
  struct Case {
    const PswTypeTable* table;
    const char* text;
    std::int32_t expected;
  };
  // A text maps only when it is a known base, a dot and one plain number in range. So ".04",
  // ".4.1", the bare base and "2.14", where the dot is missing, give 0. The ranges have gaps:
  // device types 6 and 10 map but 7 does not, 105 maps but 110 does not.
  const Case cases[] = {
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1.1", 1},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1.8", 8},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1.9", 0},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1.04", 0},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1.4.1", 0},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.1", 0},
      {&kPswStorageTypes, "1.3.6.1.2.1.25.2.14", 0},
      {&kPswDeviceTypes, "1.3.6.1.2.1.25.3.1.6", 6},
      {&kPswDeviceTypes, "1.3.6.1.2.1.25.3.1.7", 0},
      {&kPswDeviceTypes, "1.3.6.1.2.1.25.3.1.10", 10},
      {&kPswDeviceTypes, "1.3.6.1.2.1.25.3.1.21", 21},
      {&kPswDeviceTypes, "1.3.6.1.2.1.25.3.1.22", 0},
      {&kPswDeviceTypes, "1.3.6.1.4.1.64001.8.52.2.105", 105},
      {&kPswDeviceTypes, "1.3.6.1.4.1.64001.8.52.2.110", 0},
      {&kPswDeviceTypes, "1.3.6.1.4.1.64001.8.52.2.154", 154},
      {&kPswDeviceTypes, "1.3.6.1.4.1.64001.8.52.2.207", 207},
      {&kPswDeviceTypes, "1.3.6.1.4.1.64001.8.52.2.1", 0},
      {&kPswJobTypes, "1.3.6.1.4.1.64001.8.58.2.12", 12},
      {&kPswJobTypes, "1.3.6.1.4.1.64001.8.58.2.0", 0},
      {&kPswJobTypes, "", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(PSW_MapType(*c.table, c.text), c.expected) << c.text;
}

TEST_F(PswStatusTest, PrinterRecordKeepsAShortErrorStateAndZeroes) {
  PSWPrinterInfo printer;
  // The record is filled with 0xAA first, so a byte the export leaves alone cannot pass for a
  // zero.
  std::memset(&printer, 0xAA, sizeof printer);
  ASSERT_EQ(PSWGetPrinterInfo(h(), &printer), 0);
  EXPECT_EQ(printer.lStatus, 3);
  // The printer's error state is shorter than the four-byte field, and the bytes after it have to
  // read as zero, not as the filler.
  const std::uint8_t expected[4] = {0xC0, 0x01, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(printer.abErrorState, expected, 4), 0);
}

TEST_F(PswStatusTest, TraysTonersAndAlertsFillTheirRecords) {
  std::int32_t count = -1;
  ASSERT_EQ(PSWGetNumberOfInputTrayInfo(h(), &count), 0);
  ASSERT_EQ(count, 2);
  PSWInputTrayInfo tray;
  ASSERT_EQ(PSWGetInputTrayInfo(h(), 0, &tray), 0);
  // The numbers are gathered in field order and compared as one vector, so a value stored in its
  // neighbour's field fails and both full lists are printed.
  const std::int32_t numbers[] = {tray.lType, tray.lDimUnit, tray.lDeclaredFeedDimension,
                                  tray.lDeclaredCrossFeedDimension, tray.lChosenFeedDimension,
                                  tray.lChosenCrossFeedDimension, tray.lCapacityUnit, tray.lMaxCapacity,
                                  tray.lCurrentLevel, tray.lStatus};
  const std::int32_t expected[] = {4, 4, 297000, 210000, 297000, 210000, 8, 250, 125, 0};
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(numbers), std::end(numbers)),
            std::vector<std::int32_t>(std::begin(expected), std::end(expected)));
  EXPECT_STREQ(tray.szMediaName, "iso-a4-white");
  EXPECT_STREQ(tray.szName, "Tray 1");
  EXPECT_STREQ(tray.szDescription, "Main paper tray");
  EXPECT_STREQ(tray.szMediaType, "stationery");
  EXPECT_STREQ(tray.szMediaColor, "white");
  // A text longer than its field is cut to the field less its terminator.
  ASSERT_EQ(PSWGetInputTrayInfo(h(), 1, &tray), 0);
  EXPECT_EQ(std::string(tray.szName),
            std::string("Manual feed tray with a name far longer than the sixty-three bytes its field holds")
                .substr(0, 63));
  // In the Printer MIB negative numbers are special values, not amounts; a level of -3 says that
  // something is left but not how much. The records have to keep the sign.
  EXPECT_EQ(tray.lDeclaredFeedDimension, -1);
  EXPECT_EQ(tray.lCurrentLevel, -3);

  ASSERT_EQ(PSWGetNumberOfOutputTrayInfo(h(), &count), 0);
  ASSERT_EQ(count, 1);
  PSWOutputTrayInfo output;
  ASSERT_EQ(PSWGetOutputTrayInfo(h(), 0, &output), 0);
  EXPECT_EQ(output.lType, 3);
  EXPECT_STREQ(output.szName, "Face-down bin");
  EXPECT_STREQ(output.szDescription, "Top output bin");

  // Only the supplies of type 3 (toner).
  ASSERT_EQ(PSWGetNumberOfTonerInfo(h(), &count), 0);
  ASSERT_EQ(count, 2);
  PSWTonerInfo toner;
  // The index counts the supplies that were kept, not the rows of the printer's table, so 1 is the
  // second toner wherever its row stands.
  ASSERT_EQ(PSWGetTonerInfo(h(), 1, &toner), 0);
  EXPECT_EQ(toner.lSupplyUnit, 13);
  EXPECT_EQ(toner.lMaxCapacity, 100);
  EXPECT_EQ(toner.lLevel, 5);
  EXPECT_STREQ(toner.szDescription, "Cyan toner");

  ASSERT_EQ(PSWGetNumberOfAlertInfo(h(), &count), 0);
  ASSERT_EQ(count, 1);
  PSWAlertInfo alert;
  ASSERT_EQ(PSWGetAlertInfo(h(), 0, &alert), 0);
  const std::int32_t alertNumbers[] = {alert.lSeverity, alert.lGroup, alert.lGroupIndex, alert.lLocation, alert.lCode};
  const std::int32_t alertExpected[] = {4, 8, 2, 0, 808};
  EXPECT_EQ(std::vector<std::int32_t>(std::begin(alertNumbers), std::end(alertNumbers)),
            std::vector<std::int32_t>(std::begin(alertExpected), std::end(alertExpected)));
  EXPECT_STREQ(alert.szDescription, "Tray 2 empty");
  EXPECT_EQ(PSWGetAlertInfo(h(), 1, &alert), -11);
}

// Selection 0 is the localization character set and selection 1 that of the jobs. Both values also
// stay in the status object, and the job walk ends its text requests with the second one.
TEST_F(PswStatusTest, CharacterSetsAreTheLastRowsValue) {
  std::int32_t value = -1;
  ASSERT_EQ(PSWGetCharSet(h(), 0, &value), 0);
  EXPECT_EQ(value, 4);
  ASSERT_EQ(PSWGetCharSet(h(), 1, &value), 0);
  EXPECT_EQ(value, 106);
  auto* status = PSW_SessionOf(h())->status_info();
  EXPECT_EQ(status->localization_charset(), 4);
  EXPECT_EQ(status->job_charset(), 106);
}

TEST_F(PswStatusTest, JobsBySelectionWithTextsAskedInTheJobCharacterSet) {
  std::int32_t count = -1;
  // Selection 0 keeps jobs of both kinds, so its three rows are the reference for the two narrower
  // selections further down.
  ASSERT_EQ(PSWGetNumberOfJobInfo(h(), 0, &count), 0);
  ASSERT_EQ(count, 3);
  // The texts were asked as base.row.value.106; job 3's third text column ran
  // past its column, so no row index and no request for it.
  EXPECT_EQ(JobTextRequests(), (std::vector<std::string>{".1.11.106", ".1.12.106", ".1.13.106", ".2.21.106",
                                                         ".2.22.106", ".2.23.106", ".3.31.106", ".3.32.106"}));
  PSWJobInfo job;
  ASSERT_EQ(PSWGetJobInfo(h(), 0, &job), 0);
  EXPECT_EQ(job.lJobType, 3);
  EXPECT_EQ(job.lJobClass, 1);
  // 4000000000 is above 2147483647, the largest signed 32-bit value, so this count would turn
  // negative in a signed field.
  EXPECT_EQ(job.dwFirstCount, 4000000000u);
  EXPECT_EQ(job.dwSecondCount, 10u);
  EXPECT_STREQ(job.szFirstText, "Quarterly report");
  EXPECT_STREQ(job.szSecondText, "alice");
  EXPECT_STREQ(job.szThirdText, "Printed");
  // SNMP sends a date as octets, with two for the year, high one first: 07 E8 is 2024. One octet
  // each follows for month, day, hour, minute and second.
  EXPECT_EQ(DateOf(job.stFirstTime), (std::vector<std::uint16_t>{2024, 5, 6, 7, 8, 9}));
  EXPECT_EQ(DateOf(job.stSecondTime), (std::vector<std::uint16_t>{2025, 12, 15, 8, 35, 0}));
  ASSERT_EQ(PSWGetJobInfo(h(), 1, &job), 0);
  EXPECT_EQ(job.lJobType, 12);
  EXPECT_EQ(job.lJobClass, 17);
  // Three octets: the year and the month, then zeros.
  EXPECT_EQ(DateOf(job.stFirstTime), (std::vector<std::uint16_t>{2024, 5, 0, 0, 0, 0}));
  ASSERT_EQ(PSWGetJobInfo(h(), 2, &job), 0);
  EXPECT_EQ(job.lJobType, 0) << "job type .13 is in no table";
  EXPECT_STREQ(job.szFirstText, "Scan");
  // A text that was never asked for is left empty, and the job is still listed with the texts it
  // has.
  EXPECT_STREQ(job.szThirdText, "");
  EXPECT_EQ(PSWGetJobInfo(h(), 3, &job), -11);

  // Selection 1 drops class 17, 2 keeps only it; the rows dropped cost no text
  // requests.
  agent.ClearDatagrams();
  // The agent's record has just been cleared, so the requests compared below belong to this walk
  // alone.
  ASSERT_EQ(PSWGetNumberOfJobInfo(h(), 1, &count), 0);
  EXPECT_EQ(count, 2);
  ASSERT_EQ(PSWGetJobInfo(h(), 1, &job), 0);
  // The rows are numbered anew for each selection: with the job of class 17 dropped, index 1 is
  // now the printer's third job.
  EXPECT_EQ(job.lJobClass, 2);
  EXPECT_EQ(JobTextRequests(), (std::vector<std::string>{".1.11.106", ".1.12.106", ".1.13.106", ".3.31.106",
                                                         ".3.32.106"}));
  ASSERT_EQ(PSWGetNumberOfJobInfo(h(), 2, &count), 0);
  EXPECT_EQ(count, 1);
  ASSERT_EQ(PSWGetJobInfo(h(), 0, &job), 0);
  EXPECT_EQ(job.lJobClass, 17);
  EXPECT_STREQ(job.szFirstText, "Fax to 555-0100");
}

TEST_F(PswStatusTest, AWalkFailingMidwayKeepsItsRowsAndLogsTheCall) {
  PswFileLog log(1);
  // Two rows arrive, then the printer falls silent.
  agent.AnswerOnly(2);
  std::int32_t count = -1;
  // The walk's failure code and the number of rows read so far are both handed out: a negative
  // answer does not mean that the count was left unset.
  EXPECT_EQ(PSWGetNumberOfStorageInfo(h(), &count), -203);
  EXPECT_EQ(count, 2);
  PSWStorageInfo storage;
  // The agent no longer answers at this point, so the record has to come from the rows already
  // kept.
  ASSERT_EQ(PSWGetStorageInfo(h(), 1, &storage), 0);
  EXPECT_STREQ(storage.szDescription, "RAM");
  EXPECT_EQ(PSWGetStorageInfo(h(), 2, &storage), -11);
  // One failure gives exactly one log entry, whose text is the call that failed.
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"pGetData->get_data()"});
}

TEST_F(PswStatusTest, AJobTextThatCannotBeReadEndsTheWalkWithTheRowsBefore) {
  // The job character set (three GetNext requests, two sets), the job table
  // (four GetNext requests), job 1's three texts; job 2's first text goes
  // unanswered.
  agent.AnswerOnly(3 + 2 + 4 + 3);
  std::int32_t count = -1;
  // The agent answers 3 + 2 + 4 + 3 = 12 requests. The thirteenth, for job 2's first text, gets
  // nothing, and the walk ends there.
  EXPECT_EQ(PSWGetNumberOfJobInfo(h(), 0, &count), -203);
  // Job 2 is not kept half filled: a row counts only once its texts have been read, so the count
  // stops at 1.
  EXPECT_EQ(count, 1);
  PSWJobInfo job;
  ASSERT_EQ(PSWGetJobInfo(h(), 0, &job), 0);
  EXPECT_STREQ(job.szThirdText, "Printed");
  EXPECT_EQ(PSWGetJobInfo(h(), 1, &job), -11);
}

TEST_F(PswStatusTest, EveryAllocationFailureOfAWalkAnswersWithoutLeaking) {
  std::int32_t count = -1;
  // One complete walk runs before the baseline is taken, so what a first walk leaves allocated is
  // already counted and does not look like a leak later.
  ASSERT_EQ(PSWGetNumberOfStorageInfo(h(), &count), 0);
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  // Past the walk's last allocation (about 130) every walk succeeds.
  constexpr unsigned kLastFailing = 200;
  for (unsigned failing = 1; failing <= kLastFailing; ++failing) {
    // The session and its status object are made before the failure is armed, so the nth HeapAlloc
    // is counted from the start of the walk.
    auto fresh = NewSession();
    auto* status = new (std::nothrow) CPSWStatusInfo();
    ASSERT_NE(status, nullptr);
    ASSERT_EQ(status->Init(1, "127.0.0.2", 50, 0, 0), NPmcResult::kSuccess);
    PSW_SessionOf(fresh.get())->attach_status_info(status);
    platform::testing::FailNthCall("HeapAlloc", failing);
    const std::int32_t answer = PSWGetNumberOfStorageInfo(fresh.get(), &count);
    platform::testing::ClearFailures();
    // The session goes before the blocks are compared, so rows it still held are not taken for a
    // leak.
    fresh.reset();
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks) << failing;
    // The last pass has to succeed with all three rows. This proves that the loop has gone past
    // the walk's last allocation; should a walk ever need 200 or more, kLastFailing has to grow.
    if (failing == kLastFailing) {
      EXPECT_EQ(std::make_pair(answer, count), std::make_pair(0, 3));
    }
    // A failed walk has to answer -3 or a code below -200, never one of the argument codes. An
    // answer of 0 is let through, since a walk can finish before the nth allocation is reached.
    if (answer != 0) {
      EXPECT_TRUE(answer == -3 || answer < -200) << failing << ": " << answer;
    }
  }
}

}  // namespace
