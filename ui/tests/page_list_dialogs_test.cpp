// The cover and separator dialogs (window 37 for item set 1, window 48 for
// item set 2) opened from the main page's item-set button in its paper
// layout, and their page-number list as a person types it: what each list
// stores, which message a bad list shows, characters without an ANSI form
// undone while typing, one message at a time, an empty list refusing OK;
// and the parse itself over given limits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialogs/page_lists.h"
#include "item_kinds_env.h"
#include "page_engine/item_routing.h"
#include "page_engine/tray_columns.h"
#include "page_parts/main_page.h"
#include "resource_ids.h"
#include "text_fit.h"
#include "window_checks.h"

namespace page_list_dialogs_test {

using namespace item_kinds_env;

constexpr WORD kFirstPage = PLIST_FIRST_SETTING;
constexpr INT kPages = PLIST_CAPACITY;

// The dialog each fixture model opens, with its item set.
struct Dialog {
  const char16_t* database;
  INT window;
  UINT templateId;
  INT itemSet;
  const char* picture;
};
constexpr Dialog kWindow37 = {u"F:\\PAGELST1.DDD", 37, IDD_COVER_SHEETS, 1, "window37.png"};
constexpr Dialog kWindow48 = {u"F:\\PAGELST2.DDD", 48, IDD_COVER_SHEETS_TRAYS, 2, "window48.png"};

// Distinctive parts of the three messages.
const char16_t* const kBadList = u"are not valid";
const char16_t* const kDuplicate = u"more than once";
const char16_t* const kTooMany = u"at most 20";

// An ASCII text for the test's messages.
std::string Narrow(const char16_t* text) {
  std::string out;
  for (; *text != 0; ++text) out += *text < 0x80 ? static_cast<char>(*text) : '?';
  return out;
}

std::vector<INT> Padded(std::vector<INT> pages) {
  pages.resize(kPages, 0);
  return pages;
}

class PageListDialogs : public ItemKindsEnv, public ::testing::WithParamInterface<Dialog> {
 protected:
  PageListDialogs() { resourceFile = u"sheettest.xrs"; }

  void SetUp() override {
    driverTemplates = true;
    databasePath = GetParam().database;
    ItemKindsEnv::SetUp();
    pt::ResetModals();
    SetPages({});
  }

  // Writes the page numbers (the rest 0) into the settings the page opens over.
  void SetPages(const std::vector<INT>& pages) {
    const std::vector<INT> all = Padded(pages);
    for (INT i = 0; i < kPages; ++i) {
      const WORD id = static_cast<WORD>(kFirstPage + i);
      WORD type = 0;
      INT size = 0;
      ULONG_PTR old = 0;
      ASSERT_EQ(DMAC_GetValue(id, settings.data(), printer.data(), &type, &size, &old), DMA_OK) << id;
      ULONG_PTR value = static_cast<ULONG_PTR>(all[i]);
      ASSERT_EQ(DMAC_SetValue(id, settings.data(), printer.data(), type, size, &value), DMA_OK) << id;
    }
  }

  // The page numbers of the settings a window shows.
  static std::vector<INT> PagesIn(HWND window) {
    LPVOID settings = nullptr;
    LPVOID printer = nullptr;
    EXPECT_TRUE(PG_GetWindowSettings(window, &settings, &printer));
    std::vector<INT> pages;
    for (INT i = 0; i < kPages; ++i) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      EXPECT_EQ(DMAC_GetValue(static_cast<WORD>(kFirstPage + i), settings, printer, &type, &size, &value), DMA_OK);
      pages.push_back(ITEM_ValueAsInt(&value, type));
    }
    return pages;
  }

  // Opens the main page in its paper layout, clicks the item-set button and
  // plays the dialog it opens with `act`; the dialog is cancelled when `act`
  // leaves it open. `afterwards` sees the page once the dialog is closed.
  void RunDialog(const std::function<void(HWND dialog)>& act,
                 const std::function<void(HWND page)>& afterwards = nullptr) {
    bool played = false;
    one_page_sheet::Run(&state, &sheet, settings.data(), printer.data(), PG_GetWindowEntry(1, PG_MAIN_PAGE_580),
                        W(u"ZQ Item Printer Properties"), [&](HWND, HWND page) {
                          pt::ExpectModal(pt::ModalScript{GetParam().templateId, std::nullopt, [&](HWND dialog) {
                                                            played = true;
                                                            act(dialog);
                                                            if (IsWindow(dialog) && IsWindowVisible(dialog))
                                                              pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                                          }});
                          ASSERT_TRUE(pt::ClickDlgItem(page, MAINP_VARIANT_BUTTON));
                          EXPECT_EQ(pt::PendingModals(), 0u);
                          if (afterwards) afterwards(page);
                        });
    EXPECT_TRUE(played) << "window " << GetParam().window << " was not opened";
  }

