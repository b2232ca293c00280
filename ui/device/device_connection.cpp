// Device connections of the outside library: the record a connection is
// opened with, the opening itself (language, mode, address, community, the
// device chosen), and the records of the printer's address and community.
#include <windows.h>

#include <cstring>

#include "device/device_values.h"
#include "dm_client.h"
#include "model_db/model_queries.h"
#include "module_paths.h"
#include "page_engine/sheet_state.h"
#include "settings_ids.h"
#include "utilities.h"

namespace {

// Selectors 6 to 8 are read with DDD_GetModelString, while 37 is a property and goes through
// DDD_GetPropertyString; the fProperty argument of DevoptModelText has to match.
constexpr WORD kModelLibraryName = 6;
constexpr WORD kModelKey = 7;
constexpr WORD kModelFamily = 8;
constexpr WORD kSelectKeyProperty = 37;
// The language identifier: at most four digits.
constexpr INT kLanguageChars = 4;

// Returns a new string that the caller releases with UTIL_FreeIfSet. Null stands both for missing
// text and for a failed conversion.
LPSTR DevoptAnsi(LPCWSTR pszText) {
  LPSTR out = nullptr;
  INT length = 0;
  if (pszText == nullptr || !UTIL_WideToBytesAlloc(pszText, &out, &length, CP_ACP)) return nullptr;
  return out;
}

// A model string (6, 7, 8) or property text, as ANSI; null when missing.
LPSTR DevoptModelText(ModelDatabase* pModel, WORD wSelector, BOOL fProperty, LPCWSTR pszPrefix) {
  LPWSTR text = nullptr;
  const WORD status = fProperty ? DDD_GetPropertyString(pModel, wSelector, 0, &text)
                                : DDD_GetModelString(pModel, wSelector, &text);
  if (status != DDD_OK || text == nullptr) {
    // The database's text is released even when the status reports a failure but a pointer was
    // set.
    if (text != nullptr) DDD_FreeMemory(text);
    return nullptr;
  }
  LPSTR out = nullptr;
  if (pszPrefix != nullptr) {
    // Both lengths plus one for the NUL: a prefix of 10 and a text of 5 characters need 16 WCHARs,
    // or 32 bytes.
    const INT chars = lstrlenW(pszPrefix) + lstrlenW(text) + 1;
    auto* joined = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
    if (joined != nullptr) {
      lstrcpyW(joined, pszPrefix);
      lstrcatW(joined, text);
      out = DevoptAnsi(joined);
      GlobalFree(joined);
    }
  } else {
    out = DevoptAnsi(text);
  }
  // The result is a separate ANSI copy, so the database's text can go on every path that reaches
  // this point.
  DDD_FreeMemory(text);
  return out;
}

// The language identifier of the resource file (string 5146, decimal digits).
BOOL DevoptLanguageId(WORD* pwLanguage) {
  HMODULE resources = UTIL_ResourceModule();
  // Room for four digits and a NUL. LoadStringW cuts longer text to fit, so the value is at most
  // 9999 and fits a WORD.
  WCHAR text[kLanguageChars + 1] = {};
  if (resources == nullptr || LoadStringW(resources, UTIL_IDS_UI_LANGUAGE, text, kLanguageChars + 1) <= 0)
    return FALSE;
  DWORD value = 0;
  for (const WCHAR* p = text; *p != 0; ++p) {
    if (*p < TEXT('0') || *p > TEXT('9')) return FALSE;
    // "1033" builds up as 1, 10, 103, 1033.
    value = value * 10 + static_cast<DWORD>(*p - TEXT('0'));
  }
  *pwLanguage = static_cast<WORD>(value);
  return TRUE;
}

// The SNMP community of the window's settings, as ANSI; null when it cannot
// be read.
LPSTR DevoptWindowCommunity(HWND hWnd) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetWindowSettings(hWnd, &settings, &printer)) return nullptr;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // The value is used as a pointer to wide text, so the type must be checked before the cast. The
  // caller gets its own ANSI copy to release.
  if (DMAC_GetValue(DEVOPT_SETTING_COMMUNITY, settings, printer, &type, &size, &value) != DMA_OK ||
      type != DMA_TYPE_TEXT || value == 0)
    return nullptr;
  return DevoptAnsi(reinterpret_cast<LPCWSTR>(value));
}

