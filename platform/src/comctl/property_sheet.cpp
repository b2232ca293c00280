// PropertySheetW: a modal frame dialog with OK, Cancel, Apply (and Help)
// buttons that shows one page at a time. The frame is sized to its largest
// page's template before it is shown; a page's dialog is created the first
// time it is shown, so only the pages the user visited exist at the end, and
// only they take part in OK (PSN_KILLACTIVE to the current page, then
// PSN_APPLY to each), Apply and Cancel (PSN_QUERYCANCEL, then PSN_RESET).
// The frame draws the tab strip itself (the pages' titles in a row above
// the page, the current one raised) and changes the page on a click of a
// tab or on Ctrl+Tab and Ctrl+Shift+Tab (Ctrl+PgDn, Ctrl+PgUp).
#include <commctrl.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <prsht.h>
#include <windows.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../user/controls/control_paint.h"
#include "../user/dialog_template.h"
#include "../user/dialog_units.h"
#include "../user/window_internal.h"
#include "sheet_pages.h"

namespace platform::comctl {
namespace {

using WString = std::basic_string<WCHAR>;

// A sheet holds at most this many pages.
constexpr UINT kMaxPages = 100;
// The bytes a caller's in-memory page template may at most take.
constexpr std::size_t kMaxTemplateBytes = 1u << 20;

// Layout of the frame in dialog units: the page area starts below the tabs,
// the buttons sit under it.
constexpr int kMargin = 7;
constexpr int kTabHeight = 14;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;

struct PageSlot {
  HPROPSHEETPAGE handle = nullptr;
  std::shared_ptr<SheetPage> page;
  HWND window = nullptr;
  WString title;
  bool changed = false;
  bool failed = false;  // its callback or template refused creation
};

struct SheetState : user::WindowExtension {
  DWORD flags = 0;
  HWND owner = nullptr;
  HINSTANCE instance = nullptr;
  WString caption;
  std::vector<PageSlot> pages;
  int current = -1;
  bool ended = false;
  INT_PTR result = 0;
  INT_PTR restartFlags = 0;  // PSM_RESTARTWINDOWS / PSM_REBOOTSYSTEM
  std::vector<HWND> changeNotices;
};

SheetState* SheetOf(HWND sheet) {
  return user::WindowExtensionAs<SheetState>(sheet);
}

WString TextOrResource(HINSTANCE instance, LPCWSTR text) {
  if (text == nullptr) return WString();
  if (!IS_INTRESOURCE(text)) return WString(text);
  WCHAR buffer[256] = {};
  const int n = LoadStringW(instance, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(text)), buffer, 256);
  return WString(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
}

// The page's dialog template: its bytes and how many there are at most.
std::optional<std::pair<const BYTE*, std::size_t>> PageTemplate(const PROPSHEETPAGEW& p) {
  if ((p.dwFlags & PSP_DLGINDIRECT) != 0) {
    if (p.pResource == nullptr) return std::nullopt;
    return std::make_pair(reinterpret_cast<const BYTE*>(p.pResource), kMaxTemplateBytes);
  }
  HRSRC info = FindResourceW(p.hInstance, p.pszTemplate, MAKEINTRESOURCEW(5) /* RT_DIALOG */);
  if (info == nullptr) return std::nullopt;
  HGLOBAL loaded = LoadResource(p.hInstance, info);
  const void* bytes = loaded == nullptr ? nullptr : LockResource(loaded);
  if (bytes == nullptr) return std::nullopt;
  return std::make_pair(static_cast<const BYTE*>(bytes),
                        static_cast<std::size_t>(SizeofResource(p.hInstance, info)));
}

// The tab text: the page's own title, else its template's caption.
WString PageTitle(const PROPSHEETPAGEW& p) {
  if ((p.dwFlags & PSP_USETITLE) != 0) return TextOrResource(p.hInstance, p.pszTitle);
  std::optional<std::pair<const BYTE*, std::size_t>> t = PageTemplate(p);
  if (!t) return WString();
  std::optional<user::DialogTemplate> parsed = user::ParseDialogTemplate(t->first, t->second);
  return parsed && !parsed->title.isOrdinal ? parsed->title.text : WString();
}

// The page's template as bytes of its own: a resource as long as it says; an
// in-memory template carries no size, so it is as long as where it first
// reads as a whole template.
std::optional<std::vector<BYTE>> PageTemplateBytes(const PROPSHEETPAGEW& p) {
  std::optional<std::pair<const BYTE*, std::size_t>> t = PageTemplate(p);
  if (!t || !user::ParseDialogTemplate(t->first, t->second)) return std::nullopt;
  std::size_t size = t->second;
  if ((p.dwFlags & PSP_DLGINDIRECT) != 0) {
    size = 18;
    while (size < kMaxTemplateBytes && !user::ParseDialogTemplate(t->first, size)) size += 2;
  }
  return std::vector<BYTE>(t->first, t->first + size);
}

// The pixels the page's template asks for; nothing for a page without a
// readable template.
std::optional<SIZE> PageSize(const PROPSHEETPAGEW& p) {
  std::optional<std::vector<BYTE>> bytes = PageTemplateBytes(p);
  if (!bytes) return std::nullopt;
  std::optional<user::DialogTemplate> parsed = user::ParseDialogTemplate(bytes->data(), bytes->size());
  if (!parsed) return std::nullopt;
  return user::TemplateClientSize(*parsed);
}

// A page lives inside the frame: its template becomes a child's, whatever
// caption or frame it was written with.
void MakeChildTemplate(std::vector<BYTE>& bytes) {
  const bool extended = bytes.size() >= 4 && bytes[2] == 0xFF && bytes[3] == 0xFF;
  const std::size_t styleAt = extended ? 12 : 0;
  const std::size_t exStyleAt = extended ? 8 : 4;
  DWORD style = 0;
  DWORD exStyle = 0;
  std::memcpy(&style, &bytes[styleAt], 4);
  std::memcpy(&exStyle, &bytes[exStyleAt], 4);
  style &=
      ~static_cast<DWORD>(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE | DS_MODALFRAME);
  style |= WS_CHILD | DS_CONTROL;
  exStyle |= WS_EX_CONTROLPARENT;
  std::memcpy(&bytes[styleAt], &style, 4);
  std::memcpy(&bytes[exStyleAt], &exStyle, 4);
}

LRESULT NotifyPage(HWND sheet, HWND page, UINT code, LPARAM lParam) {
  PSHNOTIFY n{};
  n.hdr.hwndFrom = sheet;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lParam = lParam;
  return SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

RECT PageArea(HWND sheet) {
  RECT r{kMargin, kMargin + kTabHeight, kMargin + 1, kMargin + kTabHeight + 1};
  MapDialogRect(sheet, &r);
  return r;
}

// Grows the frame so that a page of `page` pixels and the button row below
// it fit.
void FitFrame(HWND sheet, SIZE page) {
  RECT area = PageArea(sheet);
  const RECT pageRect{0, 0, page.cx, page.cy};
  RECT units{0, 0, kMargin * 2 + kButtonHeight, kMargin};
  MapDialogRect(sheet, &units);
  RECT client{};
  GetClientRect(sheet, &client);
  const int width = std::max<int>(client.right, area.left + (pageRect.right - pageRect.left) + units.bottom);
  const int height = std::max<int>(client.bottom, area.top + (pageRect.bottom - pageRect.top) + units.right);
  if (width != client.right || height != client.bottom) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, GetWindowLongW(sheet, GWL_STYLE), FALSE, GetWindowLongW(sheet, GWL_EXSTYLE));
    SetWindowPos(sheet, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The buttons keep to the bottom right corner.
  const int ids[] = {IDHELP, IDC_APPLYNOW, IDCANCEL, IDOK};
  RECT button{0, 0, kButtonWidth, kButtonHeight};
  MapDialogRect(sheet, &button);
  RECT gap{0, 0, 4, kMargin};
  MapDialogRect(sheet, &gap);
  int right = width - gap.bottom;
  for (int id : ids) {
    HWND b = GetDlgItem(sheet, id);
    if (b == nullptr) continue;
    SetWindowPos(b, nullptr, right - button.right, height - gap.bottom - button.bottom, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    right -= button.right + gap.right;
  }
}

// ---- The tab strip ---------------------------------------------------------------

// Pixels of a tab round its title, and the least width of a tab.
constexpr int kTabPadding = 6;
constexpr int kTabMinimum = 40;

// The frame round the pages, in the sheet's client coordinates: a little
// outside the page area, down to the buttons.
RECT PanelRect(HWND sheet) {
  const RECT area = PageArea(sheet);
  RECT client{};
  GetClientRect(sheet, &client);
  RECT below{0, 0, 0, kMargin + kButtonHeight};
  MapDialogRect(sheet, &below);
  return RECT{area.left - 4, area.top - 4, client.right - (area.left - 4), client.bottom - below.bottom - 4};
}

// The tabs' rectangles, one per page, left to right along the panel's top.
// Titles too wide for one row share it evenly.
std::vector<RECT> TabRects(HWND sheet, const SheetState& s) {
  std::vector<RECT> tabs;
  const RECT panel = PanelRect(sheet);
  HDC dc = GetDC(sheet);
  if (dc == nullptr) return tabs;
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(sheet, WM_GETFONT, 0, 0)));
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  std::vector<int> widths;
  int total = 0;
  for (const PageSlot& p : s.pages) {
    SIZE extent{};
    RECT measure{0, 0, 0, 0};
    DrawTextW(dc, p.title.c_str(), static_cast<int>(p.title.size()), &measure, DT_CALCRECT | DT_SINGLELINE);
    extent.cx = measure.right - measure.left;
    widths.push_back(std::max(kTabMinimum, static_cast<int>(extent.cx) + 2 * kTabPadding));
    total += widths.back();
  }
  SelectObject(dc, oldFont);
  ReleaseDC(sheet, dc);
  const int room = panel.right - panel.left - 4;
  const int height = tm.tmHeight + 2 * 3;
  int x = panel.left + 2;
  for (int& w : widths) {
    if (total > room && total > 0) w = std::max(1, MulDiv(w, room, total));
    tabs.push_back(RECT{x, panel.top - height, x + w, panel.top});
    x += w;
  }
  return tabs;
}

// One tab: light top and left, dark right, its corners cut; the current one
// two pixels taller and wider, standing on the panel with no line under it.
void DrawTab(HDC dc, RECT r, const WString& title, bool current) {
  if (current) {
    r.left -= 2;
    r.right += 2;
    r.top -= 2;
    r.bottom += 1;
  }
  const RECT face{r.left + 1, r.top + 1, r.right - 2, r.bottom};
  FillRect(dc, &face, GetSysColorBrush(COLOR_3DFACE));
  const HBRUSH light = GetSysColorBrush(COLOR_3DHIGHLIGHT);
  const HBRUSH shadow = GetSysColorBrush(COLOR_3DSHADOW);
  const HBRUSH dark = GetSysColorBrush(COLOR_3DDKSHADOW);
  const RECT top{r.left + 2, r.top, r.right - 2, r.top + 1};
  const RECT left{r.left, r.top + 2, r.left + 1, r.bottom};
  const RECT corner{r.left + 1, r.top + 1, r.left + 2, r.top + 2};
  const RECT inner{r.right - 2, r.top + 1, r.right - 1, r.bottom};
  const RECT outer{r.right - 1, r.top + 2, r.right, r.bottom};
  FillRect(dc, &top, light);
  FillRect(dc, &left, light);
  FillRect(dc, &corner, light);
  FillRect(dc, &inner, shadow);
  FillRect(dc, &outer, dark);
  RECT text{r.left + kTabPadding / 2, r.top + 1, r.right - kTabPadding / 2, r.bottom - (current ? 1 : 0)};
  const int oldMode = SetBkMode(dc, TRANSPARENT);
  const COLORREF oldColor = SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  DrawTextW(dc, title.c_str(), static_cast<int>(title.size()), &text,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
  SetTextColor(dc, oldColor);
  SetBkMode(dc, oldMode);
}

// The panel's raised frame and the tabs on it, the current one last.
void PaintTabs(HWND sheet, const SheetState& s) {
  PAINTSTRUCT ps{};
  HDC dc = BeginPaint(sheet, &ps);
  if (dc == nullptr) {
    EndPaint(sheet, &ps);
    return;
  }
  const RECT panel = PanelRect(sheet);
  if (panel.right > panel.left && panel.bottom > panel.top) {
    const HBRUSH light = GetSysColorBrush(COLOR_3DHIGHLIGHT);
    const RECT top{panel.left, panel.top, panel.right - 1, panel.top + 1};
    const RECT left{panel.left, panel.top, panel.left + 1, panel.bottom - 1};
    FillRect(dc, &top, light);
    FillRect(dc, &left, light);
    const RECT innerBottom{panel.left + 1, panel.bottom - 2, panel.right - 1, panel.bottom - 1};
    const RECT innerRight{panel.right - 2, panel.top + 1, panel.right - 1, panel.bottom - 1};
    FillRect(dc, &innerBottom, GetSysColorBrush(COLOR_3DSHADOW));
    FillRect(dc, &innerRight, GetSysColorBrush(COLOR_3DSHADOW));
    const RECT bottom{panel.left, panel.bottom - 1, panel.right, panel.bottom};
    const RECT right{panel.right - 1, panel.top, panel.right, panel.bottom};
    FillRect(dc, &bottom, GetSysColorBrush(COLOR_3DDKSHADOW));
    FillRect(dc, &right, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  const HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageW(sheet, WM_GETFONT, 0, 0)));
  const std::vector<RECT> tabs = TabRects(sheet, s);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (static_cast<int>(i) != s.current) DrawTab(dc, tabs[i], s.pages[i].title, false);
  }
  if (s.current >= 0 && s.current < static_cast<int>(tabs.size()))
    DrawTab(dc, tabs[static_cast<std::size_t>(s.current)], s.pages[static_cast<std::size_t>(s.current)].title,
            true);
  SelectObject(dc, oldFont);
  EndPaint(sheet, &ps);
}

// The page whose tab holds client point `at`; -1 for none.
int TabAt(HWND sheet, const SheetState& s, POINT at) {
  const std::vector<RECT> tabs = TabRects(sheet, s);
  for (std::size_t i = 0; i < tabs.size(); ++i) {
    if (PtInRect(&tabs[i], at)) return static_cast<int>(i);
  }
  return -1;
}

// Creates the page's dialog the first time it is shown.
HWND EnsurePage(HWND sheet, SheetState& s, int index) {
  PageSlot& slot = s.pages[index];
  if (slot.window != nullptr || slot.failed) return slot.window;
  PROPSHEETPAGEW* record = slot.page->Record();
  if ((record->dwFlags & PSP_USECALLBACK) != 0 && record->pfnCallback != nullptr &&
      record->pfnCallback(nullptr, PSPCB_CREATE, record) == 0) {
    slot.failed = true;
    return nullptr;
  }
  std::optional<std::vector<BYTE>> read = PageTemplateBytes(*record);
  if (!read) {
    slot.failed = true;
    return nullptr;
  }
  std::vector<BYTE>& bytes = *read;
  MakeChildTemplate(bytes);
  // A page made from a resource keeps its id, as a dialog does.
  const UINT templateId = (record->dwFlags & PSP_DLGINDIRECT) == 0 && IS_INTRESOURCE(record->pszTemplate)
                              ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(record->pszTemplate))
                              : 0;
  HWND page = user::CreateDialogFromTemplate(record->hInstance, bytes.data(), bytes.size(), sheet,
                                             record->pfnDlgProc, reinterpret_cast<LPARAM>(record), templateId);
  if (page == nullptr) {
    slot.failed = true;
    return nullptr;
  }
  const RECT area = PageArea(sheet);
  SetWindowPos(page, HWND_TOP, area.left, area.top, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  slot.window = page;
  // The frame was sized for the templates before it was shown; a page that
  // made itself bigger while it was set up still gets its room.
  RECT made{};
  GetWindowRect(page, &made);
  FitFrame(sheet, SIZE{made.right - made.left, made.bottom - made.top});
  return page;
}

// Shows page `index` and tells it so.
bool Activate(HWND sheet, SheetState& s, int index) {
  HWND page = EnsurePage(sheet, s, index);
  if (page == nullptr) return false;
  if (s.current >= 0 && s.current != index && s.pages[s.current].window != nullptr) {
    ShowWindow(s.pages[s.current].window, SW_HIDE);
  }
  s.current = index;
  NotifyPage(sheet, page, PSN_SETACTIVE, 0);
  if (IsWindow(page)) ShowWindow(page, SW_SHOW);
  // The tabs show the new current one; the frame and pages paint again.
  InvalidateRect(sheet, nullptr, TRUE);
  return true;
}

// Leaves the current page for `index`; the page may refuse.
bool ChangePage(HWND sheet, SheetState& s, int index) {
  // An ended sheet is gone for its pages: nothing reaches them any more.
  if (s.ended) return false;
  if (index < 0 || index >= static_cast<int>(s.pages.size())) return false;
  if (index == s.current) return true;
  if (s.current >= 0 && s.pages[s.current].window != nullptr &&
      NotifyPage(sheet, s.pages[s.current].window, PSN_KILLACTIVE, 0) != 0) {
    return false;
  }
  if (Activate(sheet, s, index)) return true;
  // A page that cannot be made leaves the old one in place.
  if (s.current >= 0) Activate(sheet, s, s.current);
  return false;
}

// Ctrl+Tab (Ctrl+PgDn) moves to the next page, Ctrl+Shift+Tab (Ctrl+PgUp)
// to the previous one, round the ends; true when `msg` was one of them.
bool TabKey(HWND sheet, const MSG& msg) {
  if (msg.message != WM_KEYDOWN || (GetKeyState(VK_CONTROL) & 0x8000) == 0) return false;
  if (msg.wParam != VK_TAB && msg.wParam != VK_NEXT && msg.wParam != VK_PRIOR) return false;
  SheetState* s = SheetOf(sheet);
  if (s == nullptr || s->ended || s->pages.empty()) return false;
  const bool back = msg.wParam == VK_PRIOR || (msg.wParam == VK_TAB && (GetKeyState(VK_SHIFT) & 0x8000) != 0);
  const int n = static_cast<int>(s->pages.size());
  const int from = std::max(s->current, 0);
  ChangePage(sheet, *s, (from + (back ? n - 1 : 1)) % n);
  return true;
}

void UpdateApplyButton(HWND sheet, const SheetState& s) {
  HWND apply = GetDlgItem(sheet, IDC_APPLYNOW);
  if (apply == nullptr) return;
  bool any = false;
  for (const PageSlot& p : s.pages) any = any || p.changed;
  EnableWindow(apply, any ? TRUE : FALSE);
}

void End(SheetState& s, INT_PTR result) {
  s.ended = true;
  s.result = result;
}

// OK (closing) or Apply: the current page is left, then every page made so
// far applies. A page that refuses keeps the sheet open on the current page
// (PSNRET_INVALID_NOCHANGEPAGE) or on itself (PSNRET_INVALID).
bool Apply(HWND sheet, SheetState& s, bool closing) {
  // Windows closes the frame once OK went through; a button that still
  // reaches it must not apply again, nor turn the accepted OK into Cancel.
  if (s.ended) return false;
  if (s.current >= 0 && s.pages[s.current].window != nullptr &&
      NotifyPage(sheet, s.pages[s.current].window, PSN_KILLACTIVE, 0) != 0) {
    return false;
  }
  for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
    HWND page = s.pages[i].window;
    if (page == nullptr) continue;
    const LRESULT answer = NotifyPage(sheet, page, PSN_APPLY, closing ? TRUE : FALSE);
    if (answer == PSNRET_INVALID || answer == PSNRET_INVALID_NOCHANGEPAGE) {
      const int show = answer == PSNRET_INVALID ? i : s.current;
      Activate(sheet, s, show >= 0 ? show : i);
      return false;
    }
  }
  for (PageSlot& p : s.pages) p.changed = false;
  UpdateApplyButton(sheet, s);
  if (closing) {
    End(s, 1 | s.restartFlags);
  } else if (s.current >= 0) {
    // The page was left for the apply; it is the active one again.
    Activate(sheet, s, s.current);
  }
  return true;
}

bool Cancel(HWND sheet, SheetState& s) {
  if (s.ended) return false;
  if (s.current >= 0 && s.pages[s.current].window != nullptr &&
      NotifyPage(sheet, s.pages[s.current].window, PSN_QUERYCANCEL, 0) != 0) {
    return false;
  }
  for (const PageSlot& p : s.pages) {
    if (p.window != nullptr) NotifyPage(sheet, p.window, PSN_RESET, FALSE);
  }
  End(s, 0);
  return true;
}

int IndexOfWindow(const SheetState& s, HWND page) {
  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    if (s.pages[i].window == page && page != nullptr) return static_cast<int>(i);
  }
  return -1;
}

