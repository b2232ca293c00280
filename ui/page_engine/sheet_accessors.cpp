// The accessors of the SheetState's fields: help file and port name, unit
// system, flags and marks, page titles, tooltips, favourites, the
// user-information probe and the illustrations' layer cache.
#include <windows.h>
#include <winspool.h>

#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "utilities.h"

namespace {

// Any type other than this one selects the dialog tooltip, in the getter and the setter alike.
constexpr INT kPageTooltip = 1;
// The tooltip text's ANSI form must stay below this many bytes.
constexpr INT kTooltipAnsiLimit = 128;

// The layer cache hangs on the state of the window that holds the control, so the lookup starts
// from the parent and not from the control itself.
SheetState* StateOfParent(HWND hControl) {
  return hControl != nullptr ? PG_GetSheetState(GetParent(hControl)) : nullptr;
}

// The DC goes first because GDI does not delete a bitmap while it is still selected into a DC.
void DeleteLayerObjects(CachedLayer* pNode) {
  if (pNode->hMemoryDc != nullptr) DeleteDC(pNode->hMemoryDc);
  if (pNode->hBitmap != nullptr) DeleteObject(pNode->hBitmap);
  GlobalFree(pNode);
}

}  // namespace

ModelContext* PG_GetSheetModel(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  return state != nullptr ? state->pModelContext : nullptr;
}

// Returns the buffer inside the state, so the text must not be freed and changes with the next
// PG_LoadSheetHelpFile.
LPCWSTR PG_GetSheetHelpFile(HWND hWnd) {
  SheetState* state = PG_GetSheetState(hWnd);
  return state != nullptr ? state->szHelpFile : nullptr;
}

BOOL PG_LoadSheetHelpFile(HWND, SheetState* pState) {
  if (pState == nullptr) return FALSE;
  LPWSTR path = PG_GetDriverHelpFile(pState->hPrinter);
  if (path == nullptr) return FALSE;
  const INT length = lstrlenW(path);
  // The length excludes the terminator, so strictly less leaves room for it. A path that is too
  // long is refused and not cut, and the earlier file name stays.
  const BOOL fits = length < PG_HELP_PATH_CHARS;
  if (fits) lstrcpynW(pState->szHelpFile, path, PG_HELP_PATH_CHARS);
  GlobalFree(path);
  return fits;
}

// Answers 0 when the name was read now, 1 when it was already there, and -1 on failure. The name
// is kept until PG_FreePortName, so a port changed in between is not noticed.
INT PG_LoadPortName(SheetState* pState) {
  if (pState == nullptr) return -1;
  if (pState->pszPortName != nullptr) return 1;
  LPBYTE info = UTIL_GetPrinterInfo(pState->hPrinter, 2);
  if (info == nullptr) return -1;
  LPCWSTR port = reinterpret_cast<const PRINTER_INFO_2W*>(info)->pPortName;
  INT answer = -1;
  if (port != nullptr) {
    // The port name lies inside the printer information block, which is freed below, so the state
    // needs a copy of its own. The added 1 is the terminator: "LPT1:" takes 6 characters, 12
    // bytes.
    const SIZE_T cb = (static_cast<SIZE_T>(lstrlenW(port)) + 1) * sizeof(WCHAR);
    pState->pszPortName = static_cast<LPWSTR>(GlobalAlloc(GPTR, cb));
    if (pState->pszPortName != nullptr) {
      lstrcpyW(pState->pszPortName, port);
      answer = 0;
    }
  }
  UTIL_FreeIfSet(info);
  return answer;
}

// The rights of a printer handle are fixed when it is opened, so the printer is opened a second
// time by name. The caller owns the new handle and closes it with ClosePrinter; null is the answer
// when the user lacks full access.
HANDLE PG_OpenPrinterWithAllAccess(HANDLE hPrinter) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return nullptr;
  PRINTER_DEFAULTSW access = {nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (info->pPrinterName == nullptr || !OpenPrinterW(info->pPrinterName, &printer, &access)) printer = nullptr;
  UTIL_FreeIfSet(info);
  return printer;
}