// What the library is told before it chooses a device; FALSE when it
// refuses the language or the mode, or the window is no property sheet's.
BOOL DevoptPrepareDevice(HWND hWnd, DCL_DEVICE hDevice, WORD wMode, LPCWSTR pszAddress) {
  // Runs between opening the device and DCL_SelectDevice, so the language, mode, address and
  // community are set before the choice is made.
  WORD language = 0;
  if (!DevoptLanguageId(&language)) return FALSE;
  if (DCL_SetAttribute(hDevice, "_ZQZADC_LangId", &language) != DCL_OK) return FALSE;
  WORD mode = wMode;
  if (DCL_SetAttribute(hDevice, "_ZQZADC_Mode", &mode) != DCL_OK) return FALSE;
  // The address is passed on only in address mode; other modes ignore it. A failed conversion
  // still stops the opening.
  if (wMode == DEVOPT_MODE_ADDRESS && pszAddress != nullptr) {
    LPSTR address = DevoptAnsi(pszAddress);
    if (address == nullptr) return FALSE;
    DCL_SetAttribute(hDevice, "_ZQZADC_EWSTryAddress", address);  // a hint: its answer does not matter
    UTIL_FreeIfSet(address);
  }
  if (PG_GetDialogUserData(hWnd) == nullptr) return FALSE;
  // Only models with the community feature get one. A community that cannot be read ends the
  // preparation, while the library's answer to it is not looked at.
  if (PG_HasModelFeature(PG_GetSheetState(hWnd), DEVOPT_CAP_COMMUNITY)) {
    LPSTR community = DevoptWindowCommunity(hWnd);
    if (community == nullptr) return FALSE;
    DCL_SetAttribute(hDevice, "_ZQZADC_CommunityName", community);
    UTIL_FreeIfSet(community);
  }
  return TRUE;
}

// A record of a text value for one setting.
BOOL DevoptMakeTextRecord(WORD wSettingId, LPCWSTR pszText, OptionValueRecord** ppRecord) {
  auto* record = static_cast<OptionValueRecord*>(GlobalAlloc(GPTR, sizeof(OptionValueRecord)));
  if (record == nullptr) return FALSE;
  // The record reaches the caller only once its text is filled in; until then it is freed here.
  // The caller later releases both with DEVOPT_FreeOptionValueRecord.
  if (!DEVOPT_MakeTextValue(wSettingId, pszText, record)) {
    GlobalFree(record);
    return FALSE;
  }
  *ppRecord = record;
  return TRUE;
}

}  // namespace

// All seven strings are required. If one is missing, the others are freed and the record is left
// empty, so the caller frees it only after TRUE.
BOOL DEVOPT_MakeConnectionRecord(ModelDatabase* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                 LPCWSTR pszDeviceName, DeviceConnectionRecord* pRecord) {
  if (pRecord == nullptr) return FALSE;
  *pRecord = DeviceConnectionRecord{};
  if (pModel == nullptr) return FALSE;
  WCHAR directory[MAX_PATH + 1] = {};
  // The size is passed in bytes, not characters. The directory becomes the prefix of the library's
  // file name below.
  if (!UTIL_GetDriverDirectory(directory, sizeof directory)) return FALSE;
  pRecord->pszPortName = DevoptAnsi(pszPortName);
  pRecord->pszModelName = DevoptAnsi(pszModelName);
  pRecord->pszDeviceName = DevoptAnsi(pszDeviceName);
  pRecord->pszLibraryPath = DevoptModelText(pModel, kModelLibraryName, FALSE, directory);
  pRecord->pszModelKey = DevoptModelText(pModel, kModelKey, FALSE, nullptr);
  pRecord->pszFamily = DevoptModelText(pModel, kModelFamily, FALSE, nullptr);
  pRecord->pszSelectKey = DevoptModelText(pModel, kSelectKeyProperty, TRUE, nullptr);
  // Checking once after all the reads keeps the clean-up in one place, since
  // DEVOPT_FreeConnectionRecord copes with a partly filled record.
  if (pRecord->pszPortName == nullptr || pRecord->pszModelName == nullptr || pRecord->pszDeviceName == nullptr ||
      pRecord->pszLibraryPath == nullptr || pRecord->pszModelKey == nullptr || pRecord->pszFamily == nullptr ||
      pRecord->pszSelectKey == nullptr) {
    DEVOPT_FreeConnectionRecord(pRecord);
    return FALSE;
  }
  return TRUE;
}

void DEVOPT_FreeConnectionRecord(DeviceConnectionRecord* pRecord) {
  if (pRecord == nullptr) return;
  // The record is emptied after its strings are freed, so no stale pointers remain and freeing it
  // again does no harm.
  for (LPSTR text : {pRecord->pszPortName, pRecord->pszModelName, pRecord->pszDeviceName, pRecord->pszLibraryPath,
                     pRecord->pszModelKey, pRecord->pszFamily, pRecord->pszSelectKey})
    UTIL_FreeIfSet(text);
  *pRecord = DeviceConnectionRecord{};
}

