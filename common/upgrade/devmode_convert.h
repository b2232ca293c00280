// Device modes from documents, the spooler and favourites turned into the
// driver's current device mode: copied, migrated, rebuilt from an old private
// layout in two steps, or replaced by the model's defaults. Converting the
// oldest ones also rewrites the printer's stored extension block ("N_Dev"),
// which needs administrator access to the printer.
#pragma once

#include <windows.h>
#include <winspool.h>

struct ModelContext;

// The versions of a device mode (read from it, or the current defaults).
struct DevModeVersionInfo {
  WORD wSize;          // dmSize
  WORD wSpecVersion;   // dmSpecVersion
  WORD wExtra;         // dmDriverExtra
  WORD wDataVersion;   // setting 257
  WORD wDriverVersion; // setting 258
  WCHAR szModelName[33];
};

// Reads the device mode's versions (its 72-byte header and, when
// dmDriverExtra is at least 69, the start of its private part) and the
// current ones. FALSE when the device mode has none: it is foreign.
BOOL UPG_ReadDevmodeVersions(ModelContext* pContext, LPCVOID pDevmode, DevModeVersionInfo* pStored,
                             DevModeVersionInfo* pCurrent);

// Copies the public and private parts of the source into the target, keeping
// the target's dmDriverVersion, dmSize, dmDriverExtra and settings 257 and
// 258. The bytes copied, -1 on failure.
INT UPG_CopyDevmodeParts(LPCVOID pSource, LPVOID pTarget);

// The migration of a device mode of data version 0x5003 or newer:
// UPG_MIGRATED, UPG_DEFAULTS, UPG_FAILED.
INT UPG_MigrateDevmode(LPCWSTR pszDevice, ModelContext* pContext, const DevModeVersionInfo* pStored,
                       LPCVOID pSource, const DevModeVersionInfo* pCurrent, LPVOID pTarget);

// The first step for data versions below 0x5003: the old layout read into a
// settings buffer (5,456 bytes, written) of the 0x5003 layout. FALSE when the
// version has no layout, the device mode is shorter than what the step reads,
// or a step fails.
BOOL UPG_StepDevmode(const DevModeVersionInfo* pStored, LPCVOID pOld, const DevModeVersionInfo* pStep,
                     LPVOID pSettings, LPCWSTR pszDevice, ModelContext* pContext);

// Converts a device mode (read, never past its dmSize + dmDriverExtra) into
// the 1,568-byte output: UPG_COPIED, UPG_MIGRATED, UPG_DEFAULTS, or
// UPG_FAILED when not even the defaults can be built.
INT UPG_ConvertDevmode(LPCVOID pInput, LPVOID pOutput, LPCWSTR pszDevice, ModelContext* pContext);

// A stored settings buffer (a device mode and the bytes after it, cbStored in
// all) converted for the printer into pOutput (5,456 bytes): the device-mode
// part as UPG_ConvertDevmode answers, the extension block the stored one when
// copied, the defaults with the stored bytes over them after a migration
// (never more than were stored), else the defaults. UPG_FAILED when the
// printer's information or model context cannot be had.
INT UPG_ConvertSettingsBuffer(HANDLE hPrinter, LPCVOID pStored, DWORD cbStored, LPVOID pOutput);

// Modes of UIDRV_ConvertDevMode.
enum : DWORD { UIDRV_CDM_CONVERT = 1, UIDRV_CDM_DRIVER_DEFAULT = 4 };

// The worker of the device-mode conversion entry point: 1 converted, 2
// copied, 3 defaults; -1 (ERROR_INSUFFICIENT_BUFFER, 1,568 stored) for a size
// below 1,568; -2 for any other failure (ERROR_INVALID_PARAMETER without a
// size).
INT UIDRV_ConvertDevMode(LPCWSTR pszPrinterName, ModelContext* pContext, LPCVOID pInput, LPVOID pOutput,
                         LPDWORD pcbSize, DWORD dwMode);

// The printer's default device mode converted into the caller's buffer (at
// least 1,568 bytes) with the enforced overrides: a new PRINTER_INFO_2W
// (GlobalFree) whose pDevMode is that buffer, or null with *pfOk FALSE.
PRINTER_INFO_2W* DEVM_LoadPrinterDevmode(HANDLE hPrinter, ModelContext* pContext, LPVOID pDevmode,
                                         LPDWORD pcbSize, BOOL* pfOk);
