// The ControlContext of one dispatched message and its accessors.
#include "page_engine/control_context.h"

#include "dm_client.h"
#include "item_values.h"
#include "settings_ids.h"

// Makes and serves the record that carries one message through its handlers. PG_InitControlContext
// fills it from the window and its sheet data, and the accessors read or change it while handlers
// run; given a null context they answer FALSE, null or -1. The settings pointers are borrowed from
// the sheet's current set, so a write through them changes that set. Handlers answer through the
// result, the buffer and the item. The apply-done flag lives in the sheet state instead, so it
// outlasts the context.
BOOL PG_InitControlContext(ControlContext* pContext, HWND hWindow, HWND hOwner, INT nWindow, UINT uMessage,
                           SHORT nType) {
  if (pContext == nullptr) return FALSE;
  *pContext = ControlContext{};
  pContext->uMessage = uMessage;
  pContext->hWindow = hWindow;
  pContext->hOwner = hOwner;
  pContext->nWindow = nWindow;
  pContext->nWindowType = nType;
  SheetData* data = PG_GetDialogUserData(hWindow);
  // A window without sheet data still gets a usable context, so TRUE does not promise settings,
  // and readers have to test the pointers themselves.
  if (data == nullptr) return TRUE;
  if (data->pState != nullptr) {
    pContext->dwPermission = data->pState->dwPermission;
    pContext->pModel = data->pState->pModelContext;
  }
  // Only the pointers are taken. If the sheet's current set is given other blocks later, this
  // context still holds the old ones.
  pContext->pSettings = data->current.pSettings;
  pContext->pPrinterSettings = data->current.pPrinterSettings;
  return TRUE;
}

HWND PG_GetContextWindow(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->hWindow : nullptr;
}

HWND PG_GetContextOwner(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->hOwner : nullptr;
}

BOOL PG_SetContextMessage(ControlContext* pContext, UINT uMessage) {
  if (pContext == nullptr) return FALSE;
  pContext->uMessage = uMessage;
  return TRUE;
}

BOOL PG_SetContextDialogResult(ControlContext* pContext, INT nResult) {
  if (pContext == nullptr) return FALSE;
  pContext->nDialogResult = nResult;
  return TRUE;
}

BOOL PG_GetContextDialogResult(const ControlContext* pContext, INT* pnResult) {
  if (pContext == nullptr || pnResult == nullptr) return FALSE;
  *pnResult = pContext->nDialogResult;
  return TRUE;
}

BOOL PG_GetContextWindowIndex(const ControlContext* pContext, INT* pnWindow) {
  if (pContext == nullptr || pnWindow == nullptr) return FALSE;
  *pnWindow = pContext->nWindow;
  return TRUE;
}

BOOL PG_GetContextResult(const ControlContext* pContext, INT* pnResult) {
  if (pContext == nullptr || pnResult == nullptr) return FALSE;
  *pnResult = pContext->nResult;
  return TRUE;
}

BOOL PG_SetContextResult(ControlContext* pContext, INT nResult) {
  if (pContext == nullptr) return FALSE;
  pContext->nResult = nResult;
  return TRUE;
}

WORD* PG_GetContextBuffer(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->pwBuffer : nullptr;
}

// A block displaced here can no longer be reached through the context, so a caller that replaces
// one takes over its release.
BOOL PG_SetContextBuffer(ControlContext* pContext, WORD* pwBuffer) {
  if (pContext == nullptr) return FALSE;
  pContext->pwBuffer = pwBuffer;
  return TRUE;
}

BOOL PG_SetContextOutput(ControlContext* pContext, INT nResult, WORD* pwBuffer, const CtrlInfo* pItem) {
  if (pContext == nullptr) return FALSE;
  pContext->nResult = nResult;
  // Handing in the buffer already held must not free it, since it stays in use. A null buffer
  // frees the old one and leaves none. Because GlobalFree is used, a buffer stored in the context
  // has to come from GlobalAlloc.
  if (pContext->pwBuffer != nullptr && pContext->pwBuffer != pwBuffer) GlobalFree(pContext->pwBuffer);
  pContext->pwBuffer = pwBuffer;
  pContext->pItem = pItem;
  return TRUE;
}

