// Code pages: conversions with exact sizes, the size-query and short-buffer
// protocol, strictness flags, best fit, and DBCS lead bytes under 932.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <string>

namespace {

using Wide = std::basic_string<WCHAR>;

// Checks conversions between code-page bytes and UTF-16, and the functions that step through or
// classify such bytes. The ANSI code page is one setting for the process, and CP_ACP,
// IsDBCSLeadByte, CharNextA and CharPrevA all follow it. Tests that need double-byte text switch
// it to 932 first, and TearDown puts back 1252, which other tests rely on at their start.
// Conversions are judged by the returned count first, then by the text, the used-default flag or
// the last error.
class CodePages : public ::testing::Test {
 protected:
  void TearDown() override { ASSERT_TRUE(platform::testing::SetAnsiCodePage(1252)); }
};

TEST_F(CodePages, ShiftJisRoundTripWithExactCounts) {
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  EXPECT_EQ(GetACP(), 932u);
  EXPECT_EQ(GetOEMCP(), 932u);
  // Two kanji of two bytes, three one-byte kana and four ASCII characters make 11 bytes but only 9
  // UTF-16 units. The space also ends the hex escape, which would otherwise take in the A, B and
  // C.
  const char sjis[] = "\x88\xF3\x8D\xFC\xC3\xBD\xC4 ABC";  // two kanji, three half-width kana, " ABC"
  const Wide expected = u"\u5370\u5237\uFF83\uFF7D\uFF84 ABC";

  // An output size of 0 asks for the needed count and writes nothing, so the null buffer is
  // allowed.
  EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, sjis, 11, nullptr, 0), 9) << "size query";
  WCHAR wide[16] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_ACP, 0, sjis, 11, wide, 16), 9);
  EXPECT_EQ(Wide(wide, 9), expected);

  EXPECT_EQ(WideCharToMultiByte(932, 0, wide, 9, nullptr, 0, nullptr, nullptr), 11);
  char back[16] = {};
  // Starts TRUE so that the FALSE checked below must have been written by the call.
  BOOL usedDefault = TRUE;
  ASSERT_EQ(WideCharToMultiByte(932, 0, wide, 9, back, 16, nullptr, &usedDefault), 11);
  EXPECT_EQ(std::string(back, 11), std::string(sjis, 11));
  EXPECT_FALSE(usedDefault);

  // With -1 the terminator is converted and counted too.
  EXPECT_EQ(MultiByteToWideChar(932, 0, sjis, -1, wide, 16), 10);
  EXPECT_EQ(wide[9], 0);
}

