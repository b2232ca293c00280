// pxldump lists a hand-made job with every value form, both attribute
// identifier forms and both embedded data length forms exactly as the golden
// listing shows, and a job cut inside an attribute up to the cut's offset.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tool_run.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes* out, std::initializer_list<std::uint8_t> bytes) {
  out->insert(out->end(), bytes);
}
void Append(Bytes* out, std::string_view text) {
  out->insert(out->end(), text.begin(), text.end());
}

// The job: PJL lines, the stream header, one page of operators whose
// attributes use each data type once, and the PJL trailer.
Bytes EveryTypeJob() {
  Bytes b;
  Append(&b, "\x1b%-12345X@PJL JOB NAME=\"every type\"\r\n@PJL ENTER LANGUAGE=PCLXL\r\n");
  Append(&b, ") HP-PCL XL;2;1;pxldump fixture\n");
  // BeginSession: uint16_xy, ubyte
  Append(&b, {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 137, 0xC0, 0x00, 0xF8, 134, 0xC0, 0x00, 0xF8, 143, 0x41});
  // BeginPage: real32_xy, ubyte_array (text), and an identifier written as attr_uint16
  Append(&b, {0xD5, 0x00, 0x00, 0x48, 0x43, 0x00, 0x00, 0x80, 0xBF, 0xF8, 47});
  Append(&b, {0xC8, 0xC0, 0x05, 'P', 'l', 'a', 'i', 'n', 0xF8, 39});
  Append(&b, {0xC0, 0x01, 0xF9, 0x28, 0x00, 0xC0, 0x02, 0xF9, 0x2C, 0x01, 0x43});
  // SetCursor: scalars of every type under one operator
  Append(&b, {0xC1, 0x34, 0x12, 0xF8, 1, 0xC2, 0x78, 0x56, 0x34, 0x12, 0xF8, 2, 0xC3, 0xFE, 0xFF, 0xF8, 3});
  Append(&b, {0xC4, 0x00, 0x00, 0x00, 0x80, 0xF8, 4, 0xC5, 0x00, 0x00, 0x20, 0x41, 0xF8, 5, 0x6B});
  // Text: arrays of every type, the count as ubyte and as uint16
  Append(&b, {0xC8, 0xC0, 0x03, 0x00, 0x7F, 0xFF, 0xF8, 6});
  Append(&b, {0xC9, 0xC1, 0x02, 0x00, 0x41, 0x00, 0xFF, 0xFF, 0xF8, 171});
  Append(&b, {0xCA, 0xC0, 0x01, 0x00, 0x00, 0x01, 0x00, 0xF8, 7});
  Append(&b, {0xCB, 0xC0, 0x02, 0xF6, 0xFF, 0x0A, 0x00, 0xF8, 175});
  Append(&b, {0xCC, 0xC0, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 8});
  Append(&b, {0xCD, 0xC0, 0x02, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0xF8, 10, 0xA8});
  // Rectangle: xy and box forms of every type
  Append(&b, {0xD0, 0x01, 0xFF, 0xF8, 12, 0xD2, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0xF8, 13});
  Append(&b, {0xD3, 0x00, 0x80, 0xFF, 0x7F, 0xF8, 14, 0xD4, 0xFF, 0xFF, 0xFF, 0xFF, 0x02, 0x00, 0x00, 0x00,
              0xF8, 15});
  Append(&b, {0xE0, 0x00, 0x00, 0xFF, 0xFF, 0xF8, 66, 0xE1, 0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00,
              0xF8, 16});
  Append(&b, {0xE2, 0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00,
              0x00, 0xF8, 17});
  Append(&b, {0xE3, 0xF6, 0xFF, 0x00, 0x01, 0x00, 0x00, 0xFF, 0x7F, 0xF8, 18});
  Append(&b, {0xE4, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00,
              0x00, 0xF8, 19});
  Append(&b, {0xE5, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x00, 0x00, 0x00,
              0x00, 0x80, 0xBF, 0x00, 0x00, 0x80, 0x3F, 0xF8, 20,   0xA0});
  // ReadChar: embedded data with a one-byte length; ReadImage: with a four-byte length
  Append(&b, {0xC1, 0x41, 0x00, 0xF8, 162, 0xC2, 0x04, 0x00, 0x00, 0x00, 0xF8, 163, 0x53, 0xFB, 0x04, 0xDE,
              0xAD, 0xBE, 0xEF});
  Append(&b, {0xC1, 0x00, 0x00, 0xF8, 109, 0xB1, 0xFA, 0x28, 0x00, 0x00, 0x00});
  for (int i = 0; i < 40; ++i) b.push_back(static_cast<std::uint8_t>(i * 3));
  Append(&b, {0xC1, 0x01, 0x00, 0xF8, 49, 0x44, 0x42});
  Append(&b, "\x1b%-12345X@PJL EOJ\r\n\x1b%-12345X");
  return b;
}

