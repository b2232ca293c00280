// End-to-end job scenarios: the layer's spooler loads kestlmb.dll above the
// fake port monitor and despools raw jobs (written with WritePrinter) to a
// USB printer of the monitor's own model that the status-monitor application
// watches, with the status poller running. The job is released to the
// spooler only once the printer reports its end; a job deleted halfway is
// discarded, the port is reset and EndDocPort waits for the printer.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <winspool.h>

#include <pclxl_decoder.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "link_fixture.h"
#include "reply_fixture.h"
#include "spooler_fixture.h"

namespace {

namespace t = platform::testing;
using testsupport::FakePortMonitor;
using testsupport::FakeStatusMonitor;

constexpr char kScenarioId[] = "SCENARIOJOB0000000000001";  // 24 characters, as the trailer is sized
// The job numbers of the PrintingJobInfo2 values pushed to a printer.
std::vector<DWORD> ScenarioPushedJobs(const std::u16string& printer) {
  std::vector<DWORD> out;
  for (const testsupport::StatusUpdate& u : FakeStatusMonitor::Updates()) {
    if (u.printer == printer && u.name == "PrintingJobInfo2") out.push_back(lmtest::FieldsOf(u.data).job);
  }
  return out;
}

// Whether a JobStatus value with the cancelling bit (0x4) reached a printer.
bool ScenarioCancelReported(const std::u16string& printer) {
  for (const testsupport::StatusUpdate& u : FakeStatusMonitor::Updates()) {
    DWORD value = 0;
    if (u.printer == printer && u.name == "JobStatus" && u.data.size() >= 4) std::memcpy(&value, u.data.data(), 4);
    if (value & 0x4u) return true;
  }
  return false;
}

DWORD ScenarioEjectMarks(DWORD job) {
  DWORD marks = 0;
  for (const t::SetJobCall& call : t::SetJobCalls())
    marks += call.jobId == job && call.command == JOB_CONTROL_LAST_PAGE_EJECTED ? 1 : 0;
  return marks;
}

class MonitorJobScenarioTest : public lmtest::SpoolerMonitorTest {
 protected:
  void SetUp() override {
    SpoolerMonitorTest::SetUp();
    // A closing port waits 30,000 ms for each notification thread: at this
    // speed a busy machine ends them in time, and a poller cycle is 150 ms.
    t::SetClockSpeed(20);
    refused_ = t::RefusedDestinationCount();
    printer_ = FakePortMonitor::Printer(u"USB001");
    FakeStatusMonitor::Install();
    lmtest::MonitorModel("Lumora M5530 PCL 6");
    // The application watches P1 on USB001.
    FakeStatusMonitor::AddPrinter(u"P1");
    FakeStatusMonitor::SetVariable(u"P1", "Port", lmtest::PortValue(u"USB001"));
    FakeStatusMonitor::SetVariable(u"P1", "PrinterName", lmtest::NameValue(u"P1"));
    FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", lmtest::Bytes({0}));
    FakeStatusMonitor::SetVariable(u"P1", "JobStatus", lmtest::Bytes({0}));
    t::SpoolerDescription d;
    t::SpoolerDriver driver;
    driver.name = u"ZQ Lumora M5530 PCL 6";
    driver.monitorName = u"Kest LM";
    d.drivers.push_back(driver);
    d.ports.push_back({u"USB001", u"Local Port", u"Virtual printer port for USB", PORT_TYPE_WRITE | PORT_TYPE_READ});
    t::SpoolerPrinter printer;
    printer.name = u"P1";
    printer.port = u"USB001";
    printer.driver = driver.name;
    printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
    d.printers.push_back(printer);
    d.monitors.push_back({u"Kest LM", u"kestlmb.dll"});
    d.monitors.push_back({u"Local Port", u"fakeport.dll"});
    d.userName = u"kestuser";
    t::ConfigureSpooler(d);
  }

  void TearDown() override {
    printer_->HoldJobEnds(false);
    // A deleted job whose end the printer never reported holds its
    // EndDocPort, and with it the world's reset: the printer reports it now.
    if (!t::AwaitDespooled(0)) printer_->QueueReply(lmtest::JobBlock({"RESULT=HOST_CANCELED"}));
    SpoolerMonitorTest::TearDown();
    EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 0u);
    EXPECT_EQ(FakeStatusMonitor::OpenManagers(), 0u);
    EXPECT_EQ(t::RefusedDestinationCount(), refused_) << "a packet left loopback";
    FakeStatusMonitor::Uninstall();
  }

