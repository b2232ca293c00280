// Fax jobs: the fax attribute lines, the recipient lines of a range, and the
// fax information file, read and deleted only when the driver made it.
#include <gtest/gtest.h>

#include <filesystem>

#include "fax_list_builder.h"
#include "fake_jcl.h"
#include "pjl/pjl_fax_file.h"
#include "pjl_test_env.h"
#include "special_files.h"
#include "stores/fax_records.h"

namespace pjl_test {
namespace {

// Each test gets its own fake job control library, created once the base environment is up and
// deleted before that environment is torn down. The helpers put files in the temporary folder, and
// the tests name such a file in setting 1799 or 375, build a header, and look at both the header
// text and what became of the file.
class PjlFax : public PjlEnv {
 protected:
  testsupport::FakeJobControlLibrary* jcl = nullptr;

  void SetUp() override {
    PjlEnv::SetUp();
    jcl = new testsupport::FakeJobControlLibrary();
  }
  void TearDown() override {
    delete jcl;
    PjlEnv::TearDown();
  }

  WText TempFolder() {
    WCHAR folder[MAX_PATH + 1] = {};
    // GetTempPathW ends its result with a backslash, so callers append a bare file name. The
    // zeroed buffer makes a failed call return an empty text.
    GetTempPathW(MAX_PATH + 1, folder);
    return folder;
  }

  WText DriverTempFile(const std::string& text) {
    WCHAR path[MAX_PATH + 1] = {};
    // The path comes back through the buffer, so this has to run before the text is written.
    // EXPECT is used because ASSERT returns without a value and cannot stand in a function that
    // returns one.
    EXPECT_TRUE(UTIL_MakeTempFileName(path, W(u"ZQF")));
    WriteText(path, text);
    return path;
  }

