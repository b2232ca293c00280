// The custom paper dialog's lengths: reading what the user typed, showing a
// kept value, and the numbers of the slot list.
#include "custom_paper/custom_paper_entries.h"

#include <winspool.h>

#include "custom_paper.h"
#include "dm_client.h"
#include "model_db/model_db.h"
#include "page_engine/sheet_state.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

// Larger typed values cannot be kept in the 16-bit fields of a slot.
constexpr INT kLargestLength = 0xFFFF;

// Only the ASCII digits count, so subtracting TEXT('0') from an accepted character gives 0 to 9,
// which the sums in CPAPER_ParseLength rely on.
BOOL IsDigit(WCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

// What one pass over the paper records collects: the codes in record order, how many there are,
// and one pair of limits shared by all slots. In both pairs wFirst is the width and wSecond the
// length.
struct SlotCodes {
  WORD awCodes[PAPER_CUSTOM_SLOTS];
  WORD wCount;
  DddPair minimum;
  DddPair maximum;
};

// The size-range paper records of the model, in order.
BOOL ReadSlotCodes(ModelContext* pModel, SlotCodes* pCodes) {
  // Record indexes start at 1. The WORD wraps to 0 after 65535, which ends the loop even if
  // DDD_NOT_FOUND never comes.
  for (WORD index = 1; index != 0; ++index) {
    ModelRecord* record = nullptr;
    const WORD status = DDD_ReadRecordByIndex(FALSE, pModel->main, pModel->companion, DDD_REC_PAPER, index, &record);
    if (status == DDD_NOT_FOUND) return TRUE;
    if (status != DDD_OK) return FALSE;
    const DddPair* minimum = DDD_GetPaperMinimum(record);
    const DddPair* maximum = DDD_GetPaperMaximum(record);
    // A size range needs a minimum that differs from the maximum on both sides; a paper that
    // varies on one side only is passed over, as is one without limits.
    if (minimum != nullptr && maximum != nullptr && minimum->wFirst != maximum->wFirst &&
        minimum->wSecond != maximum->wSecond && record->wId != PAPER_USER_DEFINED) {
      // Codes beyond the twentieth are dropped, but the limits below are still taken over, so the
      // last matching record decides them even when its code found no room.
      if (pCodes->wCount < PAPER_CUSTOM_SLOTS) pCodes->awCodes[pCodes->wCount++] = record->wId;
      pCodes->minimum = *minimum;
      pCodes->maximum = *maximum;
    }
    DDD_ReleaseRecord(record);
  }
  return TRUE;
}

// The form's size in 0.1 mm; FALSE when the printer has no such form.
BOOL ReadFormSize(HANDLE hPrinter, LPCWSTR pszForm, WORD* pwWidth, WORD* pwLength) {
  DWORD needed = 0;
  // The first call has no buffer and only asks for the size. For an unknown form needed stays 0,
  // and the test below turns that into FALSE.
  GetFormW(hPrinter, const_cast<LPWSTR>(pszForm), 1, nullptr, 0, &needed);
  if (needed < sizeof(FORM_INFO_1W)) return FALSE;
  auto* form = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
  if (form == nullptr) return FALSE;
  // Sizes of zero or less count as a missing form, so the caller falls back to its default size.
  const BOOL read = GetFormW(hPrinter, const_cast<LPWSTR>(pszForm), 1, reinterpret_cast<LPBYTE>(form), needed,
                             &needed) &&
                    form->Size.cx > 0 && form->Size.cy > 0;
  // Spooler forms are measured in 0.001 mm: a width of 210000 becomes 2100, which is 210.0 mm. The
  // outputs are untouched when the read fails.
  if (read) {
    *pwWidth = static_cast<WORD>(form->Size.cx / 100);
    *pwLength = static_cast<WORD>(form->Size.cy / 100);
  }
  GlobalFree(form);
  return read;
}

// Leaves pszName as it was when the setting is missing, is not text or has no value; the caller
// passes a zeroed field, so the name is then empty. A long name is cut to 32 characters and a NUL.
void ReadSlotName(WORD wSlot, LPVOID pSettings, LPVOID pPrinterSettings, LPWSTR pszName) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(static_cast<WORD>(SETID_SLOT_NAME_FIRST + wSlot), pSettings, pPrinterSettings, &type, &size,
                    &value) == DMA_OK &&
      type == DMA_TYPE_TEXT && value != 0)
    lstrcpynW(pszName, reinterpret_cast<LPCWSTR>(value), CPAPER_NAME_CHARS);
}

}  // namespace

