// The soak: four busy ports with the status poller running, each fed by a
// spooler thread of its own, whose printers take seeded random short writes,
// go busy for a while and hand their replies out in pieces, while another
// thread asks printer data of every port. Every job must reach its printer
// whole, in order and framed once; every spooler job must be marked ejected,
// none before its EndDocPort; nothing may stay pending; and no thread, handle
// or heap block may remain.
//
// The bounded form (CI) runs six 4 MB jobs per port with the clock at speed
// 20 and prints its MB/s. KEST_SOAK=long runs the long form (a hundred jobs
// per port of up to 32 MB, checked and forgotten in batches); KEST_SOAK_SEED
// repeats a run's seed, which every run prints.
#include <pclxl_decoder.h>

#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <span>
#include <thread>

#include "soak_fixture.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"
#include "requests/lm_requests.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

struct SoakPlan {
  std::size_t jobsPerPort = 6;
  std::size_t minBytes = 4u << 20;
  std::size_t maxBytes = 4u << 20;
  std::size_t batch = 6;  // jobs sent before the port's printer is checked and forgotten
};

SoakPlan PlanFromEnvironment() {
  SoakPlan plan;
  const char* form = std::getenv("KEST_SOAK");
  if (form != nullptr && std::string(form) == "long") {
    plan.jobsPerPort = 100;
    plan.minBytes = 1u << 20;
    plan.maxBytes = 32u << 20;
    plan.batch = 2;  // at most 64 MB per port kept for the check
  }
  return plan;
}

std::uint64_t SeedFromEnvironment() {
  const char* text = std::getenv("KEST_SOAK_SEED");
  if (text != nullptr && *text != 0) return std::strtoull(text, nullptr, 0);
  return std::random_device{}() ^ (static_cast<std::uint64_t>(std::random_device{}()) << 32);
}

// Waits (real time, at most `seconds`) until `done` holds.
bool SoakAwait(const std::function<bool()>& done, int seconds) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The eject marks the spooler received for a job, at their places in the
// list of SetJobW calls.
std::vector<std::size_t> EjectMarksOf(const std::vector<t::SetJobCall>& calls, DWORD job) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    if (calls[i].jobId == job && calls[i].command == JOB_CONTROL_LAST_PAGE_EJECTED) at.push_back(i);
  }
  return at;
}

class SoakRun {
 public:
  SoakRun(std::vector<PortRecord*> records, snmp_fake::FakeSnmpAgent& agent, testsupport::RawPortListener& listener,
          SoakPlan plan, std::uint64_t seed)
      : records_(std::move(records)), agent_(agent), listener_(listener), plan_(plan), seed_(seed) {}

  // Runs every port's spooler thread and the asking thread; the data bytes sent.
  std::uint64_t Run() {
    std::vector<std::thread> ports;
    std::thread asker([this] { Ask(); });
    for (std::size_t p = 0; p < records_.size(); ++p) ports.emplace_back([this, p] { Spool(p); });
    for (std::thread& thread : ports) thread.join();
    stop_ = true;
    asker.join();
    EXPECT_GT(asked_.load(), 0u);
    for (HANDLE h : spoolers_) {
      EndDocPrinter(h);
      ClosePrinter(h);
    }
    return sent_.load();
  }

 private:
  // A port's spooler: its jobs in batches, each batch checked at the
  // printer once the port has settled, then forgotten.
  void Spool(std::size_t p) {
    const SoakPort& port = SoakPorts()[p];
    std::mt19937_64 rng(seed_ * 31 + p);
    std::vector<SoakJob> batch;
    for (std::size_t j = 0; j < plan_.jobsPerPort; ++j) {
      SoakJob job;
      job.port = p;
      job.index = j;
      job.printer = port.printers[j % 2];
      // 24 characters: the length the monitor's trailer is sized for.
      char id[64];
      std::snprintf(id, sizeof id, "SOAK%02zuJ%05zuR%011" PRIu64, p % 100, j % 100000,
                    static_cast<std::uint64_t>(rng() % 100000000000u));
      job.id = id;
      job.bytes = plan_.minBytes + (plan_.maxBytes > plan_.minBytes ? rng() % (plan_.maxBytes - plan_.minBytes) : 0);
      job.seed = rng();
      if (!SendJob(p, job, rng)) return;
      batch.push_back(job);
      if (batch.size() == plan_.batch || j + 1 == plan_.jobsPerPort) {
        CheckBatch(p, batch);
        batch.clear();
      }
    }
  }

