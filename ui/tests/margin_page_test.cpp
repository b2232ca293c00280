// The paper margin page (window 28): its side maps and side icons, and the
// page itself in the driver's template over the margin fixture (MARGPAGE:
// the layout fixture with the own-margins switch, the paper list of the
// margins, the four margins of 0 to 200 mm and A4's own model margins):
// what the edits show, the checks of a typed or stepped margin, and the
// apply that stores the rows per user or in the printer's data.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_comctl.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>
#include <platform/testing_storage.h>
#include <platform/testing_user.h>

#include <prsht.h>

#include <string>

#include "item_kinds_env.h"
#include "pages/layout_page.h"
#include "pages/margin_page.h"
#include "stores/margin_store.h"
#include "stores/paper_margin_entry.h"

namespace margin_page_test {

// The caller's order is top, bottom, right, left and a row's is left, top, right, bottom. The
// apply tests below turn stored margins into row order with the same map, so their side checks
// rest on this one.
TEST(MarginPageSides, CallerAndRowOrdersMapOntoEachOtherBothWays) {
  // Four different values, so that two sides swapped in either direction show up.
  const LONG caller[MARGP_SIDES] = {11, 22, 33, 44};  // top, bottom, right, left
  INT32 row[MARGP_SIDES] = {};
  PG_MarginRowFromCaller(caller, row);
  const INT32 expected[MARGP_SIDES] = {44, 11, 33, 22};
  for (INT side = 0; side < MARGP_SIDES; ++side) EXPECT_EQ(row[side], expected[side]) << side;
  LONG back[MARGP_SIDES] = {};
  PG_MarginCallerFromRow(row, back);
  for (INT i = 0; i < MARGP_SIDES; ++i) EXPECT_EQ(back[i], caller[i]) << i;
  // Side 1 is setting 1827 and side 2 is 1826.
  EXPECT_EQ(MARGP_SideSettings[0], 1825);
  EXPECT_EQ(MARGP_SideSettings[1], 1827);
  EXPECT_EQ(MARGP_SideSettings[2], 1826);
  EXPECT_EQ(MARGP_SideSettings[3], 1828);
}

// An icon is chosen only for a list of exactly two orientations, an orientation of 1 or 2 and one
// of the four side controls. Otherwise the function answers false.
TEST(MarginPageSides, SideIconsFollowTheOrientationOfATwoEntryList) {
  struct Case {
    INT control;
    INT portrait;
    INT landscape;
  };
  const Case cases[] = {{1661, 876, 900}, {1662, 882, 881}, {1663, 884, 883}, {1664, 880, 879}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.control);
    // The -1 stands for an untouched output: it is set again before the refused call below and
    // must still be there afterwards.
    INT icon = -1;
    ASSERT_TRUE(PG_MarginSideIcon(1, 2, c.control, &icon));
    EXPECT_EQ(icon, c.portrait);
    ASSERT_TRUE(PG_MarginSideIcon(2, 2, c.control, &icon));
    EXPECT_EQ(icon, c.landscape);
    // Three orientation entries: no icon is chosen, the control keeps its own.
    icon = -1;
    EXPECT_FALSE(PG_MarginSideIcon(1, 3, c.control, &icon));
    EXPECT_EQ(icon, -1);
    EXPECT_FALSE(PG_MarginSideIcon(3, 2, c.control, &icon));
    EXPECT_FALSE(PG_MarginSideIcon(0, 2, c.control, &icon));
  }
  INT icon = -1;
  EXPECT_FALSE(PG_MarginSideIcon(1, 2, 1665, &icon)) << "a control without icons";
  EXPECT_FALSE(PG_MarginSideIcon(1, 2, 1661, nullptr));
}

using namespace item_kinds_env;

// The first five are setting numbers, the last four are paper numbers. Setting 8 holds a paper
// number as its value, so the two groups must not be mixed.
constexpr WORD kPaper = 8;
constexpr WORD kEdgeToEdge = 383;
constexpr WORD kOwnMargins = 387;
constexpr WORD kPerUser = 463;
constexpr WORD kMarginPaper = 1824;
constexpr DWORD kLetter = 1;
constexpr DWORD kA4 = 9;
constexpr DWORD kA5 = 11;
constexpr DWORD kLegal = 5;

// The edits and up-downs of the sides in side order (1825, 1827, 1826, 1828).
constexpr INT kEdits[MARGP_SIDES] = {1666, 1676, 1681, 1686};
constexpr INT kSpins[MARGP_SIDES] = {1667, 1677, 1682, 1687};

