// Choice icons: a static (SS_ICON) that paints the icon of its setting's
// current choice and realizes that choice's palette, and the icon item of
// the feature pages whose icon a callback names.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"

// The control-data list that keeps each subclassed static's own procedure.
constexpr INT PG_ICON_PROC_LIST = 2;

// The kind data of a choice icon (kind 13).
struct ChoiceIconSpec {
  SHORT nSubclass;     // 1: the static paints the current choice's icon
  BYTE bApplyState;    // bit 0: a refresh applies the state code
  BYTE bCancelApply;   // bit 0: cancels that
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ChoiceIconSpec) == 4);
static_assert(offsetof(ChoiceIconSpec, bApplyState) == 2);
#endif

// Kind 13: PSN_SETACTIVE subclasses and refreshes; 2524 refreshes (palette,
// state, repaint); PSN_APPLY and PSN_RESET put the static's procedure back;
// the palette messages realize; 2530 hands out the item's icon record.
INT_PTR CTL_HandleChoiceIcon(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// Sizes the static to the system icon and keeps its procedure; with
// nSubclass 1 it gets CTL_IconStaticProc. FALSE when it was done already
// or the static is missing.
BOOL CTL_SubclassIconStatic(ControlContext* pContext, const CtrlInfo* pItem, const ChoiceIconSpec* pSpec);
// The procedure of a subclassed static: its paint sets the current
// choice's icon before the static's own procedure paints.
LRESULT CALLBACK CTL_IconStaticProc(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam);

// Names the icon of an item: 0 with *pnIconId set, anything else for none.
typedef INT (*PG_IconIdCallback)(ControlContext* pContext, WORD wSettingId, INT nControlId, INT* pnIconId);
// At PSN_SETACTIVE and 2524 sets on the item's static the icon of the
// resource file that the callback names for the item's current setting.
// Answers 0.
INT_PTR CTL_SetItemIconFromCallback(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                    const CtrlInfo* pItem, PG_IconIdCallback pfnCallback);
