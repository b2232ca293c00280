// The document events of a printer device context: the settings block handed
// to the renderer at creation and reset, the job record each device context
// keeps from creation to deletion, the settings fix-ups of a job and the page
// margins sent at each page start.
#pragma once

#include <windows.h>

struct ModelContext;
struct DocEventRecord;
struct EscAnnotationBlock;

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

// ---- document start (STARTDOCPRE) -------------------------------------------------------

struct DocJobDetailsBlock;

// One ANSI line of the PC-fax answer kept in the record, with its NUL.
constexpr int DOCEV_FAX_ANSWER_LINE = 32;

// The whole document start of a printer handle's record: announces the
// document to the renderer, gathers the names, the stored extension block and
// the job's answers into the record and hands the settings back. ppDocInfo is
// the event's input (a pointer to the application's DOCINFOW pointer; either
// may be null). 1, or -1 when the device context, the record, an escape, the
// model or a prompt fails.
INT DOCEV_StartDocPre(HANDLE hPrinter, HDC hdc, const DOCINFOW* const* ppDocInfo);

// The name of the user a job prints for, into pszName of *pcchName
// characters (*pcchName written with the length like GetUserNameW). A service
// account ("SYSTEM") prints for Winlogon's default user; a blank name (spaces
// and ideographic spaces) becomes "UnknownUser". 0 when neither the user's
// name nor the default user could be read.
INT DOCEV_GetJobUserName(LPWSTR pszName, DWORD* pcchName);

// The computer, document, user and printer names of a job into pBlock
// (written). 1, or 0 when a name other than the document's cannot be read.
INT DOCEV_FillJobDetails(HANDLE hPrinter, const DOCINFOW* pDocInfo, DocJobDetailsBlock* pBlock);

// Loads the record's extension block: from the exchange file setting 374
// names (no pipe), else from the store setting 439 selects, else the model's
// defaults. With fWantTmbInfo the stored TMBINFO block comes too (the record
// owns it).
void DOCEV_LoadExtensionBlock(HANDLE hPrinter, ModelContext* pContext, DocEventRecord* pRecord, BOOL fWantTmbInfo);

// The PC-fax hand-off of a fax job (job type 5 on a printer with the fax kit).
// 1 when there is nothing to hand off or it was handed off, -1 when it was
// cancelled or failed. The answer's first two lines go to the record's answer
// area, the whole answer into a temporary file the record keeps.
INT DOCEV_RunFaxHandOff(HDC hdc, HANDLE hPrinter, ModelContext* pContext);

// The size of the PC-fax library's answer buffer.
constexpr DWORD DOCEV_FAX_ANSWER_SIZE = 9600;

// Loads the PC-fax library at pszLibrary (null: none), lets its
// "StartDocFax" fill an answer in mode nMode owned by hOwner (disabled
// meanwhile, enabled again on every path), moves the
// answer's first two lines into pRecord's answer area when setting 8201 asks
// for it and writes the rest into a new "ZQF" temporary file named in setting
// 1799 and the record. The library is freed on every path. 1 when there is no
// library or entry (nothing asked) or the answer was kept, -1 when the call
// answered 0 or the file could not be made.
INT DOCEV_RunFaxLibrary(LPCWSTR pszLibrary, HWND hOwner, INT nMode, DocEventRecord* pRecord);

// Moves the first two lines of an answer of cbAnswer bytes into the two
// slots (each at most 31 bytes and a NUL) and removes them, with their line
// feeds, from the front of the answer (the freed tail zeroed). A line ends at
// a line feed, a NUL or the answer's end.
void DOCEV_TakeFaxAnswerLines(BYTE* pAnswer, DWORD cbAnswer, CHAR (*pSlots)[DOCEV_FAX_ANSWER_LINE]);

// Deletes the record's PC-fax answer file when it is still there (the job
// ended before the header read it) and forgets its path.
void DOCEV_RemoveFaxAnswerFile(DocEventRecord* pRecord);

// Job types 1 and 2 need the user identifier (setting 5129): without it a
// message box says so and the job is refused (-1). Else 1.
INT DOCEV_CheckJobTypeText(HDC hdc, HANDLE hPrinter);

// The job's annotation texts into pBlock (written), each switched by its
// setting: the user name, user and host, document name, date and time.
// Always 1.
INT DOCEV_BuildAnnotationBlock(EscAnnotationBlock* pBlock, HANDLE hPrinter, HDC hdc, LPVOID pSettings,
                               LPVOID pPrinterSettings, LPCWSTR pszDocumentName, ModelContext* pContext);
// The same over a model context of the printer the caller holds open (read;
// left open). -1 when the context is null.
INT DOCEV_LookupPaperMarginsIn(HANDLE hPrinter, ModelContext* pContext, WORD wPaperCode, BOOL fPerUser,
                               SHORT* pMargins);
