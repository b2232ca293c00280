// Whole jobs through StartDocPort, WritePort and EndDocPort on printers the
// monitor identifies itself: the USB job framed by the monitor's header and
// trailer, the same job over loopback TCP on a Standard TCP/IP port to the
// printer simulator (also while the status poller reads the printer's job
// table), and a USB job held by flow control until the printer reports room.
// What reaches the printer is read back with the test decoder's job reader.
#include <pclxl_decoder.h>

#include <span>

#include <printer_sim.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "snmp_tools.h"
#include "tcp_port_fixture.h"
#include "network/lm_network.h"
#include "ports/lm_ports.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// The trailer of a job with a short identifier: zero bytes fill it to 51.
std::string WjTrailer(const std::string& id) {
  std::string trailer = "@PJL EOJ NAME=\"" + id + "\"\r\n" + kUel;
  trailer.resize(51, '\0');
  return trailer;
}

// The bytes of the job's own document at the printer.
std::string WjJobBytes(const testsupport::ScriptedPrinter& printer, DWORD jobId) {
  for (const testsupport::PortDocument& doc : printer.Documents()) {
    if (doc.jobId == jobId) return std::string(doc.bytes.begin(), doc.bytes.end());
  }
  return "(no document)";
}

// The job as the decoder reads it: its PJL lines in order and one stream of
// a session; fails the test when the job does not read.
std::vector<std::string> WjPjlLines(const std::string& bytes) {
  const pclxl::Job job = pclxl::DecodeJob(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(job.ok) << job.error << " at " << job.errorOffset;
  EXPECT_EQ(job.streams.size(), 1u);
  const auto ops = job.Operators();
  EXPECT_GE(ops.size(), 2u);
  if (ops.size() >= 2) {
    EXPECT_EQ(ops.front()->name, "BeginSession");
    EXPECT_EQ(ops.back()->name, "EndSession");
  }
  std::vector<std::string> lines;
  for (const pclxl::TextLine& line : job.pjl) lines.push_back(line.text);
  return lines;
}

BOOL WjStartDoc(PortRecord* record, const SpoolerText& printer, DWORD jobId) {
  SpoolerText doc = u"Doc", name = printer, type = u"RAW";
  DOC_INFO_1W info{doc.data(), nullptr, type.data()};
  return LM_StartDocPort(record, name.data(), jobId, 1, reinterpret_cast<LPBYTE>(&info));
}

// The printer simulator on loopback, keeping its jobs in `jobs`, started and
// answering on the Standard TCP/IP port's raw port; null when it cannot listen.
// `conditions` happen to every job it takes.
std::unique_ptr<printer_sim::Printer> WjStartSimulator(const snmp_fake::TempFolder& jobs,
                                                       std::vector<printer_sim::Condition> conditions = {}) {
  printer_sim::Settings settings;
  settings.jobsFolder = jobs.path().string();
  settings.conditions = std::move(conditions);
  auto printer = std::make_unique<printer_sim::Printer>(settings);
  if (!printer->Start()) {
    ADD_FAILURE() << printer->Error();
    return nullptr;
  }
  t::RemapPort(LM_RAW_TCP_PORT, printer->Port());
  return printer;
}

TEST_F(TcpPortTest, AUsbJobIsFramedByTheOwnHeaderAndTheFiftyOneByteTrailer) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  ASSERT_TRUE(WjStartDoc(record, u"P1", job));
  // The printer's identifier names the monitor's own model.
  EXPECT_NE(record->state & LM_STATE_IDENTIFIED, 0u);
  EXPECT_NE(record->state & LM_STATE_HEADER_PENDING, 0u);
  const std::string stream = DriverJob("DRV42");
  DWORD written = 0;
  ASSERT_TRUE(Write(record, stream, &written));
  EXPECT_EQ(written, 9u);  // the driver's UEL gives way to the monitor's
  ASSERT_TRUE(Write(record, stream.substr(9), &written));
  EXPECT_EQ(written, stream.size() - 9);
  ASSERT_TRUE(LM_EndDocPort(record));

  const std::string bytes = WjJobBytes(*printer, job);
  EXPECT_EQ(bytes,
            kUel + kOwnStatusLines + "@PJL JOB NAME=\"DRV42\"\r\n" + stream.substr(9) + WjTrailer("DRV42"));
  const std::vector<std::string> lines = WjPjlLines(bytes);
  const std::vector<std::string> expected = {
      kUel + "@PJL USTATUS DEVICE=ON", "@PJL USTATUS JOB=ON",
      "@PJL USTATUS PAGE=ON",          "@PJL INFO STATUS",
      "@PJL JOB NAME=\"DRV42\"",       "@PJL SET JOBATTR=\"@JCID=DRV42\"",
      "@PJL ENTER LANGUAGE=PCLXL"};
  ASSERT_GE(lines.size(), expected.size() + 2);
  EXPECT_EQ(
      std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(expected.size())),
      expected);
  EXPECT_EQ(lines[lines.size() - 2], kUel + "@PJL EOJ NAME=\"DRV42\"");
  EXPECT_EQ(record->state & LM_STATE_JOB_RUNNING, 0u);
}

