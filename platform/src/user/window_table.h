// The records behind HWNDs and class atoms, private to the window manager.
// Windows belong to the thread that made them; the table lock guards only the
// table itself, never a call into a window procedure.
#pragma once

#include <windows.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../gdi/window_surface.h"
#include "window_internal.h"

namespace platform::user {

struct WindowClass {
  WString name;  // as registered
  ATOM atom = 0;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int classExtra = 0;
  int wndExtra = 0;
  HINSTANCE instance = nullptr;  // null for system classes
  HICON icon = nullptr;
  HICON iconSmall = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  bool system = false;
  WORD templateOrdinal = 0;
  std::vector<BYTE> extraBytes;
};

struct DialogState;

struct Window {
  HWND handle = nullptr;
  std::shared_ptr<WindowClass> cls;
  WNDPROC proc = nullptr;
  DWORD style = 0;
  DWORD exStyle = 0;
  HWND parent = nullptr;       // children only
  HWND owner = nullptr;        // top-level windows only
  std::vector<HWND> children;  // z-order, top first
  LONG_PTR id = 0;             // children: the control id
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  std::vector<BYTE> extra;
  // Window properties (SetPropW), by name or atom, in the order set.
  std::vector<std::pair<WString, HANDLE>> properties;
  WString text;
  RECT rect{};  // window rectangle: parent's client coordinates, screen for top-level
  DWORD thread = 0;
  bool destroying = false;

  // Painting: the part of the client area that needs painting.
  bool needsPaint = false;
  bool needsErase = false;
  RECT update{};
  bool redraw = true;

  // Top-level windows: the pixels of the whole window rectangle.
  gdi::WindowSurfacePtr surface;
  // Screen pixels this window shows above every other window of its tree
  // (a combo box's open list, which Windows shows in a popup window of its
  // own); empty for none.
  RECT popup{};

  // The window's own scroll bars (WS_HSCROLL, WS_VSCROLL): SB_HORZ, SB_VERT.
  SCROLLINFO scroll[2]{};
  // The style bits that shape the frame: a class that draws its own frame
  // in its client area (a combo box) leaves out its border and bar styles,
  // as its answer to WM_NCCALCSIZE would on Windows.
  DWORD frameStyles = 0xFFFFFFFF;

  std::unique_ptr<WindowExtension> extension;
  std::unique_ptr<DialogState> dialog;  // dialog windows only
};

using WindowPtr = std::shared_ptr<Window>;

std::recursive_mutex& TableLock();

// The live window of a handle, or null with ERROR_INVALID_WINDOW_HANDLE set.
WindowPtr LookupWindow(HWND handle);
// The same without touching the last error.
WindowPtr PeekWindow(HWND handle);

// Every live window, in creation order.
std::vector<WindowPtr> AllWindows();

// The class named by a CreateWindowExW argument (atom or name) for `instance`:
// the module's own classes first, then system classes.
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance);

// Width of the frame around the client area on (left, top, right, bottom).
RECT NonClientInsets(DWORD style, DWORD exStyle);
// The same for a window, as its frame styles shape it.
RECT NonClientInsets(const Window& w);

// The client area's top-left corner in screen coordinates.
POINT ClientOriginOnScreen(const Window& w);

// The top-level window that holds `w` (itself when it is top-level).
WindowPtr TopLevelOf(const WindowPtr& w);

// Destroys a window tree. Used by DestroyWindow and thread exit.
bool DestroyWindowTree(HWND handle);

// A dialog window's record (null for other windows).
DialogState* DialogOf(HWND handle);

}  // namespace platform::user