// Each slot is built from its number alone: form name, code, limits, size, then display name. The
// caller owns the list and releases it with CPAPER_FreeEntries.
CustomPaperEditEntry* CPAPER_BuildEntries(ModelContext* pModel, HANDLE hPrinter, LPVOID pSettings,
                                          LPVOID pPrinterSettings, WORD wUnit, BOOL fMayChangeSizes) {
  if (pModel == nullptr || pModel->main == nullptr) return nullptr;
  // Zeroed because ReadSlotCodes only adds to it. A model without size-range records still gets
  // its slots, with code 0 and limits of 0.
  SlotCodes codes{};
  if (!ReadSlotCodes(pModel, &codes)) return nullptr;
  CustomPaperEditEntry* first = nullptr;
  // link points at the place where the next entry belongs, first the head and then each pNext, so
  // the first slot needs no special case.
  CustomPaperEditEntry** link = &first;
  for (WORD slot = 0; slot < PAPER_CUSTOM_SLOTS; ++slot) {
    // GPTR zeroes the entry. Its pNext is therefore null, and the list is properly ended after
    // each append, so a half-built one can be freed.
    auto* entry = static_cast<CustomPaperEditEntry*>(GlobalAlloc(GPTR, sizeof(CustomPaperEditEntry)));
    if (entry == nullptr) {
      CPAPER_FreeEntries(first);
      return nullptr;
    }
    *link = entry;
    link = &entry->pNext;
    WCHAR form[40] = {};
    PAPER_GetCustomPaperName(slot, form);
    lstrcpynW(entry->szFormName, form, CPAPER_NAME_CHARS);
    entry->wPaperCode = slot < codes.wCount ? codes.awCodes[slot] : 0;
    entry->wMinWidth = codes.minimum.wFirst;
    entry->wMinLength = codes.minimum.wSecond;
    entry->wMaxWidth = codes.maximum.wFirst;
    entry->wMaxLength = codes.maximum.wSecond;
    if (!ReadFormSize(hPrinter, entry->szFormName, &entry->wWidth, &entry->wLength)) {
      entry->wWidth = CPAPER_DEFAULT_WIDTH;
      entry->wLength = CPAPER_DEFAULT_LENGTH;
    }
    ReadSlotName(slot, pSettings, pPrinterSettings, entry->szUserName);
  }
  // Dialog-wide values sit in the first entry only; code that holds a later slot must go back to
  // the head to read them.
  first->wUnit = wUnit;
  first->dwMayChangeSizes = fMayChangeSizes ? 1 : 0;
  return first;
}

void CPAPER_FreeEntries(CustomPaperEditEntry* pFirst) {
  while (pFirst != nullptr) {
    // The link is read before the entry that holds it is freed. A null list is accepted and does
    // nothing.
    CustomPaperEditEntry* next = pFirst->pNext;
    GlobalFree(pFirst);
    pFirst = next;
  }
}

LPCWSTR CPAPER_ListedName(const CustomPaperEditEntry* pSlot) {
  if (pSlot == nullptr || lstrcmpW(pSlot->szUserName, pSlot->szFormName) == 0) return TEXT("");
  return pSlot->szUserName;
}

