// What the print command does with the user's files and machine: the input
// is never written under any name, devices and FIFOs are written in place
// (by every tool) or refused, Ctrl-C and SIGTERM leave nothing behind, and
// an over-long document name is cut where the spooler cuts it.
#include <fcntl.h>
#include <sys/file.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <gmock/gmock.h>

#include <chrono>
#include <functional>
#include <thread>

#include <platform/testing.h>

#include "host_failure.h"
#include "output_file.h"
#include "interrupt_cleanup.h"
#include "print_run.h"
#include "private_folder.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

TEST(HostOutput, TheInputIsNeverWrittenUnderAnyName) {
  ScratchFolder folder;
  const std::string text = "notes that must survive\n";
  folder.Write("notes.txt", text);
  const std::string png = MakePng(40, 30);
  folder.Write("picture.png", png);
  fs::create_directory(folder / "sub");
  fs::create_hard_link(folder / "notes.txt", folder / "hard.txt");
  fs::create_symlink(folder / "notes.txt", folder / "soft.txt");
  struct Case {
    const char* args;
    const char* input;
  };
  const Case cases[] = {
      {"notes.txt --output notes.txt", "notes.txt"},
      {"notes.txt --output ./sub/../notes.txt", "notes.txt"},
      {"notes.txt --output hard.txt", "notes.txt"},
      {"notes.txt --output soft.txt", "notes.txt"},
      {"picture.png --output picture.png", "picture.png"},
      {"notes.txt --dump --output notes", "notes.txt"},  // the listing would be notes.txt
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::set<std::string> before = tooltest::EntriesOf(folder.path());
    const tooltest::ToolRun run = RunKestprint(folder, c.args);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, testing::StartsWith("kestprint: "));
    EXPECT_THAT(run.err, testing::HasSubstr("is the input file"));
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), before);
    EXPECT_EQ(tooltest::ReadWhole(folder / "notes.txt"), text);
    EXPECT_EQ(tooltest::ReadWhole(folder / "picture.png"), png);
    EXPECT_TRUE(fs::is_symlink(folder / "soft.txt"));
  }
}

// A FIFO read by a thread of the test, its bytes kept.
class FifoReader {
 public:
  explicit FifoReader(const fs::path& path)
      : thread_([this, path] { bytes_ = tooltest::ReadWhole(path); }) {}
  std::string Finish() {
    thread_.join();
    return bytes_;
  }

 private:
  std::string bytes_;
  std::thread thread_;
};

