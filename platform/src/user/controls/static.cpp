// The STATIC class: text, icons and bitmaps, frames and rectangles, owner
// drawing; with SS_NOTIFY it reports clicks to its parent.
#include <windows.h>

#include "../window_internal.h"
#include "control_base.h"

namespace platform::user::controls {
namespace {

struct StaticState : ControlState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_ICON;
  // A template's icon or bitmap is named by an ordinal or a name; it is
  // loaded from the dialog's module.
  WString resourceName;
  WORD resourceOrdinal = 0;
};

HANDLE SetImage(HWND window, StaticState& s, UINT type, HANDLE image) {
  HANDLE old = s.image;
  s.image = image;
  s.imageType = type;
  InvalidateRect(window, nullptr, TRUE);
  return old;
}

LRESULT CALLBACK StaticProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  StaticState& s = StateOf<StaticState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) return common;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      const UINT type = static_cast<UINT>(cs->style) & SS_TYPEMASK;
      if ((type == SS_ICON || type == SS_BITMAP) && cs->lpszName != nullptr) {
        LPCWSTR name = cs->lpszName;
        LPCWSTR resource = nullptr;
        if (IS_INTRESOURCE(name)) {
          resource = name;
        } else if (name[0] == 0xFFFF) {
          resource = MAKEINTRESOURCEW(name[1]);
        } else if (name[0] != 0) {
          resource = name;
        }
        if (resource != nullptr) {
          s.imageType = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
          if (IS_INTRESOURCE(resource)) {
            s.resourceOrdinal = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(resource));
          } else {
            s.resourceName = resource;
          }
        }
        return TRUE;
      }
      return DefWindowProcW(window, msg, wParam, lParam);
    }
    case WM_NCHITTEST:
      return (StyleOf(window) & SS_NOTIFY) != 0 ? 1 /* HTCLIENT */ : -1 /* HTTRANSPARENT */;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(window, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      return s.imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s.image) : 0;
    case STM_SETIMAGE:
      if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP && wParam != IMAGE_CURSOR) return 0;
      return reinterpret_cast<LRESULT>(
          SetImage(window, s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
      return s.imageType == wParam ? reinterpret_cast<LRESULT>(s.image) : 0;
    case WM_LBUTTONDOWN:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, wParam != 0 ? STN_ENABLE : STN_DISABLE);
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

const SystemClassRegistrar staticClass{{TEXT("Static"), StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0082}};

}  // namespace
}  // namespace platform::user::controls
