// The file and colour dialogs as the package calls them: what the caller's
// record gets back, what a test sees of the dialog, and the errors.
#include <commdlg.h>

#include <array>

#include "comctl_test_util.h"

namespace {

using comctl_test::Text;
using platform::testing::AnswerColorDialog;
using platform::testing::AnswerFileDialog;
using platform::testing::FileDialogAnswer;

// Drives the file and colour dialogs without a user: where a dialog is to be answered, the test
// queues the answer first, makes the call, then compares the caller's record, CommDlgExtendedError
// and the list of shown dialogs with what it expects. The fixture fills one complete OPENFILENAMEW
// before each test, and the file tests change the fields they are about. User-interface failures
// land in failures_ through the handler the base SetUp installs, so that SetUp has to run first.
class CommonDialogs : public comctl_test::ComctlTest {
 protected:
  void SetUp() override {
    ComctlTest::SetUp();
    // The folder may remain from an earlier test, so an existing one counts as success; any other
    // failure is fatal here and the test body does not run.
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\a"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    ofn_.lStructSize = sizeof(OPENFILENAMEW);
    // Label and pattern alternate, each ended by a null. The last written \0 and the literal's own
    // terminator together form the double null that ends the list.
    ofn_.lpstrFilter = TEXT("Favourites\0*.fav\0All\0*.*\0");
    ofn_.nFilterIndex = 1;
    ofn_.lpstrFile = file_;
    // Counts characters, terminator included, and must match the length of file_.
    ofn_.nMaxFile = 261;
    ofn_.lpstrTitle = TEXT("Import");
    ofn_.lpstrInitialDir = TEXT("C:\\a");
    ofn_.Flags = 0x20805;
  }