// Works in integers only, as whole * scale + fraction. In inches "8.5" gives 8 * 100 + 50 = 850;
// in millimetres "210" gives 2100. Empty text and "." both give 0, so rejecting them is left to
// the caller's range check. A sign, a space or a comma gives -1.
INT CPAPER_ParseLength(LPCWSTR pszText, WORD wUnit) {
  if (pszText == nullptr) return -1;
  const INT places = wUnit == CPAPER_UNIT_INCH ? 2 : 1;
  const INT scale = wUnit == CPAPER_UNIT_INCH ? 100 : 10;
  INT whole = 0;
  LPCWSTR p = pszText;
  for (; IsDigit(*p); ++p) {
    whole = whole * 10 + (*p - TEXT('0'));
    // Tested after each digit, so a long run of digits cannot overflow the INT, nor can the
    // multiplication by scale further down.
    if (whole > kLargestLength) return -1;
  }
  INT fraction = 0;
  if (*p == TEXT('.')) {
    ++p;
    INT digits = 0;
    for (; IsDigit(*p); ++p) {
      // Extra decimals are refused, not rounded: "8.555" in inches gives -1.
      if (++digits > places) return -1;
      fraction = fraction * 10 + (*p - TEXT('0'));
    }
    // "8.5" in inches is 8.50.
    for (; digits < places; ++digits) fraction *= 10;
  }
  // Whatever follows the number, even a blank, makes the whole text invalid.
  if (*p != 0) return -1;
  const INT value = whole * scale + fraction;
  return value > kLargestLength ? -1 : value;
}

void CPAPER_FormatLength(INT nValue, WORD wUnit, LPWSTR pszText) {
  if (pszText == nullptr) return;
  if (nValue < 0) nValue = 0;
  // The two-digit padding keeps 805 as "8.05". The result reads back through CPAPER_ParseLength as
  // the same value in the same unit.
  if (wUnit == CPAPER_UNIT_INCH)
    wsprintfW(pszText, TEXT("%d.%02d"), nValue / 100, nValue % 100);
  else
    wsprintfW(pszText, TEXT("%d.%d"), nValue / 10, nValue % 10);
}

INT CPAPER_DisplayLimit(WORD wTenthsMm, WORD wUnit, BOOL fOneDecimal) {
  if (wUnit != CPAPER_UNIT_INCH) return wTenthsMm;
  const INT inches = UTIL_MmToInch(wTenthsMm);
  // Rounds to the nearest ten hundredths: 827 becomes 832 / 10 * 10 = 830, and 824 becomes 820. A
  // rounded limit can thus lie slightly outside the one in millimetres, which ToTenthsMm makes up
  // for.
  return fOneDecimal ? (inches + 5) / 10 * 10 : inches;
}

void CPAPER_FormatListSize(WORD wWidth, WORD wLength, WORD wUnit, BOOL fOneDecimal, LPWSTR pszWidth,
                           LPWSTR pszLength) {
  if (pszWidth == nullptr || pszLength == nullptr) return;
  // The list shows whole millimetres and cuts off the tenths: 2975 is listed as 297. A length of
  // 1000 is 100 mm, where three digits begin.
  if (wUnit != CPAPER_UNIT_INCH) {
    wsprintfW(pszWidth, TEXT("%3d"), wWidth / 10);
    wsprintfW(pszLength, wLength >= 1000 ? TEXT("%3d") : TEXT("%2d"), wLength / 10);
    return;
  }
  const WORD values[2] = {wWidth, wLength};
  LPWSTR texts[2] = {pszWidth, pszLength};
  for (INT i = 0; i < 2; ++i) {
    WORD whole = 0;
    WORD decimals = 0;
    UTIL_SplitHundredths(fOneDecimal, static_cast<DWORD>(UTIL_MmToInch(values[i])), &whole, &decimals);
    wsprintfW(texts[i], fOneDecimal ? TEXT("%2d.%d") : TEXT("%2d.%02d"), whole, decimals);
  }
}

