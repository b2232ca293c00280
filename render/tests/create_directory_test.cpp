// Folder creation before a form file: every level from the top down, the
// prefixes that are no level, and the box of a refused level.
#include <gtest/gtest.h>
#include <windows.h>

#include <platform/testing.h>

#include <filesystem>
#include <string>
#include <vector>

#include "output/create_directory.h"

namespace {

namespace pt = platform::testing;
using Text = std::basic_string<WCHAR>;

// Runs the folder creation calls against an emulated file system and compares the folders found on
// the host disk. Drive paths land below root_ and the share \\srv\share below share_, which itself
// lies inside root_. The resource module loaded in SetUp supplies the warning's texts, so it has
// to stay loaded until TearDown. Refusals are staged by making a chosen API call fail, and the
// message box answers are queued before the call that shows them.
class CreateDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pt::ClearFailures();
    pt::ResetMessageBoxes();
    // The emulated disk must be reset before the share is mapped, since the share's folder is made
    // inside the new root.
    root_ = pt::ResetFileSystem();
    share_ = root_ + "/share_root";
    std::filesystem::create_directories(share_);
    pt::MapUncShare("srv", "share", share_);
    pt::SetDriverDirectory(TEXT("C:\\Drivers\\"));
    pt::SetLibraryDirectory(KEST_LIBRARY_DIR);
    module_ = LoadLibraryExW(TEXT("C:\\Drivers\\kestres.xrs"), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    // Without the module the refusal test could not load the texts it expects, so the test stops
    // here.
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    FreeLibrary(module_);
    // A box that was expected but never shown fails the test here.
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    pt::ResetMessageBoxes();
    // A staged failure that was not used up would otherwise hit a call in the next test.
    pt::ClearFailures();
  }

  // Every folder below `linuxRoot`, as paths relative to it with "/".
  static std::vector<std::string> FoldersUnder(const std::string& linuxRoot) {
    std::vector<std::string> folders;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(linuxRoot)) {
      if (entry.is_directory()) {
        folders.push_back(std::filesystem::relative(entry.path(), linuxRoot).generic_string());
      }
    }
    // Directory iteration has no fixed order. Sorting puts a parent before its children, as in
    // "a", "a/b", which is the order the tables use.
    std::sort(folders.begin(), folders.end());
    return folders;
  }

  std::string root_;
  std::string share_;
  HMODULE module_ = nullptr;
};

TEST_F(CreateDirectoryTest, CreatesEveryLevelBelowTheFixedPrefix) {
  struct Case {
    const WCHAR* path;
    std::vector<std::string> made;  // under the folder the prefix names
    bool onShare;
  };
  // The disk is not reset between rows, so each row uses new names within its base. The yen sign
  // counts as a separator but stays in the name: C:\e is made first, then C:\e¥f beside it. The
  // literal is split there so that the f is not read as part of the hex escape.
  const Case cases[] = {
      {TEXT("\\\\srv\\share\\a\\b\\"), {"a", "a/b"}, true},
      {TEXT("//srv/share/x"), {"x"}, true},
      {TEXT("\\\\srv\\share"), {}, true},
      {TEXT("C:\\a\\b"), {"a", "a/b"}, false},
      {TEXT("C:/c/d/"), {"c", "c/d"}, false},
      {TEXT("C:\\e\x00A5" "f"), {"e", "e\u00A5f"}, false},
      {TEXT("C:\\g/h\\i"), {"g", "g/h", "g/h/i"}, false},
      {TEXT("\\j\\k"), {"j", "j/k"}, false},
      {TEXT("C:\\"), {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.path, c.path + std::char_traits<WCHAR>::length(c.path)));
    const std::string base = c.onShare ? share_ : root_;
    // Earlier rows and the share's own folder are already there, so only the difference counts.
    const std::vector<std::string> before = FoldersUnder(base);
    EXPECT_EQ(UTIL_CreateDirectoryPath(module_, c.path), 0);
    std::vector<std::string> made;
    for (const std::string& folder : FoldersUnder(base)) {
      if (std::find(before.begin(), before.end(), folder) == before.end()) made.push_back(folder);
    }
    EXPECT_EQ(made, c.made);
  }
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

TEST_F(CreateDirectoryTest, ExistingLevelsPassAndAnEmptyPathDoesNothing) {
  ASSERT_EQ(UTIL_CreateDirectoryPath(module_, TEXT("C:\\m\\n")), 0);
  // m and m\n exist by now, and an existing level must not end the walk before o is made.
  EXPECT_EQ(UTIL_CreateDirectoryPath(module_, TEXT("C:\\m\\n\\o")), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/m/n/o"));
  EXPECT_EQ(UTIL_CreateDirectory(module_, TEXT("C:\\m")), 0);
  EXPECT_EQ(UTIL_CreateDirectoryPath(module_, TEXT("")), 0);
  EXPECT_EQ(UTIL_CreateDirectoryPath(module_, nullptr), 0);
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
}

TEST_F(CreateDirectoryTest, ARefusedLevelShowsTheWarningAndEndsTheWalkWithTheAnswer) {
  WCHAR text[512];
  WCHAR caption[512];
  // The expected wording is read from the same module, so the test does not depend on the language
  // of the texts.
  ASSERT_GT(LoadStringW(module_, 2, text, 512), 0);
  ASSERT_GT(LoadStringW(module_, 6, caption, 512), 0);
  const UINT style = MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND;
  struct Case {
    int answer;
    INT expected;
  };
  // Both rounds use the same path. In the second, p already exists, yet trying it still counts as
  // the first call, so q is again the one refused.
  for (const Case c : {Case{IDOK, UTIL_FOLDER_REFUSED_OK}, Case{IDCANCEL, UTIL_FOLDER_REFUSED_CANCEL}}) {
    SCOPED_TRACE(c.answer);
    pt::ResetMessageBoxes();
    pt::ExpectMessageBox({c.answer, Text(text), Text(caption), style});
    // The second level is refused: the third is never tried.
    pt::FailNthCall("CreateDirectoryW", 2);
    const INT answer = UTIL_CreateDirectoryPath(module_, TEXT("C:\\p\\q\\r"));
    EXPECT_EQ(answer, c.expected);
    // The low bit of the result tells OK from Cancel.
    EXPECT_EQ(answer & 1, c.answer == IDOK ? 1 : 0);
    EXPECT_TRUE(std::filesystem::is_directory(root_ + "/p"));
    EXPECT_FALSE(std::filesystem::exists(root_ + "/p/q"));
    // Stops here if there is no box, because the next line reads the first one.
    ASSERT_EQ(pt::ShownMessageBoxes().size(), 1u);
    EXPECT_EQ(pt::ShownMessageBoxes()[0].owner, GetActiveWindow());
  }
  // Without the texts there is no box, and the refusal counts as Cancel.
  pt::FailNthCall("CreateDirectoryW", 1);
  EXPECT_EQ(UTIL_CreateDirectory(nullptr, TEXT("C:\\s")), UTIL_FOLDER_REFUSED_CANCEL);
  // Without a working copy the whole path is made in one call.
  pt::FailNthCall("GlobalAlloc", 1);
  // One call can make only the last level of a path, so this path has a single level below the
  // drive.
  EXPECT_EQ(UTIL_CreateDirectoryPath(module_, TEXT("C:\\t")), 0);
  EXPECT_TRUE(std::filesystem::is_directory(root_ + "/t"));
}

}  // namespace
