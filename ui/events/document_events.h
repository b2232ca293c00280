// The document events of a printer device context: the settings block handed
// to the renderer at creation and reset, the job record each device context
// keeps from creation to deletion, the settings fix-ups of a job and the page
// margins sent at each page start.
#pragma once

#include <windows.h>

struct ModelContext;
struct DocEventRecord;

// ---- the settings block (CREATEDCPRE, RESETDCPRE) ------------------------------------

// Turns the application's device mode (read, may be null: the printer's own
// settings then) into a new 5,480-byte settings block in *ppOut (written;
// freed with GlobalFree at CREATEDCPOST or RESETDCPOST). A block already
// converted is left alone: 1, *ppOut untouched. 1, or -1 with nothing made.
INT DOCEV_BuildEventSettingsBlock(HANDLE hPrinter, const DEVMODEW* pDevMode, PDEVMODEW* ppOut);

// Whether a device mode is a converted settings block as the renderer accepts
// it: dmSize 220, dmDriverExtra 5,260 and the marker. Reads at most the bytes
// the device mode declares.
BOOL DOCEV_IsConvertedBlock(const DEVMODEW* pDevMode);

// The job fix-ups of setting 1333 and its companions on a settings buffer
// (read and written) with its printer settings; the enforced values of the
// model's configuration file are kept.
void DOCEV_ApplyJobFixups(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings);

// The model hook of the job fix-ups: whether the model (its two capability
// words and its name) runs the printer query. No model does: 0.
INT DOCEV_QueryModelHook(const DWORD* pdwCapabilityWords, LPCWSTR pszModelName);

// ---- the job records --------------------------------------------------------------------

// The list's lock lives from the library's attach to its detach; detach also
// frees the records still listed.
void DOCEV_InitRecordList();
void DOCEV_TermRecordList();

// Makes a record for the printer handle at the head of the list (a handle may
// have several; lookups find the newest). The record holds a reference on
// this library. TRUE, or FALSE with nothing made.
BOOL DOCEV_CreateRecord(HANDLE hPrinter);
// Unlinks and frees the newest record of the handle, with its job resources
// and its reference on the library. FALSE when the handle has none.
BOOL DOCEV_DeleteRecord(HANDLE hPrinter);
// The newest record of the handle, or null.
DocEventRecord* DOCEV_FindRecord(HANDLE hPrinter);
// Frees the job's blocks of a record and zeroes their lengths.
void DOCEV_ReleaseJobResources(DocEventRecord* pRecord);
// Zeroes the per-job part of a record; the handle, the library reference, the
// settings and the link stay.
void DOCEV_ResetRecord(DocEventRecord* pRecord);
// The record's model context of the printer, opened at the first call and
// kept until the record is freed (the model database does not change while a
// device context lives); null when it cannot be opened (asked again next time).
ModelContext* DOCEV_RecordModelContext(DocEventRecord* pRecord);

// ---- page margins (STARTPAGE) -----------------------------------------------------------

// The paper code used when the page's paper has no margins of its own, and
// the default margin in tenths of a millimetre.
constexpr WORD DOCEV_NO_PAPER_CODE = 256;
constexpr SHORT DOCEV_DEFAULT_MARGIN = 46;

// Sends the page's margin record to the renderer (DRVESC_SET_PAGE_MARGINS)
// after reading its settings (DRVESC_GET_SETTINGS): 1, or -1 without a device
// context or when either escape fails.
INT DOCEV_SendPageMargins(HANDLE hPrinter, HDC hdc);

// The margins of a paper, left, right, top and bottom (written, tenths of a
// millimetre): the user's own when fPerUser and stored, else the printer's
// "PaperMarginArray" entry, else the defaults. 0, or -1 when the model cannot
// be opened (the output keeps the defaults).
INT DOCEV_LookupPaperMargins(HANDLE hPrinter, WORD wPaperCode, BOOL fPerUser, SHORT* pMargins);
// The same over a model context of the printer the caller holds open (read;
// left open). -1 when the context is null.
INT DOCEV_LookupPaperMarginsIn(HANDLE hPrinter, ModelContext* pContext, WORD wPaperCode, BOOL fPerUser,
                               SHORT* pMargins);
