// Choice lists: kind, count and title of a setting's list, freeing a list, and
// the paper captions that show a size beside a paper's name.
#include "choice_list.h"

#include <cstring>

#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "old_item_ids.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

constexpr INT kCaptionUserSizeValue = 256;    // DMPAPER_USER
constexpr INT kCaptionStoredSizeValue = 275;  // the entry that shows a tray's stored size
// Characters of a format string or a size text.
constexpr int kCaptionFormatChars = 256;
// Both parts of a side are WORDs, so the longest text, 65535.65535, takes 11 characters and a
// terminator and fits in 16.
constexpr int kCaptionNumberChars = 16;
// wsprintfW writes at most 1,024 characters.
constexpr int kCaptionPrintChars = 1025;

// Entry counts of the built-in kinds.
INT BuiltInListCount(const ItemListDescriptor* pList) {
  switch (pList->wKind) {
    case CHOICE_KIND_ON_OFF:
      return 2;
    case CHOICE_KIND_LIST:
      return pList->cCount;
    case CHOICE_KIND_SINGLE:
      return 1;
    case CHOICE_KIND_RANGE:
    case CHOICE_KIND_RANGE_SHORT:
      // A range counts its three numbers (minimum, maximum, step), not the values between them.
      return 3;
    default:
      // Kind 0 and unknown kinds have no count; CTL_InitChoiceList takes the negative answer as a
      // failure.
      return -1;
  }
}

// Null means either no text or no memory, so callers look at the source text to tell them apart.
// GPTR memory is fixed, which lets the pointer itself go to GlobalFree later.
LPWSTR CopyChoiceText(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const SIZE_T bytes = (lstrlenW(pszText) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
  if (copy != nullptr) std::memcpy(copy, pszText, bytes);
  return copy;
}

// Whole units or units and hundredths of a size in tenths of a millimetre.
void FormatCaptionSide(WORD wTenthsMm, const ChoiceUnitMode* pUnits, LPWSTR pszText) {
  // Without a unit mode the size is in millimetres, and the integer division drops the tenths:
  // 2159 gives "215".
  if (pUnits == nullptr || !pUnits->fInch) {
    wsprintfW(pszText, TEXT("%u"), static_cast<UINT>(wTenthsMm / 10));
    return;
  }
  WORD whole = 0, decimals = 0;
  const BOOL oneDigit = pUnits->fOneDigit != 0;
  UTIL_SplitHundredths(oneDigit, static_cast<DWORD>(UTIL_MmToInch(wTenthsMm)), &whole, &decimals);
  // With two digits the decimals are padded with a zero, so 8 and 5 hundredths read "8.05" and not
  // "8.5".
  wsprintfW(pszText, oneDigit ? TEXT("%u.%u") : TEXT("%u.%02u"), static_cast<UINT>(whole),
            static_cast<UINT>(decimals));
}

// The first entry whose value word holds the number, or -1.
INT FindChoiceEntryOfValue(const ChoiceList* pList, INT nValue) {
  // A count of -1 (no entries) skips the loop, so pEntries is not touched then.
  for (INT i = 0; i < pList->cEntries; ++i) {
    const ULONG_PTR word = pList->pEntries[i].value;
    if (ITEM_ValueAsInt(&word, static_cast<WORD>(pList->nValueType)) == nValue) return i;
  }
  return -1;
}

// Gives an entry the caption of the size in two settings; 1, 0 when a size
// cannot be read or the caption cannot be made.
INT CaptionFromSizeSettings(HMODULE hResource, ChoiceList* pList, INT nEntry, LPVOID pSettings, LPVOID pPrinterSettings,
                        WORD wWidthId, WORD wLengthId, LPCWSTR pszName, const ChoiceUnitMode* pUnits) {
  // Everything that can fail comes before the entry is changed, so on 0 the entry keeps its old
  // text.
  INT width = 0, length = 0;
  if (!DEVM_ReadNumber(wWidthId, pSettings, pPrinterSettings, &width) ||
      !DEVM_ReadNumber(wLengthId, pSettings, pPrinterSettings, &length))
    return 0;
  const PaperSizeRecord paper{static_cast<WORD>(width), static_cast<WORD>(length), pszName};
  // pszName may be the entry's own text, as it is for the user-defined paper. The caption must
  // therefore be complete before that text is freed below.
  LPWSTR caption = CTL_FormatPaperCaption(hResource, pSettings, pPrinterSettings, &paper, pUnits);
  if (caption == nullptr) return 0;
  ChoiceEntry& entry = pList->pEntries[nEntry];
  if (entry.pszText != nullptr) GlobalFree(entry.pszText);
  entry.pszText = caption;
  return 1;
}

}  // namespace

