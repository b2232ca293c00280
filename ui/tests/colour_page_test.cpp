// The colour page (window 3) in both layouts and the adjustment and level
// pages of its nested sheet (windows 11 and 26), over the colour fixture
// model in the driver's templates: the intent that follows the colour
// matching, the adjustment rows, the level swatches read back as pixels,
// the restore defaults with its follow-up, the stretched samples and the
// nested sheet each button opens.
#include <gtest/gtest.h>

#include <string>

#include "colour_page_env.h"
#include "text_fit.h"

namespace colour_page_test {

using namespace colour_page_env;

class ColourPageTest : public ColourPageEnv {};

TEST_F(ColourPageTest, TheIntentFollowsTheColourMatching) {
  struct Case {
    DWORD matching;
    WORD comboSetting;
    bool comboShown;
    WORD pictureSetting;
    const char* picture;
  };
  // The combo and the picture do not always move together: with matching 3 the combo is bound and
  // shown while the picture stays on the placeholder and is hidden. Only matching 2 shows both,
  // and matching 1 shows neither.
  const Case cases[] = {
      {3, CLRP_SET_ICM_INTENT, true, CLRP_SET_PLACEHOLDER, "colour_page_system_matching.png"},
      {2, CLRP_SET_RENDER_INTENT, true, CLRP_SET_RENDER_INTENT, "colour_page.png"},
      {1, CLRP_SET_PLACEHOLDER, false, CLRP_SET_PLACEHOLDER, "colour_page_no_matching.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "matching " << c.matching);
    // The value is set before the page opens, so this covers the state at opening; a change on an
    // open page has its own test below.
    Set(CLRP_SET_MATCHING, c.matching);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          EXPECT_EQ(BoundSetting(page, CLRP_PageInfo, CLRP_INTENT_COMBO), c.comboSetting);
          EXPECT_EQ(Visible(page, CLRP_INTENT_COMBO), c.comboShown);
          EXPECT_EQ(BoundSetting(page, CLRP_PageInfo, CLRP_INTENT_PICTURE), c.pictureSetting);
          EXPECT_EQ(Visible(page, CLRP_INTENT_PICTURE), c.pictureSetting != CLRP_SET_PLACEHOLDER)
              << "the picture engine hides a picture on the placeholder";
          EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath(c.picture)));
        },
        ColourPage(PG_VARIANT_DEFAULT));
  }
}

TEST_F(ColourPageTest, ChoosingAnotherMatchingSwitchesTheIntentAtTheNextRefresh) {
  // Starting with matching 1 keeps the combo hidden at first, so its appearing later can only come
  // from the pick.
  Set(CLRP_SET_MATCHING, 1);
  RunPage(
      [&](HWND, HWND page) {
        EXPECT_FALSE(Visible(page, CLRP_INTENT_COMBO));
        ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, 1093), 1));  // "Printer" (2)
        EXPECT_EQ(Current(CLRP_SET_MATCHING), 2);
        EXPECT_EQ(BoundSetting(page, CLRP_PageInfo, CLRP_INTENT_COMBO), CLRP_SET_RENDER_INTENT);
        EXPECT_TRUE(Visible(page, CLRP_INTENT_COMBO));
      },
      ColourPage(PG_VARIANT_DEFAULT));
}

// ---- adjustment rows -------------------------------------------------------------

