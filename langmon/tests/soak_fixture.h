// The soak's world: four busy ports of the fake port monitor (USB001,
// ZQUSB001, COM1 and a Standard TCP/IP port reached over loopback TCP), two
// printers of the monitor's own driver on each, all linked to the
// status-monitor application; the fake SNMP agent answering the TCP
// printer's identifier and its job table, the TCP printer's raw port on
// loopback, 161 and 9100 remapped to them; and the jobs, made from a seed,
// that a port's spooler thread sends and the checks read back.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "fake_snmp_agent.h"
#include "link_fixture.h"
#include "raw_port_listener.h"
#include "tcp_port_fixture.h"
#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "network/lm_network.h"

namespace lmtest {

// How many times fast the layer's clock runs while the jobs go through: fast
// enough that the poller's and the monitor's waits go by, slow enough that
// the poller does not ask the printers far more often than a real one would.
constexpr DWORD kSoakClockSpeed = 20;

// How a port frames a job at its printer.
enum class SoakFraming { kOwnHeaderAndTrailer, kPassThrough, kDriverUelDropped };

struct SoakPort {
  std::u16string name;
  std::u16string monitor;
  std::u16string description;
  SoakFraming framing;
  std::u16string printers[2];
};

inline const std::vector<SoakPort>& SoakPorts() {
  static const std::vector<SoakPort> ports = {
      {u"USB001", u"USB Monitor", u"Virtual printer port for USB", SoakFraming::kOwnHeaderAndTrailer,
       {u"Soak USB A", u"Soak USB B"}},
      {u"ZQUSB001", u"USB Monitor", u"Virtual printer port for USB", SoakFraming::kOwnHeaderAndTrailer,
       {u"Soak ZQUSB A", u"Soak ZQUSB B"}},
      {u"COM1", u"Local Port", u"Local Port", SoakFraming::kPassThrough, {u"Soak COM A", u"Soak COM B"}},
      {u"IP_127.0.0.1", u"TCPMON.DLL", u"Standard TCP/IP Port", SoakFraming::kDriverUelDropped,
       {u"Soak TCP A", u"Soak TCP B"}},
  };
  return ports;
}

// One job of the soak: its printer, its identifier (24 characters, the
// length the monitor's trailer is sized for) and the seed of its data.
struct SoakJob {
  std::size_t port = 0;
  std::size_t index = 0;
  std::u16string printer;
  std::string id;
  std::size_t bytes = 0;  // data bytes of its comments, before framing
  std::uint64_t seed = 0;
  DWORD spoolerJob = 0;
  std::size_t marksBeforeEnd = 0;  // SetJobW calls made before its EndDocPort
};

// Marks every data chunk of every job, so that data outside a job's frame shows.
inline const std::string kSoakDataMark = "SOAKDATA";

// The driver's stream of a job: its UEL, the JOBATTR line with the job's
// identifier, the PCL XL language line, and one session of Comment operators
// whose data are numbered chunks of seeded letters.
inline std::string SoakDriverStream(const SoakJob& job) {
  std::string out = DriverJobLines(job.id) + PclXlSessionStart();
  std::mt19937_64 letters(job.seed);
  constexpr std::size_t kChunk = 4096;
  std::size_t left = job.bytes;
  char head[64];
  for (std::size_t chunk = 0; left > 0; ++chunk) {
    const std::size_t size = left < kChunk ? left : kChunk;
    std::string data;
    data.reserve(size);
    std::snprintf(head, sizeof head, "%s j=%s c=%06zu ", kSoakDataMark.c_str(), job.id.c_str(), chunk);
    data = head;
    while (data.size() < size) data.push_back(static_cast<char>('a' + letters() % 26));
    data.resize(size);
    // ubyte_array of a uint16 length, attribute CommentData, operator Comment.
    out.push_back('\xC8');
    out.push_back('\xC1');
    out.push_back(static_cast<char>(size & 0xFF));
    out.push_back(static_cast<char>(size >> 8));
    out += data;
    out += "\xF8\x81\x47";
    left -= size;
  }
  out.push_back('\x42');  // EndSession
  out += kUel;
  return out;
}

// What the printer must receive for the job on a port of that framing.
inline std::string SoakFramedJob(const SoakJob& job, SoakFraming framing) {
  const std::string stream = SoakDriverStream(job);
  switch (framing) {
    case SoakFraming::kPassThrough:
      return stream;
    case SoakFraming::kDriverUelDropped:
      return stream.substr(kUel.size());
    case SoakFraming::kOwnHeaderAndTrailer:
      break;
  }
  return kUel + kOwnStatusLines + "@PJL JOB NAME=\"" + job.id + "\"\r\n" + stream.substr(kUel.size()) +
         "@PJL EOJ NAME=\"" + job.id + "\"\r\n" + kUel;
}

// The job table of the TCP printer: a row names a job by its identifier
// (column 3) and gives its state (column 9; 17 printed), as agent lines.
inline std::vector<std::string> SoakJobTableRow(std::size_t row, const std::string& id) {
  const std::string table = "1.3.6.1.4.1.64001.8.59.6.1.1.";
  return {table + "3." + std::to_string(row) + " STRING " + id,
          table + "9." + std::to_string(row) + " INTEGER 17"};
}

class SoakTest : public LinkTest {
 protected:
  void SetUp() override {
    blocks_ = platform::testing::LiveHeapBlockCount();
    LinkTest::SetUp();
    refused_ = platform::testing::RefusedDestinationCount();
    ConfigureSoakWorld();
    testsupport::FakePortMonitor::RegisterModule(u"tcpmon.dll");
    // The soak runs the layer's clock fast; the TCP port's limit on a printer
    // that takes nothing stays 45 s of real time, which a busy machine's
    // delays never reach.
    testsupport::FakePortMonitor::ReachOverTcp(TcpPort().name, "127.0.0.1", 45000u * kSoakClockSpeed);
    snmp_fake::AgentSettings settings;
    settings.community = "harbor";
    settings.table = std::string(kDeviceIdOid) + " STRING " + OwnModelIdentifier() + "\n";
    agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
    // The TCP port's printer is a faulty one: every fifth answer carries
    // values of another type (a text for a number and back) and every seventh
    // answers another request, as if the reply were lost. Reads fail and are
    // asked again; no job may be lost for it.
    agent_->SetRewrite([count = std::make_shared<std::atomic<int>>(0)](const snmp_wire::Message&,
                                                                       snmp_wire::Message& reply) {
      const int n = ++*count;
      if (n % 5 == 0) {
        for (snmp_wire::Binding& binding : reply.bindings)
          binding.value = !binding.value.empty() && binding.value[0] == 0x04 ? snmp_wire::Integer(17)
                                                                               : snmp_wire::OctetString("x");
      } else if (n % 7 == 0) {
        reply.requestId += 1000;
      }
    });
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
    listener_ = std::make_unique<testsupport::RawPortListener>(PrinterOn(TcpPort().name));
    ASSERT_TRUE(listener_->Start(testsupport::RawPortListener::Mode::kAnswerAndStayOpen));
    platform::testing::RemapPort(LM_RAW_TCP_PORT, listener_->Port());
  }

