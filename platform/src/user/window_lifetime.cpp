// Creating and destroying windows.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <mutex>

#include "../failure_injection.h"
#include "dialog_state.h"
#include "thread_state.h"
#include "window_registry.h"

namespace platform::user {
namespace {

// Creates windows, takes them down and answers whether a handle is alive. CreateWindowExW fills a
// record, enters it in the table and its z-order list under the lock, and only then sends creation
// messages, so handlers can use the handle. DestroyWindowTree undoes this in two passes over the
// tree, one for WM_DESTROY and one for WM_NCDESTROY and removal. Since handlers may destroy
// windows themselves, code after a message looks the handle up again or relies on a shared pointer
// it holds. Handles only count upwards, so an old one is not given to a later window.
HWND NewHandle() {
  WindowRegistry& r = TheWindowRegistry();
  r.nextHandle += 2;
  return reinterpret_cast<HWND>(r.nextHandle);
}

// Scales from 96 DPI: a width of 640 becomes 960 at 144 DPI.
int ScaleForDpi(int value) {
  return MulDiv(value, CurrentDpi(), 96);
}

// What CW_USEDEFAULT gives a top-level window.
constexpr int kDefaultX = 40;
constexpr int kDefaultY = 30;
constexpr int kDefaultWidth = 640;
constexpr int kDefaultHeight = 480;

}  // namespace

bool DestroyWindowTree(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  // A handler that destroys the same window again ends here with true, so the teardown runs once.
  if (!w || w->destroying) return w != nullptr;
  w->destroying = true;

  // Owned windows go first, then the window says goodbye to its parent.
  for (const WindowPtr& other : AllWindows()) {
    // The loop runs over a snapshot, so the recursion may erase table entries. A window already
    // gone by its turn is not found and is passed over.
    if (other->owner == handle && other->parent == nullptr) DestroyWindowTree(other->handle);
  }
  if (w->parent != nullptr && (w->exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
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
    cur->style &= ~WS_VISIBLE;
    SendMessageW(h, WM_DESTROY, 0, 0);
    // Copied after WM_DESTROY, so children the handler added or destroyed are accounted for, and
    // later changes to the list do not disturb the loop.
    std::vector<HWND> kids = cur->children;
    for (HWND kid : kids) sendDestroy(kid);
  };
  sendDestroy(handle);

  std::function<void(HWND)> finish = [&](HWND h) {
    WindowPtr cur = PeekWindow(h);
    if (!cur) return;
    std::vector<HWND> kids = cur->children;
    // Children remove themselves from cur->children as they finish, hence the copy above.
    for (HWND kid : kids) finish(kid);
    SendMessageW(h, WM_NCDESTROY, 0, 0);
    ForgetWindowMessages(h);
    // Taken only after the messages are sent. As it is declared after cur, it is released before
    // cur lets go of the record.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    Unlink(*cur);
    TheWindowRegistry().windows.erase(h);
  };
  finish(handle);
  return true;
}

}  // namespace platform::user

using namespace platform::user;
using platform::ShouldFail;

extern "C" HWND WINAPI CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style,
                                       int x, int y, int width, int height, HWND parent, HMENU menu,
                                       HINSTANCE instance, LPVOID param) {
  if (ShouldFail("CreateWindowExW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto cls = FindClass(className, instance);
  if (!cls) {
    SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
    return nullptr;
  }
  // A message-only parent is treated as none, so the window becomes an ordinary top-level one.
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
  const bool child = (style & WS_CHILD) != 0;
  if (child && !parentWindow) {
    SetLastError(ERROR_TLW_WITH_WSCHILD);
    return nullptr;
  }

  auto w = std::make_shared<Window>();
  w->cls = cls;
  // Each window starts with its own copy of the class procedure.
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
    w->id = static_cast<LONG_PTR>(reinterpret_cast<INT_PTR>(menu));
  } else if (parentWindow) {
    // A control given as parent is replaced by the top-level window that holds it, so owners are
    // top-level windows.
    w->owner = TopLevelOf(parentWindow)->handle;
  }
  // CW_USEDEFAULT in x decides y as well, and in width decides height, whatever the caller passed
  // for them.
  if (x == CW_USEDEFAULT) {
    x = child ? 0 : kDefaultX;
    y = child ? 0 : kDefaultY;
  }
  if (width == CW_USEDEFAULT) {
    width = child ? 0 : ScaleForDpi(kDefaultWidth);
    height = child ? 0 : ScaleForDpi(kDefaultHeight);
  }
  if (!child) {
    // As on Windows, a top-level window is no larger than its largest
    // tracking size, so no template or caller makes a giant surface.
    width = std::min(width, GetSystemMetrics(kMetricMaxTrackX));
    height = std::min(height, GetSystemMetrics(kMetricMaxTrackY));
  }
  w->rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  {
    // Handle, table entry and z-order place are set under one lock, so other threads do not see a
    // window that is only partly listed.
    std::lock_guard<std::recursive_mutex> guard(TableLock());
    w->handle = NewHandle();
    TheWindowRegistry().windows[w->handle] = w;
    // Children go to the bottom of their siblings, so z-order is creation
    // order (the dialog manager's tab order); new top-level windows on top.
    if (child) {
      parentWindow->children.push_back(w->handle);
    } else {
      auto& top = TheWindowRegistry().topLevel;
      top.insert(top.begin(), w->handle);
    }
  }
  const HWND handle = w->handle;
  if (!child)
    w->surface =
        platform::gdi::CreateWindowSurface(w->rect.right - w->rect.left, w->rect.bottom - w->rect.top);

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
    DestroyWindowTree(handle);
    // Set after the teardown, whose handlers could otherwise overwrite the error.
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A handler may have destroyed the window even though it accepted creation.
  if (!IsWindow(handle)) return nullptr;
  RECT client{};
  GetClientRect(handle, &client);
  SendMessageW(handle, WM_SIZE, 0, MAKELPARAM(client.right, client.bottom));
  SendMessageW(handle, WM_MOVE, 0, MAKELPARAM(w->rect.left, w->rect.top));
  if (child && (exStyle & WS_EX_NOPARENTNOTIFY) == 0) {
    SendMessageW(parent, WM_PARENTNOTIFY, MAKEWPARAM(WM_CREATE, static_cast<WORD>(w->id)),
                 reinterpret_cast<LPARAM>(handle));
  }
  if ((style & WS_VISIBLE) != 0) {
    // Cleared first so that ShowWindow starts from a hidden window and carries out the change to
    // visible.
    w->style &= ~WS_VISIBLE;
    ShowWindow(handle, SW_SHOW);
  }
  return IsWindow(handle) ? handle : nullptr;
}

extern "C" BOOL WINAPI DestroyWindow(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return FALSE;
  if (!CheckWindowThread(window, "DestroyWindow of a window of another thread")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  return DestroyWindowTree(window) ? TRUE : FALSE;
}

// Stays true during WM_DESTROY and WM_NCDESTROY, since the table entry is erased after them.
extern "C" BOOL WINAPI IsWindow(HWND window) {
  return PeekWindow(window) ? TRUE : FALSE;
}

// Follows parent links only: an owned window is not a child of its owner, nor a window of itself.
extern "C" BOOL WINAPI IsChild(HWND parent, HWND window) {
  WindowPtr w = PeekWindow(window);
  while (w && w->parent != nullptr) {
    if (w->parent == parent) return TRUE;
    w = PeekWindow(w->parent);
  }
  return FALSE;
}
