// The feature escapes' setting overrides.
#include "job/feature_overrides.h"

#include "device_record.h"
#include "dma_api.h"

namespace {

// The settings of FeatureRecord::overrides and ::savedValues, in their order.
constexpr WORD kFeatSettings[7] = {295, 264, 294, 321, 296, 16, 270};
// The first six settings can carry an override. Index 6, setting 270, has none: it is saved apart
// and forced to 0 by the page-group mode.
constexpr int kFeatOverrides = 6;
constexpr int kFeatColorMode = 6;
// The order the overrides are written in: duplex first.
constexpr int kFeatWriteOrder[kFeatOverrides] = {5, 0, 1, 2, 3, 4};

}  // namespace

INT FEAT_RestoreOverrides(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  FeatureRecord& features = pdev->features;
  if (features.saved == 0) return 0;
  INT result = 0;
  for (int i = 0; i < 7; ++i) {
    // A failed write does not stop the loop, so the remaining settings still get their saved
    // values back.
    if (PDEV_SetSettingNumber(pdev, kFeatSettings[i], features.savedValues[i]) != DMA_OK) result = -1;
  }
  // Cleared even after a failure, so a second call does nothing.
  features.saved = 0;
  return result;
}

INT FEAT_ApplyOverrides(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // Without this, a second call would save the overridden values as if they were the originals,
  // and those would be lost.
  INT result = FEAT_RestoreOverrides(pdev);
  FeatureRecord& features = pdev->features;
  for (int i : kFeatWriteOrder) {
    features.savedValues[i] = PDEV_GetSettingShort(pdev, kFeatSettings[i]);
    // Zero is a real override; only negative values mean unset.
    if (features.overrides[i] >= 0 && PDEV_SetSettingNumber(pdev, kFeatSettings[i], features.overrides[i]) != DMA_OK)
      result = -1;
  }
  features.savedValues[kFeatColorMode] = PDEV_GetSettingShort(pdev, kFeatSettings[kFeatColorMode]);
  if (features.pageGroupMode != 0 && PDEV_SetSettingNumber(pdev, kFeatSettings[kFeatColorMode], 0) != DMA_OK)
    result = -1;
  // Set even when a write failed, so that the overrides already written can be undone.
  features.saved = 1;
  return result;
}

void FEAT_ClearOverrides(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  for (SHORT& value : pdev->features.overrides) value = -1;
}
