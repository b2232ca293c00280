// The data-manager client: both drivers read and write every setting through
// these functions. The data manager (kestdm, named by string resource 32766 of
// the driver) is loaded with a use count, its two entry points are bound by name
// on first use, and reads are guarded against a fault inside it.
#pragma once

#include <windows.h>

#include "dma_api.h"

// Identifiers answered by the client itself, without the data manager.
constexpr WORD DMAC_ID_ALWAYS_ONE = 0x9029;  // type 1, value 1
constexpr WORD DMAC_ID_FIXED_FOUR = 0x9030;  // type 3, value 4

// String resources of the drivers that name their companion files.
constexpr UINT DMAC_IDS_DATA_MANAGER = 32766;   // "kestdm.dll"
constexpr UINT DMAC_IDS_RESOURCE_FILE = 32767;  // "kestres.xrs"

// Adds one use of the data manager; the first use with an instance loads it from
// the driver directory. Answers 1 when loaded or already in use, 0 when the
// first use could not load it (the use still counts).
BOOL DMAC_LoadDataManager(HINSTANCE hInstance);

// Removes one use; the last one frees the library and forgets its entries.
void DMAC_UnloadDataManager();

// Reads a setting. Texts and font records come back as their address inside the
// caller's block. 16 when the data manager is missing or faults.
WORD DMAC_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType, INT* pnSize,
                   ULONG_PTR* pValue);

// Writes a setting; 16 when the data manager is missing.
WORD DMAC_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType, INT nSize,
                   LPCVOID pValue);

// The value word of a setting read as the expected type (1-6 or 8), zero-extended;
// 0 when it cannot be read as that type.
ULONG_PTR DMAC_GetInt(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, WORD wExpectedType);

// Writes the first variadic argument (a pointer for types 6 and 9, else a 32-bit
// integer) with the given size. -1 without a settings buffer, else 0 whatever
// the write answered.
INT DMAC_SetValues(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, WORD wType, INT nSize, ...);

// Writes the variadic value with the size its type implies: 2 for types 1-3, 4
// for 4-6, 1 for 8, 0 for the others. Answers the write's result.
// The type travels as a UINT: va_start after a parameter of a promoted type
// (WORD) is undefined; callers passing a WORD are unaffected.
WORD DMAC_SetValueVarArg(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID, UINT wType, ...);

// TRUE for the watermark settings 297-319 and 1286-1288.
BOOL DMAC_IsWatermarkItem(WORD wFuncID);

// TRUE when two settings buffers hold the same compared settings of the device
// mode and extension block.
BOOL DMAC_SameSettings(LPVOID pSettingsA, LPVOID pSettingsB, LPVOID pPrinterSettings);

// Whether a setting is in use given the settings that control it.
enum : WORD { DMAC_ITEM_IN_USE = 1, DMAC_ITEM_NOT_IN_USE = 2, DMAC_ITEM_UNKNOWN = 3 };
WORD DMAC_IsItemEnabled(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings);

// The value of a setting as it takes effect: 0, or 3 when it cannot be read.
WORD DMAC_GetEffectiveValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                            INT* pnSize, ULONG_PTR* pValue);

// The effective value word, or 0xFFFFFFFF when it cannot be read.
ULONG_PTR DMAC_GetEffectiveInt(LPVOID pSettings, LPVOID pPrinterSettings, WORD wFuncID);
