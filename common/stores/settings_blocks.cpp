// Saving and loading the stored extension block in its three places.
#include "stores/settings_blocks.h"

#include <cstring>

#include "item_table.h"
#include "model_db/model_db.h"
#include "settings_ids.h"
#include "stores/chunked_data.h"
#include "stores/user_store.h"

// PRND_GetDefaultExtensionBlock cuts the block out of a settings buffer at this offset and size.
// If either side changed alone, it would copy the wrong bytes, so the build stops instead.
static_assert(PRND_EXTENSION_BLOCK_OFFSET == DMA_DEVMODE_SIZE);
static_assert(PRND_EXTENSION_BLOCK_SIZE == DMA_EXTENSION_SIZE);

namespace {

// Printer data uses both names of a pair, one for the data and one for its size; the per-user
// store is given only the first.
constexpr const WCHAR* kSbDeviceName = TEXT("N_Dev");
constexpr const WCHAR* kSbDeviceSize = TEXT("N_DevSize");
constexpr const WCHAR* kSbTmbName = TEXT("TMBInfo");
constexpr const WCHAR* kSbTmbSize = TEXT("TMBInfoSize");

// Clearing the pointer makes a second call harmless, and a block that was never allocated is
// accepted, so error paths can call this without checks.
void SbFree(BYTE** pp) {
  if (pp != nullptr && *pp != nullptr) {
    GlobalFree(*pp);
    *pp = nullptr;
  }
}

// Writes all bytes or answers FALSE.
BOOL SbWriteAll(HANDLE hFile, const BYTE* p, DWORD cb) {
  if (cb == 0) return TRUE;
  DWORD dwWritten = 0;
  // WriteFile can succeed with fewer bytes than asked for, so the count is compared too.
  return WriteFile(hFile, p, cb, &dwWritten, nullptr) && dwWritten == cb;
}

// One block in the store the code names: chunked printer data or a sized
// per-user value.
BOOL SbWriteStore(HANDLE hPrinter, ModelContext* pContext, INT nStore, const WCHAR* pszName,
                  const WCHAR* pszSize, const BYTE* pData, DWORD cbData) {
  if (hPrinter == nullptr) return FALSE;
  // pContext matters only for the per-user store and pszSize only for printer data. A store code
  // other than these two fails.
  if (nStore == PRND_STORE_PRINTER_DATA) return PRND_WriteChunkedData(hPrinter, pData, cbData, pszName, pszSize);
  if (nStore == PRND_STORE_USER) return USTORE_WriteSizedValue(hPrinter, pContext, pszName, pData, cbData);
  return FALSE;
}

BOOL SbReadStore(HANDLE hPrinter, ModelContext* pContext, INT nStore, const WCHAR* pszName, const WCHAR* pszSize,
                 BYTE** ppData, DWORD* pcbData) {
  *ppData = nullptr;
  *pcbData = 0;
  // The outputs are cleared before this, so a missing handle or an unknown store code hands out
  // null and 0.
  if (hPrinter == nullptr) return FALSE;
  if (nStore == PRND_STORE_PRINTER_DATA) return PRND_ReadChunkedData(hPrinter, ppData, pcbData, pszName, pszSize);
  if (nStore == PRND_STORE_USER) return USTORE_ReadSizedValue(hPrinter, pContext, pszName, ppData, pcbData);
  return FALSE;
}

// The fax list behind the device block, when asked for and bytes remain.
BOOL SbUnpackTrailingList(const BYTE** ppCursor, DWORD* pcbRemain, BYTE** ppFaxList) {
  // No bytes left means that no list was saved, which is a success with the caller's pointer left
  // null. When the caller does not want the list, trailing bytes are not examined at all.
  if (ppFaxList == nullptr || *pcbRemain == 0) return TRUE;
  DWORD cbList = 0;
  return PRND_UnpackFaxList(ppCursor, pcbRemain, ppFaxList, &cbList);
}

// Whether the existing file at the path may be overwritten: empty, or an
// earlier exchange file. Anything else is someone else's file.
BOOL SbMayOverwrite(LPCWSTR pszPath) {
  // A path with no file yet also answers FALSE here, so an export needs an existing file to write
  // into.
  const DWORD dwAttributes = GetFileAttributesW(pszPath);
  if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FALSE;
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwHigh = 0;
  const DWORD dwSize = GetFileSize(hFile, &dwHigh);
  BOOL fOk = FALSE;
  // Both halves of the size count: a file of exactly 4 GB has a low half of 0 and would otherwise
  // look empty.
  if (dwSize == 0 && dwHigh == 0) {
    fOk = TRUE;
  } else if (dwHigh == 0 && dwSize != INVALID_FILE_SIZE && dwSize >= PRND_DEVICE_HEADER_SIZE) {
    BYTE header[PRND_DEVICE_HEADER_SIZE];
    DWORD dwRead = 0;
    BYTE expected[PRND_DEVICE_HEADER_SIZE];
    // Building the expected header with the writer itself keeps this check in step with what
    // PRND_WriteExchangeFile puts first. Only its first 16 bytes, the signature, are compared.
    PRND_WriteDeviceHeader(expected);
    // The signature decides; the version and length of an earlier file may differ.
    fOk = ReadFile(hFile, header, sizeof(header), &dwRead, nullptr) && dwRead == sizeof(header) &&
          memcmp(header, expected, offsetof(DeviceBlockHeader, dwVersion)) == 0;
  }
  CloseHandle(hFile);
  return fOk;
}

}  // namespace

