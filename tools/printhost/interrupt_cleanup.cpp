// The signal thread of the print host: signals are blocked everywhere and
// taken by sigwait in one thread, so the cleanup runs as ordinary code, not
// inside a signal handler.
#include "interrupt_cleanup.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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
  {
    std::lock_guard<std::mutex> guard(gLock);
    std::error_code ignored;
    if (!gPartialJob.empty()) fs::remove(gPartialJob, ignored);
    if (!gPrivateFolder.empty()) fs::remove_all(gPrivateFolder, ignored);
  }
  std::fprintf(stderr, "\nkestprint: interrupted (%s), no job written\n", signal == SIGINT ? "Ctrl-C" : "signal");
  std::fflush(stderr);
  _exit(128 + signal);
}

}  // namespace

fs::path StartInterruptCleanup() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/kestprint-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  if (mkdtemp(name.data()) == nullptr) return fs::path();
  {
    std::lock_guard<std::mutex> guard(gLock);
    gPrivateFolder = name.data();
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

void FinishInterruptCleanup() {
  std::lock_guard<std::mutex> guard(gLock);
  std::error_code ignored;
  if (!gPrivateFolder.empty()) fs::remove_all(gPrivateFolder, ignored);
}

}  // namespace printhost
