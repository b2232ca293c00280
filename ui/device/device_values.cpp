// The one value reader over both sources: the computed names first, then the
// language monitor for a printer handle, else the device connection.
#include <windows.h>

#include <cstring>

#include "device/device_values.h"
#include "utilities.h"

namespace {

// The reader compares these three names by lstrcmpW, so case counts, and catches them before it
// chooses between the monitor and the library.
constexpr LPCWSTR kCapacityLevelName = TEXT("EMU_InputTrayMaxCapacityLevel");
constexpr LPCWSTR kExtraTray1Name = TEXT("EMU_InTrayEx1");
constexpr LPCWSTR kExtraTray2Name = TEXT("EMU_InTrayEx2");

// A library text converted to wide, kept when shorter than
// DEVOPT_LIBRARY_TEXT_CHARS characters.
BOOL DevoptReadLibraryWideText(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPWSTR pszOut) {
  auto* buffer = static_cast<LPSTR>(GlobalAlloc(GPTR, DCL_TEXT_BUFFER_BYTES));
  if (buffer == nullptr) return FALSE;
  BOOL kept = FALSE;
  // Starts null so that the shared clean-up below also works when the read fails before any
  // conversion has run.
  LPWSTR wide = nullptr;
  INT chars = 0;
  // The bound protects the output: 256 characters are 512 bytes, exactly DEVOPT_TEXT_BYTES. The
  // copy adds no terminator of its own, so it relies on `chars` counting one.
  if (DEVOPT_ReadLibraryText(hDevice, pszName, wIndex, buffer) &&
      UTIL_BytesToWideAlloc(buffer, &wide, &chars, CP_ACP) && chars >= 1 && chars <= DEVOPT_LIBRARY_TEXT_CHARS) {
    std::memcpy(pszOut, wide, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
    kept = TRUE;
  }
  UTIL_FreeIfSet(wide);
  GlobalFree(buffer);
  return kept;
}

// Converts the name to ANSI for the library, then lets the type pick the wrapper and with it the
// width written to pOut. An unknown type calls nothing and still reaches the release of the name.
BOOL DevoptGetLibraryValue(WORD wType, DCL_DEVICE hDevice, LPCWSTR pszName, WORD wIndex, LPVOID pOut) {
  LPSTR name = nullptr;
  INT length = 0;
  if (!UTIL_WideToBytesAlloc(pszName, &name, &length, CP_ACP)) return FALSE;
  BOOL read = FALSE;
  switch (wType) {
    case DEVOPT_TYPE_BOOLEAN:
      read = DCL_GetValueBoolean(hDevice, name, wIndex, static_cast<WORD*>(pOut)) == DCL_OK;
      break;
    case DEVOPT_TYPE_INTEGER:
      read = DCL_GetValueInteger(hDevice, name, wIndex, static_cast<INT*>(pOut)) == DCL_OK;
      break;
    case DEVOPT_TYPE_UINTEGER:
      read = DCL_GetValueUInteger(hDevice, name, wIndex, static_cast<DWORD*>(pOut)) == DCL_OK;
      break;
    case DEVOPT_TYPE_TEXT:
      // Text can't go straight to pOut: the library writes narrow characters and may fill 4096
      // bytes, while the output holds 512.
      read = DevoptReadLibraryWideText(hDevice, name, wIndex, static_cast<LPWSTR>(pOut));
      break;
    default:
      break;
  }
  UTIL_FreeIfSet(name);
  return read;
}

}  // namespace

BOOL DEVOPT_ReadLibraryText(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPSTR pszBuffer) {
  if (pszBuffer == nullptr) return FALSE;
  // With the whole buffer zeroed first, a nonzero last byte can only come from the library's
  // answer.
  std::memset(pszBuffer, 0, DCL_TEXT_BUFFER_BYTES);
  const INT result = DCL_GetValueString(hDevice, pszName, wIndex, pszBuffer);
  // Must be tested before the next line clears that byte. A text of 4095 characters puts its
  // terminator there and passes; one of 4096 is refused.
  const BOOL reachedEnd = pszBuffer[DCL_TEXT_BUFFER_BYTES - 1] != '\0';
  pszBuffer[DCL_TEXT_BUFFER_BYTES - 1] = '\0';
  return result == DCL_OK && !reachedEnd;
}

BOOL DEVOPT_StoreNumber(WORD wType, DWORD dwValue, LPVOID pOut) {
  if (pOut == nullptr) return FALSE;
  if (wType == DEVOPT_TYPE_BOOLEAN) {
    // Only the low 16 bits survive: 0x00010001 is stored as 1.
    const WORD value = static_cast<WORD>(dwValue);
    std::memcpy(pOut, &value, sizeof value);
    return TRUE;
  }
  if (wType == DEVOPT_TYPE_INTEGER || wType == DEVOPT_TYPE_UINTEGER) {
    // Both types take the same 32 bits, so 0xFFFFFFFF reads back as -1 through an INT.
    std::memcpy(pOut, &dwValue, sizeof dwValue);
    return TRUE;
  }
  return FALSE;
}

// The computed names get both handles and choose their source themselves. For other names a
// printer handle wins over a device, and a failed monitor read is not tried again at the library.
BOOL DEVOPT_GetDeviceValue(WORD wType, HANDLE hPrinter, DCL_DEVICE hDevice, LPCWSTR pszName, WORD wIndex,
                           LPVOID pOut) {
  if (pszName == nullptr || pOut == nullptr) return FALSE;
  if (lstrcmpW(pszName, kCapacityLevelName) == 0)
    return DEVOPT_GetTrayCapacityLevel(hPrinter, hDevice, wType, wIndex, pOut);
  const BOOL extra1 = lstrcmpW(pszName, kExtraTray1Name) == 0;
  if (extra1 || lstrcmpW(pszName, kExtraTray2Name) == 0) {
    // A flag goes into every output that holds a number.
    WORD flag = 0;
    // Refuses a text type before the trays are read, since the flag could not be stored anyway.
    if (!DEVOPT_IsNumberType(wType)) return FALSE;
    return DEVOPT_GetExtraTrayFlag(hPrinter, hDevice, extra1 ? TEXT("InTrayEx1") : TEXT("InTrayEx2"), wIndex,
                                   &flag) &&
           DEVOPT_StoreNumber(wType, flag, pOut);
  }
  if (hPrinter != nullptr) return DEVOPT_GetMonitorValue(wType, hPrinter, pszName, wIndex, pOut);
  return DevoptGetLibraryValue(wType, hDevice, pszName, wIndex, pOut);
}
