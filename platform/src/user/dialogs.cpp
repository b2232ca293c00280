// The dialog manager: dialogs made from templates (resources or memory),
// modal dialogs driven by the test's scripts, the default dialog procedure,
// dialog keyboard handling and the GetDlgItem family.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <limits>

#include "../failure_injection.h"
#include "../kernel/text.h"
#include "dialog_state.h"
#include "dialog_template.h"
#include "dialog_units.h"
#include "painting_internal.h"
#include "thread_state.h"
#include "window_table.h"

namespace platform::user {
namespace {

// Makes dialogs from templates, runs modal ones and supplies their default behaviour. The creation
// functions lead to CreateFromTemplate, which parses the bytes, makes the window and its controls
// and sends WM_INITDIALOG; RunModal adds the disabled owner, the script and the result.
// DialogState links the parts: creation fills it, DefDlgProcW calls the procedure kept there and
// remembers the focus in it, and EndDialog sets the flag and result that RunModal reads.
// IsDialogMessageW turns keys into focus moves and commands. A dialog procedure can destroy its
// window, so the state must be checked again after calling it.
const SystemClassRegistrar dialogClass{
    {TEXT("#32770"), DefDlgProcW, CS_DBLCLKS | CS_SAVEBITS, DLGWINDOWEXTRA, 0}};

// A string argument of CreateWindowExW for a template name: text, or the
// {0xFFFF, ordinal} pair a control reads itself (an icon of a static).
struct NameArgument {
  std::basic_string<WCHAR> storage;
  LPCWSTR get() const { return storage.empty() ? nullptr : storage.c_str(); }
};

// An absent name becomes a null pointer through NameArgument::get. Ordinal 101 becomes the two
// characters 0xFFFF and 101, the form StaticProc looks for in its creation name. The result owns
// the characters, so it must outlive the CreateWindowExW call that uses them.
NameArgument TitleArgument(const TemplateName& name) {
  NameArgument a;
  if (!name.present) {
    a.storage.clear();
  } else if (name.isOrdinal) {
    a.storage = {static_cast<WCHAR>(0xFFFF), static_cast<WCHAR>(name.ordinal)};
  } else {
    a.storage = name.text;
  }
  return a;
}

// Returns the finished dialog, or null when the template is bad, a window cannot be made or the
// dialog was destroyed on the way. The order matters: the font comes first because its units size
// everything, then the window, its state, the controls, WM_INITDIALOG, the focus and last the
// showing.
HWND CreateFromTemplate(HINSTANCE instance, const BYTE* data, std::size_t size, HWND owner, DLGPROC proc,
                        LPARAM param, UINT templateId, bool modal) {
  if (ShouldFail("CreateDialogIndirectParamW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const std::optional<DialogTemplate> parsed = ParseDialogTemplate(data, size);
  if (!parsed) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  const DialogTemplate& t = *parsed;

  DialogFont font = MakeDialogFont(t);
  const SIZE units = font.baseUnits;

  DWORD style = t.style;
  DWORD exStyle = t.exStyle;
  if ((style & DS_MODALFRAME) != 0) exStyle |= WS_EX_DLGMODALFRAME;
  if ((style & DS_CONTROL) != 0) {
    // A dialog inside another (a property page) is a control parent without
    // a frame of its own.
    style &= ~(WS_CAPTION | WS_SYSMENU);
    exStyle |= WS_EX_CONTROLPARENT;
  }
  const bool visible = (style & WS_VISIBLE) != 0;
  // The window is made hidden and shown at the end, so that nobody sees it before its controls
  // exist and WM_INITDIALOG has run.
  style &= ~WS_VISIBLE;

  RECT r{0, 0, MapX(t.cx, units), MapY(t.cy, units)};
  // The template gives the client size; this grows the rectangle by the frame and caption. Its
  // left and top can become negative, so the code below takes differences and not r.right alone.
  AdjustWindowRectEx(&r, style, FALSE, exStyle);
  int x = MapX(t.x, units);
  int y = MapY(t.y, units);
  // A child's position is already relative to its parent's client area and is used as it is; the
  // others need screen coordinates.
  if ((style & WS_CHILD) == 0) {
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    if ((style & (DS_CENTER | DS_CENTERMOUSE)) != 0) {
      RECT around{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
      if (owner != nullptr) GetWindowRect(owner, &around);
      // For an owner from 100 to 500 across and a dialog 200 wide, x is 100 + (400 - 200) / 2 =
      // 200. Without an owner the dialog is centred on the screen.
      x = around.left + (around.right - around.left - width) / 2;
      y = around.top + (around.bottom - around.top - height) / 2;
    } else if ((style & DS_ABSALIGN) == 0 && owner != nullptr) {
      // The template's position counts from the owner's client corner, so that corner is added in
      // screen coordinates.
      POINT origin{0, 0};
      ClientToScreen(owner, &origin);
      x += origin.x;
      y += origin.y;
    }
  }

  std::basic_string<WCHAR> className = TEXT("#32770");
  if (t.className.present) {
    className = t.className.isOrdinal ? ClassNameForOrdinal(t.className.ordinal) : t.className.text;
  }
  const NameArgument title = TitleArgument(t.title);
  HWND dialog = CreateWindowExW(exStyle, className.c_str(), title.get(), style, x, y, r.right - r.left,
                                r.bottom - r.top, owner, nullptr, instance, reinterpret_cast<LPVOID>(param));
  if (dialog == nullptr) {
    FreeDialogFont(font);
    return nullptr;
  }
  DialogState* d = DialogOf(dialog);
  if (d == nullptr) {
    // A template class without the dialog manager's room.
    DestroyWindow(dialog);
    FreeDialogFont(font);
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // DefDlgProcW calls a procedure once this is set; messages sent during CreateWindowExW above get
  // the default handling. From here the state also holds the font, which WM_NCDESTROY deletes, so
  // the later exits do not free it themselves.
  d->proc = proc;
  d->font = font.font;
  d->ownsFont = font.owned;
  d->baseUnits = units;
  d->templateId = templateId;
  d->modal = modal;
  if (d->font != nullptr) SendMessageW(dialog, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);

  for (const DialogItemTemplate& item : t.items) {
    // Code run while the last control was made may have destroyed the dialog, and `d` and the
    // parent handle with it.
    if (!IsWindow(dialog)) return nullptr;
    std::basic_string<WCHAR> itemClass =
        item.className.isOrdinal ? ClassNameForOrdinal(item.className.ordinal) : item.className.text;
    const NameArgument itemTitle = TitleArgument(item.title);
    HWND control = nullptr;
    if (!itemClass.empty()) {
      // The pointer leads into the parsed template, which goes away when this function returns, so
      // a control that needs the data later has to copy it.
      LPVOID creation = item.creationData.empty() ? nullptr : const_cast<BYTE*>(item.creationData.data());
      // A DIALOGEX id is 32 bits wide and keeps its sign: 0xFFFFFFFF becomes -1. A DIALOG id of
      // 0xFFFF stays 65535.
      const INT_PTR id =
          t.extended ? static_cast<INT_PTR>(static_cast<int>(item.id)) : static_cast<INT_PTR>(item.id);
      // Dialogs have the 3-D look: a control's plain border becomes the
      // sunken client edge.
      DWORD itemStyle = item.style | WS_CHILD;
      DWORD itemExStyle = item.exStyle | WS_EX_NOPARENTNOTIFY;
      // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so the masked value equals WS_BORDER
      // just for a control with a border and no caption.
      if ((itemStyle & WS_CAPTION) == WS_BORDER) {
        itemStyle &= ~static_cast<DWORD>(WS_BORDER);
        itemExStyle |= WS_EX_CLIENTEDGE;
      }
      control = CreateWindowExW(itemExStyle, itemClass.c_str(), itemTitle.get(), itemStyle,
                                MapX(item.x, units), MapY(item.y, units),
                                MapX(item.cx, units), MapY(item.cy, units), dialog,
                                reinterpret_cast<HMENU>(id), instance, creation);
    } else {
      SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    }
    if (control == nullptr) {
      if ((t.style & DS_NOFAILCREATE) != 0) continue;
      // Nothing of a dialog that cannot be made stays behind.
      const DWORD error = GetLastError();
      // The error is saved before this call, since destroying the window can change the thread's
      // last error.
      DestroyWindow(dialog);
      SetLastError(error != 0 ? error : ERROR_CANNOT_FIND_WND_CLASS);
      return nullptr;
    }
    if (d->font != nullptr) SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(d->font), FALSE);
  }
  if (!IsWindow(dialog)) return nullptr;

  // The first tab stop is found before WM_INITDIALOG because the message carries it in wParam. It
  // is also remembered, so that activating the dialog later has a place to put the focus.
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  d->savedFocus = first;
  const LRESULT init = SendMessageW(dialog, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dialog)) return nullptr;
  // A nonzero answer asks for the default focus. The tab stop is looked up again, because the
  // procedure may have hidden or disabled the first one. After a zero answer the focus stays where
  // the procedure put it; a DS_CONTROL dialog takes the focus just when its template is visible.
  if (init != 0 && ((t.style & DS_CONTROL) == 0 || visible)) {
    HWND focus = GetNextDlgTabItem(dialog, nullptr, FALSE);
    d->savedFocus = focus;
    if (focus != nullptr && !d->ended) SetFocus(focus);
  }
  // A procedure that called EndDialog in WM_INITDIALOG must not see its dialog appear, and one
  // that has already shown it needs no second call.
  if (visible && !d->ended && (GetWindowLongW(dialog, GWL_STYLE) & WS_VISIBLE) == 0) {
    ShowWindow(dialog, SW_SHOWNORMAL);
  }
  return IsWindow(dialog) ? dialog : nullptr;
}

// The bytes of a dialog template resource, copied out of the module.
bool LoadTemplate(HINSTANCE instance, LPCWSTR name, std::vector<BYTE>* out) {
  HRSRC info = FindResourceW(instance, name, RT_DIALOG);
  if (info == nullptr) return false;
  HGLOBAL handle = LoadResource(instance, info);
  const DWORD size = SizeofResource(instance, info);
  const void* bytes = handle != nullptr ? LockResource(handle) : nullptr;
  if (bytes == nullptr) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return false;
  }
  const auto* p = static_cast<const BYTE*>(bytes);
  out->assign(p, p + size);
  return true;
}

// MAKEINTRESOURCE(101) gives 101; a name given as text gives 0.
UINT TemplateIdOf(LPCWSTR name) {
  return IS_INTRESOURCE(name) ? static_cast<UINT>(reinterpret_cast<ULONG_PTR>(name)) : 0;
}

// How big the template is: the bytes a caller hands to the indirect
// functions carry no size, so the reader is given what a template at most
// holds and stops at its end.
constexpr std::size_t kMaxTemplateBytes = 1u << 20;

// Returns what EndDialog was given, or -1 when no dialog was made. The dialog is destroyed here
// and not in EndDialog, because its result lives in the window's state.
INT_PTR RunModal(HINSTANCE instance, const BYTE* data, std::size_t size, HWND owner, DLGPROC proc,
                 LPARAM param, UINT templateId) {
  if (owner != nullptr) {
    if (!IsWindow(owner)) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return -1;
    }
    // A modal dialog blocks the whole top-level window, so a child given as owner is replaced by
    // its root.
    owner = GetAncestor(owner, GA_ROOT);
  }
  HWND dialog = CreateFromTemplate(instance, data, size, owner, proc, param, templateId, true);
  if (dialog == nullptr) return -1;
  DialogState* d = DialogOf(dialog);
  // Remembered so that an owner already disabled is neither disabled here nor enabled by the code
  // below.
  const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
  // EndDialog may have been called during WM_INITDIALOG; then there is nothing to show or to run.
  if (!d->ended) {
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    if (!IsWindowVisible(dialog)) ShowWindow(dialog, SW_SHOWNORMAL);
    ModalIdentity identity;
    identity.kind = "dialog";
    identity.templateId = templateId;
    identity.title = StoredWindowText(dialog);
    // The first callback tells the script runner that the dialog is over, ended or gone; the
    // window is tested first, since a destroyed one has no state to read. The second ends the
    // dialog as a cancel.
    RunModalScript(
        dialog, identity, [dialog] { return !IsWindow(dialog) || DialogOf(dialog)->ended; },
        [dialog] { EndDialog(dialog, IDCANCEL); });
  }
  // This value stands when the window was destroyed without EndDialog, as no state is left to read
  // a result from.
  INT_PTR result = IDCANCEL;
  if (IsWindow(dialog)) result = DialogOf(dialog)->result;
  // EndDialog has normally enabled the owner by now; this covers a dialog destroyed directly. It
  // comes before DestroyWindow so that the activation can go back to the owner.
  if (ownerWasEnabled && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) DestroyWindow(dialog);
  return result;
}

// A control's own style decides, so that a dialog not shown yet already has
// its first tab stop.
bool IsTabCandidate(HWND h) {
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  return (style & WS_TABSTOP) != 0 && (style & WS_DISABLED) == 0 && (style & WS_VISIBLE) != 0;
}

// The dialog's controls in tab order: z-order, stepping into child dialogs
// that are control parents (property pages).
void CollectControls(HWND parent, std::vector<HWND>* out) {
  for (HWND h : ChildWindows(parent)) {
    // A control parent goes into the list itself, ahead of its own children. When it is hidden or
    // disabled its children are left out, so the keyboard cannot reach them.
    out->push_back(h);
    const LONG style = GetWindowLongW(h, GWL_STYLE);
    if ((GetWindowLongW(h, GWL_EXSTYLE) & WS_EX_CONTROLPARENT) != 0 && (style & WS_VISIBLE) != 0 &&
        (style & WS_DISABLED) == 0) {
      CollectControls(h, out);
    }
  }
}

bool IsPushButton(HWND h) {
  if (!IsWindowOfClass(h, TEXT("Button"))) return false;
  // Check boxes, radio buttons and group boxes are of the Button class too, so the type bits have
  // to decide. Enter uses this to press the focused button in place of the default one.
  const LONG type = GetWindowLongW(h, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

// Gives a control the focus as the keyboard does: an edit's whole text is
// selected, so that typing replaces it.
void FocusFromKeyboard(HWND control) {
  SetFocus(control);
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0) SendMessageW(control, EM_SETSEL, 0, -1);
}

WCHAR LowerCase(WCHAR c) {
  CharLowerBuffW(&c, 1);
  return c;
}

// The access key of a caption: the character after its first single "&"
// ("&&" stands for the ampersand itself), in lower case; 0 for none.
WCHAR AccessKeyOf(const std::basic_string<WCHAR>& text) {
  // For "Save && E&xit" the pair at 5 and 6 is skipped as a whole and the single ampersand at 9
  // gives "x". The bound leaves a trailing ampersand without a key.
  for (std::size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != TEXT('&')) continue;
    if (text[i + 1] != TEXT('&')) return LowerCase(text[i + 1]);
    ++i;
  }
  return 0;
}

// Whether a person can use the control's access key now: a label or a
// button, shown and enabled, whose caption is not printed literally.
bool TakesAccessKey(HWND h) {
  const LONG style = GetWindowLongW(h, GWL_STYLE);
  if ((style & WS_VISIBLE) == 0 || (style & WS_DISABLED) != 0) return false;
  const LRESULT code = SendMessageW(h, WM_GETDLGCODE, 0, 0);
  // SS_NOPREFIX has a meaning for statics alone; on a button the same bit is another style, so a
  // group box is accepted whatever it says.
  if ((code & DLGC_STATIC) != 0) return (style & SS_NOPREFIX) == 0 || IsWindowOfClass(h, TEXT("Button"));
  return (code & DLGC_BUTTON) != 0;
}

// The control whose caption has `key` as its access key, searched from the
// one after `from` round to it, so that pressing the key again moves on to
// the next control with the same key; null when there is none.
HWND FindAccessKeyControl(HWND dialog, HWND from, WCHAR key) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  // AccessKeyOf returns 0 for a caption without a key, so a search for 0 would match every such
  // control.
  if (all.empty() || key == 0) return nullptr;
  auto at = std::find(all.begin(), all.end(), from);
  // A starting control that is not in the list counts as the last one: with five controls start is
  // 4, and the first one tried is (4 + 1) % 5 = 0.
  const std::size_t start = at == all.end() ? all.size() - 1 : static_cast<std::size_t>(at - all.begin());
  // Running up to the full size tries the starting control last, so a key it alone has still finds
  // it.
  for (std::size_t i = 1; i <= all.size(); ++i) {
    HWND h = all[(start + i) % all.size()];
    if (!TakesAccessKey(h)) continue;
    const int length = GetWindowTextLengthW(h);
    std::basic_string<WCHAR> text(static_cast<std::size_t>(length) + 1, 0);
    text.resize(static_cast<std::size_t>(GetWindowTextW(h, text.data(), length + 1)));
    // AccessKeyOf gives lower case, so the caller has to pass `key` in lower case as well.
    if (AccessKeyOf(text) == key) return h;
  }
  return nullptr;
}

// What an access key does: a label or a group box hands the focus to the
// control after it in tab order; a button is clicked.
void UseAccessKey(HWND dialog, HWND control) {
  if ((SendMessageW(control, WM_GETDLGCODE, 0, 0) & DLGC_STATIC) != 0) {
    // The label need not be a tab stop itself: GetNextDlgTabItem finds its place among all
    // controls and goes on from there.
    HWND next = GetNextDlgTabItem(dialog, control, FALSE);
    if (next != nullptr) FocusFromKeyboard(next);
    return;
  }
  SendMessageW(control, BM_CLICK, 0, 0);
}

// Parses a number the way GetDlgItemInt reads one: blanks, a sign when
// signed, digits, blanks; anything else, or a value out of range, fails.
bool ParseDialogInt(const std::basic_string<WCHAR>& text, bool isSigned, UINT* out) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == u' ') ++i;
  bool negative = false;
  // Without isSigned a sign is not consumed, so "-5" has no digits at this place and fails.
  if (isSigned && i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
  const std::size_t digitsStart = i;
  std::uint64_t value = 0;
  while (i < text.size() && text[i] >= u'0' && text[i] <= u'9') {
    value = value * 10 + static_cast<unsigned>(text[i] - u'0');
    // Checked after each digit, so the next multiplication starts from at most 32 bits and cannot
    // overflow the 64-bit value. "4294967295" passes and "4294967296" fails at its last digit.
    if (value > 0xFFFFFFFFull) return false;
    ++i;
  }
  if (i == digitsStart) return false;
  while (i < text.size() && text[i] == u' ') ++i;
  if (i != text.size()) return false;
  if (isSigned) {
    // The negative side reaches one further: "-2147483648" is accepted and stored as 0x80000000,
    // while "2147483648" is refused.
    const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
    if (static_cast<std::int64_t>(value) > limit) return false;
    *out = static_cast<UINT>(negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value));
    return true;
  }
  *out = static_cast<UINT>(value);
  return true;
}

}  // namespace

