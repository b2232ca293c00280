// Test controls of the layer's headless window manager: scripts that answer
// modal dialogs, what a person does with the mouse and keyboard (click, type,
// pick), state getters, and failure reporting of the user interface. Only
// tests and tools include this header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

namespace platform::testing {

using UserText = std::basic_string<WCHAR>;

// ---- Failures ---------------------------------------------------------------

// Called for every failure of a test that drives the user interface: modal UI
// that no script answers (it then answers cancel), an act that leaves its
// dialog open, a message-box answer that its style does not offer, a message
// sent to a window of another thread. Without a handler the process stops
// with the text on the standard error, which fails the test. An empty
// function restores that.
using UiFailureHandler = std::function<void(const std::string& what)>;
void SetUiFailureHandler(UiFailureHandler handler);

// ---- Modal scripts ----------------------------------------------------------

// One modal window a test expects, in the order they open. The optional
// parts must match when given. `act` runs once the window is up and its
// queue is drained; it plays the user (Click, TypeText, EndDialog ...) and
// must end the window. Nested modal windows take the following entries.
struct ModalScript {
  std::optional<UINT> templateId;  // the dialog template's resource id
  std::optional<UserText> titleContains;
  std::function<void(HWND window)> act;
};

void ExpectModal(ModalScript script);
// Scripted modal windows not opened yet.
std::size_t PendingModals();
// Forgets the script.
void ResetModals();

// A record of a modal window that ran: how it was known and what it answered.
struct ModalRecord {
  std::string kind;
  UINT templateId = 0;
  UserText title;
};
std::vector<ModalRecord> ShownModals();

// ---- What a user does ---------------------------------------------------------
// Each answers false, doing nothing, for a window that is missing, hidden or
// disabled (or inside a hidden or disabled window): a person cannot reach it.

// Clicks a button (push, check, radio), a static with SS_NOTIFY, or any
// other window (a left button press and release in its middle).
bool Click(HWND window);
// The same for the dialog's control `id`.
bool ClickDlgItem(HWND dialog, int id);
// Gives the control the focus, as a click or tab would.
bool FocusControl(HWND window);
// Types text into the focused edit after giving it the focus: one WM_CHAR
// per character, so limits and filters apply as to a person.
bool TypeText(HWND edit, const UserText& text);
// Presses and releases a virtual key on the window.
bool PressKey(HWND window, UINT virtualKey);
// The same while the `held` keys (VK_CONTROL, VK_SHIFT ...) are down.
bool PressKeyHolding(HWND window, std::initializer_list<UINT> held, UINT virtualKey);
// Selects list-box entry `index` with the mouse (LBN_SELCHANGE with
// LBS_NOTIFY); double = a double click (then LBN_DBLCLK).
bool PickListItem(HWND listBox, int index, bool doubleClick = false);
// Opens a combo box's list, moves to entry `index` and confirms it.
bool PickComboItem(HWND comboBox, int index);
// Opens a combo box's list, moves to entry `index` and cancels (Escape).
bool CancelComboPick(HWND comboBox, int index);
// Moves a scroll bar as a user would: one code (SB_LINEDOWN ...), or a thumb
// drag to `position` (SB_THUMBTRACK then SB_THUMBPOSITION and SB_ENDSCROLL).
bool Scroll(HWND scrollBar, int code);
bool DragScrollThumb(HWND scrollBar, int position);

// Dispatches every message of this thread that is ready now; answers how many.
std::size_t PumpMessages();

// ---- State ---------------------------------------------------------------------

// Windows alive in the process (every thread).
std::size_t LiveWindowCount();
// The window's text as the control keeps it.
UserText WindowText(HWND window);
// The window's class name.
UserText WindowClass(HWND window);
// The text of every entry of a combo box or list box, in order, as
// CB_GETLBTEXT or LB_GETTEXT gives it; nothing for another window.
std::vector<UserText> ItemTexts(HWND comboOrList);
// The resource id of the template a dialog or property-sheet page was made
// from (its module is the window's GWLP_HINSTANCE); 0 for a template in
// memory or a window that is no dialog.
UINT DialogTemplateId(HWND dialog);

// ---- Pixels --------------------------------------------------------------------
// What a window shows is the part of its top-level window's surface under
// its rectangle.

// The colour at client point (x, y) of the window; CLR_INVALID outside it
// or for no window.
COLORREF WindowPixel(HWND window, int x, int y);
// Writes the window's rectangle (the whole window with frame and caption
// for a top-level one) as an 8-bit RGB PNG file, after painting what its
// window tree still has to paint (as UpdateWindow does).
bool WriteWindowPng(HWND window, const std::string& path);

}  // namespace platform::testing
