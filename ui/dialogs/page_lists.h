// Dialogs 37 (template 867) and 48 (template 3670) of the cover and
// separator sheets, opened from the main page's item-set button: front and
// back covers and separator sheets with their paper sources, and the list of
// up to 20 page numbers typed as "3,10,12" into one edit box, checked for
// characters, range, duplicates and count, with one message per fault, and
// kept in settings 1834-1853.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"
#include "page_engine/window_catalogue.h"

extern const WndInfo PLIST_Window37Info;
extern const WndInfo PLIST_Window48Info;

// The dialog procedures: the dialog handlers' lookup and dispatch for
// windows 37 and 48.
INT_PTR CALLBACK PG_Window37Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window48Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// Controls and settings of the page-number list.
enum : INT {
  PLIST_EDIT = 1632,
  PLIST_NOTE = 1643,
  PLIST_DEFAULTS_BUTTON = 1090,
};
enum : WORD { PLIST_FIRST_SETTING = 1834, PLIST_LAST_SETTING = 1853 };
// Numbers a list holds at most, and the digits of one number.
constexpr INT PLIST_CAPACITY = 20;
constexpr INT PLIST_MAX_DIGITS = 9;

// Messages: a bad character, number or range; a number given twice; more
// than 20 numbers. Shown with caption 265.
enum : UINT {
  PLIST_IDS_BAD_LIST = 4730,
  PLIST_IDS_DUPLICATE = 4731,
  PLIST_IDS_TOO_MANY = 4732,
};

// Answers of the parse.
enum : INT {
  PLIST_GOOD = 0,
  PLIST_BAD_CHARACTER = -10,
  PLIST_OUT_OF_RANGE = -20,
  PLIST_DUPLICATE = -30,
  PLIST_TOO_MANY = -40,
  PLIST_FAILED = -1,
};

// Answers of PG_CommitPageList.
enum : INT {
  PLIST_WRITTEN = 1,
  PLIST_REFUSED = 2,
  PLIST_DISABLED = 3,
};

// The edit spec of the page-number list of both dialogs.
extern const EditSpec PLIST_EditSpec;

// What the list edit keeps per control and window (control-data list 0):
// the text read last and the last text typing accepted, each of cchText
// characters with its terminator, and whether its message box is up. One
// GlobalAlloc block holds the record and both texts.
struct PageListState {
  INT cchText;
  INT fMessageShowing;
  LPWSTR pszText;
  LPWSTR pszPrevious;
};

// What the parse checks a number against: the main-page item set (1 refuses
// duplicates, 2 sorts the numbers, 0 keeps them as typed) and the item's
// range (fRangeKnown off: the first number fails the parse with -1).
struct PageListLimits {
  INT nItemSet;
  BOOL fRangeKnown;
  INT nMin;
  INT nMax;
};

// The list edit's handler (kind data: an EditKindData): WM_INITDIALOG sets
// the text limit; PSN_SETACTIVE shows the stored list and makes the state;
// PSN_KILLACTIVE and the validation (2526) check the list before the window
// is left; EN_CHANGE undoes a text without an ANSI form; EN_KILLFOCUS
// commits; the refresh (2524) shows the stored list while the defaults
// button has the focus. It never passes a message on.
INT_PTR PG_HandlePageListEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// Parses the text into pwNumbers (cCapacity entries, written only below the
// count stored, at most 20): PLIST_GOOD and the numbers, or the first fault.
// The item set comes from the window's sheet state, the range from the
// item's current setting.
INT PG_ParsePageList(ControlContext* pContext, const CtrlInfo* pItem, LPCWSTR pszText, const EditSpec* pSpec,
                     WORD* pwNumbers, INT cCapacity);
// The parse itself over given limits; *pcNumbers (may be null) gets the
// count stored.
INT PG_ParsePageListText(LPCWSTR pszText, const EditSpec* pSpec, const PageListLimits* pLimits, WORD* pwNumbers,
                         INT cCapacity, INT* pcNumbers);

// Reads and checks the list and writes its 20 numbers into the item's
// settings: PLIST_WRITTEN, PLIST_REFUSED after the message (the stored list
// shown again, the focus back in the box), PLIST_DISABLED for a disabled
// box, -1 on failure.
INT PG_CommitPageList(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec);
// The check before the window is left (fCheck: the check point is on): 1
// keeps the window (a refused list, or an enabled empty box after message
// 4730), 0 lets it go. Nothing is checked while Cancel runs or for PSN_RESET.
INT PG_CheckPageListOnLeave(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                            BOOL fCheck);
// After typing: a text without an exact ANSI form, or whose ANSI form is
// longer than the limit, is replaced by the last accepted text (answer 0);
// otherwise it becomes the last accepted text (non-zero).
BOOL PG_FilterPageListText(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec);

// A new state with both texts read from the box, added to list 0. FALSE
// when it cannot be made or added.
BOOL PG_CreatePageListState(HWND hPage, const CtrlInfo* pItem, const EditSpec* pSpec);
// The state of the box; null when it has none.
PageListState* PG_FindPageListState(HWND hPage, INT nControlId);
// Removes the box's state from list 0 and frees it.
void PG_ReleasePageListState(HWND hPage, INT nControlId);

// Sets the list of the first cCount settings of the item, read from the
// window's settings, into the box. 1 shown; 0 when a setting cannot be read.
INT PG_ShowPageList(HWND hPage, const CtrlInfo* pItem, const EditSpec* pSpec, INT cCount);
// The refresh: the stored list shown while the focus is on the defaults
// button, then the item's first setting current and its state applied.
// Answers 0.
INT PG_RefreshPageList(HWND hPage, ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec,
                       INT cCount);

// Sorts 16-bit values ascending in place.
void PG_SortValues(WORD* pwValues, INT cValues);
