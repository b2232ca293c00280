// Sending a saved job file to the printer again: a spooler job of its own,
// named after the file, holding a fresh header, the stored body and, when the
// stored job ends otherwise than the model's jobs, a fresh trailer.
#include <windows.h>
#include <winspool.h>

#include "devmode/devmode_internal.h"
#include "event_settings.h"
#include "model_db/model_db.h"
#include "pjl/job_owner.h"
#include "saved_job/saved_job.h"
#include "utilities.h"

namespace {

constexpr DWORD kJobInfoEndingCapability = 0x40000;  // property 26: jobs end with a job-information block
constexpr DWORD kCopyPiece = 512;

// The file name part of a path: behind its last backslash.
LPCWSTR FileNamePart(LPCWSTR pszPath) {
  LPCWSTR name = pszPath;
  for (LPCWSTR p = pszPath; *p != 0; ++p)
    if (*p == '\\') name = p + 1;
  return name;
}

// How the model's jobs end; 0 when its capability words cannot be read.
DWORD ModelEnding(ModelContext* pContext) {
  DWORD words[2] = {0, 0};
  if (pContext == nullptr || !DDD_GetCapabilityWords(pContext->main, words)) return 0;
  return (words[0] & kJobInfoEndingCapability) != 0 ? DOCEV_SAVED_KIND_JOB_INFO : DOCEV_SAVED_KIND_PL;
}

// Copies bytes [dwFrom, dwTo) of the file to the spooler job in pieces, each
// written whole.
BOOL CopyBody(HANDLE hFile, HANDLE hPrinter, DWORD dwFrom, DWORD dwTo) {
  if (SetFilePointer(hFile, static_cast<LONG>(dwFrom), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) return FALSE;
  BYTE piece[kCopyPiece];
  for (DWORD left = dwTo - dwFrom; left > 0;) {
    const DWORD want = left < kCopyPiece ? left : kCopyPiece;
    DWORD read = 0;
    if (!ReadFile(hFile, piece, want, &read, nullptr) || read == 0) return FALSE;
    DWORD written = 0;
    if (!WritePrinter(hPrinter, piece, read, &written) || written != read) return FALSE;
    left -= read;
  }
  return TRUE;
}

// The spooler job's pages and the body between the framing; FALSE on the
// first failure.
BOOL SendJob(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hFile, HANDLE hPrinter,
             LPCWSTR pszPrinterName, LPCWSTR pszPortName, LPSTR pszOwner, LPSTR* ppszOwnerUsed) {
  const DWORD ending = ModelEnding(pContext);
  DWORD size = 0, bodyStart = 0, bodyEnd = 0, kind = 0;
  INT ownerText = 0, ownerName = 0;
  if (ending == 0 || DOCEV_FindSavedJobBody(hFile, &size, &bodyStart, &bodyEnd, &kind) != 1 ||
      !DEVM_ReadNumber(DOCEV_SET_OWNER_TEXT, pSettings, pPrinterSettings, &ownerText) ||
      !DEVM_ReadNumber(DOCEV_SET_OWNER_NAME, pSettings, pPrinterSettings, &ownerName))
    return FALSE;
  if (ownerText != 0 && ownerName != 0)
    *ppszOwnerUsed = DOCEV_BuildSavedJobOwner(pszOwner, pSettings, pPrinterSettings, pszPrinterName, pszPortName);
  if (!DOCEV_WriteSavedJobFraming(pContext, pSettings, pPrinterSettings, hPrinter, *ppszOwnerUsed,
                                  DOCEV_SAVED_HEADER, ending))
    return FALSE;
  // A job that already ends as the model's jobs do is copied whole; any
  // other is cut at its last exit and given the model's own trailer.
  const bool sameEnding = kind == ending;
  if (!CopyBody(hFile, hPrinter, bodyStart, sameEnding ? size : bodyEnd)) return FALSE;
  if (!sameEnding && !DOCEV_WriteSavedJobFraming(pContext, pSettings, pPrinterSettings, hPrinter, nullptr,
                                                 DOCEV_SAVED_TRAILER, ending))
    return FALSE;
  return TRUE;
}

}  // namespace

INT DOCEV_PrintSavedJobFile(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszPath,
                            LPCWSTR pszPrinterName, LPCWSTR pszPortName) {
  if (pszPath == nullptr) return -2;
  const HANDLE file = CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return -2;
  if (pContext == nullptr || pSettings == nullptr || pszPrinterName == nullptr) {
    CloseHandle(file);
    return -1;
  }
  HANDLE printer = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(pszPrinterName), &printer, nullptr) || printer == nullptr) {
    CloseHandle(file);
    return -1;
  }
  // The stored job is page-description data already: "RAW", whatever the
  // queue's default datatype.
  WCHAR datatype[] = TEXT("RAW");
  DOC_INFO_1W doc = {const_cast<LPWSTR>(FileNamePart(pszPath)), nullptr, datatype};
  char owner[DOCEV_SAVED_OWNER_CHARS] = {0};
  LPSTR ownerUsed = nullptr;
  const bool sent = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc)) != 0 && StartPagePrinter(printer) &&
                    SendJob(pContext, pSettings, pPrinterSettings, file, printer, pszPrinterName, pszPortName, owner,
                            &ownerUsed) &&
                    EndPagePrinter(printer) && EndDocPrinter(printer);
  if (!sent) {
    AbortPrinter(printer);
    ClosePrinter(printer);
    CloseHandle(file);
    return -1;
  }
  ClosePrinter(printer);
  CloseHandle(file);
  if (ownerUsed != nullptr) {
    LPVOID result = nullptr;
    DOCEV_InvokeJobOwnerHook(&result, ownerUsed, nullptr);
  }
  return 0;
}