// Makes a modeless dialog. With modal false, EndDialog just records the end and the result, so the
// caller has to destroy the window.
HWND CreateDialogFromTemplate(HINSTANCE instance, const BYTE* data, std::size_t size, HWND parent,
                              DLGPROC proc, LPARAM param, UINT templateId) {
  return CreateFromTemplate(instance, data, size, parent, proc, param, templateId, false);
}

SIZE DialogBaseUnits(HWND dialog) {
  DialogState* d = DialogOf(dialog);
  // The units are still 0 while the window is being created, and a window that is no dialog has
  // none; both get the system font's.
  if (d != nullptr && d->baseUnits.cx > 0) return d->baseUnits;
  return SystemFontBaseUnits();
}

}  // namespace platform::user

using namespace platform::user;

extern "C" HWND WINAPI CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner,
                                                  DLGPROC proc, LPARAM param) {
  if (tmpl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return CreateFromTemplate(instance, reinterpret_cast<const BYTE*>(tmpl), kMaxTemplateBytes, owner, proc,
                            param, 0, false);
}

extern "C" HWND WINAPI CreateDialogParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                                          LPARAM param) {
  std::vector<BYTE> bytes;
  // LoadTemplate has already set the last error. The copied bytes need to last just for the call,
  // as the parser copies what it keeps.
  if (!LoadTemplate(instance, name, &bytes)) return nullptr;
  return CreateFromTemplate(instance, bytes.data(), bytes.size(), owner, proc, param, TemplateIdOf(name),
                            false);
}

