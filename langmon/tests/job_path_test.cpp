// The job entry points on serial and USB ports.
#include <cstring>
#include <memory>

#include "fake_snmp_agent.h"
#include "lm_fixture.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "ports/lm_ports.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

std::vector<t::SetJobCall> EjectMarks() {
  std::vector<t::SetJobCall> marks;
  for (const t::SetJobCall& c : t::SetJobCalls()) {
    if (c.command == JOB_CONTROL_LAST_PAGE_EJECTED) marks.push_back(c);
  }
  return marks;
}

TEST_F(MonitorTest, SerialJobPassesThroughWithPlainTimeoutsPausesAndOneEjectMark) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolJob();
  const DWORD start = GetTickCount();
  ASSERT_TRUE(StartDoc(record, job));
  DWORD written = 0;
  ASSERT_TRUE(Write(record, "first piece ", &written));
  EXPECT_EQ(written, 12u);
  ASSERT_TRUE(Write(record, "second piece", &written));
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_GE(GetTickCount() - start, 200u);  // 100 ms before the start below, 100 ms after the end

  auto printer = PrinterOn(u"COM1");
  const auto docs = printer->Documents();
  ASSERT_EQ(docs.size(), 1u);
  EXPECT_EQ(Text(docs[0].bytes), "first piece second piece");
  EXPECT_EQ(docs[0].jobId, job);
  EXPECT_EQ(docs[0].level, 1u);
  EXPECT_EQ(docs[0].name, u"Doc");
  EXPECT_TRUE(docs[0].ended);
  const auto timeouts = printer->TimeoutsSet();
  ASSERT_EQ(timeouts.size(), 1u);
  EXPECT_EQ(timeouts[0].ReadIntervalTimeout, 10u);
  EXPECT_EQ(timeouts[0].ReadTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts[0].ReadTotalTimeoutConstant, 100u);
  EXPECT_EQ(timeouts[0].WriteTotalTimeoutMultiplier, 0u);
  EXPECT_EQ(timeouts[0].WriteTotalTimeoutConstant, 0u);
  const auto marks = EjectMarks();
  ASSERT_EQ(marks.size(), 1u);
  EXPECT_EQ(marks[0].jobId, job);
  EXPECT_EQ(record->portMode, 1u);
  EXPECT_EQ(record->state & LM_STATE_JOB_RUNNING, 0u);
}

TEST_F(MonitorTest, ASecondStartDocPortDuringAJobIsBusy) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  SetLastError(0);
  EXPECT_FALSE(StartDoc(record, job));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_TRUE(StartDoc(record, job));
  EXPECT_TRUE(LM_EndDocPort(record));
}

TEST_F(MonitorTest, LevelTwoWithoutDocumentNameMakesTheNextEndDocPortANoOp) {
  PortRecord* record = Open(u"USB001", u"");
  ASSERT_NE(record, nullptr);
  SpoolerText printer = u"P1";
  DOC_INFO_2W info{nullptr, nullptr, nullptr, 0, 0};
  ASSERT_TRUE(LM_StartDocPort(record, printer.data(), 7, 2, reinterpret_cast<LPBYTE>(&info)));
  EXPECT_NE(record->state & LM_STATE_NO_DOCUMENT, 0u);
  EXPECT_EQ(record->state & LM_STATE_JOB_RUNNING, 0u);
  EXPECT_EQ(SpoolerText(record->printerName), u"P1");
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_EQ(record->state & LM_STATE_NO_DOCUMENT, 0u);
  EXPECT_TRUE(PrinterOn(u"USB001")->Documents().empty());
  EXPECT_TRUE(t::SetJobCalls().empty());
}

TEST_F(MonitorTest, AFailedUsbStartBelowMakesWritePortWaitAndReportNothing) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  // The job's start, the identifier's status document and the first
  // write's start fail.
  printer->FailStartDocs(ERROR_NOT_READY, 3);
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  EXPECT_EQ(record->state & LM_STATE_DOC_OPEN, 0u);
  DWORD written = 99;
  const DWORD start = GetTickCount();
  ASSERT_TRUE(Write(record, "data", &written));
  EXPECT_EQ(written, 0u);
  EXPECT_GE(GetTickCount() - start, 4000u);
  ASSERT_TRUE(Write(record, "data", &written));
  EXPECT_EQ(written, 4u);
  // The job's document follows the monitor's status documents.
  const auto docs = printer->Documents();
  ASSERT_FALSE(docs.empty());
  for (std::size_t i = 0; i + 1 < docs.size(); ++i) EXPECT_EQ(docs[i].name, u"TORVEX Doc");
  EXPECT_EQ(docs.back().jobId, job);
  EXPECT_EQ(docs.back().name, u"Doc");
  EXPECT_EQ(Text(docs.back().bytes), "data");
  ASSERT_TRUE(LM_EndDocPort(record));
}

