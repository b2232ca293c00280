// The sheet records a page window reaches through its DWLP_USER value, and
// the model capabilities and locale measurement the sheet keeps.
#include "page_engine/sheet_state.h"

#include "utilities.h"

namespace {

// Capabilities that decide how lengths are shown.
constexpr DWORD kFeatureInchDisplay = 0xFFFF0022;  // bit 34
constexpr DWORD kFeatureShortInch = 0xFFFF0023;    // bit 35
// Written as a mask with one bit set, whereas the two values above carry a bit number in their low
// half (0x23 is 35).
constexpr DWORD kFeatureLocaleMeasure = 0x00800000;

}  // namespace

SheetData* PG_GetDialogUserData(HWND hWnd) {
  if (hWnd == nullptr) return nullptr;
  // The value is cast unchecked, so the window must be a dialog whose DWLP_USER holds a SheetData
  // pointer or 0.
  return reinterpret_cast<SheetData*>(GetWindowLongPtrW(hWnd, DWLP_USER));
}

SheetState* PG_GetSheetState(HWND hWnd) {
  SheetData* data = PG_GetDialogUserData(hWnd);
  return data != nullptr ? data->pState : nullptr;
}

BOOL PG_LoadModelFeatures(SheetState* pState, ModelDatabase* pDatabase) {
  if (pState == nullptr || pDatabase == nullptr) return FALSE;
  return DDD_GetCapabilityWords(pDatabase, pState->adwCapabilities);
}

BOOL PG_HasModelFeature(const SheetState* pState, DWORD dwTest) {
  if (pState == nullptr) return FALSE;
  return UTIL_TestCapability(pState->adwCapabilities, dwTest);
}

BOOL PG_LoadMeasureSystem(SheetState* pState) {
  if (pState == nullptr) return FALSE;
  // Metric is the default: it stays when the model lacks the capability or the locale cannot be
  // read, and both still return TRUE. PG_LoadModelFeatures has to run first, as the test reads the
  // stored words.
  pState->nMeasureSystem = 0;
  if (!PG_HasModelFeature(pState, kFeatureLocaleMeasure)) return TRUE;
  WCHAR text[8] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, text, 8) > 0 && text[0] == u'1')
    pState->nMeasureSystem = 1;
  return TRUE;
}

SHORT PG_GetMeasureSystem(const SheetState* pState) {
  return pState != nullptr ? pState->nMeasureSystem : 0;
}

BOOL PG_GetUnitMode(const SheetState* pState, ChoiceUnitMode* pUnits) {
  if (pState == nullptr || pUnits == nullptr) return FALSE;
  // Needs PG_LoadMeasureSystem to have run. With both capabilities, measure system 1 gives fInch 1
  // and fOneDigit 1; measure system 0 gives fInch 0 while fOneDigit stays 1.
  pUnits->fInch = PG_HasModelFeature(pState, kFeatureInchDisplay) && pState->nMeasureSystem == 1 ? 1 : 0;
  pUnits->fOneDigit = PG_HasModelFeature(pState, kFeatureShortInch) ? 1 : 0;
  return TRUE;
}

BOOL CNF_GetWindowUnitMode(HWND hWnd, ChoiceUnitMode* pUnits) {
  return PG_GetUnitMode(PG_GetSheetState(hWnd), pUnits);
}
