// The printers' keys the spooler keeps in the registry, as Windows does: under
// HKLM "System\CurrentControlSet\Control\Print\Printers" one key per printer,
// named by the printer's name with every "\" turned into ",", holding the
// driver's name as the string value "Printer Driver". Libraries that look up a
// printer's driver there (the language monitor) find the printers of a
// configured world without seeding. Only what the spooler wrote is taken out
// again: its values, and the keys it created once they are left empty.
#include <mutex>

#include "../storage/registry_store.h"
#include "spooler_world.h"

namespace platform::spooler {
namespace {

using storage::RegKey;
using storage::RegValue;
using storage::WString;

constexpr std::uintptr_t kLocalMachineRoot = 0x80000002u;
constexpr const WCHAR* kPrintersKeyPath = TEXT("System\\CurrentControlSet\\Control\\Print\\Printers");
constexpr const WCHAR* kDriverValueName = TEXT("Printer Driver");

// What the spooler wrote since the last removal: the printer keys that got
// its value, and every key it created (full paths from HKLM, in order).
struct WrittenKeys {
  std::mutex lock;
  std::vector<WString> printerKeys;
  std::vector<std::vector<WString>> created;
};

WrittenKeys& Written() {
  static auto* written = new WrittenKeys;
  return *written;
}

WString PrinterKeyName(const Text& printer) {
  WString name(printer.begin(), printer.end());
  for (WCHAR& c : name) {
    if (c == TEXT('\\')) c = TEXT(',');
  }
  return name;
}

std::vector<WString> PrinterKeyPath(const WString& keyName) {
  std::vector<WString> path = storage::SplitKeyPath(kPrintersKeyPath);
  path.push_back(keyName);
  return path;
}

// The key at `path` below HKLM, or null. Call with the registry's lock held.
std::shared_ptr<RegKey> FindKey(storage::Registry& reg, const std::vector<WString>& path) {
  std::shared_ptr<RegKey> key = reg.roots[kLocalMachineRoot];
  for (const WString& part : path) {
    if (!key) break;
    key = key->Child(part);
  }
  return key;
}

void RemoveDriverValue(storage::Registry& reg, const WString& keyName) {
  std::shared_ptr<RegKey> key = FindKey(reg, PrinterKeyPath(keyName));
  if (!key) return;
  std::erase_if(key->values, [](const RegValue& v) { return storage::EqualNoCase(v.name, kDriverValueName); });
}

// Removes the created keys of `created` (deepest first) that are left empty.
void RemoveEmptyCreatedKeys(storage::Registry& reg, std::vector<std::vector<WString>>& created) {
  for (auto it = created.rbegin(); it != created.rend(); ++it) {
    const std::vector<WString>& path = *it;
    std::vector<WString> parentPath(path.begin(), path.end() - 1);
    std::shared_ptr<RegKey> parent = FindKey(reg, parentPath);
    std::shared_ptr<RegKey> key = parent ? parent->Child(path.back()) : nullptr;
    if (!key || !key->values.empty() || !key->subkeys.empty()) continue;
    storage::MarkDeleted(*key);
    parent->subkeys.erase(storage::UpperKey(path.back()));
  }
  created.clear();
}

}  // namespace

void RecordPrinterKey(const Text& printer, const Text& driver) {
  if (printer.empty()) return;
  WrittenKeys& w = Written();
  std::lock_guard<std::mutex> writtenGuard(w.lock);
  storage::Registry& reg = storage::TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  const WString keyName = PrinterKeyName(printer);
  std::shared_ptr<RegKey> key = reg.roots[kLocalMachineRoot];
  std::vector<WString> walked;
  for (const WString& part : PrinterKeyPath(keyName)) {
    walked.push_back(part);
    std::shared_ptr<RegKey> next = key->Child(part);
    if (!next) {
      next = key->AddChild(part);
      w.created.push_back(walked);
    }
    key = next;
  }
  const auto* bytes = reinterpret_cast<const BYTE*>(driver.c_str());
  std::vector<BYTE> data(bytes, bytes + (driver.size() + 1) * sizeof(WCHAR));
  if (RegValue* v = key->FindValue(kDriverValueName)) {
    v->type = REG_SZ;
    v->data = std::move(data);
  } else {
    key->values.push_back(RegValue{kDriverValueName, REG_SZ, std::move(data)});
  }
  w.printerKeys.push_back(keyName);
}

void ForgetPrinterKey(const Text& printer) {
  WrittenKeys& w = Written();
  std::lock_guard<std::mutex> writtenGuard(w.lock);
  const WString keyName = PrinterKeyName(printer);
  if (std::erase_if(w.printerKeys, [&](const WString& k) { return storage::EqualNoCase(k, keyName); }) == 0) return;
  storage::Registry& reg = storage::TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  RemoveDriverValue(reg, keyName);
  // Only this printer's own key goes; the keys above it may serve others.
  const std::vector<WString> own = PrinterKeyPath(keyName);
  std::vector<std::vector<WString>> mine;
  std::erase_if(w.created, [&](const std::vector<WString>& path) {
    if (path.size() != own.size() || !storage::EqualNoCase(path.back(), keyName)) return false;
    mine.push_back(path);
    return true;
  });
  RemoveEmptyCreatedKeys(reg, mine);
}

void ForgetPrinterKeys() {
  WrittenKeys& w = Written();
  std::lock_guard<std::mutex> writtenGuard(w.lock);
  storage::Registry& reg = storage::TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  for (const WString& keyName : w.printerKeys) RemoveDriverValue(reg, keyName);
  w.printerKeys.clear();
  RemoveEmptyCreatedKeys(reg, w.created);
}

}  // namespace platform::spooler