  void TearDown() override {
    // Closing ports waits for their notification threads: the clock slows
    // down again so that a busy machine ends them in time.
    platform::testing::SetClockSpeed(20);
    for (HANDLE h : open_) {
      auto* record = static_cast<PortRecord*>(h);
      LM_LockEnter(record);
      LM_DropJobQueue(record, FALSE);  // only a failed run leaves jobs queued
      LM_LockLeave(record);
    }
    LinkTest::TearDown();
    if (listener_) listener_->Stop();
    if (agent_) agent_->Stop();
    platform::testing::ClearPortRemaps();
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), refused_) << "a packet left loopback";
    EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks_) << "a heap block of the run remains";
  }

  static const SoakPort& TcpPort() { return SoakPorts().back(); }

  // The four ports, two printers of the own driver on each, seen as
  // Windows XP sees them (the TCP port by its key under the Standard TCP/IP
  // port monitor's, which ReachOverTcp writes).
  static void ConfigureSoakWorld() {
    namespace t = platform::testing;
    t::SpoolerDescription d;
    d.monitors.push_back({u"TCPMON.DLL", u"tcpmon.dll"});
    t::SpoolerDriver driver;
    driver.name = u"ZQ Lumora M5530 PCL 6";
    d.drivers.push_back(driver);
    for (const SoakPort& port : SoakPorts()) {
      d.ports.push_back({port.name, port.monitor, port.description, PORT_TYPE_WRITE | PORT_TYPE_READ});
      for (const std::u16string& name : port.printers) {
        t::SpoolerPrinter printer;
        printer.name = name;
        printer.port = port.name;
        printer.driver = driver.name;
        printer.attributes = PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_ENABLE_BIDI;
        d.printers.push_back(printer);
        Known(name, port.name);
      }
    }
    d.userName = u"kestuser";
    t::ConfigureSpooler(d);
  }

  std::unique_ptr<snmp_fake::FakeSnmpAgent> agent_;
  std::unique_ptr<testsupport::RawPortListener> listener_;

 private:
  std::size_t refused_ = 0;
  std::size_t blocks_ = 0;
};

}  // namespace lmtest
