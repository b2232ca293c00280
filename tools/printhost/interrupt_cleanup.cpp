// The signal thread of the print host: signals are blocked everywhere and
// taken by sigwait in one thread, so the cleanup runs as ordinary code, not
// inside a signal handler.
#include "interrupt_cleanup.h"

#include <windows.h>

#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "private_folder.h"

namespace printhost {
namespace {

namespace fs = std::filesystem;

// The signal thread may still run while the process exits: what it uses is
// never destroyed.
std::mutex& gLock = *new std::mutex;
PrivateFolder& gPrivateFolder = *new PrivateFolder;
fs::path& gPartialJob = *new fs::path;
std::function<JobAtInterruption()>& gJobAbort = *new std::function<JobAtInterruption()>;

// Who speaks last, under gLock: an interruption that ends the run, or the
// run with its own report; never both.
std::condition_variable& gTurn = *new std::condition_variable;
bool gInterrupting = false;  // the signal thread is ending the run
bool gDelivered = false;     // the job reached its place: the run reports it
std::string& gDelivery = *new std::string;  // where it went, for the line of an interruption
bool gReporting = false;     // the run is writing its last lines
int gReportStatus = 0;       // and the status it exits with
// How long an interruption after the job was delivered waits for the run
// to report it (a second signal ends the wait).
constexpr int kReportWaitSeconds = 10;

sigset_t Signals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

// Waits for a further signal for at most `seconds`; the signal, or 0.
int NextSignal(int seconds) {
  const sigset_t set = Signals();
  const timespec wait{seconds, 0};
  for (;;) {
    const int signal = sigtimedwait(&set, nullptr, &wait);
    if (signal > 0) return signal;
    if (errno != EINTR) return 0;
  }
}

// Removes the run's private folder while the run's other threads may still
// make entries in it (a file copied in makes its folders anew): the folder
// is moved aside under another run folder's name, a file takes its place so
// that nothing can be made under its name any more, the folder goes, and the
// file last. A process killed meanwhile leaves a folder whose owner file
// nobody holds, which a later run's sweep removes.
void RemoveUnderRunningThreads(PrivateFolder* folder) {
  if (folder->path.empty()) return;
  const fs::path path = folder->path;
  std::string aside = (path.parent_path() / (std::string(kFolderPrefix) + "XXXXXX")).string();
  int blocker = -1;
  if (mkdtemp(aside.data()) != nullptr) {
    if (std::rename(path.c_str(), aside.c_str()) == 0) {
      folder->path = aside;
      blocker = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    } else {
      rmdir(aside.c_str());
    }
  }
  RemovePrivateFolder(folder);
  std::error_code ignored;
  if (blocker >= 0) {
    close(blocker);
    fs::remove(path, ignored);
  } else {
    fs::remove_all(path, ignored);  // made anew before the file could take its place
  }
}

const char* SignalWords(int signal) {
  return signal == SIGINT ? "Ctrl-C" : "signal";
}

// An interruption after the job was delivered: the run goes on to report it.
// Should it not have done so within kReportWaitSeconds, or a second signal
// come, the job is reported delivered here and the run ends as printed.
[[noreturn]] void LetTheRunReport(int signal) {
  std::string delivery;
  bool reporting = false;
  int status = 0;
  {
    std::lock_guard<std::mutex> guard(gLock);
    delivery = gDelivery;
    reporting = gReporting;
  }
  if (!reporting) {
    std::fprintf(stderr, "\nkestprint: interrupted (%s) after the job was delivered (%s); its summary follows\n",
                 SignalWords(signal), delivery.c_str());
    std::fflush(stderr);
  }
  NextSignal(kReportWaitSeconds);
  {
    std::lock_guard<std::mutex> guard(gLock);
    RemoveUnderRunningThreads(&gPrivateFolder);
    reporting = gReporting;
    status = gReportStatus;
  }
  if (!reporting)
    std::fprintf(stderr, "kestprint: the job was delivered (%s); no summary, the run was interrupted\n",
                 delivery.c_str());
  std::fflush(stderr);
  _exit(reporting ? status : 0);
}

void WaitForSignal() {
  const sigset_t set = Signals();
  int signal = 0;
  while (sigwait(&set, &signal) != 0) {
  }
  // A job on its way to a printer is aborted first: the printer must not
  // get the rest of it after the command said it ended. A job already
  // delivered (in its place, or taken whole by the printer) is not undone:
  // the run reports it.
  std::function<JobAtInterruption()> abort;
  bool interrupting = false;
  {
    std::lock_guard<std::mutex> guard(gLock);
    // Once the job is delivered, or the run writes its last lines, the run
    // has the last word.
    interrupting = !gDelivered && !gReporting;
    gInterrupting = interrupting;
    if (interrupting) abort = gJobAbort;
  }
  if (!interrupting) LetTheRunReport(signal);
  const JobAtInterruption found = abort ? abort() : JobAtInterruption{};
  if (found.delivered) {
    {
      std::lock_guard<std::mutex> guard(gLock);
      gInterrupting = false;
      gDelivered = true;
      if (gDelivery.empty()) gDelivery = found.words;
    }
    gTurn.notify_all();
    LetTheRunReport(signal);
  }
  if (!found.words.empty()) {
    std::fprintf(stderr, "\nkestprint: interrupted (%s): %s\n", SignalWords(signal), found.words.c_str());
  } else {
    std::fprintf(stderr, "\nkestprint: interrupted (%s), no job written\n", SignalWords(signal));
  }
  std::fflush(stderr);
  // The folder goes last, the exit right after it: the run's other threads
  // go on until then.
  std::lock_guard<std::mutex> guard(gLock);
  std::error_code ignored;
  if (!gPartialJob.empty()) fs::remove(gPartialJob, ignored);
  RemoveUnderRunningThreads(&gPrivateFolder);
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
  // The layer makes its drive C: in the private folder now, before there is
  // a signal thread to remove the folder: a signal while the layer made it
  // later would have the layer stop the process with its own line and
  // status instead of the interruption's.
  WCHAR windows[MAX_PATH];
  GetWindowsDirectoryW(windows, MAX_PATH);
  const sigset_t set = Signals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::thread(WaitForSignal).detach();
  return folder;
}

void SetPartialJobForCleanup(const fs::path& path) {
  std::lock_guard<std::mutex> guard(gLock);
  gPartialJob = path;
}

void SetJobAbortForCleanup(std::function<JobAtInterruption()> abort) {
  std::lock_guard<std::mutex> guard(gLock);
  gJobAbort = std::move(abort);
}

bool DeliverJob(const std::function<bool()>& deliver, const std::string& where) {
  std::unique_lock<std::mutex> guard(gLock);
  // An interruption under way either finds the job delivered after all (and
  // lets the run go on) or ends the process.
  gTurn.wait(guard, [] { return !gInterrupting; });
  if (gDelivered) return true;
  if (!deliver()) return false;
  gDelivered = true;
  gDelivery = where;
  return true;
}

void BeginReport(int status) {
  std::unique_lock<std::mutex> guard(gLock);
  gTurn.wait(guard, [] { return !gInterrupting; });
  gReporting = true;
  gReportStatus = status;
}

void FinishInterruptCleanup() {
  std::lock_guard<std::mutex> guard(gLock);
  RemovePrivateFolder(&gPrivateFolder);
}

}  // namespace printhost
