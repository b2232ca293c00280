// Building a setting's choice list: kind, count and title from the item table
// or the model database, one entry per choice (value, text, icon and palette),
// then the paper captions with sizes.
#include "item_list.h"

#include <cstring>

#include "custom_paper.h"
#include "devmode/paper_resolve.h"
#include "item_values.h"
#include "model_db/model_queries.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "stores/stamp_store.h"

namespace {

// Turns a setting id into a filled choice list in two steps. DEVM_CreateItemList finds the table
// item and has the list header set up; DEVM_FillItemList then allocates the entries and takes them
// from a built-in descriptor, the setting's handler or the model database. Creation must come
// first, because filling needs the item, a positive count and a list without entries. The
// watermark names pass between the steps as an auxiliary block owned by the caller.
// DEVM_BuildItemList runs both steps and cleans up after them.
constexpr WORD kItemListMostCustomCaptions = 20;

// The settings whose lists carry paper captions.
bool IsTrayPaperListSetting(WORD wId) {
  // Besides the custom range record, two blocks of 15 ids count, both ends included.
  return wId == PAPER_CUSTOM_RANGE_RECORD || (wId >= 6145 && wId <= 6159) || (wId >= 6220 && wId <= 6234);
}

// Null means either no text or no memory, so callers test the source text first to tell the two
// apart.
LPWSTR CopyItemEntryText(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const SIZE_T bytes = (lstrlenW(pszText) + 1) * sizeof(WCHAR);
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
  if (copy != nullptr) std::memcpy(copy, pszText, bytes);
  return copy;
}

// One entry as a source gives it: the text (copied), the value (a string
// copied, a number loaded into the value word) and its type.
bool StoreItemEntry(ChoiceList* pList, ChoiceEntry* pEntry, LPCWSTR pszText, LPCVOID pValue, WORD wType) {
  if (pszText != nullptr) {
    pEntry->pszText = CopyItemEntryText(pszText);
    if (pEntry->pszText == nullptr) return false;
  }
  // The type belongs to the list, not to the entry, so each stored entry overwrites it and the
  // entries of one list must share a type.
  pList->nValueType = static_cast<SHORT>(wType);
  // An entry without a value is valid; its value word keeps the zero it was allocated with.
  if (pValue == nullptr) return true;
  if (wType == DMA_TYPE_TEXT) {
    // The entry keeps its own copy, because callers free the source, such as a database option or
    // the stamp names, once the entries are stored.
    auto* copy = CopyItemEntryText(static_cast<LPCWSTR>(pValue));
    if (copy == nullptr) return false;
    pEntry->value = reinterpret_cast<ULONG_PTR>(copy);
    return true;
  }
  return ITEM_LoadValueWord(wType, &pEntry->value, pValue) == 1;
}

// An entry of a built-in list by the descriptor's kind.
bool BuiltInItemEntry(const ItemFixedDefault* pFixed, INT nIndex, HMODULE hResource, ChoiceList* pList,
                  ChoiceEntry* pEntry) {
  const ItemListDescriptor* list = pFixed->pList;
  const WORD type = pFixed->wType;
  INT value = 0;
  switch (list->wKind) {
    case CHOICE_KIND_ON_OFF:
      if (nIndex > 1) return false;
      // The "on" choice comes first: entry 0 has the value 1 and entry 1 the value 0.
      value = nIndex == 0 ? 1 : 0;
      break;
    case CHOICE_KIND_LIST: {
      if (nIndex >= list->cCount || list->puTextOffsets == nullptr) return false;
      // A descriptor without a value table uses the position as the value, so entry 2 then has the
      // value 2.
      value = list->pnValues != nullptr ? list->pnValues[nIndex] : nIndex;
      ChoiceListRequest request{};
      request.hResource = hResource;
      request.uBaseStringId = list->uBaseStringId;
      if (CTL_LoadChoiceLabel(list->puTextOffsets[nIndex], nullptr, &value, type, &request) != 1) return false;
      return StoreItemEntry(pList, pEntry, request.pszLabel, request.pValue, request.wValueType);
    }
    case CHOICE_KIND_RANGE: {
      // The entries are the descriptor's second bound, its first bound and the fixed default's own
      // value, in that order. With nFirst 99, nSecond 1 and value 5 they are 1, 99, 5.
      const INT values[3] = {list->nSecond, list->nFirst, static_cast<INT>(pFixed->value)};
      if (nIndex > 2) return false;
      value = values[nIndex];
      break;
    }
    case CHOICE_KIND_RANGE_SHORT:
      // The third entry of a short range has no value.
      if (nIndex == 2) {
        // This path skips StoreItemEntry, so the list's type has to be set here.
        pList->nValueType = static_cast<SHORT>(type);
        return true;
      }
      if (nIndex > 2) return false;
      value = nIndex == 0 ? list->nSecond : list->nFirst;
      break;
    default:
      return false;
  }
  return StoreItemEntry(pList, pEntry, nullptr, &value, type);
}

// An entry from the model database's option, with its picture as an icon.
bool OptionItemEntry(ModelContext* pContext, WORD wId, INT nIndex, HMODULE hResource, ChoiceList* pList,
                 ChoiceEntry* pEntry) {
  OptionInfo* info = nullptr;
  WORD status = 0;
  // Database options count from 1, list entries from 0.
  if (!DDD_GetOption(pContext, wId, static_cast<WORD>(nIndex + 1), &info, &status)) return false;
  LPCVOID value = nullptr;
  LPCWSTR name = nullptr;
  SHORT type = 0;
  const DddPictureCell* picture = nullptr;
  bool made = DDD_GetOptionInfoFields(info, &value, &name, &type, &picture) &&
              StoreItemEntry(pList, pEntry, name, value, static_cast<WORD>(type));
  // A picture is optional: without one the entry still counts as made. With one, a failed icon
  // fails the entry.
  if (made && picture != nullptr && picture->pBytes != nullptr && picture->cbSize != 0) {
    HPALETTE palette = nullptr;
    made = CTL_CreateIconFromDib(reinterpret_cast<HINSTANCE>(hResource), picture->pBytes, picture->cbSize,
                                 &pEntry->hIcon, &palette) == 1;
    // The palette made along with the icon is kept in the entry's data word.
    pEntry->data = reinterpret_cast<ULONG_PTR>(palette);
  }
  // Text and value were copied by StoreItemEntry, so the option can be released on success and
  // failure alike.
  DDD_FreeOptionInfo(&info);
  return made;
}

}  // namespace

