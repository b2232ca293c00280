// Cached choice lists rebuilt in place. The new list is built before the old
// one is dropped: a failed rebuild leaves every holder its list.
#include "page_parts/choice_reload.h"

#include "item_list.h"
#include "page_engine/choice_cache.h"
#include "page_engine/item_bindings.h"
#include "page_engine/keyed_list.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace {

// Answers of ReloadRebuildCachedList.
enum : INT { kReloadRebuilt = 1, kReloadNotCached = 0, kReloadFailed = -1 };

// A list of the setting built from the window's current settings and the
// sheet's unit mode, as PG_AcquireChoiceList builds it.
ChoiceList* ReloadBuildList(HWND hWindow, HMODULE hResource, ModelContext* pModel, WORD wSettingId) {
  const SheetData* data = PG_GetDialogUserData(hWindow);
  if (data == nullptr || data->pState == nullptr) return nullptr;
  ChoiceUnitMode units{};
  PG_GetUnitMode(data->pState, &units);
  return DEVM_BuildItemList(data->pState->hPrinter, pModel, wSettingId, hResource, 0, nullptr,
                            data->current.pSettings, data->current.pPrinterSettings, &units);
}

// The cached list of the setting replaced by a new one (into *ppList when
// given) that keeps its reference count.
INT ReloadRebuildCachedList(HWND hWindow, HMODULE hResource, ModelContext* pModel, WORD wSettingId,
                            ChoiceList** ppList) {
  KeyedList* cache = PG_GetDialogUserData(hWindow) != nullptr ? PG_GetChoiceListCache(hWindow) : nullptr;
  auto* node = static_cast<CachedChoiceList*>(PG_FindListData(cache, wSettingId, PG_ANY_SUBKEY));
  if (node == nullptr) return kReloadNotCached;
  ChoiceList* rebuilt = ReloadBuildList(hWindow, hResource, pModel, wSettingId);
  if (rebuilt == nullptr) return kReloadFailed;
  CTL_FreeChoiceList(node->pList);
  node->pList = rebuilt;
  if (ppList != nullptr) *ppList = rebuilt;
  return kReloadRebuilt;
}

}  // namespace

BOOL CTL_ReloadChoiceList(HWND hWindow, INT nSlot, WORD wSettingId) {
  HMODULE resources = UTIL_ResourceModule();
  ModelContext* model = PG_GetSheetModel(hWindow);
  SettingStateRecord* record = PG_FindSettingRecord(hWindow, wSettingId);
  if (PG_GetSlotWndInfo(hWindow, nSlot) == nullptr || resources == nullptr || model == nullptr ||
      record == nullptr)
    return FALSE;
  ChoiceList* list = nullptr;
  INT answer = ReloadRebuildCachedList(hWindow, resources, model, wSettingId, &list);
  if (answer == kReloadNotCached &&
      PG_AcquireChoiceList(hWindow, resources, model, wSettingId, 0, nullptr, &list) == 0)
    answer = kReloadRebuilt;
  if (answer != kReloadRebuilt) return FALSE;
  return PG_AllocValueStates(record, list->cEntries > 0 ? list->cEntries : 0);
}

BOOL CTL_RequireChoiceLists(ControlContext* pContext, WORD wSettingId) {
  HWND window = PG_GetContextWindow(pContext);
  HMODULE resources = UTIL_ResourceModule();
  ModelContext* model = PG_GetContextModel(pContext);
  if (resources == nullptr || model == nullptr) return FALSE;
  return ReloadRebuildCachedList(window, resources, model, wSettingId, nullptr) != kReloadFailed;
}
