// The file log output: CR LF line ends counted in the size limit, rotation to
// "<path>.bak", and what happens when the file cannot be written or moved.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "log/pmc_log_output.h"

namespace {

// Drives a file log output through Windows paths and checks the resulting bytes on the host's file
// system. Each test gets a reset file system and an output without a file name; it names the file,
// writes lines and reads back the live file and, where rotation matters, its ".bak". LinuxPath
// maps kPath to the host path, while Put and Content go around the output, to plant files before
// it opens them and to read what it left.
class PmcFileLog : public ::testing::Test {
 protected:
  static constexpr char kPath[] = "C:\\Windows\\Temp\\pmc.log";

  void SetUp() override {
    platform::testing::ResetFileSystem();
    output = CPmcFileLogOutput::create("target");
    ASSERT_NE(output, nullptr);
  }
  void TearDown() override {
    // A test that stops at a failed assertion may leave the cap set, which would spoil the next
    // test's writes.
    platform::testing::ClearFreeSpaceCap();
    output->destroy();
  }

  static std::string LinuxPath(const char* suffix = "") {
    std::u16string windows;
    // Widening one char at a time is right only for ASCII, which kPath and the suffixes are.
    for (const char* p = kPath; *p != 0; ++p) windows.push_back(static_cast<char16_t>(*p));
    for (const char* p = suffix; *p != 0; ++p) windows.push_back(static_cast<char16_t>(*p));
    return platform::testing::LinuxPathOf(windows.c_str());
  }

  static std::string Content(const std::string& linuxPath) {
    // Binary mode keeps CR LF as it is; a file that does not exist reads as an empty string.
    std::ifstream in(linuxPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  static void Put(const std::string& linuxPath, const std::string& bytes) {
    // The temporary stream is flushed and closed at the end of the statement, before the output
    // opens the file.
    std::ofstream(linuxPath, std::ios::binary) << bytes;
  }

  CPmcFileLogOutput* output = nullptr;
};

TEST_F(PmcFileLog, WithoutAFileNameEveryLineFails) {
  EXPECT_EQ(output->write("x"), NPmcResult::kLogFileError);
  EXPECT_EQ(output->write("x"), NPmcResult::kLogFileError);
  // The name is accepted although its folder is missing; the error shows up at the write.
  EXPECT_EQ(output->set_file_name("C:\\NoSuchFolder\\pmc.log"), NPmcResult::kSuccess);
  EXPECT_EQ(output->write("x"), NPmcResult::kLogFileError);
  EXPECT_EQ(output->write(nullptr), NPmcResult::kInvalidArgument);
}

TEST_F(PmcFileLog, TheLimitCountsTheLineEndAsTwoBytesAndRotationReplacesTheOldBackup) {
  Put(LinuxPath(".bak"), "older generation");
  ASSERT_TRUE(output->set_max_size(100));
  ASSERT_EQ(output->set_file_name(kPath), NPmcResult::kSuccess);
  const std::string longest(98, 'a');  // 100 bytes with its line end
  // 99 + 2 = 101 bytes can't fit even in an empty file, so the line is refused and nothing
  // rotates.
  EXPECT_EQ(output->write(std::string(99, 'z').c_str()), NPmcResult::kNoResult);
  ASSERT_EQ(output->write(longest.c_str()), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath()), longest + "\r\n");
  EXPECT_EQ(Content(LinuxPath(".bak")), "older generation");

  // Even an empty line's line end passes the limit now.
  ASSERT_EQ(output->write(""), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath(".bak")), longest + "\r\n");
  EXPECT_EQ(Content(LinuxPath()), "\r\n");

  const std::string line(47, 'b');  // 49 bytes: two fit behind the empty line
  ASSERT_EQ(output->write(line.c_str()), NPmcResult::kSuccess);
  ASSERT_EQ(output->write(line.c_str()), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath()), "\r\n" + line + "\r\n" + line + "\r\n");
  // 100 + 3 bytes would pass the limit, so the full file becomes the backup and "c" starts a new
  // one.
  ASSERT_EQ(output->write("c"), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath(".bak")), "\r\n" + line + "\r\n" + line + "\r\n");
  EXPECT_EQ(Content(LinuxPath()), "c\r\n");
}

