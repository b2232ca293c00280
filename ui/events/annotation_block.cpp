// The annotation block of a job: the texts the renderer may print on each
// page (user name, user and host, document name, date and time), each
// switched on by its own setting. The renderer adds the positions and the
// page number.
#include <cstdarg>

#include "escape_protocol.h"
#include "event_settings.h"
#include "events/document_events.h"
#include "events/event_record.h"
#include "model_db/model_db.h"
#include "utilities.h"

namespace {

constexpr WORD kSetUserName = 1296;
constexpr WORD kSetUserAndHost = 1297;
constexpr WORD kSetDocumentName = 1298;
constexpr WORD kSetPageNumber = 1299;
constexpr WORD kSetDate = 1300;
constexpr WORD kSetTime = 1301;
// With this capability the user-and-host text holds the user name alone.
constexpr DWORD kCapUserWithoutHost = 0x2000000;
constexpr UINT kIdsTimeFormat = 5178;
constexpr UINT kIdsDateMonthFirst = 5179;  // LOCALE_IDATE 0; 1 and 2 follow
constexpr INT kLocaleDateOrders = 3;
constexpr WCHAR kUnknownHost[] = TEXT("UnknownHost");
// wsprintfW writes at most 1,024 characters and the terminator.
constexpr INT kFormatChars = 1025;

bool IsOn(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings) {
  INT value = 0;
  return DEVM_ReadNumber(wId, pSettings, pPrinterSettings, &value) && value == 1;
}

// Stores a text as it survives the system's ANSI code page in cbAnsi bytes
// with the terminator; a text that does not fit is stored empty. pszOut holds
// cbAnsi characters.
void StoreThroughAnsi(LPCWSTR pszText, LPWSTR pszOut, INT cbAnsi) {
  pszOut[0] = 0;
  CHAR ansi[ESC_ANNOTATION_USER_CHARS];
  if (cbAnsi > static_cast<INT>(sizeof ansi)) return;
  if (WideCharToMultiByte(CP_ACP, 0, pszText, -1, ansi, cbAnsi, nullptr, nullptr) <= 0) return;
  if (MultiByteToWideChar(CP_ACP, 0, ansi, -1, pszOut, cbAnsi) <= 0) pszOut[0] = 0;
}

// The date of the user's locale order: month, day and year (0), day, month
// and year (1) or year, month and day (2, also for an order the locale does
// not give).
void FormatDate(const SYSTEMTIME& now, HMODULE hResources, LPWSTR pszOut) {
  WCHAR order[4] = {};
  INT index = 2;
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, 4) > 0 && order[0] >= TEXT('0') &&
      order[0] < TEXT('0') + kLocaleDateOrders && order[1] == 0)
    index = order[0] - TEXT('0');
  WCHAR pattern[kFormatChars] = {};
  if (hResources == nullptr ||
      LoadStringW(hResources, kIdsDateMonthFirst + static_cast<UINT>(index), pattern, kFormatChars) <= 0)
    return;
  WCHAR month[8];
  WCHAR day[8];
  wsprintfW(month, TEXT("%02d"), now.wMonth);
  wsprintfW(day, TEXT("%02d"), now.wDay);
  UTIL_FormatMessage(pszOut, ESC_ANNOTATION_DATE_CHARS, pattern, static_cast<INT>(now.wYear), month, day);
}

void FormatTime(const SYSTEMTIME& now, HMODULE hResources, LPWSTR pszOut) {
  WCHAR pattern[kFormatChars] = {};
  WCHAR text[kFormatChars] = {};
  if (hResources == nullptr || LoadStringW(hResources, kIdsTimeFormat, pattern, kFormatChars) <= 0) return;
  wsprintfW(text, pattern, now.wHour, now.wMinute);
  lstrcpynW(pszOut, text, ESC_ANNOTATION_TIME_CHARS);
}

}  // namespace

INT DOCEV_BuildAnnotationBlock(EscAnnotationBlock* pBlock, HANDLE hPrinter, HDC hdc, LPVOID pSettings,
                               LPVOID pPrinterSettings, LPCWSTR pszDocumentName, ModelContext* pContext) {
  (void)hPrinter;
  (void)hdc;
  if (pBlock == nullptr) return 1;
  *pBlock = EscAnnotationBlock{};
  const bool userOn = IsOn(kSetUserName, pSettings, pPrinterSettings);
  const bool hostOn = IsOn(kSetUserAndHost, pSettings, pPrinterSettings);
  const bool documentOn = IsOn(kSetDocumentName, pSettings, pPrinterSettings);
  const bool dateOn = IsOn(kSetDate, pSettings, pPrinterSettings);
  const bool timeOn = IsOn(kSetTime, pSettings, pPrinterSettings);

  WCHAR user[DOCEV_USER_NAME_CHARS] = {};
  if (userOn || hostOn) {
    DWORD chars = DOCEV_USER_NAME_CHARS;
    if (DOCEV_GetJobUserName(user, &chars) == 0) user[0] = 0;
  }
  if (userOn) StoreThroughAnsi(user, pBlock->userName, ESC_ANNOTATION_USER_CHARS);
  if (hostOn) {
    WCHAR text[DOCEV_USER_NAME_CHARS + 1 + DOCEV_DETAILS_NAME_CHARS] = {};
    lstrcpynW(text, user, DOCEV_USER_NAME_CHARS);
    DWORD words[2] = {0, 0};
    const bool hostless = pContext != nullptr && DDD_GetCapabilityWords(pContext->main, words) &&
                          UTIL_TestCapability(words, kCapUserWithoutHost);
    if (!hostless) {
      WCHAR host[DOCEV_DETAILS_NAME_CHARS] = {};
      DWORD size = DOCEV_DETAILS_NAME_CHARS;
      if (!GetComputerNameW(host, &size)) lstrcpynW(host, kUnknownHost, DOCEV_DETAILS_NAME_CHARS);
      lstrcatW(text, TEXT("\\"));
      lstrcatW(text, host);
    }
    StoreThroughAnsi(text, pBlock->userAndHost, ESC_ANNOTATION_HOST_CHARS);
  }
  if (documentOn && pszDocumentName != nullptr)
    lstrcpynW(pBlock->documentName, pszDocumentName, ESC_ANNOTATION_DOCUMENT_CHARS);

  if (dateOn || timeOn) {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    const HMODULE resources = UTIL_ResourceModule();
    if (dateOn) FormatDate(now, resources, pBlock->date);
    if (timeOn) FormatTime(now, resources, pBlock->time);
  }
  pBlock->annotationOn = dateOn || timeOn || userOn || hostOn || documentOn ||
                                 IsOn(kSetPageNumber, pSettings, pPrinterSettings)
                             ? 1
                             : 0;
  return 1;
}
