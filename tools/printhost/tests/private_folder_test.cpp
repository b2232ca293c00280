// kestprint's private folders in the temporary folder: a run killed at any
// step of its start, of its end or of a sweep leaves a folder that the next
// sweep removes; a live run's folder is kept at every step, its start's as
// well as its end's. The killed runs are child processes that kill
// themselves (SIGKILL) the moment the step is done.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "private_folder.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

using printhost::FolderStep;

// What a temporary folder holds, run folders shown by their parts:
// "run: owner file, 2 entries; other".
std::string Holds(const fs::path& base) {
  std::vector<std::string> parts;
  for (const std::string& name : tooltest::EntriesOf(base)) {
    if (name.rfind(printhost::kFolderPrefix, 0) != 0 || !fs::is_directory(base / name)) {
      parts.push_back(name);
      continue;
    }
    bool owner = false;
    int entries = 0;
    for (const std::string& inside : tooltest::EntriesOf(base / name)) {
      if (inside == printhost::kOwnerFile)
        owner = true;
      else
        ++entries;
    }
    parts.push_back(std::string("run:") + (owner ? " owner file," : "") + " " + std::to_string(entries) +
                    (entries == 1 ? " entry" : " entries"));
  }
  std::sort(parts.begin(), parts.end());
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// What a run keeps in its folder by the time it ends: a spool file and the
// layer's drive folder with a file in it.
void FillFolder(const fs::path& folder) {
  std::ofstream(folder / "00001.SPL") << "spooled";
  fs::create_directory(folder / "c");
  std::ofstream(folder / "c" / "registry.dat") << "keys";
}

// Runs `work` in a child process that kills itself when the watch hears
// `step` for the `nth` time; whether it was killed there.
bool KilledAt(FolderStep step, int nth, const std::function<void(const printhost::FolderWatch&)>& work) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    int heard = 0;
    work([&](FolderStep done) {
      if (done == step && ++heard == nth) raise(SIGKILL);
    });
    _exit(3);  // the step never came
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// A run that made its folder, filled it and was killed before its end.
void LeaveAbandonedFolder(const fs::path& base) {
  const pid_t child = fork();
  if (child == 0) {
    const printhost::PrivateFolder folder = printhost::MakePrivateFolder(base);
    FillFolder(folder.path);
    _exit(folder.path.empty() ? 4 : 0);  // its lock goes with it
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(PrivateFolder, AFolderLeftAtAnyStepIsRemovedByTheNextSweep) {
  enum class Phase { kStart, kEnd, kSweep };
  struct Case {
    Phase phase;
    FolderStep step;
    int nth;
    const char* left;  // what the killed process left
  };
  const Case cases[] = {
      // A run killed while it makes its folder.
      {Phase::kStart, FolderStep::kBaseShared, 1, ""},
      {Phase::kStart, FolderStep::kFolderMade, 1, "run: 0 entries"},
      {Phase::kStart, FolderStep::kOwnerMade, 1, "run: owner file, 0 entries"},
      {Phase::kStart, FolderStep::kOwnerLocked, 1, "run: owner file, 0 entries"},
      {Phase::kStart, FolderStep::kOwnerWritten, 1, "run: owner file, 0 entries"},
      {Phase::kStart, FolderStep::kStarted, 1, "run: owner file, 0 entries"},
      // A run killed while it removes its own folder at its end.
      {Phase::kEnd, FolderStep::kEntryRemoved, 1, "run: owner file, 1 entry"},
      {Phase::kEnd, FolderStep::kEntryRemoved, 2, "run: owner file, 0 entries"},
      {Phase::kEnd, FolderStep::kOwnerRemoved, 1, "run: 0 entries"},
      {Phase::kEnd, FolderStep::kFolderRemoved, 1, ""},
      // A run killed while its sweep removes a killed run's folder.
      {Phase::kSweep, FolderStep::kBaseAlone, 1, "run: owner file, 2 entries"},
      {Phase::kSweep, FolderStep::kFolderClaimed, 1, "run: owner file, 2 entries"},
      {Phase::kSweep, FolderStep::kEntryRemoved, 1, "run: owner file, 1 entry"},
      {Phase::kSweep, FolderStep::kEntryRemoved, 2, "run: owner file, 0 entries"},
      {Phase::kSweep, FolderStep::kOwnerRemoved, 1, "run: 0 entries"},
      {Phase::kSweep, FolderStep::kFolderRemoved, 1, ""},
  };
  ScratchFolder scratch;
  int row = 0;
  for (const Case& c : cases) {
    static const char* const kPhases[] = {"start", "end", "sweep"};
    SCOPED_TRACE(std::string(kPhases[static_cast<int>(c.phase)]) + ", killed after " +
                 printhost::FolderStepName(c.step) + " #" + std::to_string(c.nth));
    const fs::path base = scratch / ("tmp" + std::to_string(++row));
    fs::create_directory(base);
    if (c.phase == Phase::kSweep) LeaveAbandonedFolder(base);
    const bool killed = KilledAt(c.step, c.nth, [&](const printhost::FolderWatch& watch) {
      if (c.phase == Phase::kStart) {
        printhost::MakePrivateFolder(base, watch);
      } else if (c.phase == Phase::kEnd) {
        printhost::PrivateFolder folder = printhost::MakePrivateFolder(base);
        FillFolder(folder.path);
        printhost::RemovePrivateFolder(&folder, watch);
      } else {
        printhost::RemoveAbandonedFolders(base, watch);
      }
    });
    EXPECT_TRUE(killed) << "the step never came";
    EXPECT_EQ(Holds(base), c.left);
    printhost::RemoveAbandonedFolders(base);
    EXPECT_EQ(Holds(base), "");
  }
}

// A live run is between two of its steps whenever another run sweeps: at
// each step of its start (the sweep waits for no one: it leaves all for a
// later run while a start is under way), once started, and while it removes
// its own folder; its folder is kept until it removes it itself. Folders a
// sweep must not judge stay too: other names, a symbolic link, a file.
TEST(PrivateFolder, ALiveRunsFolderIsKeptAtEveryStep) {
  ScratchFolder scratch;
  const FolderStep steps[] = {FolderStep::kBaseShared,  FolderStep::kFolderMade,   FolderStep::kOwnerMade,
                              FolderStep::kOwnerLocked, FolderStep::kOwnerWritten, FolderStep::kStarted};
  int row = 0;
  for (const FolderStep at : steps) {
    SCOPED_TRACE(printhost::FolderStepName(at));
    const fs::path base = scratch / ("tmp" + std::to_string(++row));
    fs::create_directory(base);
    // A killed run's folder beside it: removed by a sweep that runs.
    LeaveAbandonedFolder(base);
    std::string before, after;
    printhost::PrivateFolder live = printhost::MakePrivateFolder(base, [&](FolderStep done) {
      if (done != at) return;
      before = Holds(base);
      printhost::RemoveAbandonedFolders(base);
      after = Holds(base);
    });
    ASSERT_FALSE(live.path.empty());
    if (at == FolderStep::kStarted) {
      // Started: the sweep runs, removes the killed run's folder, keeps this one.
      EXPECT_EQ(before, "run: owner file, 0 entries; run: owner file, 2 entries");
      EXPECT_EQ(after, "run: owner file, 0 entries");
    } else {
      // Part-way: the sweep leaves everything.
      EXPECT_EQ(after, before);
    }
    EXPECT_EQ(tooltest::ReadWhole(live.path / printhost::kOwnerFile), std::to_string(getpid()) + "\n");
    // Once started, a sweep keeps the live run's folder and removes the rest.
    FillFolder(live.path);
    printhost::RemoveAbandonedFolders(base);
    EXPECT_EQ(Holds(base), "run: owner file, 2 entries");
    // While it removes its folder, the owner file still locked.
    std::string during;
    printhost::RemovePrivateFolder(&live, [&](FolderStep done) {
      if (done != FolderStep::kEntryRemoved || !during.empty()) return;
      printhost::RemoveAbandonedFolders(base);
      during = Holds(base);
    });
    EXPECT_EQ(during, "run: owner file, 1 entry");
    EXPECT_EQ(Holds(base), "");
  }

  const fs::path base = scratch / "others";
  fs::create_directory(base);
  fs::create_directory(base / "kestprint-bench-a1b2c3");
  fs::create_directory(base / "kestprint-ab.d3f");
  fs::create_directory(base / "elsewhere");
  fs::create_directory_symlink(base / "elsewhere", base / "kestprint-Link01");
  std::ofstream(base / "kestprint-File01") << "not a folder";
  const std::string others = Holds(base);
  printhost::RemoveAbandonedFolders(base);
  EXPECT_EQ(Holds(base), others);
  EXPECT_TRUE(fs::exists(base / "elsewhere"));
}

}  // namespace
}  // namespace printhost_test
