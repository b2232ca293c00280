// Text services under code pages 1252 and 932: strict conversion, cutting
// and removing by ANSI bytes, the small text helpers, fixed-point texts,
// integer parsing, and formatted resource strings and boxes.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>
#include <platform/testing_shell.h>

#include <string>

#include "page_engine/text_services.h"
#include "page_engine/window_catalogue.h"
#include "page_list_env.h"
#include "settings_ids.h"
#include "utilities.h"

namespace text_services_test {

namespace pt = platform::testing;
using page_list_env::W;
using page_list_env::WText;

constexpr WCHAR kHiraganaA = 0x3042;  // two bytes in code page 932, none in 1252
constexpr WCHAR kEuro = 0x20AC;       // 0x80 in 1252

class CodePageTest : public ::testing::Test {
 protected:
  std::size_t heapBefore = 0;
  void SetUp() override { heapBefore = pt::LiveHeapBlockCount(); }
  void TearDown() override {
    pt::SetAnsiCodePage(1252);
    // The services hand out blocks that the caller releases with GlobalFree, so a block left
    // behind by a test shows up here as a higher live count.
    EXPECT_EQ(pt::LiveHeapBlockCount(), heapBefore);
  }
};

TEST_F(CodePageTest, StrictConversionRefusesACharacterWithoutAnsiForm) {
  struct Case {
    UINT page;
    WText text;
    bool converts;
    // Length in ANSI bytes without the terminator: under 932 "a" plus the kana is 1 + 2 = 3, under
    // 1252 "price " plus the euro sign is 6 + 1 = 7.
    INT bytes;
  };
  const Case cases[] = {
      {1252, WText(W(u"abc")), true, 3},
      {1252, WText(W(u"price ")) + kEuro, true, 7},
      {1252, WText(W(u"a")) + kHiraganaA, false, 0},
      {1252, WText(W(u"a")) + static_cast<WCHAR>(0x0100), false, 0},  // A-macron: best fit only
      {932, WText(W(u"a")) + kHiraganaA, true, 3},
      {932, WText(W(u"a")) + kEuro, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.page << " length " << c.text.size());
    ASSERT_TRUE(pt::SetAnsiCodePage(c.page));
    // Starts from values no valid result has, so a refusal passes only when the call itself writes
    // null and 0.
    LPSTR ansi = reinterpret_cast<LPSTR>(1);
    INT cb = -1;
    EXPECT_EQ(PG_WideToAnsiStrict(c.text.c_str(), &ansi, &cb) != FALSE, c.converts);
    EXPECT_EQ(cb, c.bytes);
    EXPECT_EQ(PG_GetAnsiLength(c.text.c_str()), c.bytes);
    if (c.converts) {
      ASSERT_NE(ansi, nullptr);
      // Measuring up to the first null byte shows that the block is terminated and that cb leaves
      // the terminator out.
      EXPECT_EQ(static_cast<INT>(std::string(ansi).size()), c.bytes);
      GlobalFree(ansi);
    } else {
      EXPECT_EQ(ansi, nullptr);
    }
  }
  // The plain conversions go both ways.
  LPSTR ansi = nullptr;
  INT cb = 0;
  ASSERT_TRUE(PG_WideToAnsi(W(u"Draft"), &ansi, &cb));
  EXPECT_EQ(cb, 5);
  LPWSTR wide = nullptr;
  INT cch = 0;
  ASSERT_TRUE(PG_AnsiToWide(ansi, &wide, &cch));
  EXPECT_EQ(WText(wide), WText(W(u"Draft")));
  GlobalFree(ansi);
  GlobalFree(wide);
}

TEST_F(CodePageTest, TruncationDropsADoubleByteCharacterWhole) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  const WText text = WText(W(u"ab")) + kHiraganaA + kHiraganaA + u'c';  // 2 + 2 + 2 + 1 bytes
  struct Case {
    INT limit;
    std::size_t kept;
  };
  // The limit counts ANSI bytes, kept counts characters. At limit 5, "ab" and one kana take 4
  // bytes and the next would make 6, so 3 characters stay; at limit 3 not even the first kana fits
  // and 2 stay.
  for (const Case& c : {Case{7, 5}, Case{6, 4}, Case{5, 3}, Case{4, 3}, Case{3, 2}, Case{2, 2}, Case{0, 0}}) {
    WText buffer = text;
    ASSERT_TRUE(PG_TruncateAnsiBytes(c.limit, buffer.data()));
    // The cut is made in place and cannot change the string's size(), so the result is read
    // through c_str() up to the new terminator.
    EXPECT_EQ(WText(buffer.c_str()), text.substr(0, c.kept)) << c.limit;
  }
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));
  WText foreign = WText(W(u"ab")) + kHiraganaA;
  EXPECT_FALSE(PG_TruncateAnsiBytes(1, foreign.data()));
  EXPECT_EQ(foreign.size(), 3u);
}

