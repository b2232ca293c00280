// DMA_ExtractDocProp, DMA_ExtractOneTime and DMA_ReplaceDocProp: a document's
// stored extension settings between the caller's memory and the files that
// settings 374 and 375 name. The blocks are written as the caller passes them
// and checked only when read back.
#include <cstring>

#include "dma_internal.h"
#include "doc_prop_split.h"
#include "le_bytes.h"
#include "value_access.h"

namespace {

// Carries up to three blocks, device, TMB info and a third one, between the caller's buffers and a
// file. ReadPath gets the file name from a setting, and an empty name makes each function succeed
// without doing anything. DMA_ExtractDocProp writes the blocks back to back with no directory, so
// DMA_ReplaceDocProp must read the whole file and let DMX_SplitDocProp find the lengths again.
// DMA_ExtractOneTime writes the third block alone to a file of its own.
constexpr WORD kExchangeFileSetting = 374;
constexpr WORD kOneTimeFileSetting = 375;
// The path fields hold 258 bytes: 129 wide or 258 single-byte characters at most.
constexpr DWORD kPathChars = 258;

// A path read from its setting, terminated.
struct BlobPath {
  // One character more than the longest path, so the zero fill in ReadPath always leaves a
  // terminator.
  DM_TCHAR text[kPathChars + 1];
};

// Reads a path setting through dma_GetValue. false when the read fails.
bool ReadPath(const DmaContext* pContext, WORD wSetting, BlobPath* pPath) {
  WORD type = 0;
  DM_SIZE_WORD size = 0;
  DM_VALUE_WORD offset = 0;
  WORD block = 0;
  // This call confirms that the setting is readable and holds text; the characters themselves come
  // from the field that DMX_Locate finds.
  if (dma_GetValue(wSetting, pContext->pSettings, pContext->pPrinterSettings, &type, &size, &offset, &block) !=
          DMA_OK ||
      type != DMA_TYPE_TEXT)
    return false;
  const DmaIdEntry* row = nullptr;
  BYTE* field = nullptr;
  if (!DMX_Locate(pContext, wSetting, &row, &field)) return false;
  const DWORD units = DMX_TextUnits(field, row->dwCapacity);
  std::memset(pPath, 0, sizeof(*pPath));
  for (DWORD i = 0; i < units && i < kPathChars; ++i) {
    pPath->text[i] = static_cast<DM_TCHAR>(LE_ReadBytes(field + sizeof(DM_TCHAR) * i, sizeof(DM_TCHAR)));
  }
  return true;
}

HANDLE OpenPath(const BlobPath& path, DWORD dwAccess, DWORD dwShare, DWORD dwDisposition) {
#ifdef KEST_DM_ANSI
  return CreateFileA(path.text, dwAccess, dwShare, nullptr, dwDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
#else
  return CreateFileW(path.text, dwAccess, dwShare, nullptr, dwDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
#endif
}

// A short write counts as a failure even when WriteFile reports success.
bool WriteAll(HANDLE hFile, const BYTE* pData, DWORD cbData) {
  DWORD written = 0;
  return WriteFile(hFile, pData, cbData, &written, nullptr) && written == cbData;
}

// Reads a whole file into zero-filled global memory. -13 when it cannot be
// opened, -15 when its size, the memory or the read fails.
INT ReadWholeFile(const BlobPath& path, HGLOBAL* phMemory, DWORD* pcbFile) {
  HANDLE file = OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING);
  if (file == INVALID_HANDLE_VALUE) return DMA_RESULT_CREATE;
  INT result = DMA_RESULT_READ;
  DWORD high = 0;
  const DWORD size = GetFileSize(file, &high);
  // A nonzero high part means 4 GB or more, which the 32-bit sizes used here cannot express.
  if (size != INVALID_FILE_SIZE && high == 0) {
    // An empty file still gets 1 byte, so it is not mistaken for a failed allocation. GPTR memory
    // is fixed, so the handle can be used as a pointer.
    HGLOBAL memory = GlobalAlloc(GPTR, size > 0 ? size : 1);
    DWORD read = 0;
    // On success the caller owns the memory and must release it with GlobalFree.
    if (memory != nullptr && ReadFile(file, memory, size, &read, nullptr) && read == size) {
      *phMemory = memory;
      *pcbFile = size;
      result = DMA_RESULT_OK;
    } else if (memory != nullptr) {
      GlobalFree(memory);
    }
  }
  CloseHandle(file);
  return result;
}

}  // namespace

EXTERN_C INT WINAPI DMA_ExtractDocProp(DmaContext* pContext, const DmaBlobBuffers* pBuffers) {
  if (pContext == nullptr || pBuffers == nullptr || pBuffers->pDevice == nullptr || pBuffers->pTmbInfo == nullptr)
    return DMA_RESULT_FAILED;
  BlobPath path;
  if (!ReadPath(pContext, kExchangeFileSetting, &path)) return DMA_RESULT_FAILED;
  if (path.text[0] == 0) return DMA_RESULT_OK;
  // CREATE_ALWAYS empties an existing file, and the share mode of 0 keeps others from opening it
  // during the writes.
  HANDLE file = OpenPath(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return DMA_RESULT_CREATE;
  // The order in the file must match the one DMX_SplitDocProp walks.
  const BYTE* blocks[3] = {pBuffers->pDevice, pBuffers->pTmbInfo, pBuffers->pThird};
  const DWORD lengths[3] = {pBuffers->cbDevice, pBuffers->cbTmbInfo, pBuffers->cbThird};
  for (int i = 0; i < 3; ++i) {
    // The third block may be missing; a skipped block leaves no mark in the file.
    if (blocks[i] == nullptr || lengths[i] == 0) continue;
    if (!WriteAll(file, blocks[i], lengths[i])) {
      CloseHandle(file);
      // The file stays on disk with whatever was written before the failure.
      return DMA_RESULT_WRITE;
    }
  }
  CloseHandle(file);
  return DMA_RESULT_OK;
}

EXTERN_C INT WINAPI DMA_ExtractOneTime(DmaContext* pContext, const DmaBlobBuffers* pBuffers) {
  if (pContext == nullptr || pBuffers == nullptr || pBuffers->pThird == nullptr) return DMA_RESULT_FAILED;
  BlobPath path;
  if (!ReadPath(pContext, kOneTimeFileSetting, &path)) return DMA_RESULT_FAILED;
  if (path.text[0] == 0) return DMA_RESULT_OK;
  HANDLE file = OpenPath(path, GENERIC_WRITE, 0, CREATE_ALWAYS);
  if (file == INVALID_HANDLE_VALUE) return DMA_RESULT_CREATE_ONE_TIME;
  // A length of 0 is valid here and leaves an empty file.
  const bool written = pBuffers->cbThird == 0 || WriteAll(file, pBuffers->pThird, pBuffers->cbThird);
  CloseHandle(file);
  return written ? DMA_RESULT_OK : DMA_RESULT_WRITE_ONE_TIME;
}

EXTERN_C INT WINAPI DMA_ReplaceDocProp(DmaContext* pContext, DmaBlobBuffers* pBuffers) {
  if (pContext == nullptr || pBuffers == nullptr) return DMA_RESULT_FAILED;
  BlobPath path;
  if (!ReadPath(pContext, kExchangeFileSetting, &path)) return DMA_RESULT_FAILED;
  if (path.text[0] == 0) return DMA_RESULT_OK;
  HGLOBAL memory = nullptr;
  DWORD size = 0;
  const INT read = ReadWholeFile(path, &memory, &size);
  if (read != DMA_RESULT_OK) return read;
  const BYTE* file = static_cast<const BYTE*>(memory);
  DocPropBlocks blocks{};
  // Only lengths come back; each block starts where the one before it ends.
  INT result = DMX_SplitDocProp(file, size, &blocks);
  if (result == DMA_RESULT_OK) {
    // The device and TMB info buffers are required even when the file holds neither block; the
    // third only when there is a fax list.
    const bool fits = pBuffers->pDevice != nullptr && pBuffers->pTmbInfo != nullptr &&
                      pBuffers->cbDevice >= blocks.cbDevice && pBuffers->cbTmbInfo >= blocks.cbTmbInfo &&
                      (blocks.cbFaxList == 0 || (pBuffers->pThird != nullptr && pBuffers->cbThird >= blocks.cbFaxList));
    // All sizes are checked before anything is copied, so a short buffer changes no block. The
    // caller gets all three needed lengths and calls again, which reads the file anew.
    if (!fits) {
      pBuffers->cbDevice = blocks.cbDevice;
      pBuffers->cbTmbInfo = blocks.cbTmbInfo;
      pBuffers->cbThird = blocks.cbFaxList;
      result = DMA_RESULT_BUFFER;
    } else {
      std::memcpy(pBuffers->pDevice, file, blocks.cbDevice);
      std::memcpy(pBuffers->pTmbInfo, file + blocks.cbDevice, blocks.cbTmbInfo);
      if (blocks.cbFaxList != 0)
        std::memcpy(pBuffers->pThird, file + blocks.cbDevice + blocks.cbTmbInfo, blocks.cbFaxList);
    }
  }
  // Reached on success and on failure alike once the file has been read.
  GlobalFree(memory);
  return result;
}
