// The document start (STARTDOCPRE): in a fixed order, announce the document
// to the renderer, take its settings, gather the job's names, identity,
// feature block and stored extension block into the record, let the PC-fax
// hand-off, the job-type check and the user-information prompt answer, tidy
// the settings, hand them back and build the annotation block.
#include <climits>
#include <cstring>

#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "events/user_info/user_info.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "paper/paper_list.h"
#include "stores/temp_file_registry.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

constexpr WORD kSetUserIdentifier = 5129;
constexpr WORD kSetModelName = 259;
constexpr UINT kIdsIdentifierMissing = 9328;
constexpr UINT kIdsCaption = 6;
constexpr int kMessageChars = 512;
constexpr int kModelNameChars = 64;

// The escapes of the start answer more than 0 when they worked.
bool Escape(HDC hdc, DWORD dwCode, INT cbIn, const void* pIn, INT cbOut, void* pOut) {
  return ExtEscape(hdc, static_cast<INT>(dwCode), cbIn, static_cast<LPCSTR>(pIn), cbOut, static_cast<LPSTR>(pOut)) >
         0;
}

// The feature block the renderer holds for the device context, copied into
// the record: its size first, then its bytes. Nothing kept when either fails.
void FetchFeatureBlock(HDC hdc, DocEventRecord* pRecord) {
  BYTE ask[2];
  LE_WriteWord(ask, 0);
  BYTE sizeBytes[4] = {};
  if (!Escape(hdc, DRVESC_GET_FEATURE_BLOCK, sizeof ask, ask, sizeof sizeBytes, sizeBytes)) return;
  const DWORD size = LE_ReadDword(sizeBytes);
  if (size == 0 || size > static_cast<DWORD>(INT_MAX)) return;
  LPVOID copy = GlobalAlloc(GPTR, size);
  if (copy == nullptr) return;
  LE_WriteWord(ask, 1);
  if (!Escape(hdc, DRVESC_GET_FEATURE_BLOCK, sizeof ask, ask, static_cast<INT>(size), copy)) {
    GlobalFree(copy);
    return;
  }
  if (pRecord->pFeatureBlock != nullptr) GlobalFree(pRecord->pFeatureBlock);
  pRecord->pFeatureBlock = copy;
  pRecord->cbFeatureBlock = size;
}

// The TMBINFO block of a job that wants one: the feature block stands in for
// a block the store did not have. FALSE when the copy cannot be made.
BOOL TakeFeatureBlockAsTmbInfo(DocEventRecord* pRecord) {
  if (pRecord->pTmbInfo != nullptr || pRecord->pFeatureBlock == nullptr) return TRUE;
  LPVOID copy = GlobalAlloc(GPTR, pRecord->cbFeatureBlock);
  if (copy == nullptr) return FALSE;
  std::memcpy(copy, pRecord->pFeatureBlock, pRecord->cbFeatureBlock);
  pRecord->pTmbInfo = copy;
  pRecord->cbTmbInfo = pRecord->cbFeatureBlock;
  return TRUE;
}

// The model hook decides whether the printer is asked for its query values;
// the settings core does not run the query, so the record's two fields stay 0.
BOOL AskModelHook(HANDLE hPrinter, ModelContext* pContext, DocEventRecord* pRecord) {
  WCHAR model[kModelNameChars];
  if (pContext == nullptr || pContext->main == nullptr ||
      !DOCEV_ReadText(kSetModelName, pRecord->settings, pRecord->printerSettings, model, kModelNameChars) ||
      model[0] == 0)
    return FALSE;
  DWORD words[2] = {0, 0};
  if (DDD_GetCapabilityWords(pContext->main, words) && DOCEV_QueryModelHook(words, model) != 0)
    PAPER_OptionalQueryStub(hPrinter);
  return TRUE;
}

