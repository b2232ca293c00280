// Custom paper codes, slots and the custom extent of a document.
#include "custom_paper.h"

#include "dm_client.h"
#include "setting_names.h"

namespace {

constexpr WORD kCustomWidth = SETID_CUSTOM_WIDTH;
constexpr WORD kCustomLength = SETID_CUSTOM_LENGTH;
constexpr WORD kPaperLengthId = SETID_PAPER_LENGTH;
constexpr WORD kPaperWidthId = SETID_PAPER_WIDTH;

// Copies one setting to another with the type and size it was read with.
bool CopySetting(WORD from, WORD to, LPVOID pSettings, LPVOID pPrinterSettings) {
  // DMAC_GetValue fills in type and size, and the same pair goes into the write, so this helper
  // needs no knowledge of how either setting is stored. A failed read returns before the write is
  // attempted.
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(from, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return false;
  return DMAC_SetValue(to, pSettings, pPrinterSettings, type, size, &value) == DMA_OK;
}

}  // namespace

BOOL PAPER_IsCustomPaperCode(WORD wCode) {
  // The codes form two separate runs, 5 + 15 = 20 in all; 267-286 lie between them and are not
  // custom sizes.
  return (wCode >= 262 && wCode <= 266) || (wCode >= 287 && wCode <= 301);
}

BOOL PAPER_IsUserPaperCode(WORD wCode) {
  return wCode == PAPER_USER_DEFINED || PAPER_IsCustomPaperCode(wCode);
}

WORD PAPER_CustomSlotOfCode(WORD wCode) {
  if (wCode >= 262 && wCode <= 266) return static_cast<WORD>(wCode - 262);
  // The second run continues the slot numbers after the first five: 287 - 282 = 5 and 301 - 282 =
  // 19.
  if (wCode >= 287 && wCode <= 301) return static_cast<WORD>(wCode - 282);
  return PAPER_NO_SLOT;
}

WORD PAPER_CustomCodeOfSlot(WORD wSlot) {
  // Inverse of PAPER_CustomSlotOfCode: slot 4 gives 266, slot 5 gives 287, slot 19 gives 301, and
  // slot 20 or above gives PAPER_NO_SLOT. A change to either run must be made in both functions
  // and in PAPER_IsCustomPaperCode.
  if (wSlot < 5) return static_cast<WORD>(262 + wSlot);
  if (wSlot < PAPER_CUSTOM_SLOTS) return static_cast<WORD>(282 + wSlot);
  return PAPER_NO_SLOT;
}

BOOL PAPER_IsCustomSizeItem(WORD wFuncID) {
  // The names follow directly after the lengths, so the first name setting serves as the exclusive
  // upper bound.
  return wFuncID >= SETID_SLOT_WIDTH_FIRST && wFuncID < SETID_SLOT_NAME_FIRST;
}

BOOL DMAC_GetCustomPaperExtent(LPVOID pSettings, LPVOID pPrinterSettings, ULONG_PTR* pWidth,
                               ULONG_PTR* pLength) {
  if (pSettings == nullptr || pPrinterSettings == nullptr || pWidth == nullptr || pLength == nullptr)
    return FALSE;
  WORD type = 0;
  INT size = 0;
  // The width is read first and the length only if that succeeds, so on FALSE neither output
  // should be used.
  return DMAC_GetValue(kCustomWidth, pSettings, pPrinterSettings, &type, &size, pWidth) == DMA_OK &&
         DMAC_GetValue(kCustomLength, pSettings, pPrinterSettings, &type, &size, pLength) == DMA_OK;
}

BOOL DEVM_CopyPaperExtent(INT nDirection, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (nDirection == 0) {
    // The length is copied before the width and nothing is rolled back: if the width copy fails,
    // FALSE is returned with the new length already written.
    return CopySetting(kCustomLength, kPaperLengthId, pSettings, pPrinterSettings) &&
           CopySetting(kCustomWidth, kPaperWidthId, pSettings, pPrinterSettings);
  }
  if (nDirection == 1) {
    return CopySetting(kPaperLengthId, kCustomLength, pSettings, pPrinterSettings) &&
           CopySetting(kPaperWidthId, kCustomWidth, pSettings, pPrinterSettings);
  }
  return FALSE;
}

DWORD DMAC_GetUserSizeOption(LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pSettings == nullptr || pPrinterSettings == nullptr) return 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(SETID_USER_SIZE_OPTION, pSettings, pPrinterSettings, &type, &size, &value) != DMA_OK) return 0;
  return static_cast<DWORD>(value);
}
