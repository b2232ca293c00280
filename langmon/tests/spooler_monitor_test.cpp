// End to end: the layer's spooler loads kestlmb.dll above the fake port
// monitor and despools through both raw jobs and the jobs of printer device
// contexts; a job printed to a file goes to the file alone.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "spooler_fixture.h"
#include "printer_dc_fixture/fixture_world.h"

namespace {

namespace t = platform::testing;
using testsupport::FakePortMonitor;

using lmtest::SpoolerMonitorTest;

TEST_F(SpoolerMonitorTest, ARawJobOnCom1ArrivesThroughTheLoadedLanguageMonitor) {
  Configure(u"COM1");
  const DWORD job = PrintRaw({"hello ", "port"});
  // Despooling runs on a thread of its own, so the printer's record and the module count are read
  // only once this wait has succeeded.
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 1u);
  auto printer = FakePortMonitor::Printer(u"COM1");
  const auto docs = printer->Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(std::string(docs[0].bytes.begin(), docs[0].bytes.end()), "hello port");
  EXPECT_EQ(docs[0].jobId, job);
  EXPECT_EQ(docs[0].name, u"Raw Doc");
  EXPECT_TRUE(docs[0].ended);
  // The language monitor set the plain time-outs and marked the job ejected once.
  ASSERT_EQ(printer->TimeoutsSet().size(), 1u);
  EXPECT_EQ(printer->TimeoutsSet()[0].ReadTotalTimeoutConstant, 100u);
  unsigned marks = 0;
  // SetJob calls with other commands may be logged too, so only JOB_CONTROL_LAST_PAGE_EJECTED is
  // counted.
  for (const auto& call : t::SetJobCalls()) marks += call.command == JOB_CONTROL_LAST_PAGE_EJECTED ? 1 : 0;
  EXPECT_EQ(marks, 1u);
  const auto jobs = t::SpoolerJobs(u"P1");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].lastPageEjected, 1u);
  EXPECT_NE(jobs[0].status & JOB_STATUS_PRINTED, 0u);
}

TEST_F(SpoolerMonitorTest, WithoutALanguageMonitorTheJobGoesToThePortMonitorAlone) {
  // With false the driver names no monitor, yet kestlmb.dll stays in the monitor list; the use
  // count of 0 below shows that being installed does not get it loaded.
  Configure(u"COM1", false);
  PrintRaw({"plain"});
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 0u);
  const auto docs = FakePortMonitor::Printer(u"COM1")->Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(std::string(docs[0].bytes.begin(), docs[0].bytes.end()), "plain");
  EXPECT_TRUE(FakePortMonitor::Printer(u"COM1")->TimeoutsSet().empty());
}

TEST_F(SpoolerMonitorTest, AJobLongerThanOneReadOfItsSpoolFileArrivesWholeAndTheFileGoes) {
  for (const bool languageMonitor : {false, true}) {
    Configure(u"COM1", languageMonitor);
    std::string big(1300000, 0);
    // Letters step by 7 modulo 26, with one extra step every 4096 bytes, so lost or swapped data
    // changes the text. At i = 4096 the sum is 28672 + 1, which leaves 21, a 'v'; without the
    // extra step it would be 'u'.
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>('a' + (i * 7 + i / 4096) % 26);
    // The empty piece must be accepted by WritePrinter and add nothing: the job is 5 + 1300000 + 5
    // = 1300010 bytes.
    const DWORD job = PrintRaw({"head;", big, "", ";tail"});
    char name[64];
    // The spool file is named by the job id padded to five digits, so job 7 would be 00007.SPL.
    // The path is pure ASCII, which lets the next line widen it character by character.
    std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", static_cast<unsigned>(job));
    const std::u16string spool(name, name + std::strlen(name));
    ASSERT_TRUE(t::AwaitDespooled());
    std::string received;
    for (const auto& d : FakePortMonitor::Printer(u"COM1")->Documents()) {
      if (d.jobId == job) received += std::string(d.bytes.begin(), d.bytes.end());
    }
    // Compared inside EXPECT_TRUE so that a failure reports the byte count rather than printing
    // two strings of 1.3 MB.
    EXPECT_TRUE(received == "head;" + big + ";tail") << languageMonitor << ": " << received.size() << " bytes";
    EXPECT_EQ(GetFileAttributesW(spool.c_str()), INVALID_FILE_ATTRIBUTES) << "a printed job's spool file is gone";
    const auto jobs = t::SpoolerJobs(u"P1");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].status & JOB_STATUS_PRINTED, 0u);
    // Ends this pass's world, so the next one configures the spooler anew and again expects
    // exactly one job on P1.
    t::ResetSpooler();
  }
}