TEST_F(ColourPageTest, AdjustmentRowsShowTheObjectKindsSettingOnlyWhilePerObjectIsOn) {
  struct Case {
    DWORD perObject;
    DWORD target;
    WORD brightness;
    WORD saturation;
    WORD contrast;
  };
  // With 1314 off, 272 is ignored: the first two cases expect the same settings. With it on, each
  // setting is the row's first one plus 1 plus the target, so target 2 gives 274 + 1 + 2 = 277 for
  // brightness and 282 + 1 + 2 = 285 for contrast.
  const Case cases[] = {
      {0, 0, 274, 278, 282}, {0, 2, 274, 278, 282}, {1, 0, 275, 279, 283},
      {1, 1, 276, 280, 284}, {1, 2, 277, 281, 285},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "1314 = " << c.perObject << ", 272 = " << c.target);
    Set(CLRP_SET_PER_OBJECT, c.perObject);
    Set(CLRP_SET_ADJUST_TARGET, c.target);
    // Only the contrast setting expected in this case gets the 7, so the edit reads 7 only if its
    // row was bound to the right one of the four.
    Set(c.contrast, 7);
    RunPage(
        [&](HWND, HWND page) {
          // All three controls of a row must be bound to the same setting; one left behind would
          // show or change another object kind's value.
          for (INT id : {1094, 3531, 1097})
            EXPECT_EQ(BoundSetting(page, CLRP_AdjustmentsInfo, id), c.brightness) << id;
          for (INT id : {1099, 3533, 1101})
            EXPECT_EQ(BoundSetting(page, CLRP_AdjustmentsInfo, id), c.saturation) << id;
          for (INT id : {1103, 3532, 1104})
            EXPECT_EQ(BoundSetting(page, CLRP_AdjustmentsInfo, id), c.contrast) << id;
          EXPECT_EQ(pt::WindowText(GetDlgItem(page, 1103)), W(u"7")) << "the edit shows the row's setting";
        },
        &kAdjustmentsEntry);
    // The monochrome layout has rows 1 and 3 with their labels.
    RunPage(
        [&](HWND, HWND page) {
          // Here a row has five controls, the last two being its labels. Saturation is not checked
          // because this layout lacks row 2.
          for (INT id : {1094, 3563, 1097, 1147, 1146})
            EXPECT_EQ(BoundSetting(page, CLRP_PageInfoMono, id), c.brightness) << id;
          for (INT id : {1103, 3562, 1104, 1151, 1150})
            EXPECT_EQ(BoundSetting(page, CLRP_PageInfoMono, id), c.contrast) << id;
        },
        ColourPage(PG_COLOR_PAGE_MONO));
    // Put back to 0, or a later case whose row was wrongly left on this setting would read 7 as
    // well and pass.
    Set(c.contrast, 0);
  }
}

TEST_F(ColourPageTest, RowHandlersAnswerOneWhenTheirSettingsCannotBeRead) {
  // A context of no window has no settings to read: nothing is passed on.
  ControlContext context{};
  // The next handler answers 7, a number the row handlers do not give themselves: 1 then means the
  // handler stopped on its own, and 7 that it passed the message on.
  context.pfnNext = [](ControlContext*, UINT, WPARAM, LPARAM, const CtrlInfo*, LPCVOID) -> INT_PTR { return 7; };
  const CtrlInfo* row = ItemOf(CLRP_AdjustmentsInfo, 1094);
  const CtrlInfo* level = ItemOf(CLRP_LevelsInfo, 2600);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(PG_AdjustRowHandler(&context, PG_MSG_REFRESH, 0, 0, row, row->pKindData), 1);
  EXPECT_EQ(PG_ChannelRowHandler(&context, PG_MSG_REFRESH, 0, 0, level, level->pKindData), 1);
  EXPECT_EQ(PG_ChannelSwatchPaint(&context, PG_MSG_REFRESH, 0, 0, nullptr, nullptr), 0)
      << "without its area there is nothing to paint";
  // Other messages go on unread.
  EXPECT_EQ(PG_AdjustRowHandler(&context, WM_COMMAND, 0, 0, row, row->pKindData), 7);
  EXPECT_EQ(PG_ChannelRowHandler(&context, WM_COMMAND, 0, 0, level, level->pKindData), 7);
}

// ---- level swatches ---------------------------------------------------------------