  // Offers the job to the monitor as the spooler does: StartDocPort (again
  // while the port is busy), pieces of random size with the rest of a piece
  // offered again, EndDocPort.
  bool SendJob(std::size_t p, SoakJob& job, std::mt19937_64& rng) {
    const SoakPort& port = SoakPorts()[p];
    PortRecord* record = records_[p];
    auto printer = testsupport::FakePortMonitor::Printer(port.name);
    HANDLE spooler = nullptr;
    std::u16string name = job.printer;
    EXPECT_TRUE(OpenPrinterW(name.data(), &spooler, nullptr));
    WCHAR doc[] = u"Soak";
    DOC_INFO_1W spooled{doc, nullptr, nullptr};
    job.spoolerJob = StartDocPrinterW(spooler, 1, reinterpret_cast<LPBYTE>(&spooled));
    {
      std::lock_guard<std::mutex> guard(lock_);
      spoolers_.push_back(spooler);
    }
    const std::uint64_t takenBefore = printer->BytesTaken();
    WCHAR type[] = u"RAW";
    DOC_INFO_1W info{doc, nullptr, type};
    BOOL started = FALSE;
    for (int attempt = 0; attempt < 600 && !started; ++attempt) {
      started = LM_StartDocPort(record, name.data(), job.spoolerJob, 1, reinterpret_cast<LPBYTE>(&info));
      if (!started) Sleep(100);
    }
    EXPECT_TRUE(started) << Where(job) << " error " << GetLastError();
    if (!started) return false;
    const std::string stream = SoakDriverStream(job);
    const bool scripted = port.framing != SoakFraming::kDriverUelDropped;
    std::size_t offset = 0;
    bool first = true;
    while (offset < stream.size()) {
      if (scripted) Script(*printer, rng);
      // The first buffer holds the driver's header lines, as the spooler's would.
      std::size_t piece = first ? 300 + rng() % 4000 : 1 + rng() % 65536;
      if (piece > stream.size() - offset) piece = stream.size() - offset;
      std::vector<BYTE> bytes(stream.begin() + static_cast<std::ptrdiff_t>(offset),
                              stream.begin() + static_cast<std::ptrdiff_t>(offset + piece));
      DWORD written = 0;
      if (!LM_WritePort(record, bytes.data(), static_cast<DWORD>(bytes.size()), &written)) {
        ADD_FAILURE() << Where(job) << " WritePort failed with " << GetLastError() << " at " << offset;
        break;
      }
      if (written == 0) {
        Sleep(10);
        continue;
      }
      first = false;
      offset += written < piece ? written : piece;
    }
    if (scripted) {
      printer->TakePlan({});
      printer->TakeUpTo(testsupport::ScriptedPrinter::kAll);
    }
    job.marksBeforeEnd = t::SetJobCalls().size();
    EXPECT_TRUE(LM_EndDocPort(record)) << Where(job);
    sent_ += job.bytes;
    if (port.framing == SoakFraming::kDriverUelDropped) {
      // The fake port monitor's end of a connection waits for the printer at
      // the layer's clock, so its raw port may still be reading the job;
      // once it has, its job table reports the job printed.
      const std::uint64_t whole = takenBefore + stream.size() - kUel.size();
      EXPECT_TRUE(SoakAwait([&] { return printer->BytesTaken() >= whole; }, 120)) << Where(job);
      for (const std::string& line : SoakJobTableRow(1 + job.index % 8, job.id))
        EXPECT_TRUE(agent_.SetEntry(line)) << line;
    }
    return true;
  }

  // The printer's next writes take random short counts, now and then none
  // for a while (busy); its next replies come in random pieces.
  static void Script(testsupport::ScriptedPrinter& printer, std::mt19937_64& rng) {
    std::vector<DWORD> takes;
    const bool busy = rng() % 16 == 0;
    for (int i = 0; i < 8; ++i) {
      if (busy && i < 4) {
        takes.push_back(0);
      } else {
        const int kind = static_cast<int>(rng() % 4);
        takes.push_back(kind == 0 ? 1 + static_cast<DWORD>(rng() % 16) : 1 + static_cast<DWORD>(rng() % 16384));
      }
    }
    printer.TakePlan(takes);
    std::vector<DWORD> splits;
    for (int i = 0; i < 16; ++i) splits.push_back(1 + static_cast<DWORD>(rng() % 40));
    printer.ReadPlan(splits);
  }

  // The port has settled: every job of the batch marked ejected, nothing
  // queued, printing or pending, and the printer's replies all read.
  bool Settled(std::size_t p, const std::vector<SoakJob>& batch) {
    PortRecord* record = records_[p];
    LM_LockEnter(record);
    const bool idle = record->queueHead == nullptr && record->printedJobs == nullptr && record->pendingLength == 0 &&
                      !(record->state & LM_STATE_JOB_RUNNING);
    LM_LockLeave(record);
    if (!idle) return false;
    if (SoakPorts()[p].framing == SoakFraming::kOwnHeaderAndTrailer &&
        !testsupport::FakePortMonitor::Printer(SoakPorts()[p].name)->PendingReplies().empty())
      return false;
    const std::vector<t::SetJobCall> calls = t::SetJobCalls();
    for (const SoakJob& job : batch) {
      if (EjectMarksOf(calls, job.spoolerJob).empty()) return false;
    }
    return true;
  }

