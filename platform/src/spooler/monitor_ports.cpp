// The ports the spooler opens through print monitors, and their despooling.
// A port opens on first need: through the printer's language monitor
// (pfnOpenPortEx with the port monitor's handle and table) when its driver
// names an installed one, else through the port monitor alone. Each open port
// has one thread that sends ended jobs in order: pfnStartDocPort at level 1,
// pfnWritePort over the job's bytes read back from its spool file in blocks
// of up to 64 KB, as a raw print processor reads a job, whatever pieces the
// application wrote (the rest of a block offered again, a write of 0 bytes
// retried), pfnEndDocPort. No spooler lock is held while a monitor runs.
#include <platform/testing_spooler.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "monitor_loading.h"
#include "monitor_side.h"
#include "spooler_world.h"
#include "tcp_port_address.h"

namespace platform::spooler::monitors {

namespace {
// Between two offers of bytes the port did not take.
constexpr DWORD kRetryPauseMs = 10;
// The most a port is handed in one write. Every write is a trip through the
// language monitor and the port monitor (for a network port a send), so the
// job goes in blocks of this size rather than in the application's pieces.
constexpr std::size_t kDespoolBlock = 64 * 1024;
}  // namespace

struct PortSession {
  Text port;
  Text printer;  // the printer that opened it
  LoadedMonitor* language = nullptr;
  LoadedMonitor* portMonitor = nullptr;
  HANDLE handle = nullptr;  // the port handle of the top monitor
  const MONITOR2* top = nullptr;
  HANDLE thread = nullptr;
  DWORD threadId = 0;
  HANDLE wake = nullptr;  // auto-reset: a job was queued, a hold lifted or the port must stop
  // Under State::lock.
  std::deque<DWORD> queue;
  bool busy = false;
  bool held = false;
  bool stop = false;
};

struct State {
  std::recursive_mutex setup;  // loading, opening and closing; never held while a job despools
  std::mutex lock;             // the queues below
  std::condition_variable idle;
  std::vector<std::unique_ptr<LoadedMonitor>> monitors;
  std::vector<std::unique_ptr<PortSession>> ports;
  std::vector<Text> heldPorts;  // held before they opened
};

State& TheState() {
  static State* s = new State;
  return *s;
}

namespace {

// Where a printer's jobs go: its port, its port monitor and its language monitor.
struct Route {
  Text printer;
  Text port;
  testing::SpoolerMonitor portMonitor;
  testing::SpoolerMonitor language;  // empty name: none
};

const testing::SpoolerMonitor* Installed(const World& w, const Text& name) {
  if (name.empty()) return nullptr;
  for (const testing::SpoolerMonitor& m : w.monitors) {
    if (SameName(m.name, name)) return &m;
  }
  return nullptr;
}

// The route of a printer under the held world lock; false when its port has
// no installed port monitor.
bool RouteOf(World& w, const Text& printer, Route& route) {
  const SpoolerPrinter* p = FindPrinter(w, printer);
  if (p == nullptr) return false;
  const SpoolerPort* port = nullptr;
  for (const SpoolerPort& candidate : w.ports) {
    if (SameName(candidate.name, p->port)) port = &candidate;
  }
  if (port == nullptr) return false;
  const testing::SpoolerMonitor* portMonitor = Installed(w, port->monitorName);
  if (portMonitor == nullptr) return false;
  route.printer = p->name;
  route.port = port->name;
  route.portMonitor = *portMonitor;
  const SpoolerDriver* driver = FindDriver(w, p->driver);
  if (driver != nullptr) {
    if (const testing::SpoolerMonitor* language = Installed(w, driver->monitorName)) route.language = *language;
  }
  return true;
}

bool RouteOfPrinter(const Text& printer, Route& route) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  return RouteOf(w, printer, route);
}

// A loaded monitor of that name, loading it on first need; under `setup`.
LoadedMonitor* MonitorFor(State& s, const testing::SpoolerMonitor& installed) {
  for (auto& m : s.monitors) {
    if (SameName(m->name, installed.name)) return m.get();
  }
  std::unique_ptr<LoadedMonitor> m = LoadMonitor(installed.name, installed.dll);
  if (!m) return nullptr;
  s.monitors.push_back(std::move(m));
  return s.monitors.back().get();
}

// The job as it stands, or null once it is gone.
std::shared_ptr<Job> JobById(DWORD jobId) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  for (auto& j : w.jobs) {
    if (j->id == jobId && !j->removed) return j;
  }
  return nullptr;
}

