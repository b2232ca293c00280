// Profile files: the answers of GetPrivateProfileStringW and friends, and
// writes that keep the rest of the file.
#include "storage_test_util.h"

namespace {

using storage_test::ReadLinuxFile;
using storage_test::WriteLinuxFile;

// Each test gets a new drive with a settings file full of near duplicates: sections [LOG] and
// [log], keys that differ only in case, a padded value and a quoted one. The tests reach it by its
// Windows path and check the written bytes through root_.
class Profiles : public storage_test::FreshDrive {
 protected:
  void SetUp() override {
    // The base goes first because it sets root_, from which the next path is built.
    FreshDrive::SetUp();
    // The lengths expected in the tests, such as 37 and 20, are counted from this text, so a
    // changed name changes them too.
    WriteLinuxFile(root_ + "/kestdrv.cfg",
                   "; driver switches\r\n"
                   "[LOG]\r\n"
                   "  Log = 0x3  \r\n"
                   "LOGOUT.DDMID=257\r\n"
                   "logout.ddmid=0x0101\r\n"
                   "Quoted=\"  spaced  \"\r\n"
                   "\r\n"
                   "[Model_A_1_2]\r\n"
                   "ColorMode.enforced=gray\r\n"
                   "[log]\r\n"
                   "Log=9\r\n");
  }
  static constexpr const WCHAR* kFile = TEXT("C:\\kestdrv.cfg");
};

TEST_F(Profiles, GetPrivateProfileStringAnswersAsWindowsDoes) {
  struct Case {
    const WCHAR* section;
    const WCHAR* key;
    const WCHAR* fallback;
    DWORD size;
    std::u16string text;  // the buffer up to the answer, NULs included
    DWORD answer;
  };
  // Lists count one NUL per name: Log, LOGOUT.DDMID, logout.ddmid and Quoted take 4 + 13 + 13 + 7
  // = 37. Such texts need an explicit length, or the string would end at its first NUL.
  const Case cases[] = {
      {TEXT("LOG"), TEXT("Log"), TEXT("0"), 32, u"0x3", 3},  // trimmed value
      {TEXT("log"), TEXT("LOG"), TEXT("0"), 32, u"0x3", 3},  // names without case; first section wins
      {TEXT("LOG"), TEXT("Quoted"), TEXT(""), 32, u"  spaced  ", 10},  // quotes stripped, inside kept
      {TEXT("LOG"), TEXT("Missing"), TEXT("dflt  "), 32, u"dflt", 4},  // default, trailing blanks cut
      {TEXT("NoSection"), TEXT("Log"), nullptr, 32, u"", 0},           // missing section, no default
      {TEXT("LOG"), TEXT("Log"), TEXT("0"), 3, u"0x", 2},              // too short: cut to size - 1
      {TEXT("LOG"), nullptr, TEXT(""), 64, std::u16string(u"Log\0LOGOUT.DDMID\0logout.ddmid\0Quoted\0", 37),
       37},
      {nullptr, nullptr, TEXT(""), 64, std::u16string(u"LOG\0Model_A_1_2\0log\0", 20), 20},
      {nullptr, nullptr, TEXT(""), 8, std::u16string(u"LOG\0Mo\0\0", 8), 6},  // list cut: two NULs, size - 2
  };
  for (const Case& c : cases) {
    WCHAR buf[64];
    // The filler shows whether a NUL was really written.
    std::fill(std::begin(buf), std::end(buf), u'#');
    const DWORD answer = GetPrivateProfileStringW(c.section, c.key, c.fallback, buf, c.size, kFile);
    EXPECT_EQ(answer, c.answer) << c.size;
    // An empty answer still compares one character, so that the terminator in buf[0] is checked.
    const std::size_t shown = c.text.size() > 0 ? c.text.size() : 1;
    EXPECT_EQ(std::u16string(buf, shown), c.text.empty() ? std::u16string(1, u'\0') : c.text) << c.size;
  }
}

TEST_F(Profiles, IntSectionAndSectionNames) {
  EXPECT_EQ(GetPrivateProfileIntW(TEXT("LOG"), TEXT("Log"), 5, kFile), 3u);
  EXPECT_EQ(GetPrivateProfileIntW(TEXT("LOG"), TEXT("Nope"), 5, kFile), 5u);
  // A key that is there but holds no number gives 0; the default 5 is for a missing key.
  EXPECT_EQ(GetPrivateProfileIntW(TEXT("Model_A_1_2"), TEXT("ColorMode.enforced"), 5, kFile), 0u);
  WCHAR buf[128];
  const DWORD n = GetPrivateProfileSectionW(TEXT("model_a_1_2"), buf, 128, kFile);
  // The count leaves out the list's closing NUL: 23 characters and their NUL make 24, and n + 1
  // takes in the last one.
  EXPECT_EQ(std::u16string(buf, n + 1), std::u16string(u"ColorMode.enforced=gray\0\0", 25));
  const DWORD names = GetPrivateProfileSectionNamesW(buf, 128, kFile);
  EXPECT_EQ(names, 20u);
  WCHAR none[8] = {u'#'};
  EXPECT_EQ(GetPrivateProfileStringW(TEXT("LOG"), TEXT("Log"), TEXT("d"), none, 8, TEXT("C:\\absent.ini")),
            1u);
  EXPECT_EQ(std::u16string(none), u"d");
}

TEST_F(Profiles, WritesReplaceAddAndDeleteKeepingTheRest) {
  // The name finds the first matching section, [LOG], and the line is rewritten with the caller's
  // spelling and without its blanks; the later [log] keeps its Log=9.
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("log"), TEXT("LOG"), TEXT("0x10011"), kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("LOG"), TEXT("New"), TEXT("1"), kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Fresh"), TEXT("a"), TEXT("b"), kFile));
  // A null value deletes the key; in the next call a null key deletes the section with all its
  // lines.
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("LOG"), TEXT("Quoted"), nullptr, kFile));
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("Model_A_1_2"), nullptr, nullptr, kFile));
  EXPECT_EQ(ReadLinuxFile(root_ + "/kestdrv.cfg"),
            "; driver switches\r\n"
            "[LOG]\r\n"
            "LOG=0x10011\r\n"
            "LOGOUT.DDMID=257\r\n"
            "logout.ddmid=0x0101\r\n"
            "New=1\r\n"
            "\r\n"
            "[log]\r\n"
            "Log=9\r\n"
            "[Fresh]\r\n"
            "a=b\r\n");
  // A bare file name lives in the Windows folder.
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("S"), TEXT("k"), TEXT("v"), TEXT("win.ini")));
  EXPECT_EQ(ReadLinuxFile(root_ + "/Windows/win.ini"), "[S]\r\nk=v\r\n");
  char ansi[16];
  EXPECT_EQ(GetPrivateProfileStringA("S", "K", "", ansi, sizeof ansi, "win.ini"), 1u);
  EXPECT_STREQ(ansi, "v");
}

}  // namespace
