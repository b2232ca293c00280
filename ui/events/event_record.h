// The job record of one printer handle, kept from CREATEDCPRE to DELETEDC.
// Private to the document events: the later events fill its job part.
#pragma once

#include <windows.h>

#include <cstddef>

#include "devmode/devmode_internal.h"
#include "escape_protocol.h"
#include "events/document_events.h"
#include "settings_ids.h"

struct ModelContext;

constexpr int DOCEV_DOCUMENT_NAME_CHARS = 261;
constexpr int DOCEV_USER_NAME_CHARS = 257;
constexpr int DOCEV_DETAILS_NAME_CHARS = 261;
constexpr DWORD DOCEV_JOB_DETAILS_SIZE = 2112;

// The job details sent to the renderer (DRVESC_SET_JOB_DETAILS): the names of
// the computer, the document, the job's user and the printer.
struct DocJobDetailsBlock {
  WCHAR szComputerName[DOCEV_DETAILS_NAME_CHARS];
  WCHAR szDocumentName[DOCEV_DETAILS_NAME_CHARS];
  BYTE reserved[32];
  WCHAR szUserName[DOCEV_USER_NAME_CHARS];
  WCHAR szPrinterName[DOCEV_DETAILS_NAME_CHARS];
};
static_assert(sizeof(DocJobDetailsBlock) == DOCEV_JOB_DETAILS_SIZE);
static_assert(offsetof(DocJobDetailsBlock, szDocumentName) == 522);
static_assert(offsetof(DocJobDetailsBlock, szUserName) == 1076);
static_assert(offsetof(DocJobDetailsBlock, szPrinterName) == 1590);

struct DocEventRecord {
  HANDLE hPrinter;                  // the key of the list
  HMODULE hSelf;                    // this library loaded again while the record lives
  DWORD fDocumentStarted;           // input of DRVESC_BEGIN_DOCUMENT
  DWORD dwFaxModel;                 // answer of DRVESC_QUERY_HEADER_MODE
  DWORD fSharedWarningShown;        // input of DRVESC_SET_FORM_TARGET
  BYTE settings[DMA_SETTINGS_BUFFER_SIZE];
  BYTE printerSettings[DMA_PRINTER_SETTINGS_SIZE];
  WCHAR szDocumentName[DOCEV_DOCUMENT_NAME_CHARS];
  WCHAR szUserName[DOCEV_USER_NAME_CHARS];
  EscAnnotationBlock annotation;
  LPVOID pJobHeaders;
  LPVOID pOwnerTable;
  DWORD cbFaxData;
  LPVOID pFaxData;
  EscFeatureState jobIdentity;       // DRVESC_GET_FEATURE_STATE's answer, sent back unchanged
  DocJobDetailsBlock jobDetails;
  DWORD dwQueryValue;
  DWORD dwQueryCount;
  DWORD cbTmbInfo;
  LPVOID pTmbInfo;
  DWORD cbFeatureBlock;
  LPVOID pFeatureBlock;
  DWORD cbOwnerList;
  LPVOID pOwnerList;
  // The PC-fax hand-off's answer: its first two lines (one document's own,
  // so two documents started at once never share it) and the temporary file
  // holding the rest, deleted when the job ends before the header read it.
  CHAR faxAnswer[2][DOCEV_FAX_ANSWER_LINE];
  WCHAR szFaxAnswerFile[MAX_PATH];
  DocEventRecord* pNext;

  // Kept for the record's whole life, not per job: the printer's model
  // database, opened at the first event that needs it (DOCEV_RecordModelContext)
  // and closed when the record is freed, so that a page start opens nothing.
  ModelContext* pModelContext;
};

// The job-owner table: a u16 count, then one owner text of this size per
// copy or fax recipient.
constexpr DWORD DOCEV_OWNER_ENTRY_SIZE = 64;

// A number setting of the record's settings and printer settings; 0 when it
// cannot be read.
inline INT DOCEV_RecordNumber(DocEventRecord* pRecord, WORD wId) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pRecord->settings, pRecord->printerSettings, &value) ? value : 0;
}
