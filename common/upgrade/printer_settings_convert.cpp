// Turning a stored PrinterSettings record into the current layout: the
// decision between copy, migration and defaults, the migration with its
// version fix-ups, and the first step that lifts a record older than 0x5000
// into the 0x5000 layout. Every value goes through the data-manager client;
// only the old custom papers of the oldest layouts are read from raw offsets,
// all of them inside the 5,312 bytes the caller guarantees.
#include <windows.h>

#include <cstring>

#include "config_file.h"
#include "dm_client.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "model_db/model_queries.h"
#include "setting_names.h"
#include "settings_ids.h"
#include "upgrade/settings_upgrade.h"
#include "upgrade/upgrade_internal.h"

namespace {

// Settings the migration and the first step read or write.
enum : WORD {
  kUpgOptionA = 4097,          // steers 4362
  kUpgOptionB = 4101,          // steers 4359
  kUpgOptionStepped = 4103,    // set from the model's option word for the oldest layout
  kUpgOptionC = 4104,          // with 4117, the option of 4355
  kUpgOptionD = 4105,          // 4105-4107 steer 4357
  kUpgOptionE = 4106,
  kUpgOptionF = 4107,
  kUpgOptionG = 4117,
  kUpgResetOption = 4129,      // always back to its default
  kUpgOptionFeature = 4355,    // a byte: the value of an option of its feature
  kUpgClass30Choice = 4357,    // a byte, class 0x30 only
  kUpgFinisherKind = 4359,     // a byte by model class
  kUpgOptionFollower = 4362,   // a byte following 4097
  kUpgZeroReset = 4364,        // 0 goes back to its default in 0x5002 records
  kUpgFinishingSwitch = 4365,  // steers 8205 for class 0x10
  kUpgAccountKind = 5127,
  kUpgResetChoice = 5153,      // always back to its default
  kUpgAccountMode = 5163,
  kUpgAccountFollower = 5178,
  kUpgModelCode = 5137,
  kUpgFormDefaults = 8206,
};

// Layout of the custom papers of the oldest records.
constexpr DWORD kUpgOldPaperBase = 1608;     // ten papers of 34 bytes (layouts 0x4006-0x4FFF)
constexpr DWORD kUpgOldPaperStride = 34;
constexpr DWORD kUpgOldPaperCount = 10;
constexpr DWORD kUpgOlderWidthBase = 896;    // five papers, fields apart (layouts up to 0x4005)
constexpr DWORD kUpgOlderLengthBase = 906;
constexpr DWORD kUpgOlderNameBase = 916;
constexpr DWORD kUpgOlderPaperCount = 5;
constexpr DWORD kUpgPaperNameBytes = 30;
static_assert(kUpgOldPaperBase + kUpgOldPaperStride * kUpgOldPaperCount <= DMA_PRINTER_SETTINGS_SIZE);
static_assert(kUpgOlderNameBase + kUpgPaperNameBytes * kUpgOlderPaperCount <= DMA_PRINTER_SETTINGS_SIZE);

constexpr WORD kUpgFirstStepVersion = 0x5000;

// Writes one custom paper slot from raw old bytes.
BOOL UpgPutOldPaper(LPVOID pTarget, DWORD dwSlot, const BYTE* pWidth, const BYTE* pLength, const BYTE* pName) {
  WCHAR name[kUpgPaperNameBytes / sizeof(WCHAR) + 1] = {};
  for (DWORD i = 0; i < kUpgPaperNameBytes / sizeof(WCHAR); ++i)
    name[i] = static_cast<WCHAR>(LE_ReadWord(pName + 2 * i));
  return UPG_SetNumber(pTarget, static_cast<WORD>(SETID_SLOT_WIDTH_FIRST + dwSlot), LE_ReadWord(pWidth)) &&
         UPG_SetNumber(pTarget, static_cast<WORD>(SETID_SLOT_LENGTH_FIRST + dwSlot), LE_ReadWord(pLength)) &&
         UPG_SetText(pTarget, static_cast<WORD>(SETID_SLOT_NAME_FIRST + dwSlot), name);
}

// The value of option n of the feature 4355 as a number; 0 without one.
DWORD UpgFeatureOptionValue(ModelContext* pContext, WORD wChoice) {
  OptionInfo* info = nullptr;
  WORD status = 0;
  if (!DDD_GetOption(pContext, kUpgOptionFeature, wChoice, &info, &status) || info == nullptr) return 0;
  LPCVOID value = nullptr;
  LPCWSTR name = nullptr;
  SHORT type = 0;
  const DddPictureCell* picture = nullptr;
  DWORD result = 0;
  if (DDD_GetOptionInfoFields(info, &value, &name, &type, &picture) && value != nullptr && info->cbValue > 0)
    result = static_cast<DWORD>(
        LE_ReadBytes(static_cast<const BYTE*>(value), info->cbValue < 4 ? info->cbValue : 4));
  DDD_FreeOptionInfo(&info);
  return result;
}

// 4359 by the current model class; FALSE for a class without a value.
BOOL UpgFinisherKindOfClass(WORD wClass, DWORD* pdwValue) {
  switch (wClass) {
    case 0x20:
      *pdwValue = 4;
      return TRUE;
    case 0x30:
    case 0x40:
    case 0xA0:
    case 0x110:
      *pdwValue = 1;
      return TRUE;
    case 0x190:
      *pdwValue = 2;
      return TRUE;
    default:
      return FALSE;
  }
}

// The version fix-ups of the migration, reading the stored record and writing
// the target. FALSE at the first failure.
BOOL UpgFixUpMigrated(ModelContext* pContext, LPVOID pStored, WORD v, const SettingsVersionInfo& current,
                      LPVOID pTarget) {
  const WORD modelClass = static_cast<WORD>(current.wModelCode & 0xFFF0);
  DWORD value = 0;
  if (v == 0x5002) {
    if (!UPG_GetNumber(pStored, kUpgZeroReset, &value)) return FALSE;
    if (value == 0 && !UPG_ResetItem(pContext, nullptr, pTarget, kUpgZeroReset)) return FALSE;
  }
  if (v < 0x5011) {
    if (!UPG_GetNumber(pStored, kUpgOptionB, &value)) return FALSE;
    if (value != 0) {
      DWORD kind = 0;
      if (!UpgFinisherKindOfClass(modelClass, &kind) || !UPG_SetNumber(pTarget, kUpgFinisherKind, kind))
        return FALSE;
    }
  }
  if (v <= 0x5004) {
    DWORD c = 0, g = 0;
    if (!UPG_GetNumber(pStored, kUpgOptionC, &c) || !UPG_GetNumber(pStored, kUpgOptionG, &g)) return FALSE;
    const WORD choice = static_cast<WORD>((c != 0 ? (current.wModelCode == 55 ? 1 : 2) : 1) + (g != 0 ? 1 : 0));
    if (!UPG_SetNumber(pTarget, kUpgOptionFeature, UpgFeatureOptionValue(pContext, choice))) return FALSE;
  }
  if (v <= 0x500F && modelClass == 0x30) {
    DWORD d = 0, e = 0, f = 0;
    if (!UPG_GetNumber(pStored, kUpgOptionD, &d) || !UPG_GetNumber(pStored, kUpgOptionE, &e) ||
        !UPG_GetNumber(pStored, kUpgOptionF, &f))
      return FALSE;
    const DWORD choice = current.wModelCode == 55 ? 2 : f != 0 ? 3 : e != 0 ? 2 : d != 0 ? 1 : 0;
    if (!UPG_SetNumber(pTarget, kUpgClass30Choice, choice)) return FALSE;
  }
  if (v <= 0x500F) {
    DWORD kind = 0;
    if (!UPG_GetNumber(pStored, kUpgAccountKind, &kind)) return FALSE;
    if (!UPG_SetNumber(pTarget, kUpgAccountMode, kind == 5 || kind == 6 ? 1 : 0)) return FALSE;
    if (kind == 1 && !UPG_SetNumber(pTarget, kUpgAccountKind, 7)) return FALSE;
    if (kind == 5 && (!UPG_ResetItem(pContext, nullptr, pTarget, kUpgAccountKind) ||
                      !UPG_SetNumber(pTarget, kUpgAccountFollower, 7)))
      return FALSE;
  }
  if (!UPG_ResetItem(pContext, nullptr, pTarget, kUpgResetOption) ||
      !UPG_ResetItem(pContext, nullptr, pTarget, kUpgResetChoice))
    return FALSE;
  if (v < 0x5040) {
    if (!UPG_GetNumber(pStored, kUpgOptionA, &value)) return FALSE;
    if (!UPG_SetNumber(pTarget, kUpgOptionFollower, value != 0 ? 1 : 0)) return FALSE;
  }
  return TRUE;
}

// The defaults as the answer of a conversion.
INT UpgDefaultsAnswer(ModelContext* pContext, LPVOID pTarget) {
  return UPG_BuildPrinterDefaults(pContext, pTarget) ? UPG_DEFAULTS : UPG_FAILED;
}

}  // namespace

