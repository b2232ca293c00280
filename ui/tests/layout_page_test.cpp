// The layout page (window 2) and the pages of its nested sheet in the
// driver's templates, over the layout fixture model (LAYPAGE: the default
// database with the zoom, output paper, tiling, binding and edge-to-edge
// settings added): the zoom field that follows "fit to paper", the change
// mark while typing, the paper-size rule when the field is left, the second
// mode icon of page 14 and the nested sheet the page's button opens.
#include <gtest/gtest.h>
#include <platform/testing_comctl.h>
#include <platform/testing_shell.h>
#include <platform/testing_user.h>

#include <string>

#include "item_kinds_env.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_routing.h"
#include "page_engine/paper_geometry.h"
#include "pages/layout_page.h"
#include "pages/window29.h"
#include "resource_ids.h"

namespace layout_page_test {

using namespace item_kinds_env;

constexpr WORD kPaper = 8;
constexpr WORD kOutputPaper = 262;
constexpr WORD kTiles = 296;
constexpr WORD kTiling = 321;
constexpr DWORD kA4 = 9;
constexpr DWORD kLetter = 1;
constexpr DWORD kAsThePaper = 267;

// A number as the zoom field shows it.
std::u16string NumberText(INT n) {
  const std::string digits = std::to_string(n);
  return std::u16string(digits.begin(), digits.end());
}

// The window painted as it is now, into the build tree's pictures.
bool WritePicture(HWND window, const char* name) {
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  return pt::WriteWindowPng(window, PicturePath(name));
}

bool Visible(HWND page, INT id) {
  return IsWindowVisible(GetDlgItem(page, id)) != FALSE;
}

class LayoutPageTest : public ItemKindsEnv {
 protected:
  void SetUp() override {
    driverTemplates = true;
    databasePath = u"F:\\LAYPAGE.DDD";
    ItemKindsEnv::SetUp();
    pageEntry = PG_GetWindowEntry(2, PG_VARIANT_DEFAULT);
  }

  // The scale that fits paper onto output in the open sheet's settings, as
  // the paper geometry computes it.
  INT FitScale(DWORD paper, DWORD output) {
    INT percent = 0;
    EXPECT_TRUE(PG_ComputeFitScale(model, sheet->current.pSettings, sheet->current.pPrinterSettings,
                                   static_cast<WORD>(paper), static_cast<WORD>(output), DMA_TYPE_WORD, &percent));
    return percent;
  }

  // Writes a setting of the open sheet's current settings.
  void SetCurrent(WORD wId, DWORD dwValue) {
    ASSERT_NE(sheet, nullptr);
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    ASSERT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
              DMA_OK);
    value = dwValue;
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &value),
              DMA_OK);
  }

  // The refresh the engine runs on a nested page after the settings `ids`
  // changed.
  static void RefreshPage(HWND page, INT nWindow, std::initializer_list<WORD> ids) {
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), nWindow, PG_MSG_REFRESH,
                                      PG_TYPE_NESTED_PAGE));
    auto* buffer = static_cast<WORD*>(GlobalAlloc(GPTR, sizeof(WORD) * (ids.size() + 1)));
    ASSERT_NE(buffer, nullptr);
    INT i = 0;
    for (WORD id : ids) buffer[i++] = id;
    context.pwBuffer = buffer;
    EXPECT_TRUE(PG_RefreshWindowItems(&context, buffer));
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
  }

  // The page's changes noticed by the sheet so far.
  static size_t ChangeNotices(HWND sheetWindow) {
    const auto shown = pt::ReadPropertySheet(sheetWindow);
    return shown ? shown->changeNotices.size() : 0;
  }
};

// ---- window 2 ------------------------------------------------------------------------

TEST_F(LayoutPageTest, OpensWithTheScaleThatFitsThePaperOntoTheOutputPaper) {
  struct Case {
    DWORD paper;
    DWORD output;
    DWORD effective;
    const char* picture;
  };
  const Case cases[] = {
      {kA4, kLetter, kLetter, "layout_page.png"},
      {kLetter, kA4, kA4, nullptr},
      {kA4, kAsThePaper, kA4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "paper " << c.paper << " onto " << c.output);
    Set(kPaper, c.paper);
    Set(kOutputPaper, c.output);
    Set(LAYP_SET_ZOOM_ON, 0);
    Set(LAYP_SET_ZOOM, 100);
    RunPage([&](HWND sheetWindow, HWND page) {
      const INT fit = FitScale(c.paper, c.effective);
      if (c.paper != c.effective) {
        EXPECT_NE(fit, 100) << "the case must tell the fit from the stored zoom";
      }
      EXPECT_EQ(Current(LAYP_SET_ZOOM), fit);
      EXPECT_EQ(pt::WindowText(GetDlgItem(page, LAYP_ZOOM_EDIT)), W(NumberText(fit).c_str()));
      if (c.picture != nullptr) {
        EXPECT_TRUE(WritePicture(sheetWindow, c.picture));
      }
    });
  }
}

