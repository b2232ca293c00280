// The device-mode fields that follow the settings, derived once before the
// sheet's settings are stored, and the paper data a printer query would have
// brought.
#include <windows.h>

#include <cstring>

#include "choice_list.h"
#include "custom_paper.h"
#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"
#include "devmode/paper_resolve.h"
#include "dm_client.h"
#include "page_engine/choice_access.h"
#include "page_engine/window_lifecycle.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

constexpr INT kUserPaperSize = 256;
constexpr WORD kTrueTypeSource = 292;

}  // namespace

BOOL PG_FinishSheetSettings(HWND, SheetState* pState, LPVOID pSettings, LPVOID pPrinterSettings) {
  if (pState == nullptr || pSettings == nullptr || pPrinterSettings == nullptr) return FALSE;
  INT paper = 0;
  if (!DEVM_ReadNumber(SETID_PAPER_SIZE, pSettings, pPrinterSettings, &paper)) return FALSE;
  BOOL ok = TRUE;
  if (paper == kUserPaperSize) {
    ok = DEVM_CopyPaperExtent(0, pSettings, pPrinterSettings) &&
         DEVM_ChangeFields(pSettings, DM_PAPERLENGTH | DM_PAPERWIDTH, TRUE);
  }
  // Each derivation runs even after one failed: a field left behind by one
  // must not keep the others from being right.
  ok = DEVM_SyncFormName(pState->pModelContext, pState->hPrinter, pSettings, pPrinterSettings) != 0 && ok;
  ok = DEVM_SyncTrueTypeOption(pSettings, pPrinterSettings, kTrueTypeSource) != 0 && ok;
  ok = DEVM_ComputeItem273(pSettings, pPrinterSettings) != 0 && ok;
  ok = DEVM_SyncDefaultSource(pSettings, pPrinterSettings) != 0 && ok;
  ok = DEVM_SyncIcmMethod(pSettings, pPrinterSettings) != 0 && ok;
  ok = DEVM_SyncColor(pSettings, pPrinterSettings) != 0 && ok;
  ok = CTL_SyncScaleFieldBit(pSettings) != 0 && ok;
  if (paper != kUserPaperSize) ok = CTL_SyncPaperExtentBits(pSettings) != 0 && ok;
  return ok;
}

BOOL PG_CheckQueriedPaperData(HWND, SheetState*, LPVOID pSettings, LPVOID pPrinterSettings, SettingsSet* pCurrent,
                              const SettingsSet* pInitial) {
  // This driver never queries the printer for its paper data: what a query
  // would have stored is taken back.
  const DWORD cleared = 0;
  if (DMAC_SetValue(PG_QUERIED_PAPER_DATA, pSettings, pPrinterSettings, DMA_TYPE_FLAG, sizeof(cleared), &cleared) !=
      DMA_OK)
    return FALSE;
  if (pCurrent == nullptr) return TRUE;
  LPVOID copy = nullptr;
  DWORD size = 0;
  if (pInitial != nullptr && pInitial->pAttached != nullptr && pInitial->cbAttached != 0) {
    copy = GlobalAlloc(GPTR, pInitial->cbAttached);
    if (copy == nullptr) return FALSE;
    std::memcpy(copy, pInitial->pAttached, pInitial->cbAttached);
    size = pInitial->cbAttached;
  }
  if (pCurrent->pAttached != nullptr) GlobalFree(pCurrent->pAttached);
  pCurrent->pAttached = copy;
  pCurrent->cbAttached = size;
  return TRUE;
}