  static HWND ListBox(HWND dialog) { return GetDlgItem(dialog, PLIST_EDIT); }

  // Replaces the list's text by typing, then leaves the box for the front
  // cover's check box, which commits it.
  static void TypeAndLeave(HWND dialog, const char16_t* text) {
    SetWindowTextW(ListBox(dialog), W(u""));
    ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(text)));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, 1620)));
  }

  static void ExpectWarning(const char16_t* part) {
    pt::ExpectMessageBox({IDOK, pt::ShellText(W(part)), std::nullopt, MB_OK | MB_ICONWARNING});
  }

  static std::size_t BoxCount() { return pt::ShownMessageBoxes().size(); }
};

// ---- what a typed list stores --------------------------------------------------------------

TEST_P(PageListDialogs, ATypedListIsStoredOrRefusedWithItsMessage) {
  struct Case {
    const char16_t* typed;
    // Item set 1 (window 37), then item set 2 (window 48): the stored pages,
    // or the message that refuses the list (the stored 5 stays).
    std::vector<INT> stored1;
    const char16_t* message1;
    std::vector<INT> stored2;
    const char16_t* message2;
  };
  const std::vector<INT> kept = {5};
  const Case cases[] = {
      {u"3,10", {3, 10}, nullptr, {3, 10}, nullptr},
      {u",3,,10,", {3, 10}, nullptr, {3, 10}, nullptr},
      {u",,,", kept, kBadList, kept, kBadList},
      {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21", kept, kTooMany, kept, kTooMany},
      {u"1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, nullptr,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, nullptr},
      {u"10,3,10", kept, kDuplicate, {3, 10, 10}, nullptr},
      {u"12,7", {12, 7}, nullptr, {7, 12}, nullptr},
      {u"1234567890", kept, kBadList, kept, kBadList},
      {u"1000", kept, kBadList, kept, kBadList},
      {u"999", {999}, nullptr, {999}, nullptr},
      {u"0", kept, kBadList, kept, kBadList},
      {u"3;4", kept, kBadList, kept, kBadList},
      {u"3, 4", kept, kBadList, kept, kBadList},
  };
  const bool second = GetParam().itemSet == 2;
  SetPages(kept);
  RunDialog([&](HWND dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(Narrow(c.typed));
      const char16_t* message = second ? c.message2 : c.message1;
      const std::vector<INT>& stored = second ? c.stored2 : c.stored1;
      // Every case starts from the stored 5.
      TypeAndLeave(dialog, u"5");
      ASSERT_EQ(PagesIn(dialog), Padded(kept));
      const std::size_t before = BoxCount();
      if (message != nullptr) ExpectWarning(message);
      TypeAndLeave(dialog, c.typed);
      EXPECT_EQ(BoxCount(), before + (message != nullptr ? 1 : 0)) << Narrow(c.typed);
      EXPECT_EQ(PagesIn(dialog), Padded(stored)) << Narrow(c.typed);
      // A refused list leaves the stored one in the box.
      if (message != nullptr) {
        EXPECT_EQ(pt::WindowText(ListBox(dialog)), WText(W(u"5")));
      }
    }
  });
}

TEST_P(PageListDialogs, OkTakesTheListBackToTheMainPage) {
  SetPages({8});
  RunDialog(
      [&](HWND dialog) {
        EXPECT_EQ(pt::WindowText(ListBox(dialog)), WText(W(u"8")));
        SetWindowTextW(ListBox(dialog), W(u""));
        ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(u"12,3")));
        RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
        EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(GetParam().picture)));
        ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
        EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog)) << "OK left the dialog open";
      },
      [&](HWND) {
        const std::vector<INT> expected = GetParam().itemSet == 2 ? std::vector<INT>{3, 12} : std::vector<INT>{12, 3};
        std::vector<INT> pages;
        for (INT i = 0; i < kPages; ++i) pages.push_back(Current(static_cast<WORD>(kFirstPage + i)));
        EXPECT_EQ(pages, Padded(expected));
      });
  EXPECT_EQ(BoxCount(), 0u);
}

