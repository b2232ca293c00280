// System facts: versions, names, locales, as tests set them.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <string>

namespace {

using Wide = std::basic_string<WCHAR>;
using platform::testing::WindowsVersion;

// Checks the version, name and locale calls against state the tests set themselves. Each test
// pushes a value in through platform::testing, reads it back through the matching Windows call,
// then tries a refusal such as a short buffer, a wrong size or a planned failure. That state is
// shared between tests, so the fixture puts back fixed values after each one. The two free
// functions ask for a minimum version through VerifyVersionInfoW, so they can be compared with
// what GetVersionEx reports.
class SystemFacts : public ::testing::Test {
 protected:
  // Runs even when an ASSERT ends a test early, so a version, locale or planned failure set
  // halfway through does not reach the next test.
  void TearDown() override {
    platform::testing::SetWindowsVersion(WindowsVersion::XP);
    platform::testing::SetUserName(u"User");
    platform::testing::SetLocale(0x0409);
    platform::testing::ClearLocaleValues();
    platform::testing::ClearFailures();
  }
};

// Compares the major number alone: 6.0 and 6.2 pass, 5.1 does not.
bool VistaOrLater() {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = 6;
  ULONGLONG mask = 0;
  VER_SET_CONDITION(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&want, VER_MAJORVERSION, mask) != FALSE;
}

// The three parts are compared in order, and a later one counts only when the earlier ones are
// equal. Vista (6.0) passes on its major number although its minor 0 is below 1, while Windows
// 2000 (5.0) ties on 5 and fails on the minor.
bool XpSp2OrLater() {
  OSVERSIONINFOEXW want{};
  want.dwOSVersionInfoSize = sizeof want;
  want.dwMajorVersion = 5;
  want.dwMinorVersion = 1;
  want.wServicePackMajor = 2;
  // Each VER_SET_CONDITION adds its comparison to the bits already in the mask, so the mask must
  // start at zero.
  ULONGLONG mask = 0;
  VER_SET_CONDITION(mask, VER_MAJORVERSION, VER_GREATER_EQUAL);
  VER_SET_CONDITION(mask, VER_MINORVERSION, VER_GREATER_EQUAL);
  VER_SET_CONDITION(mask, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
  return VerifyVersionInfoW(&want, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, mask) != FALSE;
}

TEST_F(SystemFacts, VersionsAsSet) {
  struct Case {
    WindowsVersion version;
    DWORD major, minor, platform;
    bool vista, xpSp2;
  };
  // The Win10 row expects 6.2, the number Windows gives a program whose manifest does not name a
  // later version.
  const Case cases[] = {
      {WindowsVersion::Win95, 4, 0, VER_PLATFORM_WIN32_WINDOWS, false, false},
      {WindowsVersion::Win98, 4, 10, VER_PLATFORM_WIN32_WINDOWS, false, false},
      {WindowsVersion::NT4, 4, 0, VER_PLATFORM_WIN32_NT, false, false},
      {WindowsVersion::Win2000, 5, 0, VER_PLATFORM_WIN32_NT, false, false},
      {WindowsVersion::XP, 5, 1, VER_PLATFORM_WIN32_NT, false, true},
      {WindowsVersion::Vista, 6, 0, VER_PLATFORM_WIN32_NT, true, true},
      {WindowsVersion::Win10, 6, 2, VER_PLATFORM_WIN32_NT, true, true},
  };
  for (const Case& c : cases) {
    platform::testing::SetWindowsVersion(c.version);
    OSVERSIONINFOW w{};
    // The caller must fill in the size before the call, because it tells the call which structure
    // it was handed.
    w.dwOSVersionInfoSize = sizeof w;
    ASSERT_TRUE(GetVersionExW(&w));
    EXPECT_EQ(w.dwMajorVersion, c.major);
    EXPECT_EQ(w.dwMinorVersion, c.minor);
    EXPECT_EQ(w.dwPlatformId, c.platform);
    OSVERSIONINFOA a{};
    a.dwOSVersionInfoSize = sizeof a;
    ASSERT_TRUE(GetVersionExA(&a));
    EXPECT_EQ(a.dwMajorVersion, c.major);
    EXPECT_EQ(VistaOrLater(), c.vista) << c.major << "." << c.minor;
    EXPECT_EQ(XpSp2OrLater(), c.xpSp2) << c.major << "." << c.minor;
  }
  // The loop leaves Win10 set, and the service pack checks below need XP.
  platform::testing::SetWindowsVersion(WindowsVersion::XP);
  OSVERSIONINFOEXW ex{};
  ex.dwOSVersionInfoSize = sizeof ex;
  // The longer structure begins with the same fields as OSVERSIONINFOW, so the cast is allowed;
  // its size field announces the extra service pack members.
  ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&ex)));
  EXPECT_EQ(ex.wServicePackMajor, 3);
  EXPECT_EQ(Wide(ex.szCSDVersion), u"Service Pack 3");
  OSVERSIONINFOW bad{};
  // Twelve bytes match neither structure, so the call must refuse.
  bad.dwOSVersionInfoSize = 12;
  EXPECT_FALSE(GetVersionExW(&bad));
  // The count starts here: the earlier calls do not matter, and the next one fails although its
  // request is well formed.
  platform::testing::FailNthCall("GetVersionExW", 1);
  OSVERSIONINFOW w{};
  w.dwOSVersionInfoSize = sizeof w;
  EXPECT_FALSE(GetVersionExW(&w));
}

