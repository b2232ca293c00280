// What the printer reports about itself, as ready-made setting records: its
// installed options and other settings (driven by the model's device-option
// records), what paper and media each of its trays holds (matched to the
// model's trays through the tray rules), its address and community; and the
// printer's web page or, for a local bidirectional printer, the helper tool.
#pragma once

#include <windows.h>

#include "device/device_values.h"
#include "model_db/model_db.h"

// One answer of the printer-option query: every record and text is global
// memory that DEVOPT_FreeOptionResult frees.
struct InstalledOptionsResult {
  OptionValueRecord* pAddress;    // setting 8209; null for a local bidirectional printer
  OptionValueRecord* pCommunity;  // setting 8212; only with capability bit 49
  WORD cInstalled;
  OptionValueRecord* pInstalled;
  WORD cTrays;
  OptionValueRecord* pTrays;  // six per reported tray; unused ones have setting 0
  WORD cOther;
  OptionValueRecord* pOther;
};

// One custom paper row as the query takes it: the paper code and its size
// in 0.1 mm.
struct CustomPaperEntry {
  WORD wCode;
  WORD wWidth;
  WORD wLength;
};
static_assert(sizeof(CustomPaperEntry) == 6);
static_assert(offsetof(CustomPaperEntry, wLength) == 4);

// The custom paper rows of the printer settings.
constexpr WORD DEVOPT_CUSTOM_PAPER_ROWS = 20;

// A growing array of option records (global memory) while records are made.
struct OptionRecordList {
  WORD cRecords;
  WORD cCapacity;
  OptionValueRecord* pRecords;
};

// Device-option records: the target of an installed option.
constexpr WORD DEVOPT_TARGET_INSTALLED = 3;
// Device value types of a device-option record: 1, 4, 5 and 6 are read
// directly, 129 is mapped through the record's value pairs.
constexpr BYTE DEVOPT_DEVICE_MAPPED = 129;
// Flags of a device-option record.
enum : WORD {
  DEVOPT_FLAG_INDEXED = 0x0001,    // the record's index is passed to the read
  DEVOPT_FLAG_VERSION = 0x0040,    // three integers make a version key
  DEVOPT_FLAG_EXACT = 0x0080,      // one integer, the pair of that key (u16)
  DEVOPT_FLAG_THRESHOLD = 0x0100,  // one integer, the first key at least it
  DEVOPT_FLAG_EXACT_BYTE = 0x0200, // one integer, the pair of that key (byte)
  DEVOPT_FLAG_BITS = 0x0400,       // booleans make a bit mask key
  DEVOPT_FLAG_COMPARE = 0x0800,    // one value compared by the first key's type
};
// Booleans a bit-mask record may name.
constexpr WORD DEVOPT_MAX_BIT_NAMES = 32;
// Trays a printer may report: the model's tray codes.
constexpr INT DEVOPT_MAX_TRAYS = 16;
// Records made per reported tray.
constexpr INT DEVOPT_RECORDS_PER_TRAY = 6;
// Paper codes a tray may end with when no paper fits.
constexpr WORD DEVOPT_PAPER_UNKNOWN = 273;
constexpr WORD DEVOPT_PAPER_CUSTOM = 275;
// The media code when no media record matches.
constexpr WORD DEVOPT_MEDIA_UNKNOWN = 28;

// ---- the query ----

// Asks the printer of the sheet behind hWnd (the language monitor for a
// local bidirectional printer, else a device connection on the port) for its
// options and trays. 1 with a complete result in *ppResult, 0 with none.
BOOL DEVOPT_QueryInstalledOptions(HWND hWnd, ModelContext* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                  LPCWSTR pszDeviceName, WORD cCustomPapers, const CustomPaperEntry* pCustomPapers,
                                  InstalledOptionsResult** ppResult);
// Frees a result with every record and text: 1, 0 for null.
BOOL DEVOPT_FreeOptionResult(InstalledOptionsResult* pResult);
// Index 0 with every output null: the row count through *pwIndex. Index
// 1..20: the row's code, and its width, length (0.1 mm) and name from the
// printer settings. 0 for a failed read or another index.
BOOL DEVOPT_GetCustomPaperRow(WORD* pwIndex, LPVOID pPrinterSettings, CustomPaperEntry* pEntry, WORD* pwWidth,
                              WORD* pwLength, LPWSTR* ppszName);

// ---- option records ----

// Reads every device-option record of the model into the installed list
// (target 3) and the other list; a record that cannot be read is left out.
// FALSE only when memory runs out (both lists are then freed).
BOOL DEVOPT_ReadOptionRecords(HANDLE hPrinter, DCL_DEVICE hDevice, ModelContext* pModel,
                              OptionRecordList* pInstalled, OptionRecordList* pOther);
// One record by its rule into *pOut; FALSE when it cannot be read.
BOOL DEVOPT_ReadOptionRecord(HANDLE hPrinter, DCL_DEVICE hDevice, const DddTextListRecord* pRecord,
                             OptionValueRecord* pOut);
