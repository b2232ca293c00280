// Leaving kestprint's private folders as runs killed at each step leave
// them, and reading what a temporary folder holds: for the tests of the
// private folders and of the network table.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "private_folder.h"
#include "printhost_world.h"

namespace printhost_test {

using printhost::FolderStep;

// What a temporary folder holds, run folders shown by their parts:
// "run: owner file, 2 entries; other".
inline std::string Holds(const fs::path& base) {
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
inline void FillFolder(const fs::path& folder) {
  std::ofstream(folder / "00001.SPL") << "spooled";
  fs::create_directory(folder / "c");
  std::ofstream(folder / "c" / "registry.dat") << "keys";
}

// Runs `work` in a child process that kills itself when the watch hears
// `step` for the `nth` time; whether it was killed there.
inline bool KilledAt(FolderStep step, int nth, const std::function<void(const printhost::FolderWatch&)>& work) {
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
inline void LeaveAbandonedFolder(const fs::path& base) {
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

// Where a run is killed: while it makes its folder, while it removes its own
// folder at its end, or while its sweep removes a killed run's folder.
enum class FolderPhase { kStart, kEnd, kSweep };

// Has a run (a child process) killed in `base` at `step` of `phase`, the
// `nth` time the step is done (for a sweep, after a killed run left a folder
// for it); whether it was killed there.
inline bool KillRunAt(const fs::path& base, FolderPhase phase, FolderStep step, int nth) {
  if (phase == FolderPhase::kSweep) LeaveAbandonedFolder(base);
  return KilledAt(step, nth, [&](const printhost::FolderWatch& watch) {
    if (phase == FolderPhase::kStart) {
      printhost::MakePrivateFolder(base, watch);
    } else if (phase == FolderPhase::kEnd) {
      printhost::PrivateFolder folder = printhost::MakePrivateFolder(base);
      FillFolder(folder.path);
      printhost::RemovePrivateFolder(&folder, watch);
    } else {
      printhost::RemoveAbandonedFolders(base, watch);
    }
  });
}

}  // namespace printhost_test
