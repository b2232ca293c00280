// What the layer offers the 32-bit legacy libraries: the ANSI registry
// enumeration over the wide registry, KERNEL32 as a module whose exports
// include the flat-thunk service, and that service's stand-in.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the narrow registry calls and the thunk service found through KERNEL32. The registry
// tests seed wide data from a text, read it back through the A functions and compare bytes, so the
// ANSI code page in force decides lengths as well as contents; the fixture resets both registry
// and page around each test. The thunk tests script an answer, call the export through its
// looked-up address and inspect the recorded calls. They have no fixture and must clear their own
// scripts and planned failures.
class AnsiRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::testing::ResetRegistry();
    ASSERT_TRUE(platform::testing::SetAnsiCodePage(1252));
  }
  void TearDown() override {
    platform::testing::SetAnsiCodePage(1252);
    platform::testing::ResetRegistry();
  }
  // Checks with EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
  // On failure the test carries on with a null key; on success the caller must close it.
  HKEY Open(const char* path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    return key;
  }
};

TEST_F(AnsiRegistry, ValuesComeBackInTheAnsiCodePageWithTheirTypes) {
  // The seed text is UTF-8: the two bytes C3 A4 are one character, which comes back as the single
  // byte E4 in code page 1252.
  ASSERT_TRUE(platform::testing::SeedRegistry(
      "[HKCU\\Software\\Kest]\n\"Owner\"=sz:K\xC3\xA4stner\n\"Blob\"=hex:01,02,03\n\"Count\"=dword:0x7\n"));
  HKEY key = Open("Software\\Kest");
  DWORD values = 0, longestName = 0, longestData = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, &longestName,
                             &longestData, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(values, 3u);
  EXPECT_EQ(longestName, 5u);  // "Owner", "Count"
  EXPECT_GE(longestData, 8u);  // the 8 ANSI bytes of "Kästner" fit

  struct Expected {
    std::string name;
    DWORD type;
    std::string data;
  };
  // The explicit lengths keep the zero bytes. The string has 7 letters, and its 8th byte is the
  // terminator, which registry data sizes count.
  const Expected expected[] = {{"Owner", REG_SZ, std::string("K\xE4stner", 8)},
                               {"Blob", REG_BINARY, std::string("\x01\x02\x03", 3)},
                               {"Count", REG_DWORD, std::string("\x07\x00\x00\x00", 4)}};
  for (DWORD i = 0; i < 3; ++i) {
    CHAR name[16];
    // Both sizes go in as the room available and come out as the length used, so they are set
    // afresh for each value.
    DWORD nameChars = sizeof name, type = 0;
    BYTE data[16];
    DWORD size = sizeof data;
    ASSERT_EQ(RegEnumValueA(key, i, name, &nameChars, nullptr, &type, data, &size), ERROR_SUCCESS) << i;
    // The name's length leaves out its terminator, unlike the data size of a string.
    EXPECT_EQ(std::string(name, nameChars), expected[i].name);
    EXPECT_EQ(type, expected[i].type);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), size), expected[i].data);
  }
  CHAR name[16];
  DWORD nameChars = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 3, name, &nameChars, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);

  // Short buffers: the name needs room for its terminator; the data answers
  // the size it needs.
  nameChars = 5;
  // "Owner" needs 6 places with its terminator, so a room of 5 is one short.
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameChars, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
  BYTE small[4];
  DWORD size = sizeof small;
  nameChars = sizeof name;
  EXPECT_EQ(RegEnumValueA(key, 0, name, &nameChars, nullptr, nullptr, small, &size), ERROR_MORE_DATA);
  // The refused call still reports all 8 bytes, so a caller can allocate that much and ask again.
  EXPECT_EQ(size, 8u);
  RegCloseKey(key);
}

TEST_F(AnsiRegistry, KeyNamesCountAnsiCharactersOfADoubleByteCodePage) {
  // Two Japanese characters: two wide characters, four bytes in code page 932.
  ASSERT_TRUE(platform::testing::SeedRegistry(
      "[HKCU\\Software\\Kest\\\xE6\x97\xA5\xE6\x9C\xAC]\n[HKCU\\Software\\Kest\\abc]\n"));
  // The page is changed only after seeding, so the stored wide names are the same and only their
  // narrow form differs.
  ASSERT_TRUE(platform::testing::SetAnsiCodePage(932));
  HKEY key = Open("Software\\Kest");
  DWORD subkeys = 0, longest = 0;
  ASSERT_EQ(RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, &subkeys, &longest, nullptr, nullptr, nullptr,
                             nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(subkeys, 2u);
  // Counted in bytes of the page: the Japanese name's 4 beats the 3 of "abc", though it is only 2
  // wide characters.
  EXPECT_EQ(longest, 4u);
  std::vector<std::string> names;
  for (DWORD i = 0;; ++i) {
    CHAR name[8];
    DWORD chars = sizeof name;
    const LSTATUS status = RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) break;
    ASSERT_EQ(status, ERROR_SUCCESS);
    names.emplace_back(name, chars);
  }
  // Sorted so that the check does not depend on the order in which the keys are listed.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"abc", "\x93\xFA\x96\x7B"}));
  // Four bytes need a buffer of five.
  for (DWORD i = 0; i < 2; ++i) {
    // Zeroed, so that the comparison below reads defined bytes even when the call refuses and
    // writes nothing.
    CHAR name[4] = {};
    DWORD chars = sizeof name;
    const LSTATUS status = RegEnumKeyExA(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr);
    // "abc" and its terminator fill the 4 bytes exactly and succeed; the other name must be
    // refused.
    EXPECT_EQ(status, std::string(name, 3) == "abc" ? ERROR_SUCCESS : ERROR_MORE_DATA);
  }
  RegCloseKey(key);
}

