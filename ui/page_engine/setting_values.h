// Setting values the page arithmetic reads and writes: a setting of the
// context's current settings, the resolution that follows the colour
// sub-mode, and the size of a custom-paper slot.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// The value word of a setting of the context's current settings
// (DMAC_GetValue). FALSE when it cannot be read.
BOOL PG_GetContextSettingValue(const ControlContext* pContext, WORD wSettingId, ULONG_PTR* pValue);

// Writes nDotsPerInch (16 bits) to settings 20 and 21. TRUE when both are written.
BOOL PG_SetResolution(LPVOID pSettings, LPVOID pPrinterSettings, WORD wDotsPerInch);

// The capability under which the resolution follows the colour sub-mode.
constexpr DWORD PG_CAPABILITY_RESOLUTION_FOLLOWS = 0x80000;

// After a change of wSettingId, brings settings 20 and 21 in line with the
// colour sub-mode (setting 271): 257, 776 and 1288 print at 600 dpi, 264 at
// 300; a change of 271 itself while setting 443 is 0 gives 300. Without the
// capability nothing changes. TRUE done (or nothing to do), FALSE when a
// setting cannot be read or written.
BOOL PG_SyncResolution(const ControlContext* pContext, WORD wSettingId);

// The width and length of the custom-paper slot of paper code wPaperCode
// (given in value type wType). FALSE for a code that is no slot, or a size
// that cannot be read.
BOOL PG_GetCustomSlotExtent(LPVOID pSettings, LPVOID pPrinterSettings, WORD wPaperCode, INT* pnWidth,
                            INT* pnLength, WORD wType);
