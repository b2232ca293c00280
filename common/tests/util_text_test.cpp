// Numbers, the message formatter, code-page and UTF-8 conversions and the text
// transform.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>
#include <vector>

#include "utilities.h"
#include "wide_text.h"

namespace pt = platform::testing;

namespace {

using wide_text::W;
using wide_text::WText;

// The whole text must be decimal digits, or hex digits behind 0x or 0X; a sign, a space or a bare
// prefix is refused. Values too large wrap at 32 bits instead of failing: 4294967296 gives 0 and
// 0x100000001 gives 1.
TEST(UtilNumbers, ParseNumber) {
  struct Case {
    const char16_t* text;
    BOOL ok;
    DWORD value;
  };
  const Case cases[] = {
      {u"0x1F", TRUE, 31},       {u"0X1f", TRUE, 31}, {u"007", TRUE, 7}, {u"4294967295", TRUE, 0xFFFFFFFF},
      {u"4294967296", TRUE, 0},  {u"0x", FALSE, 0},   {u"0X", FALSE, 0}, {u"12a", FALSE, 0},
      {u"", FALSE, 0},           {u"-1", FALSE, 0},   {u" 1", FALSE, 0}, {u"0xG", FALSE, 0},
      {u"0x100000001", TRUE, 1}, {u"1F", FALSE, 0},
  };
  for (const Case& c : cases) {
    DWORD value = 12345;
    EXPECT_EQ(UTIL_ParseNumber(reinterpret_cast<LPCWSTR>(c.text), &value), c.ok);
    EXPECT_EQ(value, c.ok ? c.value : 12345u) << "a refused text leaves the value";
  }
  DWORD value = 0;
  EXPECT_FALSE(UTIL_ParseNumber(nullptr, &value));
}

// The factor is 2.54, as between tenths of a millimetre and hundredths of an inch. Results round
// to the nearest whole number, alike on both sides of zero: 2 / 2.54 = 0.79 gives 1, 1 / 2.54 =
// 0.39 gives 0, and -1 * 2.54 gives -3.
TEST(UtilNumbers, UnitsAndHundredths) {
  struct Case {
    INT in;
    INT inch;  // UTIL_MmToInch(in)
    INT mm;    // UTIL_InchToMm(in)
  };
  const Case cases[] = {
      {254, 100, 645}, {-254, -100, -645}, {2, 1, 5}, {1, 0, 3},
      {100, 39, 254},  {-1, 0, -3},        {0, 0, 0}, {2970, 1169, 7544},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTIL_MmToInch(c.in), c.inch) << c.in;
    EXPECT_EQ(UTIL_InchToMm(c.in), c.mm) << c.in;
  }
  WORD whole = 0, decimals = 0;
  UTIL_SplitHundredths(FALSE, 1234, &whole, &decimals);
  EXPECT_EQ(whole, 12);
  EXPECT_EQ(decimals, 34);
  // With TRUE only one decimal digit is delivered, so 1234 gives 3 where FALSE gave 34.
  UTIL_SplitHundredths(TRUE, 1234, &whole, &decimals);
  EXPECT_EQ(decimals, 3);
  // 65641 keeps only its low 16 bits, 105, hence 1; the full value would give 656.
  UTIL_SplitHundredths(FALSE, 0x10000 + 105, &whole, &decimals);
  EXPECT_EQ(whole, 1) << "the value is taken as 16 bits";
  // The comparison is unsigned: read as signed, 0xFFFFFFFF would be -1 and less than 1.
  EXPECT_TRUE(UTIL_IsNotLess(0xFFFFFFFF, 1));
  EXPECT_FALSE(UTIL_IsNotLess(1, 2));
}

// Formats with a text and a number argument wherever the template puts them.
WText Format(INT size, const char16_t* tmpl, LPCWSTR a, INT n, LPCWSTR b = nullptr) {
  WCHAR out[256];
  // The fill makes a missing terminator show: the text would run on and its length would differ
  // from the returned one.
  std::memset(out, 0x55, sizeof out);
  const INT length = UTIL_FormatMessage(out, size, reinterpret_cast<LPCWSTR>(tmpl), a, n, b);
  const WText text(out);
  EXPECT_EQ(static_cast<INT>(text.size()), length) << "the answer is the result's length";
  return text;
}

