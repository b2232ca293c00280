// kestprint: prints a document end to end through the package into a job
// file, as a Windows application prints on an installed printer.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include <platform/testing.h>

#include "host_failure.h"
#include "interrupt_cleanup.h"
#include "print_run.h"
#include "sanitizer_build.h"

#if defined(KEST_UNDER_ASAN)
// Standard error is the host's one line to the user: the leak checker keeps
// its count of suppressed leaks (fontconfig's, once a process) to itself.
extern "C" const char* __lsan_default_options() {
  return "print_suppressions=0";
}
#endif

namespace {

// Runs the command; the exit status.
int Run(int argc, char** argv) {
  using namespace printhost;
  bool progressShown = false;
  try {
    const CommandLine line = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (line.help) {
      BeginReport(kExitPrinted);
      std::fputs(UsageText().c_str(), stdout);
      return kExitPrinted;
    }
    HostPlace place;
    place.libraryFolder = KEST_PRINTHOST_LIBRARY_DIR;
    if (line.listOptions) {
      const std::string listing = RunListOptions(place);
      BeginReport(kExitPrinted);
      std::fputs(listing.c_str(), stdout);
      return kExitPrinted;
    }
    // A progress line on a terminal, for documents of more than a few pages.
    if (isatty(STDERR_FILENO)) {
      place.progress = [&progressShown](int done, int pages) {
        if (pages <= 3) return;
        std::fprintf(stderr, "\rpage %d of %d", done, pages);
        std::fflush(stderr);
        progressShown = true;
      };
    }
    const PrintSummary summary = RunPrint(line, place);
    BeginReport(kExitPrinted);
    if (progressShown) std::fputs("\n", stderr);
    if (!summary.warning.empty()) std::fprintf(stderr, "kestprint: warning: %s\n", summary.warning.c_str());
    std::puts(SummaryLine(summary).c_str());
    return kExitPrinted;
  } catch (const HostFailure& failure) {
    BeginReport(failure.status());
    if (progressShown) std::fputs("\n", stderr);
    std::fprintf(stderr, "kestprint: %s\n", failure.what());
    return failure.status();
  } catch (const std::exception& e) {
    BeginReport(kExitFailed);
    if (progressShown) std::fputs("\n", stderr);
    std::fprintf(stderr, "kestprint: the print failed: %s\n", e.what());
    return kExitFailed;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // KEST_CLOCK_SPEED=N runs the layer's clock N times as fast, every wait of
  // the spooler and the monitors with it: tests meet the port's 45 s limits
  // in seconds.
  if (const char* speed = std::getenv("KEST_CLOCK_SPEED"); speed != nullptr) {
    const double times = std::atof(speed);
    if (times >= 0.01 && times <= 1000) platform::testing::SetClockSpeed(times);
  }
  // Before any thread starts: signals go to the cleanup thread alone.
  printhost::StartInterruptCleanup();
  const int status = Run(argc, argv);
  printhost::FinishInterruptCleanup();
  return status;
}
