// The configuration page (window 6): the installable options with a value
// combo for the selected one, the paper settings and name of the input tray
// selected in the tray list, the printer's network address, the button that
// asks the printer for its installed options, and the check box that links
// the printer to the status monitor.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls of template 503.
enum : INT {
  CONF_OPTION_LIST = 1046,
  CONF_VALUE_COMBO = 3742,
  CONF_VALUE_LABEL = 3741,
  CONF_TRAY_LIST = 1739,
  CONF_TRAY_LIST_LABEL = 1740,
  CONF_TRAY_FIRST = 1743,
  CONF_TRAY_FIRST_LABEL = 1745,
  CONF_TRAY_SECOND = 1744,
  CONF_TRAY_SECOND_LABEL = 1746,
  CONF_TRAY_THIRD = 1741,
  CONF_TRAY_THIRD_LABEL = 1747,
  CONF_TRAY_NAME = 1752,
  CONF_TRAY_NAME_LABEL = 1748,
  CONF_FETCH_BUTTON = 1749,
  CONF_ADDRESS_EDIT = 1750,
  CONF_ADDRESS_LABEL = 1751,
  CONF_MONITOR_CHECK = 1753,
  CONF_OPTIONS_PICTURE = 1310,
};

// Settings the page reads and writes.
enum : WORD {
  CONF_SET_SELECTED_TRAY = 8208,
  CONF_SET_ADDRESS = 8209,
  CONF_SET_COMMUNITY = 8212,
  CONF_SET_MONITOR_LINK = 5199,
  CONF_SET_FETCH = 36895,
  CONF_SET_MODEL_NAME = 259,
  CONF_SET_DEVICE_NAME = 1,
  CONF_SET_PLACEHOLDER = 36914,
  CONF_SET_TRAY_FIRST = 6145,  // 6145-6159: the first paper setting of trays 1-15
  CONF_SET_TRAY_FIRST_LAST = 6159,
};
// The paper value of combo 1743 that stays disabled unless it is current.
constexpr DWORD CONF_CUSTOM_PAPER_VALUE = 275;
// Capabilities: the community is asked (bit 49); no status-monitor link (bit 50).
constexpr DWORD CONF_CAP_COMMUNITY = 0xFFFF0031;
constexpr DWORD CONF_CAP_NO_MONITOR_LINK = 0xFFFF0032;
// The page's window slot (its choice lists are rebuilt there).
constexpr INT CONF_WINDOW = 6;
// The title string of the page's second page record.
constexpr INT CONF_SECOND_RECORD_TITLE = 4623;

// The page's descriptor; its second page record (title 4623) shares it.
extern const WndInfo CONF_PageInfo;
// The 44 installable options in list order.
constexpr INT CONF_OPTION_COUNT = 44;
extern const ItemSetting CONF_OptionSettings[CONF_OPTION_COUNT];

// Whether a change of the setting makes a fetched address stale.
BOOL PG_IsAddressStaleSetting(WORD wSettingId);

// Combo 3742 follows the option selected in list 1046.
INT_PTR PG_OptionValueComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                   const CtrlInfo* pItem, LPCVOID pKindData);
// The tray list: the trays' lists rebuilt on PSN_SETACTIVE, then the first
// tray whose state is neither 1 nor 6 selected.
INT_PTR PG_TrayListHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// Combos 1743, 1744 and 1741 follow the selected tray; 1743's entry 275 is
// disabled unless it is current.
INT_PTR PG_TrayFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// The tray's name (6401-6405 for tray numbers 13-17), shown disabled; empty
// for any other tray.
INT_PTR PG_TrayNameHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// The address field: emptied (with the community) on a refresh after a
// change of a setting that makes it stale.
INT_PTR PG_AddressFieldHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                               const CtrlInfo* pItem, LPCVOID pKindData);
// Asks the printer for its installed options, trays and address and writes
// what it answers: 1 with an answer, 0 without.
BOOL PG_FetchInstalledOptions(ControlContext* pContext, const CtrlInfo* pItem);
// Button 1749: the fetch, then the status-monitor link and the address as
// its outcome says, and the window refreshed.
INT_PTR PG_FetchOptionsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// Check box 1753: checking it fetches first, and a failed fetch leaves it
// unchecked; hidden on models without the link.
INT_PTR PG_MonitorLinkHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// Without an address the link is switched off and the window refreshed.
BOOL PG_DropLinkWithoutAddress(ControlContext* pContext);
