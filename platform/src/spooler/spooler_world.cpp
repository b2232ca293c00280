// The process's spooler world: configuration from a description, the way back
// to a description, lookups, and the test controls over jobs and data.
#include "spooler_world.h"

#include "../kernel/text.h"
#include "monitor_side.h"

namespace platform::spooler {
namespace {

// The caller holds the lock, or is still building the world. nextJobId is left alone, so job
// numbers keep rising: a reused number would name the same .SPL file as an old job whose spool
// file a reader may still hold.
void LoadWorld(World& w, const testing::SpoolerDescription& d) {
  w.printers = d.printers;
  w.drivers = d.drivers;
  w.ports = d.ports;
  // Built-in forms go in first and FindForm returns the first match, so a described form cannot
  // hide a built-in one of the same name.
  w.forms = BuiltinForms();
  for (const SpoolerForm& f : d.forms) {
    RECTL area = f.imageable;
    // An all-zero area stands for the full sheet: a form 210000 wide and 297000 long gets {0, 0,
    // 210000, 297000}.
    if (area.left == 0 && area.top == 0 && area.right == 0 && area.bottom == 0) {
      area = RECTL{0, 0, f.width, f.length};
    }
    w.forms.push_back(Form{f.name, SIZEL{f.width, f.length}, area, f.flags});
  }
  w.jobs.clear();
  w.setJobCalls.clear();
  w.setPortCalls.clear();
  w.monitors = d.monitors;
  w.driverDirectory = d.driverDirectory;
  w.environment = d.environment;
  w.machineName = d.machineName;
  w.connections.clear();
  w.userName = d.userName;
}

}  // namespace

World& TheWorld() {
  // The static initialiser runs once, even with several threads. The world is never deleted, so it
  // stays usable while other statics are destroyed at exit.
  static World* world = [] {
    auto* w = new World;
    LoadWorld(*w, testing::SpoolerDescription{});
    return w;
  }();
  return *world;
}

Text DriverFilePath(const World& w, const Text& file) {
  // An empty name stays empty so that it does not turn into the bare directory. Any backslash
  // counts as a folder, so a relative "sub\x.dll" is also returned as it is.
  if (file.empty() || file.find(TEXT('\\')) != Text::npos) return file;
  return w.driverDirectory + TEXT("\\") + file;
}

bool ServerIsThisMachine(const World& w, LPCWSTR server) {
  if (server == nullptr || server[0] == 0 || SameName(server, w.machineName)) return true;
  SetLastError(ERROR_INVALID_NAME);
  return false;
}

Text TextOf(LPCWSTR s) {
  // Building a string from a null pointer is undefined, hence the test.
  return s == nullptr ? Text() : Text(s);
}

bool SameName(const Text& a, const Text& b) {
  // Printer, form and value names compare without regard to case.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (platform::ToUpperUnit(a[i]) != platform::ToUpperUnit(b[i])) return false;
  }
  return true;
}

// Plain names are tried across all printers before the name is split, so a printer stored under a
// full "\\server\printer" name wins. The result points into the list and is good only while the
// lock is held.
SpoolerPrinter* FindPrinter(World& w, const Text& name) {
  for (SpoolerPrinter& p : w.printers) {
    if (SameName(p.name, name)) return &p;
  }
  // A connection's name, "\\server\printer", names a printer of this
  // machine by its name or share name.
  const std::size_t slash = name.size() > 2 && name[0] == TEXT('\\') && name[1] == TEXT('\\')
                                ? name.find(TEXT('\\'), 2)
                                : Text::npos;
  // For "\\PC\Laser" the separator is at index 4, leaving "\\PC" and "Laser". The machine name is
  // thus compared with its leading backslashes.
  if (slash == Text::npos || !SameName(name.substr(0, slash), w.machineName)) return nullptr;
  const Text local = name.substr(slash + 1);
  for (SpoolerPrinter& p : w.printers) {
    // The empty-share test matters for a name such as "\\PC\", whose local part is empty and would
    // otherwise match the first unshared printer.
    if (SameName(p.name, local) || (!p.shareName.empty() && SameName(p.shareName, local))) return &p;
  }
  return nullptr;
}

SpoolerDriver* FindDriver(World& w, const Text& name) {
  for (SpoolerDriver& d : w.drivers) {
    if (SameName(d.name, name)) return &d;
  }
  return nullptr;
}

