// Values computed from others: a tray's capacity level (from the monitor's
// tray table or the library's capacity and tray model) and whether the extra
// trays are there (from the tray count).
#include <windows.h>

#include <cstring>

#include "device/device_values.h"

namespace {

// Capacity levels.
constexpr INT kLevelNone = 0;
constexpr INT kLevelStandard = 3;  // a 250-sheet tray
constexpr INT kLevelLarge = 4;     // a 250-sheet "(L)" tray or a monitor kind 3 with word 1
constexpr INT kLevelHigh = 5;      // a 500-sheet tray

// The second tray (index 1) answers whether it differs from a standard one.
INT DevoptSecondTrayLevel(WORD wIndex, INT nLevel) {
  if (wIndex != 1) return nLevel;
  return nLevel != kLevelStandard ? 1 : 0;
}

BOOL DevoptLevelFromMonitor(HANDLE hPrinter, WORD wIndex, INT* pnLevel) {
  InputTrayTable table{};
  if (!DEVOPT_ReadInputTrayTable(hPrinter, &table)) return FALSE;
  INT level = kLevelNone;
  for (INT n = 0; n < table.nCount; ++n) {
    const InputTrayEntry& entry = table.pEntries[n];
    if (entry.dwTrayNumber != static_cast<DWORD>(wIndex) + 1) continue;
    if (entry.dwTrayKind == 3) {
      level = entry.dwTrayWord2 == 1 ? kLevelLarge : kLevelStandard;
    } else if (entry.dwTrayKind == 4) {
      level = kLevelHigh;
    }
    break;
  }
  DEVOPT_FreeInputTrayTable(&table);
  *pnLevel = DevoptSecondTrayLevel(wIndex, level);
  return TRUE;
}

}  // namespace

BOOL DEVOPT_GetTrayCapacityLevelFromDevice(DCL_DEVICE hDevice, WORD wIndex, INT* pnLevel) {
  if (pnLevel == nullptr) return FALSE;
  INT sheets = 0;
  if (DCL_GetValueInteger(hDevice, "InputTrayMaxCapacityInSheets", wIndex, &sheets) != DCL_OK) return FALSE;
  auto* model = static_cast<LPSTR>(GlobalAlloc(GPTR, DCL_TEXT_BUFFER_BYTES));
  if (model == nullptr) return FALSE;
  const BOOL named = DEVOPT_ReadLibraryText(hDevice, "InputTrayModelName", wIndex, model);
  if (named) {
    if (sheets == 250) {
      *pnLevel = DevoptSecondTrayLevel(wIndex, std::strstr(model, "(L)") != nullptr ? kLevelLarge : kLevelStandard);
    } else if (sheets == 500) {
      *pnLevel = DevoptSecondTrayLevel(wIndex, kLevelHigh);
    } else {
      *pnLevel = kLevelNone;
    }
  }
  GlobalFree(model);
  return named;
}

BOOL DEVOPT_GetTrayCapacityLevel(HANDLE hPrinter, DCL_DEVICE hDevice, WORD wType, WORD wIndex, LPVOID pOut) {
  // A level goes only into an output that holds a number.
  if (pOut == nullptr || !DEVOPT_IsNumberType(wType)) return FALSE;
  INT level = kLevelNone;
  const BOOL read = hPrinter != nullptr ? DevoptLevelFromMonitor(hPrinter, wIndex, &level)
                                        : DEVOPT_GetTrayCapacityLevelFromDevice(hDevice, wIndex, &level);
  return read && DEVOPT_StoreNumber(wType, static_cast<DWORD>(level), pOut);
}

BOOL DEVOPT_GetExtraTrayFlag(HANDLE hPrinter, DCL_DEVICE hDevice, LPCWSTR pszOption, WORD wIndex, WORD* pwFlag) {
  if (pszOption == nullptr || pwFlag == nullptr) return FALSE;
  *pwFlag = 0;
  const BOOL first = lstrcmpW(pszOption, TEXT("InTrayEx1")) == 0;
  const BOOL second = lstrcmpW(pszOption, TEXT("InTrayEx2")) == 0;
  if (!first && !second) return FALSE;
  INT count = 0;
  if (!DEVOPT_GetDeviceValue(DEVOPT_TYPE_INTEGER, hPrinter, hDevice, TEXT("NumberOfInputTray"), wIndex, &count))
    return FALSE;
  if (first) *pwFlag = (count == 3 || count == 5) ? 1 : 0;
  if (second) *pwFlag = count >= 4 ? 1 : 0;
  return TRUE;
}
