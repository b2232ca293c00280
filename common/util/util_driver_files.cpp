// Paths of files that lie beside the driver: the folder of the driver file
// the spooler names, and a file of that folder named by the model database.
#include <windows.h>
#include <winspool.h>

#include "../model_db/ddd_internal.h"
#include "../model_db/model_db.h"
#include "../model_db/model_queries.h"
#include "../utilities.h"

namespace {

constexpr WCHAR kDriverFileSuffix[] = TEXT(".DLL");
constexpr INT kDriverFileSuffixChars = 4;

WCHAR UpperAscii(WCHAR c) {
  return c >= 'a' && c <= 'z' ? static_cast<WCHAR>(c - 'a' + 'A') : c;
}

// Where the last ".DLL" (any case) begins; -1 without one.
INT FindLastDllSuffix(LPCWSTR pszPath, INT cchPath) {
  for (INT at = cchPath - kDriverFileSuffixChars; at >= 0; --at) {
    INT k = 0;
    while (k < kDriverFileSuffixChars && UpperAscii(pszPath[at + k]) == kDriverFileSuffix[k]) ++k;
    if (k == kDriverFileSuffixChars) return at;
  }
  return -1;
}

}  // namespace

LPWSTR UTIL_GetDriverDllFolder(HANDLE hPrinter) {
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(UTIL_GetPrinterDriverInfo(hPrinter, 2));
  if (info == nullptr) return nullptr;
  LPWSTR folder = nullptr;
  LPCWSTR path = info->pDriverPath;
  const INT suffix = path != nullptr ? FindLastDllSuffix(path, lstrlenW(path)) : -1;
  INT slash = suffix - 1;
  while (slash >= 0 && path[slash] != '\\') --slash;
  if (slash >= 0) {
    folder = static_cast<LPWSTR>(GlobalAlloc(GPTR, (slash + 2) * sizeof(WCHAR)));
    if (folder != nullptr) lstrcpynW(folder, path, slash + 2);
  }
  UTIL_FreeIfSet(info);
  return folder;
}

namespace {

// The driver folder followed by the model string of a selector; with
// bPlainOnly a string naming a folder, drive or parent gives no path.
LPWSTR BuildDriverFilePathOf(HANDLE hPrinter, WORD wSelector, bool bPlainOnly) {
  LPWSTR folder = UTIL_GetDriverDllFolder(hPrinter);
  if (folder == nullptr) return nullptr;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  LPWSTR name = nullptr;
  const WORD status = context != nullptr ? DDD_GetModelString(context->main, wSelector, &name)
                                         : static_cast<WORD>(DDD_ERROR);
  if (context != nullptr) DDD_CloseModelContext(context);
  LPWSTR path = nullptr;
  if (status == DDD_OK && name != nullptr && (!bPlainOnly || DddIsPlainFileName(name))) {
    const INT cchFolder = lstrlenW(folder);
    const INT cchName = lstrlenW(name);
    path = static_cast<LPWSTR>(GlobalAlloc(GPTR, (cchFolder + cchName + 1) * sizeof(WCHAR)));
    if (path != nullptr) {
      lstrcpynW(path, folder, cchFolder + 1);
      lstrcpynW(path + cchFolder, name, cchName + 1);
    }
  }
  DDD_FreeMemory(name);
  GlobalFree(folder);
  return path;
}

}  // namespace

LPWSTR UTIL_BuildDriverFilePath(HANDLE hPrinter, WORD wSelector) {
  return BuildDriverFilePathOf(hPrinter, wSelector, false);
}

LPWSTR UTIL_BuildDriverPlainFilePath(HANDLE hPrinter, WORD wSelector) {
  return BuildDriverFilePathOf(hPrinter, wSelector, true);
}