TEST(ToolOutputs, DevicesAndFifosAreWrittenInPlaceNeverReplaced) {
  ScratchFolder folder;
  folder.Write("doc.txt", "one page\n");
  folder.Write("file.prn", "old");
  fs::create_symlink(folder / "file.prn", folder / "link.prn");
  fs::create_directory(folder / "folder.prn");
  ASSERT_EQ(mkfifo((folder / "unread.fifo").c_str(), 0644), 0);
  ASSERT_EQ(mkfifo((folder / "read.fifo").c_str(), 0644), 0);
  const std::string source = std::string(KEST_DDDC_EXAMPLE);
  // Each tool writing onto each kind of name: what it answers, and what the
  // name holds afterwards.
  struct Tool {
    const char* name;
    std::string command;  // with @ where the output goes
  };
  const Tool tools[] = {
      {"kestprint", std::string("'") + KEST_KESTPRINT + "' doc.txt --output @"},
      {"dddc", std::string("'") + KEST_DDDC + "' -o @ '" + source + "'"},
      {"make_glyph_set", std::string("'") + KEST_MAKE_GLYPH_SET + "' @"},
  };
  for (const Tool& tool : tools) {
    SCOPED_TRACE(tool.name);
    const auto run = [&](const std::string& output) {
      std::string command = tool.command;
      command.replace(command.find('@'), 1, "'" + output + "'");
      return tooltest::RunTool("cd '" + folder.path().string() + "' && " + command,
                               folder.path().parent_path() / (folder.path().filename().string() + ".err"));
    };
    // A FIFO nobody reads: refused in one line, the FIFO left as it was.
    tooltest::ToolRun r = run("unread.fifo");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_THAT(r.err, testing::HasSubstr("is a FIFO no program reads"));
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_TRUE(fs::is_fifo(folder / "unread.fifo"));
    // A FIFO with a reader gets the whole output and stays a FIFO.
    FifoReader reader(folder / "read.fifo");
    r = run("read.fifo");
    if (r.exitCode != 0) close(open((folder / "read.fifo").c_str(), O_WRONLY | O_NONBLOCK));  // frees the reader
    const std::string got = reader.Finish();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(got.empty());
    EXPECT_TRUE(fs::is_fifo(folder / "read.fifo"));
    // The null device is written, not replaced.
    r = run("/dev/null");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    struct stat st {};
    ASSERT_EQ(stat("/dev/null", &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    // A symbolic link: what it points at gets the output, the link stays.
    folder.Write("file.prn", "old");
    r = run("link.prn");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(fs::is_symlink(folder / "link.prn"));
    EXPECT_NE(tooltest::ReadWhole(folder / "file.prn"), "old");
    // A folder is refused and kept.
    r = run("folder.prn");
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_THAT(r.err, testing::HasSubstr("is a folder"));
    EXPECT_TRUE(fs::is_directory(folder / "folder.prn"));
  }
}

// An output that cannot be written fails in one line naming it and the
// system's reason: before anything is drawn where that can be known (the
// damaged PNG, which fails only as it is drawn, is never reached), else when
// the job is put there. A file already there stays as it was.
TEST(HostOutput, AnOutputThatCannotBeWrittenIsNamedWithTheSystemsReason) {
  ScratchFolder folder;
  folder.Write("doc.txt", "one page\n");
  const std::string png = MakePng(64, 64);
  folder.Write("damaged.png", png.substr(0, png.size() / 2));
  folder.Write("readonly.prn", "old");
  fs::permissions(folder / "readonly.prn", fs::perms::owner_read | fs::perms::group_read);
  struct Case {
    std::string args;
    std::string line;  // the whole line, or its start when it ends in "("
  };
  std::vector<Case> cases = {
      // A folder of /proc takes no new file, whatever its permission bits say.
      {"damaged.png --output /proc/kestprint-job.prn", "kestprint: /proc/kestprint-job.prn: cannot be written ("},
      // The full device takes the job only when it is placed.
      {"doc.txt --output /dev/full", "kestprint: /dev/full: cannot be written (No space left on device)\n"},
  };
  if (geteuid() != 0)  // the superuser may write a read-only file
    cases.push_back({"damaged.png --output readonly.prn", "kestprint: readonly.prn: cannot be written (Permission denied)\n"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const std::set<std::string> before = tooltest::EntriesOf(folder.path());
    const tooltest::ToolRun run = RunKestprint(folder, c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    if (c.line.back() == '(')
      EXPECT_THAT(run.err, testing::StartsWith(c.line));
    else
      EXPECT_EQ(run.err, c.line);
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), before);
    EXPECT_EQ(tooltest::ReadWhole(folder / "readonly.prn"), "old");
  }
}

// A print of `document` into `output` in this process, failures planned
// before it or after a page (through `progress`, which may be empty): the
// line it fails with, "" when it printed. The plans are cleared after.
std::string InProcessFailure(const fs::path& document, const fs::path& output,
                             const std::function<void(int, int)>& progress) {
  printhost::CommandLine line;
  line.document = document.string();
  line.output = output.string();
  printhost::HostPlace place;
  place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
  place.progress = progress;
  std::string failure;
  try {
    printhost::RunPrint(line, place);
  } catch (const printhost::HostFailure& e) {
    failure = e.what();
  }
  platform::testing::ClearFailures();
  return failure;
}

// The spooler writes the job into its file at EndDoc: a write that fails
// there (the file system filled up while the document was drawn) names the
// output and the reason, and the job already there stays. Printed in this
// process, the failure planned after the last page is drawn.
TEST(HostOutput, AWriteThatFailsAtTheEndNamesTheOutput) {
  ScratchFolder folder;
  folder.Write("doc.txt", "one page\n");
  folder.Write("kept.prn", "old");
  const std::string failure =
      InProcessFailure(folder / "doc.txt", folder / "kept.prn", [](int done, int pages) {
        if (done == pages) platform::testing::FailNthCall("WriteFile", 1, true);
      });
  EXPECT_EQ(failure,
            (folder / "kept.prn").string() + ": cannot be written (No space left on device; EndDoc failed, last error 112)");
  EXPECT_EQ(tooltest::ReadWhole(folder / "kept.prn"), "old");
  EXPECT_EQ(tooltest::EntriesOf(folder.path()), (std::set<std::string>{"doc.txt", "kept.prn"}));
}

// A step of the print that fails says what could not be done in words (the
// page it was on, why when the system names it, that the driver gave no
// reason when it did not) and then the call with its last error; no job
// file is left.
TEST(HostOutput, AFailedStepIsNamedInWordsAndLeavesNoJob) {
  struct Case {
    const char* call;
    unsigned nth;
    const char* failure;
  };
  const Case cases[] = {
      {"CreateDCW", 1, "the driver could not open the printer for the job and gave no reason (CreateDCW failed, last error 0)"},
      {"EndPagePrinter", 2, "the driver could not finish page 2: Not enough memory (EndPage failed, last error 8)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    ScratchFolder folder;
    folder.Write("doc.txt", "page one\fpage two\fpage three\n");
    platform::testing::FailNthCall(c.call, c.nth);
    EXPECT_EQ(InProcessFailure(folder / "doc.txt", folder / "doc.prn", nullptr), c.failure);
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), (std::set<std::string>{"doc.txt"}));
  }
}

TEST(ToolOutputs, ExamineNamesTheProblemBeforeAnythingIsWritten) {
  ScratchFolder folder;
  folder.Write("in.txt", "x");
  tooloutput::OutputTarget target;
  EXPECT_EQ(tooloutput::ExamineOutput((folder / "new.prn").string(), {}, &target), "");
  EXPECT_EQ(target.kind, tooloutput::OutputKind::kNewFile);
  EXPECT_EQ(tooloutput::ExamineOutput((folder / "in.txt").string(), {}, &target), "");
  EXPECT_EQ(target.kind, tooloutput::OutputKind::kRegular);
  EXPECT_EQ(tooloutput::ExamineOutput((folder / "in.txt").string(), {(folder / "in.txt").string()}, &target),
            "is the input file " + (folder / "in.txt").string());
  EXPECT_EQ(tooloutput::ExamineOutput((folder / "none" / "x.prn").string(), {}, &target),
            "the folder " + (folder / "none").string() + " does not exist");
  EXPECT_EQ(tooloutput::ExamineOutput("", {}, &target), "names no file");
  if (geteuid() != 0) {  // the superuser may write anywhere
    fs::create_directory(folder / "locked");
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_THAT(tooloutput::ExamineOutput((folder / "locked" / "x.prn").string(), {}, &target),
                testing::StartsWith("the folder " + (folder / "locked").string() + " is not writable"));
  }
  // A write that fails leaves the regular file as it was.
  EXPECT_EQ(tooloutput::ExamineOutput((folder / "in.txt").string(), {}, &target), "");
  EXPECT_EQ(tooloutput::WriteOutput(target, "new"), "");
  EXPECT_EQ(tooltest::ReadWhole(folder / "in.txt"), "new");
  EXPECT_EQ(tooltest::EntriesOf(folder.path()), (std::set<std::string>{"in.txt"}));
}

TEST(HostInterrupt, SignalsLeaveNothingInTheTemporaryFolder) {
  ScratchFolder folder;
  // Long enough to be still printing when the signal comes, in the optimised build too.
  folder.Write("long.txt", MakeLongText(4000));
  fs::create_directory(folder / "tmp");
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(99);
      setenv("TMPDIR", (folder / "tmp").c_str(), 1);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      execl(KEST_KESTPRINT, KEST_KESTPRINT, "long.txt", "--output", "long.prn", static_cast<char*>(nullptr));
      _exit(98);
    }
    // Once the run has its private folder and the layer its drive, stop it.
    for (int i = 0; i < 400 && tooltest::EntriesOf(folder / "tmp").empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_EQ(tooltest::EntriesOf(folder / "tmp"), std::set<std::string>{});
    EXPECT_EQ(tooltest::EntriesOf(folder.path()), (std::set<std::string>{"long.txt", "tmp"}));
  }
}

