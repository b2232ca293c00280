/*
 * Sends a page matrix either to the output or into the page record, depending on the recording
 * state. RJOB_ApplyPageCtm makes that choice and ignores calls outside an open page.
 * RJOB_SetPageCtmNow tests neither condition, so it writes even while matrices are being captured.
 */
#include "job/page_ctm.h"

#include <cstring>

#include "device_record.h"
#include "output/page_store.h"
#include "pclxl/xl_page_transform.h"

namespace {

constexpr DWORD kPageCtmJobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
constexpr DWORD kPageCtmCapture = RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_MATRIX;

}  // namespace

INT RJOB_IsCapturingMatrix(const DeviceRecord* pdev) {
  return pdev != nullptr && (pdev->jobState.recordingState & kPageCtmCapture) == kPageCtmCapture ? 1 : 0;
}

INT RJOB_ApplyPageCtm(DeviceRecord* pdev, const FLOAT* matrix) {
  if (pdev == nullptr || matrix == nullptr) return -1;
  // Tested before the transform pointer, so a call outside a page succeeds even without a
  // transform.
  if ((pdev->jobState.jobFlags & kPageCtmJobFlags) != kPageCtmJobFlags) return 0;
  if (pdev->pageTransform == nullptr) return -1;
  if (!RJOB_IsCapturingMatrix(pdev)) return XL_SetPageCtm(pdev->pageTransform, matrix);
  // The record holds the six floats little-endian, as the replay reads them.
  BYTE bytes[RJOB_PAGE_CTM_BYTES];
  for (int i = 0; i < 6; ++i) {
    DWORD bits = 0;
    std::memcpy(&bits, &matrix[i], sizeof bits);
    // Lowest byte first: 1.0 has the bits 0x3F800000 and is stored as 00 00 80 3F.
    for (int b = 0; b < 4; ++b) bytes[i * 4 + b] = static_cast<BYTE>(bits >> (8 * b));
  }
  const INT stored = OUT_WriteStoredRecord(pdev->outputChannel, RJOB_RECORD_PAGE_CTM, RJOB_PAGE_CTM_BYTES, bytes);
  return stored | XL_RecordPageCtm(pdev->pageTransform, matrix);
}

INT RJOB_SetPageCtmNow(DeviceRecord* pdev, const FLOAT* matrix) {
  if (pdev == nullptr || matrix == nullptr || pdev->pageTransform == nullptr) return -1;
  return XL_SetPageCtm(pdev->pageTransform, matrix);
}
