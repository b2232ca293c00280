// The sheet's choice lists, built once per setting and shared by its
// windows with a reference count, and the current choice of a setting.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "page_engine/control_context.h"
#include "page_engine/slot_table.h"

// The setting's list: the cached one with one more reference, or one built
// now from the window's current settings and the sheet's unit mode (the
// option goes to the builder as its flags, pHandlerContext as the item
// handlers' request) and cached with one reference. 0 with the list; -2 when
// the setting has no list or it cannot be built; -1 for a window without
// SheetData, SheetState or cache, or when the node cannot be made (nothing
// cached).
INT PG_AcquireChoiceList(HWND hWnd, HMODULE hResource, ModelContext* pModel, WORD wSettingId, WORD wOption,
                         const ChoiceListRequest* pHandlerContext, ChoiceList** ppList);
// Drops one reference; at zero frees the list and its node. 1 done, 0 when
// the setting has no cached list.
BOOL PG_ReleaseChoiceList(HWND hWnd, WORD wSettingId);
// The cached list of the context's sheet; null when not built.
ChoiceList* PG_FindChoiceList(const ControlContext* pContext, WORD wSettingId);
// The entry whose value is the setting's current value in the context's
// settings; the list is acquired when not cached yet. FALSE when none.
BOOL PG_GetSettingCurrentChoice(const ControlContext* pContext, WORD wSettingId, ChoiceEntry** ppEntry);
// The entry of the setting's list whose value is `value`; FALSE when none.
BOOL PG_GetSettingChoiceOfValue(const ControlContext* pContext, WORD wSettingId, ULONG_PTR value,
                                ChoiceEntry** ppEntry);
BOOL PG_GetSettingChoiceText(const ControlContext* pContext, WORD wSettingId, LPCWSTR* ppszText);
BOOL PG_GetSettingTitle(const ControlContext* pContext, WORD wSettingId, LPCWSTR* ppszTitle);