TEST_F(TcpPortTest, OnAStandardTcpIpPortTheSameJobCrossesLoopbackTcpWithoutHeaderOrTrailer) {
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::ReachOverTcp(kTcpPort, "127.0.0.1");
  ServeIdentifier(OwnModelIdentifier());
  auto printer = PrinterOn(kTcpPort);
  snmp_fake::TempFolder jobs;
  const std::unique_ptr<printer_sim::Printer> network = WjStartSimulator(jobs);
  ASSERT_NE(network, nullptr);
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolDocument(kTcpPrinter, u"Doc");
  ASSERT_TRUE(WjStartDoc(record, kTcpPrinter, job));
  EXPECT_NE(record->state & LM_STATE_IDENTIFIED, 0u);  // by SNMP
  const std::string stream = DriverJob("DRV42");
  DWORD written = 0;
  ASSERT_TRUE(Write(record, stream, &written));
  EXPECT_EQ(written, 9u);
  ASSERT_TRUE(Write(record, stream.substr(9), &written));
  EXPECT_EQ(written, stream.size() - 9);
  ASSERT_TRUE(LM_EndDocPort(record));

  // The driver identified the job: no header; no trailer on this port.
  const auto received = network->WaitForJob(1, std::chrono::seconds(60));
  ASSERT_TRUE(received) << "the job never reached the printer";
  const std::string bytes = network->JobBytes(1);
  EXPECT_EQ(bytes, stream.substr(9)) << "every byte crossed the connection";
  EXPECT_EQ(received->name, "DRV42") << "the printer knows the job by the driver's identifier";
  EXPECT_EQ(network->Connections(), 1u);
  const std::vector<std::string> lines = WjPjlLines(bytes);
  EXPECT_EQ(lines, (std::vector<std::string>{"@PJL SET JOBATTR=\"@JCID=DRV42\"", "@PJL ENTER LANGUAGE=PCLXL",
                                             kUel}));
  EXPECT_TRUE(printer->ControlCodes().empty()) << "the identifier came by SNMP";
}