// The port gets the job read back from its spool file in blocks of at most
// 64 KB, however small or large the application's pieces were; the rest of a
// block the port took in part, or refused, goes again as the application
// wrote it, even from a port monitor that scribbles over what it is handed.
TEST_F(SpoolerMonitorTest, ThePortGetsTheJobInBlocksWhateverPiecesTheApplicationWrote) {
  constexpr DWORD kBlock = 64 * 1024;
  struct Case {
    const char* what;
    std::vector<std::size_t> pieces;  // lengths of the WritePrinter pieces
    // An entry above 65536, such as 70000, exceeds any block and so lets the whole write through;
    // 0 is a refusal.
    std::vector<DWORD> takes;         // what the first writes take
    bool scribble;
    unsigned writes;                  // writes the port sees (0: not checked)
  };
  // The expected writes are the job's length over 65536, rounded up: 300,000 bytes make four full
  // blocks and 37,856 more, so 5; 200,000 and 200,017 bytes each make three full blocks and a
  // short one, so 4.
  const Case cases[] = {
      {"3,000 pieces of 100 bytes", std::vector<std::size_t>(3000, 100), {}, false, 5},
      {"one piece of 200,000 bytes", {200000}, {}, false, 4},
      {"pieces across blocks, empty ones too", {50000, 0, 50000, 50000, 0, 50000, 17}, {}, false, 4},
      {"taken in part and refused, scribbled over", {50000, 50000, 50000, 50017}, {1000, 0, 70000, 3}, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Configure(u"COM1", false);
    auto printer = FakePortMonitor::Printer(u"COM1");
    // SetUp resets the fake only once per test, so each case clears the printer itself. The plan
    // and the scribbling must be in place before PrintRaw, as despooling may start as soon as
    // there is a job.
    printer->Forget();
    printer->TakePlan(c.takes);
    printer->ScribbleOnWrites(c.scribble);
    std::string all;
    std::vector<std::string> pieces;
    for (const std::size_t length : c.pieces) {
      std::string piece(length, '\0');
      // The pattern runs on the offset in the whole job, not in the piece, so it does not restart
      // at a piece's edge: the second 100-byte piece begins at offset 100, where 700 % 26 = 24
      // gives 'y'.
      for (std::size_t i = 0; i < length; ++i) piece[i] = static_cast<char>('a' + (all.size() + i) * 7 % 26);
      all += piece;
      pieces.push_back(piece);
    }
    // Taken just before printing, so that the size and count checks below cover this job's writes
    // alone.
    const unsigned before = printer->WriteCalls();
    const DWORD job = PrintRaw(pieces);
    ASSERT_TRUE(t::AwaitDespooled());
    std::string received;
    for (const auto& d : printer->Documents()) {
      if (d.jobId == job) received += std::string(d.bytes.begin(), d.bytes.end());
    }
    EXPECT_TRUE(received == all) << received.size() << " of " << all.size() << " bytes";
    const std::vector<DWORD> sizes = printer->WriteSizes();
    for (std::size_t i = before; i < sizes.size(); ++i) EXPECT_LE(sizes[i], kBlock) << "write " << i;
    if (c.writes != 0) {
      EXPECT_EQ(printer->WriteCalls() - before, c.writes);
    }
    const auto jobs = t::SpoolerJobs(u"P1");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_NE(jobs[0].status & JOB_STATUS_PRINTED, 0u);
    printer->ScribbleOnWrites(false);
    t::ResetSpooler();
  }
}

TEST_F(SpoolerMonitorTest, JobsWaitOnAHeldPortAndGoInOrder) {
  Configure(u"USB001");
  // The hold comes before the first job, which could otherwise reach the port before the check
  // that nothing has arrived.
  t::HoldPort(u"USB001", true);
  PrintRaw({"one;"});
  PrintRaw({"two;"});
  // The wait also succeeds while the port is held: jobs that cannot move do not keep it from
  // returning.
  ASSERT_TRUE(t::AwaitDespooled());
  auto printer = FakePortMonitor::Printer(u"USB001");
  EXPECT_TRUE(printer->AllBytes().empty());
  t::HoldPort(u"USB001", false);
  ASSERT_TRUE(t::AwaitDespooled());
  const auto docs = printer->Documents();
  std::string jobs;
  for (const auto& d : docs) {
    if (d.jobId != 0xFFFFFFFFu) jobs += std::string(d.bytes.begin(), d.bytes.end());
  }
  EXPECT_NE(jobs.find("one;"), std::string::npos);
  EXPECT_LT(jobs.find("one;"), jobs.find("two;"));
}

TEST_F(SpoolerMonitorTest, PrintingPrioritySetsTheDespoolingThreadsPriority) {
  Configure(u"USB001");
  // Seeded before printing, so the value is there when the monitor is put to work. The key ends in
  // the name under which Configure registers the monitor, and the value 2 equals
  // THREAD_PRIORITY_HIGHEST.
  t::SeedRegistry(
      "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Kest LM]\n\"PrintingPriority\"=dword:0x2\n");
  PrintRaw({"x"});
  ASSERT_TRUE(t::AwaitDespooled());
  const DWORD thread = t::DespoolingThreadId(u"USB001");
  // An id of 0 means the port has no despooling thread, so there would be no priority to ask for.
  ASSERT_NE(thread, 0u);
  EXPECT_EQ(t::ThreadPriorityOf(thread), THREAD_PRIORITY_HIGHEST);
}

TEST_F(SpoolerMonitorTest, APortTheMonitorRefusesLeavesTheJobInError) {
  Configure(u"COM3");
  FakePortMonitor::RefuseOpen(u"COM3", ERROR_ACCESS_DENIED);
  const DWORD job = PrintRaw({"x"});
  // A job that fails counts as settled too; it stays in the printer's list, where its error bit
  // can be read.
  ASSERT_TRUE(t::AwaitDespooled());
  const auto jobs = t::SpoolerJobs(u"P1");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].id, job);
  EXPECT_NE(jobs[0].status & JOB_STATUS_ERROR, 0u);
  EXPECT_TRUE(FakePortMonitor::Printer(u"COM3")->AllBytes().empty());
}