// A4's model margins as the fixture stores them (5.0, 6.0, 7.0, 8.0 mm) in
// the sides of a portrait page.
constexpr INT kA4ModelSides[MARGP_SIDES] = {70, 50, 80, 60};

// Lets the fixture open the margin page by itself. Its place in the nested list is index 2, the
// same index at which the tests of the nested sheet look for it.
const WndInfoEntry kMarginEntry = {28, &MARGP_PageInfo, &LAYP_NestedPages[2]};

// The redraw is forced to finish, children included, before the window is written out; otherwise
// paints still waiting could be missing from the picture.
bool WritePicture(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return pt::WriteWindowPng(window, PicturePath(name));
}

// Read-only is a style of the edit and separate from being disabled: the page keeps its edits
// enabled in both modes, so IsWindowEnabled would not tell them apart.
bool ReadOnly(HWND page, INT id) {
  return (GetWindowLongW(GetDlgItem(page, id), GWL_STYLE) & ES_READONLY) != 0;
}

class MarginPageTest : public ItemKindsEnv {
 protected:
  void SetUp() override {
    // The template choice and the database path are set before the base SetUp, which builds the
    // environment from them. The settings follow it, as they are written into the blocks it
    // prepares.
    driverTemplates = true;
    databasePath = u"F:\\MARGPAGE.DDD";
    ItemKindsEnv::SetUp();
    pageEntry = &kMarginEntry;
    // The starting point is A4 with both switches off, which shows the model's margins read-only.
    // A test that edits margins has to turn on setting 387 first.
    Set(kPaper, kA4);
    Set(kEdgeToEdge, 0);
    Set(kOwnMargins, 0);
  }

  void TearDown() override {
    // A failure injected by a test that ended early must not hit the calls made while the fixture
    // is taken down.
    platform::testing::ClearFailures();
    ItemKindsEnv::TearDown();
  }

  // A setting of the test's own settings block (what an apply stored).
  INT Stored(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    // Reads the block the page was opened over, while Current gives the value on the open page.
    // The two differ as long as an edit has not been applied.
    EXPECT_EQ(DMAC_GetValue(wId, settings.data(), printer.data(), &type, &size, &value), DMA_OK) << wId;
    return ITEM_ValueAsInt(&value, type);
  }

  // Types the text into the edit of a side and leaves it for the paper list.
  static void TypeMargin(HWND page, INT side, LPCWSTR pszText) {
    HWND edit = GetDlgItem(page, kEdits[side]);
    ASSERT_TRUE(pt::FocusControl(edit));
    SetWindowTextW(edit, pszText);
    // Moving the focus away is what makes the page check the text, so a message box the text
    // causes comes up inside this call and must be expected before it. A failed ASSERT here leaves
    // just this helper, and the calling test goes on.
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, 1361)));
  }

  // The current row of the page's paper.
  static const MarginRow* Row(HWND page, INT paper) {
    // The row belongs to the page's work record, which an apply frees, so the pointer must not be
    // kept across one. Null means either that the page has no record or that the record has no row
    // for the paper.
    const MarginWorkRecord* work = PG_GetMarginWork(page);
    if (work == nullptr) return nullptr;
    for (INT i = 0; i < work->cRows; ++i)
      if (work->pRows[i].nPaperId == paper) return &work->pRows[i];
    return nullptr;
  }

  // The printer's stored margins of a paper (stored order); false when none.
  bool PrinterMargins(WORD wPaper, LONG* pStored) {
    // Loads the set anew on each call and so sees what was really saved. The values come in stored
    // order and have to go through USTORE_ConvertMargins before they are compared by side.
    MarginSet* set = USTORE_LoadMarginSet(hPrinter);
    if (set == nullptr) return false;
    const bool found = USTORE_FindMargins(hPrinter, set, wPaper, pStored) == USTORE_MARGIN_OK;
    USTORE_FreeMarginSet(set);
    return found;
  }

  // PSN_APPLY to the page as the sheet sends it.
  static void SendApply(HWND sheetWindow, HWND page) {
    // Only this page gets the notification, so no other page takes part in the answer. That answer
    // is in DWLP_MSGRESULT, not in what SendMessageW returns.
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = sheetWindow;
    notify.hdr.code = static_cast<UINT>(PSN_APPLY);
    SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notify));
  }

  bool UserMargins(WORD wPaper, LONG* pStored) {
    // The per-user counterpart of PrinterMargins, with the values in the same stored order.
    return USTORE_ReadUserMargins(hPrinter, model, nullptr, wPaper, pStored) == USTORE_MARGIN_OK;
  }
};