// With a buffer of 5, 9, 0 the id 9 is found at the second place, while 7 runs to the closing 0
// and gives FALSE. The scan has no other bound, so a buffer without that 0 would be read past its
// end.
BOOL PG_ContextBufferHasId(const ControlContext* pContext, WORD wId) {
  if (pContext == nullptr || pContext->pwBuffer == nullptr || wId == 0) return FALSE;
  for (const WORD* id = pContext->pwBuffer; *id != 0; ++id)
    if (*id == wId) return TRUE;
  return FALSE;
}

// A fresh context has no next handler and no function here sets one, so callers must expect null.
PG_ItemHandler PG_GetNextHandler(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->pfnNext : nullptr;
}

// Null in a fresh context, until the field is set directly or by PG_SetContextOutput.
const CtrlInfo* PG_GetContextItem(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->pItem : nullptr;
}

INT PG_GetContextAction(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->nAction : -1;
}

BOOL PG_SetContextAction(ControlContext* pContext, INT nAction) {
  if (pContext == nullptr) return FALSE;
  pContext->nAction = nAction;
  return TRUE;
}

ModelContext* PG_GetContextModel(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->pModel : nullptr;
}

LPVOID PG_GetContextPrinterSettings(const ControlContext* pContext) {
  return pContext != nullptr ? pContext->pPrinterSettings : nullptr;
}

// TRUE says only that both outputs were written; either pointer may still be null.
BOOL PG_GetContextSettings(const ControlContext* pContext, LPVOID* ppSettings, LPVOID* ppPrinterSettings) {
  if (pContext == nullptr || ppSettings == nullptr || ppPrinterSettings == nullptr) return FALSE;
  *ppSettings = pContext->pSettings;
  *ppPrinterSettings = pContext->pPrinterSettings;
  return TRUE;
}

BOOL PG_GetContextSettingsSet(const ControlContext* pContext, SettingsSet* pSet) {
  if (pContext == nullptr || pSet == nullptr) return FALSE;
  *pSet = SettingsSet{};
  pSet->pSettings = pContext->pSettings;
  pSet->pPrinterSettings = pContext->pPrinterSettings;
  // The context does not carry the attached block, so it is read from the sheet data at the time
  // of the call. Without sheet data it stays zero and the answer is still TRUE.
  if (const SheetData* data = PG_GetDialogUserData(pContext->hWindow)) {
    pSet->cbAttached = data->current.cbAttached;
    pSet->pAttached = data->current.pAttached;
  }
  return TRUE;
}

BOOL PG_GetContextPermission(const ControlContext* pContext, DWORD* pdwPermission) {
  if (pContext == nullptr || pdwPermission == nullptr) return FALSE;
  *pdwPermission = pContext->dwPermission;
  return TRUE;
}

BOOL PG_GetContextWindowType(const ControlContext* pContext, SHORT* pnType) {
  if (pContext == nullptr || pnType == nullptr) return FALSE;
  *pnType = pContext->nWindowType;
  return TRUE;
}

BOOL PG_GetApplyDone(const ControlContext* pContext, DWORD* pdwDone) {
  SheetState* state = pContext != nullptr ? PG_GetSheetState(pContext->hWindow) : nullptr;
  if (state == nullptr || pdwDone == nullptr) return FALSE;
  *pdwDone = state->dwApplyDone;
  return TRUE;
}

// The flag is written to the sheet state, so contexts made for later messages of the same sheet
// see it.
BOOL PG_SetApplyDone(ControlContext* pContext, DWORD dwDone) {
  SheetState* state = pContext != nullptr ? PG_GetSheetState(pContext->hWindow) : nullptr;
  if (state == nullptr) return FALSE;
  state->dwApplyDone = dwDone;
  return TRUE;
}

// The number is stored as a DWORD with its bits unchanged, so a setting read as -1 arrives as
// 0xFFFFFFFF and a caller that expects a sign has to cast it back.
BOOL PG_ReadContextNumber(const ControlContext* pContext, WORD wSettingId, DWORD* pdwValue) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  // Missing settings end the read, while null printer settings are passed on as they are.
  if (pdwValue == nullptr || !PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr)
    return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // A text is not a number.
  if (DMAC_GetValue(wSettingId, settings, printer, &type, &size, &value) != DMA_OK || type == DMA_TYPE_TEXT)
    return FALSE;
  *pdwValue = static_cast<DWORD>(ITEM_ValueAsInt(&value, type));
  return TRUE;
}
