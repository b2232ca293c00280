// The locale's unit system, region class and flag, kept after their first
// answer; and the resource strings and shared folders.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <shlobj.h>

#include <string>

#include "resource_file.h"
#include "utilities.h"
#include "wide_text.h"

namespace pt = platform::testing;

namespace {

using wide_text::W;
using wide_text::WText;

// Cuts each character down to one byte, which is enough for the digits of a country code in a
// failure message but not for general text.
std::string Narrow(const char16_t* text) {
  const std::u16string wide(text);
  return std::string(wide.begin(), wide.end());
}

class UtilLocale : public ::testing::Test {
 protected:
  // The answers are kept for the whole process. Clearing them on both sides of a test stops it
  // from seeing an earlier test's country or leaving its own behind.
  void SetUp() override { UTIL_ResetProcessCaches(); }
  void TearDown() override {
    pt::ClearLocaleValues();
    UTIL_ResetProcessCaches();
  }
  // The user's country; empty makes the locale unreadable. The kept answers
  // are forgotten.
  static void SetCountry(const char16_t* country) {
    pt::ClearLocaleValues();
    pt::SetLocaleValue(0x0409, LOCALE_ICOUNTRY, country);
    UTIL_ResetProcessCaches();
  }
};

TEST_F(UtilLocale, UnitSystemByCountry) {
  struct Case {
    const char16_t* country;
    WORD units;
  };
  // The codes sit on the edges of the ranges: 499 and 600 are metric, while 500, 592, 594 and 599
  // give inches with 593 left out between them. In the fifties 55 is the exception. An unreadable
  // country counts as metric.
  const Case cases[] = {
      {u"1", 1},   {u"2", 1},   {u"50", 1},  {u"52", 1},  {u"54", 1},  {u"55", 2},
      {u"56", 1},  {u"59", 1},  {u"60", 2},  {u"499", 2}, {u"500", 1}, {u"592", 1},
      {u"593", 2}, {u"594", 1}, {u"599", 1}, {u"600", 2}, {u"44", 2},  {u"", 2},
  };
  for (const Case& c : cases) {
    SetCountry(c.country);
    EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), c.units) << "country '" << Narrow(c.country) << "'";
  }
  SetCountry(u"1");
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(FALSE), 2) << "flag 0 answers metric, even in the United States";
  // The metric answer given for flag 0 just before was not kept, or this call would repeat it.
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), 1);
  pt::SetLocaleValue(0x0409, LOCALE_ICOUNTRY, u"44");
  EXPECT_EQ(UTIL_GetLocaleUnitSystem(TRUE), 1) << "the first answer is kept";
}

TEST_F(UtilLocale, RegionClassAndFlag) {
  struct Case {
    const char16_t* country;
    BYTE regionClass;  // without the flag
    BYTE folded;       // with it
    BYTE flag;
  };
  // The flag folds class 3 into 0 and class 2 into 1, and leaves 4, 1 and 0 as they are. The
  // region flag is 1 only for 86 and 852 here, and an unreadable country gives 254 for all three.
  const Case cases[] = {
      {u"1", 4, 4, 0},   {u"2", 4, 4, 0},   {u"49", 0, 0, 0},     {u"420", 0, 0, 0}, {u"55", 3, 0, 0},
      {u"593", 3, 0, 0}, {u"82", 2, 1, 0},  {u"886", 2, 1, 0},    {u"86", 2, 1, 1},  {u"852", 2, 1, 1},
      {u"81", 1, 1, 0},  {u"999", 0, 0, 0}, {u"", 254, 254, 254},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("country '" + Narrow(c.country) + "'");
    SetCountry(c.country);
    EXPECT_EQ(UTIL_GetRegionClass(FALSE), c.regionClass);
    // Needed between the two calls, because the second would otherwise return the class kept by
    // the first, whatever its flag.
    UTIL_ResetProcessCaches();
    EXPECT_EQ(UTIL_GetRegionClass(TRUE), c.folded);
    EXPECT_EQ(UTIL_GetRegionFlag(), c.flag);
  }
  SetCountry(u"86");
  // The order is reversed here: asked with the flag first, 86 gives 1, and the later call without
  // it gets 1 too instead of 2. Whoever asks first decides the answer for the process.
  EXPECT_EQ(UTIL_GetRegionClass(TRUE), 1);
  EXPECT_EQ(UTIL_GetRegionClass(FALSE), 1) << "the first answer, flag applied, is kept";
  EXPECT_EQ(UTIL_GetRegionFlag(), 1);
  pt::SetLocaleValue(0x0409, LOCALE_ICOUNTRY, u"1");
  EXPECT_EQ(UTIL_GetRegionFlag(), 1);
}

