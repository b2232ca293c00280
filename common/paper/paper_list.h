// The papers a printer offers when the per-model configuration file switches
// the form-database mode on: the model's own papers, each bound to a spooler
// form, followed by the spooler's other forms that fit the custom-paper
// limits. The list is built once per model context and kept in it; the device
// mode, device capabilities, item defaults and constraint engine look papers
// up in it. Also the small helpers over the spooler's forms that work without
// a list, and the optional printer query, which this driver does not support.
#pragma once

#include <windows.h>
#include <winspool.h>

#include "model_db/model_db.h"

// Characters of a list entry's name; a longer form name is cut to this.
constexpr int PAPER_NAME_CHARS = 64;
// Bytes per name in the array of names (PAPER_GetPaperArray field 3).
constexpr DWORD PAPER_ARRAY_NAME_BYTES = PAPER_NAME_CHARS * sizeof(WCHAR);
// The model paper that stands for the user-defined size, and its list code.
constexpr WORD PAPER_CUSTOM_RECORD = 256;
constexpr WORD PAPER_CUSTOM_ENTRY_CODE = 0;
// The paper record that holds the custom-size limits (the first custom slot).
constexpr WORD PAPER_CUSTOM_RANGE_RECORD = 262;
// Identifiers of added forms: PAPER_ADDED_FORM_BASE + n for the n-th.
constexpr WORD PAPER_ADDED_FORM_BASE = 512;
// Database property that gives the list's capacity.
constexpr WORD PAPER_PROPERTY_CAPACITY = 41;

// One paper of the list. Sizes and the imageable area are in thousandths of a
// millimetre, the area measured from the sheet's top-left corner.
struct PaperListEntry {
  WORD wPaperCode;                     // 1-based spooler form number; 0 for the custom paper
  WCHAR szName[PAPER_NAME_CHARS + 1];  // always terminated
  LONG lWidth;
  LONG lLength;
  WORD wPaperId;  // the model's paper record, or 512 + n for an added form
  LONG lLeft;
  LONG lTop;
  LONG lRight;
  LONG lBottom;
};

struct PaperList {
  PaperListEntry* pEntries;  // one block of the capacity's entries
  WORD wModelCount;          // entries 0 .. M - 1
  WORD wFormCount;           // entries M .. M + F - 1
};

// Answers of the list functions.
enum : INT {
  PAPER_OK = 1,
  PAPER_ERR_NO_CONTEXT = -1,
  PAPER_ERR_NO_LIST = -2,
  PAPER_ERR_NOT_FOUND = -3,
  PAPER_ERR_FAILED = -100,
};

// Count kinds (PAPER_GetPaperCount).
enum : WORD {
  PAPER_COUNT_MODEL = 1,
  PAPER_COUNT_ADDED = 2,
  PAPER_COUNT_ALL = 3,
  PAPER_COUNT_ALL_BUT_CUSTOM = 4,
};

// Key kinds and wanted fields of the lookups.
enum : WORD { PAPER_KEY_ID = 1, PAPER_KEY_CODE = 2, PAPER_KEY_NAME = 3 };
enum : WORD { PAPER_FIELD_ID = 1, PAPER_FIELD_CODE = 2, PAPER_FIELD_NAME = 3, PAPER_FIELD_SIZE = 4 };

// ---- the list ------------------------------------------------------------------

// Builds the context's list (it drops the pointer it held first: free an old
// list before). 1 built or not wanted, -1 no context, -100 failure (no printer
// or printer settings, capacity below the paper records, no memory, forms not
// enumerable, a model paper without its spooler form, no custom-paper limits);
// a failure leaves no list.
INT PAPER_BuildPaperList(HANDLE hPrinter, ModelContext* pContext, LPVOID pPrinterSettings);
// Frees the context's list: 1, -1 without a context. Call it before
// DDD_CloseModelContext, which does not.
INT PAPER_FreePaperList(ModelContext* pContext);
BOOL PAPER_HasPaperList(const ModelContext* pContext);
// Setting 5201 when the context's device-mode policies have the form-database
// mode on; 0 otherwise or when the setting cannot be read.
DWORD PAPER_IsPaperListEnabled(const ModelContext* pContext, LPVOID pPrinterSettings);

// ---- lookups ----------------------------------------------------------------------

