// The overlay drawing mode of the running job.
#include "job/overlay_modes.h"

#include "device_record.h"

INT RJOB_IsOverlayDrawing(const DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return 0;
  }
  if (pdev->jobState.watermarkMode != 0) {
    return pdev->jobSettings.watermarkUnclipped != 0 || pdev->jobSettings.watermarkClipped != 0 ? 1 : 0;
  }
  return pdev->jobState.annotationMode != 0 ? 1 : 0;
}

LONG RJOB_GetWatermarkOverlayMode(const DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->jobState.watermarkMode == 0 ||
      (pdev->jobSettings.watermarkUnclipped == 0 && pdev->jobSettings.watermarkClipped == 0)) {
    return 0;
  }
  return pdev->jobSettings.watermarkTreatment2;
}
