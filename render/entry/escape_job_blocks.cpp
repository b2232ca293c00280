// The escapes that hand the renderer blocks it keeps for the job (pre-built
// headers, paper block and its key, job-owner table, feature block) and the
// feature state that travels between device contexts.
#include "entry/escape.h"

#include <cstring>

#include "job/job_header_table.h"
#include "le_bytes.h"

namespace {

// Keeps caller-supplied blocks in the device record as global-heap copies that the record owns,
// and moves the feature state in and out as a fixed-size record. The block setters copy the input,
// free the block held before and store the new pointer. The paper and feature blocks also carry a
// length, which must change together with the pointer, because reading the feature block back
// sizes its copy by that length.
constexpr WORD kBlocksFeatureLengthQuery = 0;
constexpr WORD kBlocksFeatureCopyQuery = 1;

// A global copy of `length` bytes of `data` (at least one byte is allocated,
// so an empty block is a block); null without memory.
LPVOID BlocksCopy(const void* data, SIZE_T length) {
  LPVOID copy = GlobalAlloc(GPTR, length != 0 ? length : 1);
  if (copy != nullptr && length != 0) std::memcpy(copy, data, length);
  return copy;
}

// Takes the address of the field so that it can null it after the free; releasing the same field
// twice is then harmless.
void BlocksRelease(LPVOID* block) {
  if (*block != nullptr) GlobalFree(*block);
  *block = nullptr;
}

}  // namespace

INT ESC_SetJobHeaders(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr || !RJOB_CheckJobHeaderTable(static_cast<const BYTE*>(pvIn), cjIn)) return -1;
  // The copy is made before the old headers are released, so a failed allocation leaves the
  // earlier table in place.
  LPVOID copy = BlocksCopy(pvIn, cjIn);
  if (copy == nullptr) return -1;
  BlocksRelease(&pdev->jobHeaders);
  pdev->jobHeaders = copy;
  return 1;
}

INT ESC_ReplaceFeatureBlock(DeviceRecord* pdev, DWORD length, const void* data) {
  // Here the old block goes first: if the allocation fails, the record ends with no block and
  // length 0, not with the previous block.
  BlocksRelease(&pdev->featureBlock);
  pdev->featureBlockLength = 0;
  pdev->featureBlock = BlocksCopy(data, length);
  if (pdev->featureBlock == nullptr) return -1;
  pdev->featureBlockLength = length;
  return 1;
}

INT ESC_KeepBlock(DeviceRecord* pdev, ULONG iEsc, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  // A null input counts as an empty block whatever length came with it, so BlocksCopy never reads
  // the pointer.
  if (pvIn == nullptr) cjIn = 0;
  if (iEsc == DRVESC_SET_FEATURE_BLOCK) return ESC_ReplaceFeatureBlock(pdev, cjIn, pvIn);
  LPVOID copy = BlocksCopy(pvIn, cjIn);
  if (copy == nullptr) return -1;
  if (iEsc == DRVESC_SET_PAPER_BLOCK) {
    BlocksRelease(&pdev->paperBlock);
    pdev->paperBlock = copy;
    pdev->paperBlockLength = cjIn;
  } else {
    // Every escape other than the feature and paper ones ends here; no length is kept with this
    // table.
    BlocksRelease(&pdev->ownerTable);
    pdev->ownerTable = copy;
  }
  return 1;
}

INT ESC_SetPaperBlockKey(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  // The exact size match means the copy fills the whole key, so no bytes of an earlier key remain.
  if (pvIn == nullptr || cjIn != sizeof pdev->jobSettings.paperBlockKey) return -1;
  std::memcpy(pdev->jobSettings.paperBlockKey, pvIn, sizeof pdev->jobSettings.paperBlockKey);
  return 1;
}

INT ESC_GetFeatureBlock(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut) {
  if (pvIn == nullptr || cjIn != sizeof(WORD)) return -1;
  const WORD query = LE_ReadWord(static_cast<const BYTE*>(pvIn));
  // Reading takes two calls: for a 300-byte block query 0 answers 300, and query 1 then needs an
  // output of exactly 300 bytes.
  if (query == kBlocksFeatureLengthQuery) {
    if (pvOut == nullptr || cjOut != sizeof(DWORD)) return -1;
    LE_WriteDword(static_cast<BYTE*>(pvOut), pdev->featureBlock != nullptr ? pdev->featureBlockLength : 0);
    return 1;
  }
  if (query != kBlocksFeatureCopyQuery || pdev->featureBlock == nullptr || cjOut != pdev->featureBlockLength)
    return -1;
  if (cjOut != 0) std::memcpy(pvOut, pdev->featureBlock, cjOut);
  return 1;
}

INT ESC_GetFeatureState(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut != sizeof(EscFeatureState)) return -1;
  BYTE* out = static_cast<BYTE*>(pvOut);
  // Zeroing first gives a defined value to any bytes of the record that the field writes below do
  // not cover.
  std::memset(out, 0, sizeof(EscFeatureState));
  LE_WriteDword(out + offsetof(EscFeatureState, enabled), pdev->features.enabled);
  LE_WriteDword(out + offsetof(EscFeatureState, pageGroupMode), pdev->features.pageGroupMode);
  LE_WriteWord(out + offsetof(EscFeatureState, pageGroupValue), pdev->features.pageGroupValue);
  return 1;
}

INT ESC_SetFeatureState(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != sizeof(EscFeatureState)) return -1;
  const BYTE* in = static_cast<const BYTE*>(pvIn);
  pdev->features.enabled = LE_ReadDword(in + offsetof(EscFeatureState, enabled));
  pdev->features.pageGroupMode = LE_ReadDword(in + offsetof(EscFeatureState, pageGroupMode));
  pdev->features.pageGroupValue = LE_ReadWord(in + offsetof(EscFeatureState, pageGroupValue));
  return 1;
}