Form* FindForm(World& w, const Text& name) {
  for (Form& f : w.forms) {
    if (SameName(f.name, name)) return &f;
  }
  return nullptr;
}

std::shared_ptr<PrinterHandle> HandleOf(HANDLE printer) {
  auto handle = LookupHandleAs<PrinterHandle>(printer);
  if (!handle) SetLastError(ERROR_INVALID_HANDLE);
  return handle;
}

// The order of the checks decides which error is reported: a bad handle first, then a missing size
// output, then an unknown level.
std::shared_ptr<PrinterHandle> QueryHandle(HANDLE printer, LPDWORD pcbNeeded, bool levelKnown) {
  auto handle = HandleOf(printer);
  if (!handle) return nullptr;
  if (pcbNeeded == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!levelKnown) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  return handle;
}

SpoolerPrinter* PrinterOf(World& w, const PrinterHandle& handle) {
  SpoolerPrinter* p = FindPrinter(w, handle.printer);
  if (p == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return p;
}

SYSTEMTIME SpoolerTimeNow() {
  // Jobs are stamped by the layer's clock, which tests can set.
  SYSTEMTIME st{};
  GetSystemTime(&st);
  return st;
}

}  // namespace platform::spooler

namespace platform::testing {

using spooler::TheWorld;
using spooler::World;

void ConfigureSpooler(const SpoolerDescription& world) {
  // Ports close and monitors unload before the world they serve goes.
  spooler::monitors::ShutDownAll();
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  // The old printers' keys are taken out before the new ones are recorded below; the other order
  // would forget the new keys too.
  spooler::ForgetPrinterKeys();
  spooler::LoadWorld(w, world);
  for (const SpoolerPrinter& p : w.printers) spooler::RecordPrinterKey(p.name, p.driver);
}

// Only builds a description; nothing changes until it is passed to ConfigureSpooler. The printer
// is tied to its driver and port by name alone.
SpoolerDescription OnePrinterWorld(const SpoolerText& printer, const SpoolerText& driver,
                                   const SpoolerText& dataFile) {
  SpoolerDescription world;
  SpoolerDriver d;
  d.name = driver;
  d.dataFile = dataFile;
  world.drivers.push_back(d);
  SpoolerPort port;
  port.name = TEXT("LPT1:");
  world.ports.push_back(port);
  SpoolerPrinter p;
  p.name = printer;
  p.port = port.name;
  p.driver = driver;
  world.printers.push_back(p);
  return world;
}

void ResetSpooler() {
  ConfigureSpooler(SpoolerDescription{});
}

SpoolerDescription DescribeSpooler() {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  SpoolerDescription d;
  d.printers = w.printers;
  d.drivers = w.drivers;
  d.ports = w.ports;
  d.monitors = w.monitors;
  for (const spooler::Form& f : w.forms) {
    // LoadWorld adds the built-in forms itself, so including them here would double them when the
    // description is loaded again.
    if (f.flags & FORM_BUILTIN) continue;
    d.forms.push_back(SpoolerForm{f.name, f.size.cx, f.size.cy, f.imageable, f.flags});
  }
  d.driverDirectory = w.driverDirectory;
  d.environment = w.environment;
  d.machineName = w.machineName;
  d.userName = w.userName;
  return d;
}

std::optional<SpoolerDataValue> StoredPrinterData(const SpoolerText& printer, const SpoolerText& key,
                                                  const SpoolerText& name) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  const SpoolerPrinter* p = spooler::FindPrinter(w, printer);
  if (p == nullptr) return std::nullopt;
  // An empty key means kPlainDataKey both in the request and in the stored value, so data stored
  // without a key is found under "PrinterDriverData" and the reverse. The value is returned as a
  // copy, usable after the lock is released.
  const SpoolerText wantedKey = key.empty() ? SpoolerText(spooler::kPlainDataKey) : key;
  for (const SpoolerDataValue& v : p->data) {
    const SpoolerText storedKey = v.key.empty() ? SpoolerText(spooler::kPlainDataKey) : v.key;
    if (spooler::SameName(storedKey, wantedKey) && spooler::SameName(v.name, name)) return v;
  }
  return std::nullopt;
}

void SetPrinterDataFromPortHook(PrinterDataFromPortHook hook) {
  World& w = TheWorld();
  std::lock_guard<std::mutex> guard(w.lock);
  // LoadWorld does not touch the hook, so it stays in place across ConfigureSpooler and
  // ResetSpooler.
  w.hook = std::move(hook);
}

}  // namespace platform::testing
