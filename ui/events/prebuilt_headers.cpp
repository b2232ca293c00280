// The PJL job headers built in advance at STARTDOCPOST, one per copy or, for
// a fax model, one per recipient, into the table the renderer takes with
// DRVESC_SET_JOB_HEADERS: the head, the entries, then per entry the offset of
// its "@BKTP=" placeholder and of its IWASIDE2START line, which the renderer
// patches before it writes the header.
#include <cstring>

#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "pjl/pjl_header.h"
#include "stores/fax_records.h"

namespace {

constexpr DWORD kLengthField = sizeof(DWORD);
constexpr DWORD kPatchField = sizeof(DWORD);

// What the headers of one job share.
struct HeaderPlan {
  DWORD count = 1;
  bool perRecipient = false;     // each header names recipient i alone
  FaxRecipientRange range = {};  // the recipients of the first header
  BYTE* faxList = nullptr;       // the stored recipient list, owned
};

// The recipients of a fax job: all of them in one header (setting 379) or one
// header each. FALSE when the job has none or more than the stored list
// holds: the renderer then builds each header itself.
BOOL PlanFaxHeaders(HANDLE hPrinter, DocEventRecord* pRecord, HeaderPlan* pPlan) {
  const INT recipients = DOCEV_RecordNumber(pRecord, DOCEV_SET_FAX_RECIPIENTS);
  WORD stored = 0;
  pPlan->faxList = FAXR_GetFaxList(hPrinter, 0, nullptr, &stored);
  if (recipients <= 0 || pPlan->faxList == nullptr || recipients > stored) return FALSE;
  pPlan->range.pFaxList = pPlan->faxList;
  if (DOCEV_RecordNumber(pRecord, DOCEV_SET_FAX_ONE_JOB) != 0) {
    pPlan->count = 1;
    pPlan->range.wFirst = 0;
    pPlan->range.wLast = static_cast<WORD>(recipients - 1);
  } else {
    pPlan->count = static_cast<DWORD>(recipients);
    pPlan->perRecipient = pPlan->count > 1;
  }
  return TRUE;
}

// The owner text of entry i of the record's owner table (u16 count, then
// 64-byte texts); null when the table holds no such entry.
const BYTE* OwnerText(const DocEventRecord* pRecord, DWORD dwIndex) {
  if (pRecord->pOwnerTable == nullptr) return nullptr;
  const auto* table = static_cast<const BYTE*>(pRecord->pOwnerTable);
  if (dwIndex >= LE_ReadWord(table)) return nullptr;
  return table + sizeof(WORD) + dwIndex * DOCEV_OWNER_ENTRY_SIZE;
}

// Writes the headers into a new table: its bytes, or null when the builder
// failed or memory is short.
BYTE* BuildTable(ModelContext* pContext, HANDLE hPrinter, DocEventRecord* pRecord, HeaderPlan* pPlan,
                 DWORD cbEntry) {
  const SIZE_T size = DOCEV_JobHeaderTableSize(pPlan->count, cbEntry);
  auto* table = static_cast<BYTE*>(GlobalAlloc(GPTR, size));
  if (table == nullptr) return nullptr;
  const DWORD bookletTable = sizeof(JobHeaderTable) + pPlan->count * cbEntry;
  const DWORD side2Table = bookletTable + pPlan->count * kPatchField;
  LE_WriteDword(table + offsetof(JobHeaderTable, dwCount), pPlan->count);
  LE_WriteDword(table + offsetof(JobHeaderTable, cbEntry), cbEntry);
  LE_WriteDword(table + offsetof(JobHeaderTable, dwEntriesOffset), sizeof(JobHeaderTable));
  LE_WriteDword(table + offsetof(JobHeaderTable, dwBookletTableOffset), bookletTable);
  LE_WriteDword(table + offsetof(JobHeaderTable, dwSide2TableOffset), side2Table);
  for (DWORD i = 0; i < pPlan->count; ++i) {
    FaxRecipientRange range = pPlan->range;
    if (pPlan->perRecipient) range.wFirst = range.wLast = static_cast<WORD>(i);
    PjlHeaderContext job = {};
    job.pSettings = pRecord->settings;
    job.pPrinterSettings = pRecord->printerSettings;
    job.pszDocumentName = pRecord->szDocumentName;
    job.fAttributeLines = 1;
    job.hPrinter = hPrinter;
    job.pFaxRange = pPlan->faxList != nullptr ? &range : nullptr;
    if (const BYTE* owner = OwnerText(pRecord, i)) {
      job.fOwnerText = 1;
      std::memcpy(job.szOwnerText, owner, sizeof job.szOwnerText - 1);
    }
    BYTE* entry = table + sizeof(JobHeaderTable) + i * cbEntry;
    const INT length = PJL_WriteJobHeader(pContext->main, pContext->companion, &job,
                                          reinterpret_cast<char*>(entry + kLengthField));
    if (length < 0 || static_cast<DWORD>(length) > cbEntry - kLengthField) {
      GlobalFree(table);
      return nullptr;
    }
    LE_WriteDword(entry, static_cast<DWORD>(length));
    LE_WriteDword(table + bookletTable + i * kPatchField, job.dwBookletOffset);
    LE_WriteDword(table + side2Table + i * kPatchField, job.dwSide2Offset);
  }
  return table;
}

void DropTable(DocEventRecord* pRecord) {
  if (pRecord->pJobHeaders != nullptr) GlobalFree(pRecord->pJobHeaders);
  pRecord->pJobHeaders = nullptr;
}

}  // namespace

SIZE_T DOCEV_JobHeaderTableSize(DWORD dwCount, DWORD cbEntry) {
  return sizeof(JobHeaderTable) + static_cast<SIZE_T>(dwCount) * (cbEntry + 2 * kPatchField);
}

INT DOCEV_BuildJobHeaderTable(HANDLE hPrinter, HDC hdc) {
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr || DOCEV_RecordNumber(record, DOCEV_SET_PREBUILT_HEADERS) == 0) return 1;
  DWORD faxModel = 0;
  if (ExtEscape(hdc, DRVESC_QUERY_HEADER_MODE, 0, nullptr, sizeof faxModel, reinterpret_cast<LPSTR>(&faxModel)) <= 0)
    return 1;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return 1;
  HeaderPlan plan;
  INT result = 1;
  const INT bound = PJL_GetHeaderSize(context->main, context->companion);
  // Each entry's text holds a header of the whole bound behind its length.
  if (bound >= 0 && (faxModel == 0 || PlanFaxHeaders(hPrinter, record, &plan))) {
    BYTE* table = BuildTable(context, hPrinter, record, &plan, static_cast<DWORD>(bound) + kLengthField);
    DropTable(record);
    record->pJobHeaders = table;
    if (table == nullptr) result = -1;
  }
  if (plan.faxList != nullptr) FAXR_FreeFaxList(plan.faxList);
  DDD_CloseModelContext(context);
  return result;
}
