// The private escapes that move settings and document state between the two
// drivers: the settings buffer both ways, the printer settings, the header
// mode, the page index, the document's begin, name and state, the form
// target, the job details, the settings-transfer bracket and the unit system.
#include "entry/escape.h"

#include <cstring>

#include "le_bytes.h"
#include "model_db/model_db.h"
#include "paper/paper_setup.h"
#include "utilities.h"

namespace {

// Capability mask that makes the user's locale decide the unit system.
constexpr DWORD kEscLocaleUnitsCapability = 0x400000;

}  // namespace

INT ESC_GetSettings(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut != PDEV_SETTINGS_BUFFER_SIZE) return -1;
  std::memcpy(pvOut, pdev->settings, PDEV_SETTINGS_BUFFER_SIZE);
  return 1;
}

INT ESC_SetSettings(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr || cjIn != PDEV_SETTINGS_BUFFER_SIZE) return -1;
  std::memcpy(pdev->settings, pvIn, PDEV_SETTINGS_BUFFER_SIZE);
  return 1;
}

INT ESC_SetPrinterSettings(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr || cjIn != PDEV_PRINTER_SETTINGS_SIZE) return -1;
  if (pdev->printerSettings == nullptr) {
    pdev->printerSettings = HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, PDEV_PRINTER_SETTINGS_SIZE);
    if (pdev->printerSettings == nullptr) return -1;
  }
  std::memcpy(pdev->printerSettings, pvIn, PDEV_PRINTER_SETTINGS_SIZE);
  return 1;
}

INT ESC_QueryHeaderMode(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut < sizeof(DWORD)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LE_WriteDword(static_cast<BYTE*>(pvOut), pdev->faxDevice != 0 ? 1 : 0);
  return 1;
}

INT ESC_GetPageIndex(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut < sizeof(DWORD)) return -1;
  LE_WriteDword(static_cast<BYTE*>(pvOut), pdev->jobState.physicalPageCount);
  return 1;
}

INT ESC_BeginDocument(DeviceRecord* pdev) {
  pdev->uiStartedDoc = 1;
  return 1;
}

INT ESC_SettingsTransfer(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != sizeof(WORD)) return 1;
  BYTE& flags = pdev->jobSettings.transferFlags[0];
  const WORD step = LE_ReadWord(static_cast<const BYTE*>(pvIn));
  if (step == 0) {
    // A push that reaches a renderer without its document set up, or whose
    // PCL XL job has begun, is answered but not taken.
    const DWORD jobFlags = pdev->jobState.jobFlags;
    if ((jobFlags & RJOB_FLAG_DOC_SET_UP) == 0 || (jobFlags & RJOB_FLAG_JOB_BEGUN) != 0)
      flags |= ESC_TRANSFER_IGNORE;
  } else if (step == 1) {
    flags &= static_cast<BYTE>(~ESC_TRANSFER_IGNORE);
  }
  return 1;
}

INT ESC_SetDocumentName(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (ESC_IsTransferIgnored(pdev)) return 1;
  if (pvIn == nullptr || cjIn < sizeof(WCHAR)) return -1;
  const BYTE* bytes = static_cast<const BYTE*>(pvIn);
  const ULONG offered = cjIn / sizeof(WCHAR);
  WCHAR* name = pdev->jobSettings.documentName;
  ULONG i = 0;
  for (; i < offered && i < static_cast<ULONG>(RJOB_NAME_CHARS - 1); ++i) {
    const WCHAR c = static_cast<WCHAR>(LE_ReadWord(bytes + i * sizeof(WCHAR)));
    if (c == 0) break;
    name[i] = c;
  }
  name[i] = 0;
  return 1;
}

INT ESC_QueryDocumentState(DeviceRecord* pdev, ULONG cjOut, void* pvOut) {
  if (pvOut == nullptr || cjOut != sizeof(DWORD)) return -1;
  const bool setUp = (pdev->jobState.jobFlags & RJOB_FLAG_DOC_SET_UP) != 0;
  BYTE* out = static_cast<BYTE*>(pvOut);
  if (pdev->uiStartedDoc != 0) {
    LE_WriteDword(out, setUp ? 0 : 1);
    return 1;
  }
  LE_WriteDword(out, setUp ? 1 : 0);
  return setUp ? 1 : -1;
}

INT ESC_SetFormTarget(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != sizeof(DWORD)) return -1;
  pdev->jobSettings.formDataValue = LE_ReadDword(static_cast<const BYTE*>(pvIn));
  return 1;
}

INT ESC_SetJobDetails(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != PDEV_JOB_DETAILS_SIZE) return -1;
  std::memcpy(pdev->jobDetails, pvIn, PDEV_JOB_DETAILS_SIZE);
  return 1;
}

INT ESC_SetUnitSystem(DeviceRecord* pdev, ULONG cjIn, const void* pvIn) {
  if (pvIn == nullptr || cjIn != sizeof(WORD)) return -1;
  const WORD received = *static_cast<const BYTE*>(pvIn);
  const WORD own = UTIL_GetLocaleUnitSystem(DDD_HasCapability(pdev->mainDatabase, kEscLocaleUnitsCapability));
  if (received != UTIL_UNITS_INCH && received != UTIL_UNITS_METRIC) return 1;
  UTIL_SetUnitSystem(received);
  // The model's default paper may differ between the two unit systems.
  if (pdev->outputPaper.kind == PDEV_PAPER_DEFAULT && own != received &&
      !PAPER_SetupDefaultPaper(pdev, &pdev->outputPaper))
    return -1;
  return 1;
}
