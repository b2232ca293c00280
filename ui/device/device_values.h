// Single values from the printer, over two sources: for a printer on a local
// bidirectional port the language monitor's "LM_" printer data (with the
// input-tray table behind the tray keys), for any other printer a device
// connection of the outside device-communication library. With them the
// values computed from others, the device connection itself and the records
// of the printer's address and community.
#pragma once

#include <windows.h>

#include <winspool.h>

#include <cstddef>

#include "device/device_library.h"
#include "model_db/model_db.h"

// Value types asked for.
enum : WORD {
  DEVOPT_TYPE_BOOLEAN = 1,  // WORD
  DEVOPT_TYPE_INTEGER = 4,  // INT
  DEVOPT_TYPE_UINTEGER = 5, // DWORD
  DEVOPT_TYPE_TEXT = 6,     // wide text into a DEVOPT_TEXT_BYTES buffer
};

// The output buffer of a text value; a text read from the library is kept
// only when shorter than DEVOPT_LIBRARY_TEXT_CHARS characters.
constexpr DWORD DEVOPT_TEXT_BYTES = 512;
constexpr INT DEVOPT_LIBRARY_TEXT_CHARS = 256;

// One tray of the monitor's input-tray table.
struct InputTrayEntry {
  DWORD dwTrayNumber;  // from 1
  DWORD dwTrayKind;
  DWORD dwTrayWord2;
  DWORD dwMediaType;
  DWORD dwMediaSize;
  DWORD dwDimFeed;    // 0.1 mm along the feed
  DWORD dwDimXFeed;   // 0.1 mm across the feed
  DWORD dwMediaDirection;
};
static_assert(sizeof(InputTrayEntry) == 32);
static_assert(offsetof(InputTrayEntry, dwMediaType) == 12);
static_assert(offsetof(InputTrayEntry, dwMediaDirection) == 28);

// The table as read: the count (never negative here) and a copy of its entries.
struct InputTrayTable {
  INT nCount;
  InputTrayEntry* pEntries;  // nCount entries, global memory
};

// Byte layout of the monitor's answer: an i32 count, then the entries.
constexpr DWORD DEVOPT_TRAY_TABLE_HEAD_BYTES = 4;

// What a device connection is opened with: seven ANSI texts.
struct DeviceConnectionRecord {
  LPSTR pszPortName;
  LPSTR pszModelName;    // setting 259
  LPSTR pszDeviceName;   // setting 1
  LPSTR pszLibraryPath;  // the driver directory and model string 6
  LPSTR pszModelKey;     // model string 7
  LPSTR pszFamily;       // model string 8
  LPSTR pszSelectKey;    // string 0 of model property 37
};

// A value read from the printer for one setting: a number in place, or a
// wide text owned by the record.
struct OptionValueRecord {
  WORD wSettingId;
  WORD wValueType;
  DWORD cbValue;  // bytes; a text's with its terminator
  union {
    ULONGLONG qwValue;
    LPWSTR pszText;
  };
};
static_assert(sizeof(OptionValueRecord) == 16);
static_assert(offsetof(OptionValueRecord, cbValue) == 4);
static_assert(offsetof(OptionValueRecord, qwValue) == 8);

// Settings the records stand for.
constexpr WORD DEVOPT_SETTING_ADDRESS = 8209;
constexpr WORD DEVOPT_SETTING_COMMUNITY = 8212;

// Modes of a device connection.
constexpr WORD DEVOPT_MODE_OPTIONS = 1;
constexpr WORD DEVOPT_MODE_ADDRESS = 2;

// Capability bits of the model.
constexpr DWORD DEVOPT_CAP_COMMUNITY = 0xFFFF0031;   // bit 49: the library is told the community
constexpr DWORD DEVOPT_CAP_ZQUSB_LOCAL = 0xFFFF003B; // bit 59: "ZQUSB" ports are local

// ---- the value reader ----

// One value: the computed names, the monitor with a printer handle, else
// the device connection. pOut holds a WORD, INT, DWORD or DEVOPT_TEXT_BYTES
// by type. 1 read, 0 not read (pOut then unspecified).
BOOL DEVOPT_GetDeviceValue(WORD wType, HANDLE hPrinter, DCL_DEVICE hDevice, LPCWSTR pszName, WORD wIndex,
                           LPVOID pOut);

// A text from the library into a buffer of DCL_TEXT_BUFFER_BYTES: 0 when the
// call fails or its answer reached the buffer's last byte (which is zeroed).
BOOL DEVOPT_ReadLibraryText(DCL_DEVICE hDevice, LPCSTR pszName, WORD wIndex, LPSTR pszBuffer);

