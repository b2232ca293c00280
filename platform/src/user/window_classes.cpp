// Window classes: registration, queries and class data.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "../failure_injection.h"
#include "thread_state.h"
#include "window_registry.h"

namespace platform::user {
namespace {

// Keeps the table of window classes: registration adds entries, queries read them and
// unregistration removes them. Both registration calls end in AddClass, which does the duplicate
// test and the insertion under one hold of TableLock, so two threads cannot both add the same name
// for one instance. Windows refer to their class through cls, which UnregisterClassW searches
// before it erases and from which the class name and class data are read.
ATOM AddClass(const WNDCLASSEXW& wc) {
  // Sits in the shared helper, so an injected failure under this one name also hits
  // RegisterClassW.
  if (ShouldFail("RegisterClassExW")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // Negative sizes must be refused here: cbClsExtra is cast to an unsigned size below, where -1
  // would become an enormous allocation. An atom in place of the name is refused as well.
  if (wc.lpszClassName == nullptr || wc.lpfnWndProc == nullptr || wc.cbClsExtra < 0 || wc.cbWndExtra < 0 ||
      IS_INTRESOURCE(wc.lpszClassName)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  WindowRegistry& r = TheWindowRegistry();
  for (const auto& c : r.classes) {
    // System classes are passed over, so a program may register its own class under a system
    // class's name. The same name is also free for use under another instance.
    if (!c->system && c->instance == wc.hInstance && SameClassName(c->name, wc.lpszClassName)) {
      SetLastError(ERROR_CLASS_ALREADY_EXISTS);
      return 0;
    }
  }
  auto c = std::make_shared<WindowClass>();
  c->name = wc.lpszClassName;
  // Taken only after the checks, so a refused registration uses up no atom.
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
  c->extraBytes.assign(static_cast<std::size_t>(wc.cbClsExtra), 0);
  r.classes.push_back(c);
  return c->atom;
}

}  // namespace

}  // namespace platform::user

using namespace platform::user;
using platform::ShouldFail;

extern "C" ATOM WINAPI RegisterClassW(const WNDCLASSW* wc) {
  if (wc == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // Zeroed first, so hIconSm, which WNDCLASSW does not have, stays null.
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

extern "C" ATOM WINAPI RegisterClassExW(const WNDCLASSEXW* wc) {
  if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return AddClass(*wc);
}

extern "C" BOOL WINAPI UnregisterClassW(LPCWSTR name, HINSTANCE instance) {
  // Held from the search to the erase, so code that takes the same lock cannot change the tables
  // between the check for windows and the removal.
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto& classes = TheWindowRegistry().classes;
  for (auto it = classes.begin(); it != classes.end(); ++it) {
    const auto& c = *it;
    // System classes are skipped and so cannot be unregistered through this call.
    if (c->system || c->instance != instance) continue;
    // The name may be an atom in the low word: a pointer value of 0xC010 is compared with the atom
    // 0xC010 and is not read as a string.
    const bool match = IS_INTRESOURCE(name) ? c->atom == static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name))
                                            : name != nullptr && SameClassName(c->name, name);
    if (!match) continue;
    for (const auto& [h, w] : TheWindowRegistry().windows) {
      // Compares the class object and not its name, so windows of a class with the same name from
      // another instance do not block the removal.
      if (w->cls == c) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
      }
    }
    // Ends the use of both it and c, which refers to the erased element; the function must return
    // without touching either.
    classes.erase(it);
    return TRUE;
  }
  SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
  return FALSE;
}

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
  // AddClass does not store the menu name, so there is none to report.
  out->lpszMenuName = nullptr;
  // This is the caller's own pointer, valid only as long as the caller's string, and an atom if
  // the class was asked for by atom.
  out->lpszClassName = name;
  out->hIconSm = c->iconSmall;
  return TRUE;
}

extern "C" BOOL WINAPI GetClassInfoW(HINSTANCE instance, LPCWSTR name, LPWNDCLASSW out) {
  WNDCLASSEXW ex{};
  ex.cbSize = sizeof(ex);
  if (out == nullptr || !GetClassInfoExW(instance, name, &ex)) {
    // With a null out the call above is skipped, so the error is set here; otherwise the one set
    // by GetClassInfoExW stands.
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
  // The limit includes the terminator: a name of 6 characters with max 4 yields 3 characters and
  // the answer 3.
  const int n = std::min<int>(static_cast<int>(w->cls->name.size()), max - 1);
  std::copy_n(w->cls->name.begin(), n, buffer);
  buffer[n] = 0;
  return n;
}

extern "C" ULONG_PTR WINAPI GetClassLongPtrW(HWND window, int index) {
  WindowPtr w = LookupWindow(window);
  if (!w) return 0;
  const WindowClass& c = *w->cls;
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
  // The whole value must fit: with 12 extra bytes and 8-byte pointers, 4 is the last valid index.
  // The sign is tested before the cast, since a negative index would turn into a huge one.
  if (index >= 0 && static_cast<std::size_t>(index) + sizeof(ULONG_PTR) <= c.extraBytes.size()) {
    ULONG_PTR v = 0;
    // Copied bytewise because the index need not be aligned for a ULONG_PTR.
    std::memcpy(&v, c.extraBytes.data() + index, sizeof(v));
    return v;
  }
  SetLastError(ERROR_INVALID_INDEX);
  return 0;
}
