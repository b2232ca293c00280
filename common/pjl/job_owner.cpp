// The job-owner record: gathered from the job context and the settings,
// handed to the job-owner hook, freed before the builder returns.
#include "pjl/job_owner.h"

#include <winspool.h>

#include <cstring>

#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "pjl/pjl_fax_file.h"
#include "pjl/pjl_internal.h"
#include "utilities.h"

namespace {

enum : WORD {
  JOWNSET_OUTPUT = 266,
  JOWNSET_STAPLE = 320,
  JOWNSET_JOB_TYPE = 334,
  JOWNSET_SAVED_JOB = 336,
  JOWNSET_SAVED_JOB_TEXT = 338,
  JOWNSET_FORM_TEXT = 435,
  JOWNSET_SCHEDULE_HOUR = 451,
  JOWNSET_SCHEDULE_MINUTE = 452,
  JOWNSET_FAX_COVER = 1799,
  JOWNSET_FAX_DELAY = 1800,
  JOWNSET_USER_TEXT = 5121,
  JOWNSET_USER_SOURCE = 5127,
  JOWNSET_ACCOUNT_TEXT = 5150,
};

constexpr char kJownUnknownUser[] = "UnknownUser";
constexpr DWORD kJownUserChars = 65;  // GetUserNameW's buffer, terminator included
constexpr int kJownSystemRetries = 3;
constexpr UINT kJownTemplateChars = 256;

// The settings of the context, read through the PJL writers' readers.
PjlHeaderContext JownSettings(const JobOwnerContext* pContext) {
  PjlHeaderContext job = {};
  job.pSettings = pContext->pSettings;
  job.pPrinterSettings = pContext->pPrinterSettings;
  return job;
}

DWORD JownNumber(const JobOwnerContext* pContext, WORD wSetting) {
  const PjlHeaderContext job = JownSettings(pContext);
  return PjlSettingNumber(&job, wSetting);
}

LPCWSTR JownText(const JobOwnerContext* pContext, WORD wSetting) {
  const PjlHeaderContext job = JownSettings(pContext);
  return PjlSettingText(&job, wSetting);
}

// Converts wide text into cbField bytes of the system code page, terminated;
// a longer text is cut after its last whole character that fits.
void JownToAnsi(LPCWSTR pszText, LPSTR pszOut, INT cbField) {
  INT cb = 0;
  pszOut[0] = '\0';
  if (pszText == nullptr) return;
  for (const WCHAR* p = pszText; *p != 0;) {
    // A surrogate pair converts as one character.
    const INT units = (*p >= 0xD800 && *p <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) ? 2 : 1;
    char bytes[8];
    const INT n = WideCharToMultiByte(CP_ACP, 0, p, units, bytes, sizeof(bytes), nullptr, nullptr);
    if (n <= 0 || cb + n > cbField - 1) break;
    std::memcpy(pszOut + cb, bytes, static_cast<size_t>(n));
    cb += n;
    p += units;
  }
  pszOut[cb] = '\0';
}

void JownCopyAnsi(LPCSTR pszText, LPSTR pszOut, size_t cbField) {
  size_t n = 0;
  while (n + 1 < cbField && pszText[n] != '\0') ++n;
  std::memcpy(pszOut, pszText, n);
  pszOut[n] = '\0';
}

// One text of the cover file: up to its first zero, at most 32 bytes of
// the cbAvailable read, terminated.
void JownCoverText(const char* pBytes, DWORD cbAvailable, LPSTR pszOut) {
  DWORD n = 0;
  while (n < JOWN_COVER_TEXT && n < cbAvailable && pBytes[n] != '\0') ++n;
  std::memcpy(pszOut, pBytes, n);
  pszOut[n] = '\0';
}

// The thread's user by GetUserNameW, asked again while it answers "SYSTEM".
bool JownThreadUser(WCHAR (&name)[kJownUserChars]) {
  for (int attempt = 0;; ++attempt) {
    DWORD chars = kJownUserChars;
    if (!GetUserNameW(name, &chars)) return false;
    if (lstrcmpW(name, TEXT("SYSTEM")) != 0) return true;
    if (attempt == kJownSystemRetries) return false;
    Sleep(1);
  }
}

// The name of the option standing for a setting's value, or of the setting
// itself for a null value; null when the database has none.
LPWSTR JownItemName(const JobOwnerContext* pContext, WORD wSetting, LPCVOID pValue) {
  if (pContext->pModel == nullptr) return nullptr;
  LPWSTR name = nullptr;
  if (DDD_GetItemValueName(pContext->pModel->main, pContext->pModel->companion, wSetting, pValue, &name) !=
      DDD_OK) {
    return nullptr;
  }
  return name;
}

// The cover file of a fax job: setting 1799 followed by ".cw", in a buffer of
// this call (two jobs on two threads each read their own). The file is read
// and deleted only when 1799 names a temporary file of this driver: a path a
// document chose is never opened with delete-on-close.
bool JownReadCover(const JobOwnerContext* pContext, JobOwnerRecord* pRecord) {
  LPCWSTR base = JownText(pContext, JOWNSET_FAX_COVER);
  if (base == nullptr || !PJL_IsDriverTempPath(base, TEXT("ZQF"))) return false;
  PjlWideText path(base);
  path += TEXT(".cw");
  return JOWN_LoadCoverTexts(path.c_str(), pRecord->szFaxText1, pRecord->szFaxText2) == 1;
}

}  // namespace

