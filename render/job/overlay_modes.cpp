// The overlay drawing modes of the running job.
#include "job/overlay_modes.h"

#include "device_record.h"

namespace {

bool OverlayHasWatermark(const DeviceRecord* pdev) {
  return pdev->jobSettings.watermarkUnclipped != 0 || pdev->jobSettings.watermarkClipped != 0;
}

}  // namespace

INT RJOB_IsOverlayDrawing(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  // Watermark mode takes precedence: if it is on but the job has no watermark, the answer is 0
  // even with annotation mode set.
  if (pdev->jobState.watermarkMode != 0) return OverlayHasWatermark(pdev) ? 1 : 0;
  return pdev->jobState.annotationMode != 0 ? 1 : 0;
}

INT RJOB_IsOverlayUnclipped(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  if (pdev->jobState.watermarkMode == 0) return pdev->jobState.annotationMode != 0 ? 1 : 0;
  if (!OverlayHasWatermark(pdev)) return 0;
  // With both modes on, the annotation decides, so even a job with only a clipped watermark
  // answers 1 here.
  if (pdev->jobState.annotationMode != 0) return 1;
  return pdev->jobSettings.watermarkUnclipped != 0 ? 1 : 0;
}

LONG RJOB_GetWatermarkOverlayMode(const DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->jobState.watermarkMode == 0 || !OverlayHasWatermark(pdev)) return 0;
  return pdev->jobSettings.watermarkTreatment2;
}

INT RJOB_SetOverlayModes(DeviceRecord* pdev, INT watermarkOn, INT annotationOn) {
  constexpr DWORD kOverlayPageOpen = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
  // All three flags are required, and a refusal leaves both modes untouched.
  if (pdev == nullptr || (pdev->jobState.jobFlags & kOverlayPageOpen) != kOverlayPageOpen) return -1;
  INT result = 0;
  if (watermarkOn != 0) {
    pdev->jobState.watermarkMode = 1;
    // The failure does not return early, because the annotation mode below must still be stored.
    // The watermark mode stays 1, yet the queries above answer 0 while the job has no watermark.
    if (!OverlayHasWatermark(pdev)) result = -1;
  } else {
    pdev->jobState.watermarkMode = 0;
  }
  pdev->jobState.annotationMode = annotationOn != 0 ? 1 : 0;
  return result;
}

INT RJOB_SetPageColorMode(DeviceRecord* pdev, LONG code) {
  if (pdev == nullptr || code < RJOB_PAGE_COLOR_AUTO || code > RJOB_PAGE_COLOR_UNSTATED) return -1;
  pdev->jobState.pageColorMode = code;
  return 0;
}