  // Both settings are needed: with 334 at 5 but 4125 not yet set, a header carries no fax lines.
  void FaxJob() {
    Set(334, 5);
    Set(4125, 1);
  }
};

TEST_F(PjlFax, FaxLinesOnlyForFaxJobsWithTheKit) {
  OpenModel("PJLPLAIN");
  // The fax values are set before the job is a fax job, so the missing lines below can only come
  // from 334 and 4125.
  Set(1803, 2);
  Set(1860, 1);
  Set(1859, 1);
  PjlHeaderContext job = Job(W(u"F"));
  // The leading line break and the single string require the four lines to stand together, in this
  // order, from the start of a line.
  const std::string lines =
      "\n@PJL SET RESOLUTION=400\n@PJL SET JOBATTR=\"@FARE=SUPERFINE\"\n@PJL SET JOBATTR=\"@TRRE=ONERROR\"\n"
      "@PJL SET JOBATTR=\"@TXHE=ON\"\n";
  EXPECT_EQ(Header(job).text.find("RESOLUTION"), std::string::npos);
  Set(334, 5);
  EXPECT_EQ(Header(job).text.find("RESOLUTION"), std::string::npos);
  Set(4125, 1);
  EXPECT_NE(Header(job).text.find(lines), std::string::npos) << Header(job).text;
  // Values outside the tables.
  Set(1803, 7);
  Set(1860, 9);
  Set(1859, 0);
  EXPECT_NE(Header(job).text.find("\n@PJL SET RESOLUTION=200\n@PJL SET JOBATTR=\"@FARE=NORMAL\"\n"
                                  "@PJL SET JOBATTR=\"@TRRE=OFF\"\n@PJL SET JOBATTR=\"@TXHE=OFF\"\n"),
            std::string::npos);
  // Not when the "%" record is not asked for the attribute lines.
  job.fAttributeLines = 0;
  EXPECT_EQ(Header(job).text.find("RESOLUTION"), std::string::npos);
}

TEST_F(PjlFax, RecipientLinesOfARange) {
  OpenModel("PJLFAX");  // device kind 2, bits 18 and 30
  // Setting 380 has to equal the number of entries in the list, here 3, or the recipient lines are
  // left out, as the end of this test shows.
  Set(380, 3);
  const std::vector<BYTE> list = MakeFaxList(3);
  FaxDialSettings dial = {};
  // Builds the expected line of one entry with the fax record functions themselves, so the test
  // checks which entries the header takes, their order and their place, not the wording.
  const auto line = [&](WORD index) {
    BYTE entry[FAXR_ENTRY_SIZE] = {};
    EXPECT_TRUE(FAXR_CopyEntry(list.data(), index, entry));
    char text[512] = {};
    INT length = 0;
    EXPECT_TRUE(FAXR_BuildJobAttributes(FAXR_MODE_ENCODED, entry, &dial, 512, TRUE, FALSE, text, &length));
    return std::string(text, static_cast<size_t>(length));
  };
  // Indexes count from 0 and the last one is included: 0 to 2 covers three entries. Index 3 lies
  // past a list of three, and 2 to 1 ends before it starts, so both fail the whole header.
  const struct {
    WORD first;
    WORD last;
    INT lines;  // -1: fails
  } ranges[] = {{0, 2, 3}, {1, 1, 1}, {2, 2, 1}, {2, 3, -1}, {2, 1, -1}};
  for (const auto& r : ranges) {
    FaxRecipientRange range = {r.first, r.last, list.data()};
    PjlHeaderContext job = Job(W(u"R"));
    job.pFaxRange = &range;
    const BuiltHeader header = Header(job);
    if (r.lines < 0) {
      EXPECT_EQ(header.result, PJL_ERR_JOB) << r.first << " " << r.last;
      continue;
    }
    ASSERT_GT(header.result, 0);
    std::string expected;
    for (WORD i = r.first; i <= r.last; ++i) expected += line(i);
    // Recipient lines end in CR LF while the rest of the header uses LF alone. The last check of
    // this test relies on that: no CR means no recipient line.
    EXPECT_EQ(expected.substr(expected.size() - 2), "\r\n");
    // The number ties the lines to the right entry: a range starting at 1 must hold 5550001.
    EXPECT_NE(expected.find(std::to_string(5550000 + r.first)), std::string::npos);
    // The recipient lines come last, directly before the language is entered.
    EXPECT_NE(header.text.find(expected + "@PJL ENTER LANGUAGE="), std::string::npos) << header.text;
  }

  // A list whose count differs from setting 380 writes no lines.
  const std::vector<BYTE> shorter = MakeFaxList(2);
  // The range is valid for this list of two, but setting 380 still says 3. Unlike a bad range,
  // this does not fail the header.
  FaxRecipientRange range = {0, 1, shorter.data()};
  PjlHeaderContext job = Job(W(u"R"));
  job.pFaxRange = &range;
  const BuiltHeader header = Header(job);
  ASSERT_GT(header.result, 0);
  EXPECT_EQ(header.text.find("5550000"), std::string::npos);
  EXPECT_EQ(header.text.find('\r'), std::string::npos);
}

TEST_F(PjlFax, InformationFileOfTheDriverIsAppendedAndDeleted) {
  OpenModel("PJLPLAIN");
  FaxJob();
  const WText file = DriverTempFile("@PJL SET FAXINFO=1\n");
  SetText(1799, file);
  PjlHeaderContext job = Job(W(u"I"));
  // The file's text starts on a line of its own and goes in before the user name line.
  EXPECT_NE(Header(job).text.find("\n@PJL SET FAXINFO=1\n@PJL SET USERNAME"), std::string::npos);
  EXPECT_FALSE(Exists(file));

  // The one-time file of setting 375 comes first; 1799's stays.
  const WText other = DriverTempFile("@PJL SET OTHER=1\n");
  SetText(1799, other);
  const WText oneTime = TempFolder() + W(u"once.dat");
  WriteText(oneTime, "@PJL SET ONCE=1\n");
  SetText(375, oneTime);
  // One build is kept and searched twice, because building deletes the one-time file and a second
  // build would run without it.
  const std::string text = Header(job).text;
  EXPECT_NE(text.find("@PJL SET ONCE=1\n"), std::string::npos);
  EXPECT_EQ(text.find("OTHER"), std::string::npos);
  EXPECT_FALSE(Exists(oneTime));
  EXPECT_TRUE(Exists(other));
}

TEST_F(PjlFax, OtherFilesAreLeftAlone) {
  OpenModel("PJLPLAIN");
  FaxJob();
  const WText temp = TempFolder();
  // A folder bearing a name the driver could have made: the name passes the rules, so only the
  // check of what it is can refuse it.
  std::filesystem::create_directories(Linux(temp + W(u"ZQF12.tmp")));
  std::filesystem::create_directories(Linux(WText(W(u"C:\\Docs\\"))));
  const struct {
    WORD setting;
    WText path;
    bool createFile;
  } cases[] = {
      {1799, temp + W(u"notes.tmp"), true},        // not a name this driver makes
      {1799, temp + W(u"ZQF12345.tmp"), true},     // five digits
      {1799, W(u"C:\\Docs\\ZQF1A.tmp"), true},     // not a temporary-name folder
      {1799, temp + W(u"ZQF12.tmp"), false},       // a folder
      {1799, W(u"\\\\server\\share\\ZQF1.tmp"), false},
      {1799, temp + W(u"..\\ZQF1.tmp"), false},
      {375, W(u"C:\\Docs\\once.dat"), true},       // outside the temporary folders
      {375, W(u"\\\\.\\pipe\\once"), false},
  };
  for (const auto& c : cases) {
    // Both settings are cleared so that the path of the previous case cannot take part; a file
    // named by 375 would also be used ahead of the one in 1799.
    SetText(375, W(u""));
    SetText(1799, W(u""));
    if (c.createFile) WriteText(c.path, "@PJL SET LEAK=1\n");
    SetText(c.setting, c.path);
    PjlHeaderContext job = Job(W(u"L"));
    const BuiltHeader header = Header(job);
    // A refused path is no error: the header is still built, just without the file's text.
    ASSERT_GT(header.result, 0) << c.setting;
    EXPECT_EQ(header.text.find("LEAK"), std::string::npos) << c.setting;
    if (c.createFile) {
      EXPECT_TRUE(Exists(c.path)) << c.setting;
    }
  }
  EXPECT_TRUE(std::filesystem::is_directory(Linux(temp + W(u"ZQF12.tmp"))));
}

// A link, a FIFO, a device or a folder at a name the rules allow is neither
// read nor deleted: the fax information file of setting 1799 and the one-time
// file of setting 375.
TEST_F(PjlFax, OnlyARegularFileIsReadAndDeleted) {
  OpenModel("PJLPLAIN");
  FaxJob();
  const WText temp = TempFolder();
  for (const WORD setting : {WORD{1799}, WORD{375}}) {
    for (const special_files::Kind kind : special_files::kAll) {
      SCOPED_TRACE(std::to_string(setting) + " " + special_files::NameOf(kind));
      // Each name fits the rules of its setting, so a refusal here comes from the kind of file and
      // not from its path.
      const WText path = temp + (setting == 1799 ? W(u"ZQF7.tmp") : W(u"once.dat"));
      std::string reason;
      if (!special_files::Make(kind, Linux(path), "@PJL SET LEAK=1\n", &reason)) {
        ASSERT_EQ(kind, special_files::Kind::Device) << reason;
        continue;  // making a device needs a right this run lacks
      }
      SetText(375, W(u""));
      SetText(1799, W(u""));
      SetText(setting, path);
      PjlHeaderContext job = Job(W(u"S"));
      const BuiltHeader header = Header(job);
      ASSERT_GT(header.result, 0);
      EXPECT_EQ(header.text.find("LEAK"), std::string::npos);
      EXPECT_TRUE(special_files::Present(Linux(path)));
      std::error_code ec;
      // The next kind is made at the same path, so this one must go first. The error code keeps a
      // failed removal from throwing.
      std::filesystem::remove_all(Linux(path), ec);
    }
  }
}

TEST_F(PjlFax, PathRules) {
  const WText temp = TempFolder();
  // After the prefix come one to four hexadecimal digits, in either case: "1" and "A0b9" pass,
  // while no digit at all and "G1" do not.
  EXPECT_TRUE(PJL_IsDriverTempPath((temp + W(u"ZQF1.tmp")).c_str(), W(u"ZQF")));
  EXPECT_TRUE(PJL_IsDriverTempPath((temp + W(u"zqfA0b9.TMP")).c_str(), W(u"ZQF")));
  EXPECT_FALSE(PJL_IsDriverTempPath((temp + W(u"ZQF.tmp")).c_str(), W(u"ZQF")));
  EXPECT_FALSE(PJL_IsDriverTempPath((temp + W(u"ZQFG1.tmp")).c_str(), W(u"ZQF")));
  EXPECT_FALSE(PJL_IsDriverTempPath((temp + W(u"ZQP1.tmp")).c_str(), W(u"ZQF")));
  // A stream suffix, a path without a folder and a null pointer are all refused.
  EXPECT_FALSE(PJL_IsDriverTempPath((temp + W(u"ZQF1.tmp:stream")).c_str(), W(u"ZQF")));
  EXPECT_FALSE(PJL_IsDriverTempPath(W(u"ZQF1.tmp"), W(u"ZQF")));
  EXPECT_FALSE(PJL_IsDriverTempPath(nullptr, W(u"ZQF")));
  // Here the file name is free, but the file must lie directly in the folder: a subfolder or a
  // "\\?\" prefix is refused.
  EXPECT_TRUE(PJL_IsTemporaryFolderPath((temp + W(u"anything.bin")).c_str()));
  EXPECT_FALSE(PJL_IsTemporaryFolderPath((temp + W(u"sub\\anything.bin")).c_str()));
  EXPECT_FALSE(PJL_IsTemporaryFolderPath(W(u"\\\\?\\C:\\Temp\\a.bin")));
}

}  // namespace
}  // namespace pjl_test