// A size of 0 means no bound. Plain placeholders take the arguments in turn, numbered ones name
// their argument by position, and the answer is the length without the terminator.
TEST(UtilFormat, PlaceholdersLiteralsAndBounds) {
  WCHAR out[64] = {};
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%1s %2d"), TEXT("A"), 5), 3);
  EXPECT_EQ(WText(out), W(u"A 5"));
  // The capital form uses up its argument without printing it, so "A" is passed over and %s gets
  // "B". %D below skips the 2 in the same way.
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%S%s"), TEXT("A"), TEXT("B")), 1);
  EXPECT_EQ(WText(out), W(u"B"));
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("100%%")), 4);
  EXPECT_EQ(WText(out), W(u"100%"));
  // %2s takes "x" and %1d takes -7; the second minus sign belongs to the number.
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%2s-%1d"), -7, TEXT("x")), 4);
  EXPECT_EQ(WText(out), W(u"x--7")) << "numbered arguments in their own order";
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%d%D%d"), 1, 2, 3), 2);
  EXPECT_EQ(WText(out), W(u"13"));
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%3s|%x|50%"), 0), 10);
  EXPECT_EQ(WText(out), W(u"%3s|%x|50%"))
      << "an index without an argument and stray percents stand as written";
  // %1s has already fixed argument 1 as text, so the conflicting %1d stays as written: one
  // character plus three make 4.
  EXPECT_EQ(UTIL_FormatMessage(out, 0, TEXT("%1s%1d"), TEXT("t"), 0), 4);
  EXPECT_EQ(WText(out), W(u"t%1d")) << "a text argument is never printed as a number";

  // A bounded output skips a part that does not fit but keeps later ones that do.
  EXPECT_EQ(Format(8, u"ab%1s%2d", TEXT("long text"), 42), W(u"ab42"));
  // Four characters and the terminator fill the size of 5 exactly.
  EXPECT_EQ(Format(5, u"ab%1s%2d", TEXT("long text"), 42), W(u"ab42"));
  // After "ab" there is room for one more character, but the number is dropped whole and not cut
  // to "4".
  EXPECT_EQ(Format(4, u"ab%1s%2d", TEXT("long text"), 42), W(u"ab"));
  EXPECT_EQ(Format(1, u"ab", nullptr, 0), W(u""));
}

// The template has eleven placeholders and ten literals between them, 21 parts in all, one more
// than the parser delivers.
TEST(UtilFormat, TwentyPartsAtMost) {
  // "%d" and ten "x%d": placeholders are taken while fewer than 19 parts
  // exist, so the tenth placeholder is part 19 and the rest one literal part.
  std::u16string tmpl = u"%d";
  for (int i = 0; i < 10; ++i) tmpl += u"x%d";
  UtilTemplatePart parts[UTIL_TEMPLATE_PARTS];
  WCHAR literals[64];
  INT placeholders = 0;
  EXPECT_EQ(UTIL_ParseTemplate(reinterpret_cast<LPCWSTR>(tmpl.c_str()), parts, literals, &placeholders), 20);
  EXPECT_EQ(placeholders, 10);
  EXPECT_EQ(parts[19].bKind, UTIL_PART_LITERAL);
  // All literal texts share one buffer and a part is a start and a length in it, so the length is
  // needed to read one.
  EXPECT_EQ(WText(literals + parts[19].nStart, parts[19].nLength), W(u"x%d"));
  WCHAR out[64] = {};
  // Ten numbers are enough: the eleventh %d is literal text and reads no argument.
  UTIL_FormatMessage(out, 0, reinterpret_cast<LPCWSTR>(tmpl.c_str()), 1, 2, 3, 4, 5, 6, 7, 8, 9, 10);
  EXPECT_EQ(WText(out), W(u"1x2x3x4x5x6x7x8x9x10x%d"));
  // A literal pair of percent signs joins the literal before it.
  EXPECT_EQ(UTIL_ParseTemplate(TEXT("a%%b%s"), parts, literals, &placeholders), 2);
  EXPECT_EQ(WText(literals + parts[0].nStart, parts[0].nLength), W(u"a%b"));
}

// "a" takes one byte, the surrogate pair four and the terminator one, which makes the 6. A null
// buffer with size 0 asks for that size.
TEST(UtilCodePages, Utf8SizesCountWholeCharacters) {
  const WCHAR text[] = {TEXT('a'), 0xD83D, 0xDE00, 0};  // "a" and U+1F600
  EXPECT_EQ(UTIL_WideToUtf8(text, nullptr, 0), 6);
  char out[8];
  std::memset(out, 0x55, sizeof out);
  ASSERT_EQ(UTIL_WideToUtf8(text, out, 6), 6);
  EXPECT_EQ(std::string(out, 6), std::string("a\xF0\x9F\x98\x80\0", 6));
  EXPECT_EQ(out[6], 0x55) << "nothing written past the size";
  // Five bytes would hold the text but not its terminator, and that is refused as well.
  EXPECT_EQ(UTIL_WideToUtf8(text, out, 5), 0) << "too small: nothing cut";
  // A null buffer is accepted only together with size 0.
  EXPECT_EQ(UTIL_WideToUtf8(text, nullptr, 6), 0);
  EXPECT_EQ(UTIL_WideToUtf8(text, out, -1), 0);
  INT size = 0;
  LPSTR utf8 = UTIL_WideToUtf8Alloc(text, &size);
  ASSERT_NE(utf8, nullptr);
  // The allocating form reports the length without the terminator, 5, though the block itself has
  // 6 bytes.
  EXPECT_EQ(size, 5);
  EXPECT_EQ(utf8[5], 0);
  EXPECT_EQ(UTIL_GetBufferSize(utf8), 6u);
  UTIL_FreeIfSet(utf8);

  // The single byte E9 becomes the two bytes C3 A9, so four characters give 5 bytes.
  utf8 = UTIL_AnsiToUtf8Alloc("caf\xE9", &size);
  ASSERT_NE(utf8, nullptr);
  EXPECT_EQ(std::string(utf8), "caf\xC3\xA9");
  EXPECT_EQ(size, 5);
  UTIL_FreeIfSet(utf8);
}

