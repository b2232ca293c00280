// The lstr* functions, case mapping and CompareString ordering.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <string>

namespace {

using Wide = std::basic_string<WCHAR>;

TEST(WideStrings, CopyConcatenateAndMeasure) {
  WCHAR buf[16];
  EXPECT_EQ(lstrcpyW(buf, u"print"), buf);
  EXPECT_EQ(lstrcatW(buf, u"er"), buf);
  EXPECT_EQ(Wide(buf), u"printer");
  EXPECT_EQ(lstrlenW(buf), 7);
  EXPECT_EQ(lstrlenW(nullptr), 0);

  // lstrcpyn copies at most n - 1 characters and always terminates.
  struct Case {
    int max;
    Wide expected;
  };
  for (const Case& c : {Case{1, u""}, Case{4, u"pri"}, Case{8, u"printer"}, Case{16, u"printer"}}) {
    WCHAR out[16];
    for (WCHAR& w : out) w = u'#';
    EXPECT_EQ(lstrcpynW(out, u"printer", c.max), out);
    EXPECT_EQ(Wide(out), c.expected) << c.max;
  }
  WCHAR untouched[2] = {u'#', 0};
  lstrcpynW(untouched, u"x", 0);
  EXPECT_EQ(untouched[0], u'#');
  EXPECT_EQ(lstrcpyW(nullptr, u"x"), nullptr);
}

TEST(WideStrings, ComparisonSortsLikeWindows) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    int sensitive;    // sign of lstrcmpW
    int insensitive;  // sign of lstrcmpiW
  };
  const Case cases[] = {
      {u"abc", u"abc", 0, 0},    {u"abc", u"ABC", -1, 0},    // lower case first, equal without case
      {u"a", u"B", -1, -1},                                  // letters alphabetically, not by code unit
      {u"{", u"a", -1, -1},                                  // symbols before letters
      {u"9", u"a", -1, -1},                                  // digits before letters
      {u"ab", u"abc", -1, -1},   {u"\u00E9", u"f", -1, -1},  // an accented e sorts with e
      {u"e", u"\u00E9", -1, -1}, {u"\u00C9", u"\u00E9", 1, 0},
  };
  auto sign = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
  for (const Case& c : cases) {
    const Wide a(c.a), b(c.b);
    EXPECT_EQ(sign(lstrcmpW(c.a, c.b)), c.sensitive) << std::string(a.begin(), a.end());
    EXPECT_EQ(sign(lstrcmpW(c.b, c.a)), -c.sensitive);
    EXPECT_EQ(sign(lstrcmpiW(c.a, c.b)), c.insensitive);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, c.a, -1, c.b, -1), CSTR_EQUAL + c.sensitive);
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, c.a, -1, c.b, -1),
              CSTR_EQUAL + c.insensitive);
  }
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, u"PrinterX", 7, u"printer", -1), CSTR_EQUAL)
      << "counted lengths";
  EXPECT_EQ(lstrcmpiA("Kest", "KEST"), 0);
  EXPECT_LT(lstrcmpA("a", "B"), 0);
}

TEST(WideStrings, CaseMapping) {
  WCHAR text[] = u"Kest \u00E9\u00FF\u0101\u03B1\u0436 \uFF41!";
  CharUpperW(text);
  EXPECT_EQ(Wide(text), u"KEST \u00C9\u0178\u0100\u0391\u0416 \uFF21!");
  CharLowerW(text);
  EXPECT_EQ(Wide(text), u"kest \u00E9\u00FF\u0101\u03B1\u0436 \uFF41!");
  WCHAR part[] = u"abcd";
  EXPECT_EQ(CharUpperBuffW(part, 2), 2u);
  EXPECT_EQ(Wide(part), u"ABcd");
  // A character in the low word of the pointer is mapped and returned the same way.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(CharUpperW(reinterpret_cast<LPWSTR>(static_cast<ULONG_PTR>(u'q')))),
            static_cast<ULONG_PTR>(u'Q'));
  char narrow[] = "caf\xE9";  // 1252
  CharUpperA(narrow);
  EXPECT_EQ(std::string(narrow), "CAF\xC9");
}

}  // namespace