class LevelSwatches : public ColourPageTest {
 protected:
  // The colour at the middle of a swatch, and at its top-left corner, in
  // the area's client coordinates.
  static RECT SwatchRect(HWND page, INT row, INT j) {
    // The swatch controls only give the positions. The pixels are read from the area window, so
    // each rectangle goes from screen coordinates to the area's client coordinates.
    RECT rect{};
    GetWindowRect(GetDlgItem(page, CLRP_SwatchControls[row][j]), &rect);
    // A RECT is laid out as two POINTs, hence the cast and the count of 2; the null window stands
    // for the screen.
    MapWindowPoints(nullptr, GetDlgItem(page, CLRP_LEVEL_AREA), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
  }
  static COLORREF Middle(HWND page, INT row, INT j) {
    const RECT r = SwatchRect(page, row, j);
    // The middle lies well away from the one-pixel black frame, so it shows the fill alone.
    return pt::WindowPixel(GetDlgItem(page, CLRP_LEVEL_AREA), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // The row's colours, swatch by swatch.
  static std::string Row(HWND page, INT row, COLORREF colour) {
    // One letter for each swatch, so a failed comparison shows at once which one is wrong: C for
    // the given colour, w for white, and ? for anything else, such as another row's colour.
    std::string out;
    for (INT j = 0; j < CLRP_LEVEL_SWATCHES; ++j) {
      const COLORREF seen = Middle(page, row, j);
      out += seen == colour ? 'C' : (seen == RGB(255, 255, 255) ? 'w' : '?');
    }
    return out;
  }
  static void Repaint(HWND page) {
    // Invalidating only marks the page. UpdateWindow then paints the page itself at once, and
    // pumping lets the messages still waiting run, so that the pixels read next are the new ones.
    InvalidateRect(page, nullptr, TRUE);
    UpdateWindow(page);
    pt::PumpMessages();
  }
};

TEST_F(LevelSwatches, ARowShowsItsLevelInTheChannelsColourFramedInBlack) {
  Set(CLRP_SET_LEVELS_ON, 1);
  Set(CLRP_SET_CHANNEL, 0);
  // Row r uses bits 8r to 8r + 6, and a level is the bit's place in its row plus 1. 0x8 is bit 3,
  // level 4; 0x4000 is bit 14, 14 - 8 + 1 = 7; 0x20000 is bit 17, 17 - 16 + 1 = 2. That many
  // swatches are coloured from the left, and the field shows the level minus 4: 0, 3 and -2.
  Set(401, 0x8);       // the middle level of row 0
  Set(402, 0x4000);    // the highest of row 1
  Set(403, 0x20000);   // the second lowest of row 2
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        const COLORREF grey = CLRP_ChannelRowColours[0][0];
        EXPECT_EQ(Row(page, 0, grey), "CCCCwww");
        EXPECT_EQ(Row(page, 1, CLRP_ChannelRowColours[0][1]), "CCCCCCC");
        EXPECT_EQ(Row(page, 2, CLRP_ChannelRowColours[0][2]), "CCwwwww");
        // Each row's field reads its level, from -3 to 3.
        EXPECT_EQ(pt::WindowText(GetDlgItem(page, 2600)), W(u"0"));
        EXPECT_EQ(pt::WindowText(GetDlgItem(page, 2601)), W(u"3"));
        EXPECT_EQ(pt::WindowText(GetDlgItem(page, 2602)), W(u"-2"));
        HWND area = GetDlgItem(page, CLRP_LEVEL_AREA);
        EXPECT_EQ(pt::WindowPixel(area, 0, 0), RGB(0, 0, 0)) << "the area's frame";
        EXPECT_EQ(pt::WindowPixel(area, 1, 1), RGB(255, 255, 255));
        const RECT first = SwatchRect(page, 0, 0);
        EXPECT_EQ(pt::WindowPixel(area, first.left, first.top), RGB(0, 0, 0)) << "each swatch's frame";
        EXPECT_EQ(pt::WindowPixel(area, first.left + 1, first.top + 1), grey) << "one pixel wide";
        // The right and bottom edges of a RECT are exclusive, so the last pixel of the frame is
        // one less on both axes.
        EXPECT_EQ(pt::WindowPixel(area, first.right - 1, first.bottom - 1), RGB(0, 0, 0));
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_levels.png")));

        // This writes straight into the open sheet's settings without telling the page, so the
        // swatches change only with the repaint that follows. It also shows that the paint reads
        // the setting anew each time.
        SetCurrent(401, 0);
        Repaint(page);
        EXPECT_EQ(Row(page, 0, grey), "wwwwwww") << "no bit set colours none";
      },
      &kLevelsEntry);
}

TEST_F(LevelSwatches, EachChannelPaintsItsThreeRowsInItsOwnColours) {
  Set(CLRP_SET_LEVELS_ON, 1);
  for (INT channel = 0; channel < CLRP_CHANNELS; ++channel) {
    SCOPED_TRACE(testing::Message() << "channel " << channel);
    Set(CLRP_SET_CHANNEL, static_cast<DWORD>(channel));
    // Levels 1, 2 and 7: each row holds one bit of its own seven.
    Set(CLRP_ChannelRowSettings[channel][0], 0x1);
    // 0x200 is bit 9, the second bit of row 1, which starts at bit 8. 0x400000 on the next line is
    // bit 22, the seventh of row 2, which starts at bit 16.
    Set(CLRP_ChannelRowSettings[channel][1], 0x200);
    Set(CLRP_ChannelRowSettings[channel][2], 0x400000);
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          EXPECT_EQ(Row(page, 0, CLRP_ChannelRowColours[channel][0]), "Cwwwwww");
          EXPECT_EQ(Row(page, 1, CLRP_ChannelRowColours[channel][1]), "CCwwwww");
          EXPECT_EQ(Row(page, 2, CLRP_ChannelRowColours[channel][2]), "CCCCCCC");
          EXPECT_EQ(BoundSetting(page, CLRP_LevelsInfo, 2600), CLRP_ChannelRowSettings[channel][0]);
          // Control 2604 belongs to row 1 and 2602 to row 2: the ids do not follow the order of
          // the rows.
          EXPECT_EQ(BoundSetting(page, CLRP_LevelsInfo, 2604), CLRP_ChannelRowSettings[channel][1]);
          EXPECT_EQ(BoundSetting(page, CLRP_LevelsInfo, 2602), CLRP_ChannelRowSettings[channel][2]);
          if (channel == 1) {
            EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_levels_yellow.png")));
          }
        },
        &kLevelsEntry);
  }
}

