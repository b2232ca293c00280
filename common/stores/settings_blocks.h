// Saving and loading a document's stored extension block: the 3,888-byte
// ExtensionBlock with its TMBINFO data and optional fax list, kept in a
// settings exchange file, in printer data ("N_Dev", "TMBInfo") or in the
// per-user store. The layouts and unpacking steps are in
// stores/settings_block_layout.h.
#pragma once

#include <windows.h>

#include "stores/settings_block_layout.h"

struct ModelContext;

// Where a block is kept when no file path is given (SettingsStore).
enum : INT { PRND_STORE_PRINTER_DATA = 2, PRND_STORE_USER = 3 };

// Exchange files are never larger than this; a larger file is not read.
constexpr DWORD PRND_EXCHANGE_FILE_LIMIT = 1024 * 1024;

// Saves the block (required), the TMBINFO data (null counts as length 0; data
// given with length 0 is refused) and the fax list (null, or wFaxLength > 0
// bytes): into the exchange file at pszPath when one is given, else into the
// store nStore names, "N_Dev" first, then "TMBInfo" (the first stays written
// when the second fails).
BOOL PRND_SaveSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                             const BYTE* pFaxList, WORD wFaxLength, const BYTE* pBlock, const BYTE* pTmbData,
                             DWORD cbTmbData);

// Loads the block into pBlock (3,888 bytes, required); with ppFaxList the fax
// list (null when none is stored), with ppTmbData the TMBINFO data (null for
// length 0) and its length (pcbTmbData, then required). Global memory the
// caller frees; on FALSE nothing is handed out.
BOOL PRND_LoadSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                             BYTE** ppFaxList, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData);

// The model defaults of the block: bytes 1,568-5,455 of a default settings
// buffer built for the printer name "DummyName".
BOOL PRND_GetDefaultExtensionBlock(HANDLE hPrinter, BYTE* pBlock);

// The steps of the two above.

// Writes an exchange file over an existing file that is empty or an earlier
// exchange file, on a local drive path; any other file is left untouched.
BOOL PRND_WriteExchangeFile(LPCWSTR pszPath, const BYTE* pBlock, const BYTE* pTmbData, DWORD cbTmbData,
                            const BYTE* pFaxList, WORD wFaxLength);
// Reads a regular file of at most 1 MiB on a local drive path. A device block
// of an older version is refused.
BOOL PRND_ReadExchangeFile(LPCWSTR pszPath, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData,
                           BYTE** ppFaxList);
// Whether a path names a local drive ("C:\..."): no UNC or device path.
BOOL PRND_IsLocalDrivePath(LPCWSTR pszPath);
// Whether PRND_WriteExchangeFile would write there: a local drive path of an
// existing file that is empty or an earlier exchange file.
BOOL PRND_MayWriteExchangeFile(LPCWSTR pszPath);

BOOL PRND_StoreDeviceBlock(HANDLE hPrinter, ModelContext* pContext, INT nStore, const BYTE* pBlock,
                           const BYTE* pFaxList, WORD wFaxLength);
BOOL PRND_StoreTmbInfo(HANDLE hPrinter, ModelContext* pContext, INT nStore, const BYTE* pTmbData,
                       DWORD cbTmbData);
// An older stored block is completed with the printer's defaults.
BOOL PRND_LoadDeviceBlock(HANDLE hPrinter, ModelContext* pContext, INT nStore, BYTE* pBlock, BYTE** ppFaxList);
BOOL PRND_LoadTmbInfo(HANDLE hPrinter, ModelContext* pContext, INT nStore, BYTE** ppTmbData, DWORD* pcbTmbData);