// Every group box of the dialog frames its controls whole: nothing inside it
// reaches across its lines (the choice icons grow to the system's icon size),
// and its bottom line runs unbroken from corner to corner.
TEST_P(PageListDialogs, EveryGroupFramesItsControlsWithAWholeLine) {
  RunDialog([&](HWND dialog) {
    UpdateWindow(dialog);
    for (const window_checks::Finding& finding : window_checks::CheckWindow(dialog)) {
      EXPECT_NE(finding.rule, window_checks::Rule::kPastEdge) << finding;
    }
    int groups = 0;
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (!IsWindowVisible(child) || (GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK) != BS_GROUPBOX ||
          pt::WindowClass(child) != WText(W(u"Button")))
        continue;
      ++groups;
      RECT frame{};
      GetClientRect(child, &frame);
      int broken = 0;
      for (int x = 0; x < frame.right; ++x)
        broken += pt::WindowPixel(child, x, frame.bottom - 1) != GetSysColor(COLOR_3DSHADOW);
      EXPECT_EQ(broken, 0) << "the bottom line of \"" << Narrow(pt::WindowText(child).c_str()) << "\"";
    }
    EXPECT_GE(groups, 2);
  });
}

// Every text of the dialog fits its control in the dialog's font, wrapped
// where the control is tall enough for more than one line; in window 48 each
// tray combo is wide enough for its name column.
TEST_P(PageListDialogs, EveryTextFitsItsControlAndTheTrayCombosTheirColumns) {
  RunDialog([&](HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsWindowVisible(child)) {
        EXPECT_TRUE(text_fit::StaticTextFits(child)) << "static " << GetDlgCtrlID(child);
      }
    }
    if (GetParam().window != 48) return;
    RECT columns{PG_TRAY_NAME_COLUMN_DLU, 0, PG_TRAY_NAME_COLUMN_DLU + 40, 0};
    ASSERT_TRUE(MapDialogRect(dialog, &columns));
    for (INT combo : {1628, 1629, 1630}) {
      RECT client{};
      GetClientRect(GetDlgItem(dialog, combo), &client);
      EXPECT_GE(client.right, columns.right) << "combo " << combo << " has no room for the tray's name";
    }
  });
}

TEST_P(PageListDialogs, AnEnabledEmptyListRefusesOk) {
  SetPages({4});
  RunDialog([&](HWND dialog) {
    SetWindowTextW(ListBox(dialog), W(u""));
    ExpectWarning(kBadList);
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
    ASSERT_TRUE(IsWindow(dialog) && IsWindowVisible(dialog)) << "OK closed the dialog with an empty list";
    EXPECT_EQ(BoxCount(), 1u);
    EXPECT_EQ(GetFocus(), ListBox(dialog));
    // Once a page is typed, OK goes through.
    ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(u"6")));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK));
    EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
  }, [&](HWND) { EXPECT_EQ(Current(kFirstPage), 6); });
  EXPECT_EQ(BoxCount(), 1u);
}

TEST_P(PageListDialogs, ACharacterWithoutAnAnsiFormIsUndoneAsTyped) {
  RunDialog([&](HWND dialog) {
    SetWindowTextW(ListBox(dialog), W(u""));
    // U+4E00 has no form in code page 1252.
    ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(u"3,1\u4E000")));
    EXPECT_EQ(pt::WindowText(ListBox(dialog)), WText(W(u"3,10")));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, 1620)));
    EXPECT_EQ(PagesIn(dialog), Padded({3, 10}));
  });
  EXPECT_EQ(BoxCount(), 0u);
}

TEST_P(PageListDialogs, TheMessageIsNotShownTwiceWhileItIsUp) {
  SetPages({5});
  RunDialog([&](HWND dialog) {
    SetWindowTextW(ListBox(dialog), W(u""));
    ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(u"0")));
    // While the box is up the list loses the focus once more.
    pt::ExpectMessageBox({IDOK, pt::ShellText(W(kBadList)), std::nullopt, std::nullopt}, [&] {
      pt::FocusControl(ListBox(dialog));
      pt::FocusControl(GetDlgItem(dialog, 1621));
    });
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, 1620)));
    EXPECT_EQ(BoxCount(), 1u);
    const PageListState* listState = PG_FindPageListState(dialog, PLIST_EDIT);
    ASSERT_NE(listState, nullptr);
    EXPECT_EQ(listState->fMessageShowing, 0);
    // The next bad list shows its message again.
    ExpectWarning(kBadList);
    TypeAndLeave(dialog, u"0");
    EXPECT_EQ(BoxCount(), 2u);
    EXPECT_EQ(PagesIn(dialog), Padded({5}));
  });
}