TEST_F(SpoolerMonitorTest, ResettingTheWorldClosesPortsAndShutsMonitorsDown) {
  Configure(u"COM1");
  PrintRaw({"x"});
  ASSERT_TRUE(t::AwaitDespooled());
  // The port stays open after its job is done; only the reset closes it.
  EXPECT_EQ(FakePortMonitor::OpenPorts(), 1u);
  t::ResetSpooler();
  EXPECT_EQ(FakePortMonitor::OpenPorts(), 0u);
  EXPECT_EQ(FakePortMonitor::Shutdowns(), 1u);
  EXPECT_EQ(t::DespoolingThreadId(u"COM1"), 0u);
}

}  // namespace

namespace {

// The layer's logging fixture drivers behind a printer device context, their
// driver naming the language monitor, on port USB001 of the fake port monitor.
class PrinterDcJobTest : public SpoolerMonitorTest {
 protected:
  void SetUp() override {
    t::ResetFileSystem();
    // The base must run before ConfigureSpooler below, because it resets the spooler and registers
    // fakeport.dll, which the description names.
    SpoolerMonitorTest::SetUp();
    dcs_ = t::LiveDcCount();
    t::SpoolerDescription d = FixtureWorld(u"USB001", u"Kest LM");
    d.monitors.push_back({u"Kest LM", u"kestlmb.dll"});
    d.monitors.push_back({u"Local Port", u"fakeport.dll"});
    t::ConfigureSpooler(d);
    t::TakeDebugOutput();
  }

