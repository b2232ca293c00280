// Window classes and windows: registration, creation and destruction, window
// data, the parent and owner tree, show and enable state, rectangles and text.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <map>

#include "../failure_injection.h"
#include "../kernel/text.h"
#include "dialog_state.h"
#include "thread_state.h"
#include "window_table.h"

namespace platform::user {
namespace {

// Keeps the table of window classes and windows and implements the window calls on top of it.
// Creation finds a class, fills a record, enters it in the handle map and in one z-order list,
// then lets the window procedure accept or refuse it by message; destruction undoes this in two
// message passes. Calls on a window turn its handle into a shared record and read or change its
// fields. One recursive lock guards the table, and creation and destruction release their hold on
// it before sending messages. The rectangle helpers at the end use no shared state.
bool SameName(const WString& a, const WCHAR* b) {
  std::size_t n = WideLength(b);
  if (a.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (ToUpperUnit(a[i]) != ToUpperUnit(b[i])) return false;
  }
  return true;
}

// The shared table, to be touched only under TableLock. A window's handle is a key in windows and
// also stands in topLevel or in its parent's children list.
struct Registry {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::map<HWND, WindowPtr> windows;
  std::vector<HWND> topLevel;  // z-order, top first
  // Raised by 2 before use, so the first handle is 0x10002. Numbers are not given out again after
  // a window dies.
  std::uintptr_t nextHandle = 0x10000;
  // Used first and raised afterwards. Application and system classes draw from the same sequence.
  ATOM nextAtom = 0xC000;
};

// Made on first use and never deleted, so the table stays usable while static objects are
// destroyed at exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  return *registry;
}

// Searches in order of priority: classes of the given instance, then CS_GLOBALCLASS classes of any
// instance, then system classes. A matching application class therefore hides a system class of
// the same name. The caller must hold TableLock.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance) {
  Registry& r = TheRegistry();
  // The pointer may carry an atom instead of text, so this is settled before anything reads it as
  // a string.
  const bool byAtom = IS_INTRESOURCE(name);
  const ATOM atom = byAtom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  auto matches = [&](const std::shared_ptr<WindowClass>& c) {
    return byAtom ? c->atom == atom : SameName(c->name, name);
  };
  for (const auto& c : r.classes) {
    if (!c->system && c->instance == instance && matches(c)) return c;
  }
  for (const auto& c : r.classes) {
    if (!c->system && (c->style & CS_GLOBALCLASS) != 0 && matches(c)) return c;
  }
  for (const auto& c : r.classes) {
    if (c->system && matches(c)) return c;
  }
  return nullptr;
}