// ---- what the edits show ----------------------------------------------------------

TEST_F(MarginPageTest, EditsShowTheModelZeroOrTheRowBySwitchesAndTheListFollowsThePaper) {
  struct Case {
    DWORD own;
    DWORD edgeToEdge;
    INT sides[MARGP_SIDES];
    bool editable;
  };
  const INT defaults = USTORE_DEFAULT_MARGIN;
  // Setting 387 decides first: when it is on, the paper's row is shown whatever 383 says. When it
  // is off, 383 chooses between zeros and the model's margins.
  const Case cases[] = {
      {0, 0, {kA4ModelSides[0], kA4ModelSides[1], kA4ModelSides[2], kA4ModelSides[3]}, false},
      {0, 1, {0, 0, 0, 0}, false},
      {1, 1, {defaults, defaults, defaults, defaults}, true},
      {1, 0, {defaults, defaults, defaults, defaults}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "387 = " << c.own << ", 383 = " << c.edgeToEdge);
    Set(kOwnMargins, c.own);
    Set(kEdgeToEdge, c.edgeToEdge);
    RunPage([&](HWND, HWND page) {
      EXPECT_EQ(Current(kMarginPaper), static_cast<INT>(kA4)) << "the list opens at the document's paper";
      for (INT side = 0; side < MARGP_SIDES; ++side) {
        SCOPED_TRACE(side);
        EXPECT_EQ(Current(MARGP_SideSettings[side]), c.sides[side]);
        // Settings hold tenths of a millimetre and the edits show one decimal: 70 becomes 7.0 and
        // 46 becomes 4.6.
        const std::string text = std::to_string(c.sides[side] / 10) + "." + std::to_string(c.sides[side] % 10);
        EXPECT_EQ(pt::WindowText(GetDlgItem(page, kEdits[side])), W(std::u16string(text.begin(), text.end()).c_str()));
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kEdits[side])));
        EXPECT_EQ(ReadOnly(page, kEdits[side]), !c.editable);
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, kSpins[side])) != FALSE, c.editable);
      }
    });
  }
  // A second paper shows that the selection comes from setting 8 and is not just a fixed entry of
  // the list.
  Set(kPaper, kLetter);
  RunPage([&](HWND, HWND page) {
    EXPECT_EQ(Current(kMarginPaper), static_cast<INT>(kLetter));
    HWND list = GetDlgItem(page, 1361);
    const LRESULT selected = SendMessageW(list, LB_GETCURSEL, 0, 0);
    ASSERT_GE(selected, 0);
    WCHAR text[64] = {};
    SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(WText(text), WText(W(u"Letter")));
  });
}

TEST_F(MarginPageTest, SideIconsFollowTheOrientation) {
  struct Case {
    DWORD orientation;
    INT icons[MARGP_SIDES];
  };
  const Case cases[] = {{1, {876, 882, 884, 880}}, {2, {900, 881, 883, 879}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orientation);
    Set(7, c.orientation);
    RunPage([&](HWND, HWND page) {
      for (INT i = 0; i < MARGP_SIDES; ++i) {
        HICON shown = reinterpret_cast<HICON>(SendMessageW(GetDlgItem(page, 1661 + i), STM_GETICON, 0, 0));
        // LoadIconW returns the same shared handle for the same module and resource, which is why
        // comparing handles is enough. The null check keeps two missing icons from counting as a
        // match.
        HICON expected = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(c.icons[i]));
        ASSERT_NE(expected, nullptr);
        EXPECT_EQ(shown, expected) << 1661 + i;
      }
    });
  }
}

// ---- typed margins -------------------------------------------------------------------