namespace {

// Returns a reference, so assigning to the result changes the slot itself.
WORD& KeptValue(CustomPaperEditEntry* pSlot, INT nSide) {
  return nSide == CPAPER_SIDE_WIDTH ? pSlot->wWidth : pSlot->wLength;
}

BOOL Within(INT nValue, INT nMinimum, INT nMaximum) { return nValue >= nMinimum && nValue <= nMaximum; }

// The other side's kept value in display units when it lies within its
// limits, else -1.
INT ValidOther(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide) {
  const INT other = nSide == CPAPER_SIDE_WIDTH ? CPAPER_SIDE_LENGTH : CPAPER_SIDE_WIDTH;
  INT minimum = 0;
  INT maximum = 0;
  CPAPER_GetLimits(pSlot, pMeasure, other, &minimum, &maximum);
  const INT value = CPAPER_DisplayValue(pSlot, pMeasure, other);
  return Within(value, minimum, maximum) ? value : -1;
}

// The width above a valid length, or the length below a valid width.
INT CrossCheck(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide, INT nValue) {
  // A side that is itself outside its limits is not compared. Otherwise a slot with two bad sides
  // could not be corrected one side at a time. Equal sides pass, so a square paper is allowed.
  const INT other = ValidOther(pSlot, pMeasure, nSide);
  if (other < 0) return CPAPER_CHECK_OK;
  if (nSide == CPAPER_SIDE_WIDTH && other < nValue) return CPAPER_CHECK_WIDTH_ABOVE_LENGTH;
  if (nSide == CPAPER_SIDE_LENGTH && other > nValue) return CPAPER_CHECK_LENGTH_BELOW_WIDTH;
  return CPAPER_CHECK_OK;
}

// A display value in 0.1 mm; typed inches clamped into the slot's limits.
WORD ToTenthsMm(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide, INT nValue) {
  if (pMeasure->wUnit != CPAPER_UNIT_INCH) return static_cast<WORD>(nValue);
  const INT minimum = nSide == CPAPER_SIDE_WIDTH ? pSlot->wMinWidth : pSlot->wMinLength;
  const INT maximum = nSide == CPAPER_SIDE_WIDTH ? pSlot->wMaxWidth : pSlot->wMaxLength;
  // A shown inch limit may be rounded past the real one. With a maximum of 2100 shown as 8.30
  // inches, typing 8.30 converts to about 2108 and is brought back to 2100.
  INT tenths = UTIL_InchToMm(nValue);
  if (tenths < minimum) tenths = minimum;
  if (tenths > maximum) tenths = maximum;
  return static_cast<WORD>(tenths);
}

// Without a margin test in the measure, every size is accepted.
BOOL MarginsFit(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide, WORD wTenthsMm) {
  return pMeasure->pfnMarginsFit == nullptr ||
         pMeasure->pfnMarginsFit(pMeasure->pMarginContext, pSlot->wPaperCode, nSide, wTenthsMm);
}

}  // namespace

void CPAPER_GetLimits(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide,
                      INT* pnMinimum, INT* pnMaximum) {
  const BOOL width = nSide == CPAPER_SIDE_WIDTH;
  *pnMinimum = CPAPER_DisplayLimit(width ? pSlot->wMinWidth : pSlot->wMinLength, pMeasure->wUnit,
                                   pMeasure->fOneDecimal);
  *pnMaximum = CPAPER_DisplayLimit(width ? pSlot->wMaxWidth : pSlot->wMaxLength, pMeasure->wUnit,
                                   pMeasure->fOneDecimal);
}

INT CPAPER_DisplayValue(const CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide) {
  const WORD kept = nSide == CPAPER_SIDE_WIDTH ? pSlot->wWidth : pSlot->wLength;
  return pMeasure->wUnit == CPAPER_UNIT_INCH ? UTIL_MmToInch(kept) : kept;
}

// The tests run from cheap to costly: range, other side, margins. The slot is written only after
// the last one, so a refused text leaves the old value there to be shown again.
INT CPAPER_CheckValue(CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide,
                      LPCWSTR pszText) {
  if (pSlot == nullptr || pMeasure == nullptr) return CPAPER_CHECK_RANGE;
  INT minimum = 0;
  INT maximum = 0;
  CPAPER_GetLimits(pSlot, pMeasure, nSide, &minimum, &maximum);
  const INT value = CPAPER_ParseLength(pszText, pMeasure->wUnit);
  if (value < 0 || !Within(value, minimum, maximum)) return CPAPER_CHECK_RANGE;
  const INT cross = CrossCheck(pSlot, pMeasure, nSide, value);
  if (cross != CPAPER_CHECK_OK) return cross;
  const WORD tenths = ToTenthsMm(pSlot, pMeasure, nSide, value);
  if (!MarginsFit(pSlot, pMeasure, nSide, tenths)) return CPAPER_CHECK_MARGINS;
  KeptValue(pSlot, nSide) = tenths;
  return CPAPER_CHECK_OK;
}