// Both register calls end here. Returns the new atom, or 0 with the last error set. A name must be
// unique within its instance, but the same name under another instance is accepted.
ATOM AddClass(const WNDCLASSEXW& wc) {
  if (ShouldFail("RegisterClassExW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      IS_INTRESOURCE(wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  Registry& r = TheRegistry();
  for (const auto& c : r.classes) {
    // System classes are left out of the test, so an application may register a name that a system
    // class already has.
    if (!c->system && c->instance == wc.hInstance && SameName(c->name, wc.lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  c->atom = r.nextAtom++;
  c->style = wc.style;
  c->proc = wc.lpfnWndProc;
  c->classExtra = wc.cbClsExtra;
  c->wndExtra = wc.cbWndExtra;
  c->instance = wc.hInstance;
  c->icon = wc.hIcon;
  c->iconSmall = wc.hIconSm;
  c->cursor = wc.hCursor;
  c->background = wc.hbrBackground;
  // The class extra bytes start as zeros; their count is the bound that GetClassLongPtrW checks
  // offsets against.
  c->extraBytes.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
  r.classes.push_back(c);
  return c->atom;
}

// The counter has no guard of its own, so the caller must hold TableLock.
HWND NewHandle() {
  Registry& r = TheRegistry();
  r.nextHandle += 2;
  return reinterpret_cast<HWND>(r.nextHandle);
}

// Takes the handle out of the list that w.parent selects, so it must run before that field
// changes. The handle map and the record itself are left alone. If the parent is gone, so is its
// list, and there is nothing to remove.
void Unlink(const Window& w) {
  Registry& r = TheRegistry();
  std::vector<HWND>* list = &r.topLevel;
  if (w.parent != nullptr) {
    auto parent = PeekWindow(w.parent);
    if (!parent) return;
    list = &parent->children;
  }
  list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// 96 DPI is the unscaled case: at 144 DPI the default width of 640 becomes 960.
int ScaleForDpi(int value) {
  return MulDiv(value, CurrentDpi(), 96);
}

// What CW_USEDEFAULT gives a top-level window.
constexpr int kDefaultX = 40;
constexpr int kDefaultY = 30;
// The size is meant for 96 DPI and gets scaled when used; the default position is used as it
// stands.
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

}  // namespace

// Recursive because holders call functions that lock again: SetParent holds it while Unlink calls
// PeekWindow. Like the registry, it is never deleted.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

// Gives null for a null or unknown handle and leaves the last error alone. The shared pointer
// keeps the record alive even if the window is destroyed meanwhile. The lock covers only the
// search, not the caller's later use of the fields.
WindowPtr PeekWindow(HWND handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto& windows = TheRegistry().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : it->second;
}

// The same lookup for calls that report errors: a miss sets the last error, so the caller need
// only return its failure value.
WindowPtr LookupWindow(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

// A snapshot in handle order, not z-order. Callers can send messages and destroy windows while
// walking it.
std::vector<WindowPtr> AllWindows() {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  std::vector<WindowPtr> out;
  for (const auto& [h, w] : TheRegistry().windows) out.push_back(w);
  return out;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  // Without this test a null name would pass IS_INTRESOURCE and be searched for as atom 0.
  if (name == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return FindClassLocked(name, instance);
}

// A second registration under the same name is ignored and the first class stays. The system flag
// makes the class visible to the last search pass, whatever instance asks.
void RegisterSystemClass(const SystemClassInfo& info) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  Registry& r = TheRegistry();
  for (const auto& c : r.classes) {
    if (c->system && SameName(c->name, info.name)) return;
  }
  auto c = std::make_shared<WindowClass>();
  c->name = info.name;
  c->atom = r.nextAtom++;
  c->style = info.style | CS_GLOBALCLASS;
  c->proc = info.proc;
  c->wndExtra = info.wndExtra;
  c->system = true;
  c->templateOrdinal = info.templateOrdinal;
  r.classes.push_back(c);
}

// Gives an empty string when no system class carries the ordinal.
WString ClassNameForOrdinal(WORD ordinal) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  for (const auto& c : TheRegistry().classes) {
    if (c->system && c->templateOrdinal == ordinal) return c->name;
  }
  return WString();
}

// Works out how much of each side the frame, caption and scroll bars take. One frame kind is
// chosen, WS_THICKFRAME before a dialog frame before a plain border, and edge widths are added to
// it. With a frame of 4 and a caption of 20 the insets are left 4, top 24, right 4 and bottom 4.
RECT NonClientInsets(DWORD style, DWORD exStyle) {
  RECT r{0, 0, 0, 0};
  int frame = 0;
  if ((style & WS_THICKFRAME) != 0) {
    frame = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  } else if ((style & WS_BORDER) != 0) {
    frame = GetSystemMetrics(SM_CXBORDER);
  }
  if ((exStyle & WS_EX_CLIENTEDGE) != 0) frame += GetSystemMetrics(SM_CXEDGE);
  if ((exStyle & WS_EX_STATICEDGE) != 0) frame += GetSystemMetrics(SM_CXBORDER);
  r.left = r.top = r.right = r.bottom = frame;
  // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME, so both bits must be present. A test for
  // nonzero would give a caption to a window that has only a border.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += GetSystemMetrics(SM_CYCAPTION);
  if ((style & WS_VSCROLL) != 0) r.right += GetSystemMetrics(SM_CXVSCROLL);
  if ((style & WS_HSCROLL) != 0) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  return r;
}

// Adds up origins along the parent chain, since a child's rect is relative to its parent's client
// area. A child at (10, 10) without a frame, in a top-level window at (100, 50) with insets of 4
// left and 24 top, gives (114, 84).
POINT ClientOriginOnScreen(const Window& w) {
  RECT insets = NonClientInsets(w.style, w.exStyle);
  POINT p{w.rect.left + insets.left, w.rect.top + insets.top};
  HWND parent = w.parent;
  while (parent != nullptr) {
    WindowPtr pw = PeekWindow(parent);
    if (!pw) break;
    RECT pi = NonClientInsets(pw->style, pw->exStyle);
    p.x += pw->rect.left + pi.left;
    p.y += pw->rect.top + pi.top;
    parent = pw->parent;
  }
  return p;
}

// Follows parent links only, not owners. A window without a parent is its own result, and a parent
// that cannot be found ends the climb at the last window reached.
WindowPtr TopLevelOf(const WindowPtr& w) {
  WindowPtr cur = w;
  while (cur && cur->parent != nullptr) {
    WindowPtr up = PeekWindow(cur->parent);
    if (!up) break;
    cur = up;
  }
  return cur;
}

// Null stands for the top level. The list is copied under the lock, so callers can loop while the
// tree changes, but some handles may have died by the time they are used.
std::vector<HWND> ChildWindows(HWND parent) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  if (parent == nullptr) return TheRegistry().topLevel;
  WindowPtr w = PeekWindow(parent);
  return w ? w->children : std::vector<HWND>();
}

// Takes ownership. A former extension is destroyed by the assignment; for an unknown window the
// new one is destroyed with the parameter.
bool SetWindowExtension(HWND window, std::unique_ptr<WindowExtension> extension) {
  WindowPtr w = PeekWindow(window);
  if (!w) return false;
  w->extension = std::move(extension);
  return true;
}

// The pointer is borrowed and is good only until the extension is replaced or the window record
// goes away.
WindowExtension* GetWindowExtension(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w ? w->extension.get() : nullptr;
}

WString WindowClassName(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w ? w->cls->name : WString();
}

bool IsWindowOfClass(HWND window, const WCHAR* name) {
  WindowPtr w = PeekWindow(window);
  return w && SameName(w->cls->name, name);
}

// Reads the field without a message, unlike GetWindowTextW on a window of the calling thread.
WString StoredWindowText(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w ? w->text : WString();
}

// Changes the field only: no message is sent, nothing is redrawn, and an unknown handle is
// ignored.
void SetStoredWindowText(HWND window, const WString& text) {
  WindowPtr w = PeekWindow(window);
  if (w) w->text = text;
}

std::size_t LiveWindowCount() {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return TheRegistry().windows.size();
}

// Null for an unknown window and also for a window whose class reserves less than DLGWINDOWEXTRA
// bytes. The window keeps ownership.
DialogState* DialogOf(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  return w ? w->dialog.get() : nullptr;
}

// Takes down a window with its owned windows and its descendants. The first pass sends WM_DESTROY
// from the top down while the records are still in the table; the second sends WM_NCDESTROY and
// erases records from the leaves up. Returns false only for an unknown handle.
bool DestroyWindowTree(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  // A nested call, for example from a WM_DESTROY handler, finds the flag set and reports success
  // without starting over.
  if (!w || w->destroying) return w != nullptr;
  w->destroying = true;

  // Owned windows go first, then the window says goodbye to its parent.
  for (const WindowPtr& other : AllWindows()) {
    // The loop runs over a snapshot, so erasing records in the recursion does not disturb it. A
    // window that died in the meantime fails the lookup and is passed over.
    if (other->owner == handle && other->parent == nullptr) DestroyWindowTree(other->handle);
  }
  if (w->parent != nullptr && (w->exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
    // The low word carries the event and the high word the child's id, cut to 16 bits.
    SendMessageW(w->parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(handle));
  }
  WindowGoingAway(handle);

  // WM_DESTROY reaches the window before its children; WM_NCDESTROY the
  // children before the window.
  std::function<void(HWND)> sendDestroy = [&](HWND h) {
    WindowPtr cur = PeekWindow(h);
    if (!cur) return;
    cur->destroying = true;
    // The bit is cleared directly, so no WM_SHOWWINDOW is sent for a window that is going away.
    cur->style &= ~WS_VISIBLE;
    SendMessageW(h, WM_DESTROY, 0, 0);
    // Copied after the handler has run, so children it added or destroyed are taken into account.
    std::vector<HWND> kids = cur->children;
    for (HWND kid : kids) sendDestroy(kid);
  };
  sendDestroy(handle);

  std::function<void(HWND)> finish = [&](HWND h) {
    // This reference keeps the record alive past its removal from the map below.
    WindowPtr cur = PeekWindow(h);
    if (!cur) return;
    // A copy is needed because finishing a child unlinks it from cur->children, which would upset
    // a loop over that list.
    std::vector<HWND> kids = cur->children;
    for (HWND kid : kids) finish(kid);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(h);
    // Taken only now, after the message has been handled, so that this call holds no lock while
    // the window procedure runs.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    // Children finish before their parent, so the parent's record can still be found here and its
    // list edited.
    Unlink(*cur);
    TheRegistry().windows.erase(h);
  };
  finish(handle);
  return true;
}

}  // namespace platform::user

using namespace platform::user;
using platform::ShouldFail;
using platform::WideLength;

// ---- Classes ----------------------------------------------------------------

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Widened to the extended form so that one function makes all the checks; the small icon stays
  // null.
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof(ex);
  ex.style = wc->style;
  ex.lpfnWndProc = wc->lpfnWndProc;
  ex.cbClsExtra = wc->cbClsExtra;
  ex.cbWndExtra = wc->cbWndExtra;
  ex.hInstance = wc->hInstance;
  ex.hIcon = wc->hIcon;
  ex.hCursor = wc->hCursor;
  ex.hbrBackground = wc->hbrBackground;
  ex.lpszMenuName = wc->lpszMenuName;
  ex.lpszClassName = wc->lpszClassName;
  return AddClass(ex);
}

// The size field must match exactly, which turns away a structure whose cbSize was not filled in.
extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddClass(*wc);
}

// Removes an application class of exactly this instance; system classes and those of other
// instances are passed over. The call fails and changes nothing while a window still uses the
// class.
extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto& classes = TheRegistry().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const auto& c = *it;
    if (c->system || c->instance != instance) continue;
    const bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                            : name != nullptr && SameName(c->name, name);
    if (!match) continue;
    for (const auto& [h, w] : TheRegistry().windows) {
      // Compares the record, not the name, so windows of a like-named class of another instance do
      // not count.
      if (w->cls == c) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
      }
    }
    // Both c and it are invalid after the erase, so the function returns at once.
    classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

// Uses the search order of FindClass, so the class described may be a global or system one. The
// caller's cbSize is left as it was.
extern "C" BOOL WINAPI GetClassInfoExW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSEXW out) {
  auto c = FindClass(name, instance);
  if (!c || out == nullptr) {
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
  }
  out->style = c->style;
  out->lpfnWndProc = c->proc;
  out->cbClsExtra = c->classExtra;
  out->cbWndExtra = c->wndExtra;
  out->hInstance = c->instance;
  out->hIcon = c->icon;
  out->hCursor = c->cursor;
  out->hbrBackground = c->background;
  out->lpszMenuName = nullptr;
  // The caller's own pointer is handed back; if an atom was passed in, an atom comes out.
  out->lpszClassName = name;
  out->hIconSm = c->iconSmall;
  return TRUE;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW out) {
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof(ex);
  if (out == nullptr || !GetClassInfoExW(instance, name, &ex)) {
    // A failed lookup has already set its own error, so only the null pointer needs one here.
    if (out == nullptr) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  out->style = ex.style;
  out->lpfnWndProc = ex.lpfnWndProc;
  out->cbClsExtra = ex.cbClsExtra;
  out->cbWndExtra = ex.cbWndExtra;
  out->hInstance = ex.hInstance;
  out->hIcon = ex.hIcon;
  out->hCursor = ex.hCursor;
  out->hbrBackground = ex.hbrBackground;
  out->lpszMenuName = nullptr;
  out->lpszClassName = name;
  return TRUE;
}

extern "C" int WINAPI GetClassNameW(HWND window, LPWSTR buffer, int max) {
  WindowPtr w = LookupWindow(window);
  if (!w || buffer == nullptr || max <= 0) return 0;
  // Cuts the name to leave room for the terminator: with max 4, "Button" becomes "But" and the
  // result is 3. With max 1 the result is an empty string and 0.
  const int n = std::min<int>(static_cast<int>(w->cls->name.size()), max - 1);
  std::copy_n(w->cls->name.begin(), n, buffer);
  buffer[n] = 0;
  return n;
}

extern "C" ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  const WindowClass& c = *w->cls;
  // The named indexes are negative and are answered from the class record; an offset into the
  // extra bytes falls through to the range check.
  switch (index) {
    case GCLP_HBRBACKGROUND:
      return reinterpret_cast<ULONG_PTR>(c.background);
    case GCLP_HCURSOR:
      return reinterpret_cast<ULONG_PTR>(c.cursor);
    case GCLP_HICON:
      return reinterpret_cast<ULONG_PTR>(c.icon);
    case GCLP_HICONSM:
      return reinterpret_cast<ULONG_PTR>(c.iconSmall);
    case GCLP_HMODULE:
      return reinterpret_cast<ULONG_PTR>(c.instance);
    case GCLP_WNDPROC:
      return reinterpret_cast<ULONG_PTR>(c.proc);
    case GCL_CBWNDEXTRA:
      return static_cast<ULONG_PTR>(c.wndExtra);
    case GCL_CBCLSEXTRA:
      return static_cast<ULONG_PTR>(c.classExtra);
    case GCL_STYLE:
      return c.style;
    case GCW_ATOM:
      return c.atom;
    default:
      break;
  }
  // The whole value must fit: with 16 extra bytes and 8-byte values, offset 8 passes and 9 fails.
  // The sign is tested first because the cast would turn a negative index into a huge number.
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(ULONG_PTR) <= c.extraBytes.size()) {
    ULONG_PTR v = 0;
    // Copied bytewise because the offset need not be aligned.
    std::memcpy(&v, c.extraBytes.data() + index, sizeof(v));
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// ---- Creation and destruction ---------------------------------------------------

extern "C" HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                       int x, int y, int width, int height, HWND parent, HMENU menu,
                                       HINSTANCE instance, LPVOID param) {
  // Everything that can be refused is tested before the record enters the table, so these early
  // returns have nothing to undo.
  if (ShouldFail("CreateWindowExW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto cls = FindClass(className, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // From here on a message-only window is one without a parent, and it ends up in the top-level
  // list.
  if (parent == HWND_MESSAGE) parent = nullptr;
  WindowPtr parentWindow;
  if (parent != nullptr) {
    parentWindow = LookupWindow(parent);
    if (!parentWindow) return nullptr;
    if (!CheckWindowThread(parent, "CreateWindowExW with a parent of another thread")) {
      SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
      return nullptr;
    }
  }
  // This bit decides what the parent argument means: the parent of a child, or the source of the
  // owner for other windows.
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parentWindow) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }

  auto w = std::make_shared<Window>();
  w->cls = cls;
  // Held per window, so SetWindowLongPtrW can replace the procedure of one window without touching
  // its class.
  w->proc = cls->proc;
  w->style = style;
  w->exStyle = exStyle;
  w->instance = instance;
  w->thread = GetCurrentThreadId();
  w->extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
  // A class with room for the dialog manager's data makes dialog windows.
  if (cls->wndExtra >= DLGWINDOWEXTRA) w->dialog = std::make_unique<DialogState>();
  if (child) {
    w->parent = parent;
    // For a child the menu argument carries its id; for other windows it is only passed on in the
    // CREATESTRUCTW.
    w->id = static_cast<LONG_PTR>(reinterpret_cast<INT_PTR>(menu));
  } else if (parentWindow) {
    // If a child window was passed, its top-level ancestor becomes the owner.
    w->owner = TopLevelOf(parentWindow)->handle;
  }
  // The default in x replaces y too, whatever was passed there, and the default in width likewise
  // replaces height.
  if (x == CW_USEDEFAULT) {
    x = child ? 0 : kDefaultX;
    y = child ? 0 : kDefaultY;
  }
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : ScaleForDpi(kDefaultWidth);
    height = child ? 0 : ScaleForDpi(kDefaultHeight);
  }
  // A negative size counts as 0, so it cannot turn the rectangle inside out.
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  {
    // Handle, map entry and list entry are made under one lock, so other threads do not see a
    // half-entered window. This must come before the first message, as handlers may look the
    // window up.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    w->handle = NewHandle();
    TheRegistry().windows[w->handle] = w;
    // Children go to the bottom of their siblings, so z-order is creation
    // order (the dialog manager's tab order); new top-level windows on top.
    if (child) {
      parentWindow->children.push_back(w->handle);
    } else {
      auto& top = TheRegistry().topLevel;
      top.insert(top.begin(), w->handle);
    }
  }
  const HWND handle = w->handle;
  // Children get no surface of their own. The size is that of the whole window, frame included.
  if (!child)
    w->surface =
        platform::gdi::CreateWindowSurface(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);

  // Position and size are the values after the defaults were filled in, while the names are the
  // caller's own pointers.
  CREATESTRUCTW cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cx = width;
  cs.cy = height;
  cs.x = x;
  cs.y = y;
  cs.style = static_cast<LONG>(style);
  cs.lpszName = windowName;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;
  // A window that refuses WM_NCCREATE or WM_CREATE is taken down at once.
  if (SendMessageW(handle, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)) == 0 ||
      SendMessageW(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    // The usual teardown runs here as well, so a procedure that refused still gets WM_DESTROY and
    // WM_NCDESTROY. The error is set last because those handlers may change it.
    DestroyWindowTree(handle);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A handler can accept the creation and still destroy the window.
  if (!IsWindow(handle)) return nullptr;
  RECT client{};
  GetClientRect(handle, &client);
  // GetClientRect puts the corner at (0, 0), so right and bottom are the client width and height.
  SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(handle));
  }
  if ((style & WS_VISIBLE) != 0) {
    // ShowWindow returns at once if the bit already matches. Clearing it first makes the call see
    // a change, so the message, the redraw and the activation take place.
    w->style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  return IsWindow(handle) ? handle : nullptr;
}