// The order matters: library path, open, prepare, select. A device that fails in the last two
// steps is closed here; one that is returned belongs to the caller, who ends it with
// DCL_CloseDevice.
DCL_DEVICE DEVOPT_OpenDeviceConnection(HWND hWnd, const DeviceConnectionRecord* pRecord, WORD wMode,
                                       LPCWSTR pszAddress) {
  if (pRecord == nullptr || !DCL_SetLibraryPath(pRecord->pszLibraryPath)) return nullptr;
  DCL_DEVICE device = DCL_OpenDevice(pRecord->pszModelKey, pRecord->pszFamily, 0);
  if (device == nullptr) return nullptr;
  if (!DevoptPrepareDevice(hWnd, device, wMode, pszAddress) ||
      DCL_SelectDevice(device, hWnd, pRecord->pszPortName, pRecord->pszModelName, pRecord->pszSelectKey) != DCL_OK) {
    DCL_CloseDevice(device);
    return nullptr;
  }
  return device;
}

BOOL DEVOPT_GetNetworkAddressRecord(DCL_DEVICE hDevice, OptionValueRecord** ppRecord) {
  if (ppRecord == nullptr) return FALSE;
  *ppRecord = nullptr;
  // The constant counts bytes, so it is divided to give the number of WCHARs.
  WCHAR address[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  if (!DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, nullptr, hDevice, TEXT("_ZQZADC_NetworkAddress"), 0, address))
    return FALSE;
  return DevoptMakeTextRecord(DEVOPT_SETTING_ADDRESS, address, ppRecord);
}

BOOL DEVOPT_GetCommunityRecord(HANDLE hPrinter, DCL_DEVICE hDevice, OptionValueRecord** ppRecord) {
  if (ppRecord == nullptr) return FALSE;
  *ppRecord = nullptr;
  // Zeroed because a printer handle skips the device read below; the record is then made with an
  // empty community, not refused.
  WCHAR community[DEVOPT_TEXT_BYTES / sizeof(WCHAR)] = {};
  // A printer on a local bidirectional port is not reached over SNMP.
  if (hPrinter == nullptr &&
      !DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, nullptr, hDevice, TEXT("_ZQZADC_CommunityName"), 0, community))
    return FALSE;
  return DevoptMakeTextRecord(DEVOPT_SETTING_COMMUNITY, community, ppRecord);
}

BOOL DEVOPT_MakeTextValue(WORD wSettingId, LPCWSTR pszText, OptionValueRecord* pOut) {
  if (pszText == nullptr || pOut == nullptr) return FALSE;
  // Counts the NUL, and so does cbValue: "abc" takes 4 characters and 8 bytes. pOut is written
  // only after the allocation has succeeded.
  const INT chars = lstrlenW(pszText) + 1;
  auto* text = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(chars) * sizeof(WCHAR)));
  if (text == nullptr) return FALSE;
  std::memcpy(text, pszText, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  pOut->wSettingId = wSettingId;
  pOut->wValueType = DEVOPT_TYPE_TEXT;
  pOut->cbValue = static_cast<DWORD>(chars) * sizeof(WCHAR);
  pOut->pszText = text;
  return TRUE;
}

void DEVOPT_FreeOptionValueRecord(OptionValueRecord* pRecord) {
  if (pRecord == nullptr) return;
  // Only a text record owns a second block. The record itself is freed too, so it must come from
  // GlobalAlloc and not from the stack.
  if (pRecord->wValueType == DEVOPT_TYPE_TEXT && pRecord->pszText != nullptr) GlobalFree(pRecord->pszText);
  GlobalFree(pRecord);
}

// Opens a device for this one question and closes it again. pszOut needs the room that the other
// text reads provide, DEVOPT_TEXT_BYTES bytes.
BOOL DEVOPT_GetAddressFromDevice(HWND hWnd, ModelDatabase* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                 LPCWSTR pszDeviceName, LPCWSTR pszAddress, LPWSTR pszOut) {
  if (pszOut == nullptr) return FALSE;
  DeviceConnectionRecord record{};
  if (!DEVOPT_MakeConnectionRecord(pModel, pszPortName, pszModelName, pszDeviceName, &record)) return FALSE;
  DCL_DEVICE device = DEVOPT_OpenDeviceConnection(hWnd, &record, DEVOPT_MODE_ADDRESS, pszAddress);
  // The strings are needed only while opening, so they are freed before the result is tested,
  // which covers both outcomes.
  DEVOPT_FreeConnectionRecord(&record);
  if (device == nullptr) return FALSE;
  const BOOL read = DEVOPT_GetDeviceValue(DEVOPT_TYPE_TEXT, nullptr, device, TEXT("_ZQZADC_NetworkAddress"), 0, pszOut);
  // The device is closed whether or not the address could be read.
  DCL_CloseDevice(device);
  return read;
}
