// Small window services of the pages.
#include "page_engine/window_helpers.h"

#include <prsht.h>

#include "module_paths.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "utilities.h"

namespace {

// Creates a picture static under the driver's manifest context, scales lengths to a device's
// resolution, and shows or hides groups of controls. PG_ShowControlsForSetting decides from a
// setting's value and leaves the switching to PG_ShowControls.
constexpr INT kScreenDpi = 96;
constexpr DWORD kPictureStaticStyle = WS_CHILD | WS_VISIBLE | SS_BITMAP | SS_CENTERIMAGE | SS_REALSIZEIMAGE;

}  // namespace

ManifestContextScope::ManifestContextScope() {
  ACTX_Enter(UTIL_GetDriverInstance(), &entered_);
}

ManifestContextScope::~ManifestContextScope() {
  // Leaves with the same record the constructor filled, which is why the scope cannot be copied: a
  // copy would leave the context twice.
  ACTX_Leave(&entered_);
}

BOOL CTL_CreateStaticAt(HWND hParent, INT nNewId, INT nReferenceId, const POINT* pPosition, const SIZE* pSize,
                        DWORD dwExStyle) {
  if (hParent == nullptr) return FALSE;
  RECT place{};
  if (nReferenceId != 0) {
    HWND reference = GetDlgItem(hParent, nReferenceId);
    WINDOWPLACEMENT placement{};
    placement.length = sizeof(placement);
    if (reference == nullptr || !GetWindowPlacement(reference, &placement)) return FALSE;
    // For a child window the normal position is in the parent's client coordinates, which
    // CreateWindowExW expects, so no conversion is needed.
    place = placement.rcNormalPosition;
  } else {
    if (pPosition == nullptr || pSize == nullptr) return FALSE;
    place = RECT{pPosition->x, pPosition->y, pPosition->x + pSize->cx, pPosition->y + pSize->cy};
  }
  HWND picture = nullptr;
  {
    // The inner block ends the scope right after the creation, so the later window calls run in
    // the caller's own context.
    ManifestContextScope scope;
    picture = CreateWindowExW(dwExStyle, TEXT("STATIC"), nullptr, kPictureStaticStyle, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, hParent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(nNewId)), UTIL_ResourceModule(), nullptr);
  }
  if (picture == nullptr) return FALSE;
  SetWindowPos(picture, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  UpdateWindow(picture);
  return TRUE;
}

INT PG_ScaleToDpi(HDC hDc, INT nValue, INT nAxis) {
  const INT dpi = GetDeviceCaps(hDc, nAxis == LOGPIXELSX ? LOGPIXELSX : LOGPIXELSY);
  // At 144 dpi a value of 10 becomes 10 * 144 / 96 = 15. A resolution of 0 or less falls back to
  // 96, which returns the value unchanged.
  return MulDiv(nValue, dpi > 0 ? dpi : kScreenDpi, kScreenDpi);
}

void PG_ShowControls(HWND hWindow, const INT* pnIds, INT cIds, BOOL fShow) {
  if (hWindow == nullptr || pnIds == nullptr) return;
  for (INT i = 0; i < cIds; ++i) {
    HWND control = GetDlgItem(hWindow, pnIds[i]);
    if (control == nullptr) continue;
    if (fShow) {
      ShowWindow(control, SW_SHOW);
      EnableWindow(control, TRUE);
    } else {
      // Hiding alone is not enough: an enabled hidden control can still answer its keyboard
      // mnemonic.
      EnableWindow(control, FALSE);
      ShowWindow(control, SW_HIDE);
    }
  }
}

void PG_ShowControlsForSetting(ControlContext* pContext, UINT uMessage, LPARAM lParam, WORD wSettingId,
                               DWORD dwMask, DWORD dwShownValue, const INT* pnIds, INT cIds) {
  if (pContext == nullptr) return;
  const BOOL activation = PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE);
  if (!activation && !(uMessage == PG_MSG_REFRESH && PG_ContextBufferHasId(pContext, wSettingId))) return;
  DWORD value = 0;
  if (!PG_ReadContextNumber(pContext, wSettingId, &value)) return;
  // With mask 3 and shown value 2, a setting of 6 shows the controls (6 & 3 = 2) and 5 hides them
  // (5 & 3 = 1). A shown value with bits outside the mask would never match.
  PG_ShowControls(PG_GetContextWindow(pContext), pnIds, cIds, (value & dwMask) == dwShownValue);
}
