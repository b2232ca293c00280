// kestreco: backup and recovery of a printer's driver data in the registry of
// Windows 95. On every other system each export answers success at once.
#pragma once

#include <windows.h>

// Results.
#define RECO_OK 1
#define RECO_REGISTRY_ERROR (-10)
#define RECO_BAD_SELECTOR (-20)

// The selector whose low word allows the default root and subkey.
#define RECO_SELECTOR_DEFAULTS 1

extern "C" {
// Copies the printer's driver data to backup key *number (a new one when 0,
// whose number is then written back).
SHORT WINAPI PDRecover_CopyToBackupReg(DWORD selector, HKEY root, LPCSTR subkey, LPWORD number,
                                       LPCSTR printerName);
// Restores the printer's driver data from backup key number unless it is intact.
SHORT WINAPI PDRecover_CheckAndRecover(DWORD selector, HKEY root, LPCSTR subkey, WORD number,
                                       LPCSTR printerName);
// Deletes backup key number with everything under it.
SHORT WINAPI PDRecover_DeleteBackupReg(DWORD selector, HKEY root, LPCSTR subkey, WORD number);
}