INT JOWN_GetUserName(const JobOwnerContext* pContext, LPSTR pszOut) {
  if (pszOut == nullptr) return 0;
  pszOut[0] = '\0';
  WCHAR threadUser[kJownUserChars] = {};
  LPCWSTR name = nullptr;
  const DWORD source = pContext != nullptr ? JownNumber(pContext, JOWNSET_USER_SOURCE) : 0;
  if (source == 1 || source == 4) {
    name = JownText(pContext, JOWNSET_USER_TEXT);
  } else if (source == 5 || source == 6) {
    name = JownText(pContext, JOWNSET_ACCOUNT_TEXT);
  } else if (pContext != nullptr && pContext->pszUserName != nullptr) {
    name = pContext->pszUserName;
  } else if (JownThreadUser(threadUser)) {
    name = threadUser;
  }
  if (name == nullptr) {
    JownCopyAnsi(kJownUnknownUser, pszOut, kJownUserChars);
    return 1;
  }
  JownToAnsi(name, pszOut, kJownUserChars);
  return 1;
}

INT JOWN_GetPrinterAndPort(const JobOwnerContext* pContext, LPSTR pszPrinter, LPSTR pszPort) {
  if (pContext == nullptr || pszPrinter == nullptr || pszPort == nullptr) return 0;
  pszPrinter[0] = '\0';
  pszPort[0] = '\0';
  LPCWSTR printer = pContext->pszPrinterName;
  LPCWSTR port = pContext->pszPortName;
  LPBYTE info = nullptr;
  if (printer == nullptr || port == nullptr) {
    info = UTIL_GetPrinterInfo(pContext->hPrinter, 2);
    // Without the spooler's answer neither name is trusted.
    if (info == nullptr) return 0;
    const auto* printerInfo = reinterpret_cast<const PRINTER_INFO_2W*>(info);
    if (printer == nullptr) printer = printerInfo->pPrinterName;
    if (port == nullptr) port = printerInfo->pPortName;
  }
  JownToAnsi(printer, pszPrinter, sizeof(JobOwnerRecord::szPrinterName));
  JownToAnsi(port, pszPort, sizeof(JobOwnerRecord::szPortName));
  if (info != nullptr) GlobalFree(info);
  return printer != nullptr && port != nullptr ? 1 : 0;
}

INT JOWN_LoadCoverTexts(LPCWSTR pszPath, LPSTR pszText1, LPSTR pszText2) {
  if (pszText1 == nullptr || pszText2 == nullptr) return 0;
  pszText1[0] = '\0';
  pszText2[0] = '\0';
  if (pszPath == nullptr) return 0;
  HANDLE file = PJL_OpenRegularFile(pszPath, GENERIC_READ, 0,
                                    FILE_FLAG_DELETE_ON_CLOSE | FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_SYSTEM);
  if (file == INVALID_HANDLE_VALUE) return 0;
  char bytes[JOWN_COVER_READ + 1] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, bytes, JOWN_COVER_READ, &read, nullptr);
  CloseHandle(file);
  if (!ok) return 0;
  JownCoverText(bytes, read, pszText1);
  JownCoverText(bytes + JOWN_COVER_TEXT, read > JOWN_COVER_TEXT ? read - JOWN_COVER_TEXT : 0, pszText2);
  return 1;
}