TEST_F(LevelSwatches, WithTheLevelsOffOrTheirCheckBoxDisabledEverySwatchIsWhite) {
  Set(CLRP_SET_CHANNEL, 2);
  // Each of the three rows is at level 7 (bits 6, 14 and 22), so all its swatches would be
  // coloured if the levels applied. White can then only come from the switch or the disabled check
  // box.
  Set(395, 0x40);
  Set(396, 0x4000);
  Set(397, 0x400000);
  for (const bool disable : {false, true}) {
    SCOPED_TRACE(disable ? "check box disabled" : "levels off");
    // In the second pass the setting stays on, so the state of the check box window is the only
    // difference.
    Set(CLRP_SET_LEVELS_ON, disable ? 1 : 0);
    RunPage(
        [&](HWND, HWND page) {
          if (disable) {
            // Checked while the check box is still enabled: without this, a page that painted no
            // colours at all would pass.
            EXPECT_EQ(Row(page, 0, CLRP_ChannelRowColours[2][0]), "CCCCCCC");
            // EnableWindow changes the window and not the setting, so the paint has to ask the
            // control itself. The repaint is needed before the swatches turn white.
            EnableWindow(GetDlgItem(page, CLRP_LEVELS_CHECK), FALSE);
            Repaint(page);
          }
          for (INT row = 0; row < CLRP_LEVEL_ROWS; ++row)
            EXPECT_EQ(Row(page, row, CLRP_ChannelRowColours[2][row]), "wwwwwww") << row;
        },
        &kLevelsEntry);
  }
}

TEST_F(LevelSwatches, RowLevelIsTheLowestBitOfTheRowPlusOne) {
  struct Case {
    DWORD value;
    INT row;
    INT level;
  };
  // Bits outside the row's own seven are ignored: 0x80 lies between rows 0 and 1 and gives 0, and
  // for row 1 only the 0x800 of 0x808 counts, bit 11, so 11 - 8 + 1 = 4. With several bits in a
  // row the lowest wins, so 0x41 is level 1 and not 7. Row 3 does not exist and answers 0.
  for (const Case& c : {Case{0x8, 0, 4}, Case{0, 0, 0}, Case{0x41, 0, 1}, Case{0x80, 0, 0}, Case{0x4000, 1, 7},
                        Case{0x808, 1, 4}, Case{0x10000, 2, 1}, Case{0x7F, 1, 0}, Case{0x8, 3, 0}})
    EXPECT_EQ(CLRP_RowLevel(c.value, c.row), c.level) << std::hex << c.value << " row " << c.row;
}

// ---- restore defaults -------------------------------------------------------------

