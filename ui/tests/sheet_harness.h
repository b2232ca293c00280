// A property sheet the way the sheet entry points will open one, played by
// the tests until those land: a SheetState over a fixture model, the
// sheet's SheetData over the test's settings, the slot table of its page
// list, and the pages from PG_BuildPropSheetPages with the resource file as
// their instance and the SheetData as their lParam, shown with
// PropertySheetW under a modal script.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_user.h>
#include <prsht.h>

#include <functional>
#include <string>

#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_list_env.h"
#include "utilities.h"

namespace sheet_harness {

using page_list_env::W;
using page_list_env::WText;
namespace pt = platform::testing;

// Where the pictures of the pages go, for a person to look at.
inline std::string PicturePath(const char* name) {
  return std::string(KEST_UI_PICTURES) + "/" + name;
}

class SheetHarness : public page_list_env::PageListEnv {
 protected:
  SheetData* sheet = nullptr;

  // Opens a sheet of the list's pages with `caption`; `act` plays the user
  // and must close it. Answers what PropertySheetW answered (-2 when the
  // sheet could not be made); everything the sheet made is freed.
  INT_PTR RunSheet(const WndInfoEntry* const* ppList, INT count, const char16_t* caption,
                   std::function<void(HWND sheet)> act) {
    SettingsSet opened{settings.data(), printer.data(), 0, nullptr};
    sheet = PG_CreateSheetData(nullptr, &state, &opened, nullptr);
    state.pSlotTable = PG_CreateSlotTable(ppList, count);
    INT pageCount = 0;
    PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(ppList, &state, count, &pageCount);
    INT_PTR result = -2;
    if (sheet != nullptr && state.pSlotTable != nullptr && pages != nullptr) {
      for (INT i = 0; i < pageCount; ++i) {
        pages[i].hInstance = UTIL_ResourceModule();
        pages[i].lParam = reinterpret_cast<LPARAM>(sheet);
      }
      PROPSHEETHEADERW header{};
      header.dwSize = sizeof(header);
      header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
      header.hInstance = UTIL_ResourceModule();
      header.pszCaption = W(caption);
      header.nPages = static_cast<UINT>(pageCount);
      header.ppsp = pages;
      pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, act});
      result = PropertySheetW(&header);
      EXPECT_EQ(pt::PendingModals(), 0u);
    }
    if (pages != nullptr) GlobalFree(pages);
    PG_FreePageTitles(&state);
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    // The backgrounds the pictures captured, as the sheet's own teardown
    // frees them.
    ILL_FreeLayerChain(state.pLayerCache);
    state.pLayerCache = nullptr;
    PG_FreeSheetData(&sheet);
    return result;
  }
};

}  // namespace sheet_harness
