// The conflict messages: which template each conflict takes, what fills it,
// when there is no message, and that no block outlives a builder.
#include <functional>

#include "conflict_message_env.h"

namespace {

using conflict_message_env::kChecked;
using conflict_message_env::kMillimetres;
using conflict_message_env::Take;
using conflict_message_env::W;
using conflict_message_env::WText;
namespace pt = conflict_message_env::pt;

// Runs the message builders on chosen fired records and compares the whole text. Fired() sets the
// records, a builder allocates the text and stores it through its last argument, and Take() copies
// and frees it, turning null into an empty text. Conflict() wraps the building and taking for
// CNF_BuildConflictMessage; the other builders are called directly. Take() leaves the caller's
// pointer as it was, so a reused text variable holds a freed address until the next builder
// overwrites it.
class ConflictMessages : public conflict_message_env::MessageEnv {
 protected:
  // Without ready-made texts the builder finds them itself: setting 303 gives "Checked setting"
  // and the proposed 5 gives "Five".
  ConflictSubject subject{&changed, nullptr, nullptr};
  ChangedSetting unproposed{kChecked, DMA_TYPE_WORD, nullptr};

  // The builder's result is dropped, as a builder that makes no message shows up as an empty text.
  // A null pSubject stands for the member subject.
  WText Conflict(WORD wCode, const ConflictSubject* pSubject = nullptr, INT cchCapacity = 0,
                 LPCWSTR pszExtra = nullptr, LPCWSTR pszQuestionExtra = nullptr) {
    LPWSTR text = nullptr;
    CNF_BuildConflictMessage(resources, &context, result, wCode, pSubject != nullptr ? pSubject : &subject,
                             pszExtra, pszQuestionExtra, &kMillimetres, cchCapacity, &text);
    return Take(text);
  }
};

// Record 1 supplies the conflicting lines and record 2 the changes. Code 2 only warns and so
// leaves the changes out, while codes 3 and 8 append them under a second heading.
TEST_F(ConflictMessages, WarningsAndQuestionsOfCodes2_3And8) {
  Fired({1, 2});
  const WText conflicting = W(u"Copies: 1\nColor separation: Off\nShift: 1.5");
  const WText changes = W(u"Copies: 3\nColor separation: On\nShift: 2.5");
  EXPECT_EQ(Conflict(2), W(u"Checked setting cannot be set to Five together with:\n") + conflicting);
  for (WORD code : {3, 8})
    EXPECT_EQ(Conflict(code), W(u"Setting Checked setting to Five conflicts with:\n") + conflicting +
                                  W(u"\nThese settings will be changed:\n") + changes)
        << code;
  // Without a value text: 724 and 725.
  const ConflictSubject bare{&unproposed, nullptr, nullptr};
  EXPECT_EQ(Conflict(2, &bare), W(u"Checked setting cannot be used together with:\n") + conflicting);
  EXPECT_EQ(Conflict(3, &bare), W(u"Setting Checked setting conflicts with:\n") + conflicting +
                                    W(u"\nThese settings will be changed:\n") + changes);
  // Texts handed over ready-made, and the extra texts after the lines.
  const ConflictSubject given{&changed, TEXT("Given name"), TEXT("given value")};
  EXPECT_EQ(Conflict(2, &given, 0, TEXT("Extra")),
            W(u"Given name cannot be set to given value together with:\n") + conflicting + W(u"\nExtra"));
  // The first extra text closes the conflicting settings and the second one closes the changes, so
  // they land on either side of the second heading.
  EXPECT_EQ(Conflict(8, &given, 0, TEXT("Extra"), TEXT("More")),
            W(u"Setting Given name to given value conflicts with:\n") + conflicting +
                W(u"\nExtra\nThese settings will be changed:\n") + changes + W(u"\nMore"));
  // Setting 1333 asks about the settings alone, whatever its value.
  for (DWORD value : {0u, 1u}) {
    DWORD word = value;
    const ChangedSetting separation{1333, DMA_TYPE_FLAG, &word};
    const ConflictSubject asked{&separation, nullptr, nullptr};
    EXPECT_EQ(Conflict(3, &asked), W(u"These settings conflict:\n") + conflicting +
                                       W(u"\nThese settings will be changed:\n") + changes);
  }
  // Records 1 and 2 are still fired here, so it is the code alone that yields no message.
  for (WORD code : {0, 1, 5, 7, 9, 10}) EXPECT_EQ(Conflict(code), WText()) << code;
}

TEST_F(ConflictMessages, DetailBitsAddTheirSettingsWithRanges) {
  Set(SETID_DEFAULT_SOURCE, 7);
  // Record 1's lines come first and the detail bit's setting follows them, with the stored value 7
  // shown as Automatic.
  Fired({1}, CNF_DETAIL_13);
  EXPECT_EQ(Conflict(2),
            W(u"Checked setting cannot be set to Five together with:\nCopies: 1\n"
              u"Color separation: Off\nShift: 1.5\nPaper source: Automatic 90 - 297 x 250 - 432 mm"));
}

TEST_F(ConflictMessages, OtherCodesHaveTemplatesOfTheirOwn) {
  LPWSTR text = nullptr;
  // Code 5: what the condition on the staple finds now, and the changes.
  Fired({6});
  // The fixture stores 1 in the staple's byte, which reads as "Top left"; record 6 changes it to
  // "Off".
  ASSERT_TRUE(CNF_BuildCode5Message(resources, &context, result, &subject, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text),
            W(u"Setting Checked setting to Five replaces Top left.\nThese settings will be changed:\n"
              u"Staple: Off"));
  Fired({1, 2});
  EXPECT_FALSE(CNF_BuildCode5Message(resources, &context, result, &subject, &kMillimetres, 0, &text));
  // text still held the address freed above, so null shows that the builder clears its output even
  // when it fails.
  EXPECT_EQ(text, nullptr);

  const std::pair<WORD, const char16_t*> warnings[] = {{10, u"Five is not available for Checked setting."},
                                                       {11, u"Five is not available for Checked setting."},
                                                       {12, u"Five is restricted for Checked setting."},
                                                       {13, u"Five is restricted for Checked setting."},
                                                       {9, u""},
                                                       {2, u""}};
  for (const auto& [code, expected] : warnings) {
    // The result is not checked, as codes 9 and 2 make no text. Take() relies on the builder
    // having stored null for them, since text holds the freed address of the round before.
    CNF_BuildCodeWarning(resources, &context, code, &subject, &kMillimetres, 0, &text);
    EXPECT_EQ(Take(text), W(expected)) << code;
  }
  ASSERT_TRUE(CNF_BuildCodeWarning(otherTexts, &context, 10, &subject, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text), W(u"Checked setting/Five")) << "another resource file's order";

  Fired({1});
  ASSERT_TRUE(CNF_BuildCode7Message(resources, &context, result, &subject, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text),
            W(u"Checked setting cannot be used together with:\nCopies: 1\nColor separation: Off\n"
              u"Shift: 1.5"));

  // Record 2 also changes settings, but only record 5 has code 9, so only Feed is listed.
  Fired({2, 5});
  ASSERT_TRUE(CNF_BuildNoticeMessage(resources, &context, result, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text), W(u"These settings were changed:\nFeed: 4"));
  EXPECT_FALSE(CNF_BuildNoticeMessage(otherTexts, &context, result, &kMillimetres, 0, &text))
      << "no template";
  Fired({2});
  EXPECT_FALSE(CNF_BuildNoticeMessage(resources, &context, result, &kMillimetres, 0, &text))
      << "no code-9 record";
}

// Setting 381 is left out of the lines: next to copies it just disappears, and alone it leaves no
// lines and so no message.
TEST_F(ConflictMessages, ListsOfSettingsMakeGroupPaperAndListMessages) {
  LPWSTR text = nullptr;
  const WORD ids[] = {SETID_COPIES, 381};
  const WORD hidden[] = {381};
  ASSERT_TRUE(CNF_BuildGroupMessage(resources, &context, ids, 2, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text), W(u"These settings will be changed:\nCopies: 1"));
  EXPECT_FALSE(CNF_BuildGroupMessage(resources, &context, hidden, 1, &kMillimetres, 0, &text));

  // 0x11 gives the same text as 1, so the added bit 0x10 does not alter the choice. The texts for
  // 2 and 3 name neither the setting nor its value, and 4 has no text at all.
  const std::pair<WORD, const char16_t*> papers[] = {
      {0, u"Checked setting Five cannot be printed with these settings:\nCopies: 1"},
      {1, u"Checked setting Five does not fit these settings:\nCopies: 1"},
      {0x11, u"Checked setting Five does not fit these settings:\nCopies: 1"},
      {2, u"The output paper does not fit these settings:\nCopies: 1"},
      {3, u"The paper size does not fit these settings:\nCopies: 1"},
      {4, u""},
  };
  for (const auto& [flags, expected] : papers) {
    CNF_BuildPaperMessage(resources, &context, flags, &subject, ids, 2, &kMillimetres, 0, &text);
    EXPECT_EQ(Take(text), W(expected)) << flags;
  }
  ASSERT_TRUE(CNF_BuildListMessage(resources, &context, CNF_LINES_ONLY, ids, 2, &kMillimetres, 0, &text));
  // The block keeps the full default capacity however short the text is. The size has to be read
  // before Take() frees the block.
  EXPECT_EQ(GlobalSize(text), CNF_MESSAGE_CHARS * sizeof(WCHAR));
  EXPECT_EQ(Take(text), W(u"Copies: 1"));
  ASSERT_TRUE(CNF_BuildListMessage(resources, &context, CNF_IDS_GROUP, ids, 2, &kMillimetres, 0, &text));
  EXPECT_EQ(Take(text), W(u"These settings will be changed:\nCopies: 1"));
  EXPECT_FALSE(CNF_BuildListMessage(resources, &context, CNF_LINES_ONLY, hidden, 1, &kMillimetres, 0, &text));
}

TEST_F(ConflictMessages, RangeWarningsAndStoredValues) {
  LPWSTR text = nullptr;
  ASSERT_TRUE(CNF_BuildRangeMessage(resources, &context, SETID_COPIES, nullptr, 1, TRUE, DMA_TYPE_SHORT, 1,
                                    999, 0, &text));
  EXPECT_EQ(Take(text), W(u"Copies must lie between 1 and 999."));
  // The limits are divided by 10: with FALSE, -15 and 250 print with one decimal as -1.5 and 25.0.
  ASSERT_TRUE(CNF_BuildRangeMessage(resources, &context, 0, TEXT("Offset"), 10, FALSE, DMA_TYPE_LONG, -15,
                                    250, 0, &text));
  EXPECT_EQ(Take(text), W(u"Offset must lie between -1.5 and 25.0."));
  // TRUE prints whole numbers and drops the fraction toward zero, so -15 over 10 becomes -1, not
  // -2.
  ASSERT_TRUE(CNF_BuildRangeMessage(otherTexts, &context, 0, TEXT("Offset"), 10, TRUE, DMA_TYPE_LONG, -15,
                                    250, 0, &text));
  EXPECT_EQ(Take(text), W(u"-1 <= Offset <= 25"));

  ASSERT_TRUE(CNF_FormatItemSetting(&text, resources, &context, SETID_COPIES, &kMillimetres));
  EXPECT_EQ(Take(text), W(u"Copies: 1"));
  ASSERT_TRUE(CNF_FormatItemSetting(&text, resources, &context, 320, &kMillimetres));
  EXPECT_EQ(Take(text), W(u"Staple: Top left"));
  EXPECT_FALSE(CNF_FormatItemSetting(&text, resources, &context, 4000, &kMillimetres));
}

TEST_F(ConflictMessages, AMessageThatReachesItsCapacityIsNotMade) {
  Fired({1});
  const WText full = Conflict(2);
  // The capacity counts the terminator, so the text's length plus one is the least that works.
  const INT needed = static_cast<INT>(full.size()) + 1;
  EXPECT_EQ(Conflict(2, nullptr, needed), full);
  EXPECT_EQ(Conflict(2, nullptr, needed - 1), WText());
  // The three lines take 42 characters, more than 20 before any heading is added.
  EXPECT_EQ(Conflict(2, nullptr, 20), WText()) << "the lines alone do not fit";
}

// Each builder with its n-th allocation failing, for every n until it
// succeeds: no text, and every block freed, on each path.
TEST_F(ConflictMessages, EveryBlockIsFreedWhenAllocationsFail) {
  Set(SETID_DEFAULT_SOURCE, 7);
  const WORD ids[] = {SETID_COPIES, 268, 320};
  const std::pair<const char*, std::function<BOOL(LPWSTR*)>> builders[] = {
      {"question",
       [&](LPWSTR* p) {
         Fired({1, 2}, CNF_DETAIL_13);
         return CNF_BuildConflictMessage(resources, &context, result, 3, &subject, nullptr, nullptr,
                                         &kMillimetres, 0, p);
       }},
      {"code 5",
       [&](LPWSTR* p) {
         Fired({6});
         return CNF_BuildCode5Message(resources, &context, result, &subject, &kMillimetres, 0, p);
       }},
      {"notice",
       [&](LPWSTR* p) {
         Fired({2, 5});
         return CNF_BuildNoticeMessage(resources, &context, result, &kMillimetres, 0, p);
       }},
      {"paper",
       [&](LPWSTR* p) {
         return CNF_BuildPaperMessage(resources, &context, 0, &subject, ids, 3, &kMillimetres, 0, p);
       }},
      {"lines only",
       [&](LPWSTR* p) {
         return CNF_BuildListMessage(resources, &context, CNF_LINES_ONLY, ids, 3, &kMillimetres, 0, p);
       }},
  };
  for (const auto& [name, build] : builders) {
    LPWSTR text = nullptr;
    ASSERT_TRUE(build(&text)) << name;  // warms the database's reusable buffers
    Take(text);
    // Counted after the first run, so blocks kept for reuse are part of the base.
    const std::size_t blocks = pt::LiveHeapBlockCount();
    BOOL made = FALSE;
    // A builder that needs all of, say, five allocations fails for n = 1 to 5 and succeeds at 6,
    // which ends the loop. The bound of 400 stops a builder that never succeeds, and the check
    // after the loop reports it.
    for (unsigned n = 1; !made && n < 400; ++n) {
      pt::FailNthCall("GlobalAlloc", n);
      made = build(&text);
      pt::ClearFailures();
      EXPECT_EQ(made, text != nullptr) << name << " " << n;
      Take(text);
      // Take() leaves the freed address behind; the reset keeps it from passing for a text in the
      // next round.
      text = nullptr;
      EXPECT_EQ(pt::LiveHeapBlockCount(), blocks) << name << ", allocation " << n << " failing";
    }
    EXPECT_TRUE(made) << name;
  }
}

}  // namespace