int IndexOfHandle(const SheetState& s, HPROPSHEETPAGE page) {
  for (std::size_t i = 0; i < s.pages.size(); ++i) {
    if (s.pages[i].handle == page && page != nullptr) return static_cast<int>(i);
  }
  return -1;
}

INT_PTR Answer(HWND sheet, LRESULT result) {
  SetWindowLongPtrW(sheet, DWLP_MSGRESULT, result);
  return TRUE;
}

INT_PTR CALLBACK SheetProc(HWND sheet, UINT message, WPARAM wParam, LPARAM lParam) {
  SheetState* s = SheetOf(sheet);
  if (s == nullptr) return FALSE;
  switch (message) {
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          Apply(sheet, *s, true);
          return TRUE;
        case IDCANCEL:
          Cancel(sheet, *s);
          return TRUE;
        case IDC_APPLYNOW:
          Apply(sheet, *s, false);
          return TRUE;
        case IDHELP:
          if (s->current >= 0 && s->pages[s->current].window != nullptr) {
            NotifyPage(sheet, s->pages[s->current].window, PSN_HELP, 0);
          }
          return TRUE;
      }
      return FALSE;
    case WM_CLOSE:
      Cancel(sheet, *s);
      return TRUE;
    case WM_PAINT:
      PaintTabs(sheet, *s);
      return TRUE;
    case WM_LBUTTONDOWN: {
      const int tab = TabAt(sheet, *s, POINT{static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam))});
      if (tab >= 0) ChangePage(sheet, *s, tab);
      return TRUE;
    }
    case PSM_CHANGED: {
      const int i = IndexOfWindow(*s, reinterpret_cast<HWND>(wParam));
      s->changeNotices.push_back(reinterpret_cast<HWND>(wParam));
      if (i >= 0) s->pages[i].changed = true;
      UpdateApplyButton(sheet, *s);
      return Answer(sheet, TRUE);
    }
    case PSM_UNCHANGED: {
      const int i = IndexOfWindow(*s, reinterpret_cast<HWND>(wParam));
      if (i >= 0) s->pages[i].changed = false;
      UpdateApplyButton(sheet, *s);
      return Answer(sheet, TRUE);
    }
    case PSM_SETCURSEL: {
      const int i = lParam != 0 ? IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam))
                                : static_cast<int>(wParam);
      return Answer(sheet, ChangePage(sheet, *s, i) ? TRUE : FALSE);
    }
    case PSM_PRESSBUTTON:
      switch (wParam) {
        case PSBTN_OK:
          Apply(sheet, *s, true);
          break;
        case PSBTN_CANCEL:
          Cancel(sheet, *s);
          break;
        case PSBTN_APPLYNOW:
          Apply(sheet, *s, false);
          break;
      }
      return Answer(sheet, TRUE);
    case PSM_APPLY:
      return Answer(sheet, Apply(sheet, *s, false) ? TRUE : FALSE);
    case PSM_GETCURRENTPAGEHWND:
      return Answer(sheet,
                    reinterpret_cast<LRESULT>(s->current >= 0 ? s->pages[s->current].window : nullptr));
    case PSM_INDEXTOHWND:
      return Answer(sheet, wParam < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wParam].window) : 0);
    case PSM_HWNDTOINDEX:
      return Answer(sheet, IndexOfWindow(*s, reinterpret_cast<HWND>(wParam)));
    case PSM_INDEXTOPAGE:
      return Answer(sheet, wParam < s->pages.size() ? reinterpret_cast<LRESULT>(s->pages[wParam].handle) : 0);
    case PSM_PAGETOINDEX:
      return Answer(sheet, IndexOfHandle(*s, reinterpret_cast<HPROPSHEETPAGE>(lParam)));
    case PSM_GETTABCONTROL:
      return Answer(sheet, 0);
    case PSM_QUERYSIBLINGS:
      for (const PageSlot& p : s->pages) {
        if (p.window == nullptr) continue;
        const LRESULT r = SendMessageW(p.window, PSM_QUERYSIBLINGS, wParam, lParam);
        if (r != 0) return Answer(sheet, r);
      }
      return Answer(sheet, 0);
    case PSM_RESTARTWINDOWS:
      s->restartFlags |= ID_PSRESTARTWINDOWS;
      return Answer(sheet, 0);
    case PSM_REBOOTSYSTEM:
      s->restartFlags |= ID_PSREBOOTSYSTEM;
      return Answer(sheet, 0);
    case PSM_CANCELTOCLOSE:
      EnableWindow(GetDlgItem(sheet, IDCANCEL), FALSE);
      return Answer(sheet, 0);
    case PSM_GETRESULT:
      return Answer(sheet, s->ended ? s->result : -1);
  }
  return FALSE;
}