ChoiceList* DEVM_CreateItemList(HANDLE hPrinter, ModelContext* pContext, WORD wId, HMODULE hResource, WORD wFlags,
                                const ChoiceListRequest* pHandlerContext, LPVOID, LPVOID, const ChoiceUnitMode*,
                                const SettingItem** ppItem, LPWSTR* ppAuxiliary) {
  if (ppAuxiliary != nullptr) *ppAuxiliary = nullptr;
  const SettingItem* item = ITEM_FindItem(wId);
  if (item == nullptr) return nullptr;
  ChoiceListRequest request{};
  // A local copy is used because the stamp names are entered into it below, while the caller's
  // context is const.
  if (pHandlerContext != nullptr) request = *pHandlerContext;
  LPWSTR names = nullptr;
  if (wId == SETID_WATERMARK_LIST_NAME) {
    // The stored stamp names are the page's names of the watermark list.
    DWORD count = 0, bytes = 0;
    // This call has no buffer and only asks for the size; its return value is not used, and zero
    // bytes mean there is no list. The second call fills the block.
    USTORE_ListStampNames(hPrinter, nullptr, &count, &bytes, pContext);
    if (bytes == 0) return nullptr;
    names = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
    if (names == nullptr) return nullptr;
    if (USTORE_ListStampNames(hPrinter, names, &count, &bytes, pContext) != USTORE_STAMP_OK) {
      GlobalFree(names);
      return nullptr;
    }
    request.pszNameSequence = names;
    request.cNames = static_cast<WORD>(count);
  }
  auto* list = static_cast<ChoiceList*>(GlobalAlloc(GPTR, sizeof(ChoiceList)));
  // Until CTL_InitChoiceList sets a count, -1 marks the list as unready; DEVM_FillItemList refuses
  // any count below 1.
  if (list != nullptr) list->cEntries = -1;
  if (list == nullptr || CTL_InitChoiceList(pContext, wId, hResource, list, item, wFlags, &request) != 1) {
    if (list != nullptr) CTL_FreeChoiceList(list);
    if (names != nullptr) GlobalFree(names);
    return nullptr;
  }
  if (ppItem != nullptr) *ppItem = item;
  // The names are handed to the caller, who frees them after filling. A caller that gives no place
  // for them has them freed here.
  if (ppAuxiliary != nullptr)
    *ppAuxiliary = names;
  else if (names != nullptr)
    GlobalFree(names);
  return list;
}