TEST_F(LayoutPageTest, OnThisModelThePreviewShowsTheIconPanelAndItsPlaceholderNothing) {
  RunPage([&](HWND sheetWindow, HWND page) {
    EXPECT_TRUE(WritePicture(sheetWindow, "layout_page_icon_panel.png"));
    // The placeholder only gives the preview its place.
    EXPECT_FALSE(Visible(page, 3620));
    HWND preview = GetDlgItem(page, 1186);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(IsWindowVisible(preview));
    // The first icon's sheet outline, lit or unlit, where the first icon sits.
    const COLORREF outline = pt::WindowPixel(preview, 2 + 15, 4);
    EXPECT_TRUE(outline == RGB(0x4A, 0x55, 0x62) || outline == RGB(0x9A, 0xA1, 0xA9)) << std::hex << outline;
  });
}

// The zoom's label stands in the page's label column, on the field's line
// and just before it, so that it names the field and not the line below.
TEST_F(LayoutPageTest, TheZoomLabelStandsBesideItsField) {
  RunPage([&](HWND, HWND page) {
    HWND label = GetDlgItem(page, 1177);
    HWND field = GetDlgItem(page, LAYP_ZOOM_EDIT);
    ASSERT_NE(label, nullptr);
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(pt::WindowText(label).empty());
    EXPECT_EQ(GetWindow(field, GW_HWNDPREV), label);
    RECT l{};
    RECT f{};
    RECT orientation{};
    GetWindowRect(label, &l);
    GetWindowRect(field, &f);
    GetWindowRect(GetDlgItem(page, 1178), &orientation);  // the orientation's label
    EXPECT_LE(l.right, f.left);
    EXPECT_LT(l.top, f.bottom);
    EXPECT_GT(l.bottom, f.top);
    EXPECT_EQ(l.left, orientation.left);
  });
}

TEST_F(LayoutPageTest, OwnZoomOnWritesOneHundredAndFocusesTheFieldAndOffRecomputesTheFit) {
  Set(kPaper, kA4);
  Set(kOutputPaper, kLetter);
  Set(LAYP_SET_ZOOM_ON, 0);
  RunPage([&](HWND sheetWindow, HWND page) {
    HWND edit = GetDlgItem(page, LAYP_ZOOM_EDIT);
    const INT fit = FitScale(kA4, kLetter);
    ASSERT_EQ(Current(LAYP_SET_ZOOM), fit);
    ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_ZOOM_CHECK));
    EXPECT_EQ(Current(LAYP_SET_ZOOM_ON), 1);
    EXPECT_EQ(Current(LAYP_SET_ZOOM), LAYP_FULL_ZOOM);
    EXPECT_EQ(pt::WindowText(edit), W(u"100"));
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_TRUE(WritePicture(sheetWindow, "layout_page_own_zoom.png"));
    // Another refresh that does not name 1281 keeps what the user typed.
    SetDlgItemTextW(page, LAYP_ZOOM_EDIT, TEXT("150"));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, 1355)));
    EXPECT_EQ(Current(LAYP_SET_ZOOM), 150);
    ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_ZOOM_CHECK));
    EXPECT_EQ(Current(LAYP_SET_ZOOM_ON), 0);
    EXPECT_EQ(Current(LAYP_SET_ZOOM), fit);
    EXPECT_EQ(pt::WindowText(edit), W(NumberText(fit).c_str()));
  });
}

// Puts text into the field as a paste does: one update for the whole text.
void PasteText(HWND edit, LPCWSTR pszText) {
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(pszText));
}

TEST_F(LayoutPageTest, TypingTheStoredZoomAgainDoesNotMarkTheSheetChanged) {
  Set(LAYP_SET_ZOOM_ON, 1);
  Set(LAYP_SET_ZOOM, 120);
  RunPage([&](HWND sheetWindow, HWND page) {
    HWND edit = GetDlgItem(page, LAYP_ZOOM_EDIT);
    ASSERT_EQ(pt::WindowText(edit), W(u"120"));
    const size_t before = ChangeNotices(sheetWindow);
    PasteText(edit, TEXT("120"));
    EXPECT_EQ(ChangeNotices(sheetWindow), before) << "the stored number is no change";
    PasteText(edit, TEXT("121"));
    const auto shown = pt::ReadPropertySheet(sheetWindow);
    ASSERT_TRUE(shown);
    ASSERT_GT(shown->changeNotices.size(), before) << "another number is a change at once";
    EXPECT_EQ(shown->changeNotices.back(), page);
    PasteText(edit, TEXT("120"));
  });
}