// The thread check sits here and not in DestroyWindowTree, which the recursion and a failed
// creation call directly.
extern "C" BOOL WINAPI DestroyWindow(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  if (!CheckWindowThread(window, "DestroyWindow of a window of another thread")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return DestroyWindowTree(window) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindow(HWND window) {
  return PeekWindow(window) ? TRUE : FALSE;
}

// Climbs from window, so a descendant at any depth counts. A window is not its own child, and
// owner links are not followed.
extern "C" BOOL WINAPI IsChild(HWND parent, HWND window) {
  WindowPtr w = PeekWindow(window);
  while (w && w->parent != nullptr) {
    if (w->parent == parent) return TRUE;
    w = PeekWindow(w->parent);
  }
  return FALSE;
}

// ---- Window data -------------------------------------------------------------

extern "C" LONG_PTR WINAPI GetWindowLongPtrW(HWND window, int index) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  switch (index) {
    case GWL_STYLE:
      // Going through LONG extends the sign: a style with the top bit set, such as WS_POPUP, comes
      // back negative.
      return static_cast<LONG>(w->style);
    case GWL_EXSTYLE:
      return static_cast<LONG>(w->exStyle);
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_HINSTANCE:
      return reinterpret_cast<LONG_PTR>(w->instance);
    case GWLP_HWNDPARENT:
      // Reading falls back to the owner when there is no parent; SetWindowLongPtrW writes only the
      // owner.
      return reinterpret_cast<LONG_PTR>(w->parent != nullptr ? w->parent : w->owner);
    case GWLP_ID:
      return w->id;
    case GWLP_USERDATA:
      return w->userData;
    default:
      break;
  }
  // The dialog is asked first, so an offset it answers for does not reach the extra bytes.
  if (w->dialog) {
    LONG_PTR value = 0;
    if (w->dialog->Read(index, &value)) return value;
  }
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    LONG_PTR v = 0;
    std::memcpy(&v, w->extra.data() + index, sizeof(v));
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

extern "C" LONG_PTR WINAPI SetWindowLongPtrW(HWND window, int index, LONG_PTR value) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  LONG_PTR old = 0;
  switch (index) {
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      const bool ex = index == GWL_EXSTYLE;
      // The reference points into the record, which w keeps alive even if a handler destroys the
      // window.
      DWORD& field = ex ? w->exStyle : w->style;
      old = static_cast<LONG>(field);
      struct {
        DWORD oldStyle;
        DWORD newStyle;
      } change{field, static_cast<DWORD>(value)};
      SendMessageW(window, WM_STYLECHANGING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      // The handler was given the address of change and may have edited newStyle; the edited value
      // is what counts.
      field = change.newStyle;
      SendMessageW(window, WM_STYLECHANGED, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&change));
      return old;
    }
    case GWLP_WNDPROC:
      old = reinterpret_cast<LONG_PTR>(w->proc);
      w->proc = reinterpret_cast<WNDPROC>(value);
      return old;
    case GWLP_HINSTANCE:
      old = reinterpret_cast<LONG_PTR>(w->instance);
      w->instance = reinterpret_cast<HINSTANCE>(value);
      return old;
    case GWLP_HWNDPARENT:
      old = reinterpret_cast<LONG_PTR>(w->owner);
      // For a window with a parent nothing is stored; SetParent is the call that moves children.
      if (w->parent == nullptr) w->owner = reinterpret_cast<HWND>(value);
      return old;
    case GWLP_ID:
      old = w->id;
      w->id = value;
      return old;
    case GWLP_USERDATA:
      old = w->userData;
      w->userData = value;
      return old;
    default:
      break;
  }
  // An old value of 0 is a proper result, so the error is cleared to let the caller tell it from a
  // bad index.
  SetLastError(0);
  if (w->dialog && w->dialog->Write(index, value, &old)) return old;
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(LONG_PTR) <= w->extra.size()) {
    std::memcpy(&old, w->extra.data() + index, sizeof(old));
    std::memcpy(w->extra.data() + index, &value, sizeof(value));
    return old;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}