extern "C" INT_PTR WINAPI DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW tmpl, HWND owner,
                                                  DLGPROC proc, LPARAM param) {
  if (tmpl == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    // Failure is -1 here and not 0, since 0 is a result a dialog can end with.
    return -1;
  }
  return RunModal(instance, reinterpret_cast<const BYTE*>(tmpl), kMaxTemplateBytes, owner, proc, param, 0);
}

extern "C" INT_PTR WINAPI DialogBoxParamW(HINSTANCE instance, LPCWSTR name, HWND owner, DLGPROC proc,
                                          LPARAM param) {
  std::vector<BYTE> bytes;
  if (!LoadTemplate(instance, name, &bytes)) return -1;
  return RunModal(instance, bytes.data(), bytes.size(), owner, proc, param, TemplateIdOf(name));
}

// Marks the dialog as ended but does not destroy it, so a procedure can call this and go on using
// its window. RunModal sees the flag, takes the result and destroys the dialog.
extern "C" BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  WindowPtr w = LookupWindow(dialog);
  if (!w) return FALSE;
  DialogState* d = w->dialog.get();
  if (d == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The flag and result are set before the calls below, which send messages; code run by those
  // already finds the dialog ended.
  d->ended = true;
  d->result = result;
  if (d->modal) {
    // The owner comes back before the dialog leaves the screen, so that the
    // activation can return to it.
    if (w->owner != nullptr && !IsWindowEnabled(w->owner)) EnableWindow(w->owner, TRUE);
    ShowWindow(dialog, SW_HIDE);
  }
  return TRUE;
}

