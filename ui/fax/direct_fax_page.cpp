// The direct-fax page: its item tables, its activation and the phone-book
// button.
#include "fax/direct_fax_page.h"

#include "dm_client.h"
#include "fax/fax_list.h"
#include "page_engine/check_radio.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_lifecycle.h"

namespace {

// Binds the page's controls to settings through constant tables and adds two handlers for what the
// tables do not cover. The page engine gets one WndInfo per template, whose item array pairs
// control ids with settings and kinds. The callback table routes activation to FAXP_OnSetActive,
// which runs the engine's activation and then sets two buttons from settings read by ReadCurrent.
// Clicks reach FAXP_HandlePhoneBookButton through the phone-book item. The tables hold pointers to
// one another, so they must keep static storage.
constexpr WORD kShown = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
// Labels have no choices to check; they only follow the setting's state.
constexpr ItemSetting kResolutionLabel[] = {{FAXP_SET_RESOLUTION, 0}};
constexpr ItemSetting kResolution[] = {{FAXP_SET_RESOLUTION, kShown}};
constexpr ItemSetting kReportLabel[] = {{FAXP_SET_REPORT, 0}};
constexpr ItemSetting kReport[] = {{FAXP_SET_REPORT, kShown}};
constexpr ItemSetting kHeader[] = {{FAXP_SET_HEADER, kShown}};

constexpr INT kResolutionIds[] = {FAXP_RESOLUTION_FIRST, FAXP_RESOLUTION_FIRST + 1, FAXP_RESOLUTION_FIRST + 2,
                                  FAXP_RESOLUTION_FIRST + 3};
constexpr INT kReportIds[] = {FAXP_REPORT_FIRST, FAXP_REPORT_FIRST + 1, FAXP_REPORT_FIRST + 2};
// The number is the length of the id array and must change with it.
constexpr RadioGroupSpec kResolutionGroup = {4, kResolutionIds};
constexpr RadioGroupSpec kReportGroup = {3, kReportIds};

// The settings pointer comes before its count here, the reverse of the CtrlInfo fields. The
// handler field stays null; kPhoneBookItem is written out in full because it needs one.
constexpr CtrlInfo Item(INT nControlId, const ItemSetting* pSettings, INT cSettings, SHORT nKind,
                        LPCVOID pKindData) {
  return CtrlInfo{nControlId, cSettings, pSettings, nKind, nullptr, pKindData, PG_NONE, PG_NONE, nullptr};
}

constexpr CtrlInfo kResolutionItems[] = {
    Item(FAXP_RESOLUTION_LABEL, kResolutionLabel, 1, PG_KIND_NONE, nullptr),
    Item(kResolutionIds[0], kResolution, 1, PG_KIND_RADIO, &kResolutionGroup),
    Item(kResolutionIds[1], kResolution, 1, PG_KIND_RADIO, &kResolutionGroup),
    Item(kResolutionIds[2], kResolution, 1, PG_KIND_RADIO, &kResolutionGroup),
    Item(kResolutionIds[3], kResolution, 1, PG_KIND_RADIO, &kResolutionGroup),
};
constexpr CtrlInfo kReportItems[] = {
    Item(FAXP_REPORT_LABEL, kReportLabel, 1, PG_KIND_NONE, nullptr),
    Item(kReportIds[0], kReport, 1, PG_KIND_RADIO, &kReportGroup),
    Item(kReportIds[1], kReport, 1, PG_KIND_RADIO, &kReportGroup),
    Item(kReportIds[2], kReport, 1, PG_KIND_RADIO, &kReportGroup),
};
constexpr CtrlInfo kHeaderItem = Item(FAXP_HEADER_CHECK, kHeader, 1, PG_KIND_CHECK, nullptr);
constexpr CtrlInfo kPhoneBookItem = {FAXP_PHONE_BOOK_BUTTON, 0, nullptr, PG_KIND_BUTTON, &FAXP_HandlePhoneBookButton,
                                     nullptr, PG_NONE, PG_NONE, nullptr};

// Template 517: both groups; 6011 has no report group.
constexpr CtrlInfo kItems517[] = {kResolutionItems[0], kResolutionItems[1], kResolutionItems[2], kResolutionItems[3],
                                  kResolutionItems[4], kReportItems[0],     kReportItems[1],     kReportItems[2],
                                  kReportItems[3],     kHeaderItem,         kPhoneBookItem};
constexpr CtrlInfo kItems6011[] = {kResolutionItems[0], kResolutionItems[1], kResolutionItems[2],
                                   kResolutionItems[3], kResolutionItems[4], kHeaderItem,
                                   kPhoneBookItem};

constexpr DWORD kHelpTopic = 9999;

// A number of the window's current settings; FALSE when it cannot be read.
BOOL ReadCurrent(HWND hWindow, WORD wSetting, DWORD* pdwValue) {
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetWindowSettings(hWindow, &settings, &printer) || settings == nullptr) return FALSE;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // On failure *pdwValue keeps its old value, so callers must test the answer before they use the
  // number.
  if (DMAC_GetValue(wSetting, settings, printer, &type, &size, &value) != DMA_OK) return FALSE;
  *pdwValue = static_cast<DWORD>(value);
  return TRUE;
}

}  // namespace