// Keeps the low 32 bits only, so a 64-bit pointer has to be read with GetWindowLongPtrW.
extern "C" LONG WINAPI GetWindowLongW(HWND window, int index) {
  return static_cast<LONG>(GetWindowLongPtrW(window, index));
}

extern "C" LONG WINAPI SetWindowLongW(HWND window, int index, LONG value) {
  return static_cast<LONG>(SetWindowLongPtrW(window, index, value));
}

// ---- The window tree -------------------------------------------------------------

extern "C" HWND WINAPI GetParent(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  if (w->parent != nullptr) return w->parent;
  // An owner is reported as parent only for WS_POPUP windows; other owned windows yield null.
  return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

// Puts the window in front of its new siblings and returns the old parent, null if it was
// top-level. The style and the rect are not changed, so the same numbers now count from the new
// parent.
extern "C" HWND WINAPI SetParent(HWND window, HWND newParent) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  WindowPtr np;
  if (newParent != nullptr) {
    np = LookupWindow(newParent);
    if (!np) return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  HWND old = w->parent;
  // Must come before w->parent changes, because Unlink chooses the list to edit by that field.
  Unlink(*w);
  if (np) {
    w->parent = newParent;
    np->children.insert(np->children.begin(), window);
  } else {
    w->parent = nullptr;
    auto& top = TheRegistry().topLevel;
    top.insert(top.begin(), window);
  }
  return old;
}

extern "C" HWND WINAPI GetAncestor(HWND window, UINT flags) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT:
      return w->parent;
    case GA_ROOT:
      return TopLevelOf(w)->handle;
    case GA_ROOTOWNER: {
      WindowPtr root = TopLevelOf(w);
      // If a dialog is owned by a popup that a main window owns, two rounds lead to the main
      // window. TopLevelOf is applied to each owner because SetWindowLongPtrW may have stored a
      // child's handle.
      while (root->owner != nullptr) {
        WindowPtr o = PeekWindow(root->owner);
        if (!o) break;
        root = TopLevelOf(o);
      }
      return root->handle;
    }
    default:
      return nullptr;
  }
}