  // The job cut into WritePrinter calls of at most `piece` bytes.
  static std::vector<std::string> Pieces(const std::string& stream, std::size_t piece) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < stream.size(); at += piece) out.push_back(stream.substr(at, piece));
    return out;
  }

  std::string JobBytes(DWORD job) const {
    for (const testsupport::PortDocument& doc : printer_->Documents()) {
      if (doc.jobId == job) return std::string(doc.bytes.begin(), doc.bytes.end());
    }
    return "(no document)";
  }

  std::shared_ptr<testsupport::ScriptedPrinter> printer_;
  std::size_t refused_ = 0;
};

TEST_F(MonitorJobScenarioTest, AUsbJobIsFramedReportedAndReleasedOnlyAfterThePrinterReportsItsEnd) {
  printer_->HoldJobEnds(true);
  const std::string stream = lmtest::DriverJob(kScenarioId, 2000);
  const DWORD job = PrintRaw(Pieces(stream, 1000));
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(t::ModuleUseCount(u"kestlmb.dll"), 1u);

  // Header, data and trailer at the printer, the driver's UEL given way to the monitor's.
  const std::string bytes = JobBytes(job);
  EXPECT_EQ(bytes, lmtest::kUel + lmtest::kOwnStatusLines + "@PJL JOB NAME=\"" + kScenarioId + "\"\r\n" +
                       stream.substr(lmtest::kUel.size()) + "@PJL EOJ NAME=\"" + kScenarioId + "\"\r\n" +
                       lmtest::kUel);
  const pclxl::Job decoded = pclxl::DecodeJob(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(decoded.ok) << decoded.error << " at " << decoded.errorOffset;

  // The printer's START reached the application; the spooler's job waits.
  ASSERT_TRUE(lmtest::Eventually([&] { return !ScenarioPushedJobs(u"P1").empty(); }));
  EXPECT_EQ(ScenarioPushedJobs(u"P1"), (std::vector<DWORD>{job}));
  Sleep(12000);  // four poller cycles
  EXPECT_EQ(ScenarioEjectMarks(job), 0u) << "released before the printer reported the job's end";
  EXPECT_EQ(ScenarioPushedJobs(u"P1"), (std::vector<DWORD>{job}));

  // The printer reports the end: the job is released once and the record ends.
  const std::size_t before = t::SetJobCalls().size();
  printer_->HoldJobEnds(false);
  ASSERT_TRUE(lmtest::Eventually([&] { return ScenarioEjectMarks(job) > 0; }));
  EXPECT_EQ(ScenarioEjectMarks(job), 1u);
  for (std::size_t i = 0; i < before; ++i) EXPECT_NE(t::SetJobCalls()[i].jobId, job);
  EXPECT_TRUE(lmtest::Eventually([&] { return ScenarioPushedJobs(u"P1") == std::vector<DWORD>{job, 0}; }));
  EXPECT_EQ(printer_->PendingReplies(), "");
  const auto jobs = t::SpoolerJobs(u"P1");
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].lastPageEjected, 1u);
}

TEST_F(MonitorJobScenarioTest, AJobDeletedHalfwayIsDiscardedThePortResetAndEndDocPortWaitsForThePrinter) {
  // The printer takes up to 32 writes of 512 bytes and then goes busy.
  printer_->TakeUpTo(0);
  printer_->TakePlan(std::vector<DWORD>(32, 512));
  const std::string stream = lmtest::DriverJob(kScenarioId, 100000);
  const DWORD job = PrintRaw(Pieces(stream, 4096));
  // Deleted once the printer has some of it.
  ASSERT_TRUE(lmtest::Eventually([&] { return printer_->BytesTaken() >= 8192; }));
  EXPECT_FALSE(ScenarioCancelReported(u"P1"));
  ASSERT_TRUE(t::SetSpoolerJobStatus(job, JOB_STATUS_DELETING));
  // EndDocPort resets the port: the job's status says it is being cancelled.
  ASSERT_TRUE(lmtest::Eventually([&] { return ScenarioCancelReported(u"P1"); })) << "the port was not reset";

  // EndDocPort waits, in rounds of 4,000 ms, for the printer's end report.
  EXPECT_FALSE(t::AwaitDespooled(1000)) << "EndDocPort returned before the printer reported the job's end";
  const std::uint64_t taken = printer_->BytesTaken();
  EXPECT_LT(taken, stream.size()) << "the deleted job's rest was discarded, not sent";
  EXPECT_EQ(JobBytes(job).find("@PJL EOJ"), std::string::npos) << "a cancelled job gets no trailer";

  printer_->QueueReply(lmtest::JobBlock({"RESULT=HOST_CANCELED"}));
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(printer_->BytesTaken(), taken);
  EXPECT_TRUE(lmtest::Eventually([&] { return printer_->PendingReplies().empty(); }));
}

}  // namespace
