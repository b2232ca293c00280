// The job-owner steps of STARTDOCPOST: the owner texts of the job's copies or
// fax recipients, and the model's job-owner tool started for the job.
#include <windows.h>
#include <winspool.h>

#include <string>

#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "pjl/job_owner.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

using WideText = std::basic_string<WCHAR>;

constexpr WORD kSetTray = 265;
constexpr WORD kSetDuplex = 16;          // dmDuplex
constexpr WORD kModelStringOwnerTool = 23;
constexpr UINT kIdsLocale = 5146;
constexpr int kLocaleChars = 4;
constexpr int kPrinterNameChars = 256;

void FreeOwnerList(DocEventRecord* pRecord) {
  if (pRecord->pOwnerList != nullptr) GlobalFree(pRecord->pOwnerList);
  pRecord->pOwnerList = nullptr;
  pRecord->cbOwnerList = 0;
}

// One argument of a command line as the C runtime splits it again: in
// quotes, with quotes escaped and the backslashes before them doubled.
WideText QuotedArgument(LPCWSTR pszText) {
  WideText quoted(1, '"');
  size_t backslashes = 0;
  for (LPCWSTR p = pszText; *p != 0; ++p) {
    if (*p == '\\') {
      ++backslashes;
      continue;
    }
    if (*p == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += *p;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

WideText Decimal(INT nValue) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%d"), nValue);
  return text;
}

WideText UnsignedDecimal(DWORD dwValue) {
  WCHAR text[16];
  wsprintfW(text, TEXT("%u"), dwValue);
  return text;
}

// The printer's name as the spooler keeps it; FALSE when it cannot be read
// or is longer than a printer name may be.
BOOL PrinterName(HANDLE hPrinter, WideText* pName) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return FALSE;
  const BOOL ok = info->pPrinterName != nullptr && lstrlenW(info->pPrinterName) <= kPrinterNameChars;
  if (ok) *pName = info->pPrinterName;
  UTIL_FreeIfSet(info);
  return ok;
}

}  // namespace

INT DOCEV_BuildJobOwnerTable(HANDLE hPrinter) {
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr || DOCEV_RecordNumber(record, DOCEV_SET_PREBUILT_HEADERS) == 0 || DOCEV_RecordNumber(record, DOCEV_SET_OWNER_TEXT) == 0 ||
      DOCEV_RecordNumber(record, DOCEV_SET_OWNER_NAME) == 0)
    return 1;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return 1;
  DWORD count = 1;
  if (record->dwFaxModel != 0)
    count = DOCEV_RecordNumber(record, DOCEV_SET_FAX_ONE_JOB) != 0 ? 1 : static_cast<WORD>(DOCEV_RecordNumber(record, DOCEV_SET_FAX_RECIPIENTS));
  auto* table = static_cast<BYTE*>(GlobalAlloc(GPTR, sizeof(WORD) + count * DOCEV_OWNER_ENTRY_SIZE));
  INT result = table != nullptr ? 1 : -1;
  if (table != nullptr) {
    LE_WriteWord(table, static_cast<WORD>(count));
    JobOwnerContext owner = {};
    owner.hPrinter = hPrinter;
    owner.pModel = context;
    owner.pSettings = record->settings;
    owner.pPrinterSettings = record->printerSettings;
    owner.pszUserName = record->szUserName[0] != 0 ? record->szUserName : nullptr;
    owner.pszDocumentName = record->szDocumentName;
    owner.hResources = UTIL_ResourceModule();
    for (DWORD i = 0; i < count && result == 1; ++i) {
      BYTE* entry = table + sizeof(WORD) + i * DOCEV_OWNER_ENTRY_SIZE;
      LPVOID made = JOWN_BuildJobOwnerInfo(&owner, entry);
      LPVOID handedOn = nullptr;
      if (made == nullptr || DOCEV_InvokeJobOwnerHook(&handedOn, made, nullptr) != 1) result = -1;
    }
  }
  DDD_CloseModelContext(context);
  if (result != 1) {
    if (table != nullptr) GlobalFree(table);
    FreeOwnerList(record);
    return -1;
  }
  if (record->pOwnerTable != nullptr) GlobalFree(record->pOwnerTable);
  record->pOwnerTable = table;
  return 1;
}

INT DOCEV_LaunchJobOwnerTool(HANDLE hPrinter, HDC hdc, DWORD dwJobId) {
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr || ExtEscape(hdc, DRVESC_GET_SETTINGS, 0, nullptr, sizeof record->settings,
                                     reinterpret_cast<LPSTR>(record->settings)) <= 0)
    return -1;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return -1;
  const BOOL loaded = UPG_LoadPrinterSettings(hPrinter, record->printerSettings, context);
  DDD_CloseModelContext(context);
  WideText printerName;
  if (!loaded || !PrinterName(hPrinter, &printerName)) return -1;
  WCHAR locale[kLocaleChars + 1] = {0};
  LoadStringW(UTIL_ResourceModule(), kIdsLocale, locale, kLocaleChars + 1);
  LPWSTR tool = UTIL_BuildDriverFilePath(hPrinter, kModelStringOwnerTool);
  if (tool == nullptr) return 1;
  // The tool is named as the application and every text argument is quoted:
  // a folder with spaces is not searched by its prefixes and a printer name
  // adds no arguments of its own.
  WideText commandLine = QuotedArgument(tool) + TEXT(" /ID:") + UnsignedDecimal(dwJobId) +
                         TEXT(" /LOCALE:") + locale + TEXT(" /TRAY:") + Decimal(DOCEV_RecordNumber(record, kSetTray)) +
                         TEXT(" /PNAME:") + QuotedArgument(printerName.c_str()) + TEXT(" /DUPLEX:") +
                         Decimal(DOCEV_RecordNumber(record, kSetDuplex));
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(tool, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
  GlobalFree(tool);
  return 1;
}
