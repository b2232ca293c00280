// The names a job carries to the renderer: the user it prints for and the
// computer, document and printer names of the job details block.
#include <windows.h>
#include <winspool.h>

#include <cstring>

#include "events/document_events.h"
#include "events/event_record.h"
#include "utilities.h"

namespace {

constexpr WCHAR kUnknownUser[] = TEXT("UnknownUser");
// Winlogon's default user is read only when its value is at most this large.
constexpr DWORD kDefaultUserLimit = 1024;
constexpr WCHAR kIdeographicSpace = 0x3000;

bool IsBlank(LPCWSTR pszText) {
  for (; *pszText != 0; ++pszText)
    if (*pszText != TEXT(' ') && *pszText != kIdeographicSpace) return false;
  return true;
}

}  // namespace

INT DOCEV_GetJobUserName(LPWSTR pszName, DWORD* pcchName) {
  if (pszName == nullptr || pcchName == nullptr || *pcchName == 0) return 0;
  const DWORD capacity = *pcchName;
  DWORD size = capacity;
  INT answer = 0;
  // A service account says nothing about who prints; only its own spelling
  // is replaced.
  if (GetUserNameW(pszName, &size) && lstrcmpW(pszName, TEXT("SYSTEM")) != 0) {
    *pcchName = size;
    answer = 1;
  } else {
    pszName[0] = 0;
    if (UTIL_ReadDefaultUserName(pszName, capacity, TRUE, kDefaultUserLimit) == UTIL_DEFAULT_USER_READ) answer = 1;
    *pcchName = static_cast<DWORD>(lstrlenW(pszName)) + 1;
  }
  if (IsBlank(pszName) && capacity >= sizeof kUnknownUser / sizeof(WCHAR)) {
    lstrcpynW(pszName, kUnknownUser, static_cast<INT>(capacity));
    *pcchName = static_cast<DWORD>(lstrlenW(pszName));
  }
  return answer;
}

INT DOCEV_FillJobDetails(HANDLE hPrinter, const DOCINFOW* pDocInfo, DocJobDetailsBlock* pBlock) {
  if (pBlock == nullptr) return 0;
  DWORD size = DOCEV_DETAILS_NAME_CHARS;
  if (!GetComputerNameW(pBlock->szComputerName, &size)) return 0;
  if (pDocInfo != nullptr && pDocInfo->lpszDocName != nullptr)
    lstrcpynW(pBlock->szDocumentName, pDocInfo->lpszDocName, DOCEV_DETAILS_NAME_CHARS);
  size = DOCEV_USER_NAME_CHARS;
  if (DOCEV_GetJobUserName(pBlock->szUserName, &size) == 0) return 0;

  DWORD needed = 0;
  GetPrinterW(hPrinter, 2, nullptr, 0, &needed);
  if (needed < sizeof(PRINTER_INFO_2W)) return 0;
  auto* info = static_cast<PRINTER_INFO_2W*>(GlobalAlloc(GPTR, needed));
  if (info == nullptr) return 0;
  INT answer = 0;
  if (GetPrinterW(hPrinter, 2, reinterpret_cast<LPBYTE>(info), needed, &needed) && info->pPrinterName != nullptr) {
    lstrcpynW(pBlock->szPrinterName, info->pPrinterName, DOCEV_DETAILS_NAME_CHARS);
    answer = 1;
  }
  GlobalFree(info);
  return answer;
}
