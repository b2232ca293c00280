// The five property-sheet exports through which applications, the spooler
// and the printer folder open kestui's sheets, and the common property
// sheet loaded for each sheet.
#include <winspool.h>

#include "module_paths.h"
#include "activation_context.h"
#include "sheets/sheets.h"
#include "trace_log.h"

namespace {

using CommonPropertySheetFn = LONG(WINAPI*)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);

// PrinterProperties writes a DWORD of 1 under this printer data name to learn whether the caller
// has write access.
constexpr WCHAR kPermissionValue[] = TEXT("Permission");

// The document sheet's answer at SET_RESULT: the confirmed settings stored
// when the caller asked for them, the result passed on.
LONG FinishDocumentSheet(PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  // UserData carries the SheetData that the sheet callback works on, while lParamInit is the value
  // the common property sheet was started with, here the document header. The header is reached by
  // pointer only, so it must outlive the sheet.
  auto* data = reinterpret_cast<SheetData*>(pInfo->UserData);
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  auto* header = reinterpret_cast<DOCUMENTPROPERTYHEADER*>(pInfo->lParamInit);
  if (data == nullptr || result == nullptr || header == nullptr) return -1;
  // Storing needs both an OK and a caller that asked for output. With DM_PROMPT | DM_COPY and
  // CPSUI_CANCEL nothing is stored, yet the cancel is still passed on and the answer is 1. A
  // failed store answers -1 and leaves pInfo->Result unset.
  if (result->Result == CPSUI_OK && (header->fMode & (DM_UPDATE | DM_COPY)) != 0 &&
      UIDRV_StoreDocumentSheet(data, header) < 0)
    return -1;
  pInfo->Result = static_cast<ULONG_PTR>(result->Result);
  return 1;
}

LONG DocumentPropertySheets(PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  if (pInfo == nullptr) {
    // Without a sheet info there is no sheet to run: lParam is then the document header itself and
    // goes straight to the merge.
    return lParam != 0 ? UIDRV_DocumentPropertiesNoUI(reinterpret_cast<DOCUMENTPROPERTYHEADER*>(lParam)) : -1;
  }
  const LONG answer = UIDRV_SheetCallback(UIDRV_SHEET_DOCUMENT, pInfo, lParam);
  // UIDRV_SheetCallback answers 0 only for SET_RESULT, leaving the storing to this step. Its -1
  // must pass through unchanged, or a failed callback would still store settings.
  if (pInfo->Reason == PROPSHEETUI_REASON_SET_RESULT && answer == 0) return FinishDocumentSheet(pInfo, lParam);
  return answer;
}

LONG DevicePropertySheets(PPROPSHEETUI_INFO pInfo, LPARAM lParam) {
  // Unlike the document sheet, the device sheet has no mode without a sheet, so a null info is a
  // failure.
  if (pInfo == nullptr) return -1;
  const LONG answer = UIDRV_SheetCallback(UIDRV_SHEET_DEVICE, pInfo, lParam);
  if (pInfo->Reason != PROPSHEETUI_REASON_SET_RESULT || answer != 0) return answer;
  auto* data = reinterpret_cast<SheetData*>(pInfo->UserData);
  const auto* result = reinterpret_cast<const SETRESULT_INFO*>(lParam);
  if (data == nullptr || result == nullptr) return -1;
  // The save may replace the result: an OK becomes CPSUI_CANCEL when newer printer settings were
  // stored while the sheet was open.
  pInfo->Result = static_cast<ULONG_PTR>(UIDRV_SaveDeviceSheet(data, result->Result));
  return 1;
}

// The document sheet when the caller prompts, else the merge without one.
LONG DocumentProperties(HWND hWnd, DOCUMENTPROPERTYHEADER* pHeader) {
  // A size query, answered before anything else is looked at: with fMode 0 or no output buffer the
  // caller gets 1568, the bytes to allocate for pdmOut.
  if (pHeader->fMode == 0 || pHeader->pdmOut == nullptr) return static_cast<LONG>(UIDRV_SHEET_DEVMODE_SIZE);
  if ((pHeader->fMode & DM_PROMPT) == 0) return UIDRV_DocumentPropertiesNoUI(pHeader);
  DWORD result = 0;
  // The header's address travels as lParam and comes back to DrvDocumentPropertySheets as
  // lParamInit, which is how FinishDocumentSheet finds fMode and pdmOut.
  const LONG sheet =
      UIDRV_RunPropertySheet(hWnd, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(pHeader), &result);
  // Positive answers become IDOK, 0 becomes IDCANCEL and negative ones stay as they are, so the -1
  // of a compstui.dll that did not load reaches the caller as -1.
  if (sheet > 0) return IDOK;
  return sheet == 0 ? IDCANCEL : sheet;
}