// Number of entries of a kind: 1, -1, -2, -100 for another kind or no output.
INT PAPER_GetPaperCount(const ModelContext* pContext, WORD* pwCount, WORD wKind);
// The first entry in list order whose identifier (key: WORD*), code (WORD*) or
// name (LPCWSTR, exact) matches; the wanted field goes to pOut: identifier or
// code (WORD), the entry's name (LPCWSTR*, valid while the list lives), or the
// size as one ULONGLONG (width / 100 low, length / 100 high: tenths of a mm).
// 1, -1, -2, -3 not found, -100 missing key or output or an unknown kind.
INT PAPER_FindPaperEntry(const ModelContext* pContext, WORD wKeyKind, LPCVOID pKey, WORD wField, LPVOID pOut);
// The same fields of the entry at a 0-based position; -3 past the entries.
INT PAPER_GetPaperEntryAt(const ModelContext* pContext, WORD wPosition, WORD wField, LPVOID pOut);
// One new array (GlobalAlloc, the caller frees it) of a field over the entries:
// identifiers or codes (WORD), names (64 characters each, terminated only when
// shorter) or sizes (two LONGs: width / 100, length / 100). Without the
// include-all flag entries of code 0 are left out; with it *ppMarker points at
// the element of such an entry (null when none). An empty array is null with
// size 0. 1, -1, -2, -100.
INT PAPER_GetPaperArray(const ModelContext* pContext, WORD wField, LPVOID* ppArray, DWORD* pcbArray,
                        BOOL fIncludeAll, LPVOID* ppMarker);
// The geometry of the entry with a paper identifier, in tenths of a mm: size
// {width, length}, printable {width, height}, margins {left, bottom} and
// {right, top}. 1, -1, -2, -3, -100.
INT PAPER_GetPaperGeometry(const ModelContext* pContext, WORD wPaperId, SIZEL* pSize, SIZEL* pPrintable,
                           POINTL* pLeftBottom, POINTL* pRightTop);

// ---- the spooler's forms ------------------------------------------------------------

// Answers of the form helpers.
enum : INT {
  PAPER_FORMS_OK = 1,
  PAPER_FORMS_BEYOND = 2,
  PAPER_FORMS_FAILED = 3,
  PAPER_FORMS_NO_MEMORY = 10,
};

// The printer's level-1 forms in a new block (GlobalAlloc, the caller frees
// it): 1; 3 when they cannot be enumerated (a first call that already succeeds
// has no forms: failure too), 10 when the block cannot be allocated.
INT PAPER_EnumForms(HANDLE hPrinter, FORM_INFO_1W** ppForms, DWORD* pcbNeeded, DWORD* pcForms);
// 1 when form n (1-based) carries the spooler's built-in flag; 0 otherwise.
BOOL PAPER_IsBuiltinForm(HANDLE hPrinter, DWORD dwForm);
// A new copy (GlobalAlloc) of form n's name: 1; 2 past the forms, 3 no forms,
// 10 bad argument or no memory.
INT PAPER_GetFormNameRecord(HANDLE hPrinter, DWORD dwForm, LPWSTR* ppszName);
// The copy, or null.
LPWSTR PAPER_GetFormName(HANDLE hPrinter, DWORD dwForm);
// 1 when a choice of the paper-size item of the printer's model database has
// that value. Opens and closes a model context each call: never loop over it.
BOOL PAPER_IsModelPaperCode(HANDLE hPrinter, WORD wCode);
// The paper code of form n: the number itself for a built-in form that is a
// model paper, else the value of the first paper choice whose record is named
// like the form. 1; 10 when the form has no name or the model cannot be
// opened; otherwise the status that ended the search (2 when the choices ran
// out).
INT PAPER_MapFormToPaper(HANDLE hPrinter, DWORD dwForm, WORD* pwCode);
// The same over a model context the caller holds open for the printer (read;
// left open): the form's name still comes from the spooler at each call.
// 10 also when the context is null.
INT PAPER_MapFormToPaperIn(HANDLE hPrinter, ModelContext* pContext, DWORD dwForm, WORD* pwCode);

// ---- the optional printer query (not supported) ---------------------------------------

// A result of the query: a buffer the record owns.
struct PaperQueryResult {
  LPVOID pBuffer;  // GlobalAlloc
  DWORD cbBuffer;
};

enum : INT {
  PAPER_QUERY_NO_ARGUMENT = -1,
  PAPER_QUERY_NO_MEMORY = -5,
  PAPER_QUERY_UNSUPPORTED = -100,
  PAPER_QUERY_NO_RESULT = -101,
};

// The open and close steps: -100.
INT PAPER_OptionalQueryStub(HANDLE hPrinter);
// -1 when an argument is missing, -5 when the 16-byte work area cannot be
// allocated, else -100.
INT PAPER_RunOptionalQuery(HANDLE hPrinter, ModelContext* pContext, LPVOID pRequest, PaperQueryResult** ppResult);
// -101.
INT PAPER_OptionalQueryResultStub(HANDLE hPrinter, PaperQueryResult** ppResult);
// Frees a result record (GlobalAlloc) and its buffer: 1, -1 for null.
INT PAPER_FreeQueryResult(PaperQueryResult* pResult);
