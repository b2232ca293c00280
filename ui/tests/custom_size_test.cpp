// The custom size dialog (window 55) in the driver's template over the item
// fixture model (width 100.0 .. 215.9 mm, length 100.0 .. 355.6 mm), played
// as a user plays it: typed sizes checked against each other and against
// the paper margins, the inch display that keeps the stored millimetres,
// and the OK that the paper rules must pass.
#include <gtest/gtest.h>

#include <string>

#include "custom_size_env.h"
#include "page_parts/size_warnings.h"

namespace custom_size_test {

using namespace custom_size_env;

class CustomSizeTest : public CustomSizeEnv {};

TEST_F(CustomSizeTest, OpensInMillimetresAndInInchesWithLabelsRangesAndTheRadioPair) {
  struct Case {
    SHORT units;
    const char16_t* width;
    const char16_t* length;
    const char16_t* widthRange;
    const char16_t* unit;
    const char* picture;
  };
  const Case cases[] = {
      {0, u"210.0", u"297.0", u"&Width (100.0 to 215.9 mm):", u"mm", "custom_size_mm.png"},
      {1, u"8.27", u"11.69", u"&Width (3.94 to 8.50 in):", u"in", "custom_size_inch.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    state.nMeasureSystem = c.units;  // each activation shows the locale's units
    RunSizeDialog([&](HWND dialog) {
      EXPECT_EQ(Text(dialog, CSIZE_WIDTH_EDIT), W(c.width));
      EXPECT_EQ(Text(dialog, CSIZE_LENGTH_EDIT), W(c.length));
      EXPECT_EQ(Text(dialog, CSIZE_WIDTH_RANGE), W(c.widthRange));
      EXPECT_EQ(Text(dialog, CSIZE_WIDTH_UNIT), W(c.unit));
      EXPECT_EQ(Text(dialog, CSIZE_LENGTH_UNIT), W(c.unit));
      EXPECT_EQ(IsDlgButtonChecked(dialog, CSIZE_INCH_RADIO) == BST_CHECKED, c.units == 1);
      EXPECT_EQ(IsDlgButtonChecked(dialog, CSIZE_MM_RADIO) == BST_CHECKED, c.units == 0);
      EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath(c.picture)));
    });
  }
}

TEST_F(CustomSizeTest, TheRadioPairSwitchesTheUnitsAndEveryLabelFollows) {
  RunSizeDialog([&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CSIZE_INCH_RADIO));
    EXPECT_EQ(state.nUnitSystem, 1);
    EXPECT_EQ(Text(dialog, CSIZE_WIDTH_EDIT), W(u"8.27"));
    EXPECT_EQ(Text(dialog, CSIZE_LENGTH_UNIT), W(u"in"));
    EXPECT_EQ(Text(dialog, CSIZE_LENGTH_RANGE), W(u"&Length (3.94 to 14.00 in):"));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CSIZE_MM_RADIO));
    EXPECT_EQ(state.nUnitSystem, 0);
    EXPECT_EQ(Text(dialog, CSIZE_WIDTH_EDIT), W(u"210.0"));
    EXPECT_EQ(Text(dialog, CSIZE_WIDTH_UNIT), W(u"mm"));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, CSIZE_MM_RADIO) == BST_CHECKED);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, CSIZE_INCH_RADIO) == BST_CHECKED);
  });
  // Switching units changes no size.
  EXPECT_EQ(Current(1863), 2100);
  EXPECT_EQ(Current(1864), 2970);
}

TEST_F(CustomSizeTest, ARefusedSizeIsWarnedOnceShownAgainAndNotWritten) {
  StoreCustomMargins(600);  // 2 x 60.0 mm: a paper must be wider than 120.0 mm
  struct Case {
    DWORD width;
    DWORD length;
    INT box;
    const char16_t* typed;
    const char16_t* warning;  // part of the box's text
    const char16_t* shownAgain;
  };
  const Case cases[] = {
      {2100, 2970, CSIZE_LENGTH_EDIT, u"200.0", u"length of the custom paper", u"297.0"},
      {1500, 2000, CSIZE_WIDTH_EDIT, u"210.0", u"width of the custom paper", u"150.0"},
      {2100, 2970, CSIZE_WIDTH_EDIT, u"110.0", u"margins do not fit", u"210.0"},
      {1500, 2970, CSIZE_LENGTH_EDIT, u"110.0", u"length of the custom paper", u"297.0"},
      // Past the end of its range the length passes the pair and the margins;
      // the edit's own range message refuses it, as it refuses a text that is
      // no number.
      {2100, 2970, CSIZE_LENGTH_EDIT, u"400.0", u"Length must lie between 100.0 and 355.6", u"297.0"},
      {2100, 2970, CSIZE_WIDTH_EDIT, u"2x", u"Width must lie between 100.0 and 215.9", u"210.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(
        testing::Message() << "typed "
                           << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed)));
    Set(1863, c.width);
    Set(1864, c.length);
    pt::ResetMessageBoxes();
    HWND shown = nullptr;
    // While the box is up the refused box hears that it lost the focus again
    // (as when the box takes the focus from it): no second check, no second box.
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, WText(W(c.warning)), WText(W(u"Printer Settings")), kWarning}, [&] {
          SendMessageW(shown, WM_COMMAND, MAKEWPARAM(c.box, EN_KILLFOCUS),
                       reinterpret_cast<LPARAM>(GetDlgItem(shown, c.box)));
        });
    RunSizeDialog([&](HWND dialog) {
      shown = dialog;
      TypeAndLeave(dialog, c.box, c.typed);
      EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u) << "the box's own focus moves repeat no check";
      EXPECT_EQ(Text(dialog, c.box), W(c.shownAgain));
      EXPECT_EQ(Current(1863), static_cast<INT>(c.width));
      EXPECT_EQ(Current(1864), static_cast<INT>(c.length));
    });
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  }
}

