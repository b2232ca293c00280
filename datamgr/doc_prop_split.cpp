// The layout check of a settings exchange file read back from disk.
#include "doc_prop_split.h"

#include "dma_functions.h"
#include "le_bytes.h"
#include "stores/fax_list_layout.h"
#include "stores/settings_block_layout.h"

namespace {

// Compares a wide signature of 8 characters, terminator included.
bool HasWideSignature(const BYTE* p, const char (&signature)[8]) {
  // The array reference admits only literals of 7 characters plus terminator, and 16 bytes of the
  // block are compared.
  for (DWORD i = 0; i < 8; ++i) {
    if (LE_ReadWord(p + 2 * i) != static_cast<BYTE>(signature[i])) return false;
  }
  return true;
}

}  // namespace

// Walks the blocks in file order. A remainder too short for the next header ends the walk with
// success, so missing later blocks have length 0 and stray bytes are ignored.
INT DMX_SplitDocProp(const BYTE* pFile, DWORD cbFile, DocPropBlocks* pBlocks) {
  *pBlocks = DocPropBlocks{};
  // A file shorter than a device header holds no block at all.
  if (cbFile < PRND_DEVICE_HEADER_SIZE) return DMA_RESULT_OK;
  if (!HasWideSignature(pFile, "NDEV001") ||
      LE_ReadDword(pFile + offsetof(DeviceBlockHeader, dwVersion)) != PRND_BLOCK_VERSION)
    return DMA_RESULT_LAYOUT;
  const DWORD deviceLength = LE_ReadDword(pFile + offsetof(DeviceBlockHeader, dwLength));
  // The length is compared with what remains rather than added first, so 0xFFFFFFFF cannot wrap
  // past the check.
  if (deviceLength > cbFile - PRND_DEVICE_HEADER_SIZE) return DMA_RESULT_LAYOUT;
  pBlocks->cbDevice = PRND_DEVICE_HEADER_SIZE + deviceLength;

  const BYTE* cursor = pFile + pBlocks->cbDevice;
  DWORD rest = cbFile - pBlocks->cbDevice;
  if (rest < PRND_TMB_HEADER_SIZE) return DMA_RESULT_OK;
  const DWORD tmbLength = LE_ReadDword(cursor + offsetof(TmbInfoBlock, dwLength));
  // The length is read before the signature is checked, which is possible because the remainder
  // holds a full header.
  if (!HasWideSignature(cursor, "TMBINFO") || tmbLength > rest - PRND_TMB_HEADER_SIZE) return DMA_RESULT_LAYOUT;
  pBlocks->cbTmbInfo = PRND_TMB_HEADER_SIZE + tmbLength;

  cursor += pBlocks->cbTmbInfo;
  rest -= pBlocks->cbTmbInfo;
  if (rest < FAXR_HEADER_SIZE) return DMA_RESULT_OK;
  const DWORD count = FAXR_ListCount(cursor);
  // Dividing avoids an overflow of count times entry size: room for two and a half entries admits
  // a count of 2 but not 3.
  if (!FAXR_HasListSignature(cursor) || count > (rest - FAXR_HEADER_SIZE) / FAXR_ENTRY_SIZE)
    return DMA_RESULT_LAYOUT;
  pBlocks->cbFaxList = FAXR_ListSize(count);
  return DMA_RESULT_OK;
}