// Only pointers are taken over: both device modes and the name stay the caller's and must remain
// valid while the header is in use. Fields not set here are zero.
DOCUMENTPROPERTYHEADER MakeHeader(HANDLE hPrinter, LPWSTR pszDeviceName, PDEVMODEW pdmOut, PDEVMODEW pdmIn,
                                  DWORD fMode) {
  DOCUMENTPROPERTYHEADER header{};
  header.cbSize = sizeof(DOCUMENTPROPERTYHEADER);
  header.hPrinter = hPrinter;
  header.pszPrinterName = pszDeviceName;
  header.pdmIn = pdmIn;
  header.pdmOut = pdmOut;
  header.fMode = fMode;
  return header;
}

}  // namespace

LONG UIDRV_RunPropertySheet(HWND hOwner, PFNPROPSHEETUI pfnCallback, LPARAM lParam, LPDWORD pResult) {
  HMODULE library = ACTX_LoadLibrary(UTIL_GetDriverInstance(), TEXT("compstui.dll"), 0);
  if (library == nullptr) return -1;
  auto run = reinterpret_cast<CommonPropertySheetFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(library, "CommonPropertySheetUIW")));
  const LONG answer = run != nullptr ? run(hOwner, pfnCallback, lParam, pResult) : -1;
  // The library may go only after the call has returned, since its code runs the sheet and calls
  // pfnCallback until then.
  FreeLibrary(library);
  return answer;
}

extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  TRACE_LogEnter(TEXT("DrvDocumentPropertySheets"));
  const LONG result = DocumentPropertySheets(pPSUIInfo, lParam);
  TRACE_LogExit(TEXT("DrvDocumentPropertySheets RetValue = %ld"), result);
  return result;
}

extern "C" LONG WINAPI DrvDevicePropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  TRACE_LogEnter(TEXT("DrvDevicePropertySheets"));
  const LONG result = DevicePropertySheets(pPSUIInfo, lParam);
  TRACE_LogExit(TEXT("DrvDevicePropertySheets RetValue = %ld"), result);
  return result;
}

extern "C" BOOL WINAPI PrinterProperties(HWND hWnd, HANDLE hPrinter) {
  TRACE_LogEnter(TEXT("PrinterProperties"));
  // Whether the user may change the printer: a test write the printer keeps.
  const DWORD one = 1;
  // The header lives on this stack frame, which is enough because UIDRV_RunPropertySheet returns
  // only after the sheet has closed.
  DEVICEPROPERTYHEADER header{};
  header.cbSize = sizeof(DEVICEPROPERTYHEADER);
  header.hPrinter = hPrinter;
  // Any error counts as no permission, not just a denied access. The sheet opens either way, with
  // the flag telling it so.
  if (SetPrinterDataW(hPrinter, const_cast<LPWSTR>(kPermissionValue), REG_DWORD,
                      reinterpret_cast<LPBYTE>(const_cast<DWORD*>(&one)), sizeof one) != ERROR_SUCCESS)
    header.Flags = DPS_NOPERMISSION;
  DWORD result = 0;
  const BOOL answer =
      UIDRV_RunPropertySheet(hWnd, &DrvDevicePropertySheets, reinterpret_cast<LPARAM>(&header), &result) > 0;
  TRACE_LogExit(TEXT("PrinterProperties RetValue = %d"), answer);
  return answer;
}

extern "C" LONG WINAPI DrvDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName, PDEVMODEW pdmOutput,
                                             PDEVMODEW pdmInput, DWORD fMode) {
  TRACE_LogEnter(TEXT("DrvDocumentProperties"));
  DOCUMENTPROPERTYHEADER header = MakeHeader(hPrinter, pDeviceName, pdmOutput, pdmInput, fMode);
  const LONG result = DocumentProperties(hWnd, &header);
  TRACE_LogExit(TEXT("DrvDocumentProperties RetValue = %ld"), result);
  return result;
}

extern "C" LONG WINAPI DrvAdvancedDocumentProperties(HWND hWnd, HANDLE hPrinter, LPWSTR pDeviceName,
                                                     PDEVMODEW pdmOutput, PDEVMODEW pdmInput) {
  TRACE_LogEnter(TEXT("DrvAdvancedDocumentProperties"));
  // DM_PROMPT makes DocumentProperties open the sheet, and DM_COPY makes FinishDocumentSheet store
  // the confirmed settings in pdmOutput.
  DOCUMENTPROPERTYHEADER header =
      MakeHeader(hPrinter, pDeviceName, pdmOutput, pdmInput, DM_COPY | DM_PROMPT | DM_ADVANCED);
  const LONG result = DocumentProperties(hWnd, &header) > 0 ? TRUE : FALSE;
  TRACE_LogExit(TEXT("DrvAdvancedDocumentProperties RetValue = %ld"), result);
  return result;
}