void UpdateJob(const std::shared_ptr<Job>& job, DWORD setBits, DWORD clearBits, bool despooling) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  job->status = (job->status & ~clearBits) | setBits;
  job->despooling = despooling;
  // A printed job is done with its spool file.
  if (setBits & JOB_STATUS_PRINTED) ReleaseSpoolFile(*job);
  if (!despooling) SettleDeletedJob(*job);
}

bool StopRequested(State& s, PortSession& port) {
  std::lock_guard<std::mutex> guard(s.lock);
  return port.stop;
}

bool JobDeleting(const std::shared_ptr<Job>& job) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  return (job->status & JOB_STATUS_DELETING) != 0;
}

// Sends one ended job to the port.
void Despool(State& s, PortSession& port, DWORD jobId) {
  std::shared_ptr<Job> job = JobById(jobId);
  if (!job) return;
  Text printer, document, datatype;
  SpooledPieces pieces;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    printer = job->printer;
    document = job->document;
    datatype = job->datatype.empty() ? Text(TEXT("RAW")) : job->datatype;
    pieces = PiecesOf(*job);  // an ended job's pieces no longer change
    job->despooling = true;
    job->status |= JOB_STATUS_PRINTING;
  }
  DOC_INFO_1W info{document.data(), nullptr, datatype.data()};
  if (!port.top->pfnStartDocPort(port.handle, printer.data(), jobId, 1, reinterpret_cast<LPBYTE>(&info))) {
    UpdateJob(job, JOB_STATUS_ERROR, JOB_STATUS_PRINTING, false);
    return;
  }
  DWORD errorBit = 0;
  bool whole = true;
  const std::uint64_t total = pieces.Size();
  std::vector<BYTE> block(static_cast<std::size_t>(std::min<std::uint64_t>(total, kDespoolBlock)));
  for (std::uint64_t at = 0; at < total;) {
    if (JobDeleting(job) || StopRequested(s, port)) {
      whole = false;
      break;
    }
    // Each offer is read afresh from the spool file: the monitor may write
    // into what it is given, and the rest of a block it took in part goes
    // again as the application wrote it.
    const std::size_t size = static_cast<std::size_t>(std::min<std::uint64_t>(total - at, kDespoolBlock));
    if (pieces.file == nullptr || !pieces.file->Read(at, block.data(), size)) {
      whole = false;
      break;
    }
    DWORD written = 0;
    if (!port.top->pfnWritePort(port.handle, block.data(), static_cast<DWORD>(size), &written)) {
      errorBit = JOB_STATUS_ERROR;
      whole = false;
      break;
    }
    if (written == 0) {
      Sleep(kRetryPauseMs);
      continue;
    }
    at += written < size ? written : size;
  }
  // A spool file that cannot be read back leaves the job in error.
  if (!whole && errorBit == 0 && !JobDeleting(job) && !StopRequested(s, port)) errorBit = JOB_STATUS_ERROR;
  // A port that cannot end the document well (the printer did not take all
  // of it) leaves the job in error too.
  if (!port.top->pfnEndDocPort(port.handle) && errorBit == 0 && !JobDeleting(job) && !StopRequested(s, port))
    errorBit = JOB_STATUS_ERROR;
  UpdateJob(job, errorBit != 0 ? errorBit : JOB_STATUS_PRINTED, JOB_STATUS_PRINTING, false);
}