TEST_F(MonitorTest, TheRestOfAPartialUsbWriteIsDiscardedOnceTheJobIsDeleting) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  printer->TakeUpTo(4);
  DWORD written = 0;
  ASSERT_TRUE(Write(record, "0123456789", &written));
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(record->partialLeft, 6u);
  EXPECT_EQ(record->partialFirstByte, '4');
  ASSERT_TRUE(t::SetSpoolerJobStatus(job, JOB_STATUS_DELETING));
  SetLastError(ERROR_ACCESS_DENIED);  // a discarded buffer succeeds whatever the last error
  ASSERT_TRUE(Write(record, "456", &written));
  EXPECT_EQ(written, 3u);
  EXPECT_NE(record->state & LM_STATE_DISCARDING, 0u);
  EXPECT_EQ(Text(printer->AllBytes()), "0123");
}

// A USB job whose driver header carries an identifier and PCL XL.
void WriteDriverJob(PortRecord* record, const std::string& id) {
  const std::string stream =
      kUel + "@PJL SET JOBATTR=\"@JCID=" + id + "\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;2;0\r\n";
  DWORD written = 0;
  ASSERT_TRUE(MonitorTest::Write(record, stream, &written));
  EXPECT_EQ(written, stream.size());
}

TEST_F(MonitorTest, TheTrailerIsFiftyOneBytesOrTheWholeLongerOne) {
  struct Case {
    std::string id;
    std::size_t bytes;
  };
  const Case cases[] = {{"DRV42", 51}, {std::string(24, 'A'), 51}, {std::string(80, 'Z'), 107}};
  for (const Case& c : cases) {
    PortRecord* record = Open(u"USB001");
    ASSERT_NE(record, nullptr);
    auto printer = PrinterOn(u"USB001");
    const std::size_t before = printer->AllBytes().size();
    ASSERT_TRUE(StartDoc(record, SpoolJob()));
    WriteDriverJob(record, c.id);
    const std::size_t job = printer->AllBytes().size();
    ASSERT_TRUE(LM_EndDocPort(record));
    const auto all = printer->AllBytes();
    ASSERT_EQ(all.size() - job, c.bytes) << c.id;
    std::string expected = "@PJL EOJ NAME=\"" + c.id + "\"\r\n" + kUel;
    expected.resize(c.bytes, '\0');
    EXPECT_EQ(std::string(all.begin() + static_cast<std::ptrdiff_t>(job), all.end()), expected) << c.id;
    EXPECT_GT(job, before);
    EXPECT_EQ(record->jobEndPending, 1u);
    Close(record);
  }
}

TEST_F(MonitorTest, ADeletedJobGetsThePortResetAndNoTrailer) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  WriteDriverJob(record, "DRV42");
  const std::size_t sent = printer->AllBytes().size();
  ASSERT_TRUE(t::SetSpoolerJobStatus(job, JOB_STATUS_DELETING));
  const DWORD start = GetTickCount();
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_GE(GetTickCount() - start, 5000u);  // 1,000 ms after the reset, one round of 4,000 ms
  EXPECT_EQ(CountCode(printer->ControlCodes(), LM_IOCTL_PORT_RESET), 0);  // the reset never goes below
  EXPECT_EQ(printer->AllBytes().size(), sent);
  EXPECT_EQ(record->state & (LM_STATE_DELETED_PRINTING | LM_STATE_CANCELLING), 0u);
}

TEST_F(MonitorTest, PendingJobsCountByTheFinishedMaskOfTheVersion) {
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  record->printerName = LM_DupStringW(u"P1");
  const DWORD complete = SpoolJob();
  ASSERT_TRUE(t::SetSpoolerJobStatus(complete, JOB_STATUS_COMPLETE, JOB_STATUS_SPOOLING));
  const DWORD printed = SpoolJob();
  ASSERT_TRUE(t::SetSpoolerJobStatus(printed, JOB_STATUS_PRINTED, JOB_STATUS_SPOOLING));
  SpoolJob();  // still spooling: pending everywhere
  EXPECT_EQ(LM_CountPendingJobs(record), 1u);

  t::SetWindowsVersion(t::WindowsVersion::Win2000);
  HANDLE older = nullptr;
  ASSERT_NE(InitializePrintMonitor2(&init_, &older), nullptr);
  EXPECT_EQ(g_lm.finishedJobMask, 0x195u);
  EXPECT_EQ(LM_CountPendingJobs(record), 2u);
  LM_Shutdown(older);

  t::FailNthCall("EnumJobsW", 1);
  EXPECT_EQ(LM_CountPendingJobs(record), 2u);  // the next try counts
  t::FailNthCall("EnumJobsW", 3);
  EXPECT_EQ(LM_CountPendingJobs(record), 2u);
  t::FailNthCall("EnumJobsW", 1, true);
  EXPECT_EQ(LM_CountPendingJobs(record), 0u);  // three failed tries count nothing
  t::ClearFailures();
}