extern "C" HWND WINAPI GetWindow(HWND window, UINT cmd) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  if (cmd == GW_OWNER) return w->owner;
  if (cmd == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
  if (cmd == GW_ENABLEDPOPUP) {
    // Takes the first match in handle order, which is the oldest such popup and not the topmost.
    for (const WindowPtr& other : AllWindows()) {
      if (other->owner == window && (other->style & WS_VISIBLE) != 0 && (other->style & WS_DISABLED) == 0) {
        return other->handle;
      }
    }
    return nullptr;
  }
  const std::vector<HWND> siblings = ChildWindows(w->parent);
  if (siblings.empty()) return nullptr;
  auto it = std::find(siblings.begin(), siblings.end(), window);
  switch (cmd) {
    case GW_HWNDFIRST:
      return siblings.front();
    case GW_HWNDLAST:
      return siblings.back();
    case GW_HWNDNEXT:
      // The end test comes first, so it + 1 is formed only from a valid position. The next window
      // is the one lower in z-order.
      return it == siblings.end() || it + 1 == siblings.end() ? nullptr : *(it + 1);
    case GW_HWNDPREV:
      return it == siblings.begin() || it == siblings.end() ? nullptr : *(it - 1);
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
  }
}

extern "C" HWND WINAPI GetTopWindow(HWND window) {
  const std::vector<HWND> kids = ChildWindows(window);
  return kids.empty() ? nullptr : kids.front();
}