namespace platform::user {

// Replaces the filter set before; false when the window is not a dialog.
bool SetDialogKeyFilter(HWND dialog, std::function<bool(const MSG&)> filter) {
  DialogState* d = DialogOf(dialog);
  if (d == nullptr) return false;
  d->keyFilter = std::move(filter);
  return true;
}

}  // namespace platform::user

// Offers each message to the dialog's procedure first and falls back to the default handling when
// it declines. A window without dialog state gets plain DefWindowProcW.
extern "C" LRESULT WINAPI DefDlgProcW(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState* d = DialogOf(dialog);
  if (d == nullptr) return DefWindowProcW(dialog, msg, wParam, lParam);
  if (d->proc != nullptr) {
    // Cleared for each message, so that a value left in DWLP_MSGRESULT by an earlier one is not
    // returned for this one.
    d->msgResult = 0;
    const INT_PTR handled = d->proc(dialog, msg, wParam, lParam);
    // The procedure may have destroyed the dialog, so the old pointer cannot be used again.
    d = DialogOf(dialog);
    if (d == nullptr) return handled;
    // How the answer travels depends on the message. The first group returns it directly, even
    // when it is zero. A colour message returns it when it is a brush. For the others nonzero
    // means handled, and the value comes from DWLP_MSGRESULT: setting 5 there and returning TRUE
    // gives the sender 5, while TRUE alone gives 0.
    switch (msg) {
      case WM_COMPAREITEM:
      case WM_VKEYTOITEM:
      case WM_CHARTOITEM:
      case WM_QUERYDRAGICON:
      case WM_INITDIALOG:
        return handled;
      case WM_CTLCOLORMSGBOX:
      case WM_CTLCOLOREDIT:
      case WM_CTLCOLORLISTBOX:
      case WM_CTLCOLORBTN:
      case WM_CTLCOLORDLG:
      case WM_CTLCOLORSCROLLBAR:
      case WM_CTLCOLORSTATIC:
        if (handled != 0) return handled;
        break;
      default:
        if (handled != 0) return d->msgResult;
        break;
    }
  }
  switch (msg) {
    case WM_ACTIVATE:
      // Losing activation saves the focused control; gaining it falls through to WM_SETFOCUS,
      // which puts the focus back there.
      if (LOWORD(wParam) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(dialog, focus)) d->savedFocus = focus;
        return 0;
      }
      [[fallthrough]];
    case WM_SETFOCUS: {
      HWND target = d->savedFocus;
      // The remembered control may have gone, or been hidden or disabled, since it was saved; the
      // first tab stop takes its place.
      if (target == nullptr || !IsWindow(target) || !IsWindowVisible(target) || !IsWindowEnabled(target)) {
        target = GetNextDlgTabItem(dialog, nullptr, FALSE);
      }
      if (target != nullptr && GetFocus() != target) SetFocus(target);
      return 0;
    }
    case WM_SHOWWINDOW:
      if (wParam == FALSE) {
        HWND focus = GetFocus();
        if (focus != nullptr && IsChild(dialog, focus)) d->savedFocus = focus;
      }
      return DefWindowProcW(dialog, msg, wParam, lParam);
    case WM_CLOSE:
      // Closing acts as a press of Cancel and leaves the decision to the procedure; nothing is
      // destroyed here. The message is posted, so it arrives after the current one is done. lParam
      // is null when there is no such button.
      PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
      return 0;
    case WM_NCDESTROY:
      // A font not made for this dialog is left alone. This runs in the window's last message,
      // after the controls that use the font have been destroyed.
      if (d->ownsFont && d->font != nullptr) {
        DeleteObject(d->font);
        d->font = nullptr;
      }
      return DefWindowProcW(dialog, msg, wParam, lParam);
    case DM_GETDEFID:
      // The id is in the low word, which is where IsDialogMessageW takes it from for the Enter
      // key.
      return MAKELRESULT(d->defaultId, DC_HASDEFID);
    case DM_SETDEFID:
      d->defaultId = static_cast<WORD>(wParam);
      return TRUE;
    case WM_NEXTDLGCTL: {
      // A nonzero low word of lParam means that wParam is the control itself; otherwise wParam is
      // a direction, nonzero for the previous tab stop.
      HWND target = LOWORD(lParam) != 0 ? reinterpret_cast<HWND>(wParam)
                                        : GetNextDlgTabItem(dialog, GetFocus(), wParam != 0 ? TRUE : FALSE);
      if (target != nullptr) SetFocus(target);
      return 0;
    }
    case WM_ERASEBKGND: {
      // A dialog's background is the brush its procedure gives for itself.
      HDC dc = reinterpret_cast<HDC>(wParam);
      // The dialog sends this to itself so that its procedure can choose the brush; a null answer
      // gets the default one.
      auto brush = reinterpret_cast<HBRUSH>(
          SendMessageW(dialog, WM_CTLCOLORDLG, wParam, reinterpret_cast<LPARAM>(dialog)));
      if (brush == nullptr) brush = DefaultControlBrush(WM_CTLCOLORDLG, dc);
      RECT client{};
      GetClientRect(dialog, &client);
      FillRect(dc, &client, brush);
      return 1;
    }
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(d->font);
    case WM_SETFONT:
      return 0;
    case WM_CHARTOITEM:
    case WM_VKEYTOITEM:
    case WM_COMPAREITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
      // A procedure's answer to these was returned above, so they get here just when the dialog
      // has none.
      return 0;
    default:
      return DefWindowProcW(dialog, msg, wParam, lParam);
  }
}