BOOL PRND_IsLocalDrivePath(LPCWSTR pszPath) {
  if (pszPath == nullptr) return FALSE;
  const WCHAR c = pszPath[0];
  const BOOL fLetter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  // The tests run left to right and stop at the first failure, so a short string is not read past
  // its terminator. C:\a.dat passes; C:a.dat and \\server\a.dat do not.
  return fLetter && pszPath[1] == ':' && pszPath[2] == '\\';
}

// This has the PrndDefaultsProc signature, so PRND_LoadDeviceBlock can pass it to
// PRND_ReadDeviceBlock as the source of defaults for older blocks.
BOOL PRND_GetDefaultExtensionBlock(HANDLE hPrinter, BYTE* pBlock) {
  if (hPrinter == nullptr || pBlock == nullptr) return FALSE;
  ModelContext* pContext = DDD_OpenModelContext(hPrinter);
  if (pContext == nullptr) return FALSE;
  // ITEM_BuildDefaults works on a complete settings buffer, so one is built temporarily and only
  // its bytes 1,568 to 5,455 are kept.
  BYTE* pSettings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  BOOL fOk = FALSE;
  if (pSettings != nullptr) {
    ITEM_BuildDefaults(pContext, pSettings, nullptr, TEXT("DummyName"));
    memcpy(pBlock, pSettings + PRND_EXTENSION_BLOCK_OFFSET, PRND_EXTENSION_BLOCK_SIZE);
    GlobalFree(pSettings);
    fOk = TRUE;
  }
  // The context is opened here and not borrowed from the caller, so it is closed even when the
  // allocation failed.
  DDD_CloseModelContext(pContext);
  return fOk;
}