void PG_FreePortName(SheetState* pState) {
  if (pState == nullptr || pState->pszPortName == nullptr) return;
  GlobalFree(pState->pszPortName);
  // The null lets PG_LoadPortName read the name afresh.
  pState->pszPortName = nullptr;
}

// pdwWords must have room for two DWORDs.
BOOL PG_GetModelFeatures(const SheetState* pState, DWORD* pdwWords) {
  if (pState == nullptr || pdwWords == nullptr) return FALSE;
  pdwWords[0] = pState->adwCapabilities[0];
  pdwWords[1] = pState->adwCapabilities[1];
  return TRUE;
}

// Goes back to nMeasureSystem, which PG_SetUnitSystem leaves alone, so a temporary choice of units
// can be undone.
BOOL PG_ResetUnitSystem(SheetState* pState) {
  if (pState == nullptr) return FALSE;
  pState->nUnitSystem = pState->nMeasureSystem;
  return TRUE;
}

BOOL PG_SetUnitSystem(SheetState* pState, SHORT nUnits) {
  if (pState == nullptr) return FALSE;
  pState->nUnitSystem = nUnits;
  return TRUE;
}

BOOL PG_GetChangeMark(const SheetState* pState, DWORD* pdwMark) {
  if (pState == nullptr || pdwMark == nullptr) return FALSE;
  *pdwMark = pState->dwChangeMark;
  return TRUE;
}

BOOL PG_SetChangeMark(SheetState* pState, DWORD dwMark) {
  if (pState == nullptr) return FALSE;
  pState->dwChangeMark = dwMark;
  return TRUE;
}

// The flag holds only 0 or 1 through this pair of functions: repeated PG_SetPendingFlag calls do
// not add up, and one clear undoes them all.
BOOL PG_ClearPendingFlag(SheetState* pState) {
  if (pState == nullptr) return FALSE;
  pState->dwPending = 0;
  return TRUE;
}

BOOL PG_GetPendingFlag(const SheetState* pState, DWORD* pdwPending) {
  if (pState == nullptr || pdwPending == nullptr) return FALSE;
  *pdwPending = pState->dwPending;
  return TRUE;
}

BOOL PG_SetPendingFlag(SheetState* pState) {
  if (pState == nullptr) return FALSE;
  pState->dwPending = 1;
  return TRUE;
}

BOOL PG_GetActiveWindowIndex(const SheetState* pState, INT* pnWindow) {
  if (pState == nullptr || pnWindow == nullptr) return FALSE;
  *pnWindow = pState->nActiveWindow;
  return TRUE;
}

BOOL PG_SetActiveWindowIndex(SheetState* pState, INT nWindow) {
  if (pState == nullptr) return FALSE;
  pState->nActiveWindow = nWindow;
  return TRUE;
}

BOOL PG_GetPageScratchValue(const SheetState* pState, SHORT* pnValue) {
  if (pState == nullptr || pnValue == nullptr) return FALSE;
  *pnValue = pState->nPageScratch;
  return TRUE;
}

BOOL PG_SetPageScratchValue(SheetState* pState, SHORT nValue) {
  if (pState == nullptr) return FALSE;
  pState->nPageScratch = nValue;
  return TRUE;
}

BOOL PG_GetDialogItemId(const SheetState* pState, SHORT* pnItemId) {
  if (pState == nullptr || pnItemId == nullptr) return FALSE;
  *pnItemId = pState->nDialogItemId;
  return TRUE;
}

BOOL PG_SetDialogItemId(SheetState* pState, SHORT nItemId) {
  if (pState == nullptr) return FALSE;
  pState->nDialogItemId = nItemId;
  return TRUE;
}

