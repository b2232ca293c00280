// The document commit (STARTDOCPOST) and the settings push: everything the
// job record holds goes to the renderer between the two settings-transfer
// escapes, once when the spooler job exists and again after each reset of
// the device context.
#include <cstring>

#include "escape_protocol.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "pjl/pjl_header.h"
#include "stores/fax_records.h"
#include "utilities.h"

namespace {

constexpr DWORD kMetricOnlyCapability = 0x400000;  // property 26: clear, the unit system is metric
constexpr WORD kTransferOpen = 0;
constexpr WORD kTransferClose = 1;

bool Escape(HDC hdc, ULONG code, const void* pInput, DWORD cbInput) {
  return ExtEscape(hdc, static_cast<int>(code), static_cast<int>(cbInput), static_cast<LPCSTR>(pInput), 0,
                   nullptr) > 0;
}

// The unit system for the renderer: metric, unless the model lets the user's
// country decide. FALSE when the model cannot be opened.
BOOL UnitSystem(HANDLE hPrinter, WORD* pwUnits) {
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return FALSE;
  *pwUnits = UTIL_GetLocaleUnitSystem(DDD_HasCapability(context->main, kMetricOnlyCapability));
  DDD_CloseModelContext(context);
  return TRUE;
}

// The record's fax data: a copy of the recipient list stored for the printer,
// the list the pre-built headers name; none when nothing is stored.
void FillFaxData(HANDLE hPrinter, DocEventRecord* pRecord) {
  if (pRecord->pFaxData != nullptr) GlobalFree(pRecord->pFaxData);
  pRecord->pFaxData = nullptr;
  pRecord->cbFaxData = 0;
  WORD count = 0;
  BYTE* list = FAXR_GetFaxList(hPrinter, 0, nullptr, &count);
  if (list == nullptr) return;
  const DWORD size = FAXR_ListSize(count);
  auto* copy = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (copy != nullptr) {
    std::memcpy(copy, list, size);
    pRecord->pFaxData = copy;
    pRecord->cbFaxData = size;
  }
  FAXR_FreeFaxList(list);
}

}  // namespace

INT DOCEV_PushSettings(HANDLE hPrinter, HDC hdc) {
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr) return -1;
  if (record->fDocumentStarted == 0) return 1;
  // The renderer's settings as they are now; the push sends them back with
  // the blocks of the job.
  ExtEscape(hdc, DRVESC_GET_SETTINGS, 0, nullptr, sizeof record->settings, reinterpret_cast<LPSTR>(record->settings));
  INT result = DOCEV_BuildJobHeaderTable(hPrinter, hdc);
  const WORD open = kTransferOpen;
  bool ok = Escape(hdc, DRVESC_SETTINGS_TRANSFER, &open, sizeof open);
  WORD units = 0;
  if (UnitSystem(hPrinter, &units)) {
    ok = Escape(hdc, DRVESC_SET_UNIT_SYSTEM, &units, sizeof units) && ok;
  } else {
    ok = false;
  }
  // Every block is sent even after one failed; any failure fails the push.
  ok = Escape(hdc, DRVESC_SET_DOCUMENT_NAME, record->szDocumentName, sizeof record->szDocumentName) && ok;
  ok = Escape(hdc, DRVESC_SET_SETTINGS, record->settings, sizeof record->settings) && ok;
  ok = Escape(hdc, DRVESC_SET_PRINTER_SETTINGS, record->printerSettings, sizeof record->printerSettings) && ok;
  ok = Escape(hdc, DRVESC_SET_ANNOTATION, &record->annotation, sizeof record->annotation) && ok;
  ok = Escape(hdc, DRVESC_SET_FEATURE_STATE, &record->jobIdentity, sizeof record->jobIdentity) && ok;
  if (record->fSharedWarningShown != 0)
    ok = Escape(hdc, DRVESC_SET_FORM_TARGET, &record->fSharedWarningShown, sizeof record->fSharedWarningShown) && ok;
  if (record->dwFaxModel != 0) {
    FillFaxData(hPrinter, record);
    if (record->pFaxData != nullptr) ok = Escape(hdc, DRVESC_SET_FAX_DATA, record->pFaxData, record->cbFaxData) && ok;
  }
  if (record->pJobHeaders != nullptr) {
    const DWORD count = LE_ReadDword(static_cast<const BYTE*>(record->pJobHeaders) + offsetof(JobHeaderTable, dwCount));
    const DWORD entry = LE_ReadDword(static_cast<const BYTE*>(record->pJobHeaders) + offsetof(JobHeaderTable, cbEntry));
    ok = Escape(hdc, DRVESC_SET_JOB_HEADERS, record->pJobHeaders,
                static_cast<DWORD>(DOCEV_JobHeaderTableSize(count, entry))) && ok;
  }
  ok = Escape(hdc, DRVESC_SET_JOB_DETAILS, &record->jobDetails, sizeof record->jobDetails) && ok;
  const WORD close = kTransferClose;
  ok = Escape(hdc, DRVESC_SETTINGS_TRANSFER, &close, sizeof close) && ok;
  return ok ? result : -1;
}

INT DOCEV_StartDocPost(HANDLE hPrinter, HDC hdc, DWORD dwJobId) {
  if (hdc == nullptr) return -1;
  if (DOCEV_CheckSharedPrinter(hPrinter, hdc) != 1) return -1;
  // Neither owner step can stop the job.
  DOCEV_BuildJobOwnerTable(hPrinter);
  DOCEV_LaunchJobOwnerTool(hPrinter, hdc, dwJobId);
  return DOCEV_PushSettings(hPrinter, hdc);
}
