// The per-user registry of temporary files: each file is registered with the
// top-level window that owns it, and deleted once no window of that instance
// holds it and it has not been written for 7 days.
//
// Keys under HKEY_CURRENT_USER: the model database's base of selector 0
// followed by "Quorlin\TempFile" (the PC-fax software's registrations), and the
// per-user base (selector 1) followed by "TempFile" (the settings exchange
// files of the document sheet).
#pragma once

#include <windows.h>

#include <cstddef>

struct ModelContext;

// The REG_BINARY value "QrlnInfo_<n>", n from 1.
struct FaxTempFileRecord {
  WCHAR szPath[264];     // full path with its NUL
  ULONGLONG qwWindow;    // the owning top-level window
  ULONGLONG qwInstance;  // its GWLP_HINSTANCE
};
static_assert(sizeof(FaxTempFileRecord) == 544);
static_assert(offsetof(FaxTempFileRecord, qwWindow) == 528);
static_assert(offsetof(FaxTempFileRecord, qwInstance) == 536);

// A registration older than this (by its file's last write) may go.
constexpr DWORD FAXR_TEMP_FILE_AGE = 604800;

// Purges both keys, then registers the file under "TempFile" with the
// top-level window of hWnd and that window's instance.
void FAXR_RegisterTempFile(ModelContext* pContext, HWND hWnd, LPCWSTR pszPath);
// Purges "Quorlin\TempFile" under pszFirstBase (or the context's selector 0)
// and "TempFile" under pszSecondBase (or selector 1); a key that cannot be
// built stops the call.
void FAXR_PurgeStaleTempFiles(ModelContext* pContext, LPCWSTR pszFirstBase, LPCWSTR pszSecondBase);
// Purges one key (HKEY_CURRENT_USER\pszKey), never creating it.
void FAXR_PurgeTempFileKey(LPCWSTR pszKey);
// Registers a file under a key (opened or created) unless a value already
// holds the same path (any case), window and instance.
void FAXR_AddTempFileValue(LPCWSTR pszKey, LPCWSTR pszPath, HWND hWnd, HINSTANCE hInstance);
