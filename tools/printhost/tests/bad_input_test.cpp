// What a user sees when a print cannot be done: one line on standard error
// naming the problem, exit status 2 for a wrong command line and 1 for a
// failed print, and no job file (nor a partial one) left behind.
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

}  // namespace
}  // namespace printhost_test
