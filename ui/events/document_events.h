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

// ---- document commit (STARTDOCPOST) and the settings push ------------------------------

// The work of STARTDOCPOST for the job `dwJobId`: the shared-printer check,
// then the job-owner table, the job-owner tool and the push. -1 without a
// device context or when the check refuses; else the push's answer.
INT DOCEV_StartDocPost(HANDLE hPrinter, HDC hdc, DWORD dwJobId);

// Warns, when the document registers a form (setting 336 = 1) on a printer
// both shared and on the network, and lets the user stop: 1 go on, -1 (no
// record, no document started, the renderer's state unreadable, or Cancel).
INT DOCEV_CheckSharedPrinter(HANDLE hPrinter, HDC hdc);

// The job-owner texts of the job's copies or fax recipients, kept in the
// record. The owner hook produces none, so a table with entries is never
// kept: 1, or -1 when an owner could not be made.
INT DOCEV_BuildJobOwnerTable(HANDLE hPrinter);

// Starts the model's job-owner tool (model string 23 in the driver folder)
// for the job, without waiting: -1 when the record, the renderer's settings,
// the model or the printer's name cannot be had; else 1, whether or not the
// tool exists or starts.
INT DOCEV_LaunchJobOwnerTool(HANDLE hPrinter, HDC hdc, DWORD dwJobId);

// Builds the job's PJL headers in advance (one, or one per fax recipient)
// into the record's header table when setting 1333 asks for them: 1 (also
// when nothing is built), -1 when the header builder failed (no table).
INT DOCEV_BuildJobHeaderTable(HANDLE hPrinter, HDC hdc);

// Sends every setting and block the record holds to the renderer between the
// two settings-transfer escapes: 1, or -1 without a record or when any
// escape failed (the later ones are still sent). Nothing is sent before the
// document started (1).
INT DOCEV_PushSettings(HANDLE hPrinter, HDC hdc);

// Bytes of a header table of dwCount entries of cbEntry bytes: the head, the
// entries and the two patch tables.
SIZE_T DOCEV_JobHeaderTableSize(DWORD dwCount, DWORD cbEntry);