  void CheckBatch(std::size_t p, const std::vector<SoakJob>& batch) {
    const SoakPort& port = SoakPorts()[p];
    EXPECT_TRUE(SoakAwait([&] { return Settled(p, batch); }, 180)) << Describe(p, batch);
    const std::vector<t::SetJobCall> calls = t::SetJobCalls();
    for (const SoakJob& job : batch) {
      const std::vector<std::size_t> marks = EjectMarksOf(calls, job.spoolerJob);
      EXPECT_FALSE(marks.empty()) << Where(job) << " never marked ejected";
      for (std::size_t at : marks) EXPECT_GE(at, job.marksBeforeEnd) << Where(job) << " ejected before its EndDocPort";
    }
    auto printer = testsupport::FakePortMonitor::Printer(port.name);
    const std::vector<BYTE> all = printer->AllBytes();
    const std::string received(all.begin(), all.end());
    std::size_t cursor = 0;
    for (const SoakJob& job : batch) {
      const std::string framed = SoakFramedJob(job, port.framing);
      const std::size_t at = received.find(framed, cursor);
      if (at == std::string::npos) {
        ADD_FAILURE() << Where(job) << " did not reach its printer whole and in order: "
                      << FirstDifference(received, cursor, framed, job.id);
        continue;
      }
      // Between jobs only the monitor's own requests, never job data.
      EXPECT_EQ(received.substr(cursor, at - cursor).find(kSoakDataMark), std::string::npos)
          << Where(job) << ": job data outside a job";
      cursor = at + framed.size();
      if (port.framing == SoakFraming::kOwnHeaderAndTrailer) {
        EXPECT_EQ(received.find("NAME=\"" + job.id + "\"", cursor), std::string::npos)
            << Where(job) << " framed twice";
      }
      const pclxl::Job decoded = pclxl::DecodeJob(std::span<const std::uint8_t>(
          reinterpret_cast<const std::uint8_t*>(received.data() + at), framed.size()));
      EXPECT_TRUE(decoded.ok) << Where(job) << ": " << decoded.error << " at " << decoded.errorOffset;
      EXPECT_EQ(decoded.streams.size(), 1u) << Where(job);
    }
    EXPECT_EQ(received.substr(cursor).find(kSoakDataMark), std::string::npos) << "job data after the batch";
    printer->Forget();
    if (port.framing == SoakFraming::kDriverUelDropped) listener_.ForgetReceived();
  }

  // Asks printer data of random ports while the jobs run: the identifier by
  // its device-control code, and named values with output buffers of every
  // size class. Each call must return; what it answers is not judged here.
  void Ask() {
    static const char16_t* const kNames[] = {
        u"IsWakeup",        u"Wake Up",           u"Stop Polling",         u"LM_InputTray",
        u"LM_SysName",      u"LM_MemorySizeInKByte", u"LM_MemorySizeInMByte", u"LM_RamDisk",
        u"LM_DuplexModule", u"LM_HardDisk",       u"LM_ServiceTagStatus",  u"LM_DisplayLangStatus",
        u"LM_InputTrayX",   u"Refresh:",          u"ToolBoxUstatusRead:",  u"NoSuchValue"};
    static const DWORD kSizes[] = {0, 3, 4, 64, 600};
    std::mt19937_64 rng(seed_ ^ 0xA5A5A5A5u);
    std::vector<BYTE> out(2048);
    while (!stop_) {
      PortRecord* record = records_[rng() % records_.size()];
      DWORD returned = 0;
      if (rng() % 4 == 0) {
        LM_GetPrinterDataFromPort(record, LM_IOCTL_DEVICE_ID, nullptr, nullptr, 0,
                                  reinterpret_cast<LPWSTR>(out.data()), static_cast<DWORD>(out.size()), &returned);
      } else {
        std::u16string name = kNames[rng() % (sizeof kNames / sizeof kNames[0])];
        const DWORD size = kSizes[rng() % (sizeof kSizes / sizeof kSizes[0])];
        LM_GetPrinterDataFromPort(record, 0, name.data(), nullptr, 0,
                                  size == 0 ? nullptr : reinterpret_cast<LPWSTR>(out.data()), size, &returned);
      }
      ++asked_;
      Sleep(static_cast<DWORD>(rng() % 400));
    }
  }