// Stores a number in the width of the type asked: a WORD for type 1, 32 bits
// for types 4 and 5; FALSE (nothing written) for any other type.
BOOL DEVOPT_StoreNumber(WORD wType, DWORD dwValue, LPVOID pOut);
inline BOOL DEVOPT_IsNumberType(WORD wType) {
  return wType == DEVOPT_TYPE_BOOLEAN || wType == DEVOPT_TYPE_INTEGER || wType == DEVOPT_TYPE_UINTEGER;
}

// ---- the language monitor ----

// A value of printer data "LM_" + name (tray keys from the tray table).
BOOL DEVOPT_GetMonitorValue(WORD wType, HANDLE hPrinter, LPCWSTR pszName, WORD wIndex, LPVOID pOut);
// One of the tray keys, asked for tray wIndex (from 0).
BOOL DEVOPT_GetTrayTableValue(HANDLE hPrinter, LPCWSTR pszKey, WORD wType, WORD wIndex, LPVOID pOut);
// The table of "LM_InputTray"; the caller frees it (DEVOPT_FreeInputTrayTable).
BOOL DEVOPT_ReadInputTrayTable(HANDLE hPrinter, InputTrayTable* pTable);
void DEVOPT_FreeInputTrayTable(InputTrayTable* pTable);
// "LM_" + name in new global memory the caller frees.
BOOL DEVOPT_MakeMonitorValueName(LPCWSTR pszName, LPWSTR* ppszOut);

// Whether the monitor is the source: a local port ("LPT1:" to "LPT3:",
// "USB...", "ZQUSB..." with capability bit 59) with the bidirectional attribute.
BOOL DEVOPT_IsBidiLocalPort(ModelDatabase* pModel, const PRINTER_INFO_2W* pInfo);
BOOL DEVOPT_IsBidiLocalPrinter(HANDLE hPrinter, ModelDatabase* pModel);

// ---- computed values ----

// The tray's capacity level from the monitor or the library, stored in the
// width of the type asked (DEVOPT_StoreNumber).
BOOL DEVOPT_GetTrayCapacityLevel(HANDLE hPrinter, DCL_DEVICE hDevice, WORD wType, WORD wIndex, LPVOID pOut);
BOOL DEVOPT_GetTrayCapacityLevelFromDevice(DCL_DEVICE hDevice, WORD wIndex, INT* pnLevel);
// Whether the extra trays "InTrayEx1" or "InTrayEx2" are there, from the tray count.
BOOL DEVOPT_GetExtraTrayFlag(HANDLE hPrinter, DCL_DEVICE hDevice, LPCWSTR pszOption, WORD wIndex, WORD* pwFlag);

// ---- device connections ----

// The record of a printer: its texts in ANSI; freed with DEVOPT_FreeConnectionRecord.
BOOL DEVOPT_MakeConnectionRecord(ModelDatabase* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                 LPCWSTR pszDeviceName, DeviceConnectionRecord* pRecord);
void DEVOPT_FreeConnectionRecord(DeviceConnectionRecord* pRecord);
// Opens a device connection from a property sheet's window; null on failure
// (a handle opened on the way is closed again).
DCL_DEVICE DEVOPT_OpenDeviceConnection(HWND hWnd, const DeviceConnectionRecord* pRecord, WORD wMode,
                                       LPCWSTR pszAddress);
// The address and community records, in new global memory
// (DEVOPT_FreeOptionValueRecord).
BOOL DEVOPT_GetNetworkAddressRecord(DCL_DEVICE hDevice, OptionValueRecord** ppRecord);
BOOL DEVOPT_GetCommunityRecord(HANDLE hPrinter, DCL_DEVICE hDevice, OptionValueRecord** ppRecord);
void DEVOPT_FreeOptionValueRecord(OptionValueRecord* pRecord);
// Fills a record of type 6 with a copy of the text in new global memory.
BOOL DEVOPT_MakeTextValue(WORD wSettingId, LPCWSTR pszText, OptionValueRecord* pOut);
// The printer's network address as the library finds it from `pszAddress`,
// into pszOut (DEVOPT_TEXT_BYTES).
BOOL DEVOPT_GetAddressFromDevice(HWND hWnd, ModelDatabase* pModel, LPCWSTR pszPortName, LPCWSTR pszModelName,
                                 LPCWSTR pszDeviceName, LPCWSTR pszAddress, LPWSTR pszOut);
