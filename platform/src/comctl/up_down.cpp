// The up-down control ("msctls_updown32"): two arrows that step a position
// through a range and, with UDS_SETBUDDYINT, show it in a buddy window. A
// press asks the parent first (UDN_DELTAPOS), then tells it the position with
// SB_THUMBPOSITION in WM_VSCROLL (WM_HSCROLL for UDS_HORZ) and, at the
// release, SB_ENDSCROLL. At the range's end the position stays, but the
// parent still hears both, as on Windows. UDM_SETRANGE takes the upper end
// in the low word and the lower end in the high word; the up arrow moves
// toward the upper end, whichever of the two is larger. It paints two raised
// arrow boxes (side by side with UDS_HORZ) in the system colours.
#include <commctrl.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <windows.h>

#include <algorithm>
#include <string>

#include "../user/controls/control_paint.h"
#include "../user/window_internal.h"
#include "control_access.h"

namespace platform::comctl {
namespace {

using WString = std::basic_string<WCHAR>;

struct UpDown : user::WindowExtension {
  // Windows' defaults: the upper end 0, the lower end 100.
  int lower = 100;
  int upper = 0;
  int position = 0;
  HWND buddy = nullptr;
  int base = 10;
  std::vector<UDACCEL> accel{UDACCEL{0, 1}};
};

UpDown* UpDownOf(HWND w) {
  return user::WindowExtensionAs<UpDown>(w);
}

int Low(const UpDown& u) {
  return std::min(u.lower, u.upper);
}
int High(const UpDown& u) {
  return std::max(u.lower, u.upper);
}
int Clamp(const UpDown& u, int v) {
  return std::max(Low(u), std::min(High(u), v));
}

WString Format(HWND w, const UpDown& u, int value) {
  if (u.base == 16) {
    WString text;
    unsigned v = static_cast<unsigned>(value) & 0xFFFF;
    do {
      text.insert(text.begin(), static_cast<WCHAR>(u"0123456789ABCDEF"[v % 16]));
      v /= 16;
    } while (v != 0);
    return u"0x" + text;
  }
  const bool grouped = (GetWindowLongW(w, GWL_STYLE) & UDS_NOTHOUSANDS) == 0;
  const std::string digits = std::to_string(value < 0 ? -static_cast<long long>(value) : value);
  WString text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (grouped && i > 0 && (digits.size() - i) % 3 == 0) text.push_back(u',');
    text.push_back(static_cast<WCHAR>(digits[i]));
  }
  if (value < 0) text.insert(text.begin(), u'-');
  return text;
}

// The buddy's text as a number; false when it is none.
bool Parse(const UpDown& u, const WString& text, int* out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  if (u.base == 10 && i < text.size() && text[i] == u'-') {
    negative = true;
    ++i;
  }
  if (u.base == 16 && i + 1 < text.size() && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X'))
    i += 2;
  long long value = 0;
  bool any = false;
  for (; i < text.size(); ++i) {
    const WCHAR c = text[i];
    int digit = -1;
    if (c >= u'0' && c <= u'9') digit = c - u'0';
    if (u.base == 16 && c >= u'a' && c <= u'f') digit = c - u'a' + 10;
    if (u.base == 16 && c >= u'A' && c <= u'F') digit = c - u'A' + 10;
    if (digit < 0) {
      if (c == u',' && u.base == 10) continue;
      break;
    }
    value = value * u.base + digit;
    if (value > 0x7FFFFFFF) return false;
    any = true;
  }
  while (i < text.size() && text[i] == u' ') ++i;
  if (!any || i != text.size()) return false;
  *out = static_cast<int>(negative ? -value : value);
  return true;
}

bool SetsBuddyText(HWND w, const UpDown& u) {
  return u.buddy != nullptr && (GetWindowLongW(w, GWL_STYLE) & UDS_SETBUDDYINT) != 0;
}

void ShowInBuddy(HWND w, const UpDown& u) {
  if (SetsBuddyText(w, u)) SetWindowTextW(u.buddy, Format(w, u, u.position).c_str());
}

// With UDS_SETBUDDYINT the buddy's text is the position; a text that is no
// number in range leaves the kept one.
bool ReadBuddy(HWND w, UpDown& u) {
  if (!SetsBuddyText(w, u)) return true;
  int value = 0;
  if (!Parse(u, user::StoredWindowText(u.buddy), &value) || value < Low(u) || value > High(u)) return false;
  u.position = value;
  return true;
}

// UDS_ALIGNRIGHT / UDS_ALIGNLEFT: the control moves onto the buddy's edge and
// the buddy gives up the room.
void AlignToBuddy(HWND w, const UpDown& u) {
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  if (u.buddy == nullptr || (style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) == 0) return;
  HWND parent = GetParent(w);
  RECT b{};
  RECT self{};
  GetWindowRect(u.buddy, &b);
  GetWindowRect(w, &self);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&b), 2);
  const int width = self.right - self.left;
  const int buddyWidth = std::max<int>(0, (b.right - b.left) - width);
  if ((style & UDS_ALIGNRIGHT) != 0) {
    SetWindowPos(u.buddy, nullptr, b.left, b.top, buddyWidth, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w, nullptr, b.left + buddyWidth, b.top, width, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(u.buddy, nullptr, b.left + width, b.top, buddyWidth, b.bottom - b.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(w, nullptr, b.left, b.top, width, b.bottom - b.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

HWND SetBuddy(HWND w, UpDown& u, HWND buddy) {
  HWND old = u.buddy;
  u.buddy = buddy;
  AlignToBuddy(w, u);
  return old;
}

void TellBuddyParent(HWND w, int code, int position) {
  HWND parent = GetParent(w);
  if (parent == nullptr) return;
  const bool horizontal = (GetWindowLongW(w, GWL_STYLE) & UDS_HORZ) != 0;
  SendMessageW(parent, horizontal ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
               reinterpret_cast<LPARAM>(w));
}

// One press of an arrow, as described at the top.
void Press(HWND w, bool up) {
  UpDown* u = UpDownOf(w);
  ReadBuddy(w, *u);
  int delta = static_cast<int>(u->accel.empty() ? 1 : std::max<UINT>(1, u->accel.front().nInc));
  if (!up) delta = -delta;
  if (u->upper < u->lower) delta = -delta;
  NMUPDOWN n{};
  n.iPos = u->position;
  n.iDelta = delta;
  const bool refused = user::SendNotify(w, &n.hdr, UDN_DELTAPOS) != 0;
  u = UpDownOf(w);
  if (u == nullptr) return;
  if (!refused) {
    int next = u->position + n.iDelta;
    if (next < Low(*u) || next > High(*u)) {
      const bool wrap = (GetWindowLongW(w, GWL_STYLE) & UDS_WRAP) != 0;
      next = wrap ? (next < Low(*u) ? High(*u) : Low(*u)) : Clamp(*u, next);
    }
    u->position = next;
    ShowInBuddy(w, *u);
    TellBuddyParent(w, SB_THUMBPOSITION, u->position);
  }
  if ((u = UpDownOf(w)) != nullptr) TellBuddyParent(w, SB_ENDSCROLL, u->position);
}

// The two arrow boxes: up above down, or left beside right with UDS_HORZ.
void Paint(HWND w) {
  user::controls::ControlPaint paint(w, nullptr, WM_CTLCOLORSCROLLBAR);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  const bool horizontal = (GetWindowLongW(w, GWL_STYLE) & UDS_HORZ) != 0;
  RECT first = r;
  RECT second = r;
  if (horizontal) {
    first.right = r.left + (r.right - r.left) / 2;
    second.left = first.right;
  } else {
    first.bottom = r.top + (r.bottom - r.top) / 2;
    second.top = first.bottom;
  }
  const HBRUSH ink = GetSysColorBrush(IsWindowEnabled(w) ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  user::controls::DrawBox(dc, first, false);
  user::controls::DrawBox(dc, second, false);
  using user::controls::Pointing;
  user::controls::DrawArrow(dc, first, horizontal ? Pointing::kLeft : Pointing::kUp, ink);
  user::controls::DrawArrow(dc, second, horizontal ? Pointing::kRight : Pointing::kDown, ink);
}

LRESULT CALLBACK UpDownProc(HWND w, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    user::SetWindowExtension(w, std::make_unique<UpDown>());
    return DefWindowProcW(w, message, wParam, lParam);
  }
  UpDown* u = UpDownOf(w);
  if (u == nullptr) return DefWindowProcW(w, message, wParam, lParam);
  switch (message) {
    case WM_CREATE:
      // An auto buddy is the window made just before this one.
      if ((GetWindowLongW(w, GWL_STYLE) & UDS_AUTOBUDDY) != 0) {
        SetBuddy(w, *u, GetWindow(w, GW_HWNDPREV));
        ShowInBuddy(w, *u);
      }
      return 0;
    case UDM_SETRANGE:
      u->upper = static_cast<SHORT>(LOWORD(lParam));
      u->lower = static_cast<SHORT>(HIWORD(lParam));
      return 0;
    case UDM_GETRANGE:
      return MAKELONG(static_cast<SHORT>(u->upper), static_cast<SHORT>(u->lower));
    case UDM_SETRANGE32:
      u->lower = static_cast<int>(wParam);
      u->upper = static_cast<int>(lParam);
      return 0;
    case UDM_GETRANGE32:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = u->lower;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = u->upper;
      return 0;
    case UDM_SETPOS:
    case UDM_SETPOS32: {
      const int old = u->position;
      const int wanted =
          message == UDM_SETPOS ? static_cast<SHORT>(LOWORD(lParam)) : static_cast<int>(lParam);
      u->position = Clamp(*u, wanted);
      ShowInBuddy(w, *u);
      return message == UDM_SETPOS ? static_cast<LRESULT>(static_cast<SHORT>(old)) : old;
    }
    case UDM_GETPOS: {
      // The high word is non-zero when the buddy shows no number in range.
      const bool ok = ReadBuddy(w, *u);
      return MAKELONG(static_cast<SHORT>(u->position), ok ? 0 : 1);
    }
    case UDM_GETPOS32: {
      const bool ok = ReadBuddy(w, *u);
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = ok ? FALSE : TRUE;
      return u->position;
    }
    case UDM_SETBUDDY: {
      HWND old = SetBuddy(w, *u, reinterpret_cast<HWND>(wParam));
      return reinterpret_cast<LRESULT>(old);
    }
    case UDM_GETBUDDY:
      return reinterpret_cast<LRESULT>(u->buddy);
    case UDM_SETACCEL: {
      const auto* a = reinterpret_cast<const UDACCEL*>(lParam);
      if (a == nullptr || wParam == 0) return FALSE;
      u->accel.assign(a, a + wParam);
      return TRUE;
    }
    case UDM_GETACCEL: {
      auto* a = reinterpret_cast<UDACCEL*>(lParam);
      const std::size_t n = std::min<std::size_t>(wParam, u->accel.size());
      if (a != nullptr) std::copy(u->accel.begin(), u->accel.begin() + n, a);
      return static_cast<LRESULT>(u->accel.size());
    }
    case UDM_SETBASE: {
      if (wParam != 10 && wParam != 16) return 0;
      const int old = u->base;
      u->base = static_cast<int>(wParam);
      return old;
    }
    case UDM_GETBASE:
      return u->base;
    case WM_PAINT:
      Paint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_ENABLE:
      InvalidateRect(w, nullptr, TRUE);
      return 0;
  }
  return DefWindowProcW(w, message, wParam, lParam);
}

const user::SystemClassRegistrar kUpDownClass{user::SystemClassInfo{UPDOWN_CLASSW, &UpDownProc, 0, 0, 0}};

}  // namespace
}  // namespace platform::comctl

namespace platform::testing {

bool PressUpDown(HWND upDown, bool up) {
  if (platform::comctl::UpDownOf(upDown) == nullptr || !platform::comctl::Reachable(upDown)) return false;
  platform::comctl::Press(upDown, up);
  PumpMessages();
  return true;
}

std::optional<UpDownState> ReadUpDown(HWND upDown) {
  platform::comctl::UpDown* u = platform::comctl::UpDownOf(upDown);
  if (u == nullptr) return std::nullopt;
  return UpDownState{u->lower, u->upper, u->position, u->buddy};
}

}  // namespace platform::testing
