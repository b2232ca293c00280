// The STATIC class: text, icons and bitmaps, frames and rectangles, owner
// drawing; with SS_NOTIFY it reports clicks to its parent.
#include <windows.h>

#include "../window_internal.h"
#include "control_base.h"
#include "control_paint.h"

namespace platform::user::controls {
namespace {

// Paints and runs the STATIC control. Messages arrive in StaticProc, which finds the window's
// StaticState, offers each message to HandleCommonMessage and handles the rest itself. A picture
// comes from the creation data or from STM_SETICON and STM_SETIMAGE, which both go through
// SetImage to release the old one and ask for a repaint. Paint then picks what to draw from the
// type bits of the style. The image, its type and the ownership flag have to change together,
// since DropImage deletes by the flag.
struct StaticState : ControlState {
  HANDLE image = nullptr;
  UINT imageType = IMAGE_ICON;
  // A bitmap the control loaded from its template is its own to delete; a
  // loaded icon is shared.
  bool ownsImage = false;
};

// Clears both the handle and the flag, so a second call does nothing. An image that came by
// message stays its sender's and is just forgotten here.
void DropImage(StaticState& s) {
  if (s.ownsImage && s.image != nullptr) DeleteObject(s.image);
  s.ownsImage = false;
  s.image = nullptr;
}

// Returns the previous image so that its owner can free it, but null when the control owned it,
// because DropImage deletes that bitmap. The old value has to be taken before the drop.
HANDLE SetImage(HWND window, StaticState& s, UINT type, HANDLE image) {
  HANDLE old = s.ownsImage ? nullptr : s.image;
  DropImage(s);
  s.image = image;
  s.imageType = type;
  InvalidateRect(window, nullptr, TRUE);
  return old;
}

void Paint(HWND window, StaticState& s) {
  const DWORD style = StyleOf(window);
  const UINT type = style & SS_TYPEMASK;
  ControlPaint paint(window, s.font, WM_CTLCOLORSTATIC);
  HDC dc = paint.dc();
  if (dc == nullptr) return;
  const RECT& r = paint.client();
  switch (type) {
    case SS_OWNERDRAW:
      SendDrawItem(window, dc, ODT_STATIC, 0, ODA_DRAWENTIRE, 0, r, 0);
      return;
    case SS_BLACKRECT:
      FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYRECT:
      FillRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
      return;
    case SS_WHITERECT:
      FillRect(dc, &r, GetSysColorBrush(COLOR_3DHIGHLIGHT));
      return;
    case SS_BLACKFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      return;
    case SS_GRAYFRAME:
    case SS_ETCHEDFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DSHADOW));
      return;
    case SS_WHITEFRAME:
      FrameRect(dc, &r, GetSysColorBrush(COLOR_3DHIGHLIGHT));
      return;
    case SS_ETCHEDHORZ: {
      const RECT line{r.left, r.top, r.right, r.top + 1};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      return;
    }
    case SS_ETCHEDVERT: {
      const RECT line{r.left, r.top, r.left + 1, r.bottom};
      FillRect(dc, &line, GetSysColorBrush(COLOR_3DSHADOW));
      return;
    }
    default:
      break;
  }
  // Shapes and owner drawing have returned above. WM_ERASEBKGND paints nothing, so pictures and
  // text need this fill to cover what was there before.
  FillRect(dc, &r, paint.background());
  if (type == SS_ICON && s.image != nullptr) {
    int x = 0, y = 0;
    if ((style & SS_CENTERIMAGE) != 0) {
      // A client 100 pixels wide and a 32-pixel icon give x = (100 - 32) / 2 = 34. A client
      // smaller than the icon gives a negative offset, which cuts the icon on both sides.
      x = (r.right - GetSystemMetrics(SM_CXICON)) / 2;
      y = (r.bottom - GetSystemMetrics(SM_CYICON)) / 2;
    }
    // Width and height 0 with DI_DEFAULTSIZE mean the system icon size, the same metrics the
    // centring uses.
    DrawIconEx(dc, x, y, static_cast<HICON>(s.image), 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
    return;
  }
  if (type == SS_BITMAP && s.image != nullptr) {
    BITMAP bm{};
    if (GetObjectW(s.image, sizeof(bm), &bm) == 0) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, s.image);
    int x = 0, y = 0;
    if ((style & SS_CENTERIMAGE) != 0) {
      x = (r.right - bm.bmWidth) / 2;
      y = (r.bottom - bm.bmHeight) / 2;
    }
    BitBlt(dc, x, y, bm.bmWidth, bm.bmHeight, memory, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory DC before that DC is deleted; GDI does not delete a
    // bitmap that is still selected, and DropImage may need to later.
    SelectObject(memory, old);
    DeleteDC(memory);
    return;
  }
  const WString text = StoredWindowText(window);
  UINT format = DT_EXPANDTABS;
  if ((style & SS_NOPREFIX) != 0) format |= DT_NOPREFIX;
  switch (type) {
    case SS_CENTER:
      format |= DT_CENTER | DT_WORDBREAK;
      break;
    case SS_RIGHT:
      format |= DT_RIGHT | DT_WORDBREAK;
      break;
    case SS_SIMPLE:
    case SS_LEFTNOWORDWRAP:
      format |= DT_LEFT | DT_SINGLELINE;
      break;
    default:
      format |= DT_LEFT | DT_WORDBREAK;
      break;
  }
  switch (style & SS_ELLIPSISMASK) {
    case SS_ENDELLIPSIS:
      format |= DT_END_ELLIPSIS;
      break;
    case SS_PATHELLIPSIS:
      format |= DT_PATH_ELLIPSIS;
      break;
    case SS_WORDELLIPSIS:
      format |= DT_WORD_ELLIPSIS;
      break;
  }
  if ((style & SS_EDITCONTROL) != 0) format |= DT_EDITCONTROL;
  if ((style & SS_CENTERIMAGE) != 0) {
    // DT_VCENTER works for single lines alone, so the word breaking chosen above is taken out
    // again.
    format = (format & ~static_cast<UINT>(DT_WORDBREAK)) | DT_VCENTER | DT_SINGLELINE;
  }
  DrawLabel(dc, text.c_str(), static_cast<int>(text.size()), r, format, IsWindowEnabled(window) != FALSE);
}

LRESULT CALLBACK StaticProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  StaticState& s = StateOf<StaticState>(window);
  LRESULT common = 0;
  if (HandleCommonMessage(window, s, msg, wParam, lParam, &common)) return common;
  switch (msg) {
    case WM_NCCREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // A sunken static has the thin sunken edge round it.
      if ((cs->style & SS_SUNKEN) != 0)
        SetWindowLongW(window, GWL_EXSTYLE, GetWindowLongW(window, GWL_EXSTYLE) | WS_EX_STATICEDGE);
      const UINT type = static_cast<UINT>(cs->style) & SS_TYPEMASK;
      if ((type == SS_ICON || type == SS_BITMAP) && cs->lpszName != nullptr) {
        // A template names the picture: an ordinal after 0xFFFF, or a name.
        LPCWSTR name = cs->lpszName;
        LPCWSTR resource = nullptr;
        // This test comes before name[0] is read, since an integer resource is a number and not a
        // pointer. An empty name leaves resource null and the static starts without a picture.
        if (IS_INTRESOURCE(name)) {
          resource = name;
        } else if (name[0] == 0xFFFF) {
          resource = MAKEINTRESOURCEW(name[1]);
        } else if (name[0] != 0) {
          resource = name;
        }
        if (resource != nullptr) {
          s.imageType = type == SS_ICON ? IMAGE_ICON : IMAGE_BITMAP;
          s.image = LoadImageW(cs->hInstance, resource, s.imageType, 0, 0,
                               type == SS_ICON ? LR_DEFAULTSIZE | LR_SHARED : 0);
          s.ownsImage = type == SS_BITMAP && s.image != nullptr;
        }
        // Returning here keeps the resource name from DefWindowProcW, which would store it as the
        // caption. A failed load ends here too: the window is still made, with a null image.
        return TRUE;
      }
      return DefWindowProcW(window, msg, wParam, lParam);
    }
    case WM_NCHITTEST:
      // Without SS_NOTIFY the mouse passes through to the window beneath, as for a plain label.
      return (StyleOf(window) & SS_NOTIFY) != 0 ? 1 /* HTCLIENT */ : -1 /* HTTRANSPARENT */;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case STM_SETICON:
      return reinterpret_cast<LRESULT>(SetImage(window, s, IMAGE_ICON, reinterpret_cast<HANDLE>(wParam)));
    case STM_GETICON:
      return s.imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(s.image) : 0;
    case STM_SETIMAGE:
      // Other kinds are refused before SetImage runs, so the present image stays.
      if (wParam != IMAGE_ICON && wParam != IMAGE_BITMAP && wParam != IMAGE_CURSOR) return 0;
      return reinterpret_cast<LRESULT>(
          SetImage(window, s, static_cast<UINT>(wParam), reinterpret_cast<HANDLE>(lParam)));
    case STM_GETIMAGE:
      // Asking for a kind other than the one held gives 0, not a handle of the wrong type.
      return s.imageType == wParam ? reinterpret_cast<LRESULT>(s.image) : 0;
    case WM_LBUTTONDOWN:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, STN_CLICKED);
      return 0;
    case WM_LBUTTONDBLCLK:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, STN_DBLCLK);
      return 0;
    case WM_ENABLE:
      if ((StyleOf(window) & SS_NOTIFY) != 0) NotifyParent(window, wParam != 0 ? STN_ENABLE : STN_DISABLE);
      // Paint hands the enabled state to DrawLabel, so a change has to redraw the text.
      InvalidateRect(window, nullptr, TRUE);
      return 0;
    case WM_SETTEXT: {
      // The default procedure stores the text first; the repaint then reads the new one.
      const LRESULT r = DefWindowProcW(window, msg, wParam, lParam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    case WM_PAINT:
      Paint(window, s);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_NCDESTROY:
      DropImage(s);
      return DefWindowProcW(window, msg, wParam, lParam);
    default:
      return DefWindowProcW(window, msg, wParam, lParam);
  }
}

// CS_DBLCLKS is what makes Windows send WM_LBUTTONDBLCLK, and so what STN_DBLCLK depends on.
const SystemClassRegistrar staticClass{{TEXT("Static"), StaticProc, CS_DBLCLKS | CS_PARENTDC, 0, 0x0082}};

}  // namespace
}  // namespace platform::user::controls
