// DrvResetPDEV: a running document moves from the old device record to the
// new one (the engine disables the old record afterwards), so every block the
// job owns ends up held by exactly one record.
#include <cstring>
#include <utility>

#include "entry/driver_entry.h"
#include "item_values.h"
#include "job/job_state.h"
#include "pclxl/xl_state_cache.h"
#include "trace_log.h"

namespace {

constexpr WORD kResetOutputSize = 262;
constexpr WORD kResetOutputAsDocument = 267;
constexpr WORD kResetKeepDuplex = 1350;
constexpr WORD kResetDuplex = 16;
// What a reset inside a begun job takes from the new device mode:
// orientation, paper size, length and width, form name, paper source.
constexpr WORD kResetPageSettings[] = {7, 8, 9, 10, 19, 13};
// The document flags a continued document carries over.
constexpr DWORD kResetCarriedDocFlags = 0x1094104;

// Hands a pointer the job owns to the new record; the old one forgets it.
template <class T>
void ResetHandOver(T*& newSlot, T*& oldSlot) {
  newSlot = oldSlot;
  oldSlot = nullptr;
}

// The job state and the blocks of a running document go to the new record.
void ResetMoveJobState(DeviceRecord* oldPdev, DeviceRecord* newPdev) {
  newPdev->jobSettings = oldPdev->jobSettings;
  newPdev->layout = oldPdev->layout;
  newPdev->jobState = oldPdev->jobState;
  newPdev->features = oldPdev->features;
  std::memcpy(newPdev->paperTrailer, oldPdev->paperTrailer, sizeof newPdev->paperTrailer);
  newPdev->faxValue = oldPdev->faxValue;
  newPdev->faxOptions = oldPdev->faxOptions;
  newPdev->jobValue = oldPdev->jobValue;
  newPdev->jobId = oldPdev->jobId;
  newPdev->ownerContext = oldPdev->ownerContext;
  newPdev->featureBlockLength = oldPdev->featureBlockLength;
  newPdev->paperBlockLength = oldPdev->paperBlockLength;
  std::memcpy(newPdev->outputTempName, oldPdev->outputTempName, sizeof newPdev->outputTempName);
  ResetHandOver(newPdev->outputChannel, oldPdev->outputChannel);
  ResetHandOver(newPdev->pageTransform, oldPdev->pageTransform);
  ResetHandOver(newPdev->annotation, oldPdev->annotation);
  ResetHandOver(newPdev->featureBlock, oldPdev->featureBlock);
  ResetHandOver(newPdev->paperBlock, oldPdev->paperBlock);
  ResetHandOver(newPdev->faxData, oldPdev->faxData);
  ResetHandOver(newPdev->colorObject, oldPdev->colorObject);
  ResetHandOver(newPdev->colorDetect, oldPdev->colorDetect);
  ResetHandOver(newPdev->imageQueue, oldPdev->imageQueue);
  ResetHandOver(newPdev->imageTempFile, oldPdev->imageTempFile);
  ResetHandOver(newPdev->rotateBuffer, oldPdev->rotateBuffer);
  ResetHandOver(newPdev->jobHeaders, oldPdev->jobHeaders);
  ResetHandOver(newPdev->jobBlock, oldPdev->jobBlock);
  ResetHandOver(newPdev->jobInfo, oldPdev->jobInfo);
  oldPdev->featureBlockLength = 0;
  oldPdev->paperBlockLength = 0;
}

// Inside a begun job the page keeps the job's settings; only the paper, its
// orientation and source (and, where the job allows it, the duplex) come
// from the new device mode. 0 or -1.
INT ResetKeepJobSettings(DeviceRecord* oldPdev, DeviceRecord* newPdev) {
  BYTE requested[PDEV_SETTINGS_BUFFER_SIZE];
  std::memcpy(requested, newPdev->settings, sizeof requested);
  std::memcpy(newPdev->settings, oldPdev->settings, sizeof newPdev->settings);
  INT result = 0;
  for (WORD id : kResetPageSettings) result |= PDEV_CopySetting(newPdev, requested, newPdev->printerSettings, id);
  if (PDEV_GetSettingInt(oldPdev, kResetKeepDuplex) != 0)
    result |= PDEV_CopySetting(newPdev, requested, newPdev->printerSettings, kResetDuplex);
  // The job prints on the paper it began with unless it follows the document.
  // The records trade output papers, so each still releases what it holds.
  if (PDEV_GetSettingShort(oldPdev, kResetOutputSize) != kResetOutputAsDocument)
    std::swap(newPdev->outputPaper, oldPdev->outputPaper);
  return result;
}

}  // namespace

BOOL PDEV_Reset(DeviceRecord* oldPdev, DeviceRecord* newPdev) {
  if (!PDEV_IsValid(oldPdev) || !PDEV_IsValid(newPdev) || !XL_MoveStateToNewPdev(oldPdev, newPdev)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((oldPdev->documentFlags & PDEV_DOC_STARTED) != 0 || oldPdev->uiStartedDoc != 0) {
    const bool begun = RJOB_IsJobBegun(oldPdev) != 0;
    ResetMoveJobState(oldPdev, newPdev);
    if (begun) {
      if (ResetKeepJobSettings(oldPdev, newPdev) != 0) return FALSE;
    } else {
      if (!ITEM_CopyExtensionBlock(newPdev->settings, oldPdev->settings)) return FALSE;
      if (newPdev->faxDevice != 0 && RJOB_CopyFaxSettings(newPdev, oldPdev) != 0) return FALSE;
    }
    newPdev->documentFlags |= PDEV_DOC_CONTINUED | (oldPdev->documentFlags & kResetCarriedDocFlags);
    if (RJOB_MarkLayoutStale(newPdev, oldPdev) != 0) return FALSE;
    newPdev->uiStartedDoc = oldPdev->uiStartedDoc;
  }
  std::memcpy(newPdev->savedSettings, oldPdev->savedSettings, sizeof newPdev->savedSettings);
  TRACE_DumpItems(TRACE_CAT_RESET_PDEV, TEXT("<OLD DEVMODE>"), oldPdev->settings, oldPdev->printerSettings);
  TRACE_DumpItems(TRACE_CAT_RESET_PDEV, TEXT("<NEW DEVMODE>"), newPdev->settings, newPdev->printerSettings);
  return TRUE;
}
