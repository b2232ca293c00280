// The colour profile the system should use for the printer: the file the
// model database names (string property 13), kept on disk.
#include "ui_driver_abi.h"

#include <cstring>

#include "model_db/model_db.h"
#include "trace_log.h"

namespace {

// Answers a query for the printer's colour profile with a file name, not profile data. The
// exported entry traces the call and keeps the last error, while the helper opens the model
// context, reads the name and copies it out. Once the context is open, every path runs through the
// same release of name and context.
constexpr WORD kProfileProperty = 13;

BOOL QueryColorProfile(HANDLE hPrinter, PDEVMODEW pdevmode, ULONG ulQueryMode, VOID* pvProfileData,
                       ULONG* pcbProfileData, ULONG* pflProfileData) {
  if (hPrinter == nullptr || pdevmode == nullptr || pvProfileData == nullptr || pcbProfileData == nullptr ||
      pflProfileData == nullptr || ulQueryMode != QCP_DEVICEPROFILE)
    return FALSE;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return FALSE;
  LPWSTR name = DDD_GetPropertyText(context->main, kProfileProperty, 0);
  BOOL answer = FALSE;
  if (name != nullptr && name[0] != 0) {
    // Counted in bytes with the terminator: an 8-character name needs (8 + 1) * 2 = 18.
    const ULONG needed = static_cast<ULONG>(lstrlenW(name) + 1) * sizeof(WCHAR);
    if (*pcbProfileData < needed) {
      *pcbProfileData = needed;
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
    } else {
      std::memcpy(pvProfileData, name, needed);
      *pflProfileData = QCP_PROFILEDISK;
      answer = TRUE;
    }
  }
  DDD_FreeMemory(name);
  DDD_CloseModelContext(context);
  return answer;
}

}  // namespace

extern "C" BOOL WINAPI DrvQueryColorProfile(HANDLE hPrinter, PDEVMODEW pdevmode, ULONG ulQueryMode,
                                            VOID* pvProfileData, ULONG* pcbProfileData, ULONG* pflProfileData) {
  TRACE_LogEnter(TEXT("DrvQueryColorProfile"));
  const BOOL result =
      QueryColorProfile(hPrinter, pdevmode, ulQueryMode, pvProfileData, pcbProfileData, pflProfileData);
  // Saved before the exit trace, which could change it, so the caller still sees
  // ERROR_INSUFFICIENT_BUFFER and can retry with the size returned.
  const DWORD error = GetLastError();
  TRACE_LogExit(TEXT("DrvQueryColorProfile RetValue = %d"), result);
  SetLastError(error);
  return result;
}
