// The direct-fax page (window 52): the fax resolution and report choices as
// radio groups, the header check box and the phone-book button, bound by
// the page engine; its own work at activation and on the button.
#pragma once

#include <windows.h>

#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

// Controls of templates 517 and 6011 (6011 lacks the report group).
enum : INT {
  FAXP_RESOLUTION_LABEL = 6000,
  FAXP_RESOLUTION_FIRST = 6001,  // 6001-6004, one per resolution choice
  FAXP_REPORT_LABEL = 6005,
  FAXP_REPORT_FIRST = 6006,  // 6006-6008, one per report choice
  FAXP_HEADER_CHECK = 6009,
  FAXP_PHONE_BOOK_BUTTON = 6010,
  FAXP_DEFAULTS_BUTTON = 1090,
};

// Settings the page shows or reads.
enum : WORD {
  FAXP_SET_RESOLUTION = 1803,
  FAXP_SET_HEADER = 1859,
  FAXP_SET_REPORT = 1860,
  FAXP_SET_FAX_KIT = 4125,
  FAXP_SET_JOB_TYPE = 334,
};
// The job type of a fax job.
constexpr DWORD FAXP_FAX_JOB_TYPE = 5;

// The page's descriptors: template 517 and the short template 6011.
extern const WndInfo FAXP_PageInfo517;
extern const WndInfo FAXP_PageInfo6011;

// The page's own handler in place of its type's PSN_SETACTIVE.
constexpr INT FAXP_CALLBACK_COUNT = 1;
extern const WindowCallback FAXP_PageCallbacks[FAXP_CALLBACK_COUNT];

// PSN_SETACTIVE: the page engine's activation, then the phone-book button
// enabled only with the fax kit and the defaults button shown only for a
// fax job.
INT_PTR FAXP_OnSetActive(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);

// The phone-book button's own handler: BN_CLICKED opens the phone book
// (FAXL_OpenPhoneBook's answer); everything else is the push button's
// generic behaviour.
INT_PTR FAXP_HandlePhoneBookButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