// A printer that closes the connection part-way through took only part of
// the job: the job's end at the monitor fails as the port below failed it,
// where before the spooler was told the job printed.
TEST_F(TcpPortTest, AJobThePrinterCutShortFailsAtTheMonitorAsItFailedAtThePort) {
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::ReachOverTcp(kTcpPort, "127.0.0.1");
  ServeIdentifier(OwnModelIdentifier());
  snmp_fake::TempFolder jobs;
  const std::unique_ptr<printer_sim::Printer> network =
      WjStartSimulator(jobs, {printer_sim::Condition{printer_sim::Event::kClose, 200, 0}});
  ASSERT_NE(network, nullptr);
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  const DWORD job = SpoolDocument(kTcpPrinter, u"Doc");
  ASSERT_TRUE(WjStartDoc(record, kTcpPrinter, job));
  std::string stream = DriverJob("CUT1");
  // Far more than the 200 bytes the printer takes before it closes.
  stream.insert(stream.size() - kUel.size(), std::string(40000, ' '));
  DWORD written = 0;
  const BOOL wrote = Write(record, stream, &written) && Write(record, stream.substr(written), &written);
  const BOOL ended = LM_EndDocPort(record);
  const DWORD error = GetLastError();
  EXPECT_TRUE(!wrote || !ended) << "the job was reported delivered";
  if (wrote) {
    EXPECT_FALSE(ended);
    EXPECT_NE(error, static_cast<DWORD>(ERROR_SUCCESS)) << "the failed end names an error";
  }
  const auto received = network->WaitForJob(1, std::chrono::seconds(10));
  ASSERT_TRUE(received);
  EXPECT_LT(received->bytes, stream.size() - 9);
  EXPECT_EQ(record->state & LM_STATE_JOB_RUNNING, 0u) << "the job's clean-up still ran";
}

// Whether the printing-job row holds a job whose end is named.
bool WjEndNamed(PortRecord* record) {
  LM_LockEnter(record);
  const StatusVariable* row = LM_FindVariableNoAlloc("PrintingJobInfo2", record->statusValues, record);
  const bool ended = row != nullptr && row->data != nullptr && (row->flags & LM_JOB_ENDED) != 0;
  LM_LockLeave(record);
  return ended;
}

// Cuts the status poller's wait short: its next cycle starts now.
void WjWakePoller(PortRecord* record) {
  LM_LockEnter(record);
  if (record->pollerWake != nullptr) SetEvent(record->pollerWake);
  LM_LockLeave(record);
}

// The status poller reads the printer's job table while the job goes out;
// having named the job's end it pauses, and the job's writes go on meanwhile:
// the cycle asks the printer's agent, never the port. The clock runs at a
// fiftieth of its speed, so the pause of 100 ms lasts five seconds: a write
// held through it waits that long, while a machine busy with other work
// delays a write by far less than half of it. No application watches the
// printer, so no push pauses under the port lock either.
TEST_F(TcpPortTest, TheJobsWritesGoOnWhileThePollerPausesAfterNamingItsEnd) {
  using std::chrono::milliseconds;
  using std::chrono::steady_clock;
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::ReachOverTcp(kTcpPort, "127.0.0.1");
  snmp_fake::TempFolder jobs;
  const std::unique_ptr<printer_sim::Printer> network = WjStartSimulator(jobs);
  ASSERT_NE(network, nullptr);
  // The simulator answers the identifier and its job table by SNMP.
  t::RemapPort(LM_SNMP_PORT, network->Port());
  constexpr double kClockSpeed = 0.02;
  t::SetClockSpeed(kClockSpeed);
  const milliseconds pause(static_cast<std::int64_t>(100 / kClockSpeed));
  PortRecord* record = Open(kTcpPort, kTcpPrinter);
  ASSERT_NE(record, nullptr);
  Attach(record, kTcpPrinter, OwnModelHigh(), false);
  const DWORD job = SpoolDocument(kTcpPrinter, u"Doc");
  ASSERT_TRUE(WjStartDoc(record, kTcpPrinter, job));
  const std::string start = DriverJobLines("0300000000E2E2E200000001") + PclXlSessionStart();
  DWORD written = 0;
  ASSERT_TRUE(Write(record, start, &written));
  ASSERT_EQ(written, 9u);
  ASSERT_TRUE(Write(record, start.substr(9), &written));
  ASSERT_EQ(written, start.size() - 9);
  std::string sent = start.substr(9);  // the driver's UEL gives way to nothing on this port

  // The session grows by PushGS/PopGS pairs, each write timed, until the
  // pause after the named end has surely passed.
  steady_clock::duration longest{};
  std::optional<steady_clock::time_point> named;
  const steady_clock::time_point deadline = steady_clock::now() + std::chrono::seconds(90);
  while (steady_clock::now() < deadline && (!named || steady_clock::now() - *named < pause + pause / 2)) {
    WjWakePoller(record);
    const steady_clock::time_point asked = steady_clock::now();
    ASSERT_TRUE(Write(record, "\x61\x60", &written));
    ASSERT_EQ(written, 2u);
    sent += "\x61\x60";
    const bool ended = WjEndNamed(record);
    longest = std::max(longest, steady_clock::now() - asked);
    if (ended && !named) named = steady_clock::now();
  }
  ASSERT_TRUE(named) << "the poller never named the job's end";
  EXPECT_LT(longest, pause / 2) << "a write waited through the poller's pause";
  const std::string end = "\x42" + kUel;
  ASSERT_TRUE(Write(record, end, &written));
  sent += end;
  ASSERT_TRUE(LM_EndDocPort(record));
  ASSERT_TRUE(network->WaitForJob(1, std::chrono::seconds(30))) << "the job never reached the printer";
  EXPECT_EQ(network->JobBytes(1), sent) << "every write reached the printer, in order";
}

