// The driver's own device mode: whether a device mode handed in is the
// driver's, the field-by-field merge of an application's device mode into the
// driver's, the public fields that follow private settings, resetting a
// setting to its default, and the default set that settles every setting
// against the constraint engine. Every value goes through the data-manager
// client; only the copy of the private part of an own input touches raw
// offsets.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"

// Bytes of the driver's device mode and of its public part.
constexpr DWORD DEVM_PUBLIC_SIZE = 220;
constexpr DWORD DEVM_OLD_PUBLIC_SIZE = 212;

// Check modes of the merge: property sheets and document events pass 2,
// capability queries 16.
enum : WORD { DEVM_CHECK_SHEET = 2, DEVM_CHECK_OUTSIDE = 16 };

// One slot of the caller-owned list of the default set.
struct DefaultSetSlot {
  WORD wId;  // 0 = free
  DWORD dwFlag;
};
constexpr WORD DEVM_DEFAULT_SET_SLOTS = 100;

// Answers of the default set.
enum : INT { DEVM_DEFAULT_SET_DONE = 1, DEVM_DEFAULT_SET_CHANGED = 2, DEVM_DEFAULT_SET_ERROR = -1 };

// String resource shown after the identifier in the default set's error box.
constexpr UINT DEVM_IDS_DEFAULT_SET_ERROR = 389;

// ---- own or foreign --------------------------------------------------------------

// 1 when settings 2, 4, 5 and 258 of the device mode pass their item checks;
// 0 otherwise and for null. The caller guarantees that the block holds at
// least DEVM_PUBLIC_SIZE + 4 bytes.
INT DEVM_IsDriverDevmode(LPVOID pDevmode);
// 1 when settings 2, 4, 5, 258 and 259 (the model's name) pass, tested in that
// order. Reads up to byte 287 of the block.
INT DEVM_IsOwnDevmode(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings);

// The bit number of an installed-option setting in a 32-bit option word:
// 4097-4128 give 0-31, 4129-4160 give 0-31, every other identifier 0.
WORD ITEM_GetOptionBit(WORD wId);

// ---- merge --------------------------------------------------------------------------

// The merge of an application's device mode (read: never past its dmSize +
// dmDriverExtra) into the driver's (written) without device-mode policies.
// 1, or 0 on failure (the output may then be partly written).
INT DEVM_MergeDevMode(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                      HANDLE hPrinter, WORD wCheckMode);
// The same with the device-mode policies when the configuration file has the
// section DME,1 and printer setting 5201 is non-zero, with trace dumps of the
// input and the output. Used at the document events; the user-interface
// driver's trace role only.
INT DEVM_MergeDevModeTraced(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                            HANDLE hPrinter, WORD wCheckMode);
// The merge itself; fPolicies rewrites the input's field mask and runs the
// colour, resolution and media policies.
INT DEVM_MergeFields(ModelContext* pContext, LPVOID pOutput, LPCVOID pInput, LPVOID pPrinterSettings,
                     HANDLE hPrinter, WORD wCheckMode, BOOL fPolicies);
// The dependent phase: paper, resolution and the derived fields. The input is
// a full settings buffer (the merge passes its bounded copy).
INT DEVM_MergeDependentFields(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                              HANDLE hPrinter, DWORD dwSupported, DWORD dwInputFields, WORD wCheckMode,
                              BOOL fPolicies);
// Mode 2: setting 14 of the input when the model knows it; mode 16: a
// positive dmPrintQuality into both resolutions. 0 for other modes.
INT DEVM_MergeResolution(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                         WORD wMode);

// ---- derived fields -------------------------------------------------------------------

INT DEVM_SyncColor(LPVOID pSettings, LPVOID pPrinterSettings);
INT DEVM_SyncIcmMethod(LPVOID pSettings, LPVOID pPrinterSettings);
INT DEVM_SyncDefaultSource(LPVOID pSettings, LPVOID pPrinterSettings);
// Source 17: setting 292 follows dmTTOption; source 292: dmTTOption follows 292.
INT DEVM_SyncTrueTypeOption(LPVOID pSettings, LPVOID pPrinterSettings, WORD wSource);
// The target takes the source's value in its own type, unless setting 457 is
// 0 or 2 or the source holds the excluded value.
INT DEVM_CopyItemUnless(LPVOID pSettings, LPVOID pPrinterSettings, DWORD dwExcluded, WORD wSource, WORD wTarget);
INT DEVM_ComputeItem273(LPVOID pSettings, LPVOID pPrinterSettings);
// Writes the setting's default; 1 also when the model database has none.
INT DEVM_ResetItem(ModelContext* pContext, LPVOID pSettings, WORD wId, LPVOID pPrinterSettings);

// ---- default set ----------------------------------------------------------------------

// One pass of the default set: 1 settled, 2 a setting changed (its conflict's
// settings in *ppwChanged, a zero-terminated GlobalAlloc list the caller
// frees), -1 error. Progress lives in the caller's 100 slots and last
// identifier between calls.
INT DEVM_ResolveAllItems(HMODULE hResource, HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings,
                         LPVOID pPrinterSettings, WORD** ppwChanged, HWND hOwner, DefaultSetSlot* pSlots,
                         WORD* pwLastId);
