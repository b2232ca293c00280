// The parent and owner tree: walking, enumerating and finding windows.
#include <windows.h>

#include <algorithm>
#include <mutex>

#include "window_registry.h"

using namespace platform::user;

// Answers questions about how windows hang together and moves a window to another parent. Handles
// are looked up to get shared window records, and sibling order comes from the children list of a
// parent or, without a parent, from the top-level list, topmost first. Enumerations and searches
// run over copies of these lists, so a callback can create or destroy windows meanwhile. SetParent
// is the one place here that edits the lists, and it holds the table lock while doing so.
extern "C" HWND WINAPI GetParent(HWND window) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  if (w->parent != nullptr) return w->parent;
  return (w->style & WS_POPUP) != 0 ? w->owner : nullptr;
}

extern "C" HWND WINAPI SetParent(HWND window, HWND newParent) {
  WindowPtr w = LookupWindow(window);
  if (!w) return nullptr;
  WindowPtr np;
  if (newParent != nullptr) {
    np = LookupWindow(newParent);
    // Both handles are resolved before anything changes, so a bad new parent leaves the tree as it
    // was.
    if (!np) return nullptr;
  }
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  HWND old = w->parent;
  // The window leaves its old list while w->parent still names the old parent; the field is
  // overwritten only afterwards.
  Unlink(*w);
  if (np) {
    w->parent = newParent;
    np->children.insert(np->children.begin(), window);
  } else {
    w->parent = nullptr;
    auto& top = TheWindowRegistry().topLevel;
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
      // Climbs from owner to owner, going to the top-level window each time; an owner that no
      // longer exists ends the climb at the last window found.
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
      // With siblings A, B, C the next after B is C, and after C there is none.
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

extern "C" HWND WINAPI GetDesktopWindow(void) {
  return nullptr;
}

extern "C" BOOL WINAPI EnumWindows(WNDENUMPROC proc, LPARAM param) {
  for (HWND h : ChildWindows(nullptr)) {
    // An earlier callback may have destroyed this window, so the handle is tested just before use.
    if (IsWindow(h) && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

namespace {
// Goes depth first, and a callback that returns zero stops the whole walk, since false is passed
// up through every level.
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
    if (w && w->thread == thread && !proc(h, param)) return FALSE;
  }
  return TRUE;
}

extern "C" DWORD WINAPI GetWindowThreadProcessId(HWND window, LPDWORD process) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  if (process != nullptr) *process = GetCurrentProcessId();
  return w->thread;
}

extern "C" UINT WINAPI GetWindowModuleFileNameW(HWND window, LPWSTR buffer, UINT max) {
  WindowPtr w = LookupWindow(window);
  if (!w || buffer == nullptr || max == 0) return 0;
  return GetModuleFileNameW(w->instance, buffer, max);
}

extern "C" HWND WINAPI FindWindowExW(HWND parent, HWND after, LPCWSTR className, LPCWSTR title) {
  std::vector<HWND> list = ChildWindows(parent);
  auto it = list.begin();
  if (after != nullptr) {
    it = std::find(list.begin(), list.end(), after);
    // The search resumes just behind after. If that handle is not in the list, the iterator stays
    // at the end and nothing is found.
    if (it != list.end()) ++it;
  }
  auto cls = className != nullptr ? FindClass(className, nullptr) : nullptr;
  for (; it != list.end(); ++it) {
    WindowPtr w = PeekWindow(*it);
    if (!w) continue;
    if (className != nullptr) {
      const bool match = IS_INTRESOURCE(className)
                             ? w->cls->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(className))
                             : SameClassName(w->cls->name, className);
      if (!match) continue;
    }
    // The stored text is compared, so no message is sent to the windows searched.
    if (title != nullptr && w->text != WString(title)) continue;
    return *it;
  }
  (void)cls;
  return nullptr;
}

extern "C" HWND WINAPI FindWindowW(LPCWSTR className, LPCWSTR title) {
  return FindWindowExW(nullptr, nullptr, className, title);
}
