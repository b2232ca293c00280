// The helpers only the rendering driver calls: bounded wide copies, ANSI text
// into fixed buffers (also double-byte), black-and-white rows, the zeroing
// reallocation and the unit-system setter.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <string>
#include <vector>

#include "utilities.h"
#include "wide_text.h"

namespace pt = platform::testing;

namespace {

using wide_text::W;
using wide_text::WText;
using Bytes = std::vector<BYTE>;

TEST(UtilRender, CopyWideBoundedAlwaysTerminatesAndZeroFills) {
  const WText forty(40, TEXT('x'));
  struct Case {
    WText source;
    INT count;
    std::size_t copied;  // characters before the zeros
  };
  // The count includes the terminator, so 40 characters with a count of 32 leave 31. A shorter
  // source has the whole remainder of the count zeroed, as with strncpy, not just one terminator
  // written.
  const Case cases[] = {
      {forty, 32, 31},     // cut to count - 1 and terminated
      {W(u"abc"), 32, 3},  // the rest of the count is zeros
      {W(u"abc"), 4, 3},   // exactly fits
      {W(u"abc"), 1, 0},   // only the terminator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // The buffer is larger than any count used and filled with a marker, so a write beyond the
    // count would be seen.
    WText dest(48, TEXT('#'));
    UTIL_CopyWideBounded(dest.data(), c.source.c_str(), c.count);
    EXPECT_EQ(dest.substr(0, c.copied), c.source.substr(0, c.copied));
    EXPECT_EQ(dest.substr(c.copied, static_cast<std::size_t>(c.count) - c.copied),
              WText(static_cast<std::size_t>(c.count) - c.copied, 0));
    EXPECT_EQ(dest.substr(static_cast<std::size_t>(c.count)), WText(48 - static_cast<std::size_t>(c.count), '#'))
        << "nothing past the count";
  }
  // A count of 0 leaves no room even for the terminator, so the destination is not touched at all.
  WText untouched(4, TEXT('#'));
  UTIL_CopyWideBounded(untouched.data(), TEXT("abc"), 0);
  EXPECT_EQ(untouched, WText(4, TEXT('#')));
}

class UtilRenderAnsi : public ::testing::Test {
 protected:
  // The code page outlives the test that sets it, so it is put back to 1252 after each one.
  void TearDown() override { ASSERT_TRUE(pt::SetAnsiCodePage(1252)); }
};

TEST_F(UtilRenderAnsi, AnsiToWideFixedKeepsWholeCharactersAndTheLastTerminator) {
  struct Case {
    UINT codePage;
    const char* text;
    INT length;
    const char16_t* expected;
  };
  // A given length counts wide characters with the terminator, not source bytes: under code page
  // 932 a length of 3 yields two characters although they take four bytes.
  const Case cases[] = {
      {1252, "abcdefgh", 5, u"abcd"},
      {1252, "abc", 0, u"abc"},        // below 1: the text's length + 1
      {1252, "abc", 8, u"abc"},        // shorter than the length
      {1252, "\xE9t\xE9", 0, u"\u00E9t\u00E9"},
      // Code page 932: a lead byte and its follower are one character, and a
      // pair is never split at the end.
      {932, "\x82\xA0\x82\xA2x", 0, u"\u3042\u3044x"},
      {932, "\x82\xA0\x82\xA2x", 3, u"\u3042\u3044"},
      {932, "a\x82\xA0", 2, u"a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(pt::SetAnsiCodePage(c.codePage));
    WText dest(16, TEXT('#'));
    EXPECT_EQ(UTIL_AnsiToWideFixed(dest.data(), c.text, c.length), dest.data());
    EXPECT_EQ(WText(dest.c_str()), W(c.expected));
    // When the length is derived, it is the number of source bytes plus one. The five bytes of the
    // first double-byte case give 6, so the last terminator is in slot 5 although the text fills
    // only three slots.
    const INT length = c.length < 1 ? lstrlenA(c.text) + 1 : c.length;
    EXPECT_EQ(dest[static_cast<std::size_t>(length) - 1], 0);
    EXPECT_EQ(dest[static_cast<std::size_t>(length)], TEXT('#')) << "nothing past the length";
  }
}

TEST_F(UtilRenderAnsi, AnsiToWideCountsBytesWritten) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  WText dest(8, TEXT('#'));
  INT written = -1;
  // Five bytes, three characters with the terminator: six bytes written.
  EXPECT_EQ(UTIL_AnsiToWide(dest.data(), 16, &written, "\x82\xA0z", -1), 6);
  EXPECT_EQ(written, 6);
  EXPECT_EQ(WText(dest.c_str()), W(u"\u3042z"));
  // With an explicit length only the two characters asked for are converted and no terminator is
  // counted, hence 2 * 2 = 4 bytes.
  EXPECT_EQ(UTIL_AnsiToWide(dest.data(), 16, nullptr, "abc", 2), 4) << "no report asked";
  // The capacity is in bytes: 4 bytes hold two wide characters, while the text needs seven with
  // its terminator. The reported count goes back to 0 along with the result.
  EXPECT_EQ(UTIL_AnsiToWide(dest.data(), 4, &written, "abcdef", -1), 0) << "does not fit";
  EXPECT_EQ(written, 0);
}

TEST(UtilRender, RgbRowsTurnEveryPixelButPureWhiteBlack) {
  // Three rows of three pixels, nine bytes a row with no padding between.
  const Bytes source = {
      255, 255, 254, 255, 255, 255, 0,   0,   0,    // row 1
      254, 255, 255, 255, 254, 255, 255, 255, 255,  // row 2
      255, 255, 255, 1,   2,   3,   128, 255, 255,  // row 3
  };
  const Bytes expected = {
      0,   0,   0,   255, 255, 255, 0, 0, 0,  //
      0,   0,   0,   0,   0,   0,   255, 255, 255,  //
      255, 255, 255, 0,   0,   0,   0, 0, 0,  //
  };
  // Three marker bytes follow the 27 bytes of the image; they would change if rows were written
  // with padding.
  Bytes dest(source.size() + 3, 0x77);
  EXPECT_TRUE(UTIL_RgbRowsToBlackWhite(source.data(), dest.data(), 3, 3));
  EXPECT_EQ(Bytes(dest.begin(), dest.begin() + 27), expected);
  EXPECT_EQ(Bytes(dest.begin() + 27, dest.end()), Bytes(3, 0x77)) << "nothing past the last row";
  // Source and destination may be the same buffer, and the result must equal that of the separate
  // copy.
  Bytes inPlace = source;
  EXPECT_TRUE(UTIL_RgbRowsToBlackWhite(inPlace.data(), inPlace.data(), 3, 3));
  EXPECT_EQ(inPlace, expected);
  EXPECT_FALSE(UTIL_RgbRowsToBlackWhite(nullptr, dest.data(), 3, 3));
  EXPECT_FALSE(UTIL_RgbRowsToBlackWhite(source.data(), nullptr, 3, 3));
}

TEST(UtilRender, ReallocZeroedCopiesTheSmallerSizeAndKeepsTheOldBlockOnFailure) {
  // Counted before the first allocation, so the later checks measure only this test's blocks and a
  // leaked or doubly kept one shows up as a difference.
  const std::size_t blocks = pt::LiveHeapBlockCount();
  auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, 4));
  ASSERT_NE(block, nullptr);
  for (BYTE i = 0; i < 4; ++i) block[i] = static_cast<BYTE>(i + 1);

  auto* grown = static_cast<BYTE*>(UTIL_ReallocZeroed(block, 4, 8));
  ASSERT_NE(grown, nullptr);
  EXPECT_EQ(Bytes(grown, grown + 8), (Bytes{1, 2, 3, 4, 0, 0, 0, 0}));
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks + 1) << "the old block is freed";

  // On failure the result is null and the old block stays valid and owned by the caller.
  // Overwriting the only pointer to it with the result would lose it.
  pt::FailNthCall("GlobalAlloc", 1);
  EXPECT_EQ(UTIL_ReallocZeroed(grown, 8, 16), nullptr);
  pt::ClearFailures();
  EXPECT_EQ(Bytes(grown, grown + 8), (Bytes{1, 2, 3, 4, 0, 0, 0, 0})) << "the old block is kept";
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks + 1);

  // Shrinking also moves to a new block and frees the old one, so "grown" must not be used after
  // this line.
  auto* shrunk = static_cast<BYTE*>(UTIL_ReallocZeroed(grown, 8, 2));
  ASSERT_NE(shrunk, nullptr);
  EXPECT_EQ(Bytes(shrunk, shrunk + 2), (Bytes{1, 2}));
  GlobalFree(shrunk);
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocks);
}

