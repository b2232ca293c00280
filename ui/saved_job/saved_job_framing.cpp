// The PJL framing of a saved job sent again: a fresh job header made from the
// current settings marked as a saved job, and the trailer the model's jobs end
// with; and the saved job's owner handed to the job-owner hook.
#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "devmode/devmode_internal.h"
#include "event_settings.h"
#include "model_db/model_db.h"
#include "pjl/job_owner.h"
#include "pjl/pjl_header.h"
#include "pjl/pjl_job_info.h"
#include "pjl/pjl_text.h"
#include "pjl/pjl_trailer.h"
#include "saved_job/saved_job.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr WORD kSetSavedJobText = 338;   // the saved job's name
constexpr WORD kSetNumberOfSheets = 321;
constexpr WORD kSetPagesPerSheet = 295;

// The job-information block of a resent job: one page, LF line ends, PCL XL
// of version 1.8.2, job type 3.
constexpr DWORD kInfoPages = 1;
constexpr INT kInfoPdlKind = 1;
constexpr INT kInfoVersion[3] = {1, 8, 2};
constexpr INT kInfoJobType = 3;
constexpr INT kInfoBlockRoom = 1025;

constexpr DWORD kOwnerPortBytes = 260;
constexpr DWORD kOwnerNameBytes = 260;
constexpr DWORD kOwnerKindBytes = 80;
constexpr DWORD kOwnerPrinterBytes = 256;
constexpr DWORD kOwnerUserBytes = 64;

BOOL WriteWhole(HANDLE hPrinter, const void* pBytes, INT cb) {
  if (cb < 0) return FALSE;
  if (cb == 0) return TRUE;
  DWORD written = 0;
  return WritePrinter(hPrinter, const_cast<void*>(pBytes), static_cast<DWORD>(cb), &written) &&
         written == static_cast<DWORD>(cb);
}

BOOL WriteHeader(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                 LPCSTR pszOwner) {
  const INT bound = PJL_GetHeaderSize(pContext->main, pContext->companion);
  if (bound <= 0) return FALSE;
  std::vector<char> header(static_cast<size_t>(bound), 0);
  // The header describes the job as a saved job of one sheet, one page a side.
  std::vector<BYTE> copy(static_cast<const BYTE*>(pSettings), static_cast<const BYTE*>(pSettings) + DMA_SETTINGS_BUFFER_SIZE);
  if (!DEVM_WriteNumber(DOCEV_SET_FORM_JOB, copy.data(), pPrinterSettings, 1) ||
      !DEVM_WriteNumber(kSetNumberOfSheets, copy.data(), pPrinterSettings, 0) ||
      !DEVM_WriteNumber(kSetPagesPerSheet, copy.data(), pPrinterSettings, 1))
    return FALSE;
  PjlHeaderContext job = {};
  job.pSettings = copy.data();
  job.pPrinterSettings = pPrinterSettings;
  job.fAttributeLines = 1;
  job.hPrinter = hPrinter;
  if (pszOwner != nullptr) {
    job.fOwnerText = 1;
    lstrcpynA(job.szOwnerText, pszOwner, sizeof job.szOwnerText);
  }
  const INT length = PJL_WriteJobHeader(pContext->main, pContext->companion, &job, header.data());
  return WriteWhole(hPrinter, header.data(), length);
}

// The universal exit, a job-information block and the end-of-job line.
BOOL WriteJobInfoTrailer(ModelContext* pContext, HANDLE hPrinter) {
  char uel[PJL_UEL_LENGTH + 1];
  if (!WriteWhole(hPrinter, uel, PJL_WriteUel(uel, sizeof uel))) return FALSE;
  JobInfoRecord* record = JOBINFO_Create(kInfoPages, kInfoPages);
  if (record == nullptr) return FALSE;
  char version[16];
  std::snprintf(version, sizeof version, "%d.%d.%d", kInfoVersion[0], kInfoVersion[1], kInfoVersion[2]);
  JOBINFO_SetLineEnd(record, 0);
  JOBINFO_SetPdl(record, kInfoPdlKind, version);
  JOBINFO_SetJobType(record, kInfoJobType);
  std::vector<char> block(kInfoBlockRoom, 0);
  BOOL ok = TRUE;
  DWORD more = 1;
  // The block is written whole, in as many parts as the buffer needs.
  while (ok && more != 0) {
    const INT length = JOBINFO_WriteBlock(record, block.data(), kInfoBlockRoom, &more, nullptr);
    ok = length > 0 && WriteWhole(hPrinter, block.data(), length);
  }
  JOBINFO_Free(record);
  if (!ok) return FALSE;
  const INT eojSize = PJL_GetEojSize(pContext->main, pContext->companion);
  if (eojSize <= 0) return FALSE;
  std::vector<char> eoj(static_cast<size_t>(eojSize), 0);
  return WriteWhole(hPrinter, eoj.data(), PJL_WriteEoj(pContext->main, pContext->companion, eoj.data(), eojSize));
}