// The size is in bytes and must include a closing null slot, because PG_FreePageTitles walks until
// it meets one. Three titles need four pointers, 32 bytes in a 64-bit build; the minimum of one
// pointer is an empty list.
BOOL PG_AllocPageTitles(SheetState* pState, SIZE_T cbBytes) {
  if (pState == nullptr || cbBytes < sizeof(LPWSTR)) return FALSE;
  // The old titles go before the new array is allocated, so a failed allocation leaves the state
  // without titles.
  PG_FreePageTitles(pState);
  pState->ppszPageTitles = static_cast<LPWSTR*>(GlobalAlloc(GPTR, cbBytes));
  return pState->ppszPageTitles != nullptr;
}

void PG_FreePageTitles(SheetState* pState) {
  if (pState == nullptr || pState->ppszPageTitles == nullptr) return;
  // Each title is its own GlobalAlloc block owned by the array. The walk ends at the first null,
  // so slots must be filled without gaps or the titles behind a gap are not freed.
  for (LPWSTR* title = pState->ppszPageTitles; *title != nullptr; ++title) GlobalFree(*title);
  GlobalFree(pState->ppszPageTitles);
  pState->ppszPageTitles = nullptr;
}

void PG_FreeCachedBlock(SheetState* pState) {
  if (pState == nullptr || pState->pCachedBlock == nullptr) return;
  // Frees the block itself only; nothing it might point to is followed.
  GlobalFree(pState->pCachedBlock);
  pState->pCachedBlock = nullptr;
}

// FALSE means the probe could not be made, and the earlier state stays. A component that is absent
// is a valid result: TRUE, with the state at 0.
BOOL PG_ProbeUserInfoObject(SheetState* pState, ModelContext* pModel) {
  if (pState == nullptr || pModel == nullptr) return FALSE;
  BOOL present = FALSE;
  if (!UTIL_ProbeComComponent(pModel->main, &present)) return FALSE;
  pState->nUserInfoState = present ? 1 : 0;
  return TRUE;
}

BOOL PG_GetUserInfoObjectState(const SheetState* pState, INT* pnState) {
  if (pState == nullptr || pnState == nullptr) return FALSE;
  *pnState = pState->nUserInfoState;
  return TRUE;
}

HWND CTL_GetSheetTooltip(const SheetState* pState, INT nType) {
  if (pState == nullptr) return nullptr;
  return nType == kPageTooltip ? pState->hPageTooltip : pState->hDialogTooltip;
}

// Only stores the handle. A tooltip window already held is not destroyed, so the caller has to
// deal with it first.
BOOL CTL_SetSheetTooltip(SheetState* pState, INT nType, HWND hTooltip) {
  if (pState == nullptr) return FALSE;
  (nType == kPageTooltip ? pState->hPageTooltip : pState->hDialogTooltip) = hTooltip;
  return TRUE;
}

LPCWSTR CTL_GetTooltipText(const SheetState* pState) {
  return pState != nullptr ? pState->szTooltipText : nullptr;
}

BOOL CTL_SetTooltipText(SheetState* pState, LPCWSTR pszText) {
  if (pState == nullptr || pszText == nullptr) return FALSE;
  // Bytes with the terminator; the tooltip passes through the ANSI page.
  const INT cb = WideCharToMultiByte(CP_ACP, 0, pszText, -1, nullptr, 0, nullptr, nullptr);
  // cb counts the terminator, so 128 passes (127 bytes of text) and 129 does not. Under a
  // double-byte code page 64 two-byte characters already make 128 bytes and are refused, which a
  // character count would miss. Zero is a failed conversion. A refused text leaves the old one in
  // place.
  if (cb <= 0 || cb - 1 >= kTooltipAnsiLimit || lstrlenW(pszText) >= PG_TOOLTIP_TEXT_CHARS) return FALSE;
  lstrcpynW(pState->szTooltipText, pszText, PG_TOOLTIP_TEXT_CHARS);
  return TRUE;
}

OptionIconTips* CTL_GetOptionIconTips(const SheetState* pState) {
  return pState != nullptr ? pState->pOptionIconTips : nullptr;
}