  // Where the bytes after `cursor` first part from the job's framed bytes,
  // from the job's first line on.
  static std::string FirstDifference(const std::string& received, std::size_t cursor, const std::string& framed,
                                     const std::string& id) {
    const std::string line = "@PJL SET JOBATTR=\"@JCID=" + id;
    const std::size_t inFramed = framed.find(line);
    const std::size_t inReceived = received.find(line, cursor);
    if (inReceived == std::string::npos || inFramed == std::string::npos) return "its first line never came";
    std::size_t i = 0;
    while (inReceived + i < received.size() && inFramed + i < framed.size() &&
           received[inReceived + i] == framed[inFramed + i])
      ++i;
    std::string got = received.substr(inReceived + i, 48), want = framed.substr(inFramed + i, 48);
    for (std::string* text : {&got, &want})
      for (char& c : *text) c = (c < 32 || c > 126) ? '.' : c;
    return "the bytes differ " + std::to_string(i) + " bytes after its JOBATTR line (of " +
           std::to_string(framed.size() - inFramed) + "): got \"" + got + "\", expected \"" + want + "\"";
  }

  std::string Where(const SoakJob& job) const {
    char text[160];
    std::snprintf(text, sizeof text, "port %zu job %zu (%s, %zu bytes, seed %" PRIu64 ")", job.port, job.index,
                  job.id.c_str(), job.bytes, seed_);
    return text;
  }

  // What is left on a port that did not settle: its queued entries (job,
  // first and second text, whether the start was reported) and the batch's
  // jobs not yet marked ejected.
  std::string Describe(std::size_t p, const std::vector<SoakJob>& batch) {
    PortRecord* record = records_[p];
    LM_LockEnter(record);
    char text[160];
    std::snprintf(text, sizeof text, "port %zu did not settle: printing %d, pending %u, state 0x%X;", p,
                  record->printedJobs != nullptr, static_cast<unsigned>(record->pendingLength),
                  static_cast<unsigned>(record->state));
    std::string out = text;
    for (const JobEntry* e = record->queueHead; e != nullptr; e = e->next) {
      out += " queued " + std::to_string(e->jobId) + " [" + e->firstId + "|" + e->secondId + "]" +
             (e->started ? " started;" : ";");
    }
    LM_LockLeave(record);
    const std::vector<t::SetJobCall> calls = t::SetJobCalls();
    for (const SoakJob& job : batch) {
      if (EjectMarksOf(calls, job.spoolerJob).empty()) out += " not ejected: " + Where(job) + ";";
    }
    return out;
  }

  std::vector<PortRecord*> records_;
  snmp_fake::FakeSnmpAgent& agent_;
  testsupport::RawPortListener& listener_;
  SoakPlan plan_;
  std::uint64_t seed_;
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<std::uint64_t> asked_{0};
  std::mutex lock_;
  std::vector<HANDLE> spoolers_;
};

TEST_F(SoakTest, FourBusyPortsDeliverEveryJobWholeInOrderAndFramedOnce) {
  const SoakPlan plan = PlanFromEnvironment();
  const std::uint64_t seed = SeedFromEnvironment();
  std::printf("soak seed %" PRIu64 " (KEST_SOAK_SEED=%" PRIu64 " repeats it): %zu ports x %zu jobs\n", seed, seed,
              SoakPorts().size(), plan.jobsPerPort);
  std::fflush(stdout);
  std::vector<PortRecord*> records;
  for (const SoakPort& port : SoakPorts()) {
    PortRecord* record = Open(port.name, port.printers[0]);
    ASSERT_NE(record, nullptr) << "port " << std::string(port.name.begin(), port.name.end());
    records.push_back(record);
  }
  t::SetClockSpeed(kSoakClockSpeed);
  SoakRun run(records, *agent_, *listener_, plan, seed);
  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t bytes = run.Run();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf("soak: %.1f MB in %.1f s, %.2f MB/s through four ports\n", bytes / 1e6, seconds,
              seconds > 0 ? bytes / 1e6 / seconds : 0.0);
  for (PortRecord* record : records) {
    LM_LockEnter(record);
    EXPECT_EQ(record->queueHead, nullptr);
    EXPECT_EQ(record->pendingLength, 0u);
    EXPECT_EQ(record->portBusy, 0u);
    LM_LockLeave(record);
  }
  // The faulty printer was asked often enough that its faults came up.
  EXPECT_GE(agent_->DatagramCount(), 7u);
  std::printf("soak: %zu SNMP requests to the faulty printer\n", agent_->DatagramCount());
  if (HasFailure()) std::printf("soak failed with seed %" PRIu64 "\n", seed);
}

}  // namespace
}  // namespace lmtest