TEST(UtilRender, SetUnitSystemTakesOnlyInchOrMetric) {
  UTIL_ResetProcessCaches();
  pt::ClearLocaleValues();
  // A metric country is set first, so the later answer in inches can only come from the setter.
  pt::SetLocaleValue(0x0409, LOCALE_ICOUNTRY, u"49");
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), UTIL_UNITS_METRIC);
  EXPECT_EQ(UTIL_SetUnitSystem(UTIL_UNITS_INCH), 1);
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), UTIL_UNITS_INCH) << "the kept answer is replaced";
  // Refused values return 0 and leave the kept answer at inches rather than clearing it.
  for (WORD bad : {0, 3, 0xFFFF}) {
    EXPECT_EQ(UTIL_SetUnitSystem(bad), 0);
    EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), UTIL_UNITS_INCH);
  }
  EXPECT_EQ(UTIL_SetUnitSystem(UTIL_UNITS_METRIC), 1);
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), UTIL_UNITS_METRIC);
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(FALSE), UTIL_UNITS_METRIC) << "flag 0 still answers metric at once";
  // This test has no fixture, so it cleans up itself; otherwise the unit system it set would
  // remain the answer for the rest of the process.
  pt::ClearLocaleValues();
  UTIL_ResetProcessCaches();
}

}  // namespace