TEST_F(CustomSizeTest, AcceptedSizesAreWrittenAndOkClosesWithBoth) {
  const INT_PTR result = RunSizeDialog([&](HWND dialog) {
    TypeAndLeave(dialog, CSIZE_WIDTH_EDIT, u"148.5");
    TypeAndLeave(dialog, CSIZE_LENGTH_EDIT, u"210.0");
    EXPECT_EQ(Current(1863), 1485);
    EXPECT_EQ(Current(1864), 2100);
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CSIZE_OK));
    EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 0u);
  EXPECT_EQ(Current(1863), 1485);
  EXPECT_EQ(Current(1864), 2100);
}

TEST_F(CustomSizeTest, InInchesTheStoredMillimetresDoNotDrift) {
  state.nMeasureSystem = 1;
  Set(1863, 2101);  // 8.27 in shows 210.06 mm only as 210.1
  RunSizeDialog([&](HWND dialog) {
    for (INT i = 0; i < 10; ++i) {
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, CSIZE_WIDTH_EDIT)));
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, CSIZE_LENGTH_EDIT)));
    }
    EXPECT_EQ(Current(1863), 2101);
    // Typing the inch value the box shows keeps the stored value too.
    TypeAndLeave(dialog, CSIZE_WIDTH_EDIT, u"8.27");
    EXPECT_EQ(Current(1863), 2101);
    TypeAndLeave(dialog, CSIZE_LENGTH_EDIT, u"11.69");
    EXPECT_EQ(Current(1864), 2970);
  });
}

TEST_F(CustomSizeTest, InInchesTheUpDownStopsAtTheInchMinimum) {
  state.nMeasureSystem = 1;
  Set(1863, 1030);  // 4.06 in
  const INT inchMinimum = UTIL_MmToInch(1000);
  const INT stop = UTIL_InchToMm(inchMinimum);
  ASSERT_NE(stop, 1000) << "the fixture's minimum must not convert back to itself";
  RunSizeDialog([&](HWND dialog) {
    HWND upDown = GetDlgItem(dialog, CSIZE_WIDTH_UPDOWN);
    for (INT i = 0; i < 20; ++i) ASSERT_TRUE(pt::PressUpDown(upDown, false));
    EXPECT_EQ(Current(1863), stop);
    EXPECT_EQ(Text(dialog, CSIZE_WIDTH_EDIT), W(u"3.94"));
  });
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 0u);
}

TEST_F(CustomSizeTest, OkStaysOpenWhileThePapersConflictQuestionIsCancelled) {
  Set(kTonerSave, 1);
  Set(kPaperSize, kEnvelopeDl);  // the fixture asks before an envelope DL with toner save on
  const pt::ExpectedMessageBox question{IDCANCEL, WText(W(u"Paper size to Envelope DL conflicts")),
                                        std::nullopt, MB_OKCANCEL | MB_ICONINFORMATION};
  pt::ExpectMessageBox(question);
  bool open = false;
  const INT_PTR result = RunSizeDialog([&](HWND dialog) {
    TypeAndLeave(dialog, CSIZE_WIDTH_EDIT, u"150.0");
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CSIZE_OK));
    open = IsWindow(dialog) && IsWindowVisible(dialog);
    // Answered OK the paper passes and the dialog closes.
    pt::ExpectMessageBox(pt::ExpectedMessageBox{IDOK, question.textContains, std::nullopt, question.style});
    ASSERT_TRUE(pt::ClickDlgItem(dialog, CSIZE_OK));
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Current(1863), 1500);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u);
}

TEST_F(CustomSizeTest, TheWarningBoxesNameTheSideThatIsWrong) {
  struct Case {
    INT (*show)(HWND, HMODULE);
    const char16_t* part;
  };
  for (const Case& c : {Case{&CPAPER_ShowWidthError, u"width"}, Case{&CPAPER_ShowLengthError, u"length"}}) {
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, WText(W(c.part)), WText(W(u"Printer Settings")), kWarning});
    EXPECT_EQ(c.show(nullptr, UTIL_ResourceModule()), IDOK);
    EXPECT_EQ(c.show(nullptr, nullptr), 0) << "no resource file, no box";
  }
}

}  // namespace custom_size_test
