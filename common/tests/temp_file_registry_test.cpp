// Registering temporary files with their owner window and purging stale ones.
#include <chrono>
#include <cstring>
#include <filesystem>

#include "store_env.h"
#include "stores/temp_file_registry.h"

namespace {

using namespace store_env;

// 24 * 60 * 60 * 1000 is 86,400,000 milliseconds and fits a DWORD, but a product with many days
// does not: 300 days are 25,920,000,000. The tests therefore widen this to 64 bits before they
// multiply.
constexpr DWORD kTfrDay = 24 * 60 * 60 * 1000;

// Windows made through Window() are remembered here and destroyed at the end of the test, while
// files and registry values are left to the base fixture. The helpers read the registry directly,
// so the expectations do not depend on the registry code under test.
class TempFiles : public StoreEnv {
 protected:
  HINSTANCE instance = GetModuleHandleW(nullptr);
  // A registration made with the fixture's context lands under this key. A purge with the same
  // context also reaches faxKey, which the tests fill by passing its path themselves.
  const WText key = WText(W(u"Software\\Corvane\\Store Test\\User\\TempFile"));
  const WText faxKey = WText(W(u"Software\\Corvane\\Store Test\\Quorlin\\TempFile"));
  std::vector<HWND> windows;

  // Some tests destroy a window early, and a parent takes its children with it. DestroyWindow just
  // fails for those handles and the result is ignored. The windows go before the base fixture is
  // torn down.
  void TearDown() override {
    for (HWND w : windows) DestroyWindow(w);
    StoreEnv::TearDown();
  }

  // Without a parent this is a top-level window, with one it is a child. The window belongs to
  // `instance`, the value a registration is later expected to record.
  HWND Window(HWND parent = nullptr) {
    HWND w = CreateWindowExW(0, TEXT("static"), TEXT("owner"), parent ? WS_CHILD : WS_OVERLAPPED, 0, 0, 10, 10,
                             parent, nullptr, instance, nullptr);
    EXPECT_NE(w, nullptr);
    windows.push_back(w);
    return w;
  }

  // The name is widened character by character, so it must be plain ASCII. The handle is closed at
  // once because it was opened without sharing and would block a later delete.
  WText MakeFile(const char* name) {
    const WText path = WText(W(u"C:\\")) + WText(name, name + strlen(name));
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    return path;
  }