// Tiled 1 x 1 with its own zoom: 400 % of A4 does not fit on A4. The zoom is
// stored already (the sheet warns once as it opens), so leaving the field
// commits nothing and only the field's own check of the rule can ask.
class LayoutPageRuleTest : public LayoutPageTest {
 protected:
  void SetUp() override {
    LayoutPageTest::SetUp();
    Set(kPaper, kA4);
    Set(kOutputPaper, kAsThePaper);
    Set(kTiling, 1);
    Set(kTiles, 257);
    Set(LAYP_SET_ZOOM_ON, 1);
    Set(LAYP_SET_ZOOM, 400);
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(u"does not fit"), std::nullopt, std::nullopt});
  }
};

TEST_F(LayoutPageRuleTest, LeavingTheFieldChecksThePaperSizeRuleUnlessTheFocusGoesToTheZoomSwitch) {
  RunPage([&](HWND, HWND page) {
    HWND edit = GetDlgItem(page, LAYP_ZOOM_EDIT);
    ASSERT_TRUE(pt::FocusControl(edit));
    const size_t before = pt::ShownMessageBoxes().size();
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, LAYP_ZOOM_CHECK)));
    EXPECT_EQ(pt::ShownMessageBoxes().size(), before) << "the way to the zoom switch asks nothing";
    ASSERT_TRUE(pt::FocusControl(edit));
    // A4 at 400 % on one A4 sheet is too large for its printable area.
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, W(u"Zoom 400 does not fit"), std::nullopt, std::nullopt});
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, 1355)));
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u) << "the paper-size rule was not checked";
  });
}

TEST_F(LayoutPageRuleTest, TheRuleIsNotCheckedWhileAnotherChangeIsApplied) {
  RunPage([&](HWND, HWND page) {
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, LAYP_ZOOM_EDIT)));
    SheetState* sheetState = PG_GetSheetState(page);
    ASSERT_NE(sheetState, nullptr);
    const size_t before = pt::ShownMessageBoxes().size();
    sheetState->dwBusy = 1;
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(page, 1355)));
    sheetState->dwBusy = 0;
    EXPECT_EQ(pt::ShownMessageBoxes().size(), before);
  });
}

// ---- the nested sheet ------------------------------------------------------------

TEST_F(LayoutPageTest, TheButtonOpensTheNestedSheetAtTheModePageWithItsFourPagesInOrder) {
  bool played = false;
  RunPage([&](HWND, HWND page) {
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
                                      const auto shown = pt::ReadPropertySheet(nested);
                                      ASSERT_TRUE(shown);
                                      played = true;
                                      ASSERT_EQ(shown->pages.size(), 4u);
                                      EXPECT_EQ(shown->currentPage, 0);
                                      ASSERT_NE(shown->pages[0].window, nullptr);
                                      EXPECT_NE(GetDlgItem(shown->pages[0].window, LAYP_MODE_COMBO), nullptr);
                                      EXPECT_TRUE(WritePicture(nested, "layout_page_14.png"));
                                      ASSERT_TRUE(pt::ClickSheetTab(nested, 1));
                                      const auto second = pt::ReadPropertySheet(nested);
                                      ASSERT_TRUE(second);
                                      ASSERT_NE(second->pages[1].window, nullptr);
                                      EXPECT_NE(GetDlgItem(second->pages[1].window, W29_ICON_FIRST), nullptr);
                                      ASSERT_TRUE(pt::ClickSheetTab(nested, 3));
                                      const auto last = pt::ReadPropertySheet(nested);
                                      ASSERT_TRUE(last);
                                      HWND edge = last->pages[3].window;
                                      ASSERT_NE(edge, nullptr);
                                      EXPECT_NE(GetDlgItem(edge, IDC_LAYOUT_EDGE_CHECK), nullptr);
                                      EXPECT_TRUE(WritePicture(edge, "layout_page_39.png"));
                                      pt::ClickSheetButton(nested, pt::SheetButton::kCancel);
                                    }});
    ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_NESTED_BUTTON));
  });
  EXPECT_TRUE(played) << "the nested sheet was not opened";
}

// ---- window 14 -----------------------------------------------------------------------

