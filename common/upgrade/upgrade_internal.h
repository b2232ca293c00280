// Helpers the upgrade's sources share: numbers and texts of a printer-settings
// record through the data-manager client, the defaults for "DummyName", and
// the printer opened by its name with all access.
#pragma once

#include <windows.h>

#include "devmode/devmode.h"
#include "devmode/devmode_internal.h"

struct ModelContext;

// A number setting of a PrinterSettings record as its bits; FALSE when it
// cannot be read or is a text.
inline BOOL UPG_GetNumber(LPVOID pPrinterSettings, WORD wId, DWORD* pdwValue) {
  INT value = 0;
  if (!DEVM_ReadNumber(wId, nullptr, pPrinterSettings, &value)) return FALSE;
  *pdwValue = static_cast<DWORD>(value);
  return TRUE;
}
// Writes a number setting in its stored type and width.
inline BOOL UPG_SetNumber(LPVOID pPrinterSettings, WORD wId, DWORD dwValue) {
  return DEVM_WriteNumber(wId, nullptr, pPrinterSettings, static_cast<INT>(dwValue));
}
BOOL UPG_SetText(LPVOID pPrinterSettings, WORD wId, LPCWSTR pszText);

// Zero-fills the 5,312-byte record and builds every printer-settings default
// for "DummyName" into it; FALSE (zero-filled) when they cannot be built.
BOOL UPG_BuildPrinterDefaults(ModelContext* pContext, LPVOID pPrinterSettings);

// Opens the printer named by the handle's level-2 information with
// PRINTER_ALL_ACCESS. Null when it cannot, with *pfDenied (when given) TRUE
// for ERROR_ACCESS_DENIED.
HANDLE UPG_OpenPrinterForAdmin(HANDLE hPrinter, BOOL* pfDenied);

// Builds every default for the device name into a settings buffer (5,456
// bytes) and the printer settings, or a scratch record when none is given.
BOOL UPG_BuildAllDefaults(ModelContext* pContext, LPCWSTR pszDevice, LPVOID pSettings, LPVOID pPrinterSettings);

// Resets a number setting to its default; without a database default that is
// 0, as in a buffer the defaults were built into.
BOOL UPG_ResetItem(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wId);
