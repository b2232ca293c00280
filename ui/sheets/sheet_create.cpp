// A sheet made for the common property sheet and freed after it: the
// printer's device mode with the application's merged in, the custom paper
// sizes of the spooler's forms, the extension block from where the settings
// keep it, and the SheetState every page of the sheet shares.
#include <winspool.h>

#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "dm_client.h"
#include "entry/ui_entry.h"
#include "event_settings.h"
#include "favorites/favorites.h"
#include "fax/fax_list.h"
#include "item_table.h"
#include "model_db/model_db.h"
#include "page_engine/change_messages.h"
#include "page_engine/icon_panel.h"
#include "page_engine/option_tips.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "sheets/sheets.h"
#include "stores/settings_blocks.h"
#include "stores/temp_file_registry.h"
#include "upgrade/devmode_convert.h"
#include "upgrade/settings_upgrade.h"
#include "utilities.h"

namespace {

// A new copy of a text in global memory; null for none or no memory.
LPWSTR CopyText(LPCWSTR pszText) {
  if (pszText == nullptr) return nullptr;
  const INT chars = lstrlenW(pszText) + 1;
  auto* copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, chars * sizeof(WCHAR)));
  if (copy != nullptr) lstrcpynW(copy, pszText, chars);
  return copy;
}

// The spooler's size of a custom slot's form in tenths of a millimetre, else
// A4's.
void SlotFormSize(HANDLE hPrinter, WORD wSlot, INT* pnWidth, INT* pnLength) {
  *pnWidth = 2100;
  *pnLength = 2970;
  WCHAR name[64] = {};
  if (!PAPER_GetCustomPaperName(wSlot, name)) return;
  DWORD needed = 0;
  GetFormW(hPrinter, name, 1, nullptr, 0, &needed);
  if (needed < sizeof(FORM_INFO_1W)) return;
  auto* form = static_cast<FORM_INFO_1W*>(GlobalAlloc(GPTR, needed));
  if (form == nullptr) return;
  if (GetFormW(hPrinter, name, 1, reinterpret_cast<LPBYTE>(form), needed, &needed)) {
    // Forms are kept in micrometres.
    *pnWidth = static_cast<INT>(form->Size.cx / 100);
    *pnLength = static_cast<INT>(form->Size.cy / 100);
  }
  GlobalFree(form);
}

BOOL WriteSlotSizes(HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings) {
  for (WORD slot = 0; slot < UIDRV_CUSTOM_SLOTS; ++slot) {
    INT width = 0;
    INT length = 0;
    SlotFormSize(hPrinter, slot, &width, &length);
    if (!DEVM_WriteNumber(static_cast<WORD>(UIDRV_SET_CUSTOM_WIDTH + slot), pSettings, pPrinterSettings, width) ||
        !DEVM_WriteNumber(static_cast<WORD>(UIDRV_SET_CUSTOM_LENGTH + slot), pSettings, pPrinterSettings, length))
      return FALSE;
  }
  return TRUE;
}

// 1 when the model's default of setting 8201 is a set flag.
DWORD CreationFlag(ModelContext* pContext) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (ITEM_GetDefault(pContext, UIDRV_SET_CREATION_FLAG, &type, &size, &value) != 1) return 0;
  const DWORD flag = type == DMA_TYPE_FLAG && value != 0 ? 1 : 0;
  ITEM_FreeDefault(UIDRV_SET_CREATION_FLAG, value, type);
  return flag;
}

// Whether an application's device mode declares a size its item check
// accepts. Read from a bounded copy: the caller's block may be short.
bool DevModeSizeAccepted(ModelContext* pContext, const DEVMODEW* pDevMode, LPVOID pPrinterSettings) {
  LPVOID copy = DEVM_BoundedCopy(pDevMode, nullptr);
  if (copy == nullptr) return false;
  const bool accepted = ITEM_CheckValue(pContext, SETID_DM_SIZE, copy, pPrinterSettings, DEVM_CHECK_SHEET) == 1;
  GlobalFree(copy);
  return accepted;
}

// The extension block and its TMBINFO data: from the exchange file the
// settings name, else (the name emptied) from the store of setting 439, else
// the model's defaults.
void LoadExtensionBlock(HANDLE hPrinter, ModelContext* pContext, SettingsSet* pSet) {
  BYTE* block = static_cast<BYTE*>(pSet->pSettings) + DMA_DEVMODE_SIZE;
  BYTE* tmb = nullptr;
  DWORD cbTmb = 0;
  FAXR_PurgeStaleTempFiles(pContext, nullptr, nullptr);
  WCHAR path[MAX_PATH] = {};
  if (DOCEV_ReadText(UIDRV_SET_EXCHANGE_FILE, pSet->pSettings, pSet->pPrinterSettings, path, MAX_PATH) &&
      path[0] != 0) {
    if (FAXL_LoadSettingsBlocks(hPrinter, pContext, path, 0, nullptr, block, &tmb, &cbTmb)) {
      pSet->pAttached = tmb;
      pSet->cbAttached = cbTmb;
      return;
    }
    const WCHAR empty[1] = {0};
    const WCHAR* text = empty;
    DMAC_SetValue(UIDRV_SET_EXCHANGE_FILE, pSet->pSettings, pSet->pPrinterSettings, DMA_TYPE_TEXT, sizeof empty,
                  &text);
  }
  INT perUser = 0;
  DEVM_ReadNumber(UIDRV_SET_PER_USER_STORE, pSet->pSettings, pSet->pPrinterSettings, &perUser);
  const INT store = perUser == 1 ? PRND_STORE_USER : PRND_STORE_PRINTER_DATA;
  if (FAXL_LoadSettingsBlocks(hPrinter, pContext, nullptr, store, nullptr, block, &tmb, &cbTmb)) {
    pSet->pAttached = tmb;
    pSet->cbAttached = cbTmb;
    return;
  }
  PRND_GetDefaultExtensionBlock(hPrinter, block);
}

