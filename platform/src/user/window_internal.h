// The window manager's records, shared by the files of platform/src/user and by
// the other window classes of the layer (common controls, common dialogs,
// property sheets). A class implemented here in C++ registers itself as a
// system class with RegisterSystemClass; its per-window state lives in a
// WindowExtension that the window owns and frees with it.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::user {

using WString = std::basic_string<WCHAR>;

// ---- Classes ----------------------------------------------------------------

// A system class of the layer: available to every module, never unregistered.
struct SystemClassInfo {
  const WCHAR* name = nullptr;
  WNDPROC proc = nullptr;
  UINT style = 0;
  int wndExtra = 0;
  // Ordinal that dialog templates use for the class (0x0080 Button ... 0x0085
  // ComboBox), 0 for none.
  WORD templateOrdinal = 0;
};

// Adds a system class. Safe to call from a static initialiser of any source
// file of the layer; a second registration of the same name is ignored.
void RegisterSystemClass(const SystemClassInfo& info);

// Registers every system class of a static table the first time any window is
// made: a source file declares `static const SystemClassRegistrar r{{...}};`.
struct SystemClassRegistrar {
  explicit SystemClassRegistrar(const SystemClassInfo& info) { RegisterSystemClass(info); }
};

// The class name that a dialog template's class ordinal stands for; empty
// for an ordinal no class uses.
WString ClassNameForOrdinal(WORD ordinal);

// ---- Windows ------------------------------------------------------------------

// State a C++ window class keeps per window.
struct WindowExtension {
  virtual ~WindowExtension() = default;
};

// Attaches `extension` to the window (replacing and freeing an earlier one).
// False for a window that does not exist.
bool SetWindowExtension(HWND window, std::unique_ptr<WindowExtension> extension);
// The window's extension, null when it has none or the window is gone.
WindowExtension* GetWindowExtension(HWND window);
template <class T>
T* WindowExtensionAs(HWND window) {
  return dynamic_cast<T*>(GetWindowExtension(window));
}

// The window's class name as registered (original case); empty when the
// window does not exist.
WString WindowClassName(HWND window);
// True when the window's class is `name` (compared without case).
bool IsWindowOfClass(HWND window, const WCHAR* name);

// Limits the style bits that shape the window's frame to `styles`: a class
// that draws its own frame in its client area (a combo box) keeps its
// border and scroll-bar styles out of the frame, as its WM_NCCALCSIZE
// would on Windows.
void SetFrameStyles(HWND window, DWORD styles);

// The window's text as stored, without a WM_GETTEXT round trip.
WString StoredWindowText(HWND window);
// Replaces the stored text (what DefWindowProcW does for WM_SETTEXT).
void SetStoredWindowText(HWND window, const WString& text);

// Children of `parent` in z-order (top first); top-level windows for null.
std::vector<HWND> ChildWindows(HWND parent);

// True when the window is on the calling thread. Otherwise reports a test
// failure naming `what`, and answers false.
bool CheckWindowThread(HWND window, const char* what);

// Number of windows alive in the process.
std::size_t LiveWindowCount();

// ---- Messages -----------------------------------------------------------------

// Sends WM_COMMAND (id, code) from a control to its parent; 0 without parent.
LRESULT NotifyParent(HWND control, WORD code);
// Sends WM_NOTIFY with `header` (its hwndFrom, idFrom filled from `from`) to
// the parent of `from`; 0 without parent.
LRESULT SendNotify(HWND from, NMHDR* header, UINT code);

// Dispatches every message of the calling thread's queue that is ready now
// (posted messages, paints, due timers), the way a modal loop does; messages
// of dialog windows go through IsDialogMessageW. Answers how many it handled.
std::size_t PumpReadyMessages();

// ---- Failures ------------------------------------------------------------------

// Reports a failure of the test that drives the user interface (unscripted
// modal UI, an answer a box cannot give, a cross-thread send): the test's
// handler gets it, or the process stops with the text on the standard error.
void ReportUiFailure(const std::string& what);

// ---- Modal windows and scripts --------------------------------------------------

// What identifies a modal window to the test scripts.
struct ModalIdentity {
  const char* kind = "dialog";  // "dialog", "property sheet", "file dialog", ...
  UINT templateId = 0;          // dialog template resource id, 0 when none
  WString title;
};

// Runs the test script of a modal window that is now up: drains the queue,
// takes the next scripted act and runs it, then drains again. `ended` tells
// whether the window has ended. When no act is scripted, or the act leaves
// the window open, a test failure is reported and `cancel` is run, so the
// window answers cancel. Nested modal windows take the next act in turn.
void RunModalScript(HWND window, const ModalIdentity& identity, const std::function<bool()>& ended,
                    const std::function<void()>& cancel);

// Opening and closing a modal window in front of `owner`: the focus is taken
// (the focused control sees WM_KILLFOCUS) and the owner disabled; Leave gives
// both back. Used by message boxes and by the modal loops of other classes.
struct ModalFrame {
  HWND owner = nullptr;
  HWND previousFocus = nullptr;
  bool ownerWasEnabled = false;
};
ModalFrame EnterModal(HWND owner);
void LeaveModal(const ModalFrame& frame);

// ---- Dialogs ---------------------------------------------------------------------

// Lets `filter` see each message of the dialog's window tree that the
// message pump takes, before IsDialogMessageW; a message it answers true
// for goes no further. False for a window that is not a dialog.
bool SetDialogKeyFilter(HWND dialog, std::function<bool(const MSG&)> filter);

// Holds a key down or lets it go, for GetKeyState (the test helpers' shift
// and control).
void SetKeyDown(int key, bool down);

// Dialog base units (horizontal, vertical) of a dialog window; the system
// font's for any other window.
SIZE DialogBaseUnits(HWND dialog);

// A modeless dialog from a template of `size` bytes (DIALOG or DIALOGEX),
// as CreateDialogIndirectParamW makes one but never reading past the
// template's end; `templateId` is the resource id the scripts see (0 for
// none). Null with ERROR_INVALID_DATA for a template that is not whole.
HWND CreateDialogFromTemplate(HINSTANCE instance, const BYTE* data, std::size_t size, HWND parent, DLGPROC proc,
                              LPARAM param, UINT templateId);

}  // namespace platform::user
