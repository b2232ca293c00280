// The derived fields as tables: colour with the printer's colour-only setting,
// TrueType both ways, the ICM method, the paper-source copies, setting 273 and
// resetting a setting to its default.
#include <gtest/gtest.h>

#include "devmode_world.h"

namespace {

using devmode_test::WText;
namespace pt = platform::testing;

using devmode_test::DevmodeWorld;

// Each test starts from the blocks that Defaults() builds, writes the settings a derived field
// depends on, calls the sync or reset function and reads the result back through the data manager.
// The table tests keep one pair of blocks for all their rows, so a row has to write each setting
// it depends on, or it would see what the row before left behind.
class DevmodeSync : public DevmodeWorld {};

// Monochrome needs mode 270 and choice 345 both at 1. With printer setting 5202 at 1, mode 270 is
// first forced to 1: the row 1, 2, 1 turns mode 2 into 1 and ends monochrome, while the same mode
// and choice with 5202 at 0 keep mode 2 and end in colour.
TEST_F(DevmodeSync, ColourFollowsTheColourSettings) {
  struct Case {
    DWORD colorOnly;  // printer setting 5202
    DWORD mode270, choice345;
    DWORD after270;
    SHORT color;
  };
  const Case cases[] = {
      {0, 1, 1, 1, DMCOLOR_MONOCHROME}, {0, 1, 0, 1, DMCOLOR_COLOR}, {0, 2, 1, 2, DMCOLOR_COLOR},
      {1, 2, 1, 1, DMCOLOR_MONOCHROME}, {1, 0, 0, 1, DMCOLOR_COLOR},
  };
  Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.colorOnly << " " << c.mode270 << " " << c.choice345);
    SetOf(printer, 5202, c.colorOnly);
    SetOf(settings, SETID_COLOR_MODE, c.mode270);
    SetOf(settings, SETID_MONOCHROME_CHOICE, c.choice345);
    // With the mask emptied, the equality below shows that the call adds DM_COLOR and no other
    // bit.
    SetOf(settings, SETID_FIELDS, 0);
    ASSERT_EQ(DEVM_SyncColor(settings.data(), printer.data()), 1);
    EXPECT_EQ(GetOf(settings, SETID_COLOR_MODE), c.after270);
    EXPECT_EQ(ShortOf(settings, SETID_COLOR), c.color);
    EXPECT_EQ(GetOf(settings, SETID_FIELDS), static_cast<DWORD>(DM_COLOR));
  }
}

// The source argument names the setting that leads; the other is rewritten from it. The two
// directions are not inverses: substitution 2 gives option 3, but option 3 gives substitution 0,
// so passing the wrong source loses a value.
TEST_F(DevmodeSync, TrueTypeBothWays) {
  struct Case {
    WORD source;
    DWORD ttOption, substitution;
    DWORD afterTt, afterSubstitution;
  };
  const Case cases[] = {
      {SETID_TT_OPTION, 1, 0, 1, 1},  // DMTT_BITMAP
      {SETID_TT_OPTION, 2, 5, 2, 2},  // download, substitution on
      {SETID_TT_OPTION, 3, 0, 3, 0},  // substitute, substitution off
      {SETID_FONT_SUBSTITUTION, 2, 1, 1, 1},
      {SETID_FONT_SUBSTITUTION, 1, 2, 3, 2},
      {SETID_FONT_SUBSTITUTION, 1, 0, 3, 0},
  };
  Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.source << " " << c.ttOption << " " << c.substitution);
    SetOf(settings, SETID_TT_OPTION, c.ttOption);
    SetOf(settings, SETID_FONT_SUBSTITUTION, c.substitution);
    ASSERT_EQ(DEVM_SyncTrueTypeOption(settings.data(), printer.data(), c.source), 1);
    EXPECT_EQ(GetOf(settings, SETID_TT_OPTION), c.afterTt);
    EXPECT_EQ(GetOf(settings, SETID_FONT_SUBSTITUTION), c.afterSubstitution);
  }
  // A source that is neither of the two settings is refused with 0.
  EXPECT_EQ(DEVM_SyncTrueTypeOption(settings.data(), printer.data(), SETID_COLOR), 0);
}

TEST_F(DevmodeSync, IcmMethodFollowsSetting293) {
  Defaults();
  for (const auto& [icm, method] : {std::pair<DWORD, DWORD>{3, 2}, {2, 1}, {0, 1}}) {
    SetOf(settings, 293, icm);
    // Starting from an unrelated bit shows that DM_ICMMETHOD is added to the mask and does not
    // replace it.
    SetOf(settings, SETID_FIELDS, DM_ORIENTATION);
    ASSERT_EQ(DEVM_SyncIcmMethod(settings.data(), printer.data()), 1);
    EXPECT_EQ(GetOf(settings, SETID_ICM_METHOD), method) << icm;
    EXPECT_EQ(GetOf(settings, SETID_FIELDS), static_cast<DWORD>(DM_ORIENTATION | DM_ICMMETHOD));
  }
}

