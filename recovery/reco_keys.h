// kestreco's registry work: where the printer's data and the backups live,
// and the copy of a key with everything under it.
#pragma once

#include <windows.h>

// Where the backups of one call live: the caller's root and subkey, or the
// defaults the selector allows.
struct RecoBase {
  HKEY root;
  LPCSTR subkey;
};

// The system as kestreco tells systems apart; only Windows 95 gets any work.
#define RECO_SYSTEM_WINDOWS_95 16
#define RECO_SYSTEM_WINDOWS_98 17
#define RECO_SYSTEM_WINDOWS_ME 18
#define RECO_SYSTEM_NT_4 32
#define RECO_SYSTEM_WINDOWS_2000 33
#define RECO_SYSTEM_OTHER 0

WORD RECO_SystemClass();

// RECO_OK with the base filled in, RECO_BAD_SELECTOR when a default is needed
// but the selector does not allow it, RECO_REGISTRY_ERROR for a subkey of 260
// characters or more.
SHORT RECO_ResolveBase(DWORD selector, HKEY root, LPCSTR subkey, RecoBase* base);

// Opens the printer's "PrinterDriverData" key level by level, creating none.
LONG RECO_OpenPrinterData(LPCSTR printerName, PHKEY key);

// Opens the backup key of a number under the base (neither is created).
LONG RECO_OpenBackup(const RecoBase& base, WORD number, PHKEY key);

// Deletes the backup key of a number with its subkeys.
LONG RECO_DeleteBackup(const RecoBase& base, WORD number);

// The decimal name of a backup key.
void RECO_BackupName(WORD number, LPSTR name);
// Room for the longest backup name ("65535") and its terminator.
#define RECO_BACKUP_NAME_CHARS 8

// Copies every value and subkey of source into target; the first failure
// ends the copy and is answered. A partial copy stays.
LONG RECO_CopyKey(HKEY source, HKEY target);
