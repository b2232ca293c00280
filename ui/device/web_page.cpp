// The main page's web button: the printer's own web page at the address the
// device-communication library finds, or for a printer on a local
// bidirectional port the helper tool registered for its model.
#include <windows.h>

#include <shellapi.h>
#include <winspool.h>

#include <string>

#include "device/installed_options.h"
#include "dm_client.h"
#include "model_db/model_queries.h"
#include "page_engine/sheet_state.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

using WideText = std::basic_string<WCHAR>;

// Resource strings of the helper tool: the registry key, the suffix of the
// model's key below it, and the name of the value holding the tool's path.
constexpr UINT kIdsToolKey = 9600;
constexpr UINT kIdsToolModelSuffix = 9601;
constexpr UINT kIdsToolPathValue = 9602;
constexpr INT kResourceChars = 260;

constexpr WORD kSetModelName = 259;
constexpr WORD kSetDeviceName = 1;

// ShellExecuteW answers above this when the page opened.
constexpr INT_PTR kShellOpened = 32;

BOOL LoadResourceText(UINT uId, WideText* pText) {
  WCHAR text[kResourceChars] = {};
  if (LoadStringW(UTIL_ResourceModule(), uId, text, kResourceChars) <= 0) return FALSE;
  *pText = text;
  return TRUE;
}

// A text setting of the window's settings; FALSE when it cannot be read.
BOOL ReadWindowText(LPVOID pSettings, LPVOID pPrinterSettings, WORD wId, WideText* pText) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK || type != DMA_TYPE_TEXT ||
      value == 0)
    return FALSE;
  *pText = reinterpret_cast<LPCWSTR>(value);
  return TRUE;
}

// The tool's path: the model's key must exist, and the path value beside it.
BOOL ReadToolPath(LPCWSTR pszModelName, WideText* pPath) {
  WideText key, suffix, valueName;
  if (!LoadResourceText(kIdsToolKey, &key) || !LoadResourceText(kIdsToolModelSuffix, &suffix) ||
      !LoadResourceText(kIdsToolPathValue, &valueName))
    return FALSE;
  const WideText modelKey = key + suffix + pszModelName;
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, modelKey.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return FALSE;
  RegCloseKey(opened);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return FALSE;
  WCHAR path[MAX_PATH + 1] = {};
  DWORD type = 0;
  DWORD size = sizeof path - sizeof(WCHAR);
  const LSTATUS status =
      RegQueryValueExW(opened, valueName.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(path), &size);
  RegCloseKey(opened);
  if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ) || path[0] == 0) return FALSE;
  *pPath = path;
  return TRUE;
}

// A text with no double quote, which could end the quoted argument it goes into.
BOOL Quotable(const WideText& text) { return text.find(TEXT('"')) == WideText::npos; }

}  // namespace

BOOL DEVOPT_LaunchHelperTool(HWND hWnd) {
  const SheetState* state = PG_GetSheetState(hWnd);
  if (state == nullptr || state->hPrinter == nullptr || state->pModelContext == nullptr) return FALSE;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(state->hPrinter, 2));
  if (info == nullptr) return FALSE;
  const WideText printerName = info->pPrinterName != nullptr ? info->pPrinterName : TEXT("");
  UTIL_FreeIfSet(info);
  WORD status = 0;
  LPWSTR modelName = DDD_GetModelName(state->pModelContext, &status);
  if (modelName == nullptr) return FALSE;
  WideText path;
  const BOOL found = ReadToolPath(modelName, &path);
  DDD_FreeMemory(modelName);
  if (!found || printerName.empty() || !Quotable(printerName) || !Quotable(path)) return FALSE;
  // Both the path and the printer name are quoted: a name with blanks stays
  // one argument.
  WideText commandLine = TEXT("\"") + path + TEXT("\" /L:\"") + printerName + TEXT("\"");
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
    return FALSE;
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return TRUE;
}

BOOL DEVOPT_OpenPrinterWebPage(HWND hWnd) {
  const SheetState* state = PG_GetSheetState(hWnd);
  if (state == nullptr || state->pModelContext == nullptr) return FALSE;
  if (state->hPrinter != nullptr && DEVOPT_IsBidiLocalPrinter(state->hPrinter, state->pModelContext->main) &&
      DEVOPT_LaunchHelperTool(hWnd))
    return TRUE;
  LPVOID settings = nullptr, printer = nullptr;
  WideText address, modelName, deviceName;
  if (!PG_GetWindowSettings(hWnd, &settings, &printer) ||
      !ReadWindowText(settings, printer, DEVOPT_SETTING_ADDRESS, &address) ||
      !ReadWindowText(settings, printer, kSetModelName, &modelName) ||
      !ReadWindowText(settings, printer, kSetDeviceName, &deviceName))
    return FALSE;
  WCHAR found[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  if (!DEVOPT_GetAddressFromDevice(hWnd, state->pModelContext->main, state->pszPortName, modelName.c_str(),
                                   deviceName.c_str(), address.c_str(), found))
    return FALSE;
  found[DEVOPT_TEXT_BYTES / sizeof(WCHAR) - 1] = 0;
  if (found[0] == 0) return FALSE;  // no address, no page
  // Whatever the device answers becomes the host of an http address.
  WCHAR url[DEVOPT_TEXT_BYTES / sizeof(WCHAR) + 16] = {};
  wsprintfW(url, TEXT("http://%s/"), found);
  const auto opened = reinterpret_cast<INT_PTR>(ShellExecuteW(nullptr, TEXT("open"), url, TEXT(""), TEXT(""), SW_SHOW));
  return opened > kShellOpened;
}
