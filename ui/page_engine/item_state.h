// What every item kind shares: the state code of its setting applied to its
// control (shown, disabled, hidden, read-only), the context's buffer of
// changed setting ids grown by more ids, a test of which setting and value
// an item shows, and a static-text spec copied with another string.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/control_context.h"

// State code 14: an edit box read-only but enabled, a combo box disabled.
constexpr WORD PG_STATE_READ_ONLY = 14;

// Static-text modes.
enum : SHORT { PG_STATIC_CHOICE_TEXT = 1, PG_STATIC_STRING = 2, PG_STATIC_STATE_ONLY = 3 };

// The kind data of a static-text item (kind 10).
struct StaticSpec {
  SHORT nMode;
  INT nStringId;  // mode 2: the string shown; 0 or less shows nothing
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(StaticSpec) == 8);
static_assert(offsetof(StaticSpec, nStringId) == 4);
#endif

// What CTL_ItemHasValue asks of the item with control id nControlId.
enum : INT { PG_TEST_SETTING_ONLY = 0, PG_TEST_VALUE = 1 };
struct ItemValueTest {
  INT nControlId;
  SHORT nSettingId;
  INT nMode;  // PG_TEST_VALUE also compares the value
  INT nValue;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ItemValueTest) == 16);
static_assert(offsetof(ItemValueTest, nMode) == 8);
#endif

// The notification code of a WM_NOTIFY; 0 for any other message.
UINT PG_NotifyCodeOf(UINT uMessage, LPARAM lParam);
// Whether the message is one an item shows its value on: PSN_SETACTIVE or
// the refresh (2524).
BOOL PG_IsShowMessage(UINT uMessage, LPARAM lParam);

// The value at the item's current binding read as a number of its type.
// FALSE when the item shows no setting.
BOOL PG_GetItemNumber(HWND hWindow, const CtrlInfo* pItem, INT* pnValue);
// Writes a value word of type wType to the setting at the item's current
// binding through the engine's value change; a written value sets the
// context's output (result 1, the changed ids, the item). Answers what
// PG_ApplyChoiceValue answered: 1 written, 2 refused, 3 the value it has,
// -1 failure (also when the item shows no setting).
INT PG_WriteItemValue(ControlContext* pContext, const CtrlInfo* pItem, WORD wType, ULONG_PTR value);
// The same for a number, made into a value word of the setting's type.
INT PG_WriteItemNumber(ControlContext* pContext, const CtrlInfo* pItem, INT nValue);

// Codes 1 and 15 show and disable the window, 6 disables and hides it, any
// other code shows and enables it. 1; 0 for a null window.
BOOL CTL_ApplyVisibility(HWND hWindow, WORD wCode);

// The constraint engine's code for the setting at the item's current
// binding applied to its control: the code itself with permission or for
// codes 0 and 6, else shown and disabled (the user cannot change it). 1
// applied; 0 when the check fails or the item shows no setting.
BOOL CTL_ApplyConflictVisibility(ControlContext* pContext, const CtrlInfo* pItem);

// The item's state code (*pwCode, may be null) applied to its control in
// hWindow by its kind: an edit box is read-only exactly under 14 and stays
// enabled then; a combo box is disabled under 1, 14 and 15; every other kind
// goes through CTL_ApplyVisibility. 0 when the item has no state or control.
BOOL CTL_UpdateItemState(HWND hWindow, const CtrlInfo* pItem, WORD* pwCode);

// Replaces the context's buffer by a new zero-terminated one: the ids it
// held followed by the cIds new ones. 0 (buffer kept) on no memory or bad
// arguments.
BOOL PG_AppendContextBuffer(ControlContext* pContext, const WORD* pwIds, INT cIds);

// A copy (GlobalAlloc, the caller frees it) of a mode-2 spec naming
// nStringId instead. 0 for another mode or no memory.
BOOL CTL_CopyStaticSpecWithString(const StaticSpec* pSpec, INT nStringId, StaticSpec** ppCopy);

// *pnResult: 0 when the item of pTest->nControlId in hWindow shows another
// setting than pTest names, or (PG_TEST_VALUE) that setting with another
// value; 1 otherwise, also when the item is bound to nothing. Answers 0 when
// the context's window has no item with that control id.
BOOL CTL_ItemHasValue(const ControlContext* pContext, HWND hWindow, const CtrlInfo* pItem,
                      const ItemValueTest* pTest, INT* pnResult);