// The count follows the array, giving 11 items here and 7 for template 6011, so a new item needs
// no second edit.
const WndInfo FAXP_PageInfo517 = {kItems517, static_cast<WORD>(sizeof(kItems517) / sizeof(kItems517[0])),
                                  kHelpTopic, nullptr, nullptr, 0};
const WndInfo FAXP_PageInfo6011 = {kItems6011, static_cast<WORD>(sizeof(kItems6011) / sizeof(kItems6011[0])),
                                   kHelpTopic, nullptr, nullptr, 0};

// Slot 2 is PSN_SETACTIVE in the engine's message table.
const WindowCallback FAXP_PageCallbacks[FAXP_CALLBACK_COUNT] = {{2, &FAXP_OnSetActive}};

INT_PTR FAXP_OnSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall) {
  // Runs first so that the button states set below have the last word; its answer goes back
  // unchanged.
  const INT_PTR answer = PG_OnSetActive(hWindow, uMessage, wParam, lParam, nWindow, pCall);
  DWORD kit = 0;
  // An unreadable setting counts as no kit: the button is then visible but disabled.
  const BOOL withKit = ReadCurrent(hWindow, FAXP_SET_FAX_KIT, &kit) && kit != 0;
  HWND phoneBook = GetDlgItem(hWindow, FAXP_PHONE_BOOK_BUTTON);
  if (phoneBook != nullptr) {
    ShowWindow(phoneBook, SW_SHOW);
    EnableWindow(phoneBook, withKit);
  }
  DWORD jobType = 0;
  // Only the low byte is compared: 0x0105 masks to 5 and is a fax job, 0x0106 is not.
  const BOOL faxJob = ReadCurrent(hWindow, FAXP_SET_JOB_TYPE, &jobType) && (jobType & 0xFF) == FAXP_FAX_JOB_TYPE;
  // This button has no entry in the item tables; a window without it is skipped.
  HWND defaults = GetDlgItem(hWindow, FAXP_DEFAULTS_BUTTON);
  if (defaults != nullptr) {
    ShowWindow(defaults, faxJob ? SW_SHOW : SW_HIDE);
    EnableWindow(defaults, faxJob);
  }
  return answer;
}

INT_PTR FAXP_HandlePhoneBookButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr) return 0;
  // BN_CLICKED is 0, so the WM_COMMAND test must go with it: other messages can have a zero high
  // word too. A click ends here and is not passed to pfnNext.
  if (uMessage == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) return FAXL_OpenPhoneBook(pContext->hWindow);
  return pContext->pfnNext != nullptr ? pContext->pfnNext(pContext, uMessage, wParam, lParam, pItem, pKindData) : 0;
}
