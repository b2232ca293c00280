// The fake kestsm: its seven entry points over one store.
#include "fake_status_monitor.h"
#include "printer_name_key.h"

#include <platform/testing.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>

namespace testsupport {
namespace {

// Imitates a printer status service in memory. Exports and test-side methods meet in one Store,
// whose lock guards its fields. A client opens a manager for a known printer, reads or updates
// named byte values through it, and may register events that SetVariable signals. Tests can script
// failures, or hold updates and wide reads so that calling threads block until released. Printers
// are looked up by PrinterNameKey, while value names must match exactly.
struct Registration {
  std::u16string printer;
  std::vector<std::string> names;
  std::vector<HANDLE> events;
};

struct Manager {
  std::u16string printer;
};

// The maps are keyed by PrinterNameKey, so every lookup has to convert the name first. Managers
// and registrations sit behind unique_ptr because their addresses serve as handles and must not
// move when a vector grows. One condition variable serves both hold flags.
struct Store {
  std::mutex lock;
  std::condition_variable released;
  std::map<std::u16string, std::map<std::string, std::vector<BYTE>>> printers;
  std::vector<StatusUpdate> updates;
  std::vector<ManagerOpen> opens;
  DWORD openAnswer = 0;
  bool openNullHandle = false;
  std::map<std::u16string, DWORD> updateAnswers;
  std::vector<std::unique_ptr<Manager>> managers;
  std::vector<std::unique_ptr<Registration>> registrations;
  bool hold = false;
  bool holdWideReads = false;
  unsigned wideReadsHeld = 0;
};

Store& TheStore() {
  // Allocated once and not deleted, so a thread still inside an export at process exit does not
  // find a destroyed mutex.
  static Store* s = new Store;
  return *s;
}

Manager* ManagerOf(Store& s, HANDLE h) {
  // The handle is compared with the live managers and not dereferenced, so an unknown one simply
  // yields null. Call with the lock held.
  for (auto& m : s.managers) {
    if (m.get() == h) return m.get();
  }
  return nullptr;
}

// Empty entries inside the list count, an empty last one does not: "a;b" and "a;b;" give two
// names, "a;;b" gives three, and a null list gives none.
std::vector<std::string> SplitNames(const char* names) {
  std::vector<std::string> out;
  std::string current;
  for (const char* p = names; p != nullptr && *p != 0; ++p) {
    if (*p == ';') {
      out.push_back(current);
      current.clear();
    } else {
      current.push_back(*p);
    }
  }
  if (!current.empty()) out.push_back(current);
  return out;
}

// Copies a stored value out by the size protocol of the status library.
DWORD CopyOut(const std::vector<BYTE>* value, LPVOID buffer, DWORD size, LPDWORD outSize) {
  if (value == nullptr) return ERROR_FILE_NOT_FOUND;
  // The needed size is reported before the buffer is checked, so a caller can ask with a null
  // buffer and retry. For a 4-byte value and a 2-byte buffer, outSize becomes 4, the result is
  // ERROR_INSUFFICIENT_BUFFER and nothing is copied.
  if (outSize != nullptr) *outSize = static_cast<DWORD>(value->size());
  if (buffer == nullptr || size < value->size()) return ERROR_INSUFFICIENT_BUFFER;
  if (!value->empty()) std::memcpy(buffer, value->data(), value->size());
  return 0;
}

// The pointer leads into the store, so it may be used only while the caller holds the lock.
const std::vector<BYTE>* Find(Store& s, const Manager& m, const std::string& name) {
  auto printer = s.printers.find(PrinterNameKey(m.printer));
  if (printer == s.printers.end()) return nullptr;
  auto value = printer->second.find(name);
  return value == printer->second.end() ? nullptr : &value->second;
}

DWORD WINAPI OpenManagerExW(LPCWSTR printer, LPCWSTR client, DWORD flags, HANDLE* manager) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  if (printer == nullptr || manager == nullptr) return ERROR_INVALID_PARAMETER;
  // Recorded before any scripted or real failure, so Opens lists failed attempts too; calls with
  // null arguments are not listed.
  s.opens.push_back(
      ManagerOpen{printer, client != nullptr ? std::u16string(client) : std::u16string(), flags});
  // A scripted error wins over the scripted null handle, and both win over the check for an
  // unknown printer.
  if (s.openAnswer != 0) return s.openAnswer;
  if (s.openNullHandle) {
    *manager = nullptr;
    return 0;
  }
  if (s.printers.find(PrinterNameKey(printer)) == s.printers.end()) return ERROR_INVALID_PRINTER_NAME;
  s.managers.push_back(std::make_unique<Manager>(Manager{printer}));
  *manager = s.managers.back().get();
  return 0;
}

// Registrations made through the manager survive this; KillNotificationEvent removes them.
DWORD WINAPI CloseManager(HANDLE manager) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  const auto before = s.managers.size();
  std::erase_if(s.managers, [&](const std::unique_ptr<Manager>& m) { return m.get() == manager; });
  return s.managers.size() < before ? 0 : ERROR_INVALID_HANDLE;
}

