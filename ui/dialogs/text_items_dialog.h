// The header-and-footer dialog (window 25), opened from the watermark page:
// six text items in a list with their positions, the second font they are
// printed in, and the lock that keeps users who may not change machine
// settings away from the font and position controls.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/list_box.h"
#include "page_engine/window_catalogue.h"

constexpr INT TXTD_TEMPLATE = 536;
constexpr INT TXTD_WINDOW = 25;

// Controls of template 536.
enum : INT {
  TXTD_FONT_RECORD = 1579,
  TXTD_LIST = 1578,
  TXTD_EDIT = 1369,
  TXTD_POSITION_FIRST = 1603,
  TXTD_POSITION_LAST = 1608,
  TXTD_COLOUR = 1587,
  TXTD_FACE = 1581,
  TXTD_SIZE = 1583,
  TXTD_BOLD = 1584,
  TXTD_ITALIC = 1585,
  TXTD_FONT_BUTTON = 1614,
  // The labels of the position group's rows and columns.
  TXTD_POSITION_LABEL_HEADER = 1609,
  TXTD_POSITION_LABEL_LEFT = 1610,
  TXTD_POSITION_LABEL_RIGHT = 1611,
  TXTD_POSITION_LABEL_FOOTER = 1612,
  TXTD_POSITION_LABEL_CENTRE = 1613,
  TXTD_OK = 1092,
};

// Settings of the dialog: the six text items' switches and positions, the
// second font (whole record, face, size, bold, italic), its colour, and the
// lock switch of the device pages.
enum : WORD {
  TXTD_SET_ITEM_FIRST = 1296,
  TXTD_SET_POSITION_FIRST = 351,
  TXTD_SET_FONT = 357,
  TXTD_SET_FACE = 358,
  TXTD_SET_SIZE = 359,
  TXTD_SET_BOLD = 360,
  TXTD_SET_ITALIC = 361,
  TXTD_SET_COLOUR = 373,
  TXTD_SET_ADMIN_LOCK = 5138,
};
constexpr INT TXTD_ITEM_COUNT = 6;
// The list's tab stops, in dialog units.
constexpr INT TXTD_TAB_VALUE = 70;
constexpr INT TXTD_TAB_POSITION = 100;
// Blanks in front of each position button's caption.
constexpr INT TXTD_POSITION_BLANKS = 100;

// Answers of PG_AdminLockState.
enum : INT { PG_LOCK_FREE = -1, PG_LOCK_OFF = 0, PG_LOCK_ON = 1 };

extern const WndInfo TXTD_WindowInfo;

// The control-less item: WM_INITDIALOG checks the second font's name;
// PSN_SETACTIVE gives the style check boxes the bold and bold-italic
// preview fonts; PSN_KILLACTIVE, PSN_APPLY and PSN_RESET delete them.
// Always 0.
INT_PTR PG_ItemFontDialogLifecycle(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
// A stored face (358) that no entry of its cached choice list begins with
// is replaced by the resolved font (358 and 365-372). FALSE when the
// settings cannot be read or the font cannot be written.
BOOL PG_CheckSecondFontName(ControlContext* pContext);
// 0 on device sheets; on document sheets -1 when the owner window is not of
// class 1 and a test value can be written under HKEY_LOCAL_MACHINE\SOFTWARE
// (it is deleted again); otherwise 1 when setting 5138 is 1, else 0; -1
// when the settings cannot be read.
INT PG_AdminLockState(ControlContext* pContext);
// Lock state 1 shows the control disabled (answer 1); state 0 answers 1 and
// state -1 answers 0, changing nothing.
BOOL PG_ApplyAdminLock(ControlContext* pContext, HWND hControl);
// The chain, then on PSN_SETACTIVE and the refresh the lock on the item's control.
INT_PTR PG_LockedItemHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// List 1578: a double click under the lock answers 0 and goes no further.
INT_PTR PG_TextItemListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// The list's content: "label\tvalue\tposition" for each text item neither
// hidden nor disabled, at tab stops 70 and 100; string 391 when none. 0
// when a text or list operation failed.
INT PG_FillTextItemList(ControlContext* pContext, const CtrlInfo* pItem, const ListSpec* pSpec, INT nMode);
// Edit 1369 shows the setting the list is on, under the lock.
INT_PTR PG_TextItemEditHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// The position group: blanks before the captions at WM_INITDIALOG; the
// position of the list's item on PSN_SETACTIVE and the refresh, with the
// group's labels following the item's state and the lock.
INT_PTR PG_TextItemPositionHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
// Combo 1581: a chosen face writes the whole second font and names its
// settings for the refresh; under the lock on PSN_SETACTIVE and the refresh.
INT_PTR PG_SecondFontComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1614: under the lock; a click writes the resolved second font.
INT_PTR PG_SecondFontButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