INT CPAPER_StepValue(CustomPaperEditEntry* pSlot, const CustomPaperMeasure* pMeasure, INT nSide, LPCWSTR pszText,
                     INT nDelta, INT* pnShown) {
  if (pSlot == nullptr || pMeasure == nullptr || pnShown == nullptr) return CPAPER_CHECK_RANGE;
  INT value = CPAPER_ParseLength(pszText, pMeasure->wUnit);
  // Text that is no number steps from the kept value instead, so the arrows still work after a
  // typing error.
  if (value < 0) value = CPAPER_DisplayValue(pSlot, pMeasure, nSide);
  value += nDelta;
  *pnShown = CPAPER_DisplayValue(pSlot, pMeasure, nSide);
  // The margins are asked about the stepped value before it is held inside the limits. Until the
  // end *pnShown carries the kept value, so a refusal here or below makes the edit return to it.
  if (!MarginsFit(pSlot, pMeasure, nSide, ToTenthsMm(pSlot, pMeasure, nSide, value < 0 ? 0 : value)))
    return CPAPER_CHECK_MARGINS;
  INT minimum = 0;
  INT maximum = 0;
  CPAPER_GetLimits(pSlot, pMeasure, nSide, &minimum, &maximum);
  const INT other = ValidOther(pSlot, pMeasure, nSide);
  if (nSide == CPAPER_SIDE_WIDTH) {
    if (value < minimum) value = minimum;
    // With a maximum of 2970 and a valid length of 2500, stepping up from 2970 gives 2971 and
    // lands on 2500. Stopping at 2970 would fail the cross check below.
    if (value > maximum) value = other >= 0 && other < maximum ? other : maximum;
  } else {
    // The mirror case: with a minimum of 1480 and a valid width of 2100, stepping down from 1480
    // gives 1479 and lands on 2100.
    if (value < minimum) value = other >= 0 && other > minimum ? other : minimum;
    if (value > maximum) value = maximum;
  }
  // Still needed after the limits: a width stepped from 2100 to 2101 beside a length of 2100 is
  // within range but refused.
  const INT cross = CrossCheck(pSlot, pMeasure, nSide, value);
  if (cross != CPAPER_CHECK_OK) return cross;
  *pnShown = value;
  KeptValue(pSlot, nSide) = ToTenthsMm(pSlot, pMeasure, nSide, value);
  return CPAPER_CHECK_OK;
}

