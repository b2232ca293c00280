// The main page's paper source dialog (window 53, template 3731) with the two
// buttons that offer to switch the paper source before they open its
// options, the finishing dialog (window 54, template 3771), and the paper
// source's own option dialogs: manual feed (window 40, template 3460) and
// automatic tray selection (window 41, template 3490).
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"
#include "page_parts/main_page.h"

// The windows' descriptors.
extern const WndInfo OFFER_Window53Info;
extern const WndInfo OFFER_Window54Info;
extern const WndInfo OFFER_Window40Info;
extern const WndInfo OFFER_Window41Info;

// The item records the item-set button (1004) chooses from: windows 21, 37
// and 48 for item sets 0, 1 and 2. The main page's layout 580 uses them too.
extern const VariantButtonData OFFER_VariantButtonData;

// Controls and values of the paper source dialog.
enum : INT {
  OFFER_SOURCE_COMBO = 1016,       // setting 265
  OFFER_MANUAL_FEED_BUTTON = 2832,  // opens window 40
  OFFER_AUTO_TRAY_BUTTON = 1008,    // opens window 41
};
enum : WORD {
  OFFER_SET_PAPER_SOURCE = 265,
  OFFER_SET_MANUAL_FEED_BUTTON = 36898,
  OFFER_SET_AUTO_TRAY_BUTTON = 36899,
};
constexpr DWORD OFFER_SOURCE_MANUAL_FEED = 4;
constexpr DWORD OFFER_SOURCE_AUTO_TRAY = 7;

// Offers to set wSettingId to dwWanted before a dialog of that value's own
// options opens. Nothing is asked when the value's entry is disabled or
// hidden, or when the setting holds it already; otherwise string nMessageId
// (list title, the entry's text twice) asks Yes or No under caption 265.
// Yes writes the value, selects its entry in combo nComboId (counted among
// the entries that are not hidden) and reads the bindings of the item and
// the combo again. 1 when done or nothing to do (also for No), 0 when the
// value is none of the list's or a step fails.
INT PG_OfferSettingChange(ControlContext* pContext, const CtrlInfo* pItem, WORD wSettingId, INT nComboId,
                          DWORD dwWanted, INT nMessageId);

// Button 2832: offers the manual feed (265 = 4, string 5189), then the chain
// opens window 40.
INT_PTR PG_OfferFourButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1008: notes the change for favourites, offers the automatic tray
// (265 = 7, string 5190), then the chain opens window 41.
INT_PTR PG_OfferSevenButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