TEST_F(TcpPortTest, FlowControlHoldsAUsbJobUntilThePrintersRecordReportsRoom) {
  ASSERT_TRUE(
      t::SeedRegistry("[HKLM\\SOFTWARE\\Corvane\\Tallyview-AP\\Printers]\n\"MyPortMode\"=dword:0x2\n"));
  auto printer = PrinterOn(u"USB001");
  // Blocks of 2 KB; without a linked printer the threshold is 5 blocks.
  auto reportFree = [&](BYTE blocks) {
    Fields fields;
    fields.statusCode = 0x0F02;
    fields.bufferUnitKb = 2;
    fields.freeUnits = blocks;
    printer->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields));
  };
  reportFree(1);
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  // The port-busy mutex held by the test's thread keeps the status poller
  // from reading records (and counting free blocks down) between the writes.
  ASSERT_EQ(WaitForSingleObject(record->busyMutex, 0), WAIT_OBJECT_0);
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  ASSERT_TRUE(WjStartDoc(record, u"P1", job));
  EXPECT_EQ(record->portMode, 2u);
  EXPECT_EQ(record->freeBlocks, 1u);
  // 5,000 pairs: the stream is larger than the 10 KB the printer reports.
  const std::string stream = DriverJob("DRV42", 5000);
  DWORD written = 99;

  // One free block: nothing goes, the header included, and each write reports 0.
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(Write(record, stream, &written));
    EXPECT_EQ(written, 0u);
  }
  EXPECT_EQ(WjJobBytes(*printer, job), "");

  // The printer reports room: the header goes and the driver's UEL is dropped.
  reportFree(5);
  ASSERT_TRUE(Write(record, stream, &written));
  EXPECT_EQ(written, 9u);
  std::size_t sent = 9;
  int held = 0;
  // The rest goes in paced pieces; once the reported room is used up the
  // record is read again, and a record of one free block holds the job.
  for (int round = 0; sent < stream.size() && round < 100; ++round) {
    ASSERT_TRUE(Write(record, stream.substr(sent), &written));
    EXPECT_LE(written, 4096u);
    if (written == 0) {
      ++held;
      EXPECT_EQ(record->freeBlocks, 1u);
      reportFree(5);
    } else if (held == 0) {
      reportFree(1);  // the next record the monitor reads has one free block
    }
    sent += written;
  }
  EXPECT_EQ(sent, stream.size());
  EXPECT_GE(held, 1);
  reportFree(5);
  ASSERT_TRUE(LM_EndDocPort(record));
  EXPECT_EQ(record->portMode & LM_MODE_FLOW_CONTROL, 0u);
  const std::string bytes = WjJobBytes(*printer, job);
  EXPECT_EQ(bytes,
            kUel + kOwnStatusLines + "@PJL JOB NAME=\"DRV42\"\r\n" + stream.substr(9) + WjTrailer("DRV42"));
  WjPjlLines(bytes);
  ReleaseMutex(record->busyMutex);
}

}  // namespace
}  // namespace lmtest