TEST_F(CodePages, ShortBufferFailsWithInsufficientBuffer) {
  WCHAR wide[4];
  SetLastError(0);
  // Five units are needed and four fit: a short buffer returns 0, not the number of units that
  // fitted.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "hello", 5, wide, 4), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  char narrow[2];
  SetLastError(0);
  // The length -1 includes the terminator, so four bytes are needed and two are there.
  EXPECT_EQ(WideCharToMultiByte(1252, 0, u"abc", -1, narrow, 2, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST_F(CodePages, LeadBytesFollowTheAnsiPage) {
  // The page is still 1252 here, which has no double-byte characters; the same byte becomes a lead
  // byte after the switch.
  EXPECT_FALSE(IsDBCSLeadByte(0x95));
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  EXPECT_TRUE(IsDBCSLeadByte(0x95));
  EXPECT_TRUE(IsDBCSLeadByte(0xE0));
  // 0xA0 falls in the gap between the two lead-byte ranges of 932, 0x81 to 0x9F and 0xE0 to 0xFC.
  EXPECT_FALSE(IsDBCSLeadByte(0xA0));
  EXPECT_FALSE(IsDBCSLeadByte('\\'));
  EXPECT_TRUE(IsDBCSLeadByteEx(936, 0xFE));
  // The page argument decides, not the ANSI page, which is 932 at this point.
  EXPECT_FALSE(IsDBCSLeadByteEx(1252, 0x95));
  CPINFO info;
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  // The array holds first and last bytes in pairs and ends with zeros: index 0 opens the first
  // range, index 3 closes the second and index 4 is the end mark.
  EXPECT_EQ(info.LeadByte[0], 0x81);
  EXPECT_EQ(info.LeadByte[3], 0xFC);
  EXPECT_EQ(info.LeadByte[4], 0);
}

TEST_F(CodePages, CharNextAndPrevStepOverDoubleBytes) {
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  // "C:\" + the kanji 0x95 0x5C, whose trail byte is a backslash, + "\x".
  const char path[] = "C:\\\x95\x5C\\x";
  // The literal has seven bytes and a terminator, and end points at the terminator. The kanji
  // takes offsets 3 and 4, the separator 5 and the x 6.
  const char* end = path + sizeof path - 1;
  const char* p = CharPrevA(path, end);  // 'x'
  EXPECT_EQ(p, path + 6);
  p = CharPrevA(path, p);  // the separator
  EXPECT_EQ(p, path + 5);
  // Offset 4 holds 0x5C, the same byte as a separator. Stopping there would split the kanji and
  // make a path look one folder deeper.
  p = CharPrevA(path, p);  // the kanji, not its trail byte
  EXPECT_EQ(p, path + 3);
  EXPECT_EQ(CharNextA(path + 3), path + 5);
  // Both functions stay put at the ends of the string, so a loop has to test for an unchanged
  // pointer.
  EXPECT_EQ(CharPrevA(path, path), path);
  EXPECT_EQ(CharNextA(end), end);
  // Under 1252 the same bytes are single characters.
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(1252));
  EXPECT_EQ(CharNextA(path + 3), path + 4);
}

TEST_F(CodePages, Utf8OutsideTheBasicPlane) {
  // U+1F600 needs four bytes in UTF-8 and a surrogate pair in UTF-16: 0xF600 above 0x10000 splits
  // into 0x3D and 0x200, giving 0xD83D and 0xDE00.
  const char utf8[] = "\xF0\x9F\x98\x80";
  WCHAR wide[4] = {};
  ASSERT_EQ(MultiByteToWideChar(CP_UTF8, 0, utf8, 4, wide, 4), 2);
  EXPECT_EQ(wide[0], 0xD83D);
  EXPECT_EQ(wide[1], 0xDE00);
  char back[8] = {};
  ASSERT_EQ(WideCharToMultiByte(CP_UTF8, 0, wide, 2, back, 8, nullptr, nullptr), 4);
  EXPECT_EQ(std::string(back, 4), std::string(utf8, 4));
}

TEST_F(CodePages, InvalidInputIsReplacedOrRefused) {
  struct Case {
    const char* bytes;
    int length;
    UINT page;
    Wide lenient;
  };
  // The first literal is split because a hex escape takes in all hex digits after it, and b is
  // one. The number of replacements depends on the bytes: E3 81 begins a valid sequence and yields
  // one, while C0 can never begin one, so C0 and AF yield one each.
  const Case cases[] = {
      {"a\xFF"
       "b",
       3, CP_UTF8, u"a\uFFFDb"},
      {"\xE3\x81", 2, CP_UTF8, u"\uFFFD"},                  // truncated sequence: one replacement
      {"\xC0\xAF", 2, CP_UTF8, u"\uFFFD\uFFFD"},            // overlong '/'
      {"\xED\xA0\x80", 3, CP_UTF8, u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
      {"\x81", 1, 932, u"\u30FB"},                          // lead byte without its trail
      {"\x85\x40", 2, 932, u"\u30FB"},                      // undefined pair
  };
  for (const Case& c : cases) {
    WCHAR wide[8] = {};
    const int n = MultiByteToWideChar(c.page, 0, c.bytes, c.length, wide, 8);
    // A failed call gives an empty string here, so the comparison fails cleanly instead of
    // building a string from a bad length.
    EXPECT_EQ(Wide(wide, n > 0 ? n : 0), c.lenient) << c.bytes;
    SetLastError(0);
    // The same bytes again with the strict flag: one bad sequence refuses the whole input, even
    // where valid characters surround it.
    EXPECT_EQ(MultiByteToWideChar(c.page, MB_ERR_INVALID_CHARS, c.bytes, c.length, wide, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION)) << c.bytes;
  }
  // A lone surrogate.
  char out[8];
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\xD800", 1, out, 8, nullptr, nullptr), 3);
  EXPECT_EQ(std::string(out, 3), "\xEF\xBF\xBD");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, u"\xD800", 1, out, 8, nullptr, nullptr), 0);
}

TEST_F(CodePages, DefaultCharacterAndBestFit) {
  struct Case {
    const char16_t* text;
    DWORD flags;
    const char* defaultChar;
    std::string expected;
    BOOL usedDefault;
  };
  // The first two rows differ only in the flag. Best fit turns U+0100 into A and does not count as
  // using the default character; with best fit off, the same character becomes a question mark and
  // sets the flag.
  const Case cases[] = {
      {u"\u0100b\u00E9", 0, nullptr, "Ab\xE9", FALSE},  // best fit drops the macron
      {u"\u0100b\u00E9", WC_NO_BEST_FIT_CHARS, nullptr, "?b\xE9", TRUE},
      {u"\u0100", WC_NO_BEST_FIT_CHARS, "*", "*", TRUE},
      {u"\u5370", 0, nullptr, "?", TRUE},             // no kanji in 1252
      {u"\xD83D\xDE00", 0, nullptr, "?", TRUE},       // one character, one '?'
      {u"\uFF21\u20AC", 0, nullptr, "A\x80", FALSE},  // full-width A, euro sign
  };
  for (const Case& c : cases) {
    char out[8] = {};
    // Neither TRUE nor FALSE, so a call that leaves the flag unwritten fails the comparison.
    BOOL used = -1;
    const int n = WideCharToMultiByte(1252, c.flags, c.text, -1, out, 8, c.defaultChar, &used);
    // The count includes the terminator, since the length is -1. Stopping at 0 keeps n - 1 from
    // going negative below.
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(out, n - 1), c.expected);
    EXPECT_EQ(used, c.usedDefault) << c.expected;
  }
  WCHAR wide[2];
  ASSERT_EQ(MultiByteToWideChar(1252, 0, "\x81", 1, wide, 2), 1);
  EXPECT_EQ(wide[0], 0x0081) << "1252's undefined bytes pass through";
}

