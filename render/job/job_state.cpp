// The job state operations of enable and reset.
#include "job/job_state.h"

#include "device_record.h"
#include "model_db/model_db.h"

namespace {

constexpr WORD kJobSetPclXlVersion = 8205;
constexpr WORD kJobSetUseVersion = 1332;
constexpr WORD kJobSetOptionFlag = 4103;
constexpr WORD kJobPropertyColor = 5;
constexpr DWORD kJobColorDevice = 2;
constexpr DWORD kJobPropertyUnreadable = 255;

// The fax settings a continued document keeps: file paths, cover sheet and
// recipients.
constexpr WORD kJobFaxSettings[] = {374, 375, 376, 377, 379, 380, 381};

}  // namespace

// The cast makes a negative setting a huge unsigned number, so it ends at the highest version,
// while zero ends at the lowest. 0x02005000 lies between the two limits and passes unchanged.
DWORD RJOB_GetPclXlVersion(DeviceRecord* pdev) {
  const DWORD version = static_cast<DWORD>(PDEV_GetSettingInt(pdev, kJobSetPclXlVersion));
  if (version > RJOB_PCLXL_VERSION_HIGHEST) return RJOB_PCLXL_VERSION_HIGHEST;
  if (version < RJOB_PCLXL_VERSION_LOWEST) return RJOB_PCLXL_VERSION_LOWEST;
  return version;
}

INT RJOB_IsJobBegun(const DeviceRecord* pdev) {
  if (pdev == nullptr) return 0;
  // Both bits must be present, so comparing with the whole mask matters: a non-zero test would
  // accept a document that is set up but whose job has not begun.
  const DWORD begun = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
  return (pdev->jobState.jobFlags & begun) == begun ? 1 : 0;
}

INT RJOB_MarkLayoutStale(DeviceRecord* newPdev, const DeviceRecord* oldPdev) {
  if (newPdev == nullptr || oldPdev == nullptr) return -1;
  // Only the new record is tested for an open logical page; one still open on the old record does
  // not stop the mark.
  if ((newPdev->jobState.jobFlags & RJOB_FLAG_ABORTED) || (oldPdev->jobState.jobFlags & RJOB_FLAG_ABORTED) ||
      (newPdev->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE))
    return -1;
  newPdev->jobState.jobFlags |= RJOB_FLAG_LAYOUT_STALE;
  return 0;
}

INT RJOB_InitFeatureRecord(DeviceRecord* pdev) {
  if (pdev == nullptr) return -1;
  // The property is read before the first write, so the failure return leaves the feature record
  // as it was.
  const DWORD color = DDD_GetPropertyValue(pdev->mainDatabase, kJobPropertyColor, 1, 0);
  if (color == kJobPropertyUnreadable) return -1;
  FeatureRecord& features = pdev->features;
  features.protocolVersion =
      PDEV_GetSettingInt(pdev, kJobSetUseVersion) != 0 ? RJOB_GetPclXlVersion(pdev) : RJOB_PCLXL_VERSION_LOWEST;
  features.optionFlag = PDEV_GetSettingInt(pdev, kJobSetOptionFlag) != 0 ? 1 : 0;
  features.deviceFlag = color == kJobColorDevice ? 1 : 0;
  return 0;
}

INT RJOB_CopyFaxSettings(DeviceRecord* newPdev, DeviceRecord* oldPdev) {
  if (newPdev == nullptr || oldPdev == nullptr) return -1;
  INT result = 0;
  // A failed copy does not end the loop: the remaining settings are still tried, and the OR keeps
  // the failure. After an error the new record may therefore hold some of the settings.
  for (WORD id : kJobFaxSettings) result |= PDEV_CopySetting(newPdev, oldPdev->settings, oldPdev->printerSettings, id);
  return result;
}