BOOL PRND_WriteExchangeFile(LPCWSTR pszPath, const BYTE* pBlock, const BYTE* pTmbData, DWORD cbTmbData,
                            const BYTE* pFaxList, WORD wFaxLength) {
  // The overwrite check has to precede the open below, because TRUNCATE_EXISTING discards the old
  // contents at once.
  if (pBlock == nullptr || !PRND_MayWriteExchangeFile(pszPath)) return FALSE;
  HANDLE hFile =
      CreateFileW(pszPath, GENERIC_WRITE, 0, nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  BYTE header[PRND_DEVICE_HEADER_SIZE];
  PRND_WriteDeviceHeader(header);
  BYTE tmbHeader[PRND_TMB_HEADER_SIZE];
  // Without data the header is still written with n = 0, because the reader expects a TMBINFO
  // block behind the device block. Such a file without a fax list is 3,932 bytes long.
  PRND_WriteTmbHeader(tmbHeader, pTmbData != nullptr ? cbTmbData : 0);
  BOOL fOk = SbWriteAll(hFile, header, sizeof(header)) && SbWriteAll(hFile, pBlock, PRND_EXTENSION_BLOCK_SIZE) &&
             SbWriteAll(hFile, tmbHeader, sizeof(tmbHeader));
  if (fOk && pTmbData != nullptr) fOk = SbWriteAll(hFile, pTmbData, cbTmbData);
  // The fax list must come last: no length is written for it, and the reader takes everything up
  // to the end of the file as the list.
  if (fOk && pFaxList != nullptr) fOk = SbWriteAll(hFile, pFaxList, wFaxLength);
  CloseHandle(hFile);
  return fOk;
}

BOOL PRND_MayWriteExchangeFile(LPCWSTR pszPath) {
  return PRND_IsLocalDrivePath(pszPath) && SbMayOverwrite(pszPath);
}

BOOL PRND_ReadExchangeFile(LPCWSTR pszPath, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData,
                           BYTE** ppFaxList) {
  if (ppTmbData != nullptr) *ppTmbData = nullptr;
  if (pcbTmbData != nullptr) *pcbTmbData = 0;
  if (ppFaxList != nullptr) *ppFaxList = nullptr;
  if (!PRND_IsLocalDrivePath(pszPath) || pBlock == nullptr) return FALSE;
  const DWORD dwAttributes = GetFileAttributesW(pszPath);
  if (dwAttributes == INVALID_FILE_ATTRIBUTES || (dwAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return FALSE;
  HANDLE hFile = CreateFileW(pszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
  if (hFile == INVALID_HANDLE_VALUE) return FALSE;
  DWORD dwHigh = 0;
  const DWORD cbFile = GetFileSize(hFile, &dwHigh);
  BYTE* pFile = nullptr;
  // The size is limited before anything is allocated for it.
  BOOL fOk = dwHigh == 0 && cbFile != INVALID_FILE_SIZE && cbFile <= PRND_EXCHANGE_FILE_LIMIT;
  if (fOk) {
    // An empty file gets a one-byte buffer so that the cursor is not null; PRND_ReadDeviceBlock
    // then refuses it for its length.
    pFile = static_cast<BYTE*>(GlobalAlloc(GPTR, cbFile > 0 ? cbFile : 1));
    DWORD dwRead = 0;
    fOk = pFile != nullptr && (cbFile == 0 || (ReadFile(hFile, pFile, cbFile, &dwRead, nullptr) && dwRead == cbFile));
  }
  CloseHandle(hFile);
  // The results stay in locals until all steps have succeeded, so on failure the caller's pointers
  // remain null. pBlock is filled directly and may already be changed when a later step fails; its
  // contents count only after TRUE.
  BYTE* pTmb = nullptr;
  DWORD cbTmb = 0;
  BYTE* pList = nullptr;
  if (fOk) {
    const BYTE* pCursor = pFile;
    DWORD cbRemain = cbFile;
    // No printer handle: a file of an older version is refused.
    fOk = PRND_ReadDeviceBlock(&pCursor, &cbRemain, pBlock, nullptr, nullptr) &&
          PRND_ReadTmbInfoBlock(&pCursor, &cbRemain, &pTmb, &cbTmb) &&
          SbUnpackTrailingList(&pCursor, &cbRemain, ppFaxList != nullptr ? &pList : nullptr);
  }
  // The steps copied what they handed out, so nothing points into the file buffer any more.
  if (pFile != nullptr) GlobalFree(pFile);
  if (!fOk) {
    SbFree(&pTmb);
    SbFree(&pList);
    return FALSE;
  }
  if (ppTmbData != nullptr) {
    *ppTmbData = pTmb;
    if (pcbTmbData != nullptr) *pcbTmbData = cbTmb;
  } else {
    // The TMBINFO block is read even when the caller does not want it, because the cursor has to
    // pass it to reach the fax list.
    SbFree(&pTmb);
  }
  if (ppFaxList != nullptr) *ppFaxList = pList;
  return TRUE;
}

BOOL PRND_StoreDeviceBlock(HANDLE hPrinter, ModelContext* pContext, INT nStore, const BYTE* pBlock,
                           const BYTE* pFaxList, WORD wFaxLength) {
  if (pBlock == nullptr) return FALSE;
  const DWORD cbList = pFaxList != nullptr ? wFaxLength : 0;
  // The list length is a 16-bit value, so the total is at most 3,912 + 65,535 = 69,447 bytes and
  // cannot overflow.
  const DWORD cbTotal = PRND_DEVICE_RECORD_SIZE + cbList;
  BYTE* pRecord = static_cast<BYTE*>(GlobalAlloc(GPTR, cbTotal));
  if (pRecord == nullptr) return FALSE;
  PRND_WriteDeviceHeader(pRecord);
  memcpy(pRecord + PRND_DEVICE_HEADER_SIZE, pBlock, PRND_EXTENSION_BLOCK_SIZE);
  if (cbList > 0) memcpy(pRecord + PRND_DEVICE_RECORD_SIZE, pFaxList, cbList);
  // Header, block and list go out as one record, so the list needs no name of its own; on loading,
  // whatever follows the block is taken as the list.
  const BOOL fOk = SbWriteStore(hPrinter, pContext, nStore, kSbDeviceName, kSbDeviceSize, pRecord, cbTotal);
  GlobalFree(pRecord);
  return fOk;
}

BOOL PRND_StoreTmbInfo(HANDLE hPrinter, ModelContext* pContext, INT nStore, const BYTE* pTmbData,
                       DWORD cbTmbData) {
  const DWORD cbData = pTmbData != nullptr ? cbTmbData : 0;
  // Here the length is a full 32-bit value. Without this test the sum could wrap to a small
  // allocation that the copy below would overrun.
  if (cbData > 0xFFFFFFFF - PRND_TMB_HEADER_SIZE) return FALSE;
  const DWORD cbTotal = PRND_TMB_HEADER_SIZE + cbData;
  BYTE* pRecord = static_cast<BYTE*>(GlobalAlloc(GPTR, cbTotal));
  if (pRecord == nullptr) return FALSE;
  PRND_WriteTmbHeader(pRecord, cbData);
  if (cbData > 0) memcpy(pRecord + PRND_TMB_HEADER_SIZE, pTmbData, cbData);
  const BOOL fOk = SbWriteStore(hPrinter, pContext, nStore, kSbTmbName, kSbTmbSize, pRecord, cbTotal);
  GlobalFree(pRecord);
  return fOk;
}

BOOL PRND_LoadDeviceBlock(HANDLE hPrinter, ModelContext* pContext, INT nStore, BYTE* pBlock, BYTE** ppFaxList) {
  if (ppFaxList != nullptr) *ppFaxList = nullptr;
  if (pBlock == nullptr) return FALSE;
  BYTE* pData = nullptr;
  DWORD cbData = 0;
  if (!SbReadStore(hPrinter, pContext, nStore, kSbDeviceName, kSbDeviceSize, &pData, &cbData)) return FALSE;
  const BYTE* pCursor = pData;
  DWORD cbRemain = cbData;
  BYTE* pList = nullptr;
  // Unlike the exchange file, a store has a printer at hand, so a block of an older version is
  // accepted and completed with that printer's defaults.
  const BOOL fOk = PRND_ReadDeviceBlock(&pCursor, &cbRemain, pBlock, hPrinter, PRND_GetDefaultExtensionBlock) &&
                   SbUnpackTrailingList(&pCursor, &cbRemain, ppFaxList != nullptr ? &pList : nullptr);
  GlobalFree(pData);
  if (!fOk) {
    SbFree(&pList);
    return FALSE;
  }
  if (ppFaxList != nullptr) *ppFaxList = pList;
  return TRUE;
}

BOOL PRND_LoadTmbInfo(HANDLE hPrinter, ModelContext* pContext, INT nStore, BYTE** ppTmbData, DWORD* pcbTmbData) {
  if (ppTmbData == nullptr || pcbTmbData == nullptr) return FALSE;
  *ppTmbData = nullptr;
  *pcbTmbData = 0;
  BYTE* pData = nullptr;
  DWORD cbData = 0;
  if (!SbReadStore(hPrinter, pContext, nStore, kSbTmbName, kSbTmbSize, &pData, &cbData)) return FALSE;
  const BYTE* pCursor = pData;
  DWORD cbRemain = cbData;
  // A stored block with n = 0 gives TRUE with a null pointer and 0, so the caller tells "no data"
  // from "failed" by the result, not by the pointer.
  const BOOL fOk = PRND_ReadTmbInfoBlock(&pCursor, &cbRemain, ppTmbData, pcbTmbData);
  GlobalFree(pData);
  return fOk;
}

BOOL PRND_SaveSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                             const BYTE* pFaxList, WORD wFaxLength, const BYTE* pBlock, const BYTE* pTmbData,
                             DWORD cbTmbData) {
  if (pBlock == nullptr) return FALSE;
  // A pointer with a zero length is refused as contradictory; a caller with no data or no list
  // passes null.
  if (pTmbData != nullptr && cbTmbData == 0) return FALSE;
  if (pFaxList != nullptr && wFaxLength == 0) return FALSE;
  const DWORD cbTmb = pTmbData != nullptr ? cbTmbData : 0;
  // A path takes precedence: the printer, the context and the store code are then not used.
  if (pszPath != nullptr) return PRND_WriteExchangeFile(pszPath, pBlock, pTmbData, cbTmb, pFaxList, wFaxLength);
  if (hPrinter == nullptr) return FALSE;
  if (!PRND_StoreDeviceBlock(hPrinter, pContext, nStore, pBlock, pFaxList, wFaxLength)) return FALSE;
  // This runs without data too and then stores a header with n = 0, so that a load finds a block
  // and not data from an earlier save. If it fails, the device block above has already been
  // stored.
  return PRND_StoreTmbInfo(hPrinter, pContext, nStore, pTmbData, cbTmb);
}

BOOL PRND_LoadSettingsBlocks(HANDLE hPrinter, ModelContext* pContext, LPCWSTR pszPath, INT nStore,
                             BYTE** ppFaxList, BYTE* pBlock, BYTE** ppTmbData, DWORD* pcbTmbData) {
  if (ppFaxList != nullptr) *ppFaxList = nullptr;
  if (ppTmbData != nullptr) *ppTmbData = nullptr;
  if (pcbTmbData != nullptr) *pcbTmbData = 0;
  // The data would be of no use without its length, so asking for one without the other is
  // refused, after the outputs have been cleared.
  if (pBlock == nullptr || (ppTmbData != nullptr && pcbTmbData == nullptr)) return FALSE;
  if (pszPath != nullptr) return PRND_ReadExchangeFile(pszPath, pBlock, ppTmbData, pcbTmbData, ppFaxList);
  // The list is held back until the TMBINFO data has loaded too, so that a failure there can free
  // it while the caller's pointer stays null.
  BYTE* pList = nullptr;
  if (!PRND_LoadDeviceBlock(hPrinter, pContext, nStore, pBlock, ppFaxList != nullptr ? &pList : nullptr))
    return FALSE;
  // A caller that passes no ppTmbData skips this read entirely, so a missing "TMBInfo" value does
  // not fail the load.
  if (ppTmbData != nullptr && !PRND_LoadTmbInfo(hPrinter, pContext, nStore, ppTmbData, pcbTmbData)) {
    SbFree(&pList);
    return FALSE;
  }
  if (ppFaxList != nullptr) *ppFaxList = pList;
  return TRUE;
}