// TRUE means the message has been dealt with, by a dialog key or by the dispatch at the end, and
// the caller must not dispatch it again. FALSE leaves a message for some other window to the
// caller.
extern "C" BOOL WINAPI IsDialogMessageW(HWND dialog, LPMSG msg) {
  if (msg == nullptr || dialog == nullptr || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
    return FALSE;
  if (msg->message == WM_KEYDOWN) {
    // The control that has the key says which ones it wants for itself. A case that finds its key
    // wanted breaks out of the switch, and the message is dispatched to the control.
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    switch (msg->wParam) {
      case VK_TAB:
        if ((code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) == 0) {
          const bool back = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
          HWND next = GetNextDlgTabItem(dialog, GetFocus(), back ? TRUE : FALSE);
          if (next != nullptr) {
            FocusFromKeyboard(next);
          }
          // The key is used up even when the dialog has no tab stop to go to.
          return TRUE;
        }
        break;
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN:
        if ((code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) == 0) {
          const bool back = msg->wParam == VK_LEFT || msg->wParam == VK_UP;
          HWND next = GetNextDlgGroupItem(dialog, GetFocus(), back ? TRUE : FALSE);
          if (next != nullptr && next != GetFocus()) {
            SetFocus(next);
            // A radio button is clicked as the arrows reach it, so the selection moves with the
            // focus.
            if ((SendMessageW(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) != 0)
              SendMessageW(next, BM_CLICK, 0, 0);
          }
          return TRUE;
        }
        break;
      case VK_RETURN:
        if ((code & DLGC_WANTALLKEYS) == 0) {
          HWND focus = GetFocus();
          WORD id = LOWORD(SendMessageW(dialog, DM_GETDEFID, 0, 0));
          // A focused push button takes Enter in place of the default one.
          if (focus != nullptr && IsPushButton(focus)) id = static_cast<WORD>(GetDlgCtrlID(focus));
          HWND button = GetDlgItem(dialog, id);
          // A disabled button swallows the key without a command. An id with no control still
          // sends its command, with a null lParam, so a dialog without an OK button can react to
          // Enter.
          if (button == nullptr || IsWindowEnabled(button)) {
            SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(button));
          }
          return TRUE;
        }
        break;
      case VK_ESCAPE:
        if ((code & DLGC_WANTALLKEYS) == 0) {
          SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDCANCEL)));
          return TRUE;
        }
        break;
      default:
        break;
    }
  }
  // Access keys: Alt with a letter anywhere; the letter alone where the
  // focused control takes no characters (a button, a check box).
  if (msg->message == WM_SYSCHAR || msg->message == WM_CHAR) {
    const LRESULT code = SendMessageW(msg->hwnd, WM_GETDLGCODE, msg->wParam, reinterpret_cast<LPARAM>(msg));
    if (msg->message == WM_SYSCHAR || (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) == 0) {
      // The search starts after the focused control, and the key goes in as lower case to match
      // AccessKeyOf. When no control has it, the message is dispatched like the rest.
      HWND control = FindAccessKeyControl(dialog, GetFocus(), LowerCase(static_cast<WCHAR>(msg->wParam)));
      if (control != nullptr) {
        UseAccessKey(dialog, control);
        return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageW(msg);
  return TRUE;
}

extern "C" HWND WINAPI GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> all;
  CollectControls(dialog, &all);
  std::vector<HWND> stops;
  for (HWND h : all) {
    if (IsTabCandidate(h)) stops.push_back(h);
  }
  if (stops.empty()) return nullptr;
  if (previous) std::reverse(stops.begin(), stops.end());
  // Without a starting control this is the first stop, or the last one when `previous` has turned
  // the list round.
  if (control == nullptr) return stops.front();
  auto at = std::find(all.begin(), all.end(), control);
  if (at == all.end()) return stops.front();
  // The next stop after the control in tab order, wrapping round.
  std::vector<HWND> order = all;
  if (previous) std::reverse(order.begin(), order.end());
  // The place is looked up among all controls and not just the stops, so a label can be the start:
  // in the order edit, label, button the next stop after the label is the button.
  auto it = std::find(order.begin(), order.end(), control);
  // The last step comes back to the control itself, which is the answer when it is the one tab
  // stop.
  for (std::size_t i = 1; i <= order.size(); ++i) {
    HWND h = order[(static_cast<std::size_t>(it - order.begin()) + i) % order.size()];
    if (IsTabCandidate(h)) return h;
  }
  return control;
}

extern "C" HWND WINAPI GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
  if (control == nullptr || !IsChild(dialog, control)) return nullptr;
  HWND parent = GetParent(control);
  // The group is looked for among the control's own siblings, so it also works inside a child page
  // of the dialog.
  std::vector<HWND> siblings = ChildWindows(parent);
  auto it = std::find(siblings.begin(), siblings.end(), control);
  if (it == siblings.end()) return nullptr;
  // The group runs from its WS_GROUP control to the one before the next.
  std::size_t start = static_cast<std::size_t>(it - siblings.begin());
  while (start > 0 && (GetWindowLongW(siblings[start], GWL_STYLE) & WS_GROUP) == 0) --start;
  // With WS_GROUP on siblings 2 and 5 and the control at 3, start goes back to 2 and end stops at
  // 5, so the group is 2 to 4. The search for the end begins after the control, which may carry
  // WS_GROUP itself.
  std::size_t end = static_cast<std::size_t>(it - siblings.begin()) + 1;
  while (end < siblings.size() && (GetWindowLongW(siblings[end], GWL_STYLE) & WS_GROUP) == 0) ++end;
  std::vector<HWND> group(siblings.begin() + static_cast<std::ptrdiff_t>(start),
                          siblings.begin() + static_cast<std::ptrdiff_t>(end));
  if (previous) std::reverse(group.begin(), group.end());
  auto pos = std::find(group.begin(), group.end(), control);
  // Wraps round inside the group and passes over hidden and disabled members. When none can be
  // used, the control itself is returned.
  for (std::size_t i = 1; i <= group.size(); ++i) {
    HWND h = group[(static_cast<std::size_t>(pos - group.begin()) + i) % group.size()];
    if (IsWindowVisible(h) && IsWindowEnabled(h)) return h;
  }
  return control;
}