  static bool Exists(const WText& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

  // Opens the key instead of creating it, so that the check cannot bring about what it looks for.
  bool HasKey(const WText& path) {
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return false;
    RegCloseKey(h);
    return true;
  }

  // The value names of a key in enumeration order.
  std::vector<WText> Names(const WText& path) {
    std::vector<WText> names;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return names;
    for (DWORD i = 0;; ++i) {
      WCHAR name[600];
      // RegEnumValueW overwrites the count with the length of the name it returned, so it is set
      // again on each turn. 600 characters leave room for the 261-character name used below.
      DWORD cch = 600;
      if (RegEnumValueW(h, i, name, &cch, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.emplace_back(name);
    }
    RegCloseKey(h);
    return names;
  }

  // A missing key, a missing value and data over 1024 bytes all give an empty vector, so callers
  // compare the size first.
  std::vector<BYTE> Value(const WText& path, const char16_t* name) {
    std::vector<BYTE> bytes(1024);
    DWORD cb = 1024;
    HKEY h = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &h) != ERROR_SUCCESS) return {};
    if (RegQueryValueExW(h, W(name), nullptr, nullptr, bytes.data(), &cb) != ERROR_SUCCESS) cb = 0;
    RegCloseKey(h);
    bytes.resize(cb);
    return bytes;
  }

  void SetValue(const WText& path, const WText& name, const std::vector<BYTE>& bytes) {
    HKEY h = nullptr;
    // A failed ASSERT leaves only this helper, not the calling test. An existing key is opened and
    // keeps its values.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(h, name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
    RegCloseKey(h);
  }
};

TEST_F(TempFiles, ARegistrationNamesTheTopLevelWindowAndItsInstanceOnce) {
  HWND top = Window();
  // A grandchild of `top`: the registration has to climb two levels to find the window it records.
  HWND child = Window(Window(top));
  const WText file = MakeFile("sheet1.tmp");
  FAXR_RegisterTempFile(context, child, file.c_str());
  const auto record = Value(key, u"QrlnInfo_1");
  ASSERT_EQ(record.size(), sizeof(FaxTempFileRecord));
  // The path sits at the start of the record with its terminator: "C:\sheet1.tmp" has 13
  // characters, so 14 * 2 = 28 bytes are compared.
  EXPECT_EQ(memcmp(record.data(), file.c_str(), (file.size() + 1) * 2), 0);
  // The window is 8 bytes at offset 528 and the instance 8 bytes at 536, which ends the record at
  // 544. The bytes are copied out because the vector promises no typed access.
  ULONGLONG window = 0, owner = 0;
  memcpy(&window, record.data() + 528, 8);
  memcpy(&owner, record.data() + 536, 8);
  EXPECT_EQ(window, reinterpret_cast<ULONG_PTR>(top));
  EXPECT_EQ(owner, reinterpret_cast<ULONG_PTR>(instance));

  // The same file (in another case) and window again: still one value.
  WText upper = file;
  for (auto& c : upper) c = (c >= 'a' && c <= 'z') ? static_cast<WCHAR>(c - 32) : c;
  FAXR_RegisterTempFile(context, top, upper.c_str());
  EXPECT_EQ(Names(key), std::vector<WText>{W(u"QrlnInfo_1")});
  FAXR_RegisterTempFile(context, top, MakeFile("sheet2.tmp").c_str());
  // This call takes the key, window and instance directly, yet continues the same numbering with
  // 3.
  FAXR_AddTempFileValue(key.c_str(), MakeFile("sheet3.tmp").c_str(), top, instance);
  EXPECT_EQ(Names(key), (std::vector<WText>{W(u"QrlnInfo_1"), W(u"QrlnInfo_2"), W(u"QrlnInfo_3")}));
}

TEST_F(TempFiles, StaleRegistrationsGoAndLiveOrRecentOnesStay) {
  HWND live = Window();
  HWND gone = Window();
  const WText oldLive = MakeFile("live.tmp");
  const WText oldOther = MakeFile("other.tmp");   // live window, another instance
  const WText oldGone = MakeFile("gone.tmp");
  const WText recent = MakeFile("recent.tmp");
  // Files take their times from the host: one written a day later than the
  // others, then the test clock 7 days on makes them 7 days old and it 6.
  std::filesystem::last_write_time(driver_env::Linux(recent),
                                   std::filesystem::last_write_time(driver_env::Linux(recent)) + std::chrono::hours(24));
  pt::AdvanceClock(7 * static_cast<std::uint64_t>(kTfrDay));
  // Only a different number to compare with the recorded instance; nothing here loads or
  // dereferences it.
  const HINSTANCE other = reinterpret_cast<HINSTANCE>(reinterpret_cast<ULONG_PTR>(instance) + 16);
  // The six calls get the numbers 1 to 6 in this order, which is how the names expected below are
  // read. The first two files do not exist; having them in a row shows up a purge that skips a
  // value after deleting the one before it.
  FAXR_AddTempFileValue(faxKey.c_str(), W(u"C:\\missing1.tmp"), gone, instance);
  FAXR_AddTempFileValue(faxKey.c_str(), W(u"C:\\missing2.tmp"), gone, instance);
  FAXR_AddTempFileValue(faxKey.c_str(), oldLive.c_str(), live, instance);
  FAXR_AddTempFileValue(faxKey.c_str(), oldOther.c_str(), live, other);
  FAXR_AddTempFileValue(faxKey.c_str(), oldGone.c_str(), gone, instance);
  FAXR_AddTempFileValue(faxKey.c_str(), recent.c_str(), gone, instance);
  // Values that are not readable records are someone else's and stay.
  std::vector<BYTE> shortRecord(543, 0);
  // 15 characters and the terminator make 32 bytes. The file is missing, so only the record's
  // size, one byte short of 544, keeps the value.
  memcpy(shortRecord.data(), W(u"C:\\missing3.tmp"), 32);
  SetValue(faxKey, W(u"QrlnInfo_90"), shortRecord);
  std::vector<BYTE> unterminated(544, 'A');
  SetValue(faxKey, W(u"QrlnInfo_91"), unterminated);
  // This record is complete and names a missing file. What keeps it is its value name of 9 + 252 =
  // 261 characters.
  std::vector<BYTE> longName(544, 0);
  memcpy(longName.data(), W(u"C:\\missing4.tmp"), 32);
  const WText overlong = WText(W(u"QrlnInfo_")) + WText(252, '9');
  SetValue(faxKey, overlong, longName);
  // Destroyed only now, so that the registrations were made while the handle was still valid.
  DestroyWindow(gone);

  FAXR_PurgeStaleTempFiles(context, nullptr, nullptr);
  EXPECT_EQ(Names(faxKey), (std::vector<WText>{W(u"QrlnInfo_3"), W(u"QrlnInfo_6"), W(u"QrlnInfo_90"),
                                               W(u"QrlnInfo_91"), overlong}));
  // At 7 days a file goes unless its window lives and belongs to the recorded instance. `oldOther`
  // fails on the instance and `oldGone` on the window, while `recent` stays at 6 days although its
  // window is gone.
  EXPECT_TRUE(Exists(oldLive));
  EXPECT_FALSE(Exists(oldOther));
  EXPECT_FALSE(Exists(oldGone));
  EXPECT_TRUE(Exists(recent));

  // However old, a file whose window lives stays.
  pt::AdvanceClock(300 * static_cast<std::uint64_t>(kTfrDay));
  FAXR_PurgeTempFileKey(faxKey.c_str());
  EXPECT_TRUE(Exists(oldLive));
  EXPECT_FALSE(Exists(recent));
}

TEST_F(TempFiles, TheValueGoesBeforeTheFile) {
  HWND gone = Window();
  const WText file = MakeFile("held.tmp");
  FAXR_AddTempFileValue(key.c_str(), file.c_str(), gone, instance);
  DestroyWindow(gone);
  pt::AdvanceClock(8 * static_cast<std::uint64_t>(kTfrDay));
  // With the first value deletion failing, the file must still be there afterwards. A purge that
  // deleted the file first would already have lost it. Value and file both remain, so the second
  // purge can finish the work.
  pt::FailNthCall("RegDeleteValueW", 1);
  // Without a context the two base paths say where to look; the second one plus "TempFile" is
  // `key`.
  FAXR_PurgeStaleTempFiles(nullptr, W(u"Software\\Corvane\\Store Test\\"), W(u"Software\\Corvane\\Store Test\\User\\"));
  EXPECT_TRUE(Exists(file));
  EXPECT_EQ(Names(key).size(), 1u);
  FAXR_PurgeStaleTempFiles(nullptr, W(u"Software\\Corvane\\Store Test\\"), W(u"Software\\Corvane\\Store Test\\User\\"));
  EXPECT_FALSE(Exists(file));
  EXPECT_TRUE(Names(key).empty());
}

TEST_F(TempFiles, PurgingNeverCreatesAKey) {
  FAXR_PurgeStaleTempFiles(context, nullptr, nullptr);
  FAXR_PurgeTempFileKey(W(u"Software\\Elsewhere\\TempFile"));
  EXPECT_FALSE(HasKey(key));
  EXPECT_FALSE(HasKey(faxKey));
  EXPECT_FALSE(HasKey(W(u"Software\\Elsewhere\\TempFile")));
  // Without a context or bases nothing is touched.
  FAXR_PurgeStaleTempFiles(nullptr, nullptr, nullptr);
  FAXR_RegisterTempFile(nullptr, nullptr, W(u"C:\\x.tmp"));
  EXPECT_FALSE(HasKey(key));
}

}  // namespace