  void TearDown() override {
    EXPECT_EQ(t::LiveDcCount(), dcs_);
    SpoolerMonitorTest::TearDown();
    // Checked only after the base has reset the spooler, since that may release the last uses of
    // the driver modules.
    EXPECT_EQ(t::ModuleUseCount(u"kestdcgr.dll"), 0u);
    EXPECT_EQ(t::ModuleUseCount(u"kestdcui.dll"), 0u);
  }

  // Prints `pages` empty pages through a printer DC; the job's id.
  static int PrintPages(int pages, const WCHAR* output = nullptr) {
    HDC dc = CreateDCW(nullptr, TEXT("Kest DC Printer"), nullptr, nullptr);
    EXPECT_NE(dc, nullptr);
    // ASSERT macros return void and cannot be used in a function returning int, so failure is
    // reported as 0 and the callers assert that the id is positive.
    if (dc == nullptr) return 0;
    // A null `output` sends the job to the printer's port; a path sends it to that file instead.
    DOCINFOW info{sizeof(DOCINFOW), TEXT("DC Doc"), output, nullptr, 0};
    const int job = StartDocW(dc, &info);
    EXPECT_GT(job, 0);
    for (int i = 0; i < pages; ++i) {
      EXPECT_GT(StartPage(dc), 0);
      EXPECT_GT(EndPage(dc), 0);
    }
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));
    return job;
  }

  std::size_t dcs_ = 0;
};

TEST_F(PrinterDcJobTest, TheRenderersBytesArriveAtThePrinterThroughTheLanguageMonitor) {
  const int job = PrintPages(2);
  ASSERT_GT(job, 0);
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 1u);
  const auto docs = FakePortMonitor::Printer(u"USB001")->Documents();
  ASSERT_EQ(docs.size(), 1u);
  // The renderer's two pages, then the language monitor's own end of job.
  const std::string bytes(docs[0].bytes.begin(), docs[0].bytes.end());
  // Each page is the 5 bytes "page\n", so two pages fill the first 10 and the monitor's own text
  // starts at offset 10.
  EXPECT_EQ(bytes.substr(0, 10), "page\npage\n");
  EXPECT_EQ(bytes.substr(10, 13), "@PJL EOJ NAME");
  EXPECT_TRUE(bytes.ends_with("\x1B%-12345X")) << bytes;
  EXPECT_EQ(docs[0].jobId, static_cast<DWORD>(job));
  EXPECT_EQ(docs[0].name, u"DC Doc");
  EXPECT_TRUE(docs[0].ended);
  const auto jobs = t::SpoolerJobs(u"Kest DC Printer");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].status & JOB_STATUS_PRINTED, 0u);
}

TEST_F(PrinterDcJobTest, AJobPrintedToAFileGoesToTheFileAndNeverToThePort) {
  ASSERT_GT(PrintPages(1, TEXT("C:\\dcjob.prn")), 0);
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_TRUE(FakePortMonitor::Printer(u"USB001")->Documents().empty());
  EXPECT_TRUE(FakePortMonitor::Printer(u"USB001")->AllBytes().empty());
  // Share mode 0 makes the open fail while another handle to the file is open, so this also shows
  // that the job has closed its output.
  HANDLE file =
      CreateFileW(TEXT("C:\\dcjob.prn"), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  // Larger than the 5 bytes expected, so surplus output would show up in the comparison.
  char bytes[16] = {};
  DWORD read = 0;
  ReadFile(file, bytes, sizeof bytes, &read, nullptr);
  CloseHandle(file);
  EXPECT_EQ(std::string(bytes, read), "page\n");
}

}  // namespace