// The state's own fields; FALSE on no memory or an unreadable registry base.
BOOL FillState(SheetState* pState, HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPrinterName) {
  pState->hPrinter = hPrinter;
  pState->dwCreationFlag = CreationFlag(pContext);
  pState->pszPrinterName = CopyText(pszPrinterName);
  LPWSTR base = DDD_GetPropertyText(pContext->main, UIDRV_PROP_REGISTRY_BASE, 0);
  if (base != nullptr) {
    pState->pszRegistryBase = CopyText(base);
    DDD_FreeMemory(base);
  }
  if (pState->pszPrinterName == nullptr || pState->pszRegistryBase == nullptr) return FALSE;
  return PG_LoadPortName(pState) >= 0 && FAV_CreateState(pState);
}

void FreeState(SheetState* pState) {
  if (pState == nullptr) return;
  FAV_FreeState(pState);
  if (pState->pModelContext != nullptr) {
    PAPER_FreePaperList(pState->pModelContext);
    DDD_CloseModelContext(pState->pModelContext);
    pState->pModelContext = nullptr;
  }
  PG_FreeSlotTable(pState->pSlotTable);
  pState->pSlotTable = nullptr;
  if (pState->pszPrinterName != nullptr) GlobalFree(pState->pszPrinterName);
  if (pState->phPages != nullptr) GlobalFree(pState->phPages);
  if (pState->pszRegistryBase != nullptr) GlobalFree(pState->pszRegistryBase);
  PG_FreePortName(pState);
  PG_FreeChangeMessages(&pState->pChangeMessages);
  ILL_FreeLayerChain(pState->pLayerCache);
  pState->pLayerCache = nullptr;
  CTL_FreeOptionIconTips(pState);
  CTL_FreeIconPanelTips(pState);
  PG_FreePageTitles(pState);
  PG_FreeCachedBlock(pState);
  GlobalFree(pState);
}

}  // namespace

SheetData* UIDRV_CreateSheet(HANDLE hPrinter, const DEVMODEW* pAppDevMode, DWORD fMode) {
  (void)fMode;
  ModelContext* context = DDD_OpenModelContext(hPrinter);
  if (context == nullptr) return nullptr;
  SettingsSet work{};
  SheetState* state = nullptr;
  SheetData* data = nullptr;
  PRINTER_INFO_2W* info = nullptr;
  bool ok = PG_AllocSettingsSet(&work) != FALSE;
  if (ok) {
    DWORD size = DMA_DEVMODE_SIZE;
    BOOL loaded = FALSE;
    info = DEVM_LoadPrinterDevmode(hPrinter, context, work.pSettings, &size, &loaded);
    ok = info != nullptr && loaded && info->pPrinterName != nullptr &&
         UPG_LoadPrinterSettings(hPrinter, work.pPrinterSettings, context);
  }
  if (ok && pAppDevMode != nullptr && DevModeSizeAccepted(context, pAppDevMode, work.pPrinterSettings))
    ok = DEVM_MergeDevMode(context, work.pSettings, pAppDevMode, work.pPrinterSettings, hPrinter,
                           DEVM_CHECK_SHEET) == 1;
  if (ok) {
    UIDRV_AddMissingForms(hPrinter, context);
    ok = WriteSlotSizes(hPrinter, work.pSettings, work.pPrinterSettings) != FALSE;
  }
  if (ok) {
    state = static_cast<SheetState*>(GlobalAlloc(GPTR, sizeof(SheetState)));
    ok = state != nullptr && FillState(state, hPrinter, context, info->pPrinterName);
  }
  if (ok) {
    LoadExtensionBlock(hPrinter, context, &work);
    // The work context goes before the sheet shows; the state opens its own.
    DDD_CloseModelContext(context);
    context = nullptr;
    data = PG_CreateSheetData(nullptr, state, &work, nullptr);
    ok = data != nullptr;
  }
  if (info != nullptr) GlobalFree(info);
  if (context != nullptr) DDD_CloseModelContext(context);
  PG_FreeSettingsSet(&work);
  if (!ok) {
    FreeState(state);
    return nullptr;
  }
  return data;
}

void UIDRV_FreeSheet(SheetData* pData) {
  if (pData == nullptr) return;
  SheetState* state = pData->pState;
  pData->pState = nullptr;
  FreeState(state);
  PG_FreeSheetData(&pData);
}
