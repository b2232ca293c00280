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
#include "private_folder_steps.h"
#include "printhost_world.h"

namespace printhost_test {
namespace {

TEST(PrivateFolder, AFolderLeftAtAnyStepIsRemovedByTheNextSweep) {
  using Phase = FolderPhase;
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
    EXPECT_TRUE(KillRunAt(base, c.phase, c.step, c.nth)) << "the step never came";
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
