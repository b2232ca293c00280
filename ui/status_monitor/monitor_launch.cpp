// Starting the status monitor program for a printer, and the switch that
// says whether a sheet's printer is linked to the monitor at all.
#include <windows.h>
#include <shellapi.h>
#include <winspool.h>

#include "dm_client.h"
#include "module_paths.h"
#include "page_engine/sheet_state.h"
#include "page_engine/text_services.h"
#include "page_engine/window_catalogue.h"
#include "status_monitor/status_monitor.h"
#include "utilities.h"

namespace {

// Characters of the program path and of the parameters, terminator included.
constexpr int kSmonPathChars = MAX_PATH;
// The printer name in quotes, " -u" and the terminator.
constexpr int kQuoteAndFlagChars = 2 + 3 + 1;
// ShellExecuteW answers above this when the program started.
constexpr INT_PTR kShellStarted = 32;

// The program's file name (string 5326) into pszName (kSmonPathChars). FALSE
// when it is missing or empty.
BOOL SmonProgramName(LPWSTR pszName) {
  HMODULE resources = UTIL_GetResourceModule();
  return resources != nullptr && LoadStringW(resources, SMON_IDS_PROGRAM, pszName, kSmonPathChars) > 0;
}

// The driver directory, a backslash when it has none, and the program's file
// name into pszPath (kSmonPathChars); FALSE when it does not fit.
BOOL SmonProgramPath(LPCWSTR pszName, LPWSTR pszPath) {
  WCHAR folder[kSmonPathChars] = {};
  if (!UTIL_GetDriverDirectory(folder, sizeof(folder)) || folder[0] == 0) return FALSE;
  const int cchFolder = lstrlenW(folder);
  const bool slash = folder[cchFolder - 1] == '\\';
  if (cchFolder + (slash ? 0 : 1) + lstrlenW(pszName) >= kSmonPathChars) return FALSE;
  wsprintfW(pszPath, slash ? TEXT("%s%s") : TEXT("%s\\%s"), folder, pszName);
  return TRUE;
}

// The warning of a program that did not start: string 5327 naming
// "<file name>.exe", caption 265.
void SmonWarnNotStarted(HWND hWnd, LPCWSTR pszName) {
  WCHAR file[kSmonPathChars + 4] = {};
  wsprintfW(file, TEXT("%s.exe"), pszName);
  LPWSTR text = nullptr;
  if (PG_FormatResourceString(hWnd, &text, 0, SMON_IDS_LAUNCH_WARNING, file))
    PG_ShowResourceMessage(hWnd, static_cast<INT>(SMON_IDS_WARNING_CAPTION), nullptr, MB_ICONWARNING, PG_NONE, text);
  UTIL_FreeIfSet(text);
}

}  // namespace

INT SMON_LaunchStatusMonitor(HANDLE hPrinter, HWND hWnd, BOOL fUnregister) {
  if (hPrinter == nullptr) return 0;
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return 0;
  INT started = 0;
  WCHAR name[kSmonPathChars] = {};
  WCHAR program[kSmonPathChars] = {};
  const int cchPrinter = info->pPrinterName != nullptr ? lstrlenW(info->pPrinterName) : 0;
  if (cchPrinter > 0 && SmonProgramName(name) && SmonProgramPath(name, program)) {
    const SIZE_T cchParameters = static_cast<SIZE_T>(cchPrinter) + kQuoteAndFlagChars;
    auto* parameters = static_cast<LPWSTR>(GlobalAlloc(GPTR, cchParameters * sizeof(WCHAR)));
    if (parameters != nullptr) {
      lstrcpyW(parameters, TEXT("\""));
      lstrcatW(parameters, info->pPrinterName);
      lstrcatW(parameters, fUnregister ? TEXT("\" -u") : TEXT("\""));
      const INT_PTR result = reinterpret_cast<INT_PTR>(
          ShellExecuteW(nullptr, nullptr, program, parameters, nullptr, SW_SHOW));
      started = result > kShellStarted ? 1 : 0;
      GlobalFree(parameters);
    }
    if (!started) SmonWarnNotStarted(hWnd, name);
  }
  UTIL_FreeIfSet(info);
  return started;
}

INT SMON_IsLinkEnabled(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (state == nullptr || !PG_GetWindowSettings(hWnd, &settings, &printer) || settings == nullptr) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(SMON_SET_LINK, settings, printer, &type, &size, &value) != DMA_OK ||
      static_cast<DWORD>(value) == 0)
    return 0;
  return PG_HasModelFeature(state, SMON_CAP_NO_MONITOR) ? 0 : 1;
}