// ---- The frame's template --------------------------------------------------------

void PutWord(std::vector<BYTE>& b, WORD w) {
  b.push_back(static_cast<BYTE>(w & 0xFF));
  b.push_back(static_cast<BYTE>(w >> 8));
}
void PutDword(std::vector<BYTE>& b, DWORD d) {
  PutWord(b, static_cast<WORD>(d & 0xFFFF));
  PutWord(b, static_cast<WORD>(d >> 16));
}
void PutText(std::vector<BYTE>& b, const WString& text) {
  for (WCHAR c : text) PutWord(b, static_cast<WORD>(c));
  PutWord(b, 0);
}
void AlignDword(std::vector<BYTE>& b) {
  while (b.size() % 4 != 0) b.push_back(0);
}

void PutButton(std::vector<BYTE>& b, WORD id, const WString& text, bool isDefault) {
  AlignDword(b);
  PutDword(b, WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON));
  PutDword(b, 0);
  for (int i = 0; i < 4; ++i)
    PutWord(b, static_cast<WORD>(i < 2 ? 0 : (i == 2 ? kButtonWidth : kButtonHeight)));
  PutWord(b, id);
  PutWord(b, 0xFFFF);
  PutWord(b, 0x0080);  // Button
  PutText(b, text);
  PutWord(b, 0);  // no creation data
}