// Null fits where the result is passed on: MapWindowPoints takes it as the screen and ChildWindows
// as the top level.
extern "C" HWND WINAPI GetDesktopWindow(void) {
  return nullptr;
}

// Walks a snapshot, so windows created by the callback are not reported and destroyed ones are
// skipped.
extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  for (HWND h : ChildWindows(nullptr)) {
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

namespace {
// The parent itself is not reported. A window's children are fetched after its callback returns,
// so children added by the callback are still visited.
bool EnumDescendants(HWND parent, WNDENUMPROC proc, LPARAM param) {
  for (HWND h : ChildWindows(parent)) {
    if (!IsWindow(h)) continue;
    if (!proc(h, param)) return false;
    if (!EnumDescendants(h, proc, param)) return false;
  }
  return true;
}
}  // namespace

extern "C" BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (parent == nullptr) return EnumWindows(proc, param);
  return EnumDescendants(parent, proc, param) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM param) {
  for (HWND h : ChildWindows(nullptr)) {
    WindowPtr w = PeekWindow(h);
    // Windows of other threads are passed over silently, so a thread without windows gives TRUE.
    if (w && w->thread == thread && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD process) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  // The table belongs to this process, so the process id is the caller's own.
  if (process != nullptr) *process = GetCurrentProcessId();
  return w->thread;
}

extern "C" UINT WINAPI GetWindowModuleFileNameW(HWND window, LPWSTR buffer, UINT max) {
  WindowPtr w = LookupWindow(window);
  if (!w || buffer == nullptr || max == 0) return 0;
  return GetModuleFileNameW(w->instance, buffer, max);
}

// Looks at direct children only, or top-level windows if parent is null, from the topmost down. A
// null class name or title matches every window.
extern "C" HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR title) {
  std::vector<HWND> list = ChildWindows(parent);
  auto it = list.begin();
  if (after != nullptr) {
    it = std::find(list.begin(), list.end(), after);
    // Steps past after so that repeated calls can go through all matches, each passing in the last
    // result.
    if (it != list.end()) ++it;
  }
  auto cls = className != nullptr ? FindClass(className, nullptr) : nullptr;
  for (; it != list.end(); ++it) {
    WindowPtr w = PeekWindow(*it);
    if (!w) continue;
    if (className != nullptr) {
      const bool match = IS_INTRESOURCE(className)
                             ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                             : SameName(w->cls->name, className);
      if (!match) continue;
    }
    if (title != nullptr && w->text != WString(title)) continue;
    return *it;
  }
  (void)cls;
  return nullptr;
}

extern "C" HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR title) {
  return FindWindowExW(nullptr, nullptr, className, title);
}

// ---- Show and enable -------------------------------------------------------------