TEST_P(PageListDialogs, TheRefreshRewritesTheListOnlyFromTheDefaultsButton) {
  SetPages({9});
  RunDialog([&](HWND dialog) {
    const WndInfo* info = PG_GetWindowEntry(GetParam().window, PG_VARIANT_DEFAULT)->pInfo;
    const CtrlInfo* item = nullptr;
    for (WORD i = 0; i < info->cItems; ++i)
      if (info->pItems[i].nControlId == PLIST_EDIT) item = &info->pItems[i];
    ASSERT_NE(item, nullptr);
    // Another item changed the pages to 7 while 2,4 is being typed.
    const auto storeSeven = [&] {
      LPVOID settings = nullptr;
      LPVOID printer = nullptr;
      ASSERT_TRUE(PG_GetWindowSettings(dialog, &settings, &printer));
      for (INT i = 0; i < 2; ++i) {
        const WORD id = static_cast<WORD>(kFirstPage + i);
        WORD type = 0;
        INT size = 0;
        ULONG_PTR value = 0;
        ASSERT_EQ(DMAC_GetValue(id, settings, printer, &type, &size, &value), DMA_OK);
        value = i == 0 ? 7 : 0;
        ASSERT_EQ(DMAC_SetValue(id, settings, printer, type, size, &value), DMA_OK);
      }
    };
    SetWindowTextW(ListBox(dialog), W(u""));
    ASSERT_TRUE(pt::TypeText(ListBox(dialog), W(u"2,4")));
    storeSeven();
    WindowContext refresh(dialog, GetParam().window, PG_MSG_REFRESH, PG_TYPE_DIALOG);
    EXPECT_EQ(PG_HandlePageListEdit(&refresh.context, PG_MSG_REFRESH, 0, 0, item, item->pKindData), 0);
    EXPECT_EQ(pt::WindowText(ListBox(dialog)), WText(W(u"2,4")));
    // Leaving the box for the defaults button stores 2,4; after the same
    // change the refresh shows the stored pages.
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, PLIST_DEFAULTS_BUTTON)));
    EXPECT_EQ(PagesIn(dialog), Padded({2, 4}));
    storeSeven();
    EXPECT_EQ(PG_HandlePageListEdit(&refresh.context, PG_MSG_REFRESH, 0, 0, item, item->pKindData), 0);
    EXPECT_EQ(pt::WindowText(ListBox(dialog)), WText(W(u"7")));
  });
}

INSTANTIATE_TEST_SUITE_P(Windows, PageListDialogs, ::testing::Values(kWindow37, kWindow48),
                         [](const ::testing::TestParamInfo<Dialog>& info) {
                           return "Window" + std::to_string(info.param.window);
                         });

// ---- the parse over given limits ------------------------------------------------------------

TEST(PageListParse, TheLimitsDecideRangeOrderAndDuplicates) {
  struct Case {
    const char16_t* text;
    INT itemSet;
    BOOL rangeKnown;
    INT answer;
    std::vector<INT> numbers;
  };
  const Case cases[] = {
      {u"", 1, TRUE, PLIST_GOOD, {}},
      {u"", 1, FALSE, PLIST_GOOD, {}},
      {u"7,2,7", 0, TRUE, PLIST_GOOD, {7, 2, 7}},
      {u"7,2,7", 1, TRUE, PLIST_DUPLICATE, {7, 2, 7}},
      {u"7,2,7", 2, TRUE, PLIST_GOOD, {2, 7, 7}},
      {u"7", 1, FALSE, PLIST_FAILED, {}},
      {u",,", 1, FALSE, PLIST_BAD_CHARACTER, {}},
      {u"4,50", 1, TRUE, PLIST_OUT_OF_RANGE, {4}},
      {u"3,123456789", 1, TRUE, PLIST_OUT_OF_RANGE, {3}},
  };
  // No character rules: the parse alone decides.
  const EditSpec spec = {0, 127, nullptr, nullptr, 0, nullptr};
  for (const Case& c : cases) {
    const PageListLimits limits = {c.itemSet, c.rangeKnown, 1, 49};
    WORD numbers[PLIST_CAPACITY + 1] = {};
    numbers[PLIST_CAPACITY] = 0xBEEF;
    INT count = -1;
    EXPECT_EQ(PG_ParsePageListText(W(c.text), &spec, &limits, numbers, PLIST_CAPACITY, &count), c.answer)
        << Narrow(c.text) << " set " << c.itemSet;
    std::vector<INT> got(numbers, numbers + count);
    EXPECT_EQ(got, c.numbers) << Narrow(c.text);
    EXPECT_EQ(numbers[PLIST_CAPACITY], 0xBEEF);
  }
}

TEST(PageListParse, SortValuesOrdersInPlace) {
  WORD values[] = {10, 3, 65535, 0, 3, 7};
  PG_SortValues(values, 6);
  const WORD expected[] = {0, 3, 3, 7, 10, 65535};
  for (INT i = 0; i < 6; ++i) EXPECT_EQ(values[i], expected[i]) << i;
  PG_SortValues(nullptr, 3);
  PG_SortValues(values, 0);
}

}  // namespace page_list_dialogs_test