DWORD WINAPI GetPrinterStatusA(HANDLE manager, LPCSTR name, LPVOID buffer, DWORD size, LPDWORD outSize) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Manager* m = ManagerOf(s, manager);
  if (m == nullptr || name == nullptr) return ERROR_INVALID_HANDLE;
  return CopyOut(Find(s, *m, name), buffer, size, outSize);
}

DWORD WINAPI GetPrinterStatusW(HANDLE manager, LPCWSTR name, LPVOID buffer, DWORD size, LPDWORD outSize) {
  if (name == nullptr) return ERROR_INVALID_PARAMETER;
  {
    // This scope gives up the lock before GetPrinterStatusA takes it again, since std::mutex
    // cannot be locked twice by one thread.
    Store& s = TheStore();
    std::unique_lock<std::mutex> guard(s.lock);
    ++s.wideReadsHeld;
    // Waiting releases the lock, so a test can see the raised count through WideReadsHeld and
    // change the store meanwhile. The manager is looked up after the wait, so one closed during
    // the hold gives ERROR_INVALID_HANDLE.
    s.released.wait(guard, [&] { return !s.holdWideReads; });
    --s.wideReadsHeld;
  }
  std::string narrow;
  // Keeps the low byte of each character, which is exact for ASCII names.
  for (LPCWSTR p = name; *p != 0; ++p) narrow.push_back(static_cast<char>(*p));
  return GetPrinterStatusA(manager, narrow.c_str(), buffer, size, outSize);
}

DWORD WINAPI UpdatePrinterStatusA(HANDLE manager, LPCSTR name, LPCVOID data, DWORD size) {
  Store& s = TheStore();
  std::unique_lock<std::mutex> guard(s.lock);
  // The wait comes before every lookup, so a held update is judged by the managers and scripted
  // answers in place when it is released.
  s.released.wait(guard, [&] { return !s.hold; });
  Manager* m = ManagerOf(s, manager);
  if (m == nullptr || name == nullptr) return ERROR_INVALID_HANDLE;
  const auto answer = s.updateAnswers.find(PrinterNameKey(m->printer));
  // A scripted refusal returns before the update is recorded or stored.
  if (answer != s.updateAnswers.end() && answer->second != 0) return answer->second;
  const auto* bytes = static_cast<const BYTE*>(data);
  // Null data becomes an empty value whatever size says.
  std::vector<BYTE> value(bytes, bytes + (bytes == nullptr ? 0 : size));
  // Recorded even if the printer has been removed since the manager was opened; in that case no
  // value is stored and the printer is not created again.
  s.updates.push_back(StatusUpdate{m->printer, name, value});
  auto printer = s.printers.find(PrinterNameKey(m->printer));
  if (printer != s.printers.end()) printer->second[name] = std::move(value);
  return 0;
}

DWORD WINAPI SetNotificationEventExA(HANDLE manager, DWORD count, LPCSTR names, HANDLE* events,
                                     HANDLE* registration) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  Manager* m = ManagerOf(s, manager);
  if (m == nullptr || events == nullptr || registration == nullptr) return ERROR_INVALID_PARAMETER;
  auto r = std::make_unique<Registration>();
  r->printer = m->printer;
  r->names = SplitNames(names);
  // The names must match the caller's count, because names and events are paired by index and
  // count handles are read from the array below.
  if (r->names.size() != count) return ERROR_INVALID_PARAMETER;
  r->events.assign(events, events + count);
  *registration = r.get();
  s.registrations.push_back(std::move(r));
  return 0;
}

DWORD WINAPI KillNotificationEvent(HANDLE, HANDLE registration) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  const auto before = s.registrations.size();
  // Matches by the registration alone; the manager handle is ignored. The event handles are
  // dropped, not closed, and remain the caller's.
  std::erase_if(s.registrations, [&](const std::unique_ptr<Registration>& r) { return r.get() == registration; });
  return s.registrations.size() < before ? 0 : ERROR_INVALID_HANDLE;
}

template <class F>
FARPROC Export(F* f) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(f));
}

}  // namespace

