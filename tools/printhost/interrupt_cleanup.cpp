// The signal thread of the print host: signals are blocked everywhere and
// taken by sigwait in one thread, so the cleanup runs as ordinary code, not
// inside a signal handler.
#include "interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "private_folder.h"

namespace printhost {
namespace {

namespace fs = std::filesystem;

std::mutex gLock;
PrivateFolder gPrivateFolder;
fs::path gPartialJob;
std::function<std::string()> gJobAbort;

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
    RemovePrivateFolder(&gPrivateFolder);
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
  const char* tmp = std::getenv("TMPDIR");
  const fs::path base = tmp != nullptr && *tmp != 0 ? tmp : "/tmp";
  RemoveAbandonedFolders(base);
  PrivateFolder made = MakePrivateFolder(base);
  if (made.path.empty()) return fs::path();
  const fs::path folder = made.path;
  {
    std::lock_guard<std::mutex> guard(gLock);
    gPrivateFolder = made;
  }
  setenv("TMPDIR", folder.c_str(), 1);
  const sigset_t set = Signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignal).detach();
  return folder;
}

void SetPartialJobForCleanup(const fs::path& path) {
  std::lock_guard<std::mutex> guard(gLock);
  gPartialJob = path;
}

void SetJobAbortForCleanup(std::function<std::string()> abort) {
  std::lock_guard<std::mutex> guard(gLock);
  gJobAbort = std::move(abort);
}

void FinishInterruptCleanup() {
  std::lock_guard<std::mutex> guard(gLock);
  RemovePrivateFolder(&gPrivateFolder);
}

}  // namespace printhost
