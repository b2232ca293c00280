// The per-sheet cache of choice lists and the current choice of a setting.
#include "page_engine/choice_cache.h"

#include "dm_client.h"
#include "item_list.h"
#include "page_engine/choice_access.h"
#include "page_engine/keyed_list.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace {

// Keeps one choice list per setting in a keyed list tied to the dialog window, and answers a
// setting's entry, text and title from it. A lookup goes from the control context to its window,
// takes the cached list or has PG_AcquireChoiceList build it, then matches a value against the
// entries. Acquire and release move a reference count in the cached node, and list and node are
// freed together when it reaches zero. Entry, text and title are handed out as pointers, not
// copies, so they should not be kept past the release of the list.
KeyedList* CacheOfWindow(HWND hWnd) {
  return PG_GetDialogUserData(hWnd) != nullptr ? PG_GetChoiceListCache(hWnd) : nullptr;
}

// The list of a setting for the context's window: cached, or acquired now.
ChoiceList* ListForContext(const ControlContext* pContext, WORD wSettingId) {
  ChoiceList* list = PG_FindChoiceList(pContext, wSettingId);
  // A cached list is returned without a further reference; only a list built here starts with one.
  if (list != nullptr) return list;
  if (PG_AcquireChoiceList(PG_GetContextWindow(pContext), UTIL_ResourceModule(), PG_GetContextModel(pContext),
                           wSettingId, 0, nullptr, &list) != 0)
    return nullptr;
  return list;
}

}  // namespace

INT PG_AcquireChoiceList(HWND hWnd, HMODULE hResource, ModelContext* pModel, WORD wSettingId, WORD wOption,
                         const ChoiceListRequest* pHandlerContext, ChoiceList** ppList) {
  if (ppList == nullptr) return -1;
  *ppList = nullptr;
  SheetData* data = PG_GetDialogUserData(hWnd);
  KeyedList* cache = CacheOfWindow(hWnd);
  // All three are checked before anything is built, so this failure leaves nothing to free.
  if (data == nullptr || data->pState == nullptr || cache == nullptr) return -1;
  // Find, push and remove all use PG_ANY_SUBKEY, so the setting id alone tells lists apart. On a
  // hit the model, option and request of this call play no part: the list stays as its first
  // caller had it built.
  if (auto* node = static_cast<CachedChoiceList*>(PG_FindListData(cache, wSettingId, PG_ANY_SUBKEY))) {
    ++node->cReferences;
    *ppList = node->pList;
    return 0;
  }
  ChoiceUnitMode units{};
  PG_GetUnitMode(data->pState, &units);
  ChoiceList* list = DEVM_BuildItemList(data->pState->hPrinter, pModel, wSettingId, hResource, wOption,
                                        pHandlerContext, data->current.pSettings, data->current.pPrinterSettings,
                                        &units);
  if (list == nullptr) return -2;
  auto* node = static_cast<CachedChoiceList*>(GlobalAlloc(GPTR, sizeof(CachedChoiceList)));
  // The cache owns neither block until the push succeeds, so a failed allocation or push frees
  // both here.
  if (node == nullptr || !PG_PushListNode(cache, wSettingId, PG_ANY_SUBKEY, node)) {
    if (node != nullptr) GlobalFree(node);
    CTL_FreeChoiceList(list);
    return -1;
  }
  node->wSettingId = wSettingId;
  node->pList = list;
  node->cReferences = 1;
  *ppList = list;
  return 0;
}

BOOL PG_ReleaseChoiceList(HWND hWnd, WORD wSettingId) {
  KeyedList* cache = CacheOfWindow(hWnd);
  auto* node = static_cast<CachedChoiceList*>(PG_FindListData(cache, wSettingId, PG_ANY_SUBKEY));
  if (node == nullptr) return FALSE;
  // With two references the first release leaves 1 and keeps the list; the second reaches 0 and
  // goes on to free it.
  if (--node->cReferences > 0) return TRUE;
  // The node is unlinked before it is freed, so the cache is not left pointing at freed memory.
  // The next lines still read the node, so the removal must leave its memory alone.
  PG_RemoveListNode(cache, wSettingId, PG_ANY_SUBKEY);
  CTL_FreeChoiceList(node->pList);
  GlobalFree(node);
  return TRUE;
}

ChoiceList* PG_FindChoiceList(const ControlContext* pContext, WORD wSettingId) {
  KeyedList* cache = CacheOfWindow(PG_GetContextWindow(pContext));
  const auto* node = static_cast<const CachedChoiceList*>(PG_FindListData(cache, wSettingId, PG_ANY_SUBKEY));
  return node != nullptr ? node->pList : nullptr;
}

BOOL PG_GetSettingCurrentChoice(const ControlContext* pContext, WORD wSettingId, ChoiceEntry** ppEntry) {
  if (ppEntry == nullptr) return FALSE;
  *ppEntry = nullptr;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK) return FALSE;
  return PG_GetSettingChoiceOfValue(pContext, wSettingId, value, ppEntry);
}

BOOL PG_GetSettingChoiceOfValue(const ControlContext* pContext, WORD wSettingId, ULONG_PTR value,
                                ChoiceEntry** ppEntry) {
  if (ppEntry == nullptr) return FALSE;
  *ppEntry = nullptr;
  ChoiceList* list = ListForContext(pContext, wSettingId);
  if (list == nullptr) return FALSE;
  *ppEntry = CTL_GetChoice(list, PG_FindChoiceIndex(list, &value, static_cast<WORD>(list->nValueType)));
  // A value that matches no entry shows as a null entry, so the answer is taken from the pointer
  // and not from the index.
  return *ppEntry != nullptr;
}

BOOL PG_GetSettingChoiceText(const ControlContext* pContext, WORD wSettingId, LPCWSTR* ppszText) {
  if (ppszText == nullptr) return FALSE;
  *ppszText = nullptr;
  ChoiceEntry* entry = nullptr;
  // TRUE comes only with a non-null entry, which is why the entry is read below without a test.
  if (!PG_GetSettingCurrentChoice(pContext, wSettingId, &entry)) return FALSE;
  *ppszText = entry->pszText;
  return TRUE;
}

BOOL PG_GetSettingTitle(const ControlContext* pContext, WORD wSettingId, LPCWSTR* ppszTitle) {
  if (ppszTitle == nullptr) return FALSE;
  *ppszTitle = nullptr;
  ChoiceList* list = ListForContext(pContext, wSettingId);
  if (list == nullptr) return FALSE;
  *ppszTitle = list->pszTitle;
  return TRUE;
}
