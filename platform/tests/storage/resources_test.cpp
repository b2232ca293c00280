// Resource files read as PE data files: the package's kestres.xrs (64-bit)
// and its 32-bit build, strings, raw resources and damaged files.
#include <fstream>

#include "storage_test_util.h"

namespace {

using storage_test::WriteLinuxFile;

// The tests load modules as data and read strings and raw bytes from them. Files come from the
// fresh drive, while the raw resource test registers a fake module in memory.
class ResourceFiles : public storage_test::FreshDrive {
 protected:
  static constexpr DWORD kDataFlags = LOAD_LIBRARY_AS_DATAFILE | DONT_RESOLVE_DLL_REFERENCES;
};

TEST_F(ResourceFiles, BuiltResourceFileAnswersStringsByIdentifierInBothWidths) {
  for (const WCHAR* name : {TEXT("kestres.xrs"), TEXT("kestres32.xrs")}) {
    // Found in the driver folder, as the drivers name it.
    std::u16string path = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
    path += name;
    HMODULE h = LoadLibraryExW(path.c_str(), nullptr, kDataFlags | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(h, nullptr) << GetLastError();
    WCHAR text[64];
    // The answer is the length without the NUL. String resources lie in blocks of 16, so
    // identifiers 6 and 7 share a block, and 7 tests an empty place in it.
    EXPECT_EQ(LoadStringW(h, 6, text, 64), 14);
    EXPECT_EQ(std::u16string(text), u"Printer Driver");
    EXPECT_EQ(LoadStringW(h, 5146, text, 64), 4);
    EXPECT_EQ(std::u16string(text), u"1033");
    // Room for 8 characters holds 7 and the NUL, so "Printer Driver" is cut to "Printer".
    EXPECT_EQ(LoadStringW(h, 6, text, 8), 7);
    EXPECT_EQ(std::u16string(text), u"Printer");
    EXPECT_EQ(LoadStringW(h, 7, text, 64), 0);      // missing in an existing block
    EXPECT_EQ(LoadStringW(h, 31000, text, 64), 0);  // missing block
    EXPECT_EQ(text[0], 0);
    const WCHAR* direct = nullptr;
    // With size 0 the call stores a pointer to the string inside the resource instead of copying
    // it. That text need not end in a NUL, so the returned 12 bounds it, and it must be read
    // before FreeLibrary.
    EXPECT_EQ(LoadStringW(h, 16, reinterpret_cast<LPWSTR>(&direct), 0), 12);
    EXPECT_EQ(std::u16string(direct, 12), u"Custom Paper");
    // No code runs and nothing is exported.
    EXPECT_EQ(GetProcAddress(h, "DllMain"), nullptr);
    EXPECT_TRUE(FreeLibrary(h));
  }
}

TEST_F(ResourceFiles, RawResourcesComeBackByTypeAndName) {
  platform::testing::FakeModule fake;
  fake.resources.push_back({10, 200, 0, {1, 2, 3, 4, 5}});  // RT_RCDATA 200
  fake.resources.push_back({5, 300, 0x0409, {9, 9}});       // RT_DIALOG 300, English
  platform::testing::RegisterFakeModule(u"images.dll", fake);
  HMODULE h = LoadLibraryExW(TEXT("images.dll"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(h, nullptr);
  HRSRC r = FindResourceW(h, MAKEINTRESOURCEW(200), RT_RCDATA);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(SizeofResource(h, r), 5u);
  const auto* bytes = static_cast<const BYTE*>(LockResource(LoadResource(h, r)));
  EXPECT_EQ(std::vector<BYTE>(bytes, bytes + 5), (std::vector<BYTE>{1, 2, 3, 4, 5}));
  // The dialog exists only in English; a request for the neutral language still finds it.
  EXPECT_NE(FindResourceExW(h, RT_DIALOG, MAKEINTRESOURCEW(300), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
            nullptr);
  // A name of "#" and digits means the same as the number 300.
  EXPECT_NE(FindResourceW(h, TEXT("#300"), RT_DIALOG), nullptr);
  EXPECT_EQ(FindResourceW(h, MAKEINTRESOURCEW(201), RT_RCDATA), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  FreeLibrary(h);
  // Registered modules are not part of the fresh drive, so the test removes its own.
  platform::testing::ClearFakeModules();
}

TEST_F(ResourceFiles, TruncatedOrForeignFilesFailToLoadCleanly) {
  // The built file, read from the library folder.
  std::string image;
  std::ifstream in(std::string(KEST_LIBRARY_DIR) + "/kestres.xrs", std::ios::binary);
  image.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // Guards the edits below: an image that could not be read would be empty, and size() - 64 would
  // wrap around.
  ASSERT_GT(image.size(), 1024u);

  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string badMagic = image;
  badMagic[0] = 'Z';
  std::string badOffset = image;
  // The four bytes at 0x3C hold the PE header's offset, lowest byte first. F0 FF makes it at least
  // 65520.
  badOffset[0x3C] = '\xF0';
  badOffset[0x3D] = '\xFF';
  const Case cases[] = {
      {"empty", ""},
      {"headers only", image.substr(0, 0x100)},
      {"cut inside the resource section", image.substr(0, image.size() - 64)},
      {"cut in half", image.substr(0, image.size() / 2)},
      {"no MZ", badMagic},
      {"PE header beyond the end", badOffset},
      {"text file", "STRINGTABLE BEGIN 1 \"x\" END"},
  };
  for (const Case& c : cases) {
    WriteLinuxFile(root_ + "/Windows/Temp/bad.xrs", c.bytes);
    // Clears the error of the round before, which would otherwise satisfy the check even if this
    // load set none.
    SetLastError(0);
    HMODULE h = LoadLibraryExW(TEXT("C:\\Windows\\Temp\\bad.xrs"), nullptr, kDataFlags);
    EXPECT_EQ(h, nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_EXE_FORMAT)) << c.what;
    if (h != nullptr) FreeLibrary(h);
  }
  // A missing file has its own error, apart from one that is there but damaged.
  EXPECT_EQ(LoadLibraryExW(TEXT("C:\\Windows\\Temp\\none.xrs"), nullptr, kDataFlags), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

}  // namespace
