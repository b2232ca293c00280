// The compiler as a user meets it: errors name the file and line, exit
// non-zero and leave no output; the README's example compiles and opens; the
// same source always gives the same bytes.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "model_db.h"

namespace fs = std::filesystem;
namespace pt = platform::testing;

namespace {

struct CompileRun {
  int exitCode;
  std::string output;
};

CompileRun Compile(const std::string& source, const std::string& output, const std::string& extra = "") {
  const std::string command =
      std::string(KEST_DDDC) + " " + extra + " -o '" + output + "' '" + source + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  const int status = pclose(pipe);
  return CompileRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Dddc : public ::testing::Test {
 protected:
  void SetUp() override {
    work = fs::temp_directory_path() / ("dddc_test_" + std::to_string(getpid()));
    fs::create_directories(work);
  }
  void TearDown() override { fs::remove_all(work); }
  fs::path work;
};

TEST_F(Dddc, ErrorsNameFileAndLineAndLeaveNoOutput) {
  struct Case {
    const char* file;
    int line;
    const char* words;
  };
  const Case cases[] = {
      {"unknown_keyword.ddds", 5, "unknown keyword 'colour'"},
      {"option_position.ddds", 5, "option identifier 3 stands at position 2"},
      {"missing_pairs.ddds", 9, "names pairs record 2, which does not exist"},
      {"long_string.ddds", 3, "longer than 63"},
      {"font_widths_count.ddds", 7, "'widths' holds 2 widths; 'codes' asks for one per code, 3"},
      {"font_block_twice.ddds", 6, "either as hex: or by name, not both"},
  };
  for (const Case& c : cases) {
    const std::string source = std::string(KEST_DDDC_ERRORS) + "/" + c.file;
    const fs::path output = work / "OUT.DDD";
    std::ofstream(output) << "stale output of an earlier compile";
    const CompileRun run = Compile(source, output.string());
    EXPECT_EQ(run.exitCode, 1) << c.file;
    EXPECT_NE(run.output.find(source + ":" + std::to_string(c.line) + ": error: "), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(c.words), std::string::npos) << run.output;
    EXPECT_FALSE(fs::exists(output)) << c.file;
  }
  // The same inconsistency, kept on purpose, compiles.
  EXPECT_EQ(
      Compile(std::string(KEST_DDDC_ERRORS) + "/kept_position.ddds", (work / "KEPT.DDD").string()).exitCode,
      0);
}

TEST_F(Dddc, TheReadmeExampleCompilesAndOpens) {
  const std::string readme = ReadFile(fs::path(KEST_DDDC_SOURCE_DIR) / "README.md");
  const std::string example = ReadFile(fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds");
  ASSERT_FALSE(example.empty());
  EXPECT_NE(readme.find(example), std::string::npos) << "the README shows example.ddds as it is";

  const CompileRun run =
      Compile((fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds").string(), (work / "EXAMPLE.DDD").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(work / "EXAMPLE.DAT"));
  pt::MapDrive('X', work.string());
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("X:\\EXAMPLE.DDD"));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(DDD_GetPropertyValue(context->main, 4, 2, 0), 99u);
  ModelRecord* letter = nullptr;
  ASSERT_EQ(DDD_ReadRecord(TRUE, context->main, context->companion, DDD_REC_DOCUMENT_FEATURE, 8, 2, &letter),
            DDD_OK);
  ModelRecord* paper = nullptr;
  WORD type = 0;
  ASSERT_EQ(DDD_ReadOptionDetail(FALSE, context->main, context->companion, letter, &type, &paper), DDD_OK);
  EXPECT_EQ(DDD_GetPaperSize(paper)->wFirst, 2159);  // from the companion
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DDD_GetRecordName(letter))), u"Letter");
  DDD_ReleaseRecord(paper);
  DDD_ReleaseRecord(letter);
  EXPECT_TRUE(DDD_CloseModelContext(context));
}

TEST_F(Dddc, CompilingTwiceGivesTheSameBytes) {
  const std::string source = std::string(KEST_DDD_SOURCES) + "/roundtrip.ddds";
  fs::create_directories(work / "a");
  fs::create_directories(work / "b");
  ASSERT_EQ(Compile(source, (work / "a" / "ROUNDTRP.DDD").string(), "--level 1280").exitCode, 0);
  ASSERT_EQ(Compile(source, (work / "b" / "ROUNDTRP.DDD").string(), "--level 1280").exitCode, 0);
  for (const char* name : {"ROUNDTRP.DDD", "ROUNDTRP.DAT"}) {
    const std::string a = ReadFile(work / "a" / name);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadFile(work / "b" / name)) << name;
    EXPECT_EQ(a, ReadFile(fs::path(KEST_DDD_FIXTURES) / "L1280" / name)) << name;
  }
}

}  // namespace
