// Dialog 16 (booklet and poster, template 529), opened from window 2 after a
// check of pseudo setting 36891: its item table, the controls that follow
// setting 321, the booklet text of setting 4364, the binding that follows
// feature bit 45 and the icons of setting 296's entries.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "page_engine/window_catalogue.h"

extern const WndInfo PG_Window16Info;

// Controls the handlers work on.
enum : INT {
  W16_POSTER_SIZE_COMBO = 1476,
  W16_BOOKLET_TEXT = 1777,
  W16_BINDING_STATE = 1765,
};
// The controls shown only while setting 321 is 2.
constexpr INT W16_BOOKLET_CONTROLS[] = {1498, 1504, 1531, 1508, 1503};

// The dialog procedure: the dialog handlers' lookup and dispatch for window 16.
INT_PTR CALLBACK PG_Window16Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// The window's item without a control: at PSN_SETACTIVE, and at 2524 when the
// refresh names setting 321, shows and enables the booklet controls while 321
// is 2, else disables and hides them; an unreadable 321 changes nothing.
// Answers 0 without passing the message on.
INT_PTR PG_ShowWhenSetting321Is2(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                 const CtrlInfo* pItem, LPCVOID pKindData);
// Control 1777: at PSN_SETACTIVE and 2524 its text becomes string 1814 with
// (value, value x 4) of setting 4364; then PG_SelectFeatureBinding.
INT_PTR PG_ShowSetting4364Text(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// Controls 1765 and 1777: at PSN_SETACTIVE and 2524 the item's binding
// becomes setting 465 on models with feature bit 45, else 1328; then the
// chain.
INT_PTR PG_SelectFeatureBinding(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// The icon of a setting-296 entry: 258 -> 2425, 514 -> 2379, 771 -> 2380,
// 1028 -> 2381; 0 (no icon) for any other value or a missing entry.
INT PG_Window16EntryIcon(INT nControlId, const ChoiceEntry* pEntry, LPVOID pSettings,
                         LPVOID pPrinterSettings);
