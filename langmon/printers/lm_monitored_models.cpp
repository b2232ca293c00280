// Which printers belong to the status-monitor application: its list of
// monitored models (the subkeys of its "Printers" key that have "Status
// Variables"), and the test of a printer's driver against that list.
#include "lm_helpers.h"
#include "printers/lm_printers.h"

namespace {

constexpr WCHAR kModelsKey[] = TEXT("SOFTWARE\\Corvane\\Tallyview-AP\\Printers");
constexpr WCHAR kStatusVariablesKey[] = TEXT("Status Variables");
constexpr DWORD kModelNameChars = 512;
constexpr WCHAR kDriverPrefix[] = TEXT("ZQ ");
constexpr int kDriverPrefixChars = 3;  // without the terminator

// Opening the subkey serves only to prove that it exists; nothing is read from it. A model that
// cannot be opened counts as having none.
BOOL HasStatusVariables(HKEY models, LPCWSTR name) {
  HKEY model = nullptr;
  if (RegOpenKeyExW(models, name, 0, KEY_READ, &model) != ERROR_SUCCESS) return FALSE;
  HKEY variables = nullptr;
  const BOOL found = RegOpenKeyExW(model, kStatusVariablesKey, 0, KEY_READ, &variables) == ERROR_SUCCESS;
  if (found) RegCloseKey(variables);
  RegCloseKey(model);
  return found;
}

// The driver name of a printer from its level-2 information (heap string).
LPWSTR ReadDriverName(LPCWSTR printerName) {
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printerName), &printer, nullptr)) return nullptr;
  DWORD needed = 0;
  // This call is expected to fail and only reports the size. If it fails for another reason,
  // needed stays 0 and the minimum check below skips the second call.
  GetPrinterW(printer, 2, nullptr, 0, &needed);
  LPWSTR driver = nullptr;
  auto* buffer = needed >= sizeof(PRINTER_INFO_2W) ? static_cast<LPBYTE>(LM_Alloc(needed)) : nullptr;
  if (buffer != nullptr && GetPrinterW(printer, 2, buffer, needed, &needed)) {
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer);
    // pDriverName points into buffer, so the name is copied before the buffer is freed.
    driver = LM_DupStringW(info->pDriverName);
  }
  LM_Free(buffer);
  ClosePrinter(printer);
  return driver;
}

}  // namespace

// FALSE means only that the key could not be opened. TRUE may come with an empty list, or with a
// shortened one when memory runs out. The caller frees the list with LM_FreeMonitoredModels.
BOOL LM_ReadMonitoredModels(MonitoredModel** list) {
  *list = nullptr;
  HKEY models = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kModelsKey, 0, KEY_READ, &models) != ERROR_SUCCESS) return FALSE;
  MonitoredModel** tail = list;
  WCHAR name[kModelNameChars + 1];
  for (DWORD index = 0;; ++index) {
    // Reset on each round, because the call replaces it with the length of the name it returned.
    DWORD chars = kModelNameChars + 1;
    const LONG rc = RegEnumKeyExW(models, index, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_MORE_DATA) continue;  // a name past the longest a model may have
    if (rc != ERROR_SUCCESS) break;
    if (!HasStatusVariables(models, name)) continue;
    auto* model = static_cast<MonitoredModel*>(LM_Alloc(sizeof(MonitoredModel)));
    if (model == nullptr) break;
    model->name = LM_DupStringW(name);
    if (model->name == nullptr) {
      LM_Free(model);
      break;
    }
    *tail = model;
    // Nothing here sets next, so the end of the list depends on LM_Alloc returning zeroed memory.
    tail = &model->next;
  }
  RegCloseKey(models);
  return TRUE;
}

void LM_FreeMonitoredModels(MonitoredModel* list) {
  while (list != nullptr) {
    MonitoredModel* next = list->next;
    LM_FreeW(list->name);
    LM_Free(list);
    list = next;
  }
}

// The list is read from the registry on each call, so a changed model list counts from the next
// call on.
BOOL LM_IsMonitoredPrinter(LPCWSTR printerName) {
  if (printerName == nullptr) return FALSE;
  MonitoredModel* models = nullptr;
  if (!LM_ReadMonitoredModels(&models) || models == nullptr) return FALSE;
  BOOL monitored = FALSE;
  LPWSTR driver = ReadDriverName(printerName);
  if (driver != nullptr) {
    BOOL prefixed = TRUE;
    // Stops at the first mismatch, so a short name is not read past its terminator: "ZQ" fails at
    // index 2.
    for (int i = 0; i < kDriverPrefixChars && prefixed; ++i) prefixed = driver[i] == kDriverPrefix[i];
    for (const MonitoredModel* m = models; m != nullptr && !monitored; m = m->next) {
      monitored =
          lstrcmpW(m->name, driver) == 0 || (prefixed && lstrcmpW(m->name, driver + kDriverPrefixChars) == 0);
    }
  }
  LM_FreeW(driver);
  LM_FreeMonitoredModels(models);
  return monitored;
}
