// The pieces of conflict messages: numbers, sizes and ranges, display names
// and values, and the templates of the driver's resource file.
#include <climits>

#include "conflict_message_env.h"
#include "utilities.h"

namespace {

using conflict_message_env::kInches;
using conflict_message_env::kMillimetres;
using conflict_message_env::kRoundedInches;
using conflict_message_env::Take;
using conflict_message_env::W;
using conflict_message_env::WText;

class ConflictText : public conflict_message_env::MessageEnv {
 protected:
  // The display text of a number value (in a 32-bit word), or of the name.
  WText Item(WORD wId, const DWORD* pValue, BOOL fRange = FALSE,
             const ChoiceUnitMode* pUnits = &kMillimetres) {
    // A null pValue asks for the setting's name, otherwise its value is shown. The "<failed>" text
    // keeps a refusal apart from a text that is properly empty.
    WCHAR text[CNF_ITEM_CHARS] = {};
    if (!CNF_FormatItemText(fRange, resources, &context, text, wId, pValue, pUnits)) return W(u"<failed>");
    return text;
  }
  WText TextItem(WORD wId, const WCHAR* pszValue) {
    WCHAR text[CNF_ITEM_CHARS] = {};
    // A text value is handed over as the address of the string pointer, while a number goes in as
    // the address of its 32-bit word.
    if (!CNF_FormatItemText(FALSE, resources, &context, text, wId, &pszValue, &kMillimetres))
      return W(u"<failed>");
    return text;
  }
};

struct NumberCase {
  BOOL fWhole;
  INT nDivisor;
  WORD wType;
  DWORD dwValue;
  const char16_t* pszExpected;
};

TEST_F(ConflictText, NumbersKeepTheirSignAndTheirDecimals) {
  // The type decides how the 32-bit word is read: 0xFFFB as a SHORT is -5, so a divisor of 10
  // gives -0.5, and 0x1FF as a BYTE keeps 255. Whole numbers are cut towards zero, so -15 over 10
  // gives -1 and -5 gives 0 without a sign. Decimals are padded to the divisor, 7 over 100 being
  // 0.07, and a divisor of 0 shows the number undivided.
  const NumberCase cases[] = {
      {FALSE, 10, DMA_TYPE_LONG, static_cast<DWORD>(-15), u"-1.5"},
      {FALSE, 100, DMA_TYPE_LONG, 7, u"0.07"},
      {FALSE, 10, DMA_TYPE_SHORT, 0xFFFB, u"-0.5"},
      {FALSE, 100, DMA_TYPE_WORD, 1205, u"12.05"},
      {FALSE, 1000, DMA_TYPE_DWORD, 1234567, u"1234.567"},
      {TRUE, 10, DMA_TYPE_LONG, static_cast<DWORD>(-15), u"-1"},
      {TRUE, 10, DMA_TYPE_LONG, static_cast<DWORD>(-5), u"0"},
      {TRUE, 10, DMA_TYPE_INT, 19, u"1"},
      {FALSE, 1, DMA_TYPE_SHORT, 0xFFF9, u"-7"},
      {FALSE, 1, DMA_TYPE_WORD, 0xFFFF, u"65535"},
      {FALSE, 1, DMA_TYPE_BYTE, 0x1FF, u"255"},
      {FALSE, 1, DMA_TYPE_DWORD, 4000000000u, u"4000000000"},
      {FALSE, 0, DMA_TYPE_LONG, static_cast<DWORD>(INT_MIN), u"-2147483648"},
  };
  for (const NumberCase& c : cases) {
    WCHAR text[CNF_ITEM_CHARS] = {};
    EXPECT_TRUE(CNF_FormatNumber(c.fWhole, text, c.nDivisor, c.wType, &c.dwValue));
    EXPECT_EQ(WText(text), W(c.pszExpected)) << c.dwValue << " / " << c.nDivisor;
  }
  WCHAR text[CNF_ITEM_CHARS] = {};
  const WCHAR* string = TEXT("as it is");
  EXPECT_TRUE(CNF_FormatNumber(FALSE, text, 10, DMA_TYPE_TEXT, &string));
  EXPECT_EQ(WText(text), W(u"as it is"));
  const DWORD one = 1;
  for (WORD type : {WORD(DMA_TYPE_FLAG), WORD(7), WORD(DMA_TYPE_FONT)})
    EXPECT_FALSE(CNF_FormatNumber(FALSE, text, 1, type, &one)) << type;
}

TEST_F(ConflictText, ACustomSizeShowsInMillimetresOrInches) {
  // Stored sizes count tenths of a millimetre: 2100 is 210 mm, and 2100 / 254 is 8.267 inches,
  // shown as 8.27 with two decimals. With kRoundedInches the single decimal is cut, not rounded,
  // giving 8.2, and 11.69 gives 11.6.
  Set(SETID_SLOT_WIDTH_FIRST, 2100);
  Set(SETID_SLOT_LENGTH_FIRST, 2970);
  const std::pair<const ChoiceUnitMode*, const char16_t*> cases[] = {
      {&kMillimetres, u"210 x 297 mm"}, {&kInches, u"8.27 x 11.69 in"}, {&kRoundedInches, u"8.2 x 11.6 in"}};
  for (const auto& [units, expected] : cases) {
    WCHAR text[CNF_ITEM_CHARS] = {};
    EXPECT_TRUE(CNF_FormatCustomSize(resources, &context, 262, text, units));
    EXPECT_EQ(WText(text), W(expected));
  }
  WCHAR text[CNF_ITEM_CHARS] = {};
  EXPECT_TRUE(CNF_FormatCustomSize(otherTexts, &context, 262, text, &kMillimetres));
  EXPECT_EQ(WText(text), W(u"210 by 297 mm")) << "the resource file's own template";
  EXPECT_FALSE(CNF_FormatCustomSize(otherTexts, &context, 262, text, &kInches)) << "no inch template there";
}

TEST_F(ConflictText, ARangeFillsItsTemplateInWidthThenLengthOrder) {
  WCHAR text[CNF_ITEM_CHARS] = {};
  // The first pair of limits is the width's, so 90 to 297 is printed before 250 to 432. Converted,
  // 90 / 25.4 is 3.543 and shows as 3.54, or as 3.5 with one decimal.
  EXPECT_TRUE(CNF_FormatRange(resources, model, 5, 7, text, &kMillimetres));
  EXPECT_EQ(WText(text), W(u"90 - 297 x 250 - 432 mm"));
  EXPECT_TRUE(CNF_FormatRange(resources, model, 5, 7, text, &kInches));
  EXPECT_EQ(WText(text), W(u"3.54 - 11.69 x 9.84 - 17.01 mm"));
  EXPECT_TRUE(CNF_FormatRange(resources, model, 6, 5, text, &kRoundedInches));
  EXPECT_EQ(WText(text), W(u"3.5 - 11.6 x 9.8 - 17.0 mm"));
  // A range that does not speak of the paper, or none at all, shows nothing.
  EXPECT_TRUE(CNF_FormatRange(resources, model, 5, 9, text, &kMillimetres));
  // The buffer still held the range from the call before, so the empty result shows that it is
  // cleared, while TRUE tells the caller that nothing went wrong.
  EXPECT_EQ(WText(text), WText());
  EXPECT_TRUE(CNF_FormatRange(resources, model, 5, 77, text, &kMillimetres));
  EXPECT_EQ(WText(text), WText());
}

struct ItemCase {
  WORD wId;
  bool fName;
  DWORD dwValue;
  BOOL fRange;
  const char16_t* pszExpected;
};

TEST_F(ConflictText, DisplayTextsFollowEachSettingsRule) {
  Set(SETID_SLOT_WIDTH_FIRST, 2100);
  Set(SETID_SLOT_LENGTH_FIRST, 2970);
  SetText(SETID_SLOT_NAME_FIRST, TEXT("My slot"));
  // The setting picks the form of its value: 15 shows as 1.5 for 268, and 0xFFF1 as the signed -15
  // for 274. fRange adds the paper range just where the value has one: source 7 gets it, source 15
  // and paper size 9 stay plain, and without the flag 7 is plain too. For 1297, 0x100 shows Off,
  // its low byte being zero.
  const ItemCase cases[] = {
      {1296, true, 0, FALSE, u"Color separation"},
      {1301, false, 1, FALSE, u"On"},
      {1297, false, 0x100, FALSE, u"Off"},
      {286, true, 0, FALSE, u"Color conversion"},
      {298, true, 0, FALSE, u"Watermark"},
      {327, true, 0, FALSE, u"Second paper (Output)"},
      {303, true, 0, FALSE, u"Checked setting"},
      {303, false, 7, FALSE, u"Seven"},
      {SETID_COPIES, false, 3, FALSE, u"3"},
      {268, false, 15, FALSE, u"1.5"},
      {269, false, 7, FALSE, u"0.7"},
      {274, false, 0xFFF1, FALSE, u"-15"},
      {323, false, 4, FALSE, u"4"},
      {SETID_PAPER_SIZE, false, 9, TRUE, u"A4"},
      {SETID_PAPER_SIZE, false, 262, FALSE, u"My slot 210 x 297 mm"},
      {262, false, 267, FALSE, u"As the paper size"},
      {262, false, 9, FALSE, u"A4 output"},
      {SETID_DEFAULT_SOURCE, false, 7, FALSE, u"Automatic"},
      {SETID_DEFAULT_SOURCE, false, 7, TRUE, u"Automatic 90 - 297 x 250 - 432 mm"},
      {SETID_DEFAULT_SOURCE, false, 15, TRUE, u"Colour source"},
      {265, false, 7, TRUE, u"Lower tray 90 - 297 x 250 - 432 mm"},
      {265, false, 258, TRUE, u"As the document says"},
      {265, false, 9, TRUE, u"Side tray"},
      {389, false, 7, TRUE, u"Lower tray 90 - 297 x 250 - 432 mm"},
      {266, false, 5, TRUE, u"Face down 90 - 297 x 250 - 432 mm"},
      {266, false, 5, FALSE, u"Face down"},
  };
  for (const ItemCase& c : cases)
    EXPECT_EQ(Item(c.wId, c.fName ? nullptr : &c.dwValue, c.fRange), W(c.pszExpected))
        << c.wId << " " << c.dwValue;

  EXPECT_EQ(TextItem(298, TEXT("Draft copy")), W(u"Draft copy"));
  EXPECT_EQ(TextItem(5129, TEXT("")), W(u"(none)"));
  // The text is cut at the first line break, be it \r\n or a lone \n, and no stray \r may remain.
  EXPECT_EQ(TextItem(5129, TEXT("first\r\nsecond")), W(u"first"));
  EXPECT_EQ(TextItem(5129, TEXT("one\nline")), W(u"one"));

  // A long name comes out as 127 characters rather than as a failure, and the check of its first
  // 29 shows that the start is what stays.
  const WText longName = Item(324, nullptr);
  EXPECT_EQ(longName.size(), 127u);
  EXPECT_EQ(longName.substr(0, 29), W(u"A setting whose name runs on "));

  // A value no choice stands for, or a setting the database does not know.
  const DWORD nine = 9;
  EXPECT_EQ(Item(303, &nine), W(u"<failed>"));
  EXPECT_EQ(Item(4000, nullptr), W(u"<failed>"));
  // Another resource file: its own names for the separation settings.
  WCHAR text[CNF_ITEM_CHARS] = {};
  const DWORD off = 0;
  ASSERT_TRUE(CNF_FormatItemText(FALSE, otherTexts, &context, text, 1298, &off, nullptr));
  EXPECT_EQ(WText(text), W(u"no"));
  ASSERT_TRUE(CNF_FormatItemText(FALSE, otherTexts, &context, text, 327, nullptr, nullptr));
  EXPECT_EQ(WText(text), W(u"Second paper [out]"));
}

TEST_F(ConflictText, ASettingLineIsNameAndValueAndNothingForHiddenNames) {
  WCHAR line[CNF_LINE_CHARS] = {};
  const DWORD seven = 7, zero = 0;
  ASSERT_TRUE(CNF_FormatSettingLine(FALSE, resources, &context, line, 303, &seven, &kMillimetres));
  EXPECT_EQ(WText(line), W(u"Checked setting: Seven"));
  // The text that joins name and value comes from the resource file as well: a colon in one, an
  // equals sign in the other.
  ASSERT_TRUE(CNF_FormatSettingLine(FALSE, otherTexts, &context, line, 303, &seven, &kMillimetres));
  EXPECT_EQ(WText(line), W(u"Checked setting = Seven"));
  ASSERT_TRUE(CNF_FormatSettingLine(FALSE, resources, &context, line, 381, &zero, &kMillimetres));
  // A hidden name is a success with an empty line, not a failure, and the line is overwritten even
  // though it held the previous text.
  EXPECT_EQ(WText(line), WText());
}

TEST_F(ConflictText, TemplatesTakeTheirPiecesInTheTablesOrder) {
  // Numbered templates: each index from 1 up, all texts.
  const std::pair<UINT, int> numbered[] = {{700, 3}, {701, 3}, {724, 2},  {705, 4}, {725, 3}, {2000, 2},
                                           {709, 4}, {708, 2}, {4733, 2}, {710, 2}, {711, 1}, {712, 1},
                                           {713, 1}, {714, 1}, {715, 3},  {716, 3}, {707, 2}};
  for (const auto& [id, pieces] : numbered) {
    WCHAR text[512] = {}, literals[512] = {};
    ASSERT_GT(LoadStringW(resources, id, text, 512), 0) << id;
    UtilTemplatePart parts[UTIL_TEMPLATE_PARTS] = {};
    INT placeholders = 0;
    const INT count = UTIL_ParseTemplate(text, parts, literals, &placeholders);
    EXPECT_EQ(placeholders, pieces) << id;
    // Counting placeholders alone would not show which pieces they name. With three pieces, a
    // template naming just the first and third leaves {true, false, true}, a count of 2, and
    // fails.
    std::vector<bool> used(pieces, false);
    for (INT p = 0; p < count; ++p) {
      if (parts[p].bKind == UTIL_PART_LITERAL) continue;
      EXPECT_EQ(parts[p].bKind, UTIL_PART_TEXT) << id;
      // Stops the test before the index below could run past the end of the vector, which has one
      // entry per piece, counted from 0.
      ASSERT_LT(parts[p].wArgument, pieces) << id;
      used[parts[p].wArgument] = true;
    }
    EXPECT_EQ(std::count(used.begin(), used.end(), true), pieces) << id;
  }
  // Format templates: wide strings, positionally; 5174 a text and two numbers.
  const std::pair<UINT, const char16_t*> formats[] = {
      {703, u"ss"}, {9247, u"ss"}, {704, u"ssss"}, {706, u"ss"}, {5174, u"sdd"}};
  for (const auto& [id, kinds] : formats) {
    WCHAR text[512] = {};
    ASSERT_GT(LoadStringW(resources, id, text, 512), 0) << id;
    WText found;
    // Collects the letter after each percent sign, so "%s (%d)" gives "sd". The order counts, as
    // the arguments are taken by position and a swapped pair would read a number as a string.
    for (int i = 0; text[i] != 0; ++i)
      if (text[i] == TEXT('%') && text[i + 1] != 0) found += text[++i];
    EXPECT_EQ(found, W(kinds)) << id;
  }
}

TEST_F(ConflictText, AFilledTemplateThatReachesItsCapacityGivesNoText) {
  // "These settings will be changed:\n%1s": 32 characters and the piece.
  const WText piece(40, TEXT('p'));
  LPWSTR text = nullptr;
  // 32 characters plus 40 make 72, and the terminator makes 73: a capacity of 72 is one short, and
  // 73 is the smallest that works.
  EXPECT_FALSE(CNF_FormatResourceMessage(resources, &text, 72, CNF_IDS_GROUP, piece.c_str()));
  EXPECT_EQ(text, nullptr);
  ASSERT_TRUE(CNF_FormatResourceMessage(resources, &text, 73, CNF_IDS_GROUP, piece.c_str()));
  EXPECT_EQ(GlobalSize(text), 73 * sizeof(WCHAR));
  EXPECT_EQ(Take(text), W(u"These settings will be changed:\n") + piece);
  // A capacity of 0 selects the default; the block gets the capacity's size, not that of the text.
  ASSERT_TRUE(CNF_FormatResourceMessage(resources, &text, 0, CNF_IDS_GROUP, piece.c_str()));
  EXPECT_EQ(GlobalSize(text), CNF_MESSAGE_CHARS * sizeof(WCHAR)) << "the default capacity";
  Take(text);
  EXPECT_FALSE(CNF_FormatResourceMessage(otherTexts, &text, 0, CNF_IDS_GROUP, piece.c_str()))
      << "no template";
  EXPECT_FALSE(CNF_FormatResourceMessage(nullptr, &text, 0, CNF_IDS_GROUP, piece.c_str()));
  // Reordered placeholders take the pieces by their numbers.
  ASSERT_TRUE(CNF_FormatResourceMessage(otherTexts, &text, 0, CNF_IDS_WARNING_VALUE, TEXT("a"), TEXT("b"),
                                        TEXT("c")));
  EXPECT_EQ(Take(text), W(u"c | b | a"));
}

}  // namespace
