// What the tests of the paper arithmetic, the margin checks and the opening
// messages share: the page fixture with sane user papers (the user size and
// two custom slots), a choice-list cache for the page window, and a control
// context over the page's current settings.
#pragma once

#include "custom_paper.h"
#include "page_conflict_env.h"
#include "page_engine/control_context.h"
#include "page_engine/slot_table.h"
#include "page_engine/window_catalogue.h"
#include "stores/margin_store.h"
#include "utilities.h"

namespace paper_sheet_env {

using page_conflict_env::TakeText;
using page_conflict_env::W;
using page_conflict_env::WText;

inline constexpr WORD kCustomSlot0 = 262;
inline constexpr WORD kCustomSlot1 = 263;

class PaperSheetEnv : public page_conflict_env::PageConflictEnv {
 protected:
  ControlContext context{};

  void SetUp() override {
    PageConflictEnv::SetUp();
    state.hPrinter = hPrinter;
    sheet.current = SettingsSet{settings.data(), printer.data(), 0, nullptr};
    state.pSlotTable = PG_CreateSlotTable(nullptr, 0);
    ASSERT_NE(state.pSlotTable, nullptr);
    ASSERT_NE(UTIL_ResourceModule(), nullptr);
    Set(SETID_ORIENTATION, 1);
    Set(SETID_CUSTOM_WIDTH, 2100);
    Set(SETID_CUSTOM_LENGTH, 2970);
    SetSlot(0, 2000, 3000);
    SetSlot(1, 1000, 1500);
    Set(1283, 0);
    Set(1281, 0);
    Set(383, 0);
    Set(463, 0);
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 1, WM_COMMAND, PG_TYPE_PAGE));
  }

  void TearDown() override {
    PG_FreeSlotTable(state.pSlotTable);
    state.pSlotTable = nullptr;
    PageConflictEnv::TearDown();
  }

  // Opens another variant of the fixture for the sheet and its context.
  void Use(const char16_t* path) {
    UseDatabase(path);
    state.hPrinter = hPrinter;
    ASSERT_TRUE(PG_InitControlContext(&context, page, nullptr, 1, WM_COMMAND, PG_TYPE_PAGE));
  }

  // Stores four equal margins of a paper (in the caller's order of layout
  // kind nKind) per user or in the printer's margin set.
  void StoreMargins(WORD wPaper, BOOL fPerUser, LONG nMargin, INT nKind) {
    const LONG margins[4] = {nMargin, nMargin, nMargin, nMargin};
    StoreMargins(wPaper, fPerUser, margins, nKind);
  }
  // Four margins in the store's caller order: top, bottom, right, left.
  void StoreMargins(WORD wPaper, BOOL fPerUser, const LONG (&margins)[4], INT nKind) {
    if (fPerUser) {
      ASSERT_EQ(USTORE_WriteUserMargins(hPrinter, model, wPaper, margins, nullptr, nKind), USTORE_MARGIN_OK);
      return;
    }
    MarginSet* set = USTORE_LoadMarginSet(hPrinter);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(USTORE_SetMargins(hPrinter, wPaper, margins, set, nKind), USTORE_MARGIN_OK);
    ASSERT_EQ(USTORE_SaveMarginSet(hPrinter, set), USTORE_MARGIN_OK);
    USTORE_FreeMarginSet(set);
  }

  // The first margin of a paper as stored per user or in the set; -1 for none.
  LONG StoredMargin(WORD wPaper, BOOL fPerUser, INT nKind) {
    LONG margins[4] = {-1, -1, -1, -1};
    if (fPerUser) {
      USTORE_ReadUserMarginsCaller(hPrinter, model, nullptr, wPaper, margins, nKind);
    } else {
      MarginSet* set = USTORE_LoadMarginSet(hPrinter);
      USTORE_GetSetMargins(set, wPaper, margins, nKind);
      USTORE_FreeMarginSet(set);
    }
    return margins[0];
  }

  void SetSlot(WORD wSlot, DWORD dwWidth, DWORD dwLength) {
    Set(static_cast<WORD>(SETID_SLOT_WIDTH_FIRST + wSlot), dwWidth);
    Set(static_cast<WORD>(SETID_SLOT_LENGTH_FIRST + wSlot), dwLength);
  }
};

}  // namespace paper_sheet_env