struct RunResult {
  int status = -1;
  std::string output;
};

// A scratch path of this process: ctest runs each test in its own process, side
// by side, and two of them writing one job file read each other's listings.
std::filesystem::path ScratchPath(const std::string& name) {
  return std::filesystem::path(::testing::TempDir()) / (std::to_string(getpid()) + "-" + name);
}

RunResult RunPxldump(const Bytes& job, const char* name, const std::string& options = std::string()) {
  const std::filesystem::path file = ScratchPath(name);
  {
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(job.data()), static_cast<std::streamsize>(job.size()));
  }
  const tooltest::ToolRun run = tooltest::RunTool(std::string(KEST_PXLDUMP) + options + " '" + file.string() + "'",
                                                  file.string() + ".err");
  std::filesystem::remove(file);
  return RunResult{run.exitCode, run.out};
}

std::string Golden(const char* name) {
  std::ifstream in(std::filesystem::path(KEST_PXLDUMP_GOLDEN_DIR) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Pxldump, ListsEveryValueFormAsTheGoldenListing) {
  const RunResult r = RunPxldump(EveryTypeJob(), "every_type.pxl");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.output, Golden("every_type.txt"));
}

TEST(Pxldump, ACutStreamEndsAtTheOffsetOfTheCut) {
  Bytes job = EveryTypeJob();
  // Cut inside SetCursor's sint32 value (the first of its four bytes remains).
  const Bytes cutAfter = {0xC4, 0x00};
  const auto at = std::search(job.begin(), job.end(), cutAfter.begin(), cutAfter.end());
  ASSERT_NE(at, job.end());
  job.erase(at + 2, job.end());
  const RunResult r = RunPxldump(job, "cut.pxl");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.output, Golden("cut_stream.txt"));
}

// One empty page in a session, framed by PJL: a job every printer accepts.
Bytes EmptyPageJob() {
  Bytes b;
  Append(&b, "\x1b%-12345X@PJL JOB\n@PJL ENTER LANGUAGE=PCLXL\n) HP-PCL XL;2;1;empty page\n");
  Append(&b, {0xD1, 0x58, 0x02, 0x58, 0x02, 0xF8, 137, 0xC0, 0x00, 0xF8, 134, 0x41});
  Append(&b, {0xC0, 0x00, 0xF8, 136, 0xC0, 0x01, 0xF8, 130, 0x48});
  Append(&b, {0xC0, 0x00, 0xF8, 40, 0xC0, 0x02, 0xF8, 37, 0x43, 0x44, 0x49, 0x42});
  Append(&b, "\x1b%-12345X@PJL EOJ\n");
  return b;
}

TEST(Pxldump, CheckGivesTheJobChecksVerdictAfterTheListing) {
  const RunResult sound = RunPxldump(EmptyPageJob(), "sound.pxl", " --check");
  EXPECT_EQ(sound.status, 0);
  EXPECT_NE(sound.output.find("EndSession (0x42)\n"), std::string::npos);
  EXPECT_EQ(sound.output.substr(sound.output.size() - 18), "job check: passed\n");
  // The sample job lists cleanly but uses attributes the format does not
  // define on its operators: the check refuses it, naming the first.
  const RunResult plain = RunPxldump(EveryTypeJob(), "every_type.pxl");
  const RunResult checked = RunPxldump(EveryTypeJob(), "every_type.pxl", " --check");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(checked.status, 1);
  ASSERT_EQ(checked.output.rfind(plain.output, 0), 0u);
  EXPECT_EQ(checked.output.substr(plain.output.size()).rfind("job check: failed at offset ", 0), 0u)
      << checked.output.substr(plain.output.size());
  // Without the trailer the job is cut: the stream never ends.
  Bytes cut = EmptyPageJob();
  cut.resize(cut.size() - 20);
  const RunResult cutRun = RunPxldump(cut, "cut_page.pxl", " --check");
  EXPECT_EQ(cutRun.status, 1);
  EXPECT_NE(cutRun.output.find("job check: failed at offset"), std::string::npos);
}