TEST_F(CodePageTest, RemovingCharactersLeavesDoubleByteCharacters) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  WText text = WText(W(u"a-b")) + kHiraganaA + W(u"-c");
  // The list names both the hyphen and the kana, yet only the hyphens go: a character of two bytes
  // stays even when listed.
  ASSERT_TRUE(PG_RemoveCharacters(text.data(), (WText(W(u"-")) + kHiraganaA).c_str()));
  EXPECT_EQ(WText(text.c_str()), WText(W(u"ab")) + kHiraganaA + u'c');
  ASSERT_TRUE(pt::SetAnsiCodePage(1252));
  WText plain = WText(W(u"1,234.5"));
  ASSERT_TRUE(PG_RemoveCharacters(plain.data(), W(u",.")));
  EXPECT_EQ(WText(plain.c_str()), WText(W(u"12345")));
  WText foreign = WText(W(u"a")) + kHiraganaA;
  EXPECT_FALSE(PG_RemoveCharacters(foreign.data(), W(u"a")));
  EXPECT_EQ(foreign.size(), 2u);
}

TEST_F(CodePageTest, SmallTextHelpersAtTheirEdges) {
  struct Extract {
    const char16_t* text;
    bool found;
    const char16_t* inner;
  };
  // The inner text runs from the first opening mark to the last closing one, so "[a] and [b]"
  // gives "a] and [b". An empty pair counts as found; a closing mark that stands only before the
  // opening one does not.
  const Extract extracts[] = {
      {u"name [draft] end", true, u"draft"}, {u"[a] and [b]", true, u"a] and [b"}, {u"x[]", true, u""},
      {u"[", false, nullptr},                {u"]x[", false, nullptr},           {u"no marks", false, nullptr},
      {u"", false, nullptr},
  };
  for (const Extract& e : extracts) {
    LPWSTR out = reinterpret_cast<LPWSTR>(1);
    INT cch = -1;
    EXPECT_EQ(PG_ExtractDelimitedText(&out, &cch, W(e.text), u'[', u']') != FALSE, e.found);
    if (e.found) {
      ASSERT_NE(out, nullptr);
      EXPECT_EQ(WText(out), WText(W(e.inner)));
      EXPECT_EQ(cch, lstrlenW(W(e.inner)));
      GlobalFree(out);
    } else {
      EXPECT_EQ(out, nullptr);
      EXPECT_EQ(cch, 0);
    }
  }
  WCHAR buffer[8] = {u'a', u'b', 0};
  PG_AppendTextBounded(buffer, W(u"cd"), 8);
  EXPECT_EQ(WText(buffer), WText(W(u"abcd")));
  // The bound 8 is the whole buffer with its terminator: four characters are already there, so
  // only three of the six fit.
  PG_AppendTextBounded(buffer, W(u"efghij"), 8);
  EXPECT_EQ(WText(buffer), WText(W(u"abcdefg")));  // as much as fits
  PG_AppendTextBounded(buffer, W(u"x"), 8);
  EXPECT_EQ(WText(buffer), WText(W(u"abcdefg")));
  EXPECT_EQ(WText(PG_GetFileNamePart(W(u"C:\\Jobs\\report.prn"))), WText(W(u"report.prn")));
  EXPECT_EQ(WText(PG_GetFileNamePart(W(u"report.prn"))), WText(W(u"report.prn")));
  // A path ending in a backslash gives an empty text, while null gives null back.
  EXPECT_EQ(WText(PG_GetFileNamePart(W(u"C:\\Jobs\\"))), WText());
  EXPECT_EQ(PG_GetFileNamePart(nullptr), nullptr);
}