extern "C" BOOL WINAPI ShowWindow(HWND window, int cmd) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  const bool wasVisible = (w->style & WS_VISIBLE) != 0;
  const bool show = cmd != SW_HIDE;
  // Nothing is sent, redrawn or activated when the window is already in the wanted state, whatever
  // cmd says.
  if (show == wasVisible) return wasVisible ? TRUE : FALSE;
  SendMessageW(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
  // w still holds a valid record if the handler destroyed the window, so the handle has to be
  // tested instead.
  if (!IsWindow(window)) return wasVisible ? TRUE : FALSE;
  if (show) {
    w->style |= WS_VISIBLE;
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // Only a window without a parent is activated, and not if the command or WS_EX_NOACTIVATE says
    // otherwise.
    if (w->parent == nullptr && cmd != SW_SHOWNOACTIVATE && cmd != SW_SHOWNA && cmd != SW_SHOWMINNOACTIVE &&
        (w->exStyle & WS_EX_NOACTIVATE) == 0) {
      SetActiveWindow(window);
    }
  } else {
    // Cleared before the calls below, so that they already find the window hidden.
    w->style &= ~WS_VISIBLE;
    WindowHidden(window);
    if (w->parent != nullptr) RedrawWindow(w->parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  return wasVisible ? TRUE : FALSE;
}

// The window's own bit is not enough: a visible child of a hidden parent gives FALSE.
extern "C" BOOL WINAPI IsWindowVisible(HWND window) {
  WindowPtr w = PeekWindow(window);
  while (w) {
    if ((w->style & WS_VISIBLE) == 0) return FALSE;
    if (w->parent == nullptr) return TRUE;
    w = PeekWindow(w->parent);
  }
  return FALSE;
}

extern "C" BOOL WINAPI EnableWindow(HWND window, BOOL enable) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  const bool wasDisabled = (w->style & WS_DISABLED) != 0;
  if (enable && wasDisabled) {
    w->style &= ~WS_DISABLED;
    SendMessageW(window, WM_ENABLE, TRUE, 0);
  } else if (!enable && !wasDisabled) {
    // Sent before the bit is set, so the window can drop a mode such as mouse capture while it is
    // still enabled.
    SendMessageW(window, WM_CANCELMODE, 0, 0);
    w->style |= WS_DISABLED;
    WindowDisabled(window);
    SendMessageW(window, WM_ENABLE, FALSE, 0);
  }
  return wasDisabled ? TRUE : FALSE;
}

// Looks at the window's own bit and not at its parents. An unknown handle gives FALSE without
// setting an error.
extern "C" BOOL WINAPI IsWindowEnabled(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w && (w->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

// ---- Rectangles and coordinates ---------------------------------------------------

extern "C" BOOL WINAPI GetWindowRect(HWND window, LPRECT rect) {
  WindowPtr w = LookupWindow(window);
  if (!w || rect == nullptr) return FALSE;
  // A top-level rect is already in screen coordinates; for a child the client origin of its parent
  // is added.
  POINT origin{0, 0};
  if (w->parent != nullptr) {
    WindowPtr p = PeekWindow(w->parent);
    if (p) origin = ClientOriginOnScreen(*p);
  }
  *rect = w->rect;
  OffsetRect(rect, origin.x, origin.y);
  return TRUE;
}

// A window of 200 by 100 with insets of 4 left, 24 top, 4 right and 4 bottom has a client area of
// 192 by 72. If the frame is larger than the window, the size is 0.
extern "C" BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
  WindowPtr w = LookupWindow(window);
  if (!w || rect == nullptr) return FALSE;
  RECT insets = NonClientInsets(w->style, w->exStyle);
  rect->left = rect->top = 0;
  rect->right = std::max<LONG>(0, w->rect.right - w->rect.left - insets.left - insets.right);
  rect->bottom = std::max<LONG>(0, w->rect.bottom - w->rect.top - insets.top - insets.bottom);
  return TRUE;
}

extern "C" BOOL WINAPI SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  WINDOWPOS pos{window, after, x, y, cx, cy, flags};
  // Values the flags say to keep are filled in from the current rect, so the handler sees a full
  // position and the store below needs no tests.
  if ((flags & SWP_NOMOVE) != 0) {
    pos.x = w->rect.left;
    pos.y = w->rect.top;
  }
  if ((flags & SWP_NOSIZE) != 0) {
    pos.cx = w->rect.right - w->rect.left;
    pos.cy = w->rect.bottom - w->rect.top;
  }
  if ((flags & SWP_NOSENDCHANGING) == 0)
    SendMessageW(window, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // Read only after the message, since the handler may itself have moved the window.
  const RECT old = w->rect;
  // Built from pos and not from the arguments, because a WM_WINDOWPOSCHANGING handler may have
  // changed them.
  w->rect = RECT{pos.x, pos.y, pos.x + std::max(pos.cx, 0), pos.y + std::max(pos.cy, 0)};
  if ((flags & SWP_NOZORDER) == 0) {
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    std::vector<HWND>* list = &TheRegistry().topLevel;
    if (w->parent != nullptr) list = &PeekWindow(w->parent)->children;
    // Taken out before it is put back, so the handle stays in the list once. Moving A behind B in
    // A, B, C gives B, A, C.
    list->erase(std::remove(list->begin(), list->end(), window), list->end());
    if (after == HWND_BOTTOM) {
      list->push_back(window);
    } else if (after == HWND_TOP || after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
      // The two topmost values act like HWND_TOP here: the window goes to the front.
      list->insert(list->begin(), window);
    } else {
      auto it = std::find(list->begin(), list->end(), after);
      // If after is not among the siblings, the window goes to the bottom.
      list->insert(it == list->end() ? list->end() : it + 1, window);
    }
  }
  const bool moved = old.left != w->rect.left || old.top != w->rect.top;
  // Compares width and height, not edges, so a plain move does not count as a change of size.
  const bool sized = old.right - old.left != w->rect.right - w->rect.left ||
                     old.bottom - old.top != w->rect.bottom - w->rect.top;
  if (sized && w->surface) {
    // Done before the messages below, so their handlers find the surface in its new size.
    platform::gdi::ResizeWindowSurface(w->surface, w->rect.right - w->rect.left,
                                       w->rect.bottom - w->rect.top);
  }
  SendMessageW(window, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  if (sized) {
    RECT client{};
    GetClientRect(window, &client);
    SendMessageW(window, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  }
  if (moved) SendMessageW(window, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  // SW_SHOWNA keeps ShowWindow from activating the window.
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
  if ((moved || sized) && (flags & SWP_NOREDRAW) == 0 && IsWindowVisible(window)) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    // The parent has to repaint what the child no longer covers.
    if (w->parent != nullptr) RedrawWindow(w->parent, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE);
  }
  return TRUE;
}

// The null passed for after has no effect because SWP_NOZORDER skips the z-order step.
extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  return SetWindowPos(window, nullptr, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

extern "C" BOOL WINAPI GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  WindowPtr w = LookupWindow(window);
  if (!w || placement == nullptr) return FALSE;
  placement->flags = 0;
  // Only shown and hidden are told apart, and the rectangle is the stored one, relative to the
  // parent for a child.
  placement->showCmd = (w->style & WS_VISIBLE) != 0 ? SW_SHOWNORMAL : SW_HIDE;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = w->rect;
  return TRUE;
}

extern "C" BOOL WINAPI ClientToScreen(HWND window, LPPOINT point) {
  WindowPtr w = LookupWindow(window);
  if (!w || point == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

// The inverse of ClientToScreen: the same origin is subtracted instead of added.
extern "C" BOOL WINAPI ScreenToClient(HWND window, LPPOINT point) {
  WindowPtr w = LookupWindow(window);
  if (!w || point == nullptr) return FALSE;
  POINT o = ClientOriginOnScreen(*w);
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// Converts by way of the screen, which null stands for at either end. From a client origin of
// (114, 84) to one of (100, 50), each point moves by (14, 34).
extern "C" int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a{0, 0};
  POINT b{0, 0};
  if (from != nullptr) {
    WindowPtr w = LookupWindow(from);
    if (!w) return 0;
    a = ClientOriginOnScreen(*w);
  }
  if (to != nullptr) {
    WindowPtr w = LookupWindow(to);
    if (!w) return 0;
    b = ClientOriginOnScreen(*w);
  }
  const LONG dx = a.x - b.x;
  const LONG dy = a.y - b.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // 0 is also the result when both origins coincide, so the error is cleared to tell this from a
  // failed lookup.
  SetLastError(0);
  // dx goes in the low word and dy in the high word, each cut to 16 bits; -5 becomes 0xFFFB.
  return MAKELONG(static_cast<WORD>(static_cast<SHORT>(dx)), static_cast<WORD>(static_cast<SHORT>(dy)));
}

// Grows a client rectangle by the insets that GetClientRect takes off. With the insets 4, 24, 4, 4
// the rectangle (0, 0, 192, 72) becomes (-4, -24, 196, 76). The unnamed argument has no effect.
extern "C" BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  RECT insets = NonClientInsets(style, exStyle);
  rect->left -= insets.left;
  rect->top -= insets.top;
  rect->right += insets.right;
  rect->bottom += insets.bottom;
  return TRUE;
}

extern "C" HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt) {
  WindowPtr p = LookupWindow(parent);
  if (!p) return nullptr;
  for (HWND h : ChildWindows(parent)) {
    WindowPtr c = PeekWindow(h);
    // pt and the children's rects both count from the parent's client corner, so nothing is
    // converted. Hidden and disabled children count as hits too.
    if (c && PtInRect(&c->rect, pt)) return h;
  }
  RECT client{};
  GetClientRect(parent, &client);
  return PtInRect(&client, pt) ? parent : nullptr;
}

// Takes the topmost visible top-level window under the point, then goes down through the first
// visible child that contains it until no child does. Windows behind the first hit are not tried,
// and disabled ones are not skipped.
extern "C" HWND WINAPI WindowFromPoint(POINT pt) {
  for (HWND top : ChildWindows(nullptr)) {
    RECT r{};
    if (!IsWindowVisible(top) || !GetWindowRect(top, &r) || !PtInRect(&r, pt)) continue;
    HWND cur = top;
    for (;;) {
      HWND next = nullptr;
      for (HWND h : ChildWindows(cur)) {
        RECT cr{};
        if (IsWindowVisible(h) && GetWindowRect(h, &cr) && PtInRect(&cr, pt)) {
          next = h;
          break;
        }
      }
      if (next == nullptr) return cur;
      cur = next;
    }
  }
  return nullptr;
}

// ---- Text -------------------------------------------------------------------------

extern "C" int WINAPI GetWindowTextW(HWND window, LPWSTR buffer, int max) {
  WindowPtr w = LookupWindow(window);
  if (!w || buffer == nullptr || max <= 0) return 0;
  // Leaves a valid empty string in the buffer if the procedure does not fill it.
  buffer[0] = 0;
  if (w->thread != GetCurrentThreadId()) {
    // Another thread's window: its stored text, without a message.
    const int n = std::min<int>(static_cast<int>(w->text.size()), max - 1);
    std::copy_n(w->text.begin(), n, buffer);
    buffer[n] = 0;
    return n;
  }
  return static_cast<int>(
      SendMessageW(window, WM_GETTEXT, static_cast<WPARAM>(max), reinterpret_cast<LPARAM>(buffer)));
}

extern "C" int WINAPI GetWindowTextLengthW(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  // The terminator is not counted, so a buffer for the stored text needs one unit more.
  if (w->thread != GetCurrentThreadId()) return static_cast<int>(w->text.size());
  return static_cast<int>(SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
}

extern "C" BOOL WINAPI SetWindowTextW(HWND window, LPCWSTR text) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  return SendMessageW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0 ? TRUE : FALSE;
}

// ---- Rectangle helpers --------------------------------------------------------------

extern "C" BOOL WINAPI SetRect(LPRECT r, int left, int top, int right, int bottom) {
  if (r == nullptr) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

extern "C" BOOL WINAPI SetRectEmpty(LPRECT r) {
  return SetRect(r, 0, 0, 0, 0);
}

extern "C" BOOL WINAPI CopyRect(LPRECT dst, const RECT* src) {
  if (dst == nullptr || src == nullptr) return FALSE;
  *dst = *src;
  return TRUE;
}

// Each side moves, so the width changes by twice dx. Negative amounts shrink the rectangle and can
// turn it inside out.
extern "C" BOOL WINAPI InflateRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}

extern "C" BOOL WINAPI OffsetRect(LPRECT r, int dx, int dy) {
  if (r == nullptr) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}

// No width or no height is enough to be empty; inverted rectangles and null count as empty too.
extern "C" BOOL WINAPI IsRectEmpty(const RECT* r) {
  return r == nullptr || r->right <= r->left || r->bottom <= r->top ? TRUE : FALSE;
}

// Compares edges only, so two empty rectangles at different places are not equal.
extern "C" BOOL WINAPI EqualRect(const RECT* a, const RECT* b) {
  if (a == nullptr || b == nullptr) return FALSE;
  return a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom ? TRUE
                                                                                                  : FALSE;
}

// The left and top edges belong to the rectangle, the right and bottom edges do not. For (0, 0,
// 10, 10) the point (0, 0) is inside and (10, 5) is outside, so rectangles that touch share no
// point.
extern "C" BOOL WINAPI PtInRect(const RECT* r, POINT pt) {
  if (r == nullptr) return FALSE;
  return pt.x >= r->left && pt.x < r->right && pt.y >= r->top && pt.y < r->bottom ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  // Worked out in a local, so dst may be the same rectangle as a or b. (0, 0, 10, 10) and (5, 5,
  // 20, 20) give (5, 5, 10, 10).
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    SetRectEmpty(dst);
    return FALSE;
  }
  *dst = r;
  return TRUE;
}

// Gives the smallest rectangle around both: (0, 0, 10, 10) and (20, 20, 30, 30) give (0, 0, 30,
// 30). An empty input is ignored, so its position does not stretch the result; two empty ones give
// FALSE and an empty dst.
extern "C" BOOL WINAPI UnionRect(LPRECT dst, const RECT* a, const RECT* b) {
  if (dst == nullptr || a == nullptr || b == nullptr) return FALSE;
  if (IsRectEmpty(a)) {
    if (IsRectEmpty(b)) {
      SetRectEmpty(dst);
      return FALSE;
    }
    *dst = *b;
    return TRUE;
  }
  if (IsRectEmpty(b)) {
    *dst = *a;
    return TRUE;
  }
  *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
              std::max(a->bottom, b->bottom)};
  return TRUE;
}
