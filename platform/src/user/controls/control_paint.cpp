// The plain look of the standard controls.
#include "control_paint.h"

#include "../painting_internal.h"

namespace platform::user::controls {

ControlPaint::ControlPaint(HWND window, HFONT font, UINT colorMessage) : window_(window) {
  BeginPaint(window, &ps_);
  GetClientRect(window, &client_);
  if (ps_.hdc == nullptr) return;
  oldFont_ =
      SelectObject(ps_.hdc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  background_ = ControlColors(window, colorMessage, ps_.hdc);
}

ControlPaint::~ControlPaint() {
  if (ps_.hdc != nullptr) SelectObject(ps_.hdc, oldFont_);
  EndPaint(window_, &ps_);
}

void DrawBox(HDC dc, const RECT& r, bool pressed) {
  FillRect(dc, &r, GetSysColorBrush(COLOR_3DFACE));
  const HBRUSH light = GetSysColorBrush(pressed ? COLOR_3DDKSHADOW : COLOR_3DHIGHLIGHT);
  const HBRUSH dark = GetSysColorBrush(pressed ? COLOR_3DHIGHLIGHT : COLOR_3DDKSHADOW);
  const RECT top{r.left, r.top, r.right - 1, r.top + 1};
  const RECT left{r.left, r.top, r.left + 1, r.bottom - 1};
  const RECT bottom{r.left, r.bottom - 1, r.right, r.bottom};
  const RECT right{r.right - 1, r.top, r.right, r.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  FillRect(dc, &bottom, dark);
  FillRect(dc, &right, dark);
}

void DrawWell(HDC dc, const RECT& r, HBRUSH fill) {
  FillRect(dc, &r, fill);
  FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
}

void DrawLabel(HDC dc, const WCHAR* text, int length, RECT r, UINT format, bool enabled) {
  if (text == nullptr || length <= 0) return;
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  COLORREF oldColor = 0;
  if (!enabled) oldColor = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
  DrawTextW(dc, text, length, &r, format);
  if (!enabled) SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

void SendDrawItem(HWND control, HDC dc, UINT type, UINT item, UINT action, UINT state, const RECT& r,
                  ULONG_PTR data) {
  HWND parent = GetParent(control);
  if (parent == nullptr) return;
  DRAWITEMSTRUCT di{};
  di.CtlType = type;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(control));
  di.itemID = item;
  di.itemAction = action;
  di.itemState = state | (IsWindowEnabled(control) ? 0 : ODS_DISABLED);
  di.hwndItem = control;
  di.hDC = dc;
  di.rcItem = r;
  di.itemData = data;
  const int saved = SaveDC(dc);
  SendMessageW(parent, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  RestoreDC(dc, saved);
}

}  // namespace platform::user::controls
