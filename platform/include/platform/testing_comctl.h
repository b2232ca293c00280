// Test controls of the layer's common controls, property sheets, compstui and
// common dialogs: what a person does with them (change tabs, press OK, drag a
// trackbar, press an up-down arrow, answer a file or colour dialog) and what
// they show. Only tests and tools include this header.
#pragma once

#include <windows.h>

#include <commctrl.h>
#include <commdlg.h>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform::testing {

using ComctlText = std::basic_string<WCHAR>;

// ---- File dialogs -------------------------------------------------------------
// GetOpenFileNameW and GetSaveFileNameW take the next answer of the script. A
// dialog without an answer fails the test (the user-interface failure of
// testing_user.h) and answers cancel.

struct FileDialogAnswer {
  // The full Windows path the user chooses; nothing means Cancel.
  std::optional<ComctlText> path;
  // The read-only box (shown unless OFN_HIDEREADONLY).
  bool readOnly = false;
  // The filter the user picked (1-based); nothing keeps the caller's.
  std::optional<DWORD> filterIndex;
  // What the user answers when a save dialog with OFN_OVERWRITEPROMPT asks
  // whether to replace an existing file. "No" keeps the dialog open, and the
  // next answer of the script is the user's next try.
  bool replaceExisting = true;
};

// A file dialog as it was shown.
struct FileDialogRecord {
  bool save = false;
  OPENFILENAMEW request{};  // the caller's record as it came in
  ComctlText title;
  ComctlText initialDirectory;
  ComctlText initialFile;  // the file buffer's content at the start
  ComctlText defaultExtension;
  std::vector<std::pair<ComctlText, ComctlText>> filters;  // (description, pattern)
  std::vector<ComctlText> tries;                           // the paths the user gave, in order
  BOOL result = FALSE;
  DWORD error = 0;  // CommDlgExtendedError afterwards
};

void AnswerFileDialog(const FileDialogAnswer& answer);
std::vector<FileDialogRecord> ShownFileDialogs();
std::size_t PendingFileDialogAnswers();

// ---- Colour dialog --------------------------------------------------------------

struct ColorDialogAnswer {
  std::optional<COLORREF> color;  // nothing means Cancel
  // The custom colour slots as the user left them; nothing keeps them.
  std::optional<std::array<COLORREF, 16>> customColors;
};

struct ColorDialogRecord {
  HWND owner = nullptr;
  DWORD flags = 0;
  COLORREF initialColor = 0;  // rgbResult as it came in
  bool hasCustomColors = false;
  std::array<COLORREF, 16> customColors{};  // the slots as they came in
  BOOL result = FALSE;
};

void AnswerColorDialog(const ColorDialogAnswer& answer);
std::vector<ColorDialogRecord> ShownColorDialogs();
std::size_t PendingColorDialogAnswers();

// Forgets the answers and records of the file and colour dialogs.
void ResetCommonDialogs();

// ---- compstui -------------------------------------------------------------------

// The layer's compstui is found as "compstui.dll" by LoadLibraryW. Taking it
// away makes that load fail, as on a system without it; it is there by default.
void SetCompstuiRegistered(bool registered);

// ---- Property sheets ------------------------------------------------------------
// PropertySheetW runs modally: the test's modal script (ExpectModal of
// testing_user.h, kind "property sheet") gets the sheet window and plays the
// user with the functions below. Each answers false, doing nothing, when the
// sheet or the button is missing, hidden or disabled.

enum class SheetButton { kOk, kCancel, kApply };

// Clicks the middle of the tab at `index`.
bool ClickSheetTab(HWND sheet, int index);
// Clicks a button of the frame; false for a sheet that has ended.
bool ClickSheetButton(HWND sheet, SheetButton button);

struct SheetPageState {
  ComctlText title;
  HWND window = nullptr;  // null until the page was first shown
  bool changed = false;   // PSM_CHANGED without PSM_UNCHANGED since
  RECT tab{};             // its tab in the sheet's client coordinates
};

struct PropertySheetState {
  ComctlText caption;
  HWND owner = nullptr;
  DWORD flags = 0;
  int currentPage = -1;
  std::vector<SheetPageState> pages;
  bool applyEnabled = false;
  // The windows that sent PSM_CHANGED, in order.
  std::vector<HWND> changeNotices;
  // OK or Cancel went through: the window stays until the script returns,
  // but the sheet takes no more buttons, tabs or notifications.
  bool ended = false;
};

// What the sheet shows now; nothing for a window that is not a property sheet.
std::optional<PropertySheetState> ReadPropertySheet(HWND sheet);

// ---- Trackbar -----------------------------------------------------------------------

// Drags the thumb through `positions` (clamped to the range): a TB_THUMBTRACK
// for each one, then at the release TB_THUMBPOSITION and TB_ENDTRACK.
bool DragTrackbar(HWND trackbar, const std::vector<int>& positions);
// A key press: TB_LINEUP, TB_LINEDOWN, TB_PAGEUP, TB_PAGEDOWN, TB_TOP or
// TB_BOTTOM, then TB_ENDTRACK.
bool StepTrackbar(HWND trackbar, int code);

struct TrackbarState {
  int minimum = 0;
  int maximum = 0;
  int position = 0;
  int pageSize = 0;
  int lineSize = 0;
  int ticFrequency = 0;
};
std::optional<TrackbarState> ReadTrackbar(HWND trackbar);

// ---- Up-down control --------------------------------------------------------------

// Presses and releases an arrow: UDN_DELTAPOS, then (unless the parent
// refused it) WM_VSCROLL or WM_HSCROLL with SB_THUMBPOSITION and the position,
// also when the position could not move, then SB_ENDSCROLL.
bool PressUpDown(HWND upDown, bool up);

struct UpDownState {
  int lower = 0;  // the range as UDM_SETRANGE gave it (MAKELONG(upper, lower))
  int upper = 0;
  int position = 0;
  HWND buddy = nullptr;
};
std::optional<UpDownState> ReadUpDown(HWND upDown);

// ---- Tooltips -------------------------------------------------------------------------

struct ToolRecord {
  HWND window = nullptr;
  UINT_PTR id = 0;
  UINT flags = 0;
  RECT rect{};
  ComctlText text;
  bool textCallback = false;  // LPSTR_TEXTCALLBACKW
};

// The tools of a tooltip window in the order they were added.
std::vector<ToolRecord> ListTools(HWND tooltip);
// The width TTM_SETMAXTIPWIDTH set (-1 when none).
int TooltipMaxWidth(HWND tooltip);

// ---- Tree view --------------------------------------------------------------------------

struct TreeItemRecord {
  HTREEITEM item = nullptr;
  int depth = 0;  // 0 for root items
  ComctlText text;
  LPARAM param = 0;
  bool expanded = false;
  bool selected = false;
  int children = 0;
};

// Every item, depth first in display order, also those inside collapsed ones.
std::vector<TreeItemRecord> ListTreeItems(HWND tree);
// A click on the item's text: selects it (TVN_SELCHANGINGW, TVN_SELCHANGEDW).
bool ClickTreeItem(HWND tree, HTREEITEM item);
// A click on the item's button: expands or collapses it.
bool ToggleTreeItem(HWND tree, HTREEITEM item);

}  // namespace platform::testing