TEST_F(LayoutPageTest, TheSecondModeIconFollowsTheModeAtEveryActivationAndRefresh) {
  static const WndInfoEntry shiftPage = {14, &LAYP_ShiftInfo, &LAYP_NestedPages[0]};
  struct Case {
    DWORD mode;
    bool shown;
  };
  const Case cases[] = {{0, false}, {1, true}, {2, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "267 = " << c.mode);
    Set(LAYP_SET_MODE, c.mode);
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_EQ(Visible(page, LAYP_MODE_SECOND_ICON), c.shown);
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, LAYP_MODE_SECOND_ICON)) != FALSE, c.shown);
          // A refresh shows or hides the icon by the mode now held, whatever
          // setting the refresh names.
          const DWORD other = c.mode == 0 ? 1 : 0;
          SetCurrent(LAYP_SET_MODE, other);
          RefreshPage(page, 14, {1283});
          EXPECT_EQ(Visible(page, LAYP_MODE_SECOND_ICON), other != 0);
          if (c.mode == 0) {
            EXPECT_TRUE(WritePicture(page, "layout_page_14_mm.png"));
          }
        },
        &shiftPage);
  }
}

}  // namespace layout_page_test

namespace layout_page_test {

// ---- a refused OK, then a good value ---------------------------------------------------

// Puts `text` into a box without the focus, so that only the apply road judges it.
void PutText(HWND page, INT id, const char16_t* text) {
  ASSERT_TRUE(SetDlgItemTextW(page, id, W(text)));
}

// The zoom field of the layout page, in the sheet's own OK road: letters
// are refused with the range message and keep the sheet; the good number typed next is written and
// the next OK closes the sheet, which answers OK.
TEST_F(LayoutPageTest, AGoodZoomAfterARefusedOkIsWrittenAndTheNextOkCloses) {
  Set(kPaper, kA4);
  Set(kOutputPaper, kAsThePaper);
  Set(LAYP_SET_ZOOM_ON, 1);
  Set(LAYP_SET_ZOOM, 120);
  bool kept = false;
  bool closed = false;
  INT zoom = -1;
  RunPage([&](HWND sheetWindow, HWND page) {
    PutText(page, LAYP_ZOOM_EDIT, u"1a");
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, W(u"Zoom must lie between 25 and 400."), std::nullopt, std::nullopt});
    ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
    kept = !pt::ReadPropertySheet(sheetWindow)->ended;
    EXPECT_EQ(Current(LAYP_SET_ZOOM), 120);
    PutText(page, LAYP_ZOOM_EDIT, u"150");
    ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
    closed = pt::ReadPropertySheet(sheetWindow)->ended;
    zoom = Current(LAYP_SET_ZOOM);
  });
  EXPECT_TRUE(kept);
  EXPECT_TRUE(closed);
  EXPECT_EQ(sheetResult, 1);
  EXPECT_EQ(zoom, 150);
  EXPECT_EQ(state.dwConfirmed, 1u);
}

// The same road in the nested sheet the layout page opens: a refused OK on
// the shift page keeps the nested sheet; after a good shift its OK closes it
// with the value (typed in whole millimetres, held in tenths), which the
// layout page's sheet holds, and the layout page's own OK then closes the
// outer sheet.
TEST_F(LayoutPageTest, InTheNestedSheetAGoodShiftAfterARefusedOkIsTakenBack) {
  Set(LAYP_SET_MODE, 1);
  Set(1283, 1);
  bool nestedKept = false;
  bool nestedClosed = false;
  INT shiftAfterNested = -1;
  RunPage([&](HWND sheetWindow, HWND page) {
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
                                      const auto shown = pt::ReadPropertySheet(nested);
                                      ASSERT_TRUE(shown);
                                      HWND shift = shown->pages[0].window;
                                      ASSERT_NE(shift, nullptr);
                                      ASSERT_TRUE(IsWindowEnabled(GetDlgItem(shift, 1204)));
                                      PutText(shift, 1204, u"x");
                                      pt::ExpectMessageBox(pt::ExpectedMessageBox{
                                          IDOK, W(u"First shift must lie between"), std::nullopt, std::nullopt});
                                      ASSERT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kOk));
                                      nestedKept = !pt::ReadPropertySheet(nested)->ended;
                                      PutText(shift, 1204, u"3");
                                      ASSERT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kOk));
                                      nestedClosed = pt::ReadPropertySheet(nested)->ended;
                                    }});
    ASSERT_TRUE(pt::ClickDlgItem(page, LAYP_NESTED_BUTTON));
    shiftAfterNested = Current(268);
    ASSERT_TRUE(pt::ClickSheetButton(sheetWindow, pt::SheetButton::kOk));
  });
  EXPECT_TRUE(nestedKept) << "the refused OK keeps the nested sheet";
  EXPECT_TRUE(nestedClosed) << "the second OK closes the nested sheet";
  EXPECT_EQ(shiftAfterNested, 30);
  EXPECT_EQ(sheetResult, 1);
}

}  // namespace layout_page_test
