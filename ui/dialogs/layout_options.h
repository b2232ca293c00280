// Dialogs 10 (layout options, template 509), 20 (paper and finishing,
// template 532) and 21 (banner sheets, template 534): their item tables and
// the own handlers of window 20's paper combo, orientation note and
// finishing picture and of window 21's banner note.
#pragma once

#include <windows.h>

#include "page_engine/window_catalogue.h"

// The windows' descriptors.
extern const WndInfo LAYD_Window10Info;
extern const WndInfo LAYD_Window20Info;
extern const WndInfo LAYD_Window21Info;

// Controls the handlers work on.
enum : INT {
  LAYD_PAPER_COMBO = 1529,
  LAYD_LAYOUT_NOTE = 1524,
  LAYD_BANNER_NOTE = 1572,
  LAYD_BANNER_NOTE_SECOND = 1573,
};

// The paper groups of the orientation note (paper size codes of setting 8):
// group A {1, 9, 13, 258, 283}, group B {3, 8, 12, 257, 282}.
enum : INT { LAYD_PAPER_GROUP_NONE = 0, LAYD_PAPER_GROUP_A = 1, LAYD_PAPER_GROUP_B = 2 };
INT PG_LayoutPaperGroup(WORD wPaper);

// The string of the orientation note for paper wPaper, orientation
// wOrientation, setting 328 (fold) and setting 437 (binding edge): 441 or 442
// (748 or 749 with fWithFold); PG_NONE (no text) for a paper outside both
// groups, an orientation other than 1 and 2 or a fold other than 1 and 2.
INT PG_LayoutNoteStringId(WORD wPaper, WORD wOrientation, WORD wFold, BYTE bBinding, BOOL fWithFold);

// Window 20, combo 1529 (setting 8): at PSN_SETACTIVE and 2524 every paper
// the model's property 34 does not list gets state 1 (shown disabled; an
// empty or unreadable list disables none); CBN_DROPDOWN is answered 0
// without the chain; then (and for every other message) the chain.
INT_PTR PG_AllowedPaperComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, LPCVOID pKindData);
// Window 20, static 1524: the chain with the note's string in a copy of the
// item's string spec, at PSN_SETACTIVE and 2524 (no text when a setting
// cannot be read).
INT_PTR PG_LayoutNoteHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// Window 20, picture 1527: at WM_INITDIALOG the picture static is made over
// placeholder 3620 (with a client edge unless the model is of device kind 3
// or 4); then the chain.
INT_PTR PG_LayoutPictureHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// Window 21, description 1572: the chain, then at PSN_SETACTIVE and 2524 on
// models with feature bit 37 PG_UpdateNote332.
INT_PTR PG_Note332Handler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
// Shows the item's control and control 1573 when setting 332 is 1, setting
// 333 is 4, setting 16 is not 1 and the flag byte of setting 388's banner
// paper record is not 1; hides both otherwise. 0 and nothing changed when a
// setting or the record cannot be read; 1 when shown or hidden.
INT PG_UpdateNote332(ControlContext* pContext, const CtrlInfo* pItem);
