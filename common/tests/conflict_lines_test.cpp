// The line builders: conflicting settings in their groups, the changes of
// change lists, the settings of detail bits and plain setting lists.
#include "conflict_message_env.h"

namespace {

using conflict_message_env::kChecked;
using conflict_message_env::kMillimetres;
using conflict_message_env::W;
using conflict_message_env::WText;

class ConflictLinesTest : public conflict_message_env::MessageEnv {
 protected:
  WText ConflictLinesOf(std::initializer_list<WORD> records, const ChangedSetting* pChanged = nullptr) {
    Fired(records);
    const ChangedSetting* subject = pChanged != nullptr ? pChanged : &changed;
    return Lines([&](ConflictLines* pLines) {
      return CNF_BuildConflictLines(resources, &context, result, subject, &kMillimetres, pLines);
    });
  }
  WText ChangeLinesOf(std::initializer_list<WORD> records, BOOL fNotices = FALSE) {
    Fired(records);
    return Lines([&](ConflictLines* pLines) {
      return CNF_BuildChangeLines(resources, &context, result, fNotices, &kMillimetres, pLines);
    });
  }
};

TEST_F(ConflictLinesTest, SatisfiedGroupsListTheirSettingsOnce) {
  // Record 1: copies 1 with a hidden setting; a failed group (copies 99 with
  // 263); 1297 or 1299; 342; 268.
  EXPECT_EQ(ConflictLinesOf({1}), W(u"Copies: 1\nColor separation: Off\nShift: 1.5"));
  // Record 8 meets 1299 first: its own value.
  EXPECT_EQ(ConflictLinesOf({8}), W(u"Color separation: On"));
  // Of the separation settings only the first met yields a line.
  EXPECT_EQ(ConflictLinesOf({1, 8}), W(u"Copies: 1\nColor separation: Off\nShift: 1.5"));
  EXPECT_EQ(ConflictLinesOf({8, 1}), W(u"Color separation: On\nCopies: 1\nShift: 1.5"));
  // The setting under check is never listed.
  const ChangedSetting copies{SETID_COPIES, DMA_TYPE_SHORT, nullptr};
  EXPECT_EQ(ConflictLinesOf({1}, &copies), W(u"Color separation: Off\nShift: 1.5"));
  // A group that fails lists nothing.
  Set(268, 16);
  EXPECT_EQ(ConflictLinesOf({1}), W(u"Copies: 1\nColor separation: Off"));
  // Records of flags 4 are passed over; a record that cannot be read fails.
  EXPECT_EQ(ConflictLinesOf({3}), WText());
  EXPECT_EQ(ConflictLinesOf({1, 99}), W(u"<failed>"));
}

TEST_F(ConflictLinesTest, ChangeListsListEachSettingOnceWithItsNewValue) {
  // 346 never changes on screen; 1300 follows 1298 of the separation group.
  EXPECT_EQ(ChangeLinesOf({2}), W(u"Copies: 3\nColor separation: On\nShift: 2.5"));
  // A record of flags 4 replaces a collected value of the same type...
  EXPECT_EQ(ChangeLinesOf({2, 3}), W(u"Copies: 5\nColor separation: On\nShift: 2.5"));
  // ...an earlier record's value stays against any other record...
  EXPECT_EQ(ChangeLinesOf({3, 2}), W(u"Copies: 5\nColor separation: On\nShift: 2.5"));
  // ...and another value type fails the builder.
  EXPECT_EQ(ChangeLinesOf({2, 4}), W(u"<failed>"));
  // Notices: only the records of code 9.
  EXPECT_EQ(ChangeLinesOf({2, 5}, TRUE), W(u"Feed: 4"));
  EXPECT_EQ(ChangeLinesOf({2}, TRUE), WText());
}

TEST_F(ConflictLinesTest, AtMostTwentyChangedSettingsAreListed) {
  Fired({7});
  ConflictLines lines{};
  ASSERT_TRUE(CNF_InitLines(&lines, 4096));
  ASSERT_TRUE(CNF_BuildChangeLines(resources, &context, result, FALSE, &kMillimetres, &lines));
  EXPECT_EQ(lines.wLineCount, 20);
  const WText text(lines.pszText);
  EXPECT_EQ(text.substr(0, 12), W(u"Adjust 1: 4\n"));
  EXPECT_NE(text.find(W(u"Shift down: 0.1")), WText::npos);
  EXPECT_NE(text.find(W(u"Limit 409: None")), WText::npos) << "the twentieth";
  EXPECT_EQ(text.find(W(u"Limit 410")), WText::npos) << "the twenty-first";
  CNF_FreeLines(&lines);
  // The lines do not fit a small piece: no lines.
  ASSERT_TRUE(CNF_InitLines(&lines, 64));
  EXPECT_FALSE(CNF_BuildChangeLines(resources, &context, result, FALSE, &kMillimetres, &lines));
  CNF_FreeLines(&lines);
}

TEST_F(ConflictLinesTest, DetailBitsListTheirSettingsInFixedOrderWithRanges) {
  Set(SETID_PAPER_SIZE, 9);
  Set(SETID_DEFAULT_SOURCE, 7);
  Set(389, 7);
  const WORD bits = CNF_DETAIL_389 | CNF_DETAIL_13 | CNF_DETAIL_8;
  Fired({}, bits);
  EXPECT_EQ(Lines([&](ConflictLines* pLines) {
              return CNF_BuildDetailLines(resources, &context, result, kChecked, &kMillimetres, pLines);
            }),
            W(u"Paper size: A4\nPaper source: Automatic 90 - 297 x 250 - 432 mm\n"
              u"Second source: Lower tray 90 - 297 x 250 - 432 mm"));
  // Neither the setting under check nor a setting already listed.
  EXPECT_EQ(Lines([&](ConflictLines* pLines) {
              pLines->awListed[pLines->wListedCount++] = 389;
              return CNF_BuildDetailLines(resources, &context, result, SETID_DEFAULT_SOURCE, &kMillimetres,
                                          pLines);
            }),
            W(u"Paper size: A4"));
}

TEST_F(ConflictLinesTest, SettingListsLeaveOutTheNeverListedAndShowColourModeBySwitch) {
  const WORD ids[] = {381, SETID_COPIES, 342, SETID_COPIES, 270, 346, 0};
  Set(5202, 1);
  const auto build = [&](ConflictLines* pLines) {
    return CNF_BuildSettingLines(resources, &context, ids, CNF_ZERO_TERMINATED, &kMillimetres, pLines);
  };
  EXPECT_EQ(Lines(build), W(u"Copies: 1"));
  Set(5202, 0);
  EXPECT_EQ(Lines(build), W(u"Copies: 1\nColour mode: Colour"));
  EXPECT_EQ(Lines([&](ConflictLines* pLines) {
              return CNF_BuildSettingLines(resources, &context, ids, 1, &kMillimetres, pLines);
            }),
            WText())
      << "a count of one: the hidden setting alone";
}

}  // namespace