// Starts each test from an empty store, then registers the module without the exports named in
// missing.
void FakeStatusMonitor::Install(const std::set<std::string>& missing) {
  Store& s = TheStore();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.printers.clear();
    s.updates.clear();
    s.opens.clear();
    s.openAnswer = 0;
    s.openNullHandle = false;
    s.updateAnswers.clear();
    s.managers.clear();
    s.registrations.clear();
    s.hold = false;
    s.holdWideReads = false;
  }
  platform::testing::FakeModule module;
  module.exports["OpenManagerExW"] = Export(OpenManagerExW);
  module.exports["CloseManager"] = Export(CloseManager);
  module.exports["GetPrinterStatusA"] = Export(GetPrinterStatusA);
  module.exports["GetPrinterStatusW"] = Export(GetPrinterStatusW);
  module.exports["UpdatePrinterStatusA"] = Export(UpdatePrinterStatusA);
  module.exports["SetNotificationEventExA"] = Export(SetNotificationEventExA);
  module.exports["KillNotificationEvent"] = Export(KillNotificationEvent);
  for (const std::string& name : missing) module.exports.erase(name);
  platform::testing::RegisterFakeModule(u"kestsm.dll", std::move(module));
}

void FakeStatusMonitor::Uninstall() {
  // Both holds are lifted first, so threads blocked in an export are woken and can finish. The
  // stored updates and opens stay readable until the next Install.
  HoldUpdates(false);
  HoldWideReads(false);
  platform::testing::UnregisterFakeModule(u"kestsm.dll");
}

void FakeStatusMonitor::AddPrinter(const std::u16string& printer) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // The lookup alone creates the entry; a printer already there keeps its values.
  s.printers[PrinterNameKey(printer)];
}

// Managers already open stay open, but their reads then answer ERROR_FILE_NOT_FOUND.
void FakeStatusMonitor::RemovePrinter(const std::u16string& printer) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.printers.erase(PrinterNameKey(printer));
}

void FakeStatusMonitor::SetVariable(const std::u16string& printer, const std::string& name,
                                    const std::vector<BYTE>& data) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Adds the printer if it is not there yet. The value is stored before any event is set, and the
  // lock is held throughout, so a woken reader gets the new data.
  s.printers[PrinterNameKey(printer)][name] = data;
  for (const auto& r : s.registrations) {
    if (PrinterNameKey(r->printer) != PrinterNameKey(printer)) continue;
    for (std::size_t i = 0; i < r->names.size(); ++i) {
      // Each matching position is signalled, so a name registered twice sets both of its events.
      if (r->names[i] == name) SetEvent(r->events[i]);
    }
  }
}

// An empty result can mean an unknown printer, an unset name or a value of zero length.
std::vector<BYTE> FakeStatusMonitor::Variable(const std::u16string& printer, const std::string& name) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  auto p = s.printers.find(PrinterNameKey(printer));
  if (p == s.printers.end()) return {};
  auto v = p->second.find(name);
  return v == p->second.end() ? std::vector<BYTE>() : v->second;
}

std::vector<StatusUpdate> FakeStatusMonitor::Updates() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.updates;
}

std::vector<ManagerOpen> FakeStatusMonitor::Opens() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.opens;
}

// Both settings are replaced on each call, so an answer of 0 with nullHandle false restores normal
// opening.
void FakeStatusMonitor::ScriptOpen(DWORD answer, bool nullHandle) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.openAnswer = answer;
  s.openNullHandle = nullHandle;
}

void FakeStatusMonitor::ScriptUpdateAnswer(const std::u16string& printer, DWORD answer) {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  s.updateAnswers[PrinterNameKey(printer)] = answer;
}

void FakeStatusMonitor::HoldUpdates(bool hold) {
  Store& s = TheStore();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.hold = hold;
  }
  // Wakes all waiters, because held updates and held wide reads share this condition variable and
  // each thread must recheck its own flag.
  s.released.notify_all();
}

void FakeStatusMonitor::HoldWideReads(bool hold) {
  Store& s = TheStore();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    s.holdWideReads = hold;
  }
  s.released.notify_all();
}

unsigned FakeStatusMonitor::WideReadsHeld() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  // Reports 0 once the hold is lifted, since released threads may not have lowered the count yet.
  return s.holdWideReads ? s.wideReadsHeld : 0;
}

unsigned FakeStatusMonitor::OpenManagers() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<unsigned>(s.managers.size());
}

unsigned FakeStatusMonitor::Registrations() {
  Store& s = TheStore();
  std::lock_guard<std::mutex> guard(s.lock);
  return static_cast<unsigned>(s.registrations.size());
}

}  // namespace testsupport
