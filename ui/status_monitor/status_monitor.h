// The status monitor's link to a printer: the key base kept in the printer's
// data (the per-user store's base followed by the printer's PRNID), from
// which the monitor's key under HKEY_CURRENT_USER is made.
#pragma once

#include <windows.h>

struct ModelContext;

// Strings of the resource file: the printer-data value name of the key base
// and the subkey of the monitor's key.
constexpr UINT SMON_IDS_KEY_VALUE = 5323;
constexpr UINT SMON_IDS_SUBKEY = 5324;

// Bytes of a key base as printer data holds it, terminator included.
constexpr DWORD SMON_KEY_BASE_BYTES = 520;
// Characters of the value name (string 5323) and of the subkey (string 5324).
constexpr int SMON_NAME_CHARS = 32;
// Characters of a PRNID text with its terminator.
constexpr DWORD SMON_PRNID_TEXT_CHARS = 33;
// Characters of a key path: base, backslash, subkey and terminator.
constexpr DWORD SMON_KEY_PATH_CHARS = SMON_KEY_BASE_BYTES / sizeof(WCHAR) + 1 + SMON_NAME_CHARS;

// Makes the key base of the printer (its name through GetPrinterW level 5,
// opened again with PRINTER_ALL_ACCESS) and stores it under the name of
// string 5323. pszOut (SMON_KEY_BASE_BYTES, may be null) gets the base. 1/0.
INT SMON_MakeKeyBase(HANDLE hPrinter, ModelContext* pContext, LPWSTR pszOut);

// The printer's PRNID as 32 upper-case hexadecimal digits into pszOut
// (SMON_PRNID_TEXT_CHARS); a printer without one gets one made and stored. 1/0.
INT SMON_GetPrinterIdText(HANDLE hPrinter, LPWSTR pszOut);

// The stored key base into pszOut (SMON_KEY_BASE_BYTES). 1/0.
INT SMON_GetKeyBase(HANDLE hPrinter, LPWSTR pszOut);

// The monitor's key path: the base, a backslash and string 5324, into pszOut
// (SMON_KEY_PATH_CHARS). 1/0.
INT SMON_BuildKeyPath(LPCWSTR pszKeyBase, LPWSTR pszOut);

// ---- the monitor's values, registration, launch and link switch ----------------

// Strings of the resource file: the polling interval (a number), the monitor
// program's file name and the warning shown when it cannot be started.
constexpr UINT SMON_IDS_POLLING_INTERVAL = 5325;
constexpr UINT SMON_IDS_PROGRAM = 5326;
constexpr UINT SMON_IDS_LAUNCH_WARNING = 5327;
constexpr UINT SMON_IDS_WARNING_CAPTION = 265;

// Settings the registration and the link switch read.
constexpr WORD SMON_SET_DEVICE_ADDRESS = 8209;
constexpr WORD SMON_SET_COMMUNITY = 8212;
constexpr WORD SMON_SET_LINK = 5199;
// The model capability that keeps a model off the monitor.
constexpr DWORD SMON_CAP_NO_MONITOR = 0xFFFF0032;
// Model-database strings of the two data files.
constexpr WORD SMON_MODEL_DATA_FILE = 20;
constexpr WORD SMON_MODEL_HALVEX_FILE = 8;

// Answers of SMON_ReadMonitorValue / SMON_QueryUserValue.
enum : INT { SMON_VALUE_NO_MEMORY = 0, SMON_VALUE_FOUND = 1, SMON_VALUE_NO_KEY_BASE = 2, SMON_VALUE_MISSING = 3 };

// What a document sheet tells the monitor; the five texts are global memory
// the record owns (null: not known, not written).
struct StatusMonitorRegistration {
  LPWSTR pszDeviceAddress;
  LPWSTR pszCommunity;
  LPWSTR pszDataFile;
  LPWSTR pszHalvexFile;
  LPWSTR pszHelpFileId;
  DWORD dwPollingInterval;
  DWORD dwReferenceCounter;
};

// Value pszName of HKEY_CURRENT_USER\pszKeyPath into new global memory
// (*ppData, the caller frees it) with its size and type (each output may be
// null). SMON_VALUE_FOUND, SMON_VALUE_MISSING for a missing key or value,
// SMON_VALUE_NO_MEMORY when the block cannot be allocated.
INT SMON_QueryUserValue(LPCWSTR pszKeyPath, LPCWSTR pszName, LPBYTE* ppData, DWORD* pcbData, DWORD* pdwType);

// Value pszName of the printer's monitor key, as SMON_QueryUserValue;
// SMON_VALUE_NO_KEY_BASE when the printer has no (well-formed) key base.
INT SMON_ReadMonitorValue(HANDLE hPrinter, LPBYTE* ppData, DWORD* pcbData, LPCWSTR pszName);

// Writes one value under the printer's monitor key, making the key base and
// creating the key when needed. 1/0.
INT SMON_WriteMonitorValue(HANDLE hPrinter, ModelContext* pContext, const BYTE* pData, DWORD cbData,
                           DWORD dwType, LPCWSTR pszName);

// The help file's name (after its last backslash) followed by ",1300", in new
// global memory; null without a help file or memory.
LPWSTR SMON_BuildHelpFileId(HANDLE hPrinter);

// Fills *pOut from the sheet's settings, the model database, the resource
// file and the stored counter (0 when it cannot be read). 0 (nothing kept)
// for a missing argument or no memory.
INT SMON_CollectRegistration(HANDLE hPrinter, ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                             StatusMonitorRegistration* pOut);
// Writes the record under the printer's monitor key (made when missing), in
// the fixed order; the first failing write ends it. 1 when all were written.
INT SMON_WriteRegistration(HANDLE hPrinter, ModelContext* pContext, const StatusMonitorRegistration* pRegistration);
// Frees the record's texts and clears it.
void SMON_FreeRegistration(StatusMonitorRegistration* pRegistration);
// One sheet fewer: the stored counter less one, never below 0 (an unreadable
// counter is written as 0). 1/0.
INT SMON_ReleaseRegistration(HANDLE hPrinter, ModelContext* pContext);

// Starts the monitor program of the driver folder for the printer (with
// " -u" under fUnregister); a program that does not start shows a warning on
// hWnd and answers 0.
INT SMON_LaunchStatusMonitor(HANDLE hPrinter, HWND hWnd, BOOL fUnregister);

// Whether the sheet of hWnd links its printer to the monitor: setting 5199
// on and the model without SMON_CAP_NO_MONITOR. 1/0.
INT SMON_IsLinkEnabled(HWND hWnd);
