// The action of each conflict code with the boxes a user answers, the
// notice of code-9 records and the question before a group change.
#include "page_conflict_env.h"

namespace {

using page_conflict_env::kQuestionBox;
using page_conflict_env::kWarningBox;
using page_conflict_env::PageConflictEnv;
namespace pt = platform::testing;

// Where setting 320 lies in the settings buffer.
constexpr std::size_t kStapleByteOffset = 680;

// The tests put a code into result, script the boxes and compare the answer. The proposed change
// is the same throughout: setting 263 to 25.
class ConflictActions : public PageConflictEnv {
 protected:
  DWORD proposedScale = 25;
  // Holds a pointer to the member above, so the proposed value has to live as long as the change
  // that refers to it.
  ChangedSetting scale{263, DMA_TYPE_WORD, &proposedScale};

  void SetUp() override {
    PageConflictEnv::SetUp();
    Set(1281, 1);
    // The staple's write derives settings this fixture cannot give: its byte
    // is stored directly.
    settings[kStapleByteOffset] = 1;
  }

  // Fills the shared result first and then applies it, so result keeps the last code after the
  // call. The record numbers matter only to the codes that build their text from them.
  WORD Act(WORD wCode, std::initializer_list<WORD> records = {4}) {
    Result(wCode, records);
    return CNF_ApplyRuleAction(page, &context, &scale, nullptr, nullptr, result);
  }
};

TEST_F(ConflictActions, EachCodeTakesItsActionWithTheBoxItNeeds) {
  // Style is compared only when a box is expected. Codes 3 and 8 appear twice because the button
  // decides: Cancel reverts under 3 but stops under 8.
  struct Case {
    WORD code;
    int button;  // 0: no box
    UINT style;
    WORD answer;
  };
  const Case cases[] = {
      {0, 0, 0, CNF_ACCEPT},
      {4, 0, 0, CNF_ACCEPT},
      {9, 0, 0, CNF_ACCEPT},
      {2, IDOK, kWarningBox, CNF_REVERT},
      {3, IDOK, kQuestionBox, CNF_ACCEPT},
      {3, IDCANCEL, kQuestionBox, CNF_REVERT},
      {7, IDOK, kWarningBox, CNF_STOP},
      {8, IDOK, kQuestionBox, CNF_ACCEPT},
      {8, IDCANCEL, kQuestionBox, CNF_STOP},
      {10, IDOK, kWarningBox, CNF_REVERT},
      {11, IDOK, kWarningBox, CNF_REVERT},
      {12, IDOK, kWarningBox, CNF_REVERT},
      {13, IDOK, kWarningBox, CNF_REVERT},
      {1, 0, 0, CNF_FAILED},
      {6, 0, 0, CNF_FAILED},
      {14, 0, 0, CNF_FAILED},
  };
  for (const Case& c : cases) {
    // The shown boxes would otherwise add up over the cases, and the count of 0 or 1 below would
    // be wrong from the second box on.
    pt::ResetMessageBoxes();
    if (c.button != 0) Expect(c.button, c.style);
    EXPECT_EQ(Act(c.code), c.answer) << "code " << c.code;
    const auto shown = pt::ShownMessageBoxes();
    // Must be fatal: the next lines read the first box, which does not exist if the count is 0.
    ASSERT_EQ(shown.size(), c.button != 0 ? 1u : 0u) << "code " << c.code;
    if (c.button != 0) {
      EXPECT_EQ(shown[0].owner, page);
      EXPECT_FALSE(shown[0].text.empty());
    }
  }
}

// Relies on the staple byte stored in SetUp. Both buttons are tried, since the question decides
// between accepting and reverting.
TEST_F(ConflictActions, CodeFiveAsksWithTheStoredStaple) {
  Expect(IDOK, kQuestionBox, u"replaces");
  EXPECT_EQ(Act(5, {3}), CNF_ACCEPT);
  Expect(IDCANCEL, kQuestionBox, u"replaces");
  EXPECT_EQ(Act(5, {3}), CNF_REVERT);
}

// Code 2 shows a warning in the table above; with this database the answer is the same, but no box
// may appear.
TEST_F(ConflictActions, ModelsWithBit48RevertCodeTwoSilently) {
  UseDatabase(u"F:\\PGCAPS.DDD");
  EXPECT_EQ(Act(2), CNF_REVERT);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

TEST_F(ConflictActions, WithoutSheetStateNoBoxAndAQuestionCountsAsCancel) {
  sheet.pState = nullptr;
  EXPECT_EQ(Act(2), CNF_REVERT);
  EXPECT_EQ(Act(3), CNF_REVERT);
  EXPECT_EQ(Act(8), CNF_STOP);
  EXPECT_EQ(Act(7), CNF_STOP);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
  // The result still holds code 7 from the last call, which would answer CNF_STOP. CNF_FAILED
  // shows that the missing change is noticed before the code is acted on.
  EXPECT_EQ(CNF_ApplyRuleAction(page, &context, nullptr, nullptr, nullptr, result), CNF_FAILED);
  EXPECT_EQ(CNF_ApplyRuleAction(page, &context, &scale, nullptr, nullptr, nullptr), CNF_FAILED);
}

TEST_F(ConflictActions, TheNoticeAnswersFourWithOrWithoutABox) {
  Result(9, {1});
  Expect(IDOK, kWarningBox, u"These settings were changed");
  EXPECT_EQ(CNF_ShowRuleNotice(page, &context, result), CNF_NOTICE_SHOWN);
  Result(3, {4});
  EXPECT_EQ(CNF_ShowRuleNotice(page, &context, result), CNF_NOTICE_SHOWN) << "no code-9 record: no text";
  // Counts both calls together: one box in total means the second notice was answered without
  // showing any.
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
}

TEST_F(ConflictActions, GroupChangesAskOnceAndCancelAnswersEight) {
  const WORD ids[] = {263, 1281};
  Expect(IDOK, kQuestionBox, u"These settings will be changed");
  EXPECT_EQ(CNF_ConfirmGroupChange(page, model, settings.data(), printer.data(), ids, 2), CNF_GO_ON);
  Expect(IDCANCEL, kQuestionBox);
  EXPECT_EQ(CNF_ConfirmGroupChange(page, model, settings.data(), printer.data(), ids, 2),
            CNF_GROUP_CANCELLED);
  // A count of 0, a missing model and an unreadable setting are failures, whereas a readable
  // setting with no line to show lets the change go on. None of these calls may add to the two
  // boxes counted at the end.
  EXPECT_EQ(CNF_ConfirmGroupChange(page, model, settings.data(), printer.data(), ids, 0), CNF_FAILED);
  EXPECT_EQ(CNF_ConfirmGroupChange(page, nullptr, settings.data(), printer.data(), ids, 2), CNF_FAILED);
  const WORD unreadable[] = {4711};
  EXPECT_EQ(CNF_ConfirmGroupChange(page, model, settings.data(), printer.data(), unreadable, 1), CNF_FAILED);
  const WORD hidden[] = {381};
  EXPECT_EQ(CNF_ConfirmGroupChange(page, model, settings.data(), printer.data(), hidden, 1), CNF_GO_ON)
      << "no lines: nothing to ask";
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u);
}

TEST_F(ConflictActions, RangeWarningAndPaperQuestionBoxes) {
  Expect(IDOK, kWarningBox, u"Scale must lie between 25 and 400");
  // The limits 25 and 400 passed here must turn up in the text of the box. Setting 4711 has no
  // name to put there, so the second call shows nothing.
  EXPECT_EQ(CNF_ShowConflictWarning(page, &context, 1, TRUE, 263, nullptr, DMA_TYPE_LONG, 25, 400),
            CNF_BOX_OK);
  EXPECT_EQ(CNF_ShowConflictWarning(page, &context, 1, TRUE, 4711, nullptr, DMA_TYPE_LONG, 25, 400),
            CNF_BOX_NOT_SHOWN)
      << "no name, no text";
  // The closing 0 is needed because CNF_ZERO_TERMINATED is passed in place of a count; without it
  // the list would be read past its end.
  const WORD ids[] = {8, 262, 0};
  Expect(IDOK, kWarningBox);
  EXPECT_EQ(CNF_AskPaperQuestion(page, &context, 0x10, &scale, ids, CNF_ZERO_TERMINATED), CNF_BOX_OK);
  Expect(IDCANCEL, kQuestionBox);
  // Cancel gives the same answer as a box that could not be shown, so a caller has only CNF_BOX_OK
  // to tell agreement from everything else.
  EXPECT_EQ(CNF_AskPaperQuestion(page, &context, 0x01, &scale, ids, CNF_ZERO_TERMINATED), CNF_BOX_NOT_SHOWN);
}

}  // namespace
