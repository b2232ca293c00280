// The chunked printer-data store.
#include "stores/chunked_data.h"

#include <winspool.h>

#include <cstring>

#include "le_bytes.h"

namespace {

struct IndexedSet {
  LPCWSTR pszBase;
  LPCWSTR pszSize;
};

const IndexedSet kIndexedSets[PRND_INDEX_COUNT] = {
    {TEXT("FontSubTable"), TEXT("FontSubTableSize")},
    {TEXT("SysTTFontList"), TEXT("SysTTFontListSize")},
    {TEXT("PrinterData"), TEXT("PrinterDataSize")},
    {TEXT("UserSettingInfo"), TEXT("UserSettingInfoSize")},
    {TEXT("PaperMarginArray"), TEXT("PaperMarginArraySize")},
};

// Base names are short fixed texts; a chunk name is the base, up to two
// digits and the terminator.
constexpr DWORD kChunkNameCapacity = 64;
constexpr DWORD kMaxBaseLength = kChunkNameCapacity - 3;

DWORD ChunkCount(DWORD cbTotal) {
  return (cbTotal + PRND_CHUNK_SIZE - 1) / PRND_CHUNK_SIZE;
}

// "B" followed by the chunk number in decimal; FALSE for a base too long.
BOOL ChunkName(LPCWSTR pszBase, DWORD dwChunk, WCHAR* pszName) {
  DWORD n = 0;
  while (pszBase[n] != 0) {
    if (n >= kMaxBaseLength) return FALSE;
    pszName[n] = pszBase[n];
    ++n;
  }
  if (dwChunk >= 10) pszName[n++] = static_cast<WCHAR>(u'0' + dwChunk / 10);
  pszName[n++] = static_cast<WCHAR>(u'0' + dwChunk % 10);
  pszName[n] = 0;
  return TRUE;
}

BOOL ValidSet(HANDLE hPrinter, LPCWSTR pszBase, LPCWSTR pszSizeName) {
  if (hPrinter == nullptr || pszBase == nullptr || pszSizeName == nullptr) return FALSE;
  DWORD n = 0;
  while (pszBase[n] != 0) ++n;
  return n <= kMaxBaseLength;
}

// The stored total length: FALSE when the size value is missing, cannot be
// read or is longer than 4 bytes. Its registry type is not checked.
BOOL ReadTotal(HANDLE hPrinter, LPCWSTR pszSizeName, DWORD* pcbTotal) {
  BYTE raw[4] = {};
  DWORD type = 0, needed = 0;
  if (GetPrinterDataW(hPrinter, const_cast<LPWSTR>(pszSizeName), &type, raw, sizeof raw, &needed) !=
      ERROR_SUCCESS)
    return FALSE;
  *pcbTotal = LE_ReadDword(raw);
  return TRUE;
}

// Reads chunks 1..k into the block, each into its own slot of exactly
// min(remaining, 768) bytes.
BOOL ReadChunks(HANDLE hPrinter, LPCWSTR pszBase, BYTE* pBlock, DWORD cbTotal) {
  WCHAR name[kChunkNameCapacity];
  const DWORD chunks = ChunkCount(cbTotal);
  for (DWORD i = 1; i <= chunks; ++i) {
    const DWORD offset = (i - 1) * PRND_CHUNK_SIZE;
    const DWORD slot = cbTotal - offset < PRND_CHUNK_SIZE ? cbTotal - offset : PRND_CHUNK_SIZE;
    if (!ChunkName(pszBase, i, name)) return FALSE;
    DWORD type = 0, needed = 0;
    if (GetPrinterDataW(hPrinter, name, &type, pBlock + offset, slot, &needed) != ERROR_SUCCESS) return FALSE;
  }
  return TRUE;
}

BOOL WriteSet(HANDLE hPrinter, const BYTE* pData, DWORD cbData, LPCWSTR pszBase, LPCWSTR pszSizeName) {
  if (!ValidSet(hPrinter, pszBase, pszSizeName) || (pData == nullptr && cbData > 0)) return FALSE;
  const DWORD chunks = ChunkCount(cbData);
  if (chunks > PRND_MAX_CHUNKS) return FALSE;
  BYTE size[4];
  LE_WriteDword(size, cbData);
  if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(pszSizeName), REG_DWORD, size, sizeof size) != ERROR_SUCCESS)
    return FALSE;
  WCHAR name[kChunkNameCapacity];
  for (DWORD i = 1; i <= chunks; ++i) {
    const DWORD offset = (i - 1) * PRND_CHUNK_SIZE;
    const DWORD length = cbData - offset < PRND_CHUNK_SIZE ? cbData - offset : PRND_CHUNK_SIZE;
    if (!ChunkName(pszBase, i, name)) return FALSE;
    if (SetPrinterDataW(hPrinter, name, REG_BINARY, const_cast<BYTE*>(pData + offset), length) != ERROR_SUCCESS)
      return FALSE;
  }
  return TRUE;
}

}  // namespace

