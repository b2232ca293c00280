// A property sheet of one page the way the sheet entry points open one,
// played by a test: the SheetData over the test's settings blocks, the slot
// table of the one-page list with the windows the page opens, the page from
// PG_BuildPropSheetPages with the resource file as its instance, shown with
// PropertySheetW under a modal script.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <prsht.h>

#include <functional>
#include <vector>

#include "page_engine/page_lists.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "utilities.h"

namespace one_page_sheet {

// Opens the sheet of page `entry` titled pszCaption over the settings
// blocks; `act` gets the sheet and page windows and plays the user; the
// sheet is then cancelled (unless `act` closed it). *ppSheet holds the
// sheet's SheetData while it is open; everything the sheet made is freed
// afterwards. `nested` scripts the modal windows the page opens by itself
// before `act` runs; *pResult, when given, gets what PropertySheetW answered.
inline void Run(SheetState* pState, SheetData** ppSheet, LPVOID pSettings, LPVOID pPrinterSettings,
                const WndInfoEntry* entry, LPCWSTR pszCaption,
                const std::function<void(HWND sheetWindow, HWND page)>& act,
                std::vector<platform::testing::ModalScript> nested = {}, INT_PTR* pResult = nullptr) {
  namespace pt = platform::testing;
  SettingsSet opened{pSettings, pPrinterSettings, 0, nullptr};
  *ppSheet = PG_CreateSheetData(nullptr, pState, &opened, nullptr);
  ASSERT_NE(*ppSheet, nullptr);
  const WndInfoEntry* list[] = {entry};
  // The slots hold the page and the windows it opens, as in a whole sheet.
  INT slotCount = 0;
  const WndInfoEntry** slots = PG_ExpandPageEntries(list, 1, &slotCount);
  ASSERT_NE(slots, nullptr);
  pState->pSlotTable = PG_CreateSlotTable(slots, slotCount);
  GlobalFree(slots);
  INT pageCount = 0;
  PROPSHEETPAGEW* pages = PG_BuildPropSheetPages(list, pState, 1, &pageCount);
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pageCount, 1);
  pages[0].hInstance = UTIL_ResourceModule();
  pages[0].lParam = reinterpret_cast<LPARAM>(*ppSheet);
  PROPSHEETHEADERW header{};
  header.dwSize = sizeof(header);
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hInstance = UTIL_ResourceModule();
  header.pszCaption = pszCaption;
  header.nPages = 1;
  header.ppsp = pages;
  // A window that opens while the sheet comes up is scripted before the
  // sheet itself, whose script is taken once its queue is drained.
  for (platform::testing::ModalScript& script : nested) pt::ExpectModal(std::move(script));
  pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND s) {
                                    const auto shown = pt::ReadPropertySheet(s);
                                    ASSERT_TRUE(shown);
                                    ASSERT_EQ(shown->pages.size(), 1u);
                                    act(s, shown->pages[0].window);
                                    // A sheet `act` closed takes no more buttons.
                                    pt::ClickSheetButton(s, pt::SheetButton::kCancel);
                                  }});
  const INT_PTR result = PropertySheetW(&header);
  if (pResult != nullptr) *pResult = result;
  EXPECT_EQ(pt::PendingModals(), 0u);
  GlobalFree(pages);
  PG_FreePageTitles(pState);
  PG_FreeSlotTable(pState->pSlotTable);
  pState->pSlotTable = nullptr;
  PG_FreeSheetData(ppSheet);
}

}  // namespace one_page_sheet