TEST_F(MarginPageTest, TypedMarginsAreRangeCheckedPaperCheckedOrTakenIntoRowAndSetting) {
  // The expected value is in tenths of a millimetre even where the text is typed in inches.
  struct Case {
    const char* what;
    DWORD paper;
    bool inch;
    INT side;
    const char16_t* typed;
    const char16_t* message;  // null: accepted
    INT expected;             // the side's setting afterwards
    const char16_t* shown;
  };
  // On A5, 1480 wide, 1500 + 46 is too much although 150 mm is within the range. In inches the
  // limit of 200 mm reads 7.87, 0.5 is 12.7 mm and is kept as 127, and the default of 46 shows as
  // 0.18.
  const Case cases[] = {
      {"above the range in mm", kA4, false, 0, u"250", u"between 0.0 and 200.0", 46, u"4.6"},
      {"not a number", kA4, false, 2, u"abc", u"between 0.0 and 200.0", 46, u"4.6"},
      {"above the range in inches", kA4, true, 1, u"9", u"between 0.00 and 7.87", 46, u"0.18"},
      {"refused by the paper", kA5, false, 0, u"150", u"no room to print", 46, u"4.6"},
      {"accepted", kA4, false, 0, u"12.5", nullptr, 125, u"12.5"},
      {"accepted in inches", kA4, true, 3, u"0.5", nullptr, 127, u"0.50"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(kPaper, c.paper);
    Set(kOwnMargins, 1);
    RunPage([&](HWND, HWND page) {
      if (c.inch) {
        ASSERT_TRUE(pt::ClickDlgItem(page, 1690));
      }
      // The box has to be expected before the typing, since it opens while TypeMargin moves the
      // focus. The pending count of 0 afterwards proves that it really came up.
      if (c.message != nullptr) {
        pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(c.message), std::nullopt, MB_ICONWARNING | MB_OK});
      }
      TypeMargin(page, c.side, W(c.typed));
      EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
      EXPECT_EQ(Current(MARGP_SideSettings[c.side]), c.expected);
      EXPECT_EQ(pt::WindowText(GetDlgItem(page, kEdits[c.side])), W(c.shown));
      // The value lives in the setting behind the edit and in the paper's row. An accepted margin
      // must reach both and a refused one neither, because the apply stores the rows.
      const MarginRow* row = Row(page, static_cast<INT>(c.paper));
      ASSERT_NE(row, nullptr);
      EXPECT_EQ(row->anMargins[c.side], c.expected);
      if (c.message != nullptr) {
        // The focus is checked after the waiting messages have been handled.
        pt::PumpMessages();
        EXPECT_EQ(GetFocus(), GetDlgItem(page, kEdits[c.side])) << "the edit takes the focus back";
      }
      // Another paper keeps its own row.
      const MarginRow* other = Row(page, static_cast<INT>(c.paper == kA4 ? kLetter : kA4));
      ASSERT_NE(other, nullptr);
      EXPECT_EQ(other->anMargins[c.side], USTORE_DEFAULT_MARGIN);
    });
  }
}

// Setting 387 is off here, so the edit is read-only; SetWindowTextW can still change its text. 250
// mm is beyond the range, yet no box appears and the setting keeps the model's 7.0 mm.
TEST_F(MarginPageTest, WithTheModelsMarginsTypedTextIsNotChecked) {
  RunPage([&](HWND, HWND page) {
    TypeMargin(page, 0, TEXT("250"));
    EXPECT_TRUE(pt::ShownMessageBoxes().empty());
    EXPECT_EQ(Current(1825), kA4ModelSides[0]);
  });
}

// ---- the up-down controls -------------------------------------------------------------

TEST_F(MarginPageTest, AStepThePaperRefusesPutsTheOldPositionBackAndAnAcceptedOneRunsTheChain) {
  Set(kPaper, kA5);  // 148 mm wide
  Set(kOwnMargins, 1);
  RunPage([&](HWND, HWND page) {
    // Sides 0 and 2 lie across the width: 143.3 + 4.6 still fits.
    TypeMargin(page, 2, TEXT("143.3"));
    ASSERT_EQ(Current(1826), 1433);
    HWND spin = GetDlgItem(page, kSpins[0]);
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(u"no room to print"), std::nullopt, std::nullopt});
    ASSERT_TRUE(pt::PressUpDown(spin, true));
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_EQ(Current(1825), 46);
    // The up-down has a position of its own besides the setting and the text. All three must agree
    // after a refusal, or the next step would start from the wrong value.
    const auto refused = pt::ReadUpDown(spin);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->position, 46) << "the old position is back";
    EXPECT_EQ(pt::WindowText(GetDlgItem(page, kEdits[0])), W(u"4.6"));
    // The step down starts from the restored 46 and arrives at 45. If the refused position had
    // stayed, it would arrive at 46.
    ASSERT_TRUE(pt::PressUpDown(spin, false));
    EXPECT_EQ(Current(1825), 45);
    EXPECT_EQ(pt::WindowText(GetDlgItem(page, kEdits[0])), W(u"4.5"));
    const MarginRow* row = Row(page, static_cast<INT>(kA5));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->anMargins[0], 45);
    EXPECT_EQ(row->anMargins[2], 1433);
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u) << "the step's focus change checks nothing";
  });
}