extern "C" HWND WINAPI GetDlgItem(HWND dialog, int id) {
  if (LookupWindow(dialog) == nullptr) return nullptr;
  // Just direct children are looked at, and of several with the same id the first in ChildWindows'
  // order is found.
  for (HWND h : ChildWindows(dialog)) {
    WindowPtr w = PeekWindow(h);
    if (w && static_cast<int>(w->id) == id) return h;
  }
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

extern "C" int WINAPI GetDlgCtrlID(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w || w->parent == nullptr) return 0;
  return static_cast<int>(w->id);
}

extern "C" BOOL WINAPI SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SetWindowTextW(control, text) : FALSE;
}

extern "C" UINT WINAPI GetDlgItemTextW(HWND dialog, int id, LPWSTR buffer, int max) {
  // Emptied first, so that a missing control leaves the caller an empty string and not old text.
  if (buffer != nullptr && max > 0) buffer[0] = 0;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  return static_cast<UINT>(GetWindowTextW(control, buffer, max));
}

extern "C" BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  // The longest text is "-2147483648", 11 characters and the terminator. The value 0xFFFFFFFF is
  // written as "-1" when signed and "4294967295" when not.
  WCHAR text[16];
  if (isSigned) {
    wsprintfW(text, TEXT("%d"), static_cast<int>(value));
  } else {
    wsprintfW(text, TEXT("%u"), value);
  }
  return SetDlgItemTextW(dialog, id, text);
}