DWORD WINAPI DespoolThread(LPVOID parameter) {
  auto* port = static_cast<PortSession*>(parameter);
  State& s = TheState();
  for (;;) {
    WaitForSingleObject(port->wake, INFINITE);
    for (;;) {
      DWORD jobId = 0;
      {
        std::lock_guard<std::mutex> guard(s.lock);
        if (port->stop) return 0;
        if (port->held || port->queue.empty()) break;
        jobId = port->queue.front();
        port->queue.pop_front();
        port->busy = true;
      }
      Despool(s, *port, jobId);
      {
        std::lock_guard<std::mutex> guard(s.lock);
        port->busy = false;
      }
      s.idle.notify_all();
    }
  }
}

// The open port of a route, opening it (and loading its monitors) on first
// need; null with the last error set when that fails. Under `setup`.
PortSession* OpenPort(State& s, const Route& route) {
  for (auto& p : s.ports) {
    if (SameName(p->port, route.port)) return p.get();
  }
  LoadedMonitor* portMonitor = MonitorFor(s, route.portMonitor);
  if (portMonitor == nullptr) return nullptr;
  LoadedMonitor* language = route.language.name.empty() ? nullptr : MonitorFor(s, route.language);
  if (!route.language.name.empty() && language == nullptr) return nullptr;
  auto session = std::make_unique<PortSession>();
  session->port = route.port;
  session->printer = route.printer;
  session->portMonitor = portMonitor;
  session->language = language;
  Text port = route.port;
  Text printer = route.printer;
  BOOL opened = FALSE;
  if (language != nullptr) {
    if (language->table.pfnOpenPortEx == nullptr) {
      SetLastError(ERROR_INVALID_PRINT_MONITOR);
      return nullptr;
    }
    opened = language->table.pfnOpenPortEx(language->handle, portMonitor->handle, port.data(), printer.data(),
                                           &session->handle, &portMonitor->table);
    session->top = &language->table;
  } else {
    if (portMonitor->table.pfnOpenPort == nullptr) {
      SetLastError(ERROR_INVALID_PRINT_MONITOR);
      return nullptr;
    }
    opened = portMonitor->table.pfnOpenPort(portMonitor->handle, port.data(), &session->handle);
    session->top = &portMonitor->table;
  }
  if (!opened) return nullptr;
  session->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    for (const Text& held : s.heldPorts) {
      if (SameName(held, session->port)) session->held = true;
    }
  }
  session->thread = CreateThread(nullptr, 0, DespoolThread, session.get(), 0, &session->threadId);
  if (session->thread == nullptr) {
    const DWORD error = GetLastError();
    if (session->top->pfnClosePort != nullptr) session->top->pfnClosePort(session->handle);
    CloseHandle(session->wake);
    SetLastError(error);
    return nullptr;
  }
  s.ports.push_back(std::move(session));
  return s.ports.back().get();
}

PortSession* PortOfPrinter(State& s, const Text& printer) {
  Route route;
  if (!RouteOfPrinter(printer, route)) {
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return nullptr;
  }
  return OpenPort(s, route);
}

}  // namespace

void OnJobEnded(DWORD jobId) {
  std::shared_ptr<Job> job = JobById(jobId);
  if (!job) return;
  Text printer;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    printer = job->printer;
    Route route;
    if (!RouteOf(w, printer, route)) return;
  }
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> setup(s.setup);
  PortSession* port = PortOfPrinter(s, printer);
  if (port == nullptr) {
    UpdateJob(job, JOB_STATUS_ERROR, 0, false);
    return;
  }
  {
    std::lock_guard<std::mutex> guard(s.lock);
    port->queue.push_back(jobId);
  }
  SetEvent(port->wake);
}

bool AsksLanguageMonitor(World& w, const Text& printer) {
  Route route;
  return RouteOf(w, printer, route) && !route.language.name.empty();
}

BOOL PrinterDataFromPort(const Text& printer, LPCWSTR valueName, LPBYTE out, DWORD outSize, LPDWORD returned) {
  State& s = TheState();
  PortSession* port = nullptr;
  {
    std::lock_guard<std::recursive_mutex> setup(s.setup);
    port = PortOfPrinter(s, printer);
  }
  if (port == nullptr) return FALSE;
  if (port->language == nullptr || port->top->pfnGetPrinterDataFromPort == nullptr) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  Text name = valueName;
  return port->top->pfnGetPrinterDataFromPort(port->handle, 0, name.data(), nullptr, 0,
                                              reinterpret_cast<LPWSTR>(out), outSize, returned);
}