TEST_F(PmcFileLog, AnExistingFileIsAppendedToAndCountsTowardsTheLimit) {
  Put(LinuxPath(), std::string(90, 'o'));
  output->set_max_size(100);
  ASSERT_EQ(output->set_file_name(kPath), NPmcResult::kSuccess);
  ASSERT_EQ(output->write("1234567"), NPmcResult::kSuccess);  // 99 bytes
  EXPECT_EQ(Content(LinuxPath()), std::string(90, 'o') + "1234567\r\n");
  // 99 + 3 = 102 passes 100; if the 90 bytes found at opening were not counted, the file would
  // seem to hold 9 and would not rotate.
  ASSERT_EQ(output->write("x"), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath(".bak")), std::string(90, 'o') + "1234567\r\n");
  EXPECT_EQ(Content(LinuxPath()), "x\r\n");
}

TEST_F(PmcFileLog, WhenTheFileCannotBeMovedAsideEveryLineStaysInTheLiveFile) {
  // "<path>.bak" is a folder with a file in it: neither deleted nor replaced.
  std::filesystem::create_directory(LinuxPath(".bak"));
  Put(LinuxPath(".bak") + "/keep", "kept");
  output->set_max_size(100);
  ASSERT_EQ(output->set_file_name(kPath), NPmcResult::kSuccess);
  const std::string line(40, 'l');
  std::string expected;
  // Each line takes 42 bytes, so the third (126) and the fourth (168) are over the limit; the move
  // fails and the line is appended all the same.
  for (int i = 0; i < 4; ++i) {
    ASSERT_EQ(output->write(line.c_str()), NPmcResult::kSuccess) << i;
    expected += line + "\r\n";
  }
  EXPECT_EQ(Content(LinuxPath()), expected);
  EXPECT_EQ(Content(LinuxPath(".bak") + "/keep"), "kept");

  // Once the folder is gone the next line over the limit rotates.
  std::filesystem::remove_all(LinuxPath(".bak"));
  ASSERT_EQ(output->write("r"), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath(".bak")), expected);
  EXPECT_EQ(Content(LinuxPath()), "r\r\n");
}

TEST_F(PmcFileLog, AFailedWriteAnswersAFileErrorAndTheNextLineTriesAgain) {
  ASSERT_EQ(output->set_file_name(kPath), NPmcResult::kSuccess);
  ASSERT_EQ(output->write("first"), NPmcResult::kSuccess);
  // With no free space the write fails; "lost" must leave no bytes behind, and the output must
  // recover without being named again.
  platform::testing::SetFreeSpaceCap(0);
  EXPECT_EQ(output->write("lost"), NPmcResult::kLogFileError);
  platform::testing::ClearFreeSpaceCap();
  ASSERT_EQ(output->write("second"), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath()), "first\r\nsecond\r\n");
}

TEST_F(PmcFileLog, ANewFileNameTakesEffectAtTheNextLine) {
  ASSERT_EQ(output->set_file_name(kPath), NPmcResult::kSuccess);
  ASSERT_EQ(output->write("one"), NPmcResult::kSuccess);
  ASSERT_EQ(output->set_file_name("C:\\Windows\\Temp\\other.log"), NPmcResult::kSuccess);
  ASSERT_EQ(output->write("two"), NPmcResult::kSuccess);
  EXPECT_EQ(Content(LinuxPath()), "one\r\n");
  EXPECT_EQ(Content(platform::testing::LinuxPathOf(u"C:\\Windows\\Temp\\other.log")), "two\r\n");
  EXPECT_EQ(output->set_file_name(nullptr), NPmcResult::kInvalidArgument);
}

}  // namespace