// A DIALOG template for the frame: caption, font, and the buttons the flags
// ask for. It takes the size of the largest page once it holds them.
std::vector<BYTE> FrameTemplate(const WString& caption, bool applyButton, bool helpButton) {
  std::vector<BYTE> b;
  const WORD count = static_cast<WORD>(2 + (applyButton ? 1 : 0) + (helpButton ? 1 : 0));
  PutDword(b, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_3DLOOK);
  PutDword(b, WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT);
  PutWord(b, count);
  PutWord(b, 0);
  PutWord(b, 0);
  PutWord(b, kMargin * 2 + kButtonWidth * 4);
  PutWord(b, kMargin * 3 + kTabHeight + kButtonHeight);
  PutWord(b, 0);  // no menu
  PutWord(b, 0);  // the dialog class
  PutText(b, caption);
  PutWord(b, 8);
  PutText(b, u"MS Shell Dlg");
  PutButton(b, IDOK, u"OK", true);
  PutButton(b, IDCANCEL, u"Cancel", false);
  if (applyButton) PutButton(b, IDC_APPLYNOW, u"&Apply", false);
  if (helpButton) PutButton(b, IDHELP, u"Help", false);
  return b;
}

// ---- PropertySheetW -------------------------------------------------------------

struct PageList {
  std::vector<HPROPSHEETPAGE> pages;
  bool ok = true;
};

