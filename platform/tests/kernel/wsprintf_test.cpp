// wsprintfW / wvsprintfW with Windows' rules, and the narrow forms.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <cstdarg>
#include <string>

namespace {

using Wide = std::basic_string<WCHAR>;

// Formats the same arguments through wsprintfW and wvsprintfW and demands equal text and equal
// counts. This function turns its arguments into the va_list the second call needs, and
// EXPECT_FORMAT runs both paths for each row of the table. The other tests cover the output limit
// and the narrow form, whose result depends on the ANSI code page.
int ThroughVaList(LPWSTR out, LPCWSTR fmt, ...) {
  va_list args;
  va_start(args, fmt);
  const int n = wvsprintfW(out, fmt, args);
  va_end(args);
  return n;
}

// Each case formats through both entry points, which must agree.
#define EXPECT_FORMAT(expected, fmt, ...)                    \
  do {                                                       \
    WCHAR direct[1100], viaList[1100];                       \
    const int n1 = wsprintfW(direct, fmt, __VA_ARGS__);      \
    const int n2 = ThroughVaList(viaList, fmt, __VA_ARGS__); \
    EXPECT_EQ(Wide(direct), Wide(expected)) << #fmt;         \
    EXPECT_EQ(n1, static_cast<int>(Wide(expected).size()));  \
    EXPECT_EQ(Wide(viaList), Wide(direct));                  \
    EXPECT_EQ(n2, n1);                                       \
  } while (0)

TEST(Wsprintf, WindowsFormatTable) {
  // The l prefix means 32 bits here, whatever the size of the compiler's long: -42 read as
  // unsigned is 4294967296 - 42 = 4294967254, or ffffffd6.
  const LONG negative = -42;
  EXPECT_FORMAT(u"[printer]", u"[%s]", u"printer");
  // In a wide format %S takes the other width, a narrow string, just as %hs does.
  EXPECT_FORMAT(u"[narrow]", u"[%S]", "narrow");
  EXPECT_FORMAT(u"[narrow]", u"[%hs]", "narrow");
  EXPECT_FORMAT(u"[wide]", u"[%ls]", u"wide");
  EXPECT_FORMAT(u"00ABCDEF", u"%08X", 0xABCDEFu);
  EXPECT_FORMAT(u"0000beef", u"%08x", 0xBEEFu);
  EXPECT_FORMAT(u"[7    ]", u"[%-5d]", 7);
  EXPECT_FORMAT(u"[    7]", u"[%5d]", 7);
  EXPECT_FORMAT(u"-42", u"%ld", negative);
  EXPECT_FORMAT(u"4294967254", u"%lu", negative);
  EXPECT_FORMAT(u"ffffffd6", u"%lx", negative);
  // The sign counts towards the width: five places hold the minus, two zeros and 42.
  EXPECT_FORMAT(u"-0042", u"%05d", -42);
  EXPECT_FORMAT(u"x=Q", u"x=%c", u'Q');
  EXPECT_FORMAT(u"x=q", u"x=%C", 'q');
  EXPECT_FORMAT(u"100%", u"%d%%", 100);
  EXPECT_FORMAT(u"0x1f", u"%#x", 31);
  // %I64d takes a 64-bit argument; this value would not fit in 32 bits.
  EXPECT_FORMAT(u"-9000000000", u"%I64d", static_cast<LONGLONG>(-9000000000LL));
  EXPECT_FORMAT(u"abc", u"%.3s", u"abcdef");
  EXPECT_FORMAT(u"(null)", u"%s", static_cast<LPCWSTR>(nullptr));
  EXPECT_FORMAT(u"P[0000abcd] T[00000010]", u"P[%08x] T[%08x]", 0xABCDu, 16u);
  // The last argument, 10, goes to %c and becomes the closing newline.
  EXPECT_FORMAT(u"WINNT-5.0,RPL2DRV-2.6.6.0\n", u"%s%x.%x,%s%d.%d.%d.%d%c", u"WINNT-", 5, 0, u"RPL2DRV-", 2,
                6, 6, 0, 10);
}

TEST(Wsprintf, OutputStopsAt1024Characters) {
  const Wide long2000(2000, u'x');
  WCHAR out[2100];
  // Marks the whole buffer, so that a write past the limit shows as a missing '#'.
  for (WCHAR& c : out) c = u'#';
  EXPECT_EQ(wsprintfW(out, u"%s", long2000.c_str()), 1023);
  EXPECT_EQ(out[1023], 0) << "1,023 characters and the terminator";
  EXPECT_EQ(out[1024], u'#') << "nothing written beyond 1,024";
  EXPECT_EQ(ThroughVaList(out, u"%s", long2000.c_str()), 1023);
  const Wide longFormat(2000, u'y');
  // Literal text in the format is held to the same limit as inserted text.
  EXPECT_EQ(wsprintfW(out, longFormat.c_str(), 0), 1023);
}

TEST(Wsprintf, NarrowFormsUseTheAnsiPage) {
  char out[64];
  // The count is in bytes: 4 + 1 + 4 + 1 + 2 + 1 + 1 = 14, with the accented letter a single byte.
  // In the narrow form %S takes a wide string.
  EXPECT_EQ(wsprintfA(out, "%s|%S|%d|%c", "ansi", u"caf\u00E9", -1, 'z'), 14);
  EXPECT_EQ(std::string(out), "ansi|caf\xE9|-1|z");
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  WCHAR wide[16];
  // In code page 932 these two bytes are one character, so the wide result is one unit long.
  wsprintfW(wide, u"%S", "\x88\xF3");
  EXPECT_EQ(Wide(wide), u"\u5370");
  // There is no fixture to do this, so a fatal check added above would leave 932 set for later
  // tests.
  platform::testing::SetAnsiCodePage(1252);
}

}  // namespace
