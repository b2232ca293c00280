// The table of window classes and windows that the window manager's files
// share. Every access to it holds TableLock().
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "window_table.h"

namespace platform::user {

struct WindowRegistry {
  std::vector<std::shared_ptr<WindowClass>> classes;
  std::map<HWND, WindowPtr> windows;
  std::vector<HWND> topLevel;  // z-order, top first
  std::uintptr_t nextHandle = 0x10000;
  ATOM nextAtom = 0xC000;
};

// The process's one table.
WindowRegistry& TheWindowRegistry();

// True when a class name as registered equals `name`, compared without case.
bool SameClassName(const WString& registered, const WCHAR* name);

// Takes the window out of its parent's children, or out of the top-level
// windows.
void Unlink(const Window& w);

}  // namespace platform::user
