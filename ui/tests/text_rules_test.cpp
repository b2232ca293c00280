// Typed text against the rule lists of the fixture resource file: flags,
// ranges, forbidden characters, the double-byte space, and the hexadecimal
// byte lists the rules are read from.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <vector>

#include "page_engine/text_rules.h"
#include "page_list_env.h"

namespace text_rules_test {

namespace pt = platform::testing;
using page_list_env::W;
using page_list_env::WText;

// Rule lists of the fixture file.
constexpr UINT kPrintable[] = {60010, 0};        // 0x20-0x7E
constexpr UINT kDigits[] = {60011, 0};           // 0x30-0x39
constexpr UINT kQuoteStar[] = {60012, 0};        // '"' and '*'
constexpr UINT kDoubleRange[] = {60013, 0};      // 0x8140-0x84BE
// An empty list is not the same as a null pointer: under code page 932 it makes the table refuse
// the double-byte kana.
constexpr UINT kNoDoubleRange[] = {60014, 0};    // empty: no double-byte character
constexpr UINT kForbiddenKana[] = {60015, 0};    // 0x82A0
constexpr UINT kSpacedList[] = {60016, 0};       // " 30 ,\t39,"

constexpr WCHAR kKanaA = 0x3042;        // 0x82A0 in code page 932
constexpr WCHAR kIdeoSpace = 0x3000;    // 0x8140 in code page 932

class TextRulesTest : public page_list_env::PageListEnv {
 protected:
  void TearDown() override {
    // The table's last row runs under code page 932, so 1252 is put back before the base class
    // tears down.
    pt::SetAnsiCodePage(1252);
    PageListEnv::TearDown();
  }
};

TEST_F(TextRulesTest, TextsFlagsAndRuleListsAsATable) {
  struct Case {
    const char* what;
    UINT page;
    WText text;
    // A null list sets no rule of its kind: with all four null, 0x7F passes under 1252. The text
    // must still have an ANSI form, which is why the kana is refused there even without rules.
    const UINT* allowedSingle;
    const UINT* allowedDouble;
    const UINT* forbiddenSingle;
    const UINT* forbiddenDouble;
    // 0x11 strips a leading sign before the digit rule, 0x21 refuses it, and 0x1 alone leaves it
    // to fail as a non-digit. 0x100 refuses text made only of spaces, double-byte ones included.
    // 0x200 admits empty text.
    DWORD flags;
    // Limits the places after the point under 0x40. With 2, "1.25" passes and "1.255" fails,
    // unless 0x200 is set too, as in 0x240, which lets the surplus place through.
    INT maxDigits;
    bool accepted;
  };
  const WText kana = WText(1, kKanaA);
  const Case cases[] = {
      {"digits", 1252, W(u"123"), kDigits, nullptr, nullptr, nullptr, 0, 0, true},
      {"a letter among digits", 1252, W(u"12a"), kDigits, nullptr, nullptr, nullptr, 0, 0, false},
      {"empty without 0x200", 1252, W(u""), kDigits, nullptr, nullptr, nullptr, 0, 0, false},
      {"empty with 0x200", 1252, W(u""), kDigits, nullptr, nullptr, nullptr, 0x200, 0, true},
      {"sign stripped", 1252, W(u"-12"), kDigits, nullptr, nullptr, nullptr, 0x11, 0, true},
      {"plus stripped", 1252, W(u"+12"), kDigits, nullptr, nullptr, nullptr, 0x11, 0, true},
      {"sign refused", 1252, W(u"-12"), kDigits, nullptr, nullptr, nullptr, 0x21, 0, false},
      {"sign kept, not a digit", 1252, W(u"-12"), kDigits, nullptr, nullptr, nullptr, 0x1, 0, false},
      {"a sign alone", 1252, W(u"-"), kDigits, nullptr, nullptr, nullptr, 0x11, 0, false},
      {"two places", 1252, W(u"1.25"), kDigits, nullptr, nullptr, nullptr, 0x40, 2, true},
      {"three places", 1252, W(u"1.255"), kDigits, nullptr, nullptr, nullptr, 0x40, 2, false},
      {"three places, 0x200", 1252, W(u"1.255"), kDigits, nullptr, nullptr, nullptr, 0x240, 2, true},
      {"two points", 1252, W(u"1.2.5"), kDigits, nullptr, nullptr, nullptr, 0x40, 2, false},
      {"a point alone", 1252, W(u"."), kDigits, nullptr, nullptr, nullptr, 0x40, 2, false},
      {"signed decimal", 1252, W(u"-0.5"), kDigits, nullptr, nullptr, nullptr, 0x51, 1, true},
      {"spaces only", 1252, W(u"   "), kPrintable, nullptr, nullptr, nullptr, 0x100, 0, false},
      {"spaces only, no 0x100", 1252, W(u"   "), kPrintable, nullptr, nullptr, nullptr, 0, 0, true},
      {"spaces around a letter", 1252, W(u" a "), kPrintable, nullptr, nullptr, nullptr, 0x100, 0, true},
      {"forbidden wins", 1252, W(u"a*b"), kPrintable, nullptr, kQuoteStar, nullptr, 0, 0, false},
      {"outside the range", 1252, W(u"tab\t"), kPrintable, nullptr, nullptr, nullptr, 0, 0, false},
      {"no rules", 1252, W(u"any \x7F text"), nullptr, nullptr, nullptr, nullptr, 0, 0, true},
      {"no ANSI form", 1252, kana, nullptr, nullptr, nullptr, nullptr, 0, 0, false},
      {"double byte in range", 932, kana, kPrintable, kDoubleRange, nullptr, nullptr, 0, 0, true},
      {"empty double range list", 932, kana, kPrintable, kNoDoubleRange, nullptr, nullptr, 0, 0, false},
      {"double byte forbidden", 932, kana, kPrintable, kDoubleRange, nullptr, kForbiddenKana, 0, 0, false},
      {"double-byte space counts 2", 932, WText(1, kIdeoSpace) + u' ', kPrintable, kDoubleRange, nullptr,
       nullptr, 0x100, 0, false},
      {"double-byte space and a letter", 932, WText(1, kIdeoSpace) + u'a', kPrintable, kDoubleRange, nullptr,
       nullptr, 0x100, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The page has to be set before the call, because the rules work on ANSI bytes: the kana is
    // 0x82A0 under 932 and has no bytes under 1252.
    ASSERT_TRUE(pt::SetAnsiCodePage(c.page));
    EXPECT_EQ(CTL_ValidateText(c.text.c_str(), c.allowedSingle, c.allowedDouble, c.forbiddenSingle,
                               c.forbiddenDouble, c.flags, c.maxDigits) != FALSE,
              c.accepted);
  }
}

TEST_F(TextRulesTest, HexListsReadSpacesTabsAndATrailingComma) {
  struct Case {
    const char16_t* text;
    std::vector<BYTE> bytes;
  };
  // An empty value between two commas reads as 0, so "1,2,,3" gives four bytes, and an empty
  // string still gives one zero byte.
  const Case cases[] = {
      {u" 30 ,\t39,", {0x30, 0x39}},
      {u"81,40", {0x81, 0x40}},
      {u"1,2,,3", {1, 2, 0, 3}},
      {u"1FF", {0xFF}},  // the low byte
      {u"", {0}},
      {u"7E;20", {0x7E, 0x20}},  // any one separator
  };
  for (const Case& c : cases) {
    // With a null buffer the call only counts the values; the result sizes the vector that the
    // second call fills.
    const INT count = CTL_ParseHexBytes(W(c.text), nullptr);
    std::vector<BYTE> bytes(static_cast<std::size_t>(count));
    EXPECT_EQ(CTL_ParseHexBytes(W(c.text), bytes.data()), count);
    EXPECT_EQ(bytes, c.bytes) << std::string(c.text, c.text + 3);
  }
  INT count = 0;
  BYTE* list = CTL_LoadHexByteList(kSpacedList, &count);
  ASSERT_NE(list, nullptr);
  // The string's own trailing comma and the joining one make an empty value.
  EXPECT_EQ(std::vector<BYTE>(list, list + count), (std::vector<BYTE>{0x30, 0x39, 0, 0, 0, 0, 0}));
  GlobalFree(list);
  list = CTL_LoadHexByteList(kDigits, &count);
  ASSERT_NE(list, nullptr);
  // One zero fewer than for kSpacedList, since this string has no trailing comma of its own.
  EXPECT_EQ(std::vector<BYTE>(list, list + count), (std::vector<BYTE>{0x30, 0x39, 0, 0, 0, 0}));
  GlobalFree(list);
  EXPECT_EQ(CTL_LoadHexByteList(nullptr, &count), nullptr);
  // count still held 6 from the previous list, so the zero shows that the call clears it.
  EXPECT_EQ(count, 0);
}

TEST_F(TextRulesTest, TheNumberStepHandsOutTheCheckedText) {
  LPSTR out = nullptr;
  INT cb = 0;
  // 0x51 combines 0x40, 0x10 and 0x1: the sign is stripped, two places are allowed and the point
  // is taken out, so "-12.50" becomes "1250". The length 4 leaves out the terminator, and the
  // caller frees the text.
  ASSERT_TRUE(CTL_PrepareNumberText(0x51, 2, "-12.50", &cb, &out));
  EXPECT_EQ(std::string(out), "1250");
  EXPECT_EQ(cb, 4);
  GlobalFree(out);
  // Two places exceed the limit of 1 and 0x200 is not set. The refusal must also clear out, which
  // still holds the pointer freed above.
  EXPECT_FALSE(CTL_PrepareNumberText(0x40, 1, "1.25", &cb, &out));
  EXPECT_EQ(out, nullptr);
  // Stripping the sign leaves no digits, so the step refuses.
  EXPECT_FALSE(CTL_PrepareNumberText(0x11, 0, "+", &cb, &out));
}

}  // namespace text_rules_test