BOOL OpenXcvPort(const Text& port, ACCESS_MASK access, HANDLE* xcv, const MONITOR2** table) {
  testing::SpoolerMonitor installed;
  {
    World& w = TheWorld();
    std::lock_guard<std::mutex> guard(w.lock);
    const SpoolerPort* found = nullptr;
    for (const SpoolerPort& candidate : w.ports) {
      if (SameName(candidate.name, port)) found = &candidate;
    }
    const testing::SpoolerMonitor* monitor = found != nullptr ? Installed(w, found->monitorName) : nullptr;
    if (monitor == nullptr) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return FALSE;
    }
    installed = *monitor;
  }
  State& s = TheState();
  LoadedMonitor* monitor = nullptr;
  {
    std::lock_guard<std::recursive_mutex> setup(s.setup);
    monitor = MonitorFor(s, installed);
  }
  if (monitor == nullptr) return FALSE;
  if (monitor->table.pfnXcvOpenPort == nullptr || monitor->table.pfnXcvDataPort == nullptr) {
    SetLastError(ERROR_INVALID_PRINT_MONITOR);
    return FALSE;
  }
  if (!monitor->table.pfnXcvOpenPort(monitor->handle, port.c_str(), access, xcv)) return FALSE;
  *table = &monitor->table;
  return TRUE;
}

void ShutDownAll() {
  State& s = TheState();
  std::lock_guard<std::recursive_mutex> setup(s.setup);
  // Every despooling thread stops after the block it is writing; a write a
  // printer holds back is given up, so each thread ends and is joined.
  tcpmon::SetPortsClosing(true);
  for (auto& port : s.ports) {
    {
      std::lock_guard<std::mutex> guard(s.lock);
      port->stop = true;
    }
    SetEvent(port->wake);
  }
  for (auto& port : s.ports) {
    WaitForSingleObject(port->thread, INFINITE);
    CloseHandle(port->thread);
    CloseHandle(port->wake);
    if (port->top->pfnClosePort != nullptr) port->top->pfnClosePort(port->handle);
  }
  tcpmon::SetPortsClosing(false);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.ports.clear();
    s.heldPorts.clear();
  }
  // Language monitors first: they were opened on top of the port monitors.
  for (auto& m : s.monitors) {
    if (m->table.pfnOpenPortEx != nullptr) UnloadMonitor(*m);
  }
  for (auto& m : s.monitors) {
    if (m->module != nullptr) UnloadMonitor(*m);
  }
  s.monitors.clear();
  s.idle.notify_all();
}

}  // namespace platform::spooler::monitors

namespace platform::testing {

using spooler::monitors::PortSession;
using spooler::monitors::State;
using spooler::monitors::TheState;

bool AwaitDespooled(DWORD timeoutMs) {
  State& s = TheState();
  std::unique_lock<std::mutex> guard(s.lock);
  return s.idle.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
    for (const auto& port : s.ports) {
      if (port->busy || (!port->held && !port->queue.empty())) return false;
    }
    return true;
  });
}

void HoldPort(const SpoolerText& port, bool hold) {
  State& s = TheState();
  HANDLE wake = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    std::erase_if(s.heldPorts, [&](const SpoolerText& p) { return spooler::SameName(p, port); });
    if (hold) s.heldPorts.push_back(port);
    for (auto& session : s.ports) {
      if (spooler::SameName(session->port, port)) {
        session->held = hold;
        wake = session->wake;
      }
    }
  }
  if (wake != nullptr && !hold) SetEvent(wake);
}

DWORD DespoolingThreadId(const SpoolerText& port) {
  State& s = TheState();
  std::lock_guard<std::mutex> guard(s.lock);
  for (const auto& session : s.ports) {
    if (spooler::SameName(session->port, port)) return session->threadId;
  }
  return 0;
}

}  // namespace platform::testing
