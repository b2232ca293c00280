// The signal thread of the print host: signals are blocked everywhere and
// taken by sigwait in one thread, so the cleanup runs as ordinary code, not
// inside a signal handler.
#include "interrupt_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace printhost {
namespace {

namespace fs = std::filesystem;

std::mutex gLock;
fs::path gPrivateFolder;
fs::path gPartialJob;
std::function<std::string()> gJobAbort;
int gOwnerLock = -1;  // held open, and locked, while the run lives

sigset_t Signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

void WaitForSignal() {
  const sigset_t set = Signals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // A job on its way to a printer is aborted first: the printer must not
  // get the rest of it after the command said it ended.
  std::function<std::string()> abort;
  {
    std::lock_guard<std::mutex> guard(gLock);
    abort = gJobAbort;
  }
  const std::string aborted = abort ? abort() : std::string();
  {
    std::lock_guard<std::mutex> guard(gLock);
    std::error_code ignored;
    if (!gPartialJob.empty()) fs::remove(gPartialJob, ignored);
    if (!gPrivateFolder.empty()) fs::remove_all(gPrivateFolder, ignored);
  }
  const char* what = signal == SIGINT ? "Ctrl-C" : "signal";
  if (!aborted.empty()) {
    std::fprintf(stderr, "\nkestprint: interrupted (%s): %s\n", what, aborted.c_str());
  } else {
    std::fprintf(stderr, "\nkestprint: interrupted (%s), no job written\n", what);
  }
  std::fflush(stderr);
  _exit(128 + signal);
}

}  // namespace

fs::path StartInterruptCleanup() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/kestprint-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  RemoveAbandonedFolders(fs::path(pattern).parent_path());
  if (mkdtemp(name.data()) == nullptr) return fs::path();
  {
    std::lock_guard<std::mutex> guard(gLock);
    gPrivateFolder = name.data();
    // The folder names its owner, locked for as long as this process lives.
    // The file gets its name only once it is locked, so another run never
    // finds it unlocked.
    const fs::path owner = fs::path(name.data()) / kOwnerFile;
    const fs::path making = owner.string() + ".new";
    gOwnerLock = open(making.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (gOwnerLock >= 0 && flock(gOwnerLock, LOCK_EX | LOCK_NB) == 0) {
      const std::string pid = std::to_string(getpid()) + "\n";
      if (write(gOwnerLock, pid.data(), pid.size()) < 0) {
        // The lock alone tells a live run.
      }
      std::error_code ignored;
      fs::rename(making, owner, ignored);
    }
  }
  setenv("TMPDIR", name.data(), 1);
  const sigset_t set = Signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignal).detach();
  return fs::path(name.data());
}

void SetPartialJobForCleanup(const fs::path& path) {
  std::lock_guard<std::mutex> guard(gLock);
  gPartialJob = path;
}

void SetJobAbortForCleanup(std::function<std::string()> abort) {
  std::lock_guard<std::mutex> guard(gLock);
  gJobAbort = std::move(abort);
}

void RemoveAbandonedFolders(const fs::path& base) {
  std::error_code failed;
  fs::directory_iterator it(base, failed);
  if (failed) return;
  for (const fs::directory_entry& entry : it) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("kestprint-", 0) != 0 || name.size() != 16) continue;
    std::error_code ignored;
    if (!entry.is_directory(ignored) || entry.is_symlink(ignored)) continue;
    // Only a folder whose owner file can be locked now belongs to nobody: a
    // live run holds its lock from before the file has its name.
    const fs::path owner = entry.path() / kOwnerFile;
    const int fd = open(owner.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    const bool abandoned = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (abandoned) fs::remove_all(entry.path(), ignored);
    close(fd);
  }
}

void FinishInterruptCleanup() {
  std::lock_guard<std::mutex> guard(gLock);
  std::error_code ignored;
  if (!gPrivateFolder.empty()) fs::remove_all(gPrivateFolder, ignored);
}

}  // namespace printhost
