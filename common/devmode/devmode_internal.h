// Value access shared by the device-mode sources: every read and write goes
// through the data-manager client in the setting's own type.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"

// Reads a setting as a signed number (types 1-5, 8, 10). FALSE when it cannot
// be read.
BOOL DEVM_ReadNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT* pnValue);
// Writes a number in the setting's own type and size. FALSE when the setting
// cannot be read or written.
BOOL DEVM_WriteNumber(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT nValue);
// ORs (fAdd) or clears bits of dmFields.
BOOL DEVM_ChangeFields(LPVOID pSettings, DWORD dwBits, BOOL fAdd);
// Copies setting wId of the source block into the target block as read.
BOOL DEVM_CopySetting(WORD wId, LPVOID pSource, LPVOID pTarget, LPVOID pPrinterSettings);

// dmSize + dmDriverExtra of a device mode whose header (72 bytes) the caller
// guarantees.
DWORD DEVM_DeclaredSize(LPCVOID pDevmode);
// Copies at most the declared bytes of a device mode (and never more than a
// settings buffer) into a new zero-filled settings buffer (GlobalAlloc).
// *pdwCopied receives the bytes copied. Null when memory is short.
LPVOID DEVM_BoundedCopy(LPCVOID pDevmode, DWORD* pdwCopied);
// Own and long enough that its whole private part was handed in.
BOOL DEVM_IsCompleteOwnDevmode(ModelContext* pContext, LPVOID pDevmode, DWORD dwDeclared, LPVOID pPrinterSettings);