INT DEVM_FillItemList(ModelContext* pContext, WORD wId, ChoiceList* pList, HMODULE hResource,
                      const SettingItem* pItem, const ChoiceListRequest* pHandlerContext, LPCWSTR pszAuxiliary,
                      LPVOID pSettings, LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits) {
  // A list that already has entries is refused, so a second call cannot overwrite and lose the
  // first array.
  if (pList == nullptr || pItem == nullptr || pList->cEntries <= 0 || pList->pEntries != nullptr) return 0;
  const INT count = pList->cEntries;
  pList->pEntries = static_cast<ChoiceEntry*>(GlobalAlloc(GPTR, sizeof(ChoiceEntry) * static_cast<SIZE_T>(count)));
  if (pList->pEntries == nullptr) return 0;
  const ItemSpec* spec = pItem->pSpec;
  const bool ownEntries = spec != nullptr && (spec->wFlags & ITEM_SPEC_LIST_ENTRIES) != 0;
  const ItemFixedDefault* fixed = ownEntries ? spec->pFixed : nullptr;
  // The built-in descriptor is used only if the flag is set and a list is present; otherwise an
  // item with its own entries goes to its handler. Items without ITEM_SPEC_LIST_ENTRIES use the
  // database.
  const bool builtIn = fixed != nullptr && (fixed->wFlags & ITEM_FIXED_LIST_ENTRIES) != 0 && fixed->pList != nullptr;
  ChoiceListRequest request{};
  if (pHandlerContext != nullptr) request = *pHandlerContext;
  request.hResource = hResource;
  if (pszAuxiliary != nullptr) {
    request.pszNameSequence = pszAuxiliary;
    WORD names = 0;
    // The sequence ends with an empty text, so two names followed by an extra terminator give a
    // count of 2. The handler checks its index against this count.
    for (LPCWSTR at = pszAuxiliary; *at != 0; at += lstrlenW(at) + 1) ++names;
    request.cNames = names;
  }

  for (INT i = 0; i < count; ++i) {
    ChoiceEntry* entry = &pList->pEntries[i];
    bool made = false;
    if (builtIn) {
      made = BuiltInItemEntry(fixed, i, hResource, pList, entry);
    } else if (ownEntries) {
      request.wIndex = static_cast<WORD>(i);
      // An item flagged for its own entries but without a handler fails the whole fill.
      made = spec->pfnHandler != nullptr && spec->pfnHandler(pContext, ITEM_MODE_LIST_ENTRY, wId, &request) == 1;
      if (made) {
        // A handler answers a pointer to a value word, which holds a text's
        // address for a string.
        LPCVOID value = request.pValue;
        if (value != nullptr && request.wValueType == DMA_TYPE_TEXT)
          value = *static_cast<const LPCWSTR*>(request.pValue);
        // The same rule as in BuiltInItemEntry: the third entry of a short range carries no value.
        if (pList->wKind == CHOICE_KIND_RANGE_SHORT && i == 2) value = nullptr;
        made = StoreItemEntry(pList, entry, request.pszLabel, value, request.wValueType);
      }
    } else {
      made = OptionItemEntry(pContext, wId, i, hResource, pList, entry);
      // The third entry of a short range keeps no value; the copy a text
      // option's value was stored as is released with it.
      if (made && pList->wKind == CHOICE_KIND_RANGE_SHORT && i == 2) {
        if (pList->nValueType == DMA_TYPE_TEXT && entry->value != 0)
          GlobalFree(reinterpret_cast<HGLOBAL>(entry->value));
        entry->value = 0;
      }
    }
    // One failed entry ends the fill. Entries made so far stay in the list, so the caller must
    // still release it with CTL_FreeChoiceList.
    if (!made) return 0;
  }

  const WORD type = static_cast<WORD>(pList->nValueType);
  // With a paper list, names and codes come from that list, so the caption updates below leave the
  // paper-size setting alone.
  const bool paperList = wId == SETID_PAPER_SIZE && PAPER_HasPaperList(pContext);
  if ((wId == SETID_PAPER_SIZE && !paperList) || wId == SETID_EXTENSION_PAPER_SIZE) {
    if (CTL_UpdateUserSizeCaption(hResource, type, pList, pSettings, pPrinterSettings, pUnits) != 1) return 0;
  }
  // The paper size without a paper list and the extension paper size pass through both blocks; a
  // tray id such as 6145 gets only this one.
  if ((wId == SETID_PAPER_SIZE && !paperList) || wId == SETID_EXTENSION_PAPER_SIZE || IsTrayPaperListSetting(wId)) {
    if (DEVM_UpdateCustomCaptions(hResource, type, pList, pSettings, pPrinterSettings, pUnits) != 1 ||
        CTL_UpdateStoredSizeCaption(hResource, type, pList, pSettings, pPrinterSettings, pUnits) != 1)
      return 0;
  }
  return 1;
}

