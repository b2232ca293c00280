// The fax recipient list of a document sheet: while the sheet is open a
// KeyedList of 742-byte recipients (FaxListEntry) with two header texts;
// stored behind the extension block as one "QRLN001" record (FaxListHeader
// and the entries in the order they were added). Packing, unpacking, the
// store and load calls the sheets use, and the phone-book button's work.
#pragma once

#include <windows.h>

#include "page_engine/keyed_list.h"
#include "stores/fax_list_layout.h"

struct ModelContext;

// Keys of a recipient's node in the sheet's list.
constexpr ULONG_PTR FAXL_ENTRY_KEY = 0;
constexpr ULONG_PTR FAXL_ENTRY_SUBKEY = 0xFFFF;

// The sheet's list: nodes are added at the head, so the head is the
// recipient added last. Each node's data is a 742-byte global block.
struct SheetFaxList {
  WCHAR szFirstText[41];
  WCHAR szSecondText[671];
  KeyedList* pEntries;
};

// Writes the record of the first nCount recipients from the head of the list
// into pRecord (cbRecord bytes, at least FAXR_ListSize(nCount)), oldest
// first. 0 when the list holds fewer recipients, for more than
// FAXR_MAX_ENTRIES (the record's length would not fit its 16 bits) or a
// record too small.
INT FAXL_PackList(INT nCount, const SheetFaxList* pList, BYTE* pRecord, DWORD cbRecord);

// Adds the recipients of a record (cbRecord bytes) to the sheet's list, so
// that the head is the record's last one, and takes its header texts. A
// record with a wrong signature, or a length other than that of its count,
// answers 0 and leaves the list as it was.
INT FAXL_UnpackList(const BYTE* pRecord, DWORD cbRecord, SheetFaxList* pList);

// Frees every recipient of the list and empties it (the list stays).
void FAXL_FreeEntries(SheetFaxList* pList);

// Saves the extension block (3,888 bytes), its TMBINFO data and the list
// (none when pList is null) into the exchange file at pszPath, or else into
// the store nStore of the printer. 0 without a printer and a path, without a
// block, or when the list cannot be packed; else the store's answer.
INT FAXL_SaveSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                            const SheetFaxList* pList, const BYTE* pBlock, const BYTE* pTmbData, DWORD cbTmbData);

// Loads the extension block and TMBINFO data (global memory the caller
// frees) as PRND_LoadSettingsBlocks does; with pList a stored list is added
// to it. 0 without a printer and a path, without a block, or when the load
// or the list fails.
INT FAXL_LoadSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                            SheetFaxList* pList, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData);

// ---- the phone book ------------------------------------------------------------

// The HKEY_CURRENT_USER key through which the phone book finds the shared
// folder (its default value), and the model string of its library's name.
constexpr UINT FAXL_IDS_PHONE_BOOK_KEY = 9368;
constexpr WORD FAXL_MODEL_PHONE_BOOK_LIBRARY = 9370;
// The shared folder the phone book keeps its files in.
constexpr INT FAXL_PHONE_BOOK_FOLDER_KIND = 3;

// The characters of the shared folder and of the key path, terminator
// included.
constexpr INT FAXL_SHARED_PATH_CHARS = MAX_PATH + 1;

// Creates the shared folder of the outside fax libraries (written into
// pszFolder of FAXL_SHARED_PATH_CHARS) and names it in the default value of
// the key (its path written into pszKeyPath of FAXL_SHARED_PATH_CHARS; empty
// when the string cannot be read). FALSE when the folder cannot be had.
BOOL FAXL_PublishSharedFolder(LPWSTR pszFolder, LPWSTR pszKeyPath);

// Loads the library at pszLibrary, calls its "uiPhonebook" with the owner
// window and the key path, and frees it. 1 when it was called.
INT FAXL_CallPhoneBook(LPCWSTR pszLibrary, HWND hOwner, LPCWSTR pszKeyPath);

// The phone-book button of the direct-fax page: creates the shared folder,
// names it in the key's default value, then calls the phone book of the
// sheet's printer. 1 when it was called.
INT FAXL_OpenPhoneBook(HWND hPage);
