// The BUTTON class: push buttons, check boxes (two and three states, manual
// and automatic), radio buttons (automatic ones uncheck the rest of their
// group), group boxes and owner-drawn buttons.
#include <windows.h>

#include "../window_internal.h"
#include "control_base.h"
#include "control_paint.h"

namespace platform::user::controls {
namespace {

// Turns mouse, keyboard and BM_ messages into a button's check mark, pushed look and clicks, and
// paints the result. ButtonProc offers each message to HandleCommonMessage first and handles what
// is left. A press sets captured and pushed; the matching release clears both and calls Clicked,
// which changes an automatic button's mark before it tells the parent. SetCheck and SetPushed
// alter the state and invalidate the window, and Paint later draws from the state, the style bits
// and the stored text. Notices run the parent's code, which may destroy the window.
struct ButtonState : ControlState {
  UINT check = BST_UNCHECKED;
  bool pushed = false;
  // Handed back by BM_SETIMAGE when a new handle replaces it. The button does not delete it, so
  // the old one is the caller's to free.
  HANDLE image = nullptr;
  // True between a press and its release, so a release counts as a click only when a press came
  // before it. Loss of focus and WM_CANCELMODE clear it and so abandon the click.
  bool captured = false;
};

UINT TypeOf(HWND window) {
  return StyleOf(window) & BS_TYPEMASK;
}

bool IsCheckType(UINT type) {
  return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE ||
         type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

// Does nothing for types without a mark, and repaints only when the mark really changes. It sends
// no notice: BN_CLICKED comes from Clicked, so a program that sets a check with BM_SETCHECK does
// not hear its own change.
void SetCheck(HWND window, ButtonState& s, UINT check) {
  const UINT type = TypeOf(window);
  if (!IsCheckType(type)) return;
  // Two-state types have no third state to show, so asking for it checks them.
  if (type != BS_3STATE && type != BS_AUTO3STATE && check == BST_INDETERMINATE) check = BST_CHECKED;
  check &= 3;
  if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) {
    // A checked radio button is the tab stop of its group.
    const DWORD style = StyleOf(window);
    const DWORD wanted = check == BST_CHECKED ? (style | WS_TABSTOP) : (style & ~WS_TABSTOP);
    if (wanted != style) SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(wanted));
  }
  if (s.check != check) {
    s.check = check;
    InvalidateRect(window, nullptr, FALSE);
  }
}

// The siblings of an automatic radio button that share its group.
void UncheckGroup(HWND window) {
  // Works on the siblings in the order ChildWindows gives them. A group runs from a window with
  // WS_GROUP up to, but not including, the next one that has it. With WS_GROUP on siblings 0 and 3
  // of six and the window at 4, start goes back to 3 and end reaches 6, so 3 to 5 are visited.
  HWND parent = GetParent(window);
  if (parent == nullptr) return;
  const std::vector<HWND> siblings = ChildWindows(parent);
  std::size_t at = 0;
  while (at < siblings.size() && siblings[at] != window) ++at;
  if (at == siblings.size()) return;
  std::size_t start = at;
  while (start > 0 && (StyleOf(siblings[start]) & WS_GROUP) == 0) --start;
  std::size_t end = at + 1;
  while (end < siblings.size() && (StyleOf(siblings[end]) & WS_GROUP) == 0) ++end;
  for (std::size_t i = start; i < end; ++i) {
    HWND h = siblings[i];
    if (h != window && IsWindowOfClass(h, TEXT("Button")) &&
        (StyleOf(h) & BS_TYPEMASK) == BS_AUTORADIOBUTTON) {
      // The sibling's mark lies in its own state, so it is changed by message. Its SetCheck also
      // takes WS_TABSTOP away, which leaves the newly checked button as the group's tab stop.
      SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
}

// A completed click: automatic buttons change state first, then the parent
// hears BN_CLICKED.
void Clicked(HWND window, ButtonState& s) {
  switch (TypeOf(window)) {
    case BS_AUTOCHECKBOX:
      SetCheck(window, s, s.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
      break;
    case BS_AUTO3STATE:
      // Steps through unchecked, checked and indeterminate and back: 0 to 1, 1 to 2, 2 to 0.
      SetCheck(window, s, (s.check + 1) % 3);
      break;
    case BS_AUTORADIOBUTTON:
      SetCheck(window, s, BST_CHECKED);
      UncheckGroup(window);
      break;
    default:
      break;
  }
  NotifyParent(window, BN_CLICKED);
}

// Where a group box's caption stands on its top line, with a blank either
// side that breaks the line.
RECT GroupCaptionBand(HDC dc, const WString& text, const RECT& r) {
  // Measures with the font selected in dc, so callers must select the button's font first. A
  // caption 40 pixels wide gives a band from 8 to 52: the text starts 2 pixels in, at 10, and 2
  // pixels stay blank after it.
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  SIZE extent{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent);
  return RECT{r.left + 8, r.top, r.left + 12 + extent.cx, r.top + tm.tmHeight};
}

// A group box whose caption changes: the old caption's band is the
// parent's to paint again (with the controls over it), as the group does
// not erase behind its caption's end.
void RepaintGroupCaption(HWND window, HFONT font) {
  // Must run before the new text is stored, as it measures the caption that StoredWindowText still
  // returns. An empty old caption has no band to repaint.
  HWND parent = GetParent(window);
  const WString text = StoredWindowText(window);
  if (parent == nullptr || text.empty()) return;
  RECT r{};
  GetClientRect(window, &r);
  HDC dc = GetDC(window);
  if (dc == nullptr) return;
  HGDIOBJ old = SelectObject(dc, font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
  RECT band = GroupCaptionBand(dc, text, r);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  // Treats the rectangle as two points, its top left and bottom right corners.
  MapWindowPoints(window, parent, reinterpret_cast<POINT*>(&band), 2);
  RedrawWindow(parent, &band, nullptr, RDW_INVALIDATE | RDW_ERASE);
}

// Chooses the look by type, and the order matters: owner-drawn buttons leave before anything is
// filled, and BS_PUSHLIKE sends check boxes and radio buttons to the push-button branch before
// their marks are reached.
void Paint(HWND window, ButtonState& s) {
  const UINT type = TypeOf(window);
  ControlPaint paint(window, s.font, WM_CTLCOLORBTN);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  const bool enabled = IsWindowEnabled(window) != FALSE;
  if (type == BS_OWNERDRAW) {
    const UINT state = (s.pushed ? ODS_SELECTED : 0) | (s.focused ? ODS_FOCUS : 0);
    SendDrawItem(window, dc, ODT_BUTTON, 0, ODA_DRAWENTIRE, state, r, 0);
    return;
  }
  const WString text = StoredWindowText(window);
  const int length = static_cast<int>(text.size());
  if (type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (StyleOf(window) & BS_PUSHLIKE) != 0) {
    // A push-like check box or radio button stays down while checked. The indeterminate state does
    // not hold it down.
    const bool down = s.pushed || (IsCheckType(type) && s.check == BST_CHECKED);
    DrawBox(dc, r, down);
    if (type == BS_DEFPUSHBUTTON) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    RECT label = r;
    if (down) OffsetRect(&label, 1, 1);
    DrawLabel(dc, text.c_str(), length, label, DT_CENTER | DT_VCENTER | DT_SINGLELINE, enabled);
    return;
  }
  if (type == BS_GROUPBOX) {
    // Only the frame and the caption: what lies inside is the parent's and
    // the controls', which may have been painted before the group.
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    // Starts half a text height down so that the top line runs through the middle of the caption:
    // a height of 16 puts it at 8.
    RECT frame{r.left, r.top + tm.tmHeight / 2, r.right, r.bottom};
    FrameRect(dc, &frame, GetSysColorBrush(COLOR_3DSHADOW));
    if (length > 0) {
      RECT label = GroupCaptionBand(dc, text, r);
      // Painted after the frame, since this fill is what breaks the top line behind the caption.
      FillRect(dc, &label, paint.background());
      label.left += 2;
      DrawLabel(dc, text.c_str(), length, label, DT_LEFT | DT_SINGLELINE, enabled);
    }
    return;
  }
  FillRect(dc, &r, paint.background());
  // Check boxes and radio buttons: a 13-pixel mark, then the text.
  const int box = MulDiv(13, GetSystemMetrics(SM_CXMENUCHECK), 13);
  const int top = r.top + (r.bottom - r.top - box) / 2;
  RECT mark{r.left, top, r.left + box, top + box};
  const bool radio = type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
  // Disabled, the mark's face is the button face and its ink grey.
  if (radio) {
    HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOW : COLOR_3DFACE));
    HPEN rim = CreatePen(PS_SOLID, 1, GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_3DSHADOW));
    HGDIOBJ oldPen = SelectObject(dc, rim);
    Ellipse(dc, mark.left, mark.top, mark.right, mark.bottom);
    if (s.check == BST_CHECKED) {
      SelectObject(dc, GetSysColorBrush(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
      // The dot has no outline. In a 13-pixel mark its bounding box runs from 4 to 10 both ways.
      SelectObject(dc, GetStockObject(NULL_PEN));
      Ellipse(dc, mark.left + 4, mark.top + 4, mark.right - 3, mark.bottom - 3);
    }
    // The original pen and brush go back before rim is deleted, as a pen must not be deleted while
    // selected. The system colour brushes are not ours to delete.
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(rim);
  } else {
    FillRect(dc, &mark,
             GetSysColorBrush(s.check == BST_INDETERMINATE || !enabled ? COLOR_3DFACE : COLOR_WINDOW));
    DrawSunkenEdge(dc, mark);
    if (s.check != BST_UNCHECKED) {
      // A tick of two strokes.
      const HBRUSH ink =
          GetSysColorBrush(s.check == BST_CHECKED && enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
      // Three columns, each one pixel wide and three tall, step down from x 3 to 5; the next
      // loop's four columns climb from x 6 to 9. The indeterminate state shows the same tick in
      // grey.
      for (int i = 0; i < 3; ++i) {
        const RECT a{mark.left + 3 + i, mark.top + 5 + i, mark.left + 4 + i, mark.top + 8 + i};
        FillRect(dc, &a, ink);
      }
      for (int i = 0; i < 4; ++i) {
        const RECT b{mark.left + 6 + i, mark.top + 6 - i, mark.left + 7 + i, mark.top + 9 - i};
        FillRect(dc, &b, ink);
      }
    }
  }
  RECT label{mark.right + 4, r.top, r.right, r.bottom};
  DrawLabel(dc, text.c_str(), length, label, DT_LEFT | DT_VCENTER | DT_SINGLELINE, enabled);
  if (s.focused && length > 0) {
    SIZE extent{};
    GetTextExtentPoint32W(dc, text.c_str(), length, &extent);
    RECT focus{label.left - 1, label.top, label.left + extent.cx + 1, label.bottom};
    FrameRect(dc, &focus, GetSysColorBrush(COLOR_3DSHADOW));
  }
}

// Returns early when nothing changes, so a held space bar that repeats WM_KEYDOWN does not repeat
// BN_HILITE. The notice comes last and may destroy the window, so callers that go on to Clicked
// check IsWindow first.
void SetPushed(HWND window, ButtonState& s, bool pushed) {
  if (s.pushed == pushed) return;
  s.pushed = pushed;
  InvalidateRect(window, nullptr, FALSE);
  if ((StyleOf(window) & BS_NOTIFY) != 0) NotifyParent(window, pushed ? BN_HILITE : BN_UNHILITE);
}

LRESULT CALLBACK ButtonProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  ButtonState& s = StateOf<ButtonState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) return common;
  const UINT type = TypeOf(window);
  switch (msg) {
    case WM_GETDLGCODE:
      switch (type) {
        case BS_DEFPUSHBUTTON:
          return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
        case BS_PUSHBUTTON:
          return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON:
          return DLGC_BUTTON | DLGC_RADIOBUTTON;
        case BS_GROUPBOX:
          return DLGC_STATIC;
        default:
          return DLGC_BUTTON;
      }
    case BM_GETCHECK:
      return IsCheckType(type) ? s.check : BST_UNCHECKED;
    case BM_SETCHECK:
      SetCheck(window, s, static_cast<UINT>(wParam));
      return 0;
    case BM_GETSTATE:
      // The parts use separate bits: a checked button with the focus gives 1 | 8 = 9.
      return (IsCheckType(type) ? s.check : 0) | (s.pushed ? BST_PUSHED : 0) | (s.focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
      SetPushed(window, s, wParam != 0);
      return 0;
    case BM_SETSTYLE: {
      // Replaces only the low word, which holds the button styles. The WS_ bits above it, such as
      // WS_VISIBLE and WS_TABSTOP, stay as they are.
      const DWORD style = (StyleOf(window) & ~0xFFFFu) | (static_cast<DWORD>(wParam) & 0xFFFF);
      SetWindowLongW(window, GWL_STYLE, static_cast<LONG>(style));
      if (LOWORD(lParam) != 0) InvalidateRect(window, nullptr, TRUE);
      return 0;
    }
    case BM_CLICK:
      if (!IsWindowEnabled(window)) return 0;
      // Goes through the same press and release as the mouse, so focus, highlight notices and the
      // click itself follow in the usual order.
      SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
      SendMessageW(window, WM_LBUTTONUP, 0, 0);
      return 0;
    case BM_SETIMAGE: {
      HANDLE old = s.image;
      s.image = reinterpret_cast<HANDLE>(lParam);
      InvalidateRect(window, nullptr, TRUE);
      return reinterpret_cast<LRESULT>(old);
    }
    case BM_GETIMAGE:
      return reinterpret_cast<LRESULT>(s.image);
    case WM_LBUTTONDBLCLK:
      // These types report the second press and do not arm a click, so the release after it is
      // ignored. For the others the second press is an ordinary one, and a fast double click
      // toggles an automatic check box twice.
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON || type == BS_OWNERDRAW ||
          (StyleOf(window) & BS_NOTIFY) != 0) {
        NotifyParent(window, BN_DOUBLECLICKED);
        return 0;
      }
      [[fallthrough]];
    case WM_LBUTTONDOWN:
      if (type == BS_GROUPBOX) return 0;
      SetFocus(window);
      s.captured = true;
      SetPushed(window, s, true);
      return 0;
    case WM_LBUTTONUP:
      if (!s.captured) return 0;
      // Cleared before any notice goes out: if the parent's handler sends another release, it
      // finds no press to complete.
      s.captured = false;
      SetPushed(window, s, false);
      if (IsWindow(window)) Clicked(window, s);
      return 0;
    case WM_KEYDOWN:
      if (wParam == VK_SPACE && type != BS_GROUPBOX) {
        s.captured = true;
        SetPushed(window, s, true);
      }
      return 0;
    case WM_KEYUP:
      if (wParam == VK_SPACE && s.captured) {
        s.captured = false;
        SetPushed(window, s, false);
        if (IsWindow(window)) Clicked(window, s);
      }
      return 0;
    case WM_SETFOCUS:
      s.focused = true;
      InvalidateRect(window, nullptr, FALSE);
      if ((StyleOf(window) & BS_NOTIFY) != 0) NotifyParent(window, BN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // The click in progress is given up along with the focus, so a later release does nothing.
      s.focused = false;
      s.captured = false;
      if (s.pushed) SetPushed(window, s, false);
      InvalidateRect(window, nullptr, FALSE);
      if ((StyleOf(window) & BS_NOTIFY) != 0) NotifyParent(window, BN_KILLFOCUS);
      return 0;
    case WM_CANCELMODE:
      s.captured = false;
      if (s.pushed) SetPushed(window, s, false);
      return 0;
    case WM_ENABLE:
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased. Paint fills what it needs, and a group box leaves its
      // inside to what lies beneath.
      return 1;
    case WM_SETTEXT: {
      if (type == BS_GROUPBOX) RepaintGroupCaption(window, s.font);
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

// Without CS_DBLCLKS the window would not receive WM_LBUTTONDBLCLK.
const SystemClassRegistrar buttonClass{{TEXT("Button"), ButtonProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0080}};

}  // namespace
}  // namespace platform::user::controls
