// A run's private folder: made under the temporary folder's shared lock,
// marked by its locked owner file, removed at the run's end or by a later
// run's sweep.
#include "private_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

namespace printhost {
namespace {

namespace fs = std::filesystem;

// A descriptor closed when it goes: a process that is killed drops its locks
// the same way.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }

 private:
  int fd_;
};

void Heard(const FolderWatch& watch, FolderStep step) {
  if (watch) watch(step);
}

// A folder opened to be locked; -1 when it cannot be.
int OpenFolder(const fs::path& folder) {
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// flock, again when a signal interrupts a wait.
bool Lock(int fd, int how) {
  while (flock(fd, how) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

// kestprint-XXXXXX, the X's as mkdtemp makes them.
bool IsRunFolderName(const std::string& name) {
  constexpr std::size_t kPrefix = sizeof kFolderPrefix - 1;
  if (name.size() != kPrefix + 6 || name.compare(0, kPrefix, kFolderPrefix) != 0) return false;
  for (std::size_t i = kPrefix; i < name.size(); ++i) {
    const char c = name[i];
    if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// Removes the folder's entries with all they hold, then its owner file, then
// the folder: left at any step, it is a folder a sweep removes.
void RemoveFolder(const fs::path& folder, const FolderWatch& watch) {
  std::vector<fs::path> entries;
  std::error_code failed;
  for (fs::directory_iterator it(folder, failed), end; !failed && it != end; it.increment(failed)) {
    if (it->path().filename() != kOwnerFile) entries.push_back(it->path());
  }
  for (const fs::path& entry : entries) {
    std::error_code ignored;
    fs::remove_all(entry, ignored);
    Heard(watch, FolderStep::kEntryRemoved);
  }
  unlink((folder / kOwnerFile).c_str());
  Heard(watch, FolderStep::kOwnerRemoved);
  rmdir(folder.c_str());
  Heard(watch, FolderStep::kFolderRemoved);
}

}  // namespace

const char* FolderStepName(FolderStep step) {
  switch (step) {
    case FolderStep::kBaseShared:
      return "the temporary folder held shared";
    case FolderStep::kFolderMade:
      return "the folder made";
    case FolderStep::kOwnerMade:
      return "the owner file made";
    case FolderStep::kOwnerLocked:
      return "the owner file locked";
    case FolderStep::kOwnerWritten:
      return "the process id written";
    case FolderStep::kStarted:
      return "started";
    case FolderStep::kBaseAlone:
      return "the temporary folder held alone";
    case FolderStep::kFolderClaimed:
      return "an abandoned folder claimed";
    case FolderStep::kEntryRemoved:
      return "an entry removed";
    case FolderStep::kOwnerRemoved:
      return "the owner file removed";
    case FolderStep::kFolderRemoved:
      return "the folder removed";
  }
  return "?";
}

PrivateFolder MakePrivateFolder(const fs::path& base, const FolderWatch& watch) {
  PrivateFolder made;
  // Held shared until the owner file is locked, so that no sweep sees the
  // folder part-made. Where the temporary folder cannot be locked (a file
  // system without locks), no sweep can run there either.
  Descriptor held(OpenFolder(base));
  if (held.get() >= 0) Lock(held.get(), LOCK_SH);
  Heard(watch, FolderStep::kBaseShared);
  std::string name = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  if (mkdtemp(name.data()) == nullptr) return made;
  Heard(watch, FolderStep::kFolderMade);
  const fs::path owner = fs::path(name) / kOwnerFile;
  Descriptor lock(open(owner.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() >= 0) Heard(watch, FolderStep::kOwnerMade);
  if (lock.get() < 0 || !Lock(lock.get(), LOCK_EX | LOCK_NB)) {
    // A folder its run cannot mark is not used: a sweep would take it for
    // an abandoned one.
    RemoveFolder(name, nullptr);
    return made;
  }
  Heard(watch, FolderStep::kOwnerLocked);
  const std::string pid = std::to_string(getpid()) + "\n";
  if (write(lock.get(), pid.data(), pid.size()) < 0) {
    // The lock alone tells a live run; the number is for people.
  }
  Heard(watch, FolderStep::kOwnerWritten);
  made.path = name;
  made.ownerLock = lock.release();
  close(held.release());
  Heard(watch, FolderStep::kStarted);
  return made;
}

void RemovePrivateFolder(PrivateFolder* folder, const FolderWatch& watch) {
  if (!folder->path.empty()) RemoveFolder(folder->path, watch);
  if (folder->ownerLock >= 0) close(folder->ownerLock);
  *folder = PrivateFolder{};
}

void RemoveAbandonedFolders(const fs::path& base, const FolderWatch& watch) {
  // Alone, or not at all: a run making its folder holds it shared.
  Descriptor held(OpenFolder(base));
  if (held.get() < 0 || !Lock(held.get(), LOCK_EX | LOCK_NB)) return;
  Heard(watch, FolderStep::kBaseAlone);
  std::vector<fs::path> folders;
  std::error_code failed;
  for (fs::directory_iterator it(base, failed), end; !failed && it != end; it.increment(failed)) {
    std::error_code ignored;
    if (IsRunFolderName(it->path().filename().string()) && it->symlink_status(ignored).type() == fs::file_type::directory)
      folders.push_back(it->path());
  }
  for (const fs::path& folder : folders) {
    // Locked by a live run; missing, or free to lock, when its run is gone.
    // A folder whose owner file cannot be opened otherwise (another user's,
    // a symbolic link) is not ours to judge.
    Descriptor owner(open((folder / kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (owner.get() < 0 ? errno != ENOENT : !Lock(owner.get(), LOCK_EX | LOCK_NB)) continue;
    Heard(watch, FolderStep::kFolderClaimed);
    RemoveFolder(folder, watch);
  }
}

}  // namespace printhost