LPCWSTR PRND_IndexedBaseName(INT nIndex) {
  return nIndex >= 0 && nIndex < PRND_INDEX_COUNT ? kIndexedSets[nIndex].pszBase : nullptr;
}

LPCWSTR PRND_IndexedSizeName(INT nIndex) {
  return nIndex >= 0 && nIndex < PRND_INDEX_COUNT ? kIndexedSets[nIndex].pszSize : nullptr;
}

BOOL PRND_WriteChunkedData(HANDLE hPrinter, const BYTE* pData, DWORD cbData, LPCWSTR pszBase,
                           LPCWSTR pszSizeName) {
  return WriteSet(hPrinter, pData, cbData, pszBase, pszSizeName);
}

BOOL PRND_ReadChunkedData(HANDLE hPrinter, BYTE** ppData, DWORD* pcbData, LPCWSTR pszBase,
                          LPCWSTR pszSizeName) {
  if (ppData == nullptr || pcbData == nullptr) return FALSE;
  *ppData = nullptr;
  *pcbData = 0;
  if (!ValidSet(hPrinter, pszBase, pszSizeName)) return FALSE;
  DWORD total = 0;
  if (!ReadTotal(hPrinter, pszSizeName, &total)) return FALSE;
  // Nothing stored is nothing to hand out.
  if (total == 0 || ChunkCount(total) > PRND_MAX_CHUNKS) return FALSE;
  BYTE* block = static_cast<BYTE*>(GlobalAlloc(GPTR, total));
  if (block == nullptr) return FALSE;
  if (!ReadChunks(hPrinter, pszBase, block, total)) {
    GlobalFree(block);
    return FALSE;
  }
  *ppData = block;
  *pcbData = total;
  return TRUE;
}

BOOL PRND_WriteIndexedData(HANDLE hPrinter, const BYTE* pData, DWORD cbData, INT nIndex) {
  if (hPrinter == nullptr || nIndex < 0 || nIndex >= PRND_INDEX_COUNT || cbData == 0) return FALSE;
  return WriteSet(hPrinter, pData, cbData, kIndexedSets[nIndex].pszBase, kIndexedSets[nIndex].pszSize);
}

BOOL PRND_ReadIndexedData(HANDLE hPrinter, INT nIndex, BYTE* pBuffer, DWORD* pcbData) {
  if (pcbData == nullptr) return FALSE;
  const DWORD capacity = *pcbData;
  if (pBuffer == nullptr) *pcbData = 0;
  if (hPrinter == nullptr || nIndex < 0 || nIndex >= PRND_INDEX_COUNT) return FALSE;
  const IndexedSet& set = kIndexedSets[nIndex];
  DWORD total = 0;
  // A size no set can have is unreadable: a size query must not make its
  // caller allocate for it.
  if (!ReadTotal(hPrinter, set.pszSize, &total) || total == 0 || ChunkCount(total) > PRND_MAX_CHUNKS) return FALSE;
  if (pBuffer == nullptr) {
    *pcbData = total;
    return TRUE;
  }
  if (capacity < total) return FALSE;
  if (!ReadChunks(hPrinter, set.pszBase, pBuffer, total)) return FALSE;
  *pcbData = total;
  return TRUE;
}

BOOL PRND_DeleteIndexedData(HANDLE hPrinter, INT nIndex) {
  if (hPrinter == nullptr || nIndex < 0 || nIndex >= PRND_INDEX_COUNT) return FALSE;
  const IndexedSet& set = kIndexedSets[nIndex];
  DWORD total = 0;
  if (!ReadTotal(hPrinter, set.pszSize, &total)) return TRUE;  // absent
  const DWORD chunks = ChunkCount(total);
  if (chunks == 0 || chunks > PRND_MAX_CHUNKS) return FALSE;
  WCHAR name[kChunkNameCapacity];
  for (DWORD i = 1; i <= chunks; ++i) {
    if (!ChunkName(set.pszBase, i, name)) return FALSE;
    // A chunk already gone counts as deleted, so a damaged set can still be removed.
    const DWORD status = DeletePrinterDataW(hPrinter, name);
    if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) return FALSE;
  }
  return DeletePrinterDataW(hPrinter, const_cast<LPWSTR>(set.pszSize)) == ERROR_SUCCESS;
}
