// The record every handler of a dispatched message works in: which window,
// which message and item, the sheet's permission, model and current
// settings, and what the handler answers back (a result and a buffer of
// changed setting ids). One is made per message and freed after it.
#pragma once

#include <windows.h>

#include <cstddef>

#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"

// Button actions of push-button items.
enum : INT {
  PG_ACTION_OK = 1,
  PG_ACTION_CANCEL = 2,
  PG_ACTION_DEFAULTS = 3,
  PG_ACTION_DIALOG = 4,
  PG_ACTION_NESTED_SHEET = 5,
  PG_ACTION_HELP = 6,
  PG_ACTION_OPEN_FILE = 8,
  PG_ACTION_SAVE_FILE = 9,
  PG_ACTION_OPEN_DOCUMENT = 10,
};

// The kind data of a push-button item: its action and the action's own
// record (null for OK, Cancel, defaults and help).
struct ButtonActionData {
  INT nAction;
  LPCVOID pData;
};

struct ControlContext {
  UINT uMessage;
  INT nDialogResult;  // of the dialog a button ran; 1 = OK
  HWND hWindow;
  HWND hOwner;
  DWORD dwPermission;
  INT nWindow;
  INT nResult;  // 1: refresh the window for the settings in the buffer
  WORD* pwBuffer;  // zero-terminated setting ids (or a text); freed by the dispatcher
  PG_ItemHandler pfnNext;  // the kind's generic behaviour while an item's own handler runs
  const CtrlInfo* pItem;
  INT nAction;
  ModelContext* pModel;
  LPVOID pSettings;
  LPVOID pPrinterSettings;
  SHORT nWindowType;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(ControlContext) == 104);
static_assert(offsetof(ControlContext, pwBuffer) == 40);
static_assert(offsetof(ControlContext, nAction) == 64);
static_assert(offsetof(ControlContext, nWindowType) == 96);
#endif

// Zero-fills the context and sets message, window, owner, window number and
// type; the permission and model come from the window's SheetState, the
// settings from the current set of its SheetData (left 0 without them).
BOOL PG_InitControlContext(ControlContext* pContext, HWND hWindow, HWND hOwner, INT nWindow, UINT uMessage,
                           SHORT nType);

HWND PG_GetContextWindow(const ControlContext* pContext);
HWND PG_GetContextOwner(const ControlContext* pContext);
BOOL PG_SetContextMessage(ControlContext* pContext, UINT uMessage);
BOOL PG_SetContextDialogResult(ControlContext* pContext, INT nResult);
BOOL PG_GetContextDialogResult(const ControlContext* pContext, INT* pnResult);
BOOL PG_GetContextWindowIndex(const ControlContext* pContext, INT* pnWindow);
BOOL PG_GetContextResult(const ControlContext* pContext, INT* pnResult);
BOOL PG_SetContextResult(ControlContext* pContext, INT nResult);
WORD* PG_GetContextBuffer(const ControlContext* pContext);
// Sets the buffer without freeing the one it replaces.
BOOL PG_SetContextBuffer(ControlContext* pContext, WORD* pwBuffer);
// Sets the result and the item, and replaces the buffer, freeing the old
// one when it is another block.
BOOL PG_SetContextOutput(ControlContext* pContext, INT nResult, WORD* pwBuffer, const CtrlInfo* pItem);
// Whether wId is in the zero-terminated buffer (0 is never found).
BOOL PG_ContextBufferHasId(const ControlContext* pContext, WORD wId);
PG_ItemHandler PG_GetNextHandler(const ControlContext* pContext);
const CtrlInfo* PG_GetContextItem(const ControlContext* pContext);
// -1 for no context.
INT PG_GetContextAction(const ControlContext* pContext);
BOOL PG_SetContextAction(ControlContext* pContext, INT nAction);
ModelContext* PG_GetContextModel(const ControlContext* pContext);
LPVOID PG_GetContextPrinterSettings(const ControlContext* pContext);
// Both blocks of the current set; FALSE when an output is missing.
BOOL PG_GetContextSettings(const ControlContext* pContext, LPVOID* ppSettings, LPVOID* ppPrinterSettings);
// The current settings with the attached block of the window's SheetData.
BOOL PG_GetContextSettingsSet(const ControlContext* pContext, SettingsSet* pSet);
BOOL PG_GetContextPermission(const ControlContext* pContext, DWORD* pdwPermission);
BOOL PG_GetContextWindowType(const ControlContext* pContext, SHORT* pnType);
// The apply-done flag of the context's sheet: the sheet-wide work of Apply
// or Cancel was done since the last page activation.
BOOL PG_GetApplyDone(const ControlContext* pContext, DWORD* pdwDone);
BOOL PG_SetApplyDone(ControlContext* pContext, DWORD dwDone);

// A setting of the context's current settings read as a number of its own
// type into *pdwValue; FALSE (nothing written) when it cannot be read or is
// a text.
BOOL PG_ReadContextNumber(const ControlContext* pContext, WORD wSettingId, DWORD* pdwValue);