TEST_F(MonitorTest, WritePortOnAFlowControlledPortSendsAtMostFourKilobytes) {
  t::SeedRegistry("[HKLM\\SOFTWARE\\Corvane\\Tallyview-AP\\Printers]\n\"MyPortMode\"=dword:0x2\n");
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(StartDoc(record, SpoolJob()));
  EXPECT_EQ(record->portMode, 2u);
  record->blockSizeKb = 1;
  record->freeBlocks = 40;
  record->freeBuffer = 40 * 1024;
  DWORD written = 0;
  ASSERT_TRUE(Write(record, std::string(10000, 'x'), &written));
  EXPECT_EQ(written, 4096u);
  EXPECT_EQ(record->freeBuffer, 40u * 1024 - 2 * 4096);  // the write below and the paced writer both count it
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_EQ(record->portMode & LM_MODE_FLOW_CONTROL, 0u);
}

}  // namespace
}  // namespace lmtest

namespace lmtest {
namespace {

const std::string kStatusLines =
    "@PJL USTATUS DEVICE=ON\r\n@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL INFO STATUS\r\n";

// A Standard TCP/IP port "IP_127.0.0.1" beside the USB port, on Windows
// Vista (where such a port is bidirectional): its address from the port
// monitor's Xcv face, its printer's identifier from the SNMP agent on
// loopback.
class OwnHeaderTest : public MonitorTest {
 protected:
  void SetUp() override {
    MonitorTest::SetUp();
    t::SpoolerPort tcp;
    tcp.name = u"IP_127.0.0.1";
    tcp.monitorName = u"TCPMON.DLL";
    testsupport::FakePortMonitor::RegisterModule(u"tcpmon.dll");
    ConfigureWorld({tcp}, {{u"TCPMON.DLL", u"tcpmon.dll"}});
    testsupport::FakePortMonitor::SetAddress(u"IP_127.0.0.1", "127.0.0.1");
    snmp_fake::AgentSettings settings;
    settings.community = "harbor";
    settings.table = "1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202 STRING " + OwnModelIdentifier() + "\n";
    agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    t::RemapPort(LM_SNMP_PORT, agent_->Port());
    t::SetClockSpeed(10);  // the SNMP client's waits leave the agent time to answer
    g_lm.osMajor = 6;
  }
  void TearDown() override {
    agent_->Stop();
    t::ClearPortRemaps();
    MonitorTest::TearDown();
  }

  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;
};

// The first WritePort of a job whose printer was identified as one of the
// model table's models (as the device refresh marks it) and that has its
// own header to write.
TEST_F(OwnHeaderTest, TheOwnHeaderGoesOutBeforeTheFirstBufferAndTheDriversUelIsDropped) {
  const GUID guid{0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x02, 0x0A, 0xFF, 0x00, 0x10, 0x20, 0x30}};
  t::SetFixedGuid(&guid);
  const std::string withId = kUel + "@PJL SET JOBATTR=\"@JCID=DRV42\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n) HP";
  const std::string noLanguage = kUel + "@PJL JOB\r\n";
  struct Case {
    const char16_t* port;
    std::string stream;
    std::string header;
  };
  const Case cases[] = {
      {u"USB001", withId, kUel + kStatusLines + "@PJL JOB NAME=\"DRV42\"\r\n"},
      {u"IP_127.0.0.1", withId, ""},
      {u"IP_127.0.0.1", noLanguage, kUel + kStatusLines + "@PJL SET JOBATTR=\"@JCID=123456789ABCDEF012AFF0102030\"\r\n"},
  };
  for (const Case& c : cases) {
    PortRecord* record = Open(c.port);
    ASSERT_NE(record, nullptr);
    auto printer = PrinterOn(c.port);
    ASSERT_TRUE(StartDoc(record, SpoolJob()));
    // An identified printer that answers.
    record->state = (record->state & ~LM_STATE_NOT_RESPONDING) | LM_STATE_IDENTIFIED | LM_STATE_HEADER_PENDING;
    const std::size_t before = printer->AllBytes().size();
    DWORD written = 0;
    ASSERT_TRUE(Write(record, c.stream, &written));
    EXPECT_EQ(written, 9u);  // the driver's UEL, dropped
    const auto all = printer->AllBytes();
    EXPECT_EQ(std::string(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), c.header);
    EXPECT_EQ(record->state & LM_STATE_HEADER_PENDING, 0u);
    EXPECT_NE(record->state & LM_STATE_HEADER_DONE, 0u);
    // The rest of the buffer follows as it stands.
    ASSERT_TRUE(Write(record, c.stream.substr(9), &written));
    EXPECT_EQ(written, c.stream.size() - 9);
    ASSERT_TRUE(LM_EndDocPort(record));
    Close(record);
  }
}

// The own header meets a connection that is gone (the printer reset it as
// soon as it accepted it): WritePort fails with the port's error at once,
// after one attempt, instead of answering "nothing written" for the spooler
// to offer the same bytes again and again. A port that merely took nothing
// still answers "nothing written" after its 50 attempts, for the spooler to
// offer them again.
TEST_F(OwnHeaderTest, AnOwnHeaderOnAConnectionThatIsGoneFailsTheWriteAtOnce) {
  const std::string stream = kUel + "@PJL JOB\r\n";
  struct Case {
    const char* printer;
    DWORD error;  // of every write; 0: writes that take nothing
    BOOL result;
    unsigned calls;
  };
  const Case cases[] = {
      {"resets the connection", WSAECONNRESET, FALSE, 1},
      {"the job was cancelled on the connection", ERROR_PRINT_CANCELLED, FALSE, 1},
      {"takes nothing", 0, TRUE, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    PortRecord* record = Open(u"IP_127.0.0.1");
    ASSERT_NE(record, nullptr);
    auto printer = PrinterOn(u"IP_127.0.0.1");
    ASSERT_TRUE(StartDoc(record, SpoolJob()));
    record->state = (record->state & ~LM_STATE_NOT_RESPONDING) | LM_STATE_IDENTIFIED | LM_STATE_HEADER_PENDING;
    if (c.error != 0) {
      printer->FailWrites(c.error);
    } else {
      printer->TakeUpTo(0);
    }
    const unsigned before = printer->WriteCalls();
    DWORD written = 9;
    SetLastError(0);
    EXPECT_EQ(Write(record, stream, &written), c.result);
    if (!c.result) {
      EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(written, 0u);
    EXPECT_EQ(printer->WriteCalls() - before, c.calls);
    ASSERT_NE(record->kind & LM_KIND_BIDI, 0u);
    EXPECT_NE(record->state & LM_STATE_HEADER_PENDING, 0u) << "the header was never written";
    printer->FailWrites(0, 0);
    printer->TakeUpTo(testsupport::ScriptedPrinter::kAll);
    LM_EndDocPort(record);
    Close(record);
  }
}

// On a Standard TCP/IP port the bytes still pending at a job's end are the
// poller's to send. A printer that takes none of them does not hold the
// job's end for ever: after 60,000 ms they are dropped and the job ends as
// cancelled, as at the end of a job without the poller.
TEST_F(OwnHeaderTest, PendingBytesThePrinterNeverTakesEndTheJobWithinAMinute) {
  PortRecord* record = Open(u"IP_127.0.0.1");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"IP_127.0.0.1");
  const DWORD job = SpoolJob();
  ASSERT_TRUE(StartDoc(record, job));
  // The poller is taken to run, as on a port with a printer node; on a
  // Standard TCP/IP port it never writes held bytes itself.
  record->state |= LM_STATE_POLLER_STARTED;
  ASSERT_TRUE(LM_PollerRuns(record));
  printer->TakeUpTo(0);
  const std::string held = "the rest of the job";
  ASSERT_TRUE(LM_AppendPending(&record->pendingData, &record->pendingLength,
                               reinterpret_cast<const BYTE*>(held.data()), static_cast<DWORD>(held.size())));
  const std::size_t sent = printer->AllBytes().size();
  t::SetClockSpeed(200);
  const DWORD start = GetTickCount();
  LM_EndDocPort(record);
  const DWORD spent = GetTickCount() - start;
  EXPECT_GE(spent, 60000u);
  EXPECT_LT(spent, 75000u);
  EXPECT_EQ(record->pendingLength, 0u) << "the bytes no printer took are dropped";
  EXPECT_EQ(printer->AllBytes().size(), sent);
  EXPECT_EQ(record->state & LM_STATE_JOB_RUNNING, 0u);
  record->state &= ~LM_STATE_POLLER_STARTED;
  printer->TakeUpTo(testsupport::ScriptedPrinter::kAll);
  Close(record);
}

}  // namespace
}  // namespace lmtest