// A run killed before it could clean up (SIGKILL, a crash) leaves its
// private folder, at whatever step it was; the next run removes it: its
// owner file nobody holds locked any more, or missing (killed before it had
// one). A live run's folder (its owner file locked) and what is not a run's
// folder stay.
TEST(HostInterrupt, AKilledRunsPrivateFolderIsRemovedByTheNextRun) {
  ScratchFolder folder;
  folder.Write("doc.txt", "one page\n");
  const fs::path tmp = folder / "tmp";
  fs::create_directory(tmp);
  for (const char* name : {"kestprint-Killed", "kestprint-Living", "kestprint-NoOwnr", "kestprint-OldNew", "other-folder"}) {
    fs::create_directory(tmp / name);
    std::ofstream(tmp / name / "00001.SPL") << "spooled";
  }
  for (const char* name : {"kestprint-Killed", "kestprint-Living", "other-folder"})
    std::ofstream(tmp / name / printhost::kOwnerFile) << "12345\n";
  // What an earlier kestprint killed before it renamed its owner file left.
  std::ofstream(tmp / "kestprint-OldNew" / "owner.pid.new") << "12345\n";
  // The living run holds its lock.
  const int living = open((tmp / "kestprint-Living" / printhost::kOwnerFile).c_str(), O_RDONLY);
  ASSERT_GE(living, 0);
  ASSERT_EQ(flock(living, LOCK_EX | LOCK_NB), 0);

  const tooltest::ToolRun run =
      RunKestprint(folder, "doc.txt --output doc.prn", "TMPDIR='" + tmp.string() + "'");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  close(living);
  EXPECT_EQ(tooltest::EntriesOf(tmp), (std::set<std::string>{"kestprint-Living", "other-folder"}));
  EXPECT_EQ(tooltest::EntriesOf(tmp / "kestprint-Living"), (std::set<std::string>{"00001.SPL", printhost::kOwnerFile}));
}

TEST(HostPrints, AnOverLongDocumentNameIsCutAndSaidSo) {
  ScratchFolder folder;
  folder.Write("doc.txt", "one page\n");
  const HostPrint print =
      PrintInto(folder, "doc.txt -o document-name=" + std::string(40000, 'n') + " --output doc.prn", "doc.prn");
  EXPECT_THAT(print.run.out, testing::EndsWith("; document name cut to 32767 characters\n"));
}

}  // namespace
}  // namespace printhost_test