TEST(UtilCodePages, CodePagesAndLeadBytes) {
  EXPECT_EQ(UTIL_ResolveCodePage(0), GetACP());
  EXPECT_EQ(UTIL_ResolveCodePage(CP_UTF8), static_cast<UINT>(CP_UTF8));
  EXPECT_EQ(UTIL_ResolveCodePage(932), 932u);
  EXPECT_EQ(UTIL_ResolveCodePage(12345), GetACP()) << "an unknown page is the ANSI page";

  // Hiragana A (82 A0 in 932) then "b": two characters in three bytes.
  const char sjis[] =
      "\x82\xA0"
      "b";
  // 82 is a lead byte in code page 932 and joins A0. Unlike the UTF-8 size above, this count
  // leaves the terminator out, so the buffer must have one character more than the answer.
  EXPECT_EQ(UTIL_CodePageToWide(932, nullptr, sjis, 0), 2);
  WCHAR wide[4];
  std::memset(wide, 0x55, sizeof wide);
  EXPECT_EQ(UTIL_CodePageToWide(932, wide, sjis, 2), 0) << "no room for the terminator";
  ASSERT_EQ(UTIL_CodePageToWide(932, wide, sjis, 3), 2);
  EXPECT_EQ(wide[0], 0x3042);
  EXPECT_EQ(wide[1], TEXT('b'));
  EXPECT_EQ(wide[2], 0);
  EXPECT_EQ(UTIL_CodePageToWide(1252, nullptr, sjis, 0), 3) << "no lead bytes in 1252";
  INT count = 0;
  LPWSTR alloc = UTIL_CodePageToWideAlloc(932, sjis, &count);
  ASSERT_NE(alloc, nullptr);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(WText(alloc), WText(wide));

  // In this direction the terminator is counted: two bytes, one byte and the zero make 4.
  EXPECT_EQ(UTIL_WideToCodePage(932, alloc, nullptr, 0), 4);
  char bytes[8] = {};
  ASSERT_EQ(UTIL_WideToCodePage(932, alloc, bytes, 4), 4);
  EXPECT_EQ(std::string(bytes), std::string(sjis));
  LPSTR back = UTIL_WideToCodePageAlloc(932, alloc);
  EXPECT_EQ(std::string(back), std::string(sjis));
  UTIL_FreeIfSet(back);
  UTIL_FreeIfSet(alloc);

  LPSTR ansi = nullptr;
  INT length = 0;
  // This pair also counts differently by direction: 3 bytes without the terminator here, 4
  // characters with it on the way back.
  ASSERT_TRUE(UTIL_WideToBytesAlloc(TEXT("abc"), &ansi, &length, 0));
  EXPECT_EQ(length, 3);
  LPWSTR again = nullptr;
  ASSERT_TRUE(UTIL_BytesToWideAlloc(ansi, &again, &length, 0));
  EXPECT_EQ(length, 4) << "characters with the terminator";
  EXPECT_EQ(WText(again), W(u"abc"));
  UTIL_FreeIfSet(ansi);
  UTIL_FreeIfSet(again);
}

// Each plain text must survive a round trip. Both directions allocate their result, and the caller
// frees it with UTIL_FreeIfSet.
TEST(UtilTransform, EncodesAndDecodesBack) {
  pt::ResetFileSystem();
  for (const char16_t* plain : {u"a", u"secret", u"Fax 0123-456", u"caf\u00e9 and more text"}) {
    LPWSTR encoded = nullptr;
    ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, reinterpret_cast<LPCWSTR>(plain), &encoded));
    const WText code(encoded);
    EXPECT_NE(code, W(plain));
    EXPECT_EQ(code.size() % 4, 0u) << "Base64 text";
    LPWSTR decoded = nullptr;
    ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, encoded, &decoded));
    EXPECT_EQ(WText(decoded), W(plain));
    UTIL_FreeIfSet(encoded);
    UTIL_FreeIfSet(decoded);
  }
  // Starts as a non-null pointer to show that a refused call sets the output to null; a caller
  // that frees it afterwards would otherwise free a stray address.
  LPWSTR out = reinterpret_cast<LPWSTR>(1);
  EXPECT_FALSE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, TEXT(""), &out));
  EXPECT_EQ(out, nullptr);
  EXPECT_FALSE(CODEC_TransformText(CODEC_TRANSFORM_DECODE, nullptr, &out));
  EXPECT_EQ(UTIL_Base64Size(0), 1);
  // Four bytes need two Base64 groups of four characters, and the terminator makes 9; for 0 bytes
  // only the terminator is left.
  EXPECT_EQ(UTIL_Base64Size(4), 9);
  // A negative length comes back as a negative number, so callers must test the sign before
  // allocating by it.
  EXPECT_EQ(UTIL_Base64Size(-1), -10);
}

}  // namespace
