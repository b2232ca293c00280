// The private folder of a run in the temporary folder ($TMPDIR), where the
// layer keeps its drive C: and the spooler its files, and how the folders of
// runs that were killed are removed, never a live run's.
//
// Every state a run or a sweep can be left in is either owned or safely
// removable, by two locks (flock, which the system drops when a process dies):
// - a folder's owner file `owner.pid`, locked from just after it is made until
//   the run has removed its folder at its end: a live run's mark;
// - the temporary folder itself, which a run holds shared while it makes its
//   folder and owner file, and a sweep holds alone. A sweep that cannot have
//   it alone leaves everything for a later run's sweep.
// So while a sweep holds the temporary folder no run is part-way through its
// start, and a folder whose owner file is missing or not locked belongs to
// nobody: a run killed before its owner file was locked, one killed while it
// removed its folder, or a sweep killed while it removed one.
#pragma once

#include <filesystem>
#include <functional>

namespace printhost {

inline constexpr char kOwnerFile[] = "owner.pid";
// kestprint-XXXXXX: the folders the sweep looks at.
inline constexpr char kFolderPrefix[] = "kestprint-";

// The steps of a run's start, of a sweep and of a folder's removal, each
// heard by a watcher (the tests') once it is done.
enum class FolderStep {
  // A run's start.
  kBaseShared,    // the temporary folder held shared: no sweep runs
  kFolderMade,    // kestprint-XXXXXX made, empty
  kOwnerMade,     // its owner file made, empty and not locked yet
  kOwnerLocked,   // the owner file locked
  kOwnerWritten,  // the process id written into it
  kStarted,       // the temporary folder let go: the owner file's lock alone marks the run
  // A sweep.
  kBaseAlone,      // the temporary folder held alone
  kFolderClaimed,  // an abandoned folder found: its owner file missing, or now locked by the sweep
  // The removal of a folder (by a sweep, or by its run at its end).
  kEntryRemoved,   // one entry other than the owner file removed, with all it holds
  kOwnerRemoved,   // the owner file removed
  kFolderRemoved,  // the folder removed
};
const char* FolderStepName(FolderStep step);

using FolderWatch = std::function<void(FolderStep)>;

// A run's private folder and its owner file, open and locked while the run
// lives.
struct PrivateFolder {
  std::filesystem::path path;  // empty: none could be made
  int ownerLock = -1;
};

// Makes a private folder kestprint-XXXXXX under `base` with its locked owner
// file naming this process. An empty path when the folder cannot be made.
PrivateFolder MakePrivateFolder(const std::filesystem::path& base, const FolderWatch& watch = nullptr);

// Removes `folder` (written: left empty) at the run's end: its entries, then
// its owner file, then the folder; the lock goes last.
void RemovePrivateFolder(PrivateFolder* folder, const FolderWatch& watch = nullptr);

// Removes the folders under `base` that belong to no live run, when no run
// is making its folder (otherwise a later run's sweep will). Folders of
// other names, symbolic links and folders this process cannot read are left
// alone.
void RemoveAbandonedFolders(const std::filesystem::path& base, const FolderWatch& watch = nullptr);

}  // namespace printhost