// ---- the apply -------------------------------------------------------------------------

TEST_F(MarginPageTest, ApplyStoresTheRowsPerUserOrInThePrinterByTheOwnerWindow) {
  // The kind of sheet selects the store: the device sheet writes to the printer's data, the
  // document sheet to the per-user margins. Setting 463 does not choose here; the apply sets it to
  // match.
  struct Case {
    SHORT sheetKind;  // the device sheet's owner is a folder window (class 0)
    bool perUser;
    bool reset;
    DWORD own;
  };
  const Case cases[] = {
      {PG_SHEET_DEVICE, false, false, 1}, {PG_SHEET_DOCUMENT, true, false, 1}, {PG_SHEET_DEVICE, false, true, 1},
      {PG_SHEET_DOCUMENT, true, true, 1}, {PG_SHEET_DEVICE, false, true, 0},   {PG_SHEET_DOCUMENT, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.sheetKind << " reset " << c.reset << " 387 " << c.own);
    // Clears what an earlier case stored, so that its margins cannot satisfy the checks of this
    // one.
    pt::ResetRegistry();
    ASSERT_EQ(USTORE_ResetMargins(hPrinter, model, FALSE, nullptr), USTORE_MARGIN_OK);
    // A paper outside the list, stored before: only a reset removes it.
    const LONG seeded[MARGP_SIDES] = {11, 12, 13, 14};
    ASSERT_EQ(USTORE_WriteUserMargins(hPrinter, model, kLegal, seeded, nullptr, 1), USTORE_MARGIN_OK);
    // The printer gets the same margins as the user, which lets the test see that an apply leaves
    // the other store alone. The change is made in the loaded set and then saved back, and the set
    // is freed by its caller.
    MarginSet* set = USTORE_LoadMarginSet(hPrinter);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(USTORE_SetMargins(hPrinter, kLegal, seeded, set, 1), USTORE_MARGIN_OK);
    ASSERT_EQ(USTORE_SaveMarginSet(hPrinter, set), USTORE_MARGIN_OK);
    USTORE_FreeMarginSet(set);
    // Taken after the seeding, so an apply that must write nothing can be compared with the whole
    // registry.
    const std::string before = pt::SnapshotRegistry();
    INT perUserAfter = -1;
    state.nSheetKind = c.sheetKind;
    Set(kOwnMargins, c.own);
    // Starts at the opposite of what an apply with own margins writes, so both a change and the
    // lack of one can be seen.
    Set(kPerUser, c.perUser ? 0 : 1);
    RunPage([&](HWND sheetWindow, HWND page) {
      if (c.reset) {
        ASSERT_TRUE(pt::ClickDlgItem(page, 1090));
        // Own margins show the defaults at once; else the model's stay.
        for (INT side = 0; side < MARGP_SIDES; ++side)
          EXPECT_EQ(Current(MARGP_SideSettings[side]), c.own == 1 ? 46 : kA4ModelSides[side]);
      } else if (c.own == 1) {
        TypeMargin(page, 0, TEXT("12.5"));
      }
      // The page's apply as the sheet sends it; a nested page leaves the
      // settings to the page that opened its sheet.
      SendApply(sheetWindow, page);
      EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), PSNRET_NOERROR);
      EXPECT_EQ(PG_GetMarginWork(page), nullptr) << "the rows are freed with the apply";
      // Read while the page is still open and kept for the checks after it has closed.
      perUserAfter = Current(kPerUser);
    });
    LONG stored[MARGP_SIDES] = {};
    const bool legalStays = !c.reset;
    EXPECT_EQ(c.perUser ? UserMargins(kLegal, stored) : PrinterMargins(kLegal, stored), legalStays);
    // The other store is never touched.
    EXPECT_EQ(c.perUser ? PrinterMargins(kLegal, stored) : UserMargins(kLegal, stored), true);
    // Without own margins no row is stored, not even for the document's paper, and a reset still
    // removes what was there. With no reset either, the registry must be exactly as before.
    if (c.own == 0) {
      EXPECT_FALSE(c.perUser ? UserMargins(kA4, stored) : PrinterMargins(kA4, stored));
      EXPECT_EQ(perUserAfter, c.perUser ? 0 : 1) << "463 is left alone";
      if (!c.reset) {
        EXPECT_EQ(pt::SnapshotRegistry(), before);
      }
      continue;
    }
    EXPECT_EQ(perUserAfter, c.perUser ? 1 : 0);
    // The apply stores a row for each of these papers, including those the user did not touch, so
    // the unedited ones must be found with the default of 46.
    for (DWORD paper : {kLetter, kA4, kA5, DWORD{7}}) {
      SCOPED_TRACE(paper);
      ASSERT_TRUE(c.perUser ? UserMargins(static_cast<WORD>(paper), stored)
                            : PrinterMargins(static_cast<WORD>(paper), stored));
      LONG caller[MARGP_SIDES] = {};
      // Two steps lead from the store to the sides: stored order to caller order, then caller
      // order to row order. Typed 12.5 on side 0 comes out as 125 at index 0.
      ASSERT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, 1, stored, caller), USTORE_MARGIN_OK);
      INT32 sides[MARGP_SIDES] = {};
      PG_MarginRowFromCaller(caller, sides);
      // The cases with a reset type nothing, so A4 has the default there as well.
      const INT32 first = paper == kA4 && !c.reset ? 125 : 46;
      EXPECT_EQ(sides[0], first);
      for (INT side = 1; side < MARGP_SIDES; ++side) EXPECT_EQ(sides[side], 46);
    }
    if (c.perUser) {
      EXPECT_NE(pt::SnapshotRegistry().find("Paper Margin"), std::string::npos);
    }
  }
}