// The caller's pages as handles: given as handles, or made here from an
// array of records, each as long as its own dwSize says.
PageList CollectPages(const PROPSHEETHEADERW& h) {
  PageList list;
  if ((h.dwFlags & PSH_PROPSHEETPAGE) != 0) {
    const BYTE* at = reinterpret_cast<const BYTE*>(h.ppsp);
    for (UINT i = 0; i < h.nPages && at != nullptr; ++i) {
      const auto* record = reinterpret_cast<const PROPSHEETPAGEW*>(at);
      HPROPSHEETPAGE page = CreatePropertySheetPageW(record);
      if (page == nullptr) {
        list.ok = false;
        break;
      }
      list.pages.push_back(page);
      at += record->dwSize;
    }
  } else {
    for (UINT i = 0; i < h.nPages && h.phpage != nullptr; ++i) {
      if (!LookupPage(h.phpage[i])) {
        list.ok = false;
        break;
      }
      list.pages.push_back(h.phpage[i]);
    }
  }
  return list;
}

void DestroyPages(const std::vector<HPROPSHEETPAGE>& pages) {
  for (HPROPSHEETPAGE p : pages) DestroyPropertySheetPage(p);
}

INT_PTR RunPropertySheet(const PROPSHEETHEADERW* h) {
  if (h == nullptr || h->dwSize < PROPSHEETHEADERW_V1_SIZE || h->nPages == 0 || h->nPages > kMaxPages ||
      (h->dwFlags & PSH_PROPSHEETPAGE ? h->ppsp == nullptr : h->phpage == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if ((h->dwFlags & (PSH_WIZARD | PSH_MODELESS)) != 0) {
    // Wizards and modeless sheets are not part of the layer; nothing in the
    // package shows one.
    SetLastError(ERROR_NOT_SUPPORTED);
    return -1;
  }
  PageList list = CollectPages(*h);
  if (!list.ok) {
    DestroyPages(list.pages);
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  HWND owner = h->hwndParent;
  if (owner != nullptr && !IsWindow(owner)) {
    DestroyPages(list.pages);
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return -1;
  }
  // A sheet opened from a control belongs to the control's top-level window.
  if (owner != nullptr) owner = GetAncestor(owner, GA_ROOT);

  auto state = std::make_unique<SheetState>();
  SheetState& s = *state;
  s.flags = h->dwFlags;
  s.owner = owner;
  s.instance = h->hInstance;
  s.caption = TextOrResource(h->hInstance, h->pszCaption);
  if ((h->dwFlags & PSH_PROPTITLE) != 0) s.caption += u" Properties";
  bool helpButton = (h->dwFlags & PSH_HASHELP) != 0;
  for (HPROPSHEETPAGE p : list.pages) {
    PageSlot slot;
    slot.handle = p;
    slot.page = LookupPage(p);
    slot.title = PageTitle(*slot.page->Record());
    helpButton = helpButton || (slot.page->Record()->dwFlags & PSP_HASHELP) != 0;
    s.pages.push_back(std::move(slot));
  }
  int start = 0;
  if ((h->dwFlags & PSH_USEPSTARTPAGE) != 0) {
    const WString wanted = TextOrResource(h->hInstance, h->pStartPage);
    for (std::size_t i = 0; i < s.pages.size(); ++i) {
      if (s.pages[i].title == wanted) start = static_cast<int>(i);
    }
  } else if (h->nStartPage < s.pages.size()) {
    start = static_cast<int>(h->nStartPage);
  }

  std::vector<BYTE> frameTemplate = FrameTemplate(s.caption, (h->dwFlags & PSH_NOAPPLYNOW) == 0, helpButton);
  if ((h->dwFlags & PSH_USECALLBACK) != 0 && h->pfnCallback != nullptr) {
    h->pfnCallback(nullptr, PSCB_PRECREATE, reinterpret_cast<LPARAM>(frameTemplate.data()));
  }
  HWND sheet = CreateDialogIndirectParamW(
      h->hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(frameTemplate.data()), owner, &SheetProc, 0);
  if (sheet == nullptr) {
    DestroyPages(list.pages);
    return -1;
  }
  user::SetWindowExtension(sheet, std::move(state));
  user::SetDialogKeyFilter(sheet, [sheet](const MSG& msg) { return TabKey(sheet, msg); });
  UpdateApplyButton(sheet, s);
  // The frame takes the size of its largest page before it is shown, so that
  // it keeps its size while pages are made as their tabs are first opened.
  SIZE largest{0, 0};
  for (const PageSlot& slot : s.pages) {
    const std::optional<SIZE> size = PageSize(*slot.page->Record());
    if (!size) continue;
    largest.cx = std::max(largest.cx, size->cx);
    largest.cy = std::max(largest.cy, size->cy);
  }
  FitFrame(sheet, largest);
  if ((h->dwFlags & PSH_USECALLBACK) != 0 && h->pfnCallback != nullptr) {
    h->pfnCallback(sheet, PSCB_INITIALIZED, 0);
  }

  INT_PTR result = -1;
  if (Activate(sheet, s, start) || [&] {
        // The start page cannot be made: the next one that can is shown.
        for (int i = 0; i < static_cast<int>(s.pages.size()); ++i) {
          if (Activate(sheet, s, i)) return true;
        }
        return false;
      }()) {
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    ShowWindow(sheet, SW_SHOWNORMAL);
    user::ModalIdentity identity;
    identity.kind = "property sheet";
    identity.title = s.caption;
    user::RunModalScript(
        sheet, identity,
        [sheet] { return !IsWindow(sheet) || SheetOf(sheet) == nullptr || SheetOf(sheet)->ended; },
        [sheet] {
          // A sheet nobody closes ends as Cancel does, whatever its pages say.
          SheetState* st = SheetOf(sheet);
          for (const PageSlot& p : st->pages) {
            if (p.window != nullptr) NotifyPage(sheet, p.window, PSN_RESET, FALSE);
          }
          End(*st, 0);
        });
    if (SheetState* st = SheetOf(sheet); st != nullptr) result = st->result;
    if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  }
  std::vector<HPROPSHEETPAGE> handles;
  for (const PageSlot& p : s.pages) handles.push_back(p.handle);
  if (IsWindow(sheet)) DestroyWindow(sheet);
  DestroyPages(handles);
  return result;
}

}  // namespace
}  // namespace platform::comctl

extern "C" INT_PTR WINAPI PropertySheetW(LPCPROPSHEETHEADERW lppsph) {
  return platform::comctl::RunPropertySheet(lppsph);
}

namespace platform::testing {

using platform::comctl::SheetState;
using platform::comctl::SheetOf;

bool ClickSheetTab(HWND sheet, int index) {
  SheetState* s = SheetOf(sheet);
  if (s == nullptr || s->ended || !IsWindowVisible(sheet) || !IsWindowEnabled(sheet)) return false;
  if (index < 0 || index >= static_cast<int>(s->pages.size())) return false;
  // A press and release in the middle of the tab, as a person's click.
  const std::vector<RECT> tabs = platform::comctl::TabRects(sheet, *s);
  if (static_cast<std::size_t>(index) >= tabs.size()) return false;
  const RECT& tab = tabs[static_cast<std::size_t>(index)];
  const LPARAM at = MAKELPARAM((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
  SendMessageW(sheet, WM_LBUTTONDOWN, MK_LBUTTON, at);
  if (IsWindow(sheet)) SendMessageW(sheet, WM_LBUTTONUP, 0, at);
  PumpMessages();
  return true;
}

bool ClickSheetButton(HWND sheet, SheetButton button) {
  const int id = button == SheetButton::kOk ? IDOK : button == SheetButton::kCancel ? IDCANCEL : IDC_APPLYNOW;
  const SheetState* s = SheetOf(sheet);
  if (s == nullptr || s->ended) return false;
  return ClickDlgItem(sheet, id);
}

std::optional<PropertySheetState> ReadPropertySheet(HWND sheet) {
  SheetState* s = SheetOf(sheet);
  if (s == nullptr) return std::nullopt;
  PropertySheetState out;
  out.caption = s->caption;
  out.owner = s->owner;
  out.flags = s->flags;
  out.currentPage = s->current;
  const std::vector<RECT> tabs = platform::comctl::TabRects(sheet, *s);
  for (std::size_t i = 0; i < s->pages.size(); ++i) {
    const auto& p = s->pages[i];
    out.pages.push_back(SheetPageState{p.title, p.window, p.changed, i < tabs.size() ? tabs[i] : RECT{}});
  }
  HWND apply = GetDlgItem(sheet, IDC_APPLYNOW);
  out.applyEnabled = apply != nullptr && IsWindowEnabled(apply);
  out.changeNotices = s->changeNotices;
  out.ended = s->ended;
  return out;
}

}  // namespace platform::testing