TEST(NumberTextTest, ParseIntegerAsATable) {
  struct Case {
    const char* text;
    bool accepted;
    DWORD value;
  };
  // The range joins both 32-bit readings: up to 4294967295 without a minus, down to -2147483648
  // with one. Negative values come back in two's complement, so -12 is 4294967296 - 12 =
  // 0xFFFFFFF4.
  const Case cases[] = {
      {"4294967295", true, 0xFFFFFFFFu}, {"+4294967295", true, 0xFFFFFFFFu}, {"-2147483648", true, 0x80000000u},
      {"0", true, 0},                    {"-12", true, 0xFFFFFFF4u},        {"0000000042", true, 42},
      {"4294967296", false, 0},          {"+4294967296", false, 0},         {"-2147483649", false, 0},
      {"", false, 0},                    {"-", false, 0},                   {"+", false, 0},
      {"12a", false, 0},                 {"12345678901", false, 0},         {" 12", false, 0},
      {"--1", false, 0},
  };
  for (const Case& c : cases) {
    // 77 is a marker: a refused text must leave the caller's value untouched.
    DWORD value = 77;
    EXPECT_EQ(CTL_ParseInteger(c.text, &value) != FALSE, c.accepted) << c.text;
    EXPECT_EQ(value, c.accepted ? c.value : 77u) << c.text;
  }
  DWORD value = 0;
  EXPECT_FALSE(CTL_ParseInteger(nullptr, &value));
  EXPECT_FALSE(CTL_ParseInteger("1", nullptr));
}