// Replaces the pointer without freeing the one before; null is accepted and detaches the tips.
BOOL CTL_SetOptionIconTips(SheetState* pState, OptionIconTips* pTips) {
  if (pState == nullptr) return FALSE;
  pState->pOptionIconTips = pTips;
  return TRUE;
}

IconPanelTips* CTL_GetIconPanel(const SheetState* pState) {
  return pState != nullptr ? pState->pIconPanel : nullptr;
}

// Works like CTL_SetOptionIconTips: the earlier panel is not freed, and null detaches it.
BOOL CTL_SetIconPanel(SheetState* pState, IconPanelTips* pPanel) {
  if (pState == nullptr) return FALSE;
  pState->pIconPanel = pPanel;
  return TRUE;
}

// Unlike the two setters above, this one refuses null, so the favourites cannot be detached
// through it.
BOOL FAV_SetState(SheetState* pState, FavoritesState* pFavorites) {
  if (pState == nullptr || pFavorites == nullptr) return FALSE;
  pState->pFavorites = pFavorites;
  return TRUE;
}

FavoritesState* FAV_GetState(const SheetState* pState) {
  return pState != nullptr ? pState->pFavorites : nullptr;
}

FavoritesState* FAV_GetWindowState(HWND hWnd) {
  return FAV_GetState(PG_GetSheetState(hWnd));
}

// On TRUE the cache owns the DC and the bitmap and deletes them with the node. On FALSE nothing
// was stored and both remain the caller's.
BOOL ILL_AddCachedLayer(HWND hControl, HDC hMemoryDc, HBITMAP hBitmap, DWORD dwPendingErase, DWORD dwErased) {
  SheetState* state = StateOfParent(hControl);
  if (state == nullptr) return FALSE;
  auto* node = static_cast<CachedLayer*>(GlobalAlloc(GPTR, sizeof(CachedLayer)));
  if (node == nullptr) return FALSE;
  node->nControlId = GetDlgCtrlID(hControl);
  node->hMemoryDc = hMemoryDc;
  node->hBitmap = hBitmap;
  node->dwPendingErase = dwPendingErase;
  node->dwErased = dwErased;
  // Walking the links and not the nodes lets an empty chain and a filled one take the same path.
  // The new layer goes to the end with no check for an earlier one of the same control, so
  // ILL_FindCachedLayer would still return the older.
  CachedLayer** link = &state->pLayerCache;
  while (*link != nullptr) link = &(*link)->pNext;
  *link = node;
  return TRUE;
}

// The node stays in the chain and owned by it; the pointer ends when ILL_RemoveCachedLayer or
// ILL_FreeLayerChain deletes the layer.
CachedLayer* ILL_FindCachedLayer(HWND hControl) {
  SheetState* state = StateOfParent(hControl);
  if (state == nullptr) return nullptr;
  const INT id = GetDlgCtrlID(hControl);
  for (CachedLayer* node = state->pLayerCache; node != nullptr; node = node->pNext)
    if (node->nControlId == id) return node;
  return nullptr;
}

BOOL ILL_RemoveCachedLayer(SheetState* pState, INT nControlId) {
  if (pState == nullptr) return FALSE;
  // link points at the pointer that leads to the node, be it the list head or a pNext field, so
  // unlinking the first layer needs no special case. Only the first match is removed; a second
  // layer of the same control would need another call.
  for (CachedLayer** link = &pState->pLayerCache; *link != nullptr; link = &(*link)->pNext) {
    CachedLayer* node = *link;
    if (node->nControlId != nControlId) continue;
    *link = node->pNext;
    DeleteLayerObjects(node);
    return TRUE;
  }
  return FALSE;
}

// Recurses to the end of the chain before deleting, so pNext is read while the node still exists;
// the depth equals the number of layers. It cannot clear the head, so a caller that passes
// pLayerCache must set that to null if the state lives on.
void ILL_FreeLayerChain(CachedLayer* pNode) {
  if (pNode == nullptr) return;
  ILL_FreeLayerChain(pNode->pNext);
  DeleteLayerObjects(pNode);
}
