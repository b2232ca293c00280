// Stored printer settings that outlive driver versions: every load hands back
// a PrinterSettings record in the current layout (taken as it is, migrated
// from an older driver's record, or replaced by the model's defaults), keeps
// the per-user part apart from the shared record, and re-applies the enforced
// configuration overrides. Saving writes the shared record without any user's
// values. Loading also runs in the renderer, so nothing here calls into the
// user interface.
#pragma once

#include <windows.h>

struct ModelContext;

// Answers of the conversions.
enum : INT {
  UPG_MIGRATED = 0,
  UPG_COPIED = 1,
  UPG_DEFAULTS = 2,
  UPG_FAILED = -1,
};

// The version words of a printer-settings record (stored, or the current
// model's defaults).
struct SettingsVersionInfo {
  WORD wDriverVersion;  // setting 8203
  WORD wDataVersion;    // setting 8204
  WORD wLength;         // setting 8202
  WORD wModelCode;      // setting 5137; its class is the code AND 0xFFF0
};

// Printer name under which printer settings are built without a stored record.
inline constexpr WCHAR UPG_DEFAULTS_PRINTER_NAME[] = TEXT("DummyName");

// The size GetUpgradedPrinterData hands out.
constexpr DWORD UPG_PRINTER_SETTINGS_SIZE = 5312;

// The user-interface driver's export: the printer's settings in the current
// layout. A null size fails; a null buffer with size 0 answers TRUE and the
// size, with any other size FALSE; a buffer needs at least 5,312 bytes.
extern "C" BOOL WINAPI GetUpgradedPrinterData(HANDLE hPrinter, LPBYTE pBuffer, LPDWORD pcbSize);

// Fills pPrinterSettings (5,312 bytes, written) from the printer's
// "PrinterData" (read, never written), or with the defaults for "DummyName"
// when there is none or it cannot be read; the enforced overrides follow.
// May write "PRNID" and the user record. FALSE with a zero-filled output when
// the stored record's versions or the defaults cannot be had.
BOOL UPG_LoadPrinterSettings(HANDLE hPrinter, LPVOID pPrinterSettings, ModelContext* pContext);

// Writes "SPLUserModePrinterDriver", then, with fStore, the record to
// "PrinterData" with the default user part; the caller's record (read and
// written) keeps its user's values on every path. FALSE without fStore.
BOOL UPG_SavePrinterSettings(HANDLE hPrinter, LPVOID pPrinterSettings, ModelContext* pContext, BOOL fStore);

// Writes model string 2 as printer data "SPLUserModePrinterDriver" (REG_SZ
// with its terminator) through the printer opened by name with all access.
BOOL UPG_WriteUserModeDriverValue(HANDLE hPrinter);

// Converts a stored record (read; at least 5,312 bytes) into the current
// layout (pOutput, 5,312 bytes, written): UPG_COPIED, UPG_MIGRATED,
// UPG_DEFAULTS, or UPG_FAILED when not even the defaults can be built.
INT UPG_ConvertPrinterSettings(LPVOID pStored, LPVOID pOutput, ModelContext* pContext);

// The stored record's versions and model code as the decision sees them, and
// the current ones. FALSE when a word cannot be read.
BOOL UPG_ReadSettingsVersions(ModelContext* pContext, LPVOID pStored, SettingsVersionInfo* pStoredInfo,
                              SettingsVersionInfo* pCurrent);

// Migrates a stored record of data version wVersion (at least 0x5000) over the
// defaults into pTarget: UPG_MIGRATED, or UPG_DEFAULTS when a step failed (the
// target then holds the defaults), UPG_FAILED when those cannot be built.
INT UPG_MigratePrinterSettings(ModelContext* pContext, LPVOID pStored, WORD wVersion, LPVOID pTarget);

// The first step for a record older than 0x5000: an intermediate record of the
// 0x5000 layout in pTarget. FALSE when a step failed.
BOOL UPG_StepPrinterSettings(ModelContext* pContext, LPVOID pStored, WORD wVersion, LPVOID pTarget);

// Always 0: the property-sheet entry points skip their follow-up.
INT UPG_FirstCallHook(HANDLE hPrinter, HMODULE hResource);
