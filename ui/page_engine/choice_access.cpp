// Accessors of a ChoiceList and the small operations that belong to lists.
#include "page_engine/choice_access.h"

#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "item_values.h"
#include "settings_ids.h"

namespace {

// The watermark colour swatches, values 1-7 in this order.
constexpr COLORREF kSwatches[] = {
    RGB(255, 51, 0),  RGB(255, 153, 51), RGB(255, 204, 0), RGB(99, 137, 101),
    RGB(51, 102, 204), RGB(141, 81, 147), RGB(0, 0, 0),
};
// Follows the table, so a colour added at the end widens the range CTL_GetSwatchColor accepts.
constexpr INT kSwatchCount = static_cast<INT>(sizeof(kSwatches) / sizeof(kSwatches[0]));

constexpr WORD kPaperExtentLink = 1331;  // 1: the paper's length and width count
// Both bits are always changed together, in CTL_SyncPaperExtentBits.
constexpr DWORD kPaperExtentFields = DM_PAPERLENGTH | DM_PAPERWIDTH;

}  // namespace

WORD CTL_GetChoiceKind(const ChoiceList* pList) {
  return pList != nullptr ? pList->wKind : 0;
}

BOOL CTL_SetChoiceKind(ChoiceList* pList, WORD wKind) {
  if (pList == nullptr) return FALSE;
  pList->wKind = wKind;
  return TRUE;
}

// The -1 for a missing list lets loops of the form i < count end at once, which the two searches
// below depend on.
INT CTL_GetChoiceCount(const ChoiceList* pList) {
  return pList != nullptr ? pList->cEntries : -1;
}

LPCWSTR CTL_GetChoiceTitle(const ChoiceList* pList) {
  return pList != nullptr ? pList->pszTitle : nullptr;
}

// The bounds check the other accessors share. The entry comes back writable even from a const
// list, and it points into the list's own array, so it lasts no longer than that array.
ChoiceEntry* CTL_GetChoice(const ChoiceList* pList, INT i) {
  if (pList == nullptr || pList->pEntries == nullptr || i < 0 || i >= pList->cEntries) return nullptr;
  return &pList->pEntries[i];
}

ChoiceEntry* CTL_GetChoiceEntry(const ChoiceList* pList, INT i) {
  return CTL_GetChoice(pList, i);
}

LPCWSTR CTL_GetChoiceText(const ChoiceList* pList, INT i) {
  const ChoiceEntry* entry = CTL_GetChoice(pList, i);
  return entry != nullptr ? entry->pszText : nullptr;
}

HICON CTL_GetChoiceIcon(const ChoiceList* pList, INT i) {
  const ChoiceEntry* entry = CTL_GetChoice(pList, i);
  return entry != nullptr ? entry->hIcon : nullptr;
}

ULONG_PTR CTL_GetChoiceData(const ChoiceList* pList, INT i) {
  const ChoiceEntry* entry = CTL_GetChoice(pList, i);
  return entry != nullptr ? entry->data : 0;
}

ChoiceEntry* CTL_FindChoiceByText(const ChoiceList* pList, LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const INT length = lstrlenW(pszText);
  for (INT i = 0; i < CTL_GetChoiceCount(pList); ++i) {
    ChoiceEntry* entry = CTL_GetChoice(pList, i);
    if (entry == nullptr || entry->pszText == nullptr) continue;
    // A shorter text cannot begin with pszText, and skipping it keeps the comparison below inside
    // the entry's text.
    if (lstrlenW(entry->pszText) < length) continue;
    INT at = 0;
    while (at < length && entry->pszText[at] == pszText[at]) ++at;
    // The match is by prefix and exact in case: "Let" finds "Letter", "let" does not. With an
    // empty text the loop stops at 0 and the first entry that has a text wins.
    if (at == length) return entry;
  }
  return nullptr;
}

INT PG_FindChoiceIndex(const ChoiceList* pList, LPCVOID pValue, WORD wType) {
  if (pValue == nullptr) return -1;
  for (INT i = 0; i < CTL_GetChoiceCount(pList); ++i) {
    const ChoiceEntry* entry = CTL_GetChoice(pList, i);
    // Values are compared as the caller's wType, not the list's own nValueType, so the two must
    // agree. With duplicates the lowest index is returned.
    if (entry != nullptr && ITEM_CompareValues(wType, &entry->value, pValue) == 0) return i;
  }
  return -1;
}

LPWSTR CTL_FormatTypedValue(WORD wType, LPCVOID pValue, LPWSTR pszOut, INT cchOut) {
  if (pValue == nullptr || pszOut == nullptr || cchOut <= 0) return nullptr;
  // Room for the longest 32-bit number, "-2147483648", which takes 12 characters with its
  // terminator.
  WCHAR number[24] = {};
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_INT:
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
    case DMA_TYPE_BYTE:
      wsprintfW(number, TEXT("%d"), ITEM_ValueAsInt(pValue, wType));
      break;
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
      wsprintfW(number, TEXT("%ld"), static_cast<LONG>(ITEM_ValueAsDword(pValue, wType)));
      break;
    case DMA_TYPE_TEXT:
      // Copied straight to the output, because a text may be longer than the number buffer.
      lstrcpynW(pszOut, static_cast<LPCWSTR>(pValue), cchOut);
      return pszOut;
    default:
      return nullptr;
  }
  // Cuts to the caller's size and terminates: 12345 with cchOut 4 becomes "123".
  lstrcpynW(pszOut, number, cchOut);
  return pszOut;
}

BOOL CTL_GetSwatchColor(DWORD dwValue, COLORREF* pColor, INT nIndex) {
  if (pColor == nullptr) return FALSE;
  *pColor = 0;
  if (nIndex == -1) {
    // The range is tested while the value is still unsigned, so a huge one is refused before the
    // cast could make it negative. Value 3 becomes index 2, RGB(255, 204, 0).
    if (dwValue < 1 || dwValue > static_cast<DWORD>(kSwatchCount)) return FALSE;
    nIndex = static_cast<INT>(dwValue) - 1;
  }
  // Catches indexes given directly, where dwValue is ignored: 7 and -2 both fail, with the colour
  // already set to 0.
  if (nIndex < 0 || nIndex >= kSwatchCount) return FALSE;
  *pColor = kSwatches[nIndex];
  return TRUE;
}

INT CTL_SyncPaperExtentBits(LPVOID pSettings) {
  INT link = 0;
  // If the setting cannot be read the field mask stays as it is, and the answer is the same 0 as
  // for a failed write.
  if (!DEVM_ReadNumber(kPaperExtentLink, pSettings, nullptr, &link)) return 0;
  // Only 1 sets the bits; 0, 2 or any other value clears them.
  return DEVM_ChangeFields(pSettings, kPaperExtentFields, link == 1) ? 1 : 0;
}
