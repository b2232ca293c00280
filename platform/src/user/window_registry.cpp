// The table of window classes and windows: lookups by handle and by class
// name or atom, system classes, window extensions and stored text.
#include "window_registry.h"

#include <windows.h>

#include <algorithm>
#include <mutex>

#include "../kernel/text.h"
#include "dialog_state.h"

namespace platform::user {
namespace {

// Holds the process's table of classes and windows and answers lookups in it. Classes are searched
// in three rounds: the module's own, then global ones or those registered without a module, then
// system classes, so a program's class hides a system class of the same name. Window lookups go
// through PeekWindow, which hands out shared pointers that keep a record valid after its entry is
// erased. The lock is held for the lookup and not for later use of the record.
std::shared_ptr<WindowClass> FindClassLocked(LPCWSTR name, HINSTANCE instance) {
  WindowRegistry& r = TheWindowRegistry();
  // An atom travels in the low word of the pointer, so in that case the name must not be read as a
  // string.
  const bool byAtom = IS_INTRESOURCE(name);
  const ATOM atom = byAtom ? static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name)) : 0;
  auto matches = [&](const std::shared_ptr<WindowClass>& c) {
    return byAtom ? c->atom == atom : SameClassName(c->name, name);
  };
  for (const auto& c : r.classes) {
    if (!c->system && c->instance == instance && matches(c)) return c;
  }
  // Then classes for every module: global ones, and those the program
  // registered without a module (the executable's own).
  for (const auto& c : r.classes) {
    if (!c->system && ((c->style & CS_GLOBALCLASS) != 0 || c->instance == nullptr) && matches(c)) return c;
  }
  for (const auto& c : r.classes) {
    if (c->system && matches(c)) return c;
  }
  return nullptr;
}

}  // namespace

// Compares one code unit at a time after the lengths agree; `name` must be a real string, not an
// atom.
bool SameClassName(const WString& registered, const WCHAR* name) {
  std::size_t n = WideLength(name);
  if (registered.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (ToUpperUnit(registered[i]) != ToUpperUnit(name[i])) return false;
  }
  return true;
}

// Built on first use, so static initialisers in other files can register classes whatever their
// order, and never freed, so it outlasts static destructors.
WindowRegistry& TheWindowRegistry() {
  static WindowRegistry* registry = new WindowRegistry;
  return *registry;
}

// Does not lock around the list change itself; the caller must hold TableLock(), as
// DestroyWindowTree does.
void Unlink(const Window& w) {
  WindowRegistry& r = TheWindowRegistry();
  std::vector<HWND>* list = &r.topLevel;
  if (w.parent != nullptr) {
    auto parent = PeekWindow(w.parent);
    if (!parent) return;
    list = &parent->children;
  }
  list->erase(std::remove(list->begin(), list->end(), w.handle), list->end());
}

// Recursive because functions that hold it call others that take it again, such as ChildWindows
// calling PeekWindow.
std::recursive_mutex& TableLock() {
  static std::recursive_mutex* lock = new std::recursive_mutex;
  return *lock;
}

WindowPtr PeekWindow(HWND handle) {
  if (handle == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  auto& windows = TheWindowRegistry().windows;
  auto it = windows.find(handle);
  return it == windows.end() ? nullptr : it->second;
}

// A null handle also sets the error; a successful lookup leaves the last error as it was.
WindowPtr LookupWindow(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  if (!w) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return w;
}

std::vector<WindowPtr> AllWindows() {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  std::vector<WindowPtr> out;
  // The map is ordered by handle and handles only grow, which gives creation order. The copied
  // pointers let callers destroy windows while they loop.
  for (const auto& [h, w] : TheWindowRegistry().windows) out.push_back(w);
  return out;
}

std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance) {
  // Without this check a null name would pass for atom 0.
  if (name == nullptr) return nullptr;
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return FindClassLocked(name, instance);
}

void RegisterSystemClass(const SystemClassInfo& info) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  WindowRegistry& r = TheWindowRegistry();
  for (const auto& c : r.classes) {
    // Only system classes are compared, so a program class of the same name does not block the
    // registration.
    if (c->system && SameClassName(c->name, info.name)) return;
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

WString ClassNameForOrdinal(WORD ordinal) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  for (const auto& c : TheWindowRegistry().classes) {
    if (c->system && c->templateOrdinal == ordinal) return c->name;
  }
  return WString();
}

// Gives the highest window it can reach if a parent is no longer in the table, and null for null.
WindowPtr TopLevelOf(const WindowPtr& w) {
  WindowPtr cur = w;
  while (cur && cur->parent != nullptr) {
    WindowPtr up = PeekWindow(cur->parent);
    if (!up) break;
    cur = up;
  }
  return cur;
}

// Returns a copy, so the caller can send messages that reorder or destroy windows while it loops.
std::vector<HWND> ChildWindows(HWND parent) {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  if (parent == nullptr) return TheWindowRegistry().topLevel;
  WindowPtr w = PeekWindow(parent);
  return w ? w->children : std::vector<HWND>();
}

bool SetWindowExtension(HWND window, std::unique_ptr<WindowExtension> extension) {
  WindowPtr w = PeekWindow(window);
  if (!w) return false;
  // The move assignment frees any earlier extension, so pointers obtained from GetWindowExtension
  // before this are no longer valid.
  w->extension = std::move(extension);
  return true;
}

// The window keeps ownership; the pointer is good only until the extension is replaced or the
// window record is freed.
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
  return w && SameClassName(w->cls->name, name);
}

WString StoredWindowText(HWND window) {
  WindowPtr w = PeekWindow(window);
  return w ? w->text : WString();
}

void SetStoredWindowText(HWND window, const WString& text) {
  WindowPtr w = PeekWindow(window);
  if (w) w->text = text;
}

// Windows being destroyed still count until their entry is erased.
std::size_t LiveWindowCount() {
  std::lock_guard<std::recursive_mutex> guard(TableLock());
  return TheWindowRegistry().windows.size();
}

// Null both for an unknown handle and for a window without a dialog record; the last error is not
// set in either case.
DialogState* DialogOf(HWND handle) {
  WindowPtr w = PeekWindow(handle);
  return w ? w->dialog.get() : nullptr;
}

}  // namespace platform::user