BOOL UPG_ResetItem(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings, WORD wId) {
  const SettingItem* item = ITEM_FindItem(wId);
  if (item == nullptr) return FALSE;
  WORD status = 0;
  if (ITEM_WriteDefault(pContext, item, pSettings, pPrinterSettings, UPG_DEFAULTS_PRINTER_NAME, &status) == 1)
    return TRUE;
  return status == DDD_MAPPED_NOT_FOUND && DEVM_WriteNumber(wId, pSettings, pPrinterSettings, 0);
}

BOOL UPG_SetText(LPVOID pPrinterSettings, WORD wId, LPCWSTR pszText) {
  LPCWSTR pointer = pszText;
  return DMAC_SetValue(wId, nullptr, pPrinterSettings, DMA_TYPE_TEXT, 2 * lstrlenW(pszText) + 2, &pointer) ==
         DMA_OK;
}

BOOL UPG_BuildPrinterDefaults(ModelContext* pContext, LPVOID pPrinterSettings) {
  if (pPrinterSettings == nullptr) return FALSE;
  std::memset(pPrinterSettings, 0, DMA_PRINTER_SETTINGS_SIZE);
  // Some printer-settings defaults follow device-mode ones: both are built,
  // the device mode into a scratch buffer.
  BYTE* settings = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_SETTINGS_BUFFER_SIZE));
  if (settings == nullptr) return FALSE;
  const BOOL built = ITEM_BuildDefaults(pContext, settings, pPrinterSettings, UPG_DEFAULTS_PRINTER_NAME) == 1;
  GlobalFree(settings);
  if (!built) std::memset(pPrinterSettings, 0, DMA_PRINTER_SETTINGS_SIZE);
  return built;
}