class UtilResources : public ::testing::Test {
 protected:
  // The shared folder test makes a call fail on purpose; clearing this keeps the failure from
  // reaching a later test.
  void TearDown() override { pt::ClearFailures(); }
};

TEST_F(UtilResources, CustomPaperNamesAndLanguage) {
  WCHAR name[40] = {};
  DWORD language = 0;
  {
    kest_test::ScopedResourceFile resources(u"kestlang1041.xrs");
    ASSERT_TRUE(PAPER_GetCustomPaperName(0, name));
    EXPECT_EQ(WText(name), W(u"Custom1")) << "the stored number gives way to the slot's";
    // Slots count from 0 and names from 1, so slot 19 is "Custom20".
    ASSERT_TRUE(PAPER_GetCustomPaperName(19, name));
    EXPECT_EQ(WText(name), W(u"Custom20"));
    ASSERT_TRUE(UTIL_GetUiLanguageId(&language));
    EXPECT_EQ(language, 1041u);
  }
  {
    kest_test::ScopedResourceFile resources(u"kestres.xrs");
    ASSERT_TRUE(PAPER_GetCustomPaperName(4, name));
    EXPECT_EQ(WText(name), W(u"Custom Paper5"));
    ASSERT_TRUE(UTIL_GetUiLanguageId(&language));
    EXPECT_EQ(language, 1033u);
  }
  {
    kest_test::ScopedResourceFile resources(nullptr);
    // Without a resource file the paper name has a built-in fallback, but the language has none
    // and its query fails.
    ASSERT_TRUE(PAPER_GetCustomPaperName(0, name));
    EXPECT_EQ(WText(name), W(u"Custom1"));
    EXPECT_FALSE(UTIL_GetUiLanguageId(&language));
  }
}

TEST_F(UtilResources, SharedFolders) {
  kest_test::ScopedResourceFile resources(u"kestlang1041.xrs");
  WCHAR documents[MAX_PATH] = {};
  ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents), S_OK);
  const WText base = WText(documents) + W(u"\\Kest");
  const WText expected[] = {base, base + W(u"\\F"), base + W(u"\\J"), base + W(u"\\E")};
  WCHAR path[MAX_PATH + 1] = {};
  for (INT kind = 0; kind < 4; ++kind) {
    ASSERT_TRUE(UTIL_GetSharedFolder(kind, path, MAX_PATH + 1)) << kind;
    EXPECT_EQ(WText(path), expected[kind]);
  }
  EXPECT_FALSE(UTIL_GetSharedFolder(4, path, MAX_PATH + 1));
  EXPECT_FALSE(UTIL_GetSharedFolder(-1, path, MAX_PATH + 1));
  // The length without the terminator. A capacity of exactly that many characters is refused, and
  // one more is enough.
  const INT exact = static_cast<INT>(expected[1].size());
  EXPECT_FALSE(UTIL_GetSharedFolder(1, path, exact)) << "the result must be shorter than the capacity";
  EXPECT_TRUE(UTIL_GetSharedFolder(1, path, exact + 1));

  // The default folder is the one of kind 1 with a backslash added. It is returned in a block that
  // the caller frees.
  LPWSTR folder = UTIL_GetDefaultFolder();
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(WText(folder), expected[1] + W(u"\\"));
  UTIL_FreeIfSet(folder);

  pt::FailNthCall("SHGetFolderPathW", 1);
  ASSERT_TRUE(UTIL_GetSharedFolder(2, path, MAX_PATH + 1));
  EXPECT_EQ(WText(path), W(u"C:\\Kest\\J")) << "without the documents folder: drive C:";

  // An append that would pass 260 characters fails and leaves the path.
  WText longPath(257, TEXT('p'));
  WCHAR buffer[MAX_PATH + 1] = {};
  // The copy brings no terminator; the zeroed buffer supplies it.
  std::copy(longPath.begin(), longPath.end(), buffer);
  EXPECT_FALSE(UTIL_AppendResourcePath(buffer, UTIL_IDS_SHARED_FOLDER));
  EXPECT_EQ(WText(buffer), longPath);
  // Shortens the path to 256 characters. The two that are appended then give 258, which stays
  // within the limit.
  buffer[256] = 0;
  EXPECT_TRUE(UTIL_AppendResourcePath(buffer, UTIL_IDS_SHARED_FORMS));
  EXPECT_EQ(WText(buffer).size(), 258u);
}

}  // namespace