TEST_F(MarginPageTest, AFailingStoreRefusesTheApplyWithSettingsUnchangedAndTheSetFreed) {
  struct Case {
    SHORT sheetKind;
    const char* failing;
  };
  // Each store is made to fail in the call that writes it: the printer's data for the device
  // sheet, the registry for the document sheet.
  const Case cases[] = {{PG_SHEET_DEVICE, "SetPrinterDataW"}, {PG_SHEET_DOCUMENT, "RegSetValueExW"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.failing);
    pt::ResetRegistry();
    state.nSheetKind = c.sheetKind;
    Set(kOwnMargins, 1);
    Set(kPerUser, 0);
    RunPage([&](HWND sheetWindow, HWND page) {
      TypeMargin(page, 0, TEXT("12.5"));
      // Counted after the typing, so any difference can come only from the failed apply.
      const std::size_t blocks = pt::LiveHeapBlockCount();
      pt::FailNthCall(c.failing, 1, true);
      SendApply(sheetWindow, page);
      // Cleared before the checks and before the page closes, so that the injected failure is
      // limited to the apply.
      pt::ClearFailures();
      EXPECT_EQ(GetWindowLongPtrW(page, DWLP_MSGRESULT), PSNRET_INVALID);
      EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << "the margin set was freed";
      EXPECT_NE(PG_GetMarginWork(page), nullptr) << "the rows stay for another apply";
      EXPECT_EQ(Current(kPerUser), 0) << "463 is written only with the stored rows";
      EXPECT_EQ(Current(1825), 125) << "the user's value is still on the page";
      EXPECT_EQ(Stored(1825), 0) << "the opened settings are as they were";
    });
    LONG stored[MARGP_SIDES] = {};
    EXPECT_FALSE(UserMargins(kA4, stored) && stored[0] == 125);
  }
}

// ---- pictures and the nested sheet ------------------------------------------------------

TEST_F(MarginPageTest, PagePicturesInMillimetresAndInches) {
  // With own margins on, the edits show the default of 4.6 mm, which button 1690 turns into 0.18
  // inches. The labels are checked along with it, since a number without the right unit would
  // mislead.
  Set(kOwnMargins, 1);
  RunPage([&](HWND, HWND page) {
    EXPECT_EQ(pt::WindowText(GetDlgItem(page, 1668)), W(u"mm"));
    EXPECT_TRUE(WritePicture(page, "margin_page_28_mm.png"));
    ASSERT_TRUE(pt::ClickDlgItem(page, 1690));
    EXPECT_EQ(pt::WindowText(GetDlgItem(page, 1666)), W(u"0.18"));
    EXPECT_NE(pt::WindowText(GetDlgItem(page, 1688)), W(u"mm"));
    EXPECT_TRUE(WritePicture(page, "margin_page_28_inch.png"));
  });
}

