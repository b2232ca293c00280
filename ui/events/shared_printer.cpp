// The shared-printer warning of STARTDOCPOST: a document that registers a
// form on a printer shared over the network puts it in every user's reach,
// so the user is asked before it goes.
#include <windows.h>
#include <winspool.h>

#include <cstddef>
#include <cstring>

#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "utilities.h"

namespace {

constexpr UINT kIdsSharedFormWarning = 3;  // the warning text of the resource file
constexpr int kWarningChars = 260;
constexpr DWORD kSharedOnNetwork = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;

// The printer's attributes; FALSE when the spooler cannot tell them.
BOOL PrinterAttributes(HANDLE hPrinter, DWORD* pdwAttributes) {
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(UTIL_GetPrinterInfo(hPrinter, 2));
  if (info == nullptr) return FALSE;
  *pdwAttributes = info->Attributes;
  UTIL_FreeIfSet(info);
  return TRUE;
}

}  // namespace

INT DOCEV_CheckSharedPrinter(HANDLE hPrinter, HDC hdc) {
  DocEventRecord* record = DOCEV_FindRecord(hPrinter);
  if (record == nullptr || record->fDocumentStarted == 0) return -1;
  DWORD notStarted = 0;
  if (ExtEscape(hdc, DRVESC_QUERY_DOCUMENT_STATE, 0, nullptr, sizeof notStarted,
                reinterpret_cast<LPSTR>(&notStarted)) <= 0)
    return -1;
  // The renderer started the document on its own: nothing of this driver's
  // job goes with it.
  if (notStarted == 0) return 1;
  INT formJob = 0;
  DWORD attributes = 0;
  if (!DEVM_ReadNumber(DOCEV_SET_FORM_JOB, record->settings, record->printerSettings, &formJob) || formJob != 1 ||
      !PrinterAttributes(hPrinter, &attributes) || (attributes & kSharedOnNetwork) != kSharedOnNetwork)
    return 1;
  WCHAR text[kWarningChars + 1] = {0};
  LoadStringW(UTIL_ResourceModule(), kIdsSharedFormWarning, text, kWarningChars);
  // The caption is the device name the settings carry (dmDeviceName).
  WCHAR caption[CCHDEVICENAME + 1] = {0};
  std::memcpy(caption, record->settings + offsetof(DEVMODEW, dmDeviceName), CCHDEVICENAME * sizeof(WCHAR));
  const int answer = MessageBoxW(GetActiveWindow(), text, caption, MB_ICONWARNING | MB_OKCANCEL);
  record->fSharedWarningShown = 1;
  return answer == IDCANCEL ? -1 : 1;
}