// Both copies need 457 at exactly 1; 0 and 2 block them alike. Each direction also has one value
// it won't carry over: 15 towards 265, and 258 towards dmDefaultSource.
TEST_F(DevmodeSync, PaperSourceCopiesBlockedBy457AndTheExcludedValues) {
  struct Case {
    const char* what;
    DWORD link457;
    DWORD bin13, source265;
    DWORD after265;  // dmDefaultSource -> 265, excluded 15
    DWORD after13;   // 265 -> dmDefaultSource, excluded 258
  };
  const Case cases[] = {
      {"linked: both ways", 1, 3, 4, 3, 3},
      {"457 at 0 blocks", 0, 3, 4, 4, 3},
      {"457 at 2 blocks", 2, 3, 4, 4, 3},
      {"dmDefaultSource 15 is no source", 1, 15, 4, 4, 4},
      {"source 258 is no bin", 1, 15, 258, 258, 15},
  };
  Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetOf(settings, 457, c.link457);
    SetOf(settings, SETID_DEFAULT_SOURCE, c.bin13);
    SetOf(settings, 265, c.source265);
    ASSERT_EQ(DEVM_CopyItemUnless(settings.data(), printer.data(), DMBIN_FORMSOURCE, SETID_DEFAULT_SOURCE, 265), 1);
    EXPECT_EQ(GetOf(settings, 265), c.after265);
    // This copy works on what the first one left. In the first row 265 has already become 3, so
    // dmDefaultSource ends at 3 and not at the 4 that 265 started with. In the fourth row 15 was
    // not copied, so 265 still holds 4 and replaces it.
    ASSERT_EQ(DEVM_SyncDefaultSource(settings.data(), printer.data()), 1);
    EXPECT_EQ(GetOf(settings, SETID_DEFAULT_SOURCE), c.after13);
  }
}

TEST_F(DevmodeSync, Setting273SummarisesTheFinishers) {
  struct Case {
    DWORD byGroups;  // setting 1314
    WORD set;        // one of 274-285 set to 1, or 0
    DWORD summary;
  };
  const Case cases[] = {{1, 275, 1}, {1, 280, 2}, {1, 285, 4}, {1, 274, 0}, {1, 0, 0},
                        {0, 278, 7}, {0, 282, 7}, {0, 283, 0}, {0, 0, 0}};
  Defaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.byGroups << " " << c.set);
    // The whole range is rewritten so that no finisher from the row before stays on; a set of 0
    // matches no id and leaves them all off.
    for (WORD id = 274; id <= 285; ++id) SetOf(settings, id, id == c.set ? 1 : 0);
    SetOf(settings, 1314, c.byGroups);
    // 0x55 is none of the expected summaries, so a call that left 273 untouched would fail even in
    // the rows that expect 0.
    SetOf(settings, 273, 0x55);
    ASSERT_EQ(DEVM_ComputeItem273(settings.data(), printer.data()), 1);
    EXPECT_EQ(GetOf(settings, 273), c.summary);
  }
}

TEST_F(DevmodeSync, ResetWritesTheDefault) {
  Defaults();
  // The value has to differ from the default first, or a reset that wrote nothing would pass.
  SetOf(settings, SETID_ORIENTATION, 2);
  ASSERT_EQ(DEVM_ResetItem(context, settings.data(), SETID_ORIENTATION, printer.data()), 1);
  EXPECT_EQ(GetOf(settings, SETID_ORIENTATION), 1u);
  SetTextOf(settings, SETID_FORM_NAME, TEXT("Other"));
  ASSERT_EQ(DEVM_ResetItem(context, settings.data(), SETID_FORM_NAME, printer.data()), 1);
  EXPECT_EQ(TextOf(settings, SETID_FORM_NAME), WText(TEXT("A4")));
  // 1 also without a database default: the setting keeps its value.
  SetOf(settings, SETID_FINISH_CHOICE, 3);
  EXPECT_EQ(DEVM_ResetItem(context, settings.data(), SETID_FINISH_CHOICE, printer.data()), 1);
  EXPECT_EQ(DEVM_ResetItem(context, settings.data(), 20, printer.data()), 0) << "no item";
}

TEST_F(DevmodeSync, ScaleBitFollows1324) {
  Defaults();
  // The order matters: the pass with 0 starts with the bit set by the pass with 1, so it proves
  // that the bit is cleared and not merely left unset.
  for (DWORD link : {1u, 0u}) {
    SetOf(settings, 1324, link);
    ASSERT_EQ(CTL_SyncScaleFieldBit(settings.data()), 1);
    EXPECT_EQ((GetOf(settings, SETID_FIELDS) & DM_SCALE) != 0, link == 1) << link;
  }
}

}  // namespace
