// Item defaults: the stored default option, defaults without a value or
// without a default option, and the adjustments by locale, capability and the
// resource file's language.
#include <shlobj.h>

#include <cstring>
#include <string>

#include "../../tests/resource_file.h"
#include "ddd_test_support.h"
#include "model_queries.h"
#include "utilities.h"

using namespace ddd_test;

namespace {

// Turns each default into one short text, its value or its mapped status, so that a test compares
// a single string. The locale values are cleared after each test because a country left behind
// would change the adjusted defaults of the next one.
class DddDefaults : public DddTest {
 protected:
  void SetUp() override {
    DddTest::SetUp();
    UTIL_ResetProcessCaches();
  }
  void TearDown() override {
    pt::ClearLocaleValues();
    UTIL_ResetProcessCaches();
    DddTest::TearDown();
  }
  // The user's country; an empty text makes the locale unreadable.
  static void SetCountry(const char16_t* country) {
    pt::ClearLocaleValues();
    pt::SetLocaleValue(0x0409, LOCALE_ICOUNTRY, country);
    // The caches are dropped after the locale changes, so that nothing worked out under the
    // previous country answers the next query.
    UTIL_ResetProcessCaches();
  }
  // The default as a number, or the mapped status when there is none.
  static std::string DefaultOf(ModelContext* context, WORD setting) {
    ULONG_PTR value = 0;
    // 99 is no mapped status, so a failure that leaves the status unwritten shows up as "status
    // 99".
    WORD type = 0, status = 99;
    if (!DDD_GetDefaultValue(context, setting, &value, &type, &status))
      return "status " + std::to_string(status);
    if (type == DDD_VALUE_TEXT) {
      // The text is copied before its buffer is released. The narrowing below keeps one byte per
      // character, which suits the ASCII paths expected here.
      const WText text(reinterpret_cast<LPCWSTR>(value));
      DDD_FreeDefaultValue(value, type);
      return std::string(text.begin(), text.end());
    }
    return std::to_string(value);
  }
};

TEST_F(DddDefaults, StoredDefaultsAndTheirAbsence) {
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  SetCountry(u"1");
  // Country 1 gives Letter only on a model with capability bit 22; this model keeps its stored 9.
  EXPECT_EQ(DefaultOf(db.context, 8), "9") << "A4, the first option";
  EXPECT_EQ(DefaultOf(db.context, 270), "1") << "the second option";
  EXPECT_EQ(DefaultOf(db.context, 4097), "1") << "a printer feature";
  EXPECT_EQ(DefaultOf(db.context, 30), "status 1") << "default option 0";
  EXPECT_EQ(DefaultOf(db.context, 32), "status 1") << "a default beyond the options";
  EXPECT_EQ(DefaultOf(db.context, DDD_ITEM_PAPER), "status 1") << "only features have defaults";
  EXPECT_EQ(DefaultOf(db.context, 9999), "status 2") << "no such feature";
  EXPECT_EQ(DefaultOf(db.context, 31), "status 2") << "a stored default without a value";

  // Starting from a non-null pointer proves that the call itself writes the null. The database
  // level counts a default without a value as success, while the context level reports it as not
  // found.
  LPVOID block = reinterpret_cast<LPVOID>(1);
  WORD type = 0;
  EXPECT_EQ(DDD_GetItemDefault(db.main(), db.companion(), 31, &block, &type), DDD_OK);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(type, 2);
  WORD status = 99;
  EXPECT_FALSE(DDD_GetDefaultBlock(db.context, 31, &block, &status));
  EXPECT_EQ(status, DDD_MAPPED_NOT_FOUND);
  ASSERT_TRUE(DDD_GetDefaultBlock(db.context, 8, &block, &status));
  EXPECT_EQ(*static_cast<const WORD*>(block), 9);
  DDD_FreeMemory(block);
}

TEST_F(DddDefaults, LocaleAndCapabilityAdjustments) {
  struct Case {
    const WCHAR* path;
    const char16_t* country;  // empty: the locale cannot be read
    WORD setting;
    const char* expected;
  };
  // An expected 9 is the stored default left alone, because the country is unreadable, the model
  // lacks the capability bit, or, for setting 8, the country (55) is not a Letter one.
  const Case cases[] = {
      // Letter countries take Letter (1) and 3 with capability bit 22 only.
      {kCaps, u"1", 8, "1"},
      {kCaps, u"1", 327, "3"},
      {kCaps, u"55", 8, "9"},
      {kCaps, u"", 8, "9"},
      {kPlain, u"1", 8, "9"},
      // The region class with bit 32 (folded by bit 39: class 2 becomes 1).
      {kCaps, u"86", 4356, "1"},
      {kCaps, u"44", 4356, "0"},
      {kCaps, u"", 4356, "9"},
      {kPlain, u"86", 4356, "9"},
      // The region flag with bit 33.
      {kCaps, u"852", 4358, "1"},
      {kCaps, u"44", 4358, "0"},
      {kCaps, u"", 4358, "9"},
      {kPlain, u"86", 4358, "9"},
  };
  for (const Case& c : cases) {
    OpenContext db(c.path);
    ASSERT_NE(db.context, nullptr);
    // The country is set after the database is open, so the adjustment has to happen at the query
    // and not at loading.
    SetCountry(c.country);
    EXPECT_EQ(DefaultOf(db.context, c.setting), c.expected)
        << (c.path == kCaps ? "caps " : "plain ")
        << std::string(c.country, c.country + std::char_traits<char16_t>::length(c.country)) << " setting "
        << c.setting;
  }
}

TEST_F(DddDefaults, ResourceFileAdjustments) {
  // One open database serves all three scopes, so only the change of resource file can account for
  // the different answers.
  OpenContext db(kPlain);
  ASSERT_NE(db.context, nullptr);
  {
    kest_test::ScopedResourceFile resources(u"kestres.xrs");  // language 1033
    EXPECT_EQ(DefaultOf(db.context, 1804), "1");
    WCHAR documents[MAX_PATH] = {};
    ASSERT_EQ(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, documents), S_OK);
    const WText folder = WText(documents) + W(u"\\Printer Driver\\Forms\\");
    EXPECT_EQ(DefaultOf(db.context, 1829), std::string(folder.begin(), folder.end()));
  }
  {
    kest_test::ScopedResourceFile resources(u"kestlang1041.xrs");
    EXPECT_EQ(DefaultOf(db.context, 1804), "0");
  }
  {
    kest_test::ScopedResourceFile resources(nullptr);
    EXPECT_EQ(DefaultOf(db.context, 1804), "0");
    EXPECT_EQ(DefaultOf(db.context, 1829), "C:\\Stored\\") << "no shared folder: the stored default stays";
  }
}

}  // namespace