// Expects a zero-filled list: an existing title would be overwritten without being freed. The
// setting number is written last, so it marks success, while kind and count may already be set
// when 0 is returned. Entries are not allocated here, only counted.
INT CTL_InitChoiceList(ModelContext* pContext, WORD wId, HMODULE hResource, ChoiceList* pList,
                       const SettingItem* pItem, WORD, ChoiceListRequest* pRequest) {
  if (pList == nullptr || pItem == nullptr) return 0;
  const ItemSpec* spec = pItem->pSpec;
  if (spec != nullptr && (spec->wFlags & ITEM_SPEC_LIST_LAYOUT) != 0) {
    const ItemFixedDefault* fixed = spec->pFixed;
    // The built-in list is used only when the fixed default carries its own layout flag and a
    // list; otherwise the handler must answer.
    if (fixed != nullptr && (fixed->wFlags & ITEM_FIXED_LIST_LAYOUT) != 0 && fixed->pList != nullptr) {
      const INT count = BuiltInListCount(fixed->pList);
      if (count < 0) return 0;
      pList->wKind = fixed->pList->wKind;
      pList->cEntries = count;
    } else {
      if (spec->pfnHandler == nullptr) return 0;
      ChoiceListRequest local{};
      // A caller's request is used in place, so the handler sees the fields the caller filled in
      // and the caller can read the answer afterwards.
      ChoiceListRequest* request = pRequest != nullptr ? pRequest : &local;
      request->hResource = hResource;
      // The handler need not set a title, so a pointer left from an earlier use of the request
      // would otherwise be copied as this list's title.
      request->pszTitle = nullptr;
      if (spec->pfnHandler(pContext, ITEM_MODE_LIST_LAYOUT, wId, request) != 1) return 0;
      pList->wKind = request->wKind;
      pList->cEntries = request->wCount;
      if (request->pszTitle != nullptr) {
        // The request does not own its title, but CTL_FreeChoiceList frees the list's, so the list
        // needs its own copy.
        pList->pszTitle = CopyChoiceText(request->pszTitle);
        if (pList->pszTitle == nullptr) return 0;
      }
    }
  } else {
    WORD attribute = 0, count = 0, status = 0;
    LPCWSTR name = nullptr;
    ModelRecord* record = nullptr;
    if (!DDD_GetFeature(pContext, wId, &attribute, &count, &name, &record, &status)) return 0;
    pList->wKind = attribute;
    pList->cEntries = count;
    if (name != nullptr) pList->pszTitle = CopyChoiceText(name);
    // A feature without a name is no error, so this is false only when copying an existing name
    // failed. The result is kept in a flag so that the record is released on both paths.
    const bool copied = name == nullptr || pList->pszTitle != nullptr;
    // The name was delivered together with the record, so it is copied before this call and not
    // read after it.
    DDD_FreeRecord(&record, -1);
    if (!copied) return 0;
  }
  pList->wId = wId;
  return 1;
}

INT CTL_FreeChoiceList(ChoiceList* pList) {
  if (pList == nullptr) return 0;
  if (pList->pszTitle != nullptr) GlobalFree(pList->pszTitle);
  // A text value word is an owned pointer, but in a kind 6 list the word holds a number, which
  // must not reach GlobalFree.
  const bool ownedStrings = pList->nValueType == DMA_TYPE_TEXT && pList->wKind != CHOICE_KIND_RANGE_SHORT;
  // The count can be positive while pEntries is still null, as after CTL_InitChoiceList, so the
  // pointer is tested as well.
  for (INT i = 0; pList->pEntries != nullptr && i < pList->cEntries; ++i) {
    ChoiceEntry& entry = pList->pEntries[i];
    if (entry.pszText != nullptr) GlobalFree(entry.pszText);
    if (entry.hIcon != nullptr) DestroyIcon(entry.hIcon);
    if (entry.data != 0) DeleteObject(reinterpret_cast<HGDIOBJ>(entry.data));
    if (ownedStrings && entry.value != 0) GlobalFree(reinterpret_cast<HGLOBAL>(entry.value));
  }
  if (pList->pEntries != nullptr) GlobalFree(pList->pEntries);
  // The list block goes last because the lines above still read it; the caller's pointer is
  // invalid afterwards.
  GlobalFree(pList);
  return 1;
}