TEST_F(CodePages, ArgumentsAreChecked) {
  // The buffers are static so that the lambdas can use them without a capture; only lambdas
  // without captures convert to the plain function pointer in Call.
  static WCHAR wide[4];
  static char narrow[4];
  static BOOL used = FALSE;
  struct Call {
    const char* what;
    int (*call)();
    DWORD error;
  };
  // The error tells two kinds of mistake apart: arguments that are wrong in themselves or for the
  // page, and flags the chosen page does not accept.
  const Call calls[] = {
      {"zero length", [] { return MultiByteToWideChar(CP_ACP, 0, "a", 0, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"null source", [] { return MultiByteToWideChar(CP_ACP, 0, nullptr, 1, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"null output with a size", [] { return MultiByteToWideChar(CP_ACP, 0, "a", 1, nullptr, 4); },
       ERROR_INVALID_PARAMETER},
      {"unknown page", [] { return MultiByteToWideChar(12345, 0, "a", 1, wide, 4); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with a used flag",
       [] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, narrow, 4, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 with a page flag", [] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, wide, 4); },
       ERROR_INVALID_FLAGS},
      {"strict flag on a page",
       [] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, narrow, 4, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
  };
  for (const Call& c : calls) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  EXPECT_FALSE(IsValidCodePage(12345));
  EXPECT_TRUE(IsValidCodePage(932));
  EXPECT_TRUE(IsValidCodePage(CP_UTF8));
  // A refused page must leave the current one in force, as the next line confirms.
  EXPECT_FALSE(platform::testing::SetAnsiCodePage(12345));
  EXPECT_EQ(GetACP(), 1252u);
}

}  // namespace