BOOL WritePlainTrailer(ModelContext* pContext, HANDLE hPrinter) {
  const INT size = PJL_GetTrailerSize(pContext->main, pContext->companion);
  if (size <= 0) return FALSE;
  std::vector<char> trailer(static_cast<size_t>(size), 0);
  return WriteWhole(hPrinter, trailer.data(),
                    PJL_WriteTrailer(pContext->main, pContext->companion, trailer.data(), size));
}

// Wide text into cbField bytes of the system code page, cut after the last
// whole character that fits and terminated; null writes an empty text.
void ToAnsi(LPCWSTR pszText, LPSTR pszOut, INT cbField) {
  INT cb = 0;
  for (const WCHAR* p = pszText; p != nullptr && *p != 0;) {
    const INT units = (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    char bytes[8];
    const INT n = WideCharToMultiByte(CP_ACP, 0, p, units, bytes, sizeof bytes, nullptr, nullptr);
    if (n <= 0 || cb + n > cbField - 1) break;
    std::memcpy(pszOut + cb, bytes, static_cast<size_t>(n));
    cb += n;
    p += units;
  }
  pszOut[cb] = '\0';
}


}  // namespace

BOOL DOCEV_WriteSavedJobFraming(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, HANDLE hPrinter,
                                LPCSTR pszOwner, INT iPart, DWORD dwModelEnding) {
  if (pContext == nullptr || pSettings == nullptr || hPrinter == nullptr) return FALSE;
  if (iPart == DOCEV_SAVED_HEADER) return WriteHeader(pContext, pSettings, pPrinterSettings, hPrinter, pszOwner);
  if (iPart != DOCEV_SAVED_TRAILER) return FALSE;
  return dwModelEnding == DOCEV_SAVED_KIND_JOB_INFO ? WriteJobInfoTrailer(pContext, hPrinter)
                                                    : WritePlainTrailer(pContext, hPrinter);
}

LPSTR DOCEV_BuildSavedJobOwner(LPSTR pszOwner, LPVOID pSettings, LPVOID pPrinterSettings, LPCWSTR pszPrinterName,
                               LPCWSTR pszPortName) {
  if (pszOwner == nullptr || pSettings == nullptr) return nullptr;
  pszOwner[0] = '\0';
  char port[kOwnerPortBytes];
  char name[kOwnerNameBytes];
  char kind[kOwnerKindBytes];
  char printer[kOwnerPrinterBytes];
  char user[kOwnerUserBytes];
  char spare[1] = {0};
  WCHAR stored[kOwnerNameBytes] = {0};
  DOCEV_ReadText(kSetSavedJobText, pSettings, pPrinterSettings, stored, kOwnerNameBytes);
  ToAnsi(pszPortName, port, sizeof port);
  ToAnsi(stored, name, sizeof name);
  ToAnsi(stored, kind, sizeof kind);
  ToAnsi(pszPrinterName, printer, sizeof printer);
  WCHAR userWide[kOwnerUserBytes + 1] = {0};
  DWORD userChars = kOwnerUserBytes + 1;
  ToAnsi(UTIL_GetUserName(userWide, &userChars) ? userWide : nullptr, user, sizeof user);

  JobOwnerInfo info = {};
  info.wKind = JOWN_KIND_SAVED;
  info.pszPortName = port;
  info.pszDocumentName = name;
  info.pszKindText = kind;
  info.pszPrinterName = printer;
  info.pszUserName = user;
  info.pszSpare = spare;
  LPVOID result = nullptr;
  if (DOCEV_InvokeJobOwnerHook(&result, pszOwner, &info) != 1 || result == nullptr) return nullptr;
  lstrcpynA(pszOwner, static_cast<LPCSTR>(result), DOCEV_SAVED_OWNER_CHARS);
  return pszOwner;
}
