// Custom paper codes and sizes. The 20 custom paper slots have the paper codes
// 262-266 (slots 0-4) and 287-301 (slots 5-19); 256 is the user-defined size.
// Slot i keeps its width in setting 5889 + i, its length in 5909 + i and its
// name in 5929 + i.
#pragma once

#include <windows.h>

constexpr WORD PAPER_USER_DEFINED = 256;
constexpr WORD PAPER_NO_SLOT = 0xFFFF;
constexpr WORD PAPER_CUSTOM_SLOTS = 20;

BOOL PAPER_IsCustomPaperCode(WORD wCode);
BOOL PAPER_IsUserPaperCode(WORD wCode);
WORD PAPER_CustomSlotOfCode(WORD wCode);
WORD PAPER_CustomCodeOfSlot(WORD wSlot);

// TRUE for the width and length settings of the slots (5889-5928).
BOOL PAPER_IsCustomSizeItem(WORD wFuncID);

// Reads the document's custom width (1863) and length (1864) into value words.
BOOL DMAC_GetCustomPaperExtent(LPVOID pSettings, LPVOID pPrinterSettings, ULONG_PTR* pWidth,
                               ULONG_PTR* pLength);

// Direction 0 copies the custom extent to dmPaperLength and dmPaperWidth,
// direction 1 the other way. TRUE when all four reads and writes succeed.
BOOL DEVM_CopyPaperExtent(INT nDirection, LPVOID pSettings, LPVOID pPrinterSettings);

// The printer's user-size option (setting 5200), 0 when it cannot be read.
DWORD DMAC_GetUserSizeOption(LPVOID pSettings, LPVOID pPrinterSettings);
