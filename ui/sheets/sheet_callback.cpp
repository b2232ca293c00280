// The sheet callback behind the document and device sheet exports: at INIT
// the sheet, its model context, paper list, feature words, page list and
// pages; the title at GET_INFO_HEADER; everything freed at DESTROY.
#include <windows.h>

#include <prsht.h>

#include "devmode/devmode_internal.h"
#include "favorites/favorites.h"
#include "model_db/model_db.h"
#include "page_engine/page_lists.h"
#include "page_engine/slot_table.h"
#include "paper/paper_list.h"
#include "sheets/sheets.h"
#include "status_monitor/status_monitor.h"
#include "utilities.h"

namespace {

// Every page message is agreed to.
UINT CALLBACK PageCallback(HWND, UINT, LPPROPSHEETPAGEW) { return 1; }

bool IsDocument(INT nSheetType) { return nSheetType == UIDRV_SHEET_DOCUMENT; }

// Whether a document sheet links its printer to the status monitor.
bool MonitorLinked(INT nSheetType, const SheetData* pData) {
  if (!IsDocument(nSheetType) || pData == nullptr || pData->pState == nullptr) return false;
  INT link = 0;
  return DEVM_ReadNumber(SMON_SET_LINK, pData->current.pSettings, pData->current.pPrinterSettings, &link) &&
         link != 0 && !PG_HasModelFeature(pData->pState, SMON_CAP_NO_MONITOR);
}

// One more sheet on the printer for the monitor, which is started.
void RegisterWithMonitor(SheetData* pData) {
  SheetState* state = pData->pState;
  StatusMonitorRegistration registration{};
  if (SMON_CollectRegistration(state->hPrinter, state->pModelContext, pData->current.pSettings,
                               pData->current.pPrinterSettings, &registration)) {
    registration.dwReferenceCounter += 1;
    SMON_WriteRegistration(state->hPrinter, state->pModelContext, &registration);
    SMON_FreeRegistration(&registration);
  }
  SMON_LaunchStatusMonitor(state->hPrinter, nullptr, FALSE);
}

// The sheet's kind and permission, and for a document sheet its paper list.
BOOL SetSheetKind(INT nSheetType, SheetData* pData, LPARAM lParam) {
  SheetState* state = pData->pState;
  if (IsDocument(nSheetType)) {
    const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(lParam);
    state->nSheetKind = PG_SHEET_DOCUMENT_BIT;
    state->dwPermission = (header->fMode & DM_NOPERMISSION) == 0 ? 1 : 0;
    state->nSheetKind = (header->fMode & DM_USER_DEFAULT) != 0 ? PG_SHEET_USER_DEFAULT : PG_SHEET_DOCUMENT;
    return PAPER_BuildPaperList(state->hPrinter, state->pModelContext, pData->current.pPrinterSettings) == 1;
  }
  const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(lParam);
  state->nSheetKind = PG_SHEET_DEVICE;
  state->dwPermission = (header->Flags & DPS_NOPERMISSION) == 0 ? 1 : 0;
  return TRUE;
}

// Creates the pages of the list and adds them to the sheet; their handles
// go into the state. FALSE when one cannot be made or added (those added
// belong to the sheet, which destroys them).
BOOL AddPages(PPROPSHEETUI_INFO pInfo, SheetData* pData, const WndInfoEntry* const* ppList, INT cList) {
  SheetState* state = pData->pState;
  INT count = 0;
  PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(ppList, state, cList, &count);
  if (pages == nullptr || count <= 0) {
    if (pages != nullptr) GlobalFree(pages);
    return FALSE;
  }
  auto* handles = static_cast<HPROPSHEETPAGE*>(GlobalAlloc(GPTR, (count + 1) * sizeof(HPROPSHEETPAGE)));
  state->phPages = handles;
  BOOL ok = handles != nullptr;
  for (INT i = 0; ok && i < count; ++i) {
    pages[i].dwSize = sizeof(PROPSHEETPAGEW);
    pages[i].dwFlags |= PSP_USECALLBACK;
    pages[i].hInstance = UTIL_ResourceModule();
    pages[i].lParam = reinterpret_cast<LPARAM>(pData);
    pages[i].pfnCallback = &PageCallback;
    HPROPSHEETPAGE page = CreatePropertySheetPageW(&pages[i]);
    if (page == nullptr ||
        pInfo->pfnComPropSheet(pInfo->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, reinterpret_cast<LPARAM>(page),
                               0) == 0) {
      if (page != nullptr) DestroyPropertySheetPage(page);
      ok = FALSE;
      break;
    }
    handles[i] = page;
  }
  GlobalFree(pages);
  return ok;
}

// INIT: the sheet and everything its pages need. -1 (all of it freed) at the
// first step that fails.
LONG InitSheet(INT nSheetType, PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  if (lParam == 0) return -1;
  SheetData* data = nullptr;
  if (IsDocument(nSheetType)) {
    const auto* header = reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(lParam);
    data = UIDRV_CreateSheet(header->hPrinter, header->pdmIn, header->fMode);
  } else {
    const auto* header = reinterpret_cast<const DEVICEPROPERTYHEADER*>(lParam);
    data = UIDRV_CreateSheet(header->hPrinter, nullptr, 0);
  }
  if (data == nullptr) return -1;
  SheetState* state = data->pState;
  if (state->pModelContext == nullptr) state->pModelContext = DDD_OpenModelContext(state->hPrinter);
  bool ok = state->pModelContext != nullptr;
  if (ok) {
    state->pfnSheetCallback = reinterpret_cast<LPVOID>(pInfo->pfnComPropSheet);
    state->hSheetCallback = pInfo->hComPropSheet;
    ok = SetSheetKind(nSheetType, data, lParam) && PG_LoadModelFeatures(state, state->pModelContext->main);
  }
  const WndInfoEntry** list = nullptr;
  INT cList = 0;
  if (ok) {
    PG_LoadMeasureSystem(state);
    PG_ClearPendingFlag(state);
    PG_ProbeUserInfoObject(state, state->pModelContext);
    const WORD deviceKind = DDD_GetDeviceKind(state->pModelContext->main);
    list = PG_AllocPageList(data->current.pSettings, data->current.pPrinterSettings, nSheetType, state, &cList,
                            nullptr, deviceKind);
    ok = list != nullptr && PG_FillPageList(data->current.pSettings, data->current.pPrinterSettings, nSheetType,
                                            state, list, nullptr, deviceKind);
  }
  const bool registered = ok && MonitorLinked(nSheetType, data);
  if (registered) RegisterWithMonitor(data);
  if (ok) ok = AddPages(pInfo, data, list, cList);
  if (ok) {
    PG_LoadSheetHelpFile(nullptr, state);
    state->pSlotTable = PG_CreateSlotTable(list, cList);
    ok = state->pSlotTable != nullptr;
  }
  if (list != nullptr) GlobalFree(list);
  if (!ok) {
    // A sheet registered with the monitor counts itself off again.
    if (registered) SMON_ReleaseRegistration(state->hPrinter, state->pModelContext);
    UIDRV_FreeSheet(data);
    return -1;
  }
  pInfo->UserData = reinterpret_cast<ULONG_PTR>(data);
  pInfo->Result = 0;
  return 1;
}

LONG GiveInfoHeader(INT nSheetType, PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  auto* header = reinterpret_cast<PROPSHEETUI_INFO_HEADER*>(lParam);
  if (header == nullptr || pInfo->lParamInit == 0) return -1;
  header->Flags = PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW;
  header->pTitle = IsDocument(nSheetType)
                       ? reinterpret_cast<const DOCUMENTPROPERTYHEADER*>(pInfo->lParamInit)->pszPrinterName
                       : reinterpret_cast<const DEVICEPROPERTYHEADER*>(pInfo->lParamInit)->pszPrinterName;
  // PrinterProperties names no printer in its header: the sheet's own name.
  const auto* data = reinterpret_cast<const SheetData*>(pInfo->UserData);
  if (header->pTitle == nullptr && data != nullptr && data->pState != nullptr)
    header->pTitle = data->pState->pszPrinterName;
  header->hInst = UTIL_ResourceModule();
  header->IconID = UIDRV_IDI_SHEET;
  return 1;
}

LONG DestroySheet(INT nSheetType, PPROPSHEETUI_INFO pInfo) {
  auto* data = reinterpret_cast<SheetData*>(pInfo->UserData);
  if (data != nullptr) {
    if (MonitorLinked(nSheetType, data))
      SMON_ReleaseRegistration(data->pState->hPrinter, data->pState->pModelContext);
    FAV_SaveOnSheetEnd(data->pState, data->current.pSettings, data->current.pPrinterSettings,
                       data->pState->dwConfirmed != 0);
    UIDRV_FreeSheet(data);
  }
  pInfo->UserData = 0;
  return 1;
}

}  // namespace

LONG UIDRV_SheetCallback(INT nSheetType, PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  if (pInfo == nullptr) return -1;
  switch (pInfo->Reason) {
    case PROPSHEETUI_REASON_INIT:
      return InitSheet(nSheetType, pInfo, lParam);
    case PROPSHEETUI_REASON_GET_INFO_HEADER:
      return GiveInfoHeader(nSheetType, pInfo, lParam);
    case PROPSHEETUI_REASON_DESTROY:
      return DestroySheet(nSheetType, pInfo);
    case PROPSHEETUI_REASON_SET_RESULT:
      return 0;
    default:
      return -1;
  }
}