// Bytes no job holds: a fixed pseudo-random run, the same on every run.
Bytes NoiseBytes(std::size_t size) {
  Bytes b;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < size; ++i) {
    state = state * 1103515245u + 12345u;
    b.push_back(static_cast<std::uint8_t>(state >> 16));
  }
  return b;
}

// The sample job cut at an operator boundary: everything from its EndSession on
// is missing.
Bytes JobWithoutEndSession() {
  Bytes job = EveryTypeJob();
  const std::string_view trailer = "\x1b%-12345X@PJL EOJ";
  const auto at = std::search(job.begin(), job.end(), trailer.begin(), trailer.end());
  job.erase(at - 1, job.end());  // the byte before the trailer is EndSession
  return job;
}

// Inputs a user may hand pxldump by mistake, and what it must answer: the exit
// status its usage line gives and one line on stderr naming the file.
TEST(Pxldump, BadInputsGiveTheirExitCodeAndOneLineNamingTheFile) {
  const std::filesystem::path dir = ScratchPath("pxldump_bad_inputs");
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir / "folder.pxl");
  struct BadJob {
    const char* what;
    const char* file;  // created from `bytes` unless it is the folder or missing
    Bytes bytes;
    const char* redirect;  // of standard output
    int exitCode;
    std::string stderrWords;
  };
  const std::string cutOffset = std::to_string(JobWithoutEndSession().size());
  const std::vector<BadJob> cases = {
      {"a folder", "folder.pxl", {}, "", 2, "pxldump: cannot read " + (dir / "folder.pxl").string() + ": "},
      {"a missing file", "missing.pxl", {}, "", 2, "pxldump: cannot read " + (dir / "missing.pxl").string() + ": "},
      {"a full output device", "good.pxl", EveryTypeJob(), ">/dev/full", 2,
       "pxldump: cannot write the listing of " + (dir / "good.pxl").string() + ": "},
      {"an empty file", "empty.pxl", {}, "", 1, "pxldump: " + (dir / "empty.pxl").string() + ": the file is empty"},
      {"4 KB of noise", "noise.pxl", NoiseBytes(4096), "", 1,
       "pxldump: " + (dir / "noise.pxl").string() + ": offset 0: neither a PJL line nor a stream header"},
      {"PJL lines without a stream", "pjl.pxl", Bytes{'@', 'P', 'J', 'L', ' ', 'E', 'O', 'J', '\n'}, "", 1,
       "pxldump: " + (dir / "pjl.pxl").string() + ": the file holds PJL lines and no PCL XL stream"},
      {"a job cut before EndSession", "cut.pxl", JobWithoutEndSession(), "", 1,
       "pxldump: " + (dir / "cut.pxl").string() + ": the stream at offset 64 ends unclosed at offset " + cutOffset +
           ", without EndSession"},
  };
  for (const BadJob& c : cases) {
    SCOPED_TRACE(c.what);
    const std::filesystem::path file = dir / c.file;
    if (!c.bytes.empty() || std::string(c.file) == "empty.pxl") {
      std::ofstream(file, std::ios::binary)
          .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
    }
    const tooltest::ToolRun run = tooltest::RunTool(
        std::string(KEST_PXLDUMP) + " '" + file.string() + "' " + c.redirect, dir / "stderr.txt");
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    EXPECT_EQ(run.err.rfind(c.stderrWords, 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  }
  std::filesystem::remove_all(dir);
}

TEST(Pxldump, RefusesAMissingFile) {
  const std::string command = std::string(KEST_PXLDUMP) + " /nonexistent/job.pxl 2>/dev/null";
  const int raw = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 2);
}

}  // namespace