TEST_F(SystemFacts, UserNameProtocol) {
  platform::testing::SetUserName(u"SYSTEM");
  WCHAR name[65];
  DWORD size = 65;
  ASSERT_TRUE(GetUserNameW(name, &size));
  EXPECT_EQ(Wide(name), u"SYSTEM");
  // Six letters and the terminator make 7.
  EXPECT_EQ(size, 7u) << "the size counts the terminator";
  // Three characters cannot hold the name; the refused call must overwrite this 3 with the 7 it
  // needs.
  size = 3;
  SetLastError(0);
  EXPECT_FALSE(GetUserNameW(name, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(size, 7u);
  char narrow[65];
  size = 65;
  ASSERT_TRUE(GetUserNameA(narrow, &size));
  EXPECT_EQ(std::string(narrow), "SYSTEM");
  platform::testing::FailNthCall("GetUserNameW", 1);
  // The calls above changed size, so it is set back to the full buffer; the refusal can then come
  // only from the planned failure.
  size = 65;
  EXPECT_FALSE(GetUserNameW(name, &size));

  WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1];
  size = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(computer, &size));
  EXPECT_EQ(Wide(computer), u"KESTHOST");
  // The computer name follows another rule than the user name: success reports the 8 letters
  // alone, while a short buffer below reports 9, terminator included, with a different error code.
  EXPECT_EQ(size, 8u) << "without the terminator";
  size = 2;
  EXPECT_FALSE(GetComputerNameW(computer, &size));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUFFER_OVERFLOW));
  EXPECT_EQ(size, 9u);
}

TEST_F(SystemFacts, LocaleValues) {
  struct Case {
    LCID lcid;
    LCTYPE type;
    Wide value;
  };
  const Case cases[] = {
      {0x0409, LOCALE_ICOUNTRY, u"1"},  {0x0409, LOCALE_IMEASURE, u"1"},
      {0x0409, LOCALE_IDATE, u"0"},     {0x0409, LOCALE_SDECIMAL, u"."},
      {0x0407, LOCALE_SDECIMAL, u","},  {0x0407, LOCALE_ICOUNTRY, u"49"},
      {0x0411, LOCALE_IDATE, u"2"},     {0x0809, LOCALE_IMEASURE, u"0"},
      {0x0411, LOCALE_SNAME, u"ja-JP"}, {0x0411, LOCALE_IDEFAULTANSICODEPAGE, u"932"},
  };
  for (const Case& c : cases) {
    platform::testing::SetLocale(c.lcid);
    EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
    // A null buffer of size 0 asks only for the length, terminator included: "932" answers 4 and
    // "ja-JP" answers 6.
    const int needed = GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, nullptr, 0);
    EXPECT_EQ(needed, static_cast<int>(c.value.size() + 1));
    WCHAR buf[32];
    ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, c.type, buf, 32), needed);
    EXPECT_EQ(Wide(buf), c.value) << std::hex << c.lcid << " " << c.type;
    EXPECT_EQ(GetLocaleInfoW(c.lcid, c.type, buf, 32), needed) << "by explicit LCID too";
  }
  platform::testing::SetLocale(0x0411);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_EQ(GetSystemDefaultLangID(), 0x0411);
  DWORD number = 0;
  // With LOCALE_RETURN_NUMBER the call writes a DWORD instead of text, but the size is still
  // counted in WCHARs: 4 bytes are 2 units, both as the room given and as the result.
  ASSERT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPWSTR>(&number), 2),
            2);
  EXPECT_EQ(number, 81u);
  WCHAR small[1];
  // Cleared first, so that the error read below must come from this call.
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, small, 1), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(GetLocaleInfoW(0x0419, LOCALE_ICOUNTRY, small, 1), 0) << "a locale the layer does not know";

  // The override belongs to one locale and one item. It shows through LOCALE_USER_DEFAULT because
  // 0x0411 is still the user's locale from above.
  platform::testing::SetLocaleValue(0x0411, LOCALE_IDATE, u"5");
  WCHAR buf[8];
  GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, buf, 8);
  EXPECT_EQ(Wide(buf), u"5");
  platform::testing::SetLocaleValue(0x0411, LOCALE_IDATE, u"");
  EXPECT_EQ(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, buf, 8), 0) << "an unreadable item";
}

}  // namespace