BOOL UPG_ReadSettingsVersions(ModelContext* pContext, LPVOID pStored, SettingsVersionInfo* pStoredInfo,
                              SettingsVersionInfo* pCurrent) {
  if (pContext == nullptr || pStored == nullptr || pStoredInfo == nullptr || pCurrent == nullptr) return FALSE;
  const WORD ids[4] = {SETID_PRINTER_DRIVER_VERSION, SETID_PRINTER_DATA_VERSION, SETID_RECORD_LENGTH,
                       kUpgModelCode};
  WORD* current[4] = {&pCurrent->wDriverVersion, &pCurrent->wDataVersion, &pCurrent->wLength,
                      &pCurrent->wModelCode};
  WORD* stored[4] = {&pStoredInfo->wDriverVersion, &pStoredInfo->wDataVersion, &pStoredInfo->wLength,
                     &pStoredInfo->wModelCode};
  for (int i = 0; i < 4; ++i) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // Without a database default the setting keeps 0, as in a built record.
    const INT found = ITEM_GetDefault(pContext, ids[i], &type, &size, &value);
    if (found == 1) {
      ITEM_FreeDefault(ids[i], value, type);
    } else if (found == 2) {
      value = 0;
    } else {
      return FALSE;
    }
    *current[i] = static_cast<WORD>(value);
    DWORD storedValue = 0;
    if (!UPG_GetNumber(pStored, ids[i], &storedValue)) return FALSE;
    *stored[i] = static_cast<WORD>(storedValue);
  }
  // Records of these versions carry no model code of their own to compare.
  const WORD dataVersion = pStoredInfo->wDataVersion;
  if ((dataVersion == 0x4005 && pCurrent->wModelCode == 115) ||
      (dataVersion == 0x5100 && (pCurrent->wModelCode & 0xFFF0) == 0x350) || dataVersion < 0x4003)
    pStoredInfo->wModelCode = pCurrent->wModelCode;
  return TRUE;
}

INT UPG_ConvertPrinterSettings(LPVOID pStored, LPVOID pOutput, ModelContext* pContext) {
  if (pStored == nullptr || pOutput == nullptr || pContext == nullptr) return UPG_FAILED;
  SettingsVersionInfo stored{}, current{};
  if (!UPG_ReadSettingsVersions(pContext, pStored, &stored, &current)) return UpgDefaultsAnswer(pContext, pOutput);
  if (stored.wModelCode != current.wModelCode || stored.wDriverVersion > current.wDriverVersion)
    return UpgDefaultsAnswer(pContext, pOutput);
  if (stored.wDriverVersion == current.wDriverVersion) {
    if (stored.wDataVersion != current.wDataVersion) return UpgDefaultsAnswer(pContext, pOutput);
    std::memcpy(pOutput, pStored, DMA_PRINTER_SETTINGS_SIZE);
    return UPG_COPIED;
  }
  if (stored.wDataVersion >= kUpgFirstStepVersion)
    return UPG_MigratePrinterSettings(pContext, pStored, stored.wDataVersion, pOutput);
  BYTE* intermediate = static_cast<BYTE*>(GlobalAlloc(GPTR, DMA_PRINTER_SETTINGS_SIZE));
  if (intermediate == nullptr) return UpgDefaultsAnswer(pContext, pOutput);
  INT result = UPG_StepPrinterSettings(pContext, pStored, stored.wDataVersion, intermediate)
                   ? UPG_MigratePrinterSettings(pContext, intermediate, kUpgFirstStepVersion, pOutput)
                   : UpgDefaultsAnswer(pContext, pOutput);
  GlobalFree(intermediate);
  return result;
}