TEST_F(ColourPageTest, RestoreDefaultsIsDisabledForAFaxJob) {
  // Job type 5 must disable the button but leave it visible. Type 0 is the counterpart that shows
  // the button is not simply always disabled.
  for (const DWORD jobType : {DWORD{5}, DWORD{0}}) {
    Set(CLRP_SET_JOB_TYPE, jobType);
    RunPage(
        [&](HWND, HWND page) {
          EXPECT_TRUE(Visible(page, CLRP_DEFAULTS_BUTTON));
          EXPECT_EQ(Enabled(page, CLRP_DEFAULTS_BUTTON), jobType != 5) << jobType;
        },
        ColourPage(PG_VARIANT_DEFAULT));
  }
}

TEST_F(ColourPageTest, RestoringFromThePhotoProcessingResetsThePrintQualityWithOneWarning) {
  for (const INT variant : {PG_VARIANT_DEFAULT, PG_COLOR_PAGE_MONO}) {
    SCOPED_TRACE(variant == PG_VARIANT_DEFAULT ? "colour layout" : "monochrome layout");
    // All three settings start away from their defaults, so each check after the click proves a
    // real reset.
    Set(CLRP_SET_PROCESSING, CLRP_PROCESSING_PHOTO);
    Set(CLRP_SET_PRINT_QUALITY, 0x04B004B0);  // 1200 x 1200 dpi
    Set(CLRP_SET_BALANCE, 1);
    // Boxes recorded in the previous pass are dropped, as the counts at the end are for one layout
    // alone.
    pt::ResetMessageBoxes();
    // The expected box and its OK answer are set up before the page runs, because the warning
    // comes up during the click itself.
    pt::ExpectMessageBox(
        pt::ExpectedMessageBox{IDOK, WText(W(u"Print resolution")), WText(W(u"Printer Settings")), kWarning});
    RunPage(
        [&](HWND sheetWindow, HWND page) {
          if (variant == PG_COLOR_PAGE_MONO) {
            EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_page_mono.png")));
          }
          ASSERT_TRUE(pt::ClickDlgItem(page, CLRP_DEFAULTS_BUTTON));
          EXPECT_EQ(Current(CLRP_SET_PROCESSING), 257) << "the processing's default";
          // Both halves hold 0x0258, which is 600, against the 0x04B0 or 1200 set before.
          EXPECT_EQ(Current(CLRP_SET_PRINT_QUALITY), 0x02580258) << "the print quality's default";
          EXPECT_EQ(Current(CLRP_SET_BALANCE), 0) << "reset with the processing at its default";
        },
        ColourPage(variant));
    // One box shown and none still pending together mean that the warning came exactly once; a
    // second one would raise the first count.
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  }
}

TEST_F(ColourPageTest, RestoringFromAnotherProcessingLeavesThePrintQualityAndSaysNothing) {
  // 264 is neither the photo processing nor the default 257, so the processing still has something
  // to reset while the print quality has to keep its 1200 dpi.
  Set(CLRP_SET_PROCESSING, 264);
  Set(CLRP_SET_PRINT_QUALITY, 0x04B004B0);
  Set(CLRP_SET_BALANCE, 1);
  // No box is announced here, and the list of shown boxes must still be empty after the page has
  // closed.
  pt::ResetMessageBoxes();
  RunPage(
      [&](HWND, HWND page) {
        ASSERT_TRUE(pt::ClickDlgItem(page, CLRP_DEFAULTS_BUTTON));
        EXPECT_EQ(Current(CLRP_SET_PROCESSING), 257);
        EXPECT_EQ(Current(CLRP_SET_PRINT_QUALITY), 0x04B004B0);
        EXPECT_EQ(Current(CLRP_SET_BALANCE), 0);
      },
      ColourPage(PG_VARIANT_DEFAULT));
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

// ---- stretched samples ------------------------------------------------------------

TEST_F(ColourPageTest, TheSamplesAreStretchedOverTheirWholeControl) {
  struct Sample {
    INT control;
    COLORREF left;   // the sample's first column
    COLORREF right;  // its last column
  };
  // The shipped samples, told apart by their ends: black to white, grey to
  // red, mid grey to near white.
  const Sample samples[] = {
      {CLRP_BRIGHTNESS_SAMPLE, RGB(0, 0, 0), RGB(0xFF, 0xFF, 0xFF)},
      {CLRP_SATURATION_SAMPLE, RGB(0x8A, 0x8A, 0x8A), RGB(0xE8, 0x32, 0x1E)},
      {CLRP_CONTRAST_SAMPLE, RGB(0x80, 0x80, 0x80), RGB(0xF7, 0xF7, 0xF7)},
  };
  RunPage(
      [&](HWND sheetWindow, HWND page) {
        for (const Sample& s : samples) {
          SCOPED_TRACE(s.control);
          HWND control = GetDlgItem(page, s.control);
          RECT client{};
          GetClientRect(control, &client);
          // The test rests on this: in a control no wider than the bitmap, an unstretched sample
          // could reach the last column too, and the right-hand checks would prove nothing.
          ASSERT_GT(client.right, 64) << "wider than the bitmap";
          // The four corners are enough: the left ones fix where the sample starts, the right ones
          // that its last column reaches the edge, and top and bottom that the full height is
          // covered. The client rectangle's right and bottom are exclusive, hence the - 1.
          EXPECT_EQ(pt::WindowPixel(control, 0, 0), s.left);
          EXPECT_EQ(pt::WindowPixel(control, 0, client.bottom - 1), s.left);
          EXPECT_EQ(pt::WindowPixel(control, client.right - 1, 0), s.right);
          EXPECT_EQ(pt::WindowPixel(control, client.right - 1, client.bottom - 1), s.right);
        }
        EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("colour_adjustments.png")));
      },
      &kAdjustmentsEntry);
}

