// What a user sees when a print cannot be done: one line on standard error
// naming the problem, exit status 2 for a wrong command line and 1 for a
// failed print, and no job file (nor a partial one) left behind.
#include <gmock/gmock.h>

#include "printhost_world.h"

namespace printhost_test {
namespace {

TEST(BadInput, OneLineAnExitStatusAndNoJobLeft) {
  ScratchFolder folder;
  folder.Write("empty.txt", "");
  folder.Write("binary.txt", std::string("\x7f"
                                         "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
                                         16) +
                                 std::string(64, '\0'));
  folder.Write("latin1.txt", "caf\xe9 au lait\n");
  const std::string png = MakePng(64, 64);
  folder.Write("truncated.png", png.substr(0, png.size() / 2));
  folder.Write("huge.png", MakePng(100000, 100000, false));
  folder.Write("ok.txt", "hello\n");
  struct Case {
    const char* args;
    int status;
    std::vector<std::string> mentions;  // all in the one line
  };
  const Case cases[] = {
      {"missing.txt", 1, {"missing.txt", "cannot be read"}},
      {"empty.txt", 1, {"empty.txt", "empty"}},
      {"binary.txt", 1, {"binary.txt", "binary data, not text"}},
      {"latin1.txt", 1, {"latin1.txt", "not UTF-8 text (byte 3)"}},
      {"truncated.png", 1, {"truncated.png", "damaged PNG", "ends early"}},
      {"huge.png", 1, {"huge.png", "100000 x 100000", "too large to print"}},
      {"ok.txt -o number-up=5", 2, {"number-up=5", "allowed: 1, 2, 4, 8, 16, 32"}},
      {"ok.txt -o nonsense=1", 2, {"unknown option nonsense", "number-up", "document-name"}},
      {"ok.txt -o media=Postcard9", 2, {"media=Postcard9", "A4", "Letter"}},
      {"ok.txt -o copies=0", 2, {"copies=0", "allowed: 1-"}},
      {"ok.txt -o sides", 2, {"name=value"}},
      {"ok.txt --output", 2, {"--output needs a file name"}},
      {"ok.txt other.txt", 2, {"one document at a time"}},
      {"ok.txt --frobnicate", 2, {"unknown argument --frobnicate"}},
      {"ok.txt --output nowhere/job.prn", 1, {"nowhere", "does not exist"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::set<std::string> before = tooltest::EntriesOf(folder.path());
    const tooltest::ToolRun run = RunKestprint(folder, c.args);
    EXPECT_EQ(run.exitCode, c.status) << run.err;
    EXPECT_EQ(run.out, "");
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(run.err.rfind("kestprint: ", 0), 0u) << run.err;
    for (const std::string& m : c.mentions)
      EXPECT_NE(run.err.find(m), std::string::npos) << m << " in " << run.err;
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), before);
  }
}

// The bytes of `jpeg` with its first marker FF `from` turned into FF `to`
// (a coded 0xFF is always followed by 0, so FF `from` is a marker).
std::string WithMarker(std::string jpeg, unsigned char from, unsigned char to) {
  const std::size_t at = jpeg.find(std::string{'\xFF', static_cast<char>(from)});
  if (at != std::string::npos) jpeg[at + 1] = static_cast<char>(to);
  return jpeg;
}

// A JPEG that could go to the printer as its own bytes but does not decode
// fails before anything is written: the job already at the output stays.
TEST(BadInput, AJpegThatDoesNotDecodeFailsBeforeTheJobIsWritten) {
  ScratchFolder folder;
  const std::string good = MakeJpeg(1200, 900, 2);
  folder.Write("good.jpg", good);
  // 3,000 bytes of the scan overwritten in the middle of the file.
  std::string corrupt = good;
  std::uint32_t seed = 12345;
  for (std::size_t k = 0; k < 3000; ++k) {
    seed = seed * 1103515245u + 12345u;
    corrupt[good.size() / 2 + k] = static_cast<char>(seed >> 16);
  }
  folder.Write("corrupt.jpg", corrupt);
  folder.Write("truncated.jpg", good.substr(0, good.size() * 3 / 5));
  // A restart marker out of its order (the printer's marker scan passes it).
  folder.Write("restart.jpg", WithMarker(good, 0xD3, 0xD6));
  // The frame marker of a lossless JPEG, which libjpeg does not decode.
  folder.Write("frame.jpg", WithMarker(good, 0xC0, 0xC3));
  ASSERT_TRUE(WithMarker(good, 0xC0, 0xC3) != good && WithMarker(good, 0xD3, 0xD6) != good);

  const HostPrint kept = PrintInto(folder, "good.jpg --output kept.prn", "kept.prn");
  ASSERT_THAT(kept.run.out, testing::HasSubstr("; JPEG sent as JPEG"));
  const std::vector<std::uint8_t> keptBytes = ReadJobFile(folder / "kept.prn");
  struct Case {
    const char* file;
    const char* words;
  };
  const Case cases[] = {
      {"corrupt.jpg", "Corrupt JPEG data"},
      {"truncated.jpg", "Premature end of JPEG file"},
      {"restart.jpg", "instead of RST"},
      {"frame.jpg", "SOF type 0xc3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::set<std::string> before = tooltest::EntriesOf(folder.path());
    const tooltest::ToolRun run = RunKestprint(folder, std::string(c.file) + " --output kept.prn");
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_THAT(run.err, testing::StartsWith(std::string("kestprint: ") + c.file + ": damaged JPEG: "));
    EXPECT_THAT(run.err, testing::HasSubstr(c.words));
    EXPECT_EQ(ReadJobFile(folder / "kept.prn"), keptBytes);
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), before);
  }
}

}  // namespace
}  // namespace printhost_test