ChoiceList* DEVM_BuildItemList(HANDLE hPrinter, ModelContext* pContext, WORD wId, HMODULE hResource, WORD wFlags,
                               const ChoiceListRequest* pHandlerContext, LPVOID pSettings, LPVOID pPrinterSettings,
                               const ChoiceUnitMode* pUnits) {
  const SettingItem* item = nullptr;
  LPWSTR auxiliary = nullptr;
  ChoiceList* list = DEVM_CreateItemList(hPrinter, pContext, wId, hResource, wFlags, pHandlerContext, pSettings,
                                         pPrinterSettings, pUnits, &item, &auxiliary);
  if (list == nullptr) return nullptr;
  const INT filled = DEVM_FillItemList(pContext, wId, list, hResource, item, pHandlerContext, auxiliary, pSettings,
                                       pPrinterSettings, pUnits);
  // The entries hold copies of the names, so the block is freed whether or not filling succeeded.
  if (auxiliary != nullptr) GlobalFree(auxiliary);
  if (filled != 1) {
    CTL_FreeChoiceList(list);
    return nullptr;
  }
  return list;
}

INT DEVM_UpdateCustomCaptions(HMODULE hResource, WORD, ChoiceList* pList, LPVOID pSettings,
                              LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits) {
  if (pList == nullptr) return 0;
  WORD made = 0;
  // At most 20 custom papers get a new caption. Other entries do not count towards the limit, and
  // custom papers beyond it keep the text they have.
  for (INT i = 0; i < pList->cEntries && made < kItemListMostCustomCaptions; ++i) {
    ChoiceEntry& entry = pList->pEntries[i];
    const WORD type = static_cast<WORD>(pList->nValueType);
    // The text test comes first because a text's value word is an address and must not be read as
    // a paper code.
    if (type == DMA_TYPE_TEXT || !PAPER_IsCustomPaperCode(static_cast<WORD>(ITEM_ValueAsShort(&entry.value, type))))
      continue;
    PaperSizeRecord paper{};
    WCHAR name[DEVM_CUSTOM_NAME_CHARS] = {};
    if (!DEVM_GetCustomPaperSize(pSettings, pPrinterSettings, entry.value, type, &paper, name)) return 0;
    LPWSTR caption = CTL_FormatPaperCaption(hResource, pSettings, pPrinterSettings, &paper, pUnits);
    // The old text is freed only once the new caption exists, so a failure leaves this entry
    // intact. Captions replaced earlier in the loop stay replaced.
    if (caption == nullptr) return 0;
    if (entry.pszText != nullptr) GlobalFree(entry.pszText);
    entry.pszText = caption;
    ++made;
  }
  return 1;
}
