// The compiler as a user meets it: errors name the file and line, exit
// non-zero and leave no output; the README's example compiles and opens; the
// same source always gives the same bytes.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "../../tests/tool_run.h"
#include "model_db.h"

namespace fs = std::filesystem;
namespace pt = platform::testing;

namespace {

// Runs the compiler as a child process and checks what it leaves behind: exit status, message text
// and the files in a folder. The fixture gives a test its own work folder. Compile runs the tool
// with both output streams merged, while the table of bad inputs goes through tooltest::RunTool to
// look at the error text alone. HeaderedSource, NumberLine and Repeated build sources whose line
// numbers the expected messages rely on. The last two tests open a compiled pair in the reader and
// compare compiled bytes with stored fixtures.
struct CompileRun {
  int exitCode;
  std::string output;
};

// The command goes through the shell: the two paths stand in single quotes and so must not contain
// one, while `extra` is left bare so that "--level 1280" splits into two arguments.
CompileRun Compile(const std::string& source, const std::string& output, const std::string& extra = "") {
  const std::string command =
      std::string(KEST_DDDC) + " " + extra + " -o '" + output + "' '" + source + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  std::string text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
  // The pipe has been read to its end by now; closing it earlier could stop a compiler that is
  // still writing and change its exit status.
  const int status = pclose(pipe);
  // A compiler killed by a signal gives -1, so a crash cannot pass for the expected exit 1.
  return CompileRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, text};
}

using tooltest::ReadWhole;

