// The property sheets of printing preferences, an application's document
// settings and the printer properties: the sheet made for the common
// property-sheet interface and freed after it, the sheet callback behind the
// two sheet exports, where a confirmed sheet keeps its settings, and the
// device-mode merge without a sheet.
#pragma once

#include <windows.h>

#include <compstui.h>

#include "page_engine/sheet_state.h"
#include "ui_driver_abi.h"

// Bytes of the driver's device mode a sheet hands back.
constexpr DWORD UIDRV_SHEET_DEVMODE_SIZE = 1568;

// The icon of the sheets' title bar in the resource file.
constexpr UINT UIDRV_IDI_SHEET = 64082;
// The warning shown when the printer's settings were saved elsewhere while
// the device sheet was open, with the warning caption.
constexpr UINT UIDRV_IDS_SETTINGS_CHANGED_ELSEWHERE = 5328;
constexpr UINT UIDRV_IDS_WARNING_CAPTION = 265;

// Sheet types of UIDRV_SheetCallback (those of the page tables).
enum : INT { UIDRV_SHEET_DEVICE = 1, UIDRV_SHEET_DOCUMENT = 2 };

// Settings the sheets read and write.
constexpr WORD UIDRV_SET_EXCHANGE_FILE = 374;  // text: the exchange file of the settings
constexpr WORD UIDRV_SET_PER_USER_STORE = 439; // byte: 1 file or per-user store, 0 printer data
constexpr WORD UIDRV_SET_CREATION_FLAG = 8201;
constexpr WORD UIDRV_SET_DRIVER_VERSION = 8203;
constexpr WORD UIDRV_SET_GLOBAL_OUTPUT = 1341;  // the output is a global block of its own size
constexpr WORD UIDRV_SET_CUSTOM_WIDTH = 5889;   // + slot, tenths of a millimetre
constexpr WORD UIDRV_SET_CUSTOM_LENGTH = 5909;  // + slot
constexpr WORD UIDRV_CUSTOM_SLOTS = 20;
// The model-database property of the registry base.
constexpr WORD UIDRV_PROP_REGISTRY_BASE = 30;

// Loads "compstui.dll" inside the module's activation context, calls its
// "CommonPropertySheetUIW" with the callback and frees the library: its
// answer, or -1 when the library or the entry is missing.
LONG UIDRV_RunPropertySheet(HWND hOwner, PFNPROPSHEETUI pfnCallback, LPARAM lParam, LPDWORD pResult);

// The work behind both sheet exports for one reason of the common property
// sheet: 1 done, 0 for SET_RESULT (the export stores), -1 on failure or an
// unknown reason. nSheetType is UIDRV_SHEET_DOCUMENT or UIDRV_SHEET_DEVICE.
LONG UIDRV_SheetCallback(INT nSheetType, PPROPSHEETUI_INFO pInfo, LPARAM lParam);

// A new SheetData over a new SheetState for the printer, with the printer's
// device mode merged with pAppDevMode (may be null) and its extension block;
// null on any failure, with everything made freed.
SheetData* UIDRV_CreateSheet(HANDLE hPrinter, const DEVMODEW* pAppDevMode, DWORD fMode);
// Frees the sheet's state with everything it holds, then the SheetData.
void UIDRV_FreeSheet(SheetData* pData);

// A confirmed document sheet's settings into the output device mode and the
// store the owner window selects: 1, -1 without an output or a printer.
LONG UIDRV_StoreDocumentSheet(SheetData* pData, DOCUMENTPROPERTYHEADER* pHeader);
// A confirmed device sheet's save: CPSUI_CANCEL when the stored printer
// settings are newer than the sheet's (nothing saved; the user is told),
// else the result given.
LRESULT UIDRV_SaveDeviceSheet(SheetData* pData, LRESULT lResult);

// The merge without a sheet: 1, -1, or the device mode's size.
LONG UIDRV_DocumentPropertiesNoUI(DOCUMENTPROPERTYHEADER* pHeader);