  OPENFILENAMEW ofn_{};
  WCHAR file_[261] = {};
};

// Leaves the other members at their defaults; an answer with no path at all is how the tests below
// script Cancel.
FileDialogAnswer Choose(const Text& path) {
  FileDialogAnswer a;
  a.path = path;
  return a;
}

TEST_F(CommonDialogs, AnOpenDialogHandsBackThePathWithItsNameAndExtensionOffsets) {
  AnswerFileDialog(Choose(TEXT("C:\\a\\b.txt")));
  ASSERT_TRUE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(Text(file_), TEXT("C:\\a\\b.txt"));
  EXPECT_EQ(ofn_.nFileOffset, 5);
  EXPECT_EQ(ofn_.nFileExtension, 7);
  EXPECT_EQ(CommDlgExtendedError(), 0u);

  const auto shown = platform::testing::ShownFileDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_FALSE(shown[0].save);
  // SetUp stored sizeof here, so this also pins the record's layout to the 152 bytes it has on
  // 64-bit Windows.
  EXPECT_EQ(shown[0].request.lStructSize, 152u);
  EXPECT_EQ(shown[0].request.Flags, 0x20805u);
  EXPECT_EQ(shown[0].title, TEXT("Import"));
  EXPECT_EQ(shown[0].initialDirectory, TEXT("C:\\a"));
  ASSERT_EQ(shown[0].filters.size(), 2u);
  EXPECT_EQ(shown[0].filters[0], std::make_pair(Text(TEXT("Favourites")), Text(TEXT("*.fav"))));
  EXPECT_EQ(shown[0].filters[1], std::make_pair(Text(TEXT("All")), Text(TEXT("*.*"))));
}

TEST_F(CommonDialogs, NameAndExtensionOffsetsFollowTheChosenName) {
  struct Case {
    const WCHAR* answer;
    const WCHAR* defaultExtension;
    const WCHAR* path;
    WORD nameOffset;
    WORD extensionOffset;
  };
  // For x.y.zip the name starts at 5 and the dots stand at 6 and 8, so the extension offset is 9.
  const Case cases[] = {
      {TEXT("C:\\a\\b.txt"), nullptr, TEXT("C:\\a\\b.txt"), 5, 7},
      {TEXT("C:\\a\\noext"), nullptr, TEXT("C:\\a\\noext"), 5, 0},           // no extension: 0
      {TEXT("C:\\a\\.profile"), nullptr, TEXT("C:\\a\\.profile"), 5, 6},     // a name that is all extension
      {TEXT("C:\\a\\x.y.zip"), nullptr, TEXT("C:\\a\\x.y.zip"), 5, 9},       // the last dot counts
      {TEXT("C:\\a\\fav"), TEXT("fav"), TEXT("C:\\a\\fav.fav"), 5, 9},       // the default extension is added
      {TEXT("C:\\a\\sub\\..\\b.txt"), nullptr, TEXT("C:\\a\\b.txt"), 5, 7},  // made canonical
  };
  for (const Case& c : cases) {
    // The pointer difference is the row's index, which a failure message then shows.
    SCOPED_TRACE(&c - cases);
    ofn_.lpstrDefExt = c.defaultExtension;
    ofn_.Flags = OFN_HIDEREADONLY;
    AnswerFileDialog(Choose(c.answer));
    ASSERT_TRUE(GetSaveFileNameW(&ofn_));
    EXPECT_EQ(Text(file_), c.path);
    EXPECT_EQ(ofn_.nFileOffset, c.nameOffset);
    EXPECT_EQ(ofn_.nFileExtension, c.extensionOffset);
  }
}

TEST_F(CommonDialogs, ASmallBufferGivesBufferTooSmallWithTheNeededSize) {
  WCHAR small[8] = {};
  ofn_.lpstrFile = small;
  ofn_.nMaxFile = 8;
  AnswerFileDialog(Choose(TEXT("C:\\a\\b.txt")));
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
  // On this error the buffer holds no path; its first WCHAR carries the needed length instead.
  EXPECT_EQ(small[0], 11);  // ten characters and the terminator
  // The next dialog starts clean.
  ofn_.lpstrFile = file_;
  ofn_.nMaxFile = 261;
  AnswerFileDialog(FileDialogAnswer{});
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  // A zero error after FALSE is what tells Cancel from a failure, so the earlier code must not
  // linger.
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_TRUE(failures_.empty());
}

TEST_F(CommonDialogs, ABadRecordFailsWithItsErrorAndShowsNothing) {
  ofn_.lStructSize = 100;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  // Made valid again so that the zero buffer length is the one thing left to refuse.
  ofn_.lStructSize = sizeof(OPENFILENAMEW);
  ofn_.nMaxFile = 0;
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
  EXPECT_TRUE(platform::testing::ShownFileDialogs().empty());
}

TEST_F(CommonDialogs, AChoiceTheDialogRefusesIsTriedAgainWithTheNextAnswer) {
  // The folder must exist (OFN_PATHMUSTEXIST), and a save over an existing
  // file needs the user's yes.
  HANDLE f = CreateFileW(TEXT("C:\\a\\old.fav"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE);
  // TearDown compares the live handle count with the one taken in SetUp, so the handle must not
  // stay open.
  CloseHandle(f);
  ofn_.Flags |= OFN_OVERWRITEPROMPT;
  AnswerFileDialog(Choose(TEXT("C:\\missing\\x.fav")));
  FileDialogAnswer no = Choose(TEXT("C:\\a\\old.fav"));
  no.replaceExisting = false;
  AnswerFileDialog(no);
  AnswerFileDialog(Choose(TEXT("C:\\a\\new.fav")));
  ASSERT_TRUE(GetSaveFileNameW(&ofn_));
  EXPECT_EQ(Text(file_), TEXT("C:\\a\\new.fav"));
  const auto shown = platform::testing::ShownFileDialogs();
  ASSERT_EQ(shown.size(), 1u);
  // The three queued answers are spent inside one dialog: missing folder, refused overwrite, then
  // new.fav. Hence one shown entry with three tries.
  EXPECT_EQ(shown[0].tries.size(), 3u);
  EXPECT_TRUE(shown[0].save);
  DeleteFileW(TEXT("C:\\a\\old.fav"));
}

TEST_F(CommonDialogs, AnUnscriptedDialogFailsTheTestAndAnswersCancel) {
  // Nothing is queued here; the report goes to failures_ and can be checked as an expected result.
  EXPECT_FALSE(GetOpenFileNameW(&ofn_));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_NE(failures_[0].find("Import"), std::string::npos);
  EXPECT_FALSE(ChooseColorW(nullptr));
  CHOOSECOLORW cc{};
  COLORREF custom[16] = {};
  cc.lStructSize = sizeof(cc);
  cc.lpCustColors = custom;
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  // One more than before both colour calls: the unanswered dialog reports, the null record does
  // not.
  EXPECT_EQ(failures_.size(), 2u);
}

TEST_F(CommonDialogs, TheColourDialogRecordsFullOpenAndTheCustomSlots) {
  COLORREF custom[16];
  for (COLORREF& c : custom) c = RGB(255, 255, 255);
  custom[0] = RGB(10, 20, 30);
  CHOOSECOLORW cc{};
  cc.lStructSize = sizeof(cc);
  cc.rgbResult = RGB(10, 20, 30);
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;

  platform::testing::ColorDialogAnswer pick;
  pick.color = RGB(1, 2, 3);
  // The other fifteen slots are zero, which is black; the test looks at slot 5 alone.
  std::array<COLORREF, 16> after{};
  after[5] = RGB(9, 9, 9);
  pick.customColors = after;
  AnswerColorDialog(pick);
  ASSERT_TRUE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(1, 2, 3));
  EXPECT_EQ(custom[5], RGB(9, 9, 9));

  AnswerColorDialog(platform::testing::ColorDialogAnswer{});  // Cancel keeps everything
  // Differs from the colour the first dialog returned, so a write on Cancel would show.
  cc.rgbResult = RGB(7, 7, 7);
  EXPECT_FALSE(ChooseColorW(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(7, 7, 7));

  const auto shown = platform::testing::ShownColorDialogs();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].flags & CC_FULLOPEN, static_cast<DWORD>(CC_FULLOPEN));
  // The entry keeps what the dialog was opened with, although cc.rgbResult has changed twice
  // since.
  EXPECT_EQ(shown[0].initialColor, RGB(10, 20, 30));
  EXPECT_EQ(shown[0].customColors[0], RGB(10, 20, 30));
  EXPECT_EQ(shown[0].customColors[1], RGB(255, 255, 255));
  EXPECT_TRUE(shown[0].result);
  EXPECT_FALSE(shown[1].result);
  // The first dialog wrote slot 5 into the caller's array, and the second call passed that same
  // array in again.
  EXPECT_EQ(shown[1].customColors[5], RGB(9, 9, 9));
}

}  // namespace