class Dddc : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes that run at the same time out of each other's folder.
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
  // The line is the one the message must name, and the words are only a part of its text.
  const Case cases[] = {
      {"unknown_keyword.ddds", 5, "unknown keyword 'colour'"},
      {"option_position.ddds", 5, "option identifier 3 stands at position 2"},
      {"constraint_position.ddds", 7, "constraint2 identifier 4 stands at position 2"},
      {"missing_pairs.ddds", 9, "names pairs record 2, which does not exist"},
      {"long_string.ddds", 3, "longer than 63"},
      {"font_widths_count.ddds", 7, "'widths' holds 2 widths; 'codes' asks for one per code, 3"},
      {"font_block_twice.ddds", 6, "either as hex: or by name, not both"},
      {"font_width_array_end.ddds", 8, "font 1: a 'width-array' from 65534 with 3 widths ends past code 65535"},
  };
  for (const Case& c : cases) {
    const std::string source = std::string(KEST_DDDC_ERRORS) + "/" + c.file;
    const fs::path output = work / "OUT.DDD";
    // The stale file shows that a refused compile also removes an earlier output. The unnamed
    // stream closes at the end of this statement, so the text is on disk before the compiler
    // starts.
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

// A source whose header is complete; `body` follows it.
std::string HeaderedSource(const std::string& header, const std::string& body) {
  return "level 1280\nversion \"T:1.0.0\"\n" + header + body;
}

// A line of `count` numbers after `keyword`.
std::string NumberLine(const std::string& keyword, int count) {
  // The keyword brings its own indentation, and all the numbers stay on one line, so even 65537
  // values move the line count by one only.
  std::string line = keyword;
  for (int i = 0; i < count; ++i) line += " 7";
  return line + "\n";
}

std::string Repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// Every way a hostile user found to lose data, write a wrong file or crash the
// compiler: each ends with exit 1 or 2, one line naming the file and the
// problem, the source untouched and no output, temporary or not, left behind.
TEST_F(Dddc, BadInputsFailCleanlyAndLeaveOnlyWhatWasThere) {
  struct BadInput {
    const char* what;
    std::string source;  // written to SRC.ddds; empty: the example
    std::string arguments;  // {src} is the source, {out} the output, {dir} the folder
    int exitCode;
    std::string stderrWords;
    // Compared as a whole set, so a leftover temporary file fails the case just as a leftover
    // output does.
    std::set<std::string> after;  // the folder's entries after the run
    // Runs after SRC.ddds is written and before the compiler starts; nullptr when the case needs
    // nothing more in the folder.
    std::function<void(const fs::path&)> prepare;
  };
  const std::string pairs1 = "record pairs 1\n  first 0 0\n";
  std::string manyPairs;
  for (int id = 0; id < 65536; ++id) manyPairs += "record pairs " + std::to_string(id) + "\n";
  const std::string font1 = "level 5632\nversion \"T:1.0.0\"\nrecord font 1\n  name \"F1\"\n  codes 32 126\n";
  // Some inputs depend on exact bytes. "\xC3\x97" is one character that takes two bytes in code
  // page 932, so 63 of them make 126. The text with a zero byte passes its length, 12, because a
  // plain literal would end at the zero. Level 4294967552 is 2^32 + 256 and would turn into 256 if
  // it were cut to 32 bits.
  const std::vector<BadInput> cases = {
      {"65,536 kerning pairs behind the 16-bit count of a font's table",
       font1 + Repeated("  kern 65 86 -80\n", 65536), "-o {out} {src}", 1,
       "SRC.ddds:6: error: font 1: 'kern' holds 65536 entries; its 16-bit count holds at most 65535", {"SRC.ddds"},
       nullptr},
      {"65,536 width pairs behind the 16-bit count of a font's table",
       font1 + Repeated("  width-pair 300 500\n", 65536), "-o {out} {src}", 1,
       "SRC.ddds:6: error: font 1: 'width-pair' holds 65536 entries; its 16-bit count holds at most 65535",
       {"SRC.ddds"}, nullptr},
      {"a width range of a negative width",
       font1 + "  width-range 32 126 -5\n", "-o {out} {src}", 1,
       "SRC.ddds:6: error: font 1: 'width-range' holds -5; its 16-bit fields hold 0..65535", {"SRC.ddds"},
       nullptr},
      {"a negative direct width",
       "level 5632\nversion \"T:1.0.0\"\nrecord font 1\n  name \"F1\"\n  codes 65 66\n  widths 500 -1\n",
       "-o {out} {src}", 1, "SRC.ddds:6: error: font 1: 'widths' holds -1; its 16-bit fields hold 0..65535", {"SRC.ddds"}, nullptr},
      {"a companion name Windows cannot hold (a control character)",
       HeaderedSource("companion \"C\x06GMODEL.DAT\"\n", ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the companion \"C\x06GMODEL.DAT\" must be a plain file name", {"SRC.ddds"}, nullptr},
      {"a companion name Windows would open without its trailing dot",
       HeaderedSource("companion \"CFGMODEL.DAT.\"\n", ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the companion \"CFGMODEL.DAT.\" must be a plain file name", {"SRC.ddds"}, nullptr},
      {"a code page set after the companion text doubles its bytes",
       HeaderedSource("companion \"" + Repeated("\xC3\x97", 63) + "\"\ncodepage 932\n", ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the companion text is 126 bytes in code page 932, longer than 63", {"SRC.ddds"}, nullptr},
      {"an identification that outgrows its field in the later code page",
       HeaderedSource("identification \"" + Repeated("\xC3\x97", 40) + "\"\ncodepage 932\n", ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the identification text is 80 bytes in code page 932, longer than 63", {"SRC.ddds"},
       nullptr},
      {"a model text the later code page cannot write",
       HeaderedSource("model \"caf\xC3\xA9\"\ncodepage 932\n", ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the model text cannot be written in code page 932", {"SRC.ddds"}, nullptr},
      {"65,537 values behind a 16-bit count",
       HeaderedSource("", pairs1 + "record range 1\n  limits 1\n" + NumberLine("  values", 65537)), "-o {out} {src}", 1,
       "SRC.ddds:7: error: range 1: 'values' holds 65537 entries; its 16-bit count holds at most 65535",
       {"SRC.ddds"}, nullptr},
      {"65,536 values of a counted property",
       HeaderedSource("", NumberLine("property 3", 65536)), "-o {out} {src}", 1,
       "SRC.ddds:3: error: property 3 holds 65536 values; its 16-bit count holds at most 65535", {"SRC.ddds"},
       nullptr},
      {"65,536 pairs records in one section", HeaderedSource("", manyPairs), "-o {out} {src}", 1,
       "SRC.ddds:65538: error: 65536 pairs records; a section's 16-bit count holds at most 65535", {"SRC.ddds"},
       nullptr},
      {"a zero byte in a header text", HeaderedSource(std::string("model \"A\0B\"\n", 12), ""), "-o {out} {src}", 1,
       "SRC.ddds:3: error: the model text holds a zero byte", {"SRC.ddds"}, nullptr},
      {"a version text readers cannot take apart", "level 1280\nversion \"C*1.0.0\"\n", "-o {out} {src}", 1,
       "SRC.ddds:2: error: the version text \"C*1.0.0\" is not written X:a.b.c", {"SRC.ddds"}, nullptr},
      {"-o naming the source", "", "-o {src} {src}", 1, "the output would overwrite the source", {"SRC.ddds"}, nullptr},
      {"an output that is a folder", "", "-o {dir}/OUT.DDD {src}", 1, "OUT.DDD: error: is a folder",
       {"SRC.ddds", "OUT.DDD"}, [](const fs::path& w) { fs::create_directory(w / "OUT.DDD"); }},
      {"a companion whose name is a folder", "", "-o {out} {src}", 1, "EXAMPLE.DAT: error: is a folder",
       {"SRC.ddds", "EXAMPLE.DAT"},
       [](const fs::path& w) {
         fs::create_directory(w / "EXAMPLE.DAT");
         // With a file inside, the folder cannot be removed the way an empty one could.
         std::ofstream(w / "EXAMPLE.DAT" / "keep") << "x";
       }},
      {"an output named like the companion", "", "-o {dir}/example.dat {src}", 1,
       "SRC.ddds:6: error: the companion \"EXAMPLE.DAT\" has the output's own name", {"SRC.ddds"}, nullptr},
      {"an empty level", "", "--level '' -o {out} {src}", 2, "dddc: --level takes a decimal format level", {"SRC.ddds"},
       nullptr},
      {"level 0", "", "--level 0 -o {out} {src}", 2, "dddc: --level takes a decimal format level", {"SRC.ddds"},
       nullptr},
      {"a level beyond 32 bits", "", "--level 4294967552 -o {out} {src}", 2, "dddc: --level takes a decimal format level",
       {"SRC.ddds"}, nullptr},
      {"a level with trailing letters", "", "--level 1280x -o {out} {src}", 2,
       "dddc: --level takes a decimal format level", {"SRC.ddds"}, nullptr},
      {"a folder as the source", "", "-o {out} {dir}/FOLDER", 1, "FOLDER:0: error: cannot be read: it is a folder",
       {"SRC.ddds", "FOLDER"}, [](const fs::path& w) { fs::create_directory(w / "FOLDER"); }},
  };
  // Stands in for cases with an empty source, so the line they expect, such as 6 for the
  // companion, is a line of example.ddds.
  const std::string example = ReadWhole(fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds");
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = work / "case";
    // A fresh folder for each case, so that `after` can list its entries exactly.
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path src = dir / "SRC.ddds";
    const std::string text = c.source.empty() ? example : c.source;
    std::ofstream(src, std::ios::binary) << text;
    if (c.prepare) c.prepare(dir);
    std::string arguments = c.arguments;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"{out}", (dir / "OUT.DDD").string()},
                                      {"{src}", src.string()},
                                      {"{dir}", dir.string()}}) {
      // Replaces until no placeholder is left, so a value must not contain its own placeholder or
      // the loop would not end.
      for (std::size_t at; (at = arguments.find(name)) != std::string::npos;) arguments.replace(at, name.size(), value);
    }
    // The captured error text goes to the work folder, not to `dir`, where it would show up among
    // the compared entries.
    const tooltest::ToolRun run =
        tooltest::RunTool(std::string(KEST_DDDC) + " " + arguments, work / "stderr");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_NE(run.err.find(c.stderrWords), std::string::npos) << run.err;
    // One line names the problem; a usage error adds the usage line.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.exitCode == 2 ? 2 : 1) << run.err;
    EXPECT_EQ(tooltest::EntriesOf(dir), c.after);
    EXPECT_EQ(ReadWhole(src), text) << "the source is never touched";
  }
}

TEST_F(Dddc, TheCompanionAndTheMainFileReplaceTheirOldVersionsTogether) {
  const fs::path src = fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds";
  std::ofstream(work / "EXAMPLE.DDD") << "old main";
  std::ofstream(work / "EXAMPLE.DAT") << "old companion";
  ASSERT_EQ(Compile(src.string(), (work / "EXAMPLE.DDD").string()).exitCode, 0);
  // Exactly the two names: both old files were replaced in place and no temporary file stayed
  // beside them.
  EXPECT_EQ(tooltest::EntriesOf(work), (std::set<std::string>{"EXAMPLE.DAT", "EXAMPLE.DDD"}));
  EXPECT_NE(ReadWhole(work / "EXAMPLE.DAT"), "old companion");
  EXPECT_EQ(fs::status(work / "EXAMPLE.DDD").permissions() & fs::perms::owner_read, fs::perms::owner_read);
}

TEST_F(Dddc, TheReadmeExampleCompilesAndOpens) {
  const std::string readme = ReadWhole(fs::path(KEST_DDDC_SOURCE_DIR) / "README.md");
  const std::string example = ReadWhole(fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds");
  // An empty text is found in any string, so without this check an unreadable example would pass
  // the comparison with the README.
  ASSERT_FALSE(example.empty());
  EXPECT_NE(readme.find(example), std::string::npos) << "the README shows example.ddds as it is";

  const CompileRun run =
      Compile((fs::path(KEST_DDDC_SOURCE_DIR) / "example.ddds").string(), (work / "EXAMPLE.DDD").string());
  ASSERT_EQ(run.exitCode, 0) << run.output;
  ASSERT_TRUE(fs::exists(work / "EXAMPLE.DAT"));
  // The reader takes Windows paths, so the work folder is mapped to a drive letter first.
  pt::MapDrive('X', work.string());
  ModelContext* context = DDD_OpenModelContextFromPath(TEXT("X:\\EXAMPLE.DDD"));
  ASSERT_NE(context, nullptr);
  EXPECT_EQ(DDD_GetPropertyValue(context->main, 4, 2, 0), 99u);
  ModelRecord* letter = nullptr;
  ASSERT_EQ(DDD_ReadRecord(TRUE, context->main, context->companion, DDD_REC_DOCUMENT_FEATURE, 8, 2, &letter),
            DDD_OK);
  ModelRecord* paper = nullptr;
  WORD type = 0;
  // Follows the reference held by the option record just read, so this step needs `letter` to be
  // still open.
  ASSERT_EQ(DDD_ReadOptionDetail(FALSE, context->main, context->companion, letter, &type, &paper), DDD_OK);
  EXPECT_EQ(DDD_GetPaperSize(paper)->wFirst, 2159);  // from the companion
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(DDD_GetRecordName(letter))), u"Letter");
  DDD_ReleaseRecord(paper);
  DDD_ReleaseRecord(letter);
  EXPECT_TRUE(DDD_CloseModelContext(context));
}

TEST_F(Dddc, CompilingTwiceGivesTheSameBytes) {
  const std::string source = std::string(KEST_DDD_SOURCES) + "/roundtrip.ddds";
  // Two folders let both runs use the same file name without the second replacing the first
  // result.
  fs::create_directories(work / "a");
  fs::create_directories(work / "b");
  ASSERT_EQ(Compile(source, (work / "a" / "ROUNDTRP.DDD").string(), "--level 1280").exitCode, 0);
  ASSERT_EQ(Compile(source, (work / "b" / "ROUNDTRP.DDD").string(), "--level 1280").exitCode, 0);
  for (const char* name : {"ROUNDTRP.DDD", "ROUNDTRP.DAT"}) {
    const std::string a = ReadWhole(work / "a" / name);
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(a, ReadWhole(work / "b" / name)) << name;
    // Equal runs are not enough: the bytes must also match the stored fixture, so a deliberate
    // change of the layout needs new fixtures too.
    EXPECT_EQ(a, ReadWhole(fs::path(KEST_DDD_FIXTURES) / "L1280" / name)) << name;
  }
}

}  // namespace