INT JOWN_BuildStoredJobText(const JobOwnerContext* pContext, LPSTR pszOut) {
  if (pContext == nullptr || pszOut == nullptr) return 0;
  pszOut[0] = '\0';
  WCHAR joiner[kJownTemplateChars] = {};
  if (LoadStringW(pContext->hResources, JownFormTemplateId(), joiner, static_cast<int>(kJownTemplateChars)) <=
      0) {
    return 0;
  }
  LPWSTR name = JownItemName(pContext, JOWNSET_FORM_TEXT, nullptr);
  if (name == nullptr) return 0;
  PjlWideText text(name);
  DDD_FreeMemory(name);
  text += joiner;
  if (LPCWSTR value = JownText(pContext, JOWNSET_FORM_TEXT)) text += value;
  JownToAnsi(text.c_str(), pszOut, sizeof(JobOwnerRecord::szKindText));
  return 1;
}

INT JOWN_BuildOutputText(const JobOwnerContext* pContext, LPSTR pszOut) {
  if (pContext == nullptr || pszOut == nullptr) return 0;
  pszOut[0] = '\0';
  const DWORD number = JownNumber(pContext, JOWNSET_OUTPUT);
  LPWSTR name = JownItemName(pContext, JOWNSET_OUTPUT, &number);
  if (name == nullptr) return 0;
  // The option's name up to its first carriage return.
  PjlWideText text(name);
  DDD_FreeMemory(name);
  const size_t cr = text.find(static_cast<WCHAR>('\r'));
  if (cr != PjlWideText::npos) text.resize(cr);
  JownToAnsi(text.c_str(), pszOut, sizeof(JobOwnerRecord::szKindText));
  return 1;
}

LPVOID JOWN_BuildJobOwnerInfo(const JobOwnerContext* pContext, LPVOID pHookData) {
  if (pContext == nullptr || pHookData == nullptr) return nullptr;
  auto* record = static_cast<JobOwnerRecord*>(GlobalAlloc(GPTR, sizeof(JobOwnerRecord)));
  if (record == nullptr) return nullptr;
  JobOwnerInfo info = {};
  JOWN_GetPrinterAndPort(pContext, record->szPrinterName, record->szPortName);
  if (!JOWN_GetUserName(pContext, record->szUserName))
    JownCopyAnsi(kJownUnknownUser, record->szUserName, sizeof(record->szUserName));
  JownToAnsi(pContext->pszDocumentName, record->szDocumentName, sizeof(record->szDocumentName));

  const DWORD jobType = JownNumber(pContext, JOWNSET_JOB_TYPE);
  bool made = true;
  bool withText = true;
  if (jobType == 5) {
    info.fFax = 1;
    info.wKind = JownNumber(pContext, JOWNSET_FAX_DELAY) == 1 ? JOWN_KIND_FAX_DELAYED : JOWN_KIND_FAX;
    withText = false;
    made = JownReadCover(pContext, record);
  } else if (JownNumber(pContext, JOWNSET_SAVED_JOB) == 1) {
    info.wKind = JOWN_KIND_SAVED;
    JownToAnsi(JownText(pContext, JOWNSET_SAVED_JOB_TEXT), record->szKindText, sizeof(record->szKindText));
  } else if (jobType == 3) {
    info.wKind = JOWN_KIND_FORM;
    made = JOWN_BuildStoredJobText(pContext, record->szKindText) == 1;
  } else {
    info.wKind = jobType == 1   ? JOWN_KIND_SECURE
                 : jobType == 2 ? JOWN_KIND_STORED
                 : jobType == 4 ? JOWN_KIND_SCHEDULED
                                : JOWN_KIND_NORMAL;
    JOWN_BuildOutputText(pContext, record->szKindText);
    if (info.wKind == JOWN_KIND_SCHEDULED) {
      info.bScheduleHour = static_cast<BYTE>(JownNumber(pContext, JOWNSET_SCHEDULE_HOUR));
      info.bScheduleMinute = static_cast<BYTE>(JownNumber(pContext, JOWNSET_SCHEDULE_MINUTE));
    }
  }
  if (!made) {
    GlobalFree(record);
    return nullptr;
  }
  if (info.fFax == 0 && info.wKind != JOWN_KIND_SAVED)
    info.fStaple = JownNumber(pContext, JOWNSET_STAPLE) != 0 ? 1 : 0;
  info.pszPortName = record->szPortName;
  info.pszDocumentName = record->szDocumentName;
  info.pszKindText = withText ? record->szKindText : nullptr;
  info.pszPrinterName = record->szPrinterName;
  info.pszUserName = record->szUserName;
  info.pszSpare = record->szSpare;
  if (info.fFax != 0) {
    info.pszFaxText1 = record->szFaxText1;
    info.pszFaxText2 = record->szFaxText2;
  }
  LPVOID result = nullptr;
  const INT accepted = DOCEV_InvokeJobOwnerHook(&result, pHookData, &info);
  GlobalFree(record);
  return accepted == 1 ? result : nullptr;
}