// The caller owns the caption and frees it with GlobalFree.
LPWSTR CTL_FormatPaperCaption(HMODULE hResource, LPVOID, LPVOID, const PaperSizeRecord* pPaper,
                              const ChoiceUnitMode* pUnits) {
  if (pPaper == nullptr) return nullptr;
  const bool inch = pUnits != nullptr && pUnits->fInch;
  WCHAR separator[kCaptionFormatChars] = {};
  WCHAR format[kCaptionFormatChars] = {};
  // LoadStringW answers 0 for a missing string, so an empty separator or format string fails in
  // the same way.
  if (LoadStringW(hResource, CTL_IDS_CAPTION_SEPARATOR, separator, kCaptionFormatChars) <= 0 ||
      LoadStringW(hResource, inch ? CTL_IDS_SIZE_INCH : CTL_IDS_SIZE_MM, format, kCaptionFormatChars) <= 0)
    return nullptr;
  WCHAR width[kCaptionNumberChars] = {}, length[kCaptionNumberChars] = {};
  FormatCaptionSide(pPaper->wWidth, pUnits, width);
  FormatCaptionSide(pPaper->wLength, pUnits, length);
  // The format string comes from the resource file and names two texts.
  WCHAR sizeText[kCaptionPrintChars] = {};
  wsprintfW(sizeText, format, width, length);

  const int nameChars = pPaper->pszName != nullptr ? lstrlenW(pPaper->pszName) : 0;
  // The extra 65 characters include the terminator, leaving 64 for separator and size. For "A4"
  // the capacity is 67 and the text has at most 66 characters; the name always fits whole, so a
  // cut falls in the separator or the size.
  const int capacity = nameChars + CTL_CAPTION_EXTRA_CHARS;
  auto* caption = static_cast<LPWSTR>(GlobalAlloc(GPTR, capacity * sizeof(WCHAR)));
  if (caption == nullptr) return nullptr;
  int at = 0;
  // A null name is skipped but the separator is still written, so a caption without a name begins
  // with the separator.
  for (LPCWSTR part : {pPaper->pszName, static_cast<LPCWSTR>(separator), static_cast<LPCWSTR>(sizeText)})
    for (int i = 0; part != nullptr && part[i] != 0 && at < capacity - 1; ++i) caption[at++] = part[i];
  caption[at] = 0;
  return caption;
}

// The entry's present text is taken as the name, so it must still be the plain name: a second call
// on the same text would add another size behind the first.
INT CTL_UpdateUserSizeCaption(HMODULE hResource, WORD, ChoiceList* pList, LPVOID pSettings,
                              LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits) {
  if (pList == nullptr) return 0;
  const INT entry = FindChoiceEntryOfValue(pList, kCaptionUserSizeValue);
  // Not every list offers this paper, so a missing entry counts as done.
  if (entry < 0) return 1;
  // The user-defined paper keeps its own name before the size.
  return CaptionFromSizeSettings(hResource, pList, entry, pSettings, pPrinterSettings, SETID_CUSTOM_WIDTH,
                             SETID_CUSTOM_LENGTH, pList->pEntries[entry].pszText, pUnits);
}

// Needs pList->wId, which CTL_InitChoiceList sets, to find the width and length settings that
// belong to the list.
INT CTL_UpdateStoredSizeCaption(HMODULE hResource, WORD, ChoiceList* pList, LPVOID pSettings,
                                LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits) {
  if (pList == nullptr) return 0;
  const INT entry = FindChoiceEntryOfValue(pList, kCaptionStoredSizeValue);
  if (entry < 0) return 1;
  WORD widthId = 0, lengthId = 0;
  // A setting without such a pair has no stored size to show; the entry stays as it is and the
  // call still succeeds.
  if (!ITEM_GetTrayItemIdsByFirst(pList->wId, &widthId, &lengthId)) return 1;
  return CaptionFromSizeSettings(hResource, pList, entry, pSettings, pPrinterSettings, widthId, lengthId, nullptr,
                             pUnits);
}