TEST(NumberTextTest, FixedPointTexts) {
  struct Case {
    INT places;
    BOOL sign;
    DWORD flags;
    // Counts units of the last place, so 5 with two places is 0.05.
    INT value;
    const char16_t* text;  // null: refused
  };
  // 0x40 permits places; without it two places are refused. Adding 0x100 drops a fraction that is
  // all zeros, so 100 becomes "1" while 105 stays "1.05". The smallest INT has its own row because
  // its magnitude does not fit a positive INT.
  const Case cases[] = {
      {2, TRUE, 0x40, 5, u"0.05"},     {2, TRUE, 0x40, -150, u"-1.50"},   {2, TRUE, 0x140, 100, u"1"},
      {2, TRUE, 0x140, 105, u"1.05"},  {1, FALSE, 0x40, 1234, u"123.4"},  {3, TRUE, 0x40, -5, u"-0.005"},
      {2, TRUE, 0x140, -200, u"-2"},   {2, TRUE, 0x00, 5, nullptr},        {0, TRUE, 0x40, 7, u"7"},
      {2, TRUE, 0x40, INT(0x80000000), u"-21474836.48"},
  };
  for (const Case& c : cases) {
    LPWSTR text = nullptr;
    EXPECT_EQ(CTL_FormatDecimal(&text, c.places, c.sign, c.flags, c.value) != FALSE, c.text != nullptr) << c.value;
    if (c.text != nullptr) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(WText(text), WText(W(c.text))) << c.value;
      GlobalFree(text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  LPWSTR text = nullptr;
  const INT hundredths = 250;
  ASSERT_TRUE(CTL_FormatNumberText(&text, 2, TRUE, DMA_TYPE_LONG, &hundredths));
  EXPECT_EQ(WText(text), WText(W(u"2.50")));
  GlobalFree(text);
  const DWORD word = 0xFFFF;
  // The type decides how the value is read: as a signed SHORT, 0xFFFF is -1, though the DWORD
  // holds 65535.
  ASSERT_TRUE(CTL_FormatNumberText(&text, 0, TRUE, DMA_TYPE_SHORT, &word));
  EXPECT_EQ(WText(text), WText(W(u"-1")));
  GlobalFree(text);
  // The font type is refused as a number, and text, which still holds the freed pointer, must be
  // cleared.
  EXPECT_FALSE(CTL_FormatNumberText(&text, 0, TRUE, DMA_TYPE_FONT, &word));
  EXPECT_EQ(text, nullptr);
}

class ResourceTextTest : public page_list_env::PageListEnv {};

TEST_F(ResourceTextTest, FormattedResourceStringsWithinTheirCapacity) {
  struct Case {
    INT capacity;
    const char16_t* name;
    const char16_t* text;  // null: refused
  };
  const Case cases[] = {
      {10, u"Tray", u"Tray: 12"},     // 8 characters in 10
      {10, u"Trays", nullptr},        // 9 characters need more than 10
      {0, u"Tray", u"Tray: 12"},      // 0 means 256
      {-4, u"Tray", u"Tray: 12"},
  };
  for (const Case& c : cases) {
    LPWSTR text = reinterpret_cast<LPWSTR>(1);
    const BOOL done = PG_FormatResourceString(nullptr, &text, c.capacity, 60002, W(c.name), 12);
    EXPECT_EQ(done != FALSE, c.text != nullptr) << c.capacity;
    if (c.text != nullptr) {
      ASSERT_NE(text, nullptr);
      EXPECT_EQ(WText(text), WText(W(c.text)));
      if (c.capacity <= 0) {
        // The block keeps room for the full 256 characters, 512 bytes, and is not trimmed to the
        // text.
        EXPECT_EQ(UTIL_GetBufferSize(text), 256 * sizeof(WCHAR));
      }
      GlobalFree(text);
    } else {
      EXPECT_EQ(text, nullptr);
    }
  }
  // 300 characters are refused at the default capacity, never cut.
  const WText longName(300, u'n');
  LPWSTR text = nullptr;
  EXPECT_FALSE(PG_FormatResourceString(nullptr, &text, 0, 60002, longName.c_str(), 1));
  EXPECT_EQ(text, nullptr);
  // The id 61999 has no string here, so there is no format to fill and the text comes back null.
  EXPECT_FALSE(PG_FormatResourceString(nullptr, &text, 0, 61999, W(u"x"), 1));
  EXPECT_EQ(text, nullptr);
}

TEST_F(ResourceTextTest, ResourceMessagesShowTheirBox) {
  pt::ExpectedMessageBox box;
  box.answer = IDCANCEL;
  box.caption = WText(W(u"Caption of the test"));
  box.textContains = WText(W(u"Line one"));
  box.style = MB_OKCANCEL | MB_ICONWARNING;
  // The box has to be announced before the call that shows it; the answer set here is what that
  // call returns.
  pt::ExpectMessageBox(box);
  EXPECT_EQ(PG_ShowResourceMessage(nullptr, 60003, nullptr, MB_OKCANCEL | MB_ICONWARNING, 60004, nullptr), IDCANCEL);
  box.answer = IDOK;
  box.caption = WText(W(u"Given caption"));
  box.textContains = WText(W(u"Given text"));
  box.style = MB_OK;
  pt::ExpectMessageBox(box);
  EXPECT_EQ(PG_ShowResourceMessage(nullptr, PG_NONE, W(u"Given caption"), MB_OK, PG_NONE, W(u"Given text")), IDOK);
  // A missing caption string, or no text at all, shows nothing.
  EXPECT_EQ(PG_ShowResourceMessage(nullptr, 61999, nullptr, MB_OK, 60004, nullptr), -1);
  // Here the caption exists but the text does not: first PG_NONE with no given text, then an id
  // without a string.
  EXPECT_EQ(PG_ShowResourceMessage(nullptr, 60003, nullptr, MB_OK, PG_NONE, nullptr), -1);
  EXPECT_EQ(PG_ShowResourceMessage(nullptr, 60003, nullptr, MB_OK, 61998, nullptr), -1);
  // The total matches the two announced boxes, so the three calls that returned -1 opened none.
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 2u);
}

}  // namespace text_services_test