INT UPG_MigratePrinterSettings(ModelContext* pContext, LPVOID pStored, WORD wVersion, LPVOID pTarget) {
  if (pContext == nullptr || pStored == nullptr || pTarget == nullptr) return UPG_FAILED;
  SettingsVersionInfo stored{}, current{};
  if (!UPG_ReadSettingsVersions(pContext, pStored, &stored, &current)) return UpgDefaultsAnswer(pContext, pTarget);
  if (!UPG_BuildPrinterDefaults(pContext, pTarget)) return UPG_FAILED;
  const DWORD copied = stored.wLength < current.wLength ? stored.wLength : current.wLength;
  // The current length never exceeds the record, whatever the model database says.
  if (copied != stored.wLength || copied > DMA_PRINTER_SETTINGS_SIZE) return UPG_DEFAULTS;
  std::memcpy(pTarget, pStored, copied);
  if (!UPG_SetNumber(pTarget, SETID_PRINTER_DRIVER_VERSION, current.wDriverVersion) ||
      !UPG_SetNumber(pTarget, SETID_PRINTER_DATA_VERSION, current.wDataVersion) ||
      !UPG_SetNumber(pTarget, SETID_RECORD_LENGTH, current.wLength) ||
      !UPG_SetNumber(pTarget, kUpgModelCode, current.wModelCode) ||
      !UpgFixUpMigrated(pContext, pStored, wVersion, current, pTarget))
    return UpgDefaultsAnswer(pContext, pTarget);
  return UPG_MIGRATED;
}

BOOL UPG_StepPrinterSettings(ModelContext* pContext, LPVOID pStored, WORD wVersion, LPVOID pTarget) {
  if (pContext == nullptr || pStored == nullptr || pTarget == nullptr) return FALSE;
  SettingsVersionInfo stored{}, current{};
  if (!UPG_ReadSettingsVersions(pContext, pStored, &stored, &current)) return FALSE;
  if (!UPG_BuildPrinterDefaults(pContext, pTarget)) return FALSE;
  const BYTE* old = static_cast<const BYTE*>(pStored);
  if (wVersion > 0x4005) {
    std::memcpy(pTarget, old, kUpgOldPaperBase);
    for (DWORD i = 0; i < kUpgOldPaperCount; ++i) {
      const BYTE* paper = old + kUpgOldPaperBase + kUpgOldPaperStride * i;
      if (!UpgPutOldPaper(pTarget, i, paper, paper + 2, paper + 4)) return FALSE;
    }
  } else {
    const DWORD length = stored.wLength < DMA_PRINTER_SETTINGS_SIZE ? stored.wLength : DMA_PRINTER_SETTINGS_SIZE;
    std::memcpy(pTarget, old, length);
  }
  if (!UPG_SetNumber(pTarget, SETID_RECORD_LENGTH, current.wLength) ||
      !UPG_SetNumber(pTarget, SETID_PRINTER_DRIVER_VERSION, current.wDriverVersion) ||
      !UPG_SetNumber(pTarget, SETID_PRINTER_DATA_VERSION, kUpgFirstStepVersion))
    return FALSE;
  // The option word of the model database holds the bit of an installed option.
  if (wVersion == 0x0100 && !DDD_IsItemAvailable(pContext->main, pContext->companion, kUpgOptionStepped) &&
      !UPG_SetNumber(pTarget, kUpgOptionStepped, 1))
    return FALSE;
  if ((wVersion == 0x4001 || wVersion == 0x4002 || (wVersion == 0x4005 && current.wModelCode == 115)) &&
      !UPG_SetNumber(pTarget, kUpgModelCode, current.wModelCode))
    return FALSE;
  if (wVersion <= 0x3000 && (current.wModelCode & 0xFFF0) == 0x10) {
    DWORD switchValue = 0;
    if (!UPG_GetNumber(pTarget, kUpgFinishingSwitch, &switchValue)) return FALSE;
    if (switchValue == 0 && !UPG_SetNumber(pTarget, SETID_FORM_JOB_FINISHING, 0x01010501)) return FALSE;
    if (switchValue == 1 && !UPG_SetNumber(pTarget, SETID_FORM_JOB_FINISHING, 0x01010702)) return FALSE;
  }
  if (wVersion <= 0x4004 && !UPG_ResetItem(pContext, nullptr, pTarget, kUpgFormDefaults)) return FALSE;
  if (wVersion < 0x4006) {
    for (DWORD i = 0; i < kUpgOlderPaperCount; ++i)
      if (!UpgPutOldPaper(pTarget, i, old + kUpgOlderWidthBase + 2 * i, old + kUpgOlderLengthBase + 2 * i,
                          old + kUpgOlderNameBase + kUpgPaperNameBytes * i))
        return FALSE;
  }
  return TRUE;
}
