// A user-interface driver for the printer DC tests. It logs every document
// event, hands back at CREATEDCPRE a device mode of its own (the caller's
// with print quality 300) and at RESETDCPRE the caller's with half its
// print quality, and fails the event named by the printer-data
// value "FailEvent" (a DWORD event number). With the value "PageAtEnd" set
// it prints a page of its own on the DC at ENDDOCPRE, with an escape on it,
// as a driver adding a last page does. Its own device mode is a
// DEVMODEW with 16 private bytes, to which DrvConvertDevMode converts.
#include <windows.h>

#include <winddiui.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "fixture_log.h"

namespace {

DWORD PrinterDword(HANDLE printer, LPWSTR name) {
  DWORD type = 0, value = 0, needed = 0;
  if (GetPrinterDataW(printer, name, &type, reinterpret_cast<LPBYTE>(&value), sizeof value, &needed) !=
      ERROR_SUCCESS)
    return 0;
  return value;
}

DWORD FailingEvent(HANDLE printer) {
  WCHAR name[] = TEXT("FailEvent");
  return PrinterDword(printer, name);
}

bool PageAtEnd(HANDLE printer) {
  WCHAR name[] = TEXT("PageAtEnd");
  return PrinterDword(printer, name) != 0;
}

// Hands back a copy of the caller's device mode with another print quality;
// the POST event frees it.
std::string HandOut(const DEVMODEW* callers, short quality, PVOID out) {
  const std::size_t size = callers->dmSize + callers->dmDriverExtra;
  auto* copy = static_cast<PDEVMODEW>(HeapAlloc(GetProcessHeap(), 0, size));
  std::memcpy(copy, callers, size);
  copy->dmFields |= DM_PRINTQUALITY;
  copy->dmPrintQuality = quality;
  *static_cast<PDEVMODEW*>(out) = copy;
  return " handed-out";
}

}  // namespace

extern "C" int WINAPI DrvDocumentEvent(HANDLE hPrinter, HDC hdc, int iEsc, ULONG cbIn, PVOID pvIn, ULONG cbOut,
                                       PVOID pvOut) {
  const int event = DOCUMENTEVENT_EVENT(iEsc);
  std::string line = "ui DrvDocumentEvent " + std::to_string(event) + (hdc != nullptr ? " hdc" : " nohdc");
  if (event == DOCUMENTEVENT_CREATEDCPRE && cbIn >= sizeof(DOCEVENT_CREATEDCPRE) && cbOut >= sizeof(PDEVMODEW)) {
    const DEVMODEW* callers = static_cast<const DOCEVENT_CREATEDCPRE*>(pvIn)->pdm;
    if (callers != nullptr) line += HandOut(callers, 300, pvOut);
  }
  if (event == DOCUMENTEVENT_RESETDCPRE && cbIn >= sizeof(PDEVMODEW) && cbOut >= sizeof(PDEVMODEW) &&
      FailingEvent(hPrinter) != static_cast<DWORD>(event)) {
    const DEVMODEW* callers = *static_cast<PDEVMODEW*>(pvIn);
    if (callers != nullptr) line += HandOut(callers, static_cast<short>(callers->dmPrintQuality / 2), pvOut);
  }
  if ((event == DOCUMENTEVENT_CREATEDCPOST || event == DOCUMENTEVENT_RESETDCPOST) && cbIn >= sizeof(PDEVMODEW)) {
    PDEVMODEW handed = *static_cast<PDEVMODEW*>(pvIn);
    if (handed != nullptr) {
      HeapFree(GetProcessHeap(), 0, handed);
      line += " freed";
    }
  }
  if (event == DOCUMENTEVENT_STARTDOCPRE && cbIn >= sizeof(DOCINFOW*)) {
    const DOCINFOW* info = *static_cast<DOCINFOW* const*>(pvIn);
    line += " doc=";
    for (LPCWSTR c = info != nullptr ? info->lpszDocName : nullptr; c != nullptr && *c != 0; ++c)
      line.push_back(static_cast<char>(*c & 0x7F));
  }
  if (event == DOCUMENTEVENT_STARTDOCPOST && cbIn >= sizeof(DWORD))
    line += " job=" + std::to_string(*static_cast<const DWORD*>(pvIn));
  if (event == DOCUMENTEVENT_ESCAPE && cbIn >= sizeof(DOCEVENT_ESCAPE))
    line += " escape=" + std::to_string(static_cast<const DOCEVENT_ESCAPE*>(pvIn)->iEscape);
  const bool fail = FailingEvent(hPrinter) == static_cast<DWORD>(event);
  FixtureLog(line + (fail ? " -> -1" : ""));
  if (fail) return DOCUMENTEVENT_FAILURE;
  if (event == DOCUMENTEVENT_ENDDOCPRE && hdc != nullptr && PageAtEnd(hPrinter)) {
    const char mark[2] = {'E', 'N'};
    if (StartPage(hdc) <= 0 || ExtEscape(hdc, 0x5200, sizeof mark, mark, 0, nullptr) <= 0 || EndPage(hdc) <= 0)
      return DOCUMENTEVENT_FAILURE;
  }
  return event == DOCUMENTEVENT_ESCAPE ? DOCUMENTEVENT_UNSUPPORTED : DOCUMENTEVENT_SUCCESS;
}