TEST_F(MarginPageTest, TheNestedSheetShowsTheModelsMarginsReadOnly) {
  const WndInfoEntry* layoutPage = PG_GetWindowEntry(2, PG_VARIANT_DEFAULT);
  ASSERT_NE(layoutPage, nullptr);
  // Set inside the modal script and checked at the end: if the nested sheet never opened, none of
  // the checks in the script would run and the test would pass without them.
  bool played = false;
  RunPage(
      [&](HWND, HWND page) {
        // The script is registered before the click because the click does not return until the
        // nested sheet is closed. The script runs meanwhile and has to close the sheet itself,
        // here with Cancel.
        pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
                                          ASSERT_TRUE(pt::ClickSheetTab(nested, 2));
                                          const auto shown = pt::ReadPropertySheet(nested);
                                          ASSERT_TRUE(shown);
                                          HWND margins = shown->pages[2].window;
                                          ASSERT_NE(margins, nullptr);
                                          played = true;
                                          // Own margins are off, so the edit has A4's left margin
                                          // from the model, 70 tenths.
                                          EXPECT_EQ(pt::WindowText(GetDlgItem(margins, 1666)), W(u"7.0"));
                                          EXPECT_TRUE(ReadOnly(margins, 1666));
                                          EXPECT_NE(PG_GetMarginWork(margins), nullptr);
                                          pt::ClickSheetButton(nested, pt::SheetButton::kCancel);
                                        }});
        ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_NESTED_BUTTON));
      },
      layoutPage);
  EXPECT_TRUE(played);
}

// The edge page (the last of the nested sheet) refuses the first apply that
// reaches it with the given answer, as a page whose own check fails would.
struct RefusingPage {
  // A dialog procedure is a plain function, so its state is static and outlives a test case. The
  // answer and the count must be set again before each case.
  static inline DLGPROC original = nullptr;
  static inline LRESULT refusal = PSNRET_NOERROR;
  static inline INT refused = 0;

  static INT_PTR CALLBACK Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
    // Only with WM_NOTIFY does lParam point to a notification header; with other messages it must
    // not be read as one.
    const auto* header = uMessage == WM_NOTIFY ? reinterpret_cast<const NMHDR*>(lParam) : nullptr;
    // One apply is refused and counted. Later ones go to the page's own procedure, so the second
    // OK can succeed.
    if (header != nullptr && header->code == static_cast<UINT>(PSN_APPLY) && refused == 0) {
      ++refused;
      // A dialog procedure hands its answer to a notification over in DWLP_MSGRESULT and returns
      // TRUE to make it count.
      SetWindowLongPtrW(hWindow, DWLP_MSGRESULT, refusal);
      return TRUE;
    }
    return original(hWindow, uMessage, wParam, lParam);
  }
};