namespace {

// Thirty bytes are 15 WCHARs, enough for 14 characters and a NUL.
constexpr INT kStoredNameBytes = 30;

// Writes one slot's settings into a printer settings buffer.
typedef BOOL (*SlotWriter)(const CustomPaperEditEntry* pSlot, WORD wSlot, LPVOID pSettings, LPVOID pPrinterSettings);

// The slot number is added to the first setting of each row, so slot 3 uses the fourth width and
// the fourth length setting. The length is not written when the width fails.
BOOL WriteSizes(const CustomPaperEditEntry* pSlot, WORD wSlot, LPVOID pSettings, LPVOID pPrinterSettings) {
  return DMAC_SetValue(static_cast<WORD>(SETID_SLOT_WIDTH_FIRST + wSlot), pSettings, pPrinterSettings,
                       DMA_TYPE_WORD, sizeof(WORD), &pSlot->wWidth) == DMA_OK &&
         DMAC_SetValue(static_cast<WORD>(SETID_SLOT_LENGTH_FIRST + wSlot), pSettings, pPrinterSettings,
                       DMA_TYPE_WORD, sizeof(WORD), &pSlot->wLength) == DMA_OK;
}

BOOL WriteName(const CustomPaperEditEntry* pSlot, WORD wSlot, LPVOID pSettings, LPVOID pPrinterSettings) {
  // A text setting takes the address of a pointer to the text, whereas WriteSizes passes the
  // address of the number itself.
  LPCWSTR name = pSlot->szUserName;
  return DMAC_SetValue(static_cast<WORD>(SETID_SLOT_NAME_FIRST + wSlot), pSettings, pPrinterSettings, DMA_TYPE_TEXT,
                       kStoredNameBytes, &name) == DMA_OK;
}

// The slot's form, replaced or added.
BOOL WriteForm(HANDLE hPrinter, const CustomPaperEditEntry* pSlot) {
  WCHAR name[32] = {};
  lstrcpynW(name, pSlot->szFormName, 32);
  // From 0.1 mm to the spooler's 0.001 mm: 2100 becomes 210000, the reverse of ReadFormSize. The
  // printable area below is set to the whole sheet.
  const LONG width = static_cast<LONG>(pSlot->wWidth) * 100;
  const LONG length = static_cast<LONG>(pSlot->wLength) * 100;
  FORM_INFO_1W form{FORM_PRINTER, name, {width, length}, {0, 0, width, length}};
  if (SetFormW(hPrinter, name, 1, reinterpret_cast<LPBYTE>(&form))) return TRUE;
  // A printer that lost the slot's form gets it again.
  return GetLastError() == ERROR_INVALID_FORM_NAME && AddFormW(hPrinter, 1, reinterpret_cast<LPBYTE>(&form));
}

// Every slot through pfnWrite into the dialog's printer settings and the
// stored ones (with the forms first when fForms), then the stored ones saved.
BOOL SaveSlots(HANDLE hPrinter, ModelContext* pModel, const CustomPaperEditEntry* pFirst, LPVOID pSettings,
               LPVOID pPrinterSettings, BOOL fStore, BOOL fForms, SlotWriter pfnWrite) {
  if (pFirst == nullptr) return FALSE;
  // The caller's handle is used only to open a second one with the rights that changing forms and
  // settings needs; that one is closed here.
  HANDLE printer = PG_OpenPrinterWithAllAccess(hPrinter);
  if (printer == nullptr) return FALSE;
  BOOL saved = TRUE;
  for (const CustomPaperEditEntry* slot = pFirst; fForms && saved && slot != nullptr; slot = slot->pNext)
    saved = WriteForm(printer, slot);
  // A failed form leaves stored null, which makes the next line fail and skips the remaining
  // writes, while the clean-up at the end still runs.
  auto* stored = saved ? static_cast<BYTE*>(GlobalAlloc(GPTR, UPG_PRINTER_SETTINGS_SIZE)) : nullptr;
  saved = stored != nullptr && UPG_LoadPrinterSettings(printer, stored, pModel);
  WORD index = 0;
  // index is the position in the list and picks the settings to write, so the slots must stay in
  // the order in which they were built. Each goes into both buffers to keep the dialog and the
  // printer in step.
  for (const CustomPaperEditEntry* slot = pFirst; saved && slot != nullptr; slot = slot->pNext, ++index)
    saved = pfnWrite(slot, index, pSettings, pPrinterSettings) && pfnWrite(slot, index, pSettings, stored);
  // Without fStore nothing is stored, and that is what was asked.
  if (saved && fStore) saved = UPG_SavePrinterSettings(printer, stored, pModel, TRUE);
  if (stored != nullptr) GlobalFree(stored);
  ClosePrinter(printer);
  return saved;
}

}  // namespace

BOOL CPAPER_SaveForms(HANDLE hPrinter, ModelContext* pModel, const CustomPaperEditEntry* pFirst, LPVOID pSettings,
                      LPVOID pPrinterSettings, BOOL fStore) {
  // Forms come before the settings, so no size is written to either buffer unless the spooler took
  // every form.
  return SaveSlots(hPrinter, pModel, pFirst, pSettings, pPrinterSettings, fStore, TRUE, &WriteSizes);
}

BOOL CPAPER_SaveNames(HANDLE hPrinter, ModelContext* pModel, const CustomPaperEditEntry* pFirst, LPVOID pSettings,
                      LPVOID pPrinterSettings, BOOL fStore) {
  // Names live in the settings only, so the spooler forms are left alone.
  return SaveSlots(hPrinter, pModel, pFirst, pSettings, pPrinterSettings, fStore, FALSE, &WriteName);
}