extern "C" UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  // Set to FALSE before the first exit: a return of 0 can be a real value, and this flag is what
  // tells it from a failure.
  if (translated != nullptr) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  const int length = GetWindowTextLengthW(control);
  std::basic_string<WCHAR> text(static_cast<std::size_t>(length) + 1, 0);
  const int got = GetWindowTextW(control, text.data(), length + 1);
  // Cuts off the terminator and unused room, which ParseDialogInt would refuse as characters after
  // the number.
  text.resize(static_cast<std::size_t>(std::max(got, 0)));
  UINT value = 0;
  if (!ParseDialogInt(text, isSigned != FALSE, &value)) return 0;
  if (translated != nullptr) *translated = TRUE;
  return value;
}

extern "C" BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessageW(control, BM_SETCHECK, check, 0);
  return TRUE;
}

extern "C" UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  return static_cast<UINT>(SendMessageW(control, BM_GETCHECK, 0, 0));
}

extern "C" BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (LookupWindow(dialog) == nullptr) return FALSE;
  for (HWND h : ChildWindows(dialog)) {
    const int id = GetDlgCtrlID(h);
    // Ids outside first to last are left alone. A `check` outside the range clears the whole
    // group.
    if (id < first || id > last) continue;
    SendMessageW(h, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

extern "C" LRESULT WINAPI SendDlgItemMessageW(HWND dialog, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessageW(control, msg, wParam, lParam) : 0;
}

extern "C" BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (rect == nullptr || DialogOf(dialog) == nullptr) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // With base units of 8 by 16, an x of 50 becomes 50 * 8 / 4 = 100 and a y of 14 becomes 14 * 16
  // / 8 = 28.
  const SIZE units = DialogBaseUnits(dialog);
  rect->left = MapX(rect->left, units);
  rect->right = MapX(rect->right, units);
  rect->top = MapY(rect->top, units);
  rect->bottom = MapY(rect->bottom, units);
  return TRUE;
}

// These are the system font's units, width in the low word and height in the high one. A dialog
// with its own font can have others, which MapDialogRect uses.
extern "C" LONG WINAPI GetDialogBaseUnits(void) {
  const SIZE units = SystemFontBaseUnits();
  return MAKELONG(units.cx, units.cy);
}