TEST_F(MarginPageTest, AfterAnApplyAnotherPageRefusedTheRowsAreBackAndTheirEditsStored) {
  struct Case {
    LRESULT refusal;
    INT shownAfter;  // the page the refused sheet shows
  };
  // PSNRET_INVALID shows the refusing page; the user then comes back to the
  // margins. PSNRET_INVALID_NOCHANGEPAGE keeps the margins in front.
  const Case cases[] = {{PSNRET_INVALID, 3}, {PSNRET_INVALID_NOCHANGEPAGE, 2}};
  const WndInfoEntry* layoutPage = PG_GetWindowEntry(2, PG_VARIANT_DEFAULT);
  ASSERT_NE(layoutPage, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "refusal " << c.refusal);
    pt::ResetRegistry();
    ASSERT_EQ(USTORE_ResetMargins(hPrinter, model, FALSE, nullptr), USTORE_MARGIN_OK);
    // The device sheet stores in the printer's data, which is where PrinterMargins looks below.
    state.nSheetKind = PG_SHEET_DEVICE;
    Set(kOwnMargins, 1);
    Set(kPerUser, 0);
    RefusingPage::refusal = c.refusal;
    RefusingPage::refused = 0;
    bool played = false;
    LONG afterRefusal[MARGP_SIDES] = {};
    bool storedAfterRefusal = false;
    RunPage(
        [&](HWND, HWND page) {
          pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
                                            // A property sheet creates a page when it is first
                                            // shown, so the edge page has to be visited before its
                                            // window can be changed and before an apply reaches
                                            // it.
                                            ASSERT_TRUE(pt::ClickSheetTab(nested, 3));
                                            HWND edge = pt::ReadPropertySheet(nested)->pages[3].window;
                                            ASSERT_NE(edge, nullptr);
                                            // The original is saved before the replacement goes
                                            // in, since RefusingPage::Proc passes messages on to
                                            // it from then on.
                                            RefusingPage::original = reinterpret_cast<DLGPROC>(
                                                GetWindowLongPtrW(edge, DWLP_DLGPROC));
                                            SetWindowLongPtrW(edge, DWLP_DLGPROC,
                                                              reinterpret_cast<LONG_PTR>(&RefusingPage::Proc));
                                            // Back to the margins before OK, so that the two
                                            // refusals lead to different pages: one moves to page
                                            // 3, the other stays on this page.
                                            ASSERT_TRUE(pt::ClickSheetTab(nested, 2));
                                            HWND margins = pt::ReadPropertySheet(nested)->pages[2].window;
                                            ASSERT_NE(margins, nullptr);
                                            TypeMargin(margins, 0, TEXT("12.5"));
                                            // The apply reaches the margins before the edge page.
                                            // The margins store 12.5 and free their rows, and only
                                            // then is the sheet refused, so the page stays open
                                            // without the rows it needs.
                                            ASSERT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kOk));
                                            ASSERT_EQ(RefusingPage::refused, 1);
                                            const auto shown = pt::ReadPropertySheet(nested);
                                            ASSERT_TRUE(shown) << "the refused sheet stays open";
                                            EXPECT_EQ(shown->currentPage, c.shownAfter);
                                            // The margins' own apply went through before the refusal.
                                            storedAfterRefusal = PrinterMargins(static_cast<WORD>(kA4), afterRefusal);
                                            // After PSNRET_INVALID the edge page is in front and
                                            // the margins come back through their tab. In the
                                            // other case they never lost the front, so the rows
                                            // have to return without a change of page.
                                            if (c.shownAfter != 2) {
                                              ASSERT_TRUE(pt::ClickSheetTab(nested, 2));
                                            }
                                            played = true;
                                            ASSERT_NE(PG_GetMarginWork(margins), nullptr) << "the rows are back";
                                            const MarginRow* row = Row(margins, static_cast<INT>(kA4));
                                            ASSERT_NE(row, nullptr);
                                            EXPECT_EQ(row->anMargins[0], 125) << "as the refused apply stored it";
                                            EXPECT_EQ(pt::WindowText(GetDlgItem(margins, kEdits[0])), W(u"12.5"));
                                            EXPECT_FALSE(ReadOnly(margins, kEdits[0]));
                                            EXPECT_NE(pt::WindowText(GetDlgItem(margins, 1668)), W(u""))
                                                << "the unit labels are set again";
                                            TypeMargin(margins, 0, TEXT("20.0"));
                                            // The row is looked up again after the typing, so the
                                            // check reads the current work record and not an
                                            // earlier pointer.
                                            EXPECT_EQ(Row(margins, static_cast<INT>(kA4))->anMargins[0], 200);
                                            // The refusal is used up, so this OK applies every
                                            // page and closes the sheet, which lets the click on
                                            // the layout page return.
                                            ASSERT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kOk));
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_NESTED_BUTTON));
        },
        layoutPage);
    ASSERT_TRUE(played);
    ASSERT_TRUE(storedAfterRefusal);
    // The copy made after the refusal is checked first and must hold 125. It was taken inside the
    // script because the second apply replaces that value in the store with 200.
    LONG caller[MARGP_SIDES] = {};
    INT32 sides[MARGP_SIDES] = {};
    ASSERT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, 1, afterRefusal, caller), USTORE_MARGIN_OK);
    PG_MarginRowFromCaller(caller, sides);
    EXPECT_EQ(sides[0], 125);
    LONG stored[MARGP_SIDES] = {};
    ASSERT_TRUE(PrinterMargins(static_cast<WORD>(kA4), stored));
    ASSERT_EQ(USTORE_ConvertMargins(USTORE_MARGINS_TO_CALLER, 1, stored, caller), USTORE_MARGIN_OK);
    PG_MarginRowFromCaller(caller, sides);
    EXPECT_EQ(sides[0], 200) << "the edit after the refusal is stored";
    for (INT side = 1; side < MARGP_SIDES; ++side) EXPECT_EQ(sides[side], 46) << side;
  }
}

}  // namespace margin_page_test