TEST_F(AnsiRegistry, OpenKeysAreCounted) {
  const std::size_t before = platform::testing::OpenRegistryKeyCount();
  // Compared with a starting count rather than zero, so keys already open elsewhere do not matter.
  HKEY a = nullptr, b = nullptr;
  ASSERT_EQ(
      RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &a, nullptr),
      ERROR_SUCCESS);
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\A", 0, KEY_READ, &b), ERROR_SUCCESS);
  // Creating a key opens it too, so the two calls leave two open handles on the same key.
  EXPECT_EQ(platform::testing::OpenRegistryKeyCount(), before + 2);
  RegCloseKey(a);
  RegCloseKey(b);
  EXPECT_EQ(platform::testing::OpenRegistryKeyCount(), before);
}

using ThunkConnect32Proc = BOOL(WINAPI*)(LPVOID, LPSTR, LPSTR, LPSTR, HMODULE, DWORD);

TEST(FlatThunks, Kernel32OffersTheThunkServiceWhichAnswersAsScripted) {
  HMODULE kernel = GetModuleHandleW(u"kernel32");
  ASSERT_NE(kernel, nullptr);
  // The lookup ignores case and a missing .dll ending, and the wide and narrow forms must give the
  // same module.
  EXPECT_EQ(GetModuleHandleW(u"KERNEL32.DLL"), kernel);
  EXPECT_EQ(GetModuleHandleA("KERNEL32.DLL"), kernel);
  EXPECT_EQ(GetModuleHandleA("kernel32"), kernel);
  auto connect =
      reinterpret_cast<ThunkConnect32Proc>(reinterpret_cast<void*>(GetProcAddress(kernel, "ThunkConnect32")));
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(GetProcAddress(kernel, "NoSuchService"), nullptr);

  // Taking the list also empties it. This drops calls recorded earlier, so the count of 2 below is
  // exact.
  platform::testing::TakeThunkConnectCalls();
  BYTE data[8] = {};
  // Arrays rather than literals, because the service takes pointers to writable text.
  CHAR name16[] = "thk_ThunkData16", partner[] = "partner16", self[] = "self32";
  platform::testing::SetThunkConnectAnswer([](const platform::testing::ThunkConnectCall& call) {
    return call.module16 == "partner16" ? FALSE : TRUE;
  });
  EXPECT_FALSE(connect(data, name16, partner, self, kernel, DLL_PROCESS_ATTACH));
  // Removes the script, so that the same module names now get TRUE; it also leaves no script
  // behind for later tests.
  platform::testing::SetThunkConnectAnswer(nullptr);
  EXPECT_TRUE(connect(data, name16, partner, self, kernel, DLL_PROCESS_DETACH));
  const auto calls = platform::testing::TakeThunkConnectCalls();
  // The refused call is recorded as well as the accepted one.
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].thunkData, data);
  EXPECT_EQ(calls[0].thunkData16, "thk_ThunkData16");
  EXPECT_EQ(calls[0].module16, "partner16");
  EXPECT_EQ(calls[0].module32, "self32");
  EXPECT_EQ(calls[0].module, kernel);
  EXPECT_EQ(calls[0].reason, static_cast<DWORD>(DLL_PROCESS_ATTACH));
  EXPECT_EQ(calls[1].reason, static_cast<DWORD>(DLL_PROCESS_DETACH));
}

TEST(FlatThunks, LookupsCanBeMadeToFail) {
  HMODULE kernel = GetModuleHandleW(u"kernel32");
  platform::testing::FailNthCall("GetProcAddress", 1);
  EXPECT_EQ(GetProcAddress(kernel, "ThunkConnect32"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // Only the first lookup was planned to fail; the same request now succeeds.
  EXPECT_NE(GetProcAddress(kernel, "ThunkConnect32"), nullptr);
  platform::testing::ClearFailures();
}

}  // namespace