// The captions of the colour pages' buttons show whole: the one-or-each
// radio pair shares one line.
TEST_F(ColourPageTest, EveryButtonCaptionShowsWhole) {
  // Walks the page's direct children through their sibling order and skips hidden ones, whose
  // captions nobody sees. It expects rather than asserts, so one run names every control that
  // fails by its id.
  const auto whole = [](HWND, HWND page) {
    for (HWND child = GetWindow(page, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
      if (IsWindowVisible(child)) {
        EXPECT_TRUE(text_fit::ButtonTextFits(child)) << GetDlgCtrlID(child);
      }
    }
  };
  RunPage(whole, ColourPage(PG_VARIANT_DEFAULT));
  RunPage(whole, ColourPage(PG_COLOR_PAGE_MONO));
  RunPage(whole, &kAdjustmentsEntry);
}

// ---- the nested sheet -------------------------------------------------------------

TEST_F(ColourPageTest, EachButtonOpensTheNestedSheetOnItsOwnPage) {
  struct Case {
    INT button;
    INT page;
    const char* picture;
  };
  // The page numbers count from 0, in the order of the nested sheet's pages.
  const Case cases[] = {
      {CLRP_ADJUSTMENTS_BUTTON, 0, "colour_nested_adjustments.png"},
      {CLRP_LEVELS_BUTTON, 1, "colour_nested_levels.png"},
      {CLRP_PROFILES_BUTTON, 2, "colour_nested_profiles.png"},
  };
  Set(CLRP_SET_LEVELS_ON, 1);
  // 0x20 is bit 5, so row 0 of this setting's channel stands at level 6.
  Set(401, 0x20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    // Declared outside the callbacks because the nested sheet is gone by the time its state is
    // checked. It stays empty if no sheet came up, which the assertion after the run catches.
    std::optional<pt::PropertySheetState> shown;
    RunPage(
        [&](HWND, HWND page) {
          // The script has to be in place before the click, since the nested sheet is modal and
          // the click returns only after it closes. That is also why the script ends by pressing
          // Cancel: the state and the picture must be taken before that.
          pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND nested) {
                                            shown = pt::ReadPropertySheet(nested);
                                            EXPECT_TRUE(pt::WriteWindowPng(nested, PicturePath(c.picture)));
                                            pt::ClickSheetButton(nested, pt::SheetButton::kCancel);
                                          }});
          ASSERT_TRUE(pt::ClickDlgItem(page, c.button));
        },
        ColourPage(PG_VARIANT_DEFAULT));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->caption, WText(W(u"Printer Settings")));
    ASSERT_EQ(shown->pages.size(), 3u);
    // All three buttons open the same three-page sheet, so only the page in front tells them
    // apart.
    EXPECT_EQ(shown->currentPage, c.page);
  }
}

}  // namespace colour_page_test
