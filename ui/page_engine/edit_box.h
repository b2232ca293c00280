// The edit box item: one setting shown as text (a plain or scrambled text,
// a number with decimal places, a length in millimetres or inches) and what
// the user typed checked and written back through the gate of a change, on
// leaving the box, leaving the page, a dialog's validation and, for texts,
// while typing. The up-down control reads and shows its buddy through the
// same functions.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/edit_records.h"
#include "page_engine/window_catalogue.h"

// (CTL_ParseDecimal, the number parser of the box, is in decimal_parse.h.)

// The control-data list that holds each text edit's EditTextState.
constexpr INT PG_EDIT_STATE_LIST = 0;

// Check points of EditSpec::bCheckOn.
enum : BYTE {
  PG_EDIT_CHECK_KILLACTIVE = 0x04,
  PG_EDIT_CHECK_KILLFOCUS = 0x08,
  PG_EDIT_CHECK_VALIDATE = 0x10,
  PG_EDIT_CHECK_RESET = 0x20,
};

// What a text edit committed last, per control and window (zero-filled,
// GlobalAlloc): the text as stored (scrambled under PG_EDIT_SCRAMBLED) and as
// typed, and whether its range message is up. Each text is its own block,
// sized by what it holds. A commit keeps the texts it read in the pending
// pair until the engine has judged them.
struct EditTextState {
  LPWSTR pszStored;
  LPWSTR pszShown;
  INT fInMessage;
  LPWSTR pszPendingStored;
  LPWSTR pszPendingShown;
};

// Answers of CTL_ReadEditText.
enum : INT { PG_EDIT_TEXT_GOOD = 0, PG_EDIT_TEXT_ERROR = -1, PG_EDIT_TEXT_BAD = -2 };
// Answers of CTL_ReadEditValue and CTL_CommitEdit.
enum : INT {
  PG_EDIT_READ = 1,
  PG_EDIT_CHANGED = 1,
  PG_EDIT_REFUSED = 2,
  PG_EDIT_UNCHANGED = 3,  // also: the box is disabled
  PG_EDIT_FAILED = -1,
};

// The kind-4 handler: PSN_SETACTIVE, PSN_KILLACTIVE, PSN_RESET, PSN_APPLY,
// WM_COMMAND, the refresh (2524), the reset (2527) and the validation (2526).
INT_PTR CTL_HandleNumericEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// Sets the text limit, shows the value and registers the control's
// EditTextState (a text edit's holds the text shown). FALSE on failure.
BOOL CTL_InitEdit(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec);
// Frees the control's EditTextState and removes it from its list.
void CTL_ReleaseEditState(ControlContext* pContext, const CtrlInfo* pItem);
// Frees a state's texts and the state.
void CTL_FreeEditTextState(EditTextState* pState);
// The EditTextState of control nControlId in hWindow; null when none.
EditTextState* CTL_FindEditTextState(HWND hWindow, INT nControlId);

// Gives the box the focus back, also when a refusal happens while the focus
// moves elsewhere (the dialog sets it again once that move is over).
void CTL_FocusEditBox(HWND hWindow, INT nControlId);
// Gives a control of the dialog the focus once the focus change under way
// (a focus loss being checked, a message box closing) is over: a field
// refused as it is left gets the focus back.
void CTL_FocusAfterMove(HWND hWindow, INT nControlId);

// Shows the setting at the item's current binding in its shown form, then
// applies the item's state code when the sheet has permission. FALSE when
// nothing could be shown.
BOOL CTL_ShowEditValue(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec);

// Reads the box: PG_EDIT_TEXT_GOOD with the value (a number in its shown
// form; a text as a new ANSI-checked wide text in *ppszText, GlobalFree),
// PG_EDIT_TEXT_BAD (a bad number gives the range maximum in shown form plus
// one), PG_EDIT_TEXT_ERROR. fCheck off takes any text.
INT CTL_ReadEditText(ControlContext* pContext, const CtrlInfo* pItem, INT* pnValue, LPWSTR* ppszText,
                     const EditSpec* pSpec, BOOL fCheck);
// Reads the value to write: PG_EDIT_READ with *pValue (a stored number, or
// the stored text's address kept in the EditTextState), PG_EDIT_UNCHANGED
// for a disabled box, PG_EDIT_REFUSED after the range message,
// PG_EDIT_FAILED.
INT CTL_ReadEditValue(ControlContext* pContext, const CtrlInfo* pItem, const EditSpec* pSpec, BOOL fCheck,
                      ULONG_PTR* pValue);
// Reads and writes the box's value: PG_EDIT_CHANGED (the context's output
// names the settings to refresh), PG_EDIT_REFUSED (the value shown again,
// the focus back in the box), PG_EDIT_UNCHANGED, PG_EDIT_FAILED.
INT CTL_CommitEdit(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                   BOOL fCheck);
// The commit of a check point: nothing while the Cancel action runs or for
// PSN_RESET; 1 only when the commit was refused.
INT CTL_CommitEditOnNotify(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem, const EditSpec* pSpec,
                           BYTE bCheckBit);

// Converts a length between the shown form (nDirection 1 to stored, 2 to
// shown) in the sheet's unit system and sets the EditSpec's decimal places and
// PG_EDIT_DECIMALS for it. 1 converted or kept, 0 the setting is no length
// (value kept).
INT CTL_ConvertEditUnits(HWND hWindow, INT nDirection, WORD wSettingId, WORD wValueType, INT nValue, INT* pnOut,
                         EditSpec* pSpec);

// Shows the item's range message (caption 265) unless the control's state
// is showing it already or the rules name none. TRUE when shown.
BOOL CTL_ShowEditRangeMessage(HWND hWindow, ControlContext* pContext, const CtrlInfo* pItem, INT nControlId,
                              const EditSpec* pSpec);