// The steps up to the renderer's header mode: any failure stops the start.
// FALSE on failure; *pnAnswer becomes -1 when a TMBINFO copy failed.
BOOL GatherJob(HANDLE hPrinter, HDC hdc, const DOCINFOW* pDocInfo, DocEventRecord* pRecord, ModelContext** ppContext,
               INT* pnAnswer) {
  BYTE flag[4];
  LE_WriteDword(flag, pRecord->fDocumentStarted);
  if (!Escape(hdc, DRVESC_BEGIN_DOCUMENT, sizeof flag, flag, 0, nullptr)) return FALSE;
  if (!Escape(hdc, DRVESC_GET_SETTINGS, 0, nullptr, DMA_SETTINGS_BUFFER_SIZE, pRecord->settings)) return FALSE;
  if (pDocInfo != nullptr && pDocInfo->lpszDocName != nullptr)
    lstrcpynW(pRecord->szDocumentName, pDocInfo->lpszDocName, DOCEV_DOCUMENT_NAME_CHARS);
  if (pDocInfo != nullptr && DOCEV_FillJobDetails(hPrinter, pDocInfo, &pRecord->jobDetails) == 0) return FALSE;

  *ppContext = DDD_OpenModelContext(hPrinter);
  if (*ppContext == nullptr || !UPG_LoadPrinterSettings(hPrinter, pRecord->printerSettings, *ppContext))
    return FALSE;
  DWORD userChars = DOCEV_USER_NAME_CHARS;
  if (DOCEV_GetJobUserName(pRecord->szUserName, &userChars) == 0) return FALSE;
  if (!Escape(hdc, DRVESC_GET_FEATURE_STATE, 0, nullptr, sizeof pRecord->jobIdentity, &pRecord->jobIdentity))
    return FALSE;
  FetchFeatureBlock(hdc, pRecord);
  FAXR_PurgeStaleTempFiles(*ppContext, nullptr, nullptr);

  INT query = 0;
  const BOOL wantTmbInfo =
      pRecord->pFeatureBlock != nullptr ||
      (DEVM_ReadNumber(DOCEV_SET_PRINTER_QUERY, pRecord->settings, pRecord->printerSettings, &query) && query != 0);
  DOCEV_LoadExtensionBlock(hPrinter, *ppContext, pRecord, wantTmbInfo);
  if (wantTmbInfo) {
    if (!TakeFeatureBlockAsTmbInfo(pRecord)) *pnAnswer = -1;
    if (!AskModelHook(hPrinter, *ppContext, pRecord)) return FALSE;
  }

  BYTE mode[4] = {};
  if (!Escape(hdc, DRVESC_QUERY_HEADER_MODE, 0, nullptr, sizeof mode, mode)) return FALSE;
  pRecord->dwFaxModel = LE_ReadDword(mode);
  return TRUE;
}

}  // namespace

INT DOCEV_CheckJobTypeText(HDC hdc, HANDLE hPrinter) {
  if (hdc == nullptr) return -1;
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr) return 1;
  INT jobType = 0;
  DEVM_ReadNumber(DOCEV_SET_JOB_TYPE, record->settings, record->printerSettings, &jobType);
  jobType &= 0xFF;
  if (jobType != 1 && jobType != 2) return 1;
  WCHAR identifier[2];
  DOCEV_ReadText(kSetUserIdentifier, record->settings, record->printerSettings, identifier, 2);
  if (identifier[0] != 0) return 1;
  WCHAR text[kMessageChars] = {};
  WCHAR caption[kMessageChars] = {};
  const HMODULE resources = UTIL_ResourceModule();
  if (resources != nullptr) {
    LoadStringW(resources, kIdsIdentifierMissing, text, kMessageChars);
    LoadStringW(resources, kIdsCaption, caption, kMessageChars);
  }
  MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONEXCLAMATION | MB_SYSTEMMODAL);
  return -1;
}

INT DOCEV_StartDocPre(HANDLE hPrinter, HDC hdc, const DOCINFOW* const* ppDocInfo) {
  if (hdc == nullptr) return -1;
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr) return -1;
  // A job that ended before its header read the last answer file leaves it.
  DOCEV_RemoveFaxAnswerFile(record);
  std::memset(record->faxAnswer, 0, sizeof record->faxAnswer);
  DOCEV_ResetRecord(record);
  record->fDocumentStarted = 1;

  const DOCINFOW* docInfo = ppDocInfo != nullptr ? *ppDocInfo : nullptr;
  ModelContext* context = nullptr;
  INT answer = 1;
  if (!GatherJob(hPrinter, hdc, docInfo, record, &context, &answer)) {
    if (context != nullptr) DDD_CloseModelContext(context);
    return -1;
  }

  // The first of these that does not answer 1 decides; the rest are skipped.
  if (answer == 1) answer = DOCEV_RunFaxHandOff(hdc, hPrinter, context);
  if (answer == 1) answer = DOCEV_CheckJobTypeText(hdc, hPrinter);
  if (answer == 1 && DOCEV_RunUserInfoPrompt(hPrinter, hdc, record->settings, record->printerSettings, context) == -1)
    answer = -1;

  // From here the settings always go back and the annotation block is built.
  DOCEV_ApplyJobFixups(context, record->settings, record->printerSettings);
  if (!Escape(hdc, DRVESC_SET_SETTINGS, DMA_SETTINGS_BUFFER_SIZE, record->settings, 0, nullptr)) answer = -1;
  if (DOCEV_BuildAnnotationBlock(&record->annotation, hPrinter, hdc, record->settings, record->printerSettings,
                                 record->szDocumentName, context) == -1)
    answer = -1;
  DDD_CloseModelContext(context);
  return answer;
}