// Without a sheet, the size query answers the size of the device mode the
// printer stores; a copy writes it to the output.
extern "C" LONG WINAPI DrvDocumentPropertySheets(PPROPSHEETUI_INFO pPSUIInfo, LPARAM lParam) {
  auto* header = reinterpret_cast<PDOCUMENTPROPERTYHEADER>(lParam);
  FixtureLog("ui DrvDocumentPropertySheets " + std::string(pPSUIInfo == nullptr ? "nosheet" : "sheet") +
             " mode=" + std::to_string(header != nullptr ? header->fMode : 0));
  if (pPSUIInfo != nullptr || header == nullptr) return -1;
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  dm.dmDriverExtra = 16;
  dm.dmFields = DM_ORIENTATION;
  dm.dmOrientation = 1;
  const DWORD whole = sizeof dm + 16;
  header->cbOut = whole;
  if (header->fMode == 0 || header->pdmOut == nullptr) return static_cast<LONG>(whole);
  std::memset(header->pdmOut, 0, whole);
  std::memcpy(header->pdmOut, &dm, sizeof dm);
  if (header->pdmIn != nullptr && (header->fMode & DM_IN_BUFFER) && (header->pdmIn->dmFields & DM_ORIENTATION))
    header->pdmOut->dmOrientation = header->pdmIn->dmOrientation;
  return 1;
}

// Two papers: Letter (1) and A4 (9).
extern "C" DWORD WINAPI DrvDeviceCapabilities(HANDLE, PWSTR, WORD iDevCap, VOID* pvOutput, PDEVMODEW) {
  FixtureLog("ui DrvDeviceCapabilities " + std::to_string(iDevCap));
  if (iDevCap != DC_PAPERS) return static_cast<DWORD>(-1);
  if (pvOutput != nullptr) {
    auto* papers = static_cast<WORD*>(pvOutput);
    papers[0] = 1;
    papers[1] = 9;
  }
  return 2;
}

extern "C" BOOL WINAPI DrvPrinterEvent(LPWSTR pPrinterName, INT DriverEvent, DWORD Flags, LPARAM) {
  std::string name;
  for (LPCWSTR c = pPrinterName; c != nullptr && *c != 0; ++c) name.push_back(static_cast<char>(*c & 0x7F));
  FixtureLog("ui DrvPrinterEvent " + std::to_string(DriverEvent) + " " + name + " flags=" + std::to_string(Flags));
  return TRUE;
}

namespace {

std::string Narrow(LPCWSTR text) {
  std::string out;
  for (LPCWSTR c = text; c != nullptr && *c != 0; ++c) out.push_back(static_cast<char>(*c & 0x7F));
  return out;
}

}  // namespace

// Any device mode becomes the driver's own: the public part kept, 16 private bytes of 0x5A.
extern "C" BOOL WINAPI DrvConvertDevMode(LPWSTR pPrinterName, PDEVMODEW pdmIn, PDEVMODEW pdmOut, PLONG pcbNeeded,
                                         DWORD fMode) {
  FixtureLog("ui DrvConvertDevMode " + Narrow(pPrinterName) + " mode=" + std::to_string(fMode) +
             " size=" + std::to_string(pcbNeeded != nullptr ? *pcbNeeded : -1));
  const LONG whole = static_cast<LONG>(sizeof(DEVMODEW) + 16);
  if (pcbNeeded == nullptr || pdmIn == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (*pcbNeeded < whole || pdmOut == nullptr) {
    *pcbNeeded = whole;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memset(pdmOut, 0x5A, static_cast<std::size_t>(whole));
  std::memcpy(pdmOut, pdmIn, std::min<std::size_t>(pdmIn->dmSize, sizeof(DEVMODEW)));
  pdmOut->dmSize = sizeof(DEVMODEW);
  pdmOut->dmDriverExtra = 16;
  *pcbNeeded = whole;
  return TRUE;
}

extern "C" BOOL WINAPI DrvUpgradePrinter(DWORD Level, LPBYTE pDriverUpgradeInfo) {
  const auto* info = reinterpret_cast<const DRIVER_UPGRADE_INFO_1*>(pDriverUpgradeInfo);
  FixtureLog("ui DrvUpgradePrinter " + std::to_string(Level) + " " + Narrow(info != nullptr ? info->pPrinterName : nullptr));
  return Level == 1 && info != nullptr;
}