// Frees the records' texts and the array of a list, and empties it.
void DEVOPT_FreeOptionBlocks(OptionRecordList* pList);
// Frees an array of records with their texts.
void DEVOPT_FreeRecordArray(WORD cRecords, OptionValueRecord* pRecords);
// Appends a copy of a record (the list takes its text); FALSE when memory runs out.
BOOL DEVOPT_AppendOptionRecord(OptionRecordList* pList, const OptionValueRecord* pRecord);

// ---- tray records ----

// One tray as the printer reports it; dimensions in micrometres.
struct TrayInfoEntry {
  DWORD dwDeviceIndex;
  DWORD dwMediaDirection;
  LONGLONG llDimFeed;
  LONGLONG llDimXFeed;
  WCHAR szMediaKeyword[DEVOPT_LIBRARY_TEXT_CHARS];
};

// One tray of the model and the device tray the rules give it (0 none).
struct TrayMapping {
  WORD wTrayCode;
  DddPair minimum;  // custom size range, 0.1 mm
  DddPair maximum;
  WORD cAllowed;
  WORD* pAllowed;  // allowed paper codes
  WORD wDeviceIndex;
};

// A model paper: code and size in 0.1 mm.
struct ModelPaperSize {
  WORD wCode;
  WORD wWidth;
  WORD wLength;
};

// A model media type: code and keyword.
struct ModelMediaType {
  WORD wCode;
  LPWSTR pszKeyword;
};

// The tray records of the reported trays into *ppRecords (six per tray,
// *pcRecords of them, the caller's). FALSE when a section is missing or a
// tray cannot be read.
BOOL DEVOPT_ReadTrayRecords(HANDLE hPrinter, DCL_DEVICE hDevice, ModelContext* pModel, WORD cCustomPapers,
                            const CustomPaperEntry* pCustomPapers, WORD* pcRecords, OptionValueRecord** ppRecords,
                            WORD cInstalled, const OptionValueRecord* pInstalled);
// Every record of a model section (light read) into a new array; an empty
// section gives none. FALSE when a record cannot be read.
BOOL DEVOPT_ReadModelSection(ModelContext* pModel, WORD wType, WORD* pcRecords, ModelRecord*** pppRecords);
void DEVOPT_ReleaseModelRecords(WORD cRecords, ModelRecord** ppRecords);
// The reported trays; *ppTrays the caller frees with GlobalFree.
BOOL DEVOPT_ReadTrayInfo(HANDLE hPrinter, DCL_DEVICE hDevice, INT* pnTrays, TrayInfoEntry** ppTrays);
// The model's trays with the device index the tray rules assign.
BOOL DEVOPT_ReadTrayMappings(ModelContext* pModel, WORD cInstalled, const OptionValueRecord* pInstalled,
                             WORD* pcMappings, TrayMapping** ppMappings);
void DEVOPT_FreeTrayMappings(WORD cMappings, TrayMapping* pMappings);
// The count of met conditions (> 0: the rule holds), or -1 when a condition
// cannot be tested.
INT DEVOPT_EvaluateConditions(const DddList* pConditions, WORD cInstalled, const OptionValueRecord* pInstalled);
// 1 met, 0 not met, -1 cannot be tested.
INT DEVOPT_TestCondition(const DddCell* pCondition, const OptionValueRecord* pRecord);
INT DEVOPT_CompareSigned(BYTE bOperator, LONGLONG llRecord, LONGLONG llReference);
INT DEVOPT_CompareUnsigned(BYTE bOperator, ULONGLONG ullRecord, ULONGLONG ullReference);
// Fills the records of the reported trays (room for six each, zero-filled).
BOOL DEVOPT_BuildTrayRecords(ModelContext* pModel, INT nTrays, const TrayInfoEntry* pTrays, WORD cMappings,
                             const TrayMapping* pMappings, WORD cPapers, const ModelPaperSize* pPapers,
                             WORD cMedia, const ModelMediaType* pMedia, WORD cCustomPapers,
                             const CustomPaperEntry* pCustomPapers, OptionValueRecord* pRecords);
// The paper code of a tray, and its width and length (0.1 mm).
WORD DEVOPT_MatchTrayPaper(const TrayInfoEntry* pTray, const TrayMapping* pMapping, WORD cPapers,
                           const ModelPaperSize* pPapers, WORD cCustomPapers, const CustomPaperEntry* pCustomPapers,
                           WORD* pwWidth, WORD* pwLength);
// The first model paper (not a custom code) within the tolerance (µm) of the
// sizes: its code when the tray allows it, else 0.
WORD DEVOPT_FindPaperBySize(LONGLONG llSmall, LONGLONG llLarge, LONGLONG llTolerance, const TrayMapping* pMapping,
                            WORD cPapers, const ModelPaperSize* pPapers);
// The media code of a tray keyword; *ppszName gets a custom name (13-17)
// the caller frees, or stays null.
WORD DEVOPT_MatchMediaKeyword(LPCWSTR pszKeyword, WORD cMedia, const ModelMediaType* pMedia, LPWSTR* ppszName);

// ---- the web page ----

// Opens the printer's web page, or for a local bidirectional printer starts
// the helper tool: 1 when one was opened.
BOOL DEVOPT_OpenPrinterWebPage(HWND hWnd);
// Starts the helper tool of the sheet's printer: 1 when it started.
BOOL DEVOPT_LaunchHelperTool(HWND hWnd);
