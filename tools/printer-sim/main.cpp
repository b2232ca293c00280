// printer-sim: a network printer on loopback to print to. It prints one line
// per job it received, with the job check's verdict, until SIGINT or SIGTERM.
//
//   printer-sim --jobs DIR [--address 127.0.0.1|::1] [--port N] [--offline]
//               [--jam-at-page N] [--paper-out-at-page N] [--offline-at-page N]
//               [--jam-after-bytes N] [--paper-out-after-bytes N]
//               [--offline-after-bytes N] [--close-after-bytes N] [--stall-after-bytes N]
//               [--device-id TEXT] [--community TEXT] [--no-snmp]
//               [--give-up-after SECONDS] [--panel-text TEXT]
//               [--reset-at-accept FROM] [--half-close-unread] [--header-only]
//               [--talk-every SECONDS] [--read-rate BYTES] [--hold-open SECONDS]
//               [--header-only-wait MS] [--close-at-job-end] [--reset-after-job-end MS]
//               [--one-way FROM] [--input-buffer BYTES]
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printer_sim.h"

namespace {

// The handler writes to [1] and `main` polls [0]. The pair is at file scope because a signal
// handler gets no argument of ours to reach it by.
int g_stop[2] = {-1, -1};

// Runs in signal context, where stdio, locks and joining a thread are not allowed but write() is.
// So it only posts a byte, and the real shutdown happens in `main`.
void OnSignal(int) {
  const char byte = 0;
  if (write(g_stop[1], &byte, 1) < 0) {
    // The pipe is full: a stop is already on its way.
  }
}

constexpr char kUsage[] =
    "usage: printer-sim --jobs DIR [--address 127.0.0.1|::1] [--port N (9100; 0: any free port)]\n"
    "                   [--offline] [--jam-at-page N] [--paper-out-at-page N] [--offline-at-page N]\n"
    "                   [--jam-after-bytes N] [--paper-out-after-bytes N] [--offline-after-bytes N]\n"
    "                   [--close-after-bytes N] [--stall-after-bytes N] [--device-id TEXT]\n"
    "                   [--community TEXT (harbor)] [--no-snmp]\n"
    "                   [--give-up-after SECONDS (60): a stopped printer then drops the job]\n"
    "                   [--panel-text TEXT: the panel's words over SNMP while stopped]\n"
    "                   [--reset-at-accept FROM (1: every connection, 2: all but the first)]\n"
    "                   [--half-close-unread] [--header-only] [--talk-every SECONDS]\n"
    "                   [--read-rate BYTES (a second)] [--hold-open SECONDS]\n"
    "                   [--header-only-wait MS (reads the header, waits, ends its side, closes)]\n"
    "                   [--close-at-job-end] [--reset-after-job-end MS (0: at once)]\n"
    "                   [--one-way FROM (1: every connection, 2: all but the first)]\n"
    "                   [--input-buffer BYTES (256 KB; its SO_RCVBUF)]\n"
    "It also answers SNMP on the UDP port of the same number.\n";

// The longest panel text: its reply, with the other objects asked beside it,
// still fits one UDP datagram.
constexpr std::size_t kMostPanelText = 60000;

// Answers the exit code, so a caller can write `return Usage(...)`. 2 means a wrong command line;
// a failure to start exits with 1.
int Usage(const char* problem) {
  std::fprintf(stderr, "printer-sim: %s\n%s", problem, kUsage);
  return 2;
}

// A whole positive decimal number, or 0.
unsigned long long Number(const char* text) {
  // Strtoull would skip leading blanks and accept a sign, turning "-1" into a huge number, so the
  // first character has to be a digit. This also turns away an empty text.
  if (text == nullptr || *text < '0' || *text > '9') return 0;
  // Overflow shows only in errno, which strtoull never clears on success; a stale value would
  // reject a good number.
  errno = 0;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  // Trailing text spoils the number: "12x" gives 0, like "abc". A caller for which zero is a legal
  // value must therefore look at the text itself.
  return errno == 0 && *end == '\0' ? value : 0;
}

// How the printer treats the connection itself: `flag` with its `value`
// (null when there is none) put into `settings`. Answers 0 when the flag is
// not one of these, 1 or 2 for the arguments it took, -1 with `problem` set
// for a wrong value.
int ConnectionFlag(const std::string& flag, const char* value, printer_sim::Settings* settings,
                   std::string* problem) {
  // Flags without a value answer 1 and leave `value` alone: it is merely the next argument,
  // perhaps another flag.
  if (flag == "--half-close-unread") {
    settings->halfCloseUnread = true;
    return 1;
  }
  if (flag == "--header-only") {
    settings->headerOnly = true;
    return 1;
  }
  if (flag == "--close-at-job-end") {
    settings->closeAtJobEnd = true;
    return 1;
  }
  // Milliseconds from 0.
  if (flag == "--header-only-wait" || flag == "--reset-after-job-end") {
    if (value == nullptr) {
      *problem = "missing the value of " + flag;
      return -1;
    }
    const unsigned long long n = Number(value);
    // "0" passes, while "abc" also yields n == 0 but fails the comparison. "00" is refused too.
    if ((n == 0 && std::strcmp(value, "0") != 0) || n > 3600000) {
      *problem = flag + " takes 0 to 3600000 milliseconds";
      return -1;
    }
    if (flag == "--header-only-wait") {
      // The wait is only looked at once a header-only printer has found the header's end, so this
      // flag switches that mode on as well.
      settings->headerOnly = true;
      settings->headerOnlyWait = std::chrono::milliseconds(n);
    } else {
      // The connection code takes any count from 0 up as switched on, so 0 resets at once and does
      // not mean "off". It also wins over --close-at-job-end when both are given.
      settings->resetAfterJobEnd = std::chrono::milliseconds(n);
    }
    return 2;
  }
  struct Valued {
    const char* flag;
    unsigned long long most;
    const char* range;
  };
  // `most` is the inclusive upper bound and `range` only the words of the complaint, so change
  // them together. The lower bound is 1 throughout, because 0 in these settings means the
  // behaviour is off or the default applies.
  static const Valued kValued[] = {
      {"--reset-at-accept", 1000000, "a connection's number from 1"},
      {"--talk-every", 3600, "1 to 3600 seconds"},
      {"--read-rate", 100000000, "1 to 100000000 bytes a second"},
      {"--hold-open", 86400, "1 to 86400 seconds"},
      {"--one-way", 1000000, "a connection's number from 1"},
      {"--input-buffer", 16777216, "1 to 16777216 bytes"},
  };
  for (const Valued& v : kValued) {
    if (flag != v.flag) continue;
    if (value == nullptr) {
      *problem = "missing the value of " + flag;
      return -1;
    }
    const unsigned long long n = Number(value);
    if (n == 0 || n > v.most) {
      *problem = flag + " takes " + v.range;
      return -1;
    }
    // A new row in the table needs its own line here, or its flag is accepted without effect. The
    // bounds checked above keep the narrowing casts from losing digits.
    if (flag == "--reset-at-accept") settings->resetAtAcceptFrom = static_cast<unsigned>(n);
    if (flag == "--talk-every") settings->talkEvery = std::chrono::seconds(n);
    if (flag == "--read-rate") settings->readRate = static_cast<std::uint32_t>(n);
    if (flag == "--hold-open") settings->holdOpen = std::chrono::seconds(n);
    if (flag == "--one-way") settings->oneWayFrom = static_cast<unsigned>(n);
    if (flag == "--input-buffer") settings->inputBuffer = static_cast<std::uint32_t>(n);
    return 2;
  }
  return 0;
}

}  // namespace

// Parses the arguments, then sets up in a fixed order: stop pipe, signal handlers, job callback,
// printer. After that this thread only waits for the stop byte, while the printer's own thread
// serves connections.
int main(int argc, char** argv) {
  printer_sim::Settings settings;
  settings.port = 9100;
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    if (flag == "--help" || flag == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (flag == "--offline") {
      settings.offline = true;
      continue;
    }
    if (flag == "--no-snmp") {
      settings.snmp = false;
      continue;
    }
    std::string problem;
    // `taken` counts the flag itself: for "--read-rate 500" at i = 1 it is 2, i becomes 2, and the
    // loop's ++i moves on to 3.
    if (const int taken = ConnectionFlag(flag, value, &settings, &problem); taken != 0) {
      if (taken < 0) return Usage(problem.c_str());
      i += taken - 1;
      continue;
    }
    struct ConditionFlag {
      const char* flag;
      printer_sim::Event event;
      bool byPage;
    };
    static const ConditionFlag kConditionFlags[] = {
        {"--jam-at-page", printer_sim::Event::kJam, true},
        {"--paper-out-at-page", printer_sim::Event::kPaperOut, true},
        {"--offline-at-page", printer_sim::Event::kOffline, true},
        {"--jam-after-bytes", printer_sim::Event::kJam, false},
        {"--paper-out-after-bytes", printer_sim::Event::kPaperOut, false},
        {"--offline-after-bytes", printer_sim::Event::kOffline, false},
        {"--close-after-bytes", printer_sim::Event::kClose, false},
        {"--stall-after-bytes", printer_sim::Event::kStall, false},
    };
    static const char* const kValueFlags[] = {"--jobs", "--address", "--port", "--device-id", "--community",
                                             "--give-up-after", "--panel-text"};
    bool known = false;
    for (const ConditionFlag& c : kConditionFlags) known = known || flag == c.flag;
    for (const char* f : kValueFlags) known = known || flag == f;
    // Tested before the missing value, so a mistyped last option is reported as unknown.
    if (!known) return Usage(("unknown option " + flag).c_str());
    if (value == nullptr) return Usage(("missing the value of " + flag).c_str());
    ++i;
    const unsigned long long n = Number(value);
    bool condition = false;
    for (const ConditionFlag& c : kConditionFlags) {
      if (flag != c.flag) continue;
      condition = true;
      // Zero marks an unset trigger in a condition, so it cannot be asked for. Pages are capped
      // because they are narrowed to unsigned; byte counts keep their full width.
      if (n == 0 || (c.byPage && n > 1000000)) return Usage((flag + " takes a number from 1").c_str());
      printer_sim::Condition when;
      when.event = c.event;
      if (c.byPage) {
        when.atPage = static_cast<unsigned>(n);
      } else {
        when.afterBytes = n;
      }
      // Conditions add up, so one run can jam at page 2 and go off-line at page 5. Other options
      // given twice keep the last value.
      settings.conditions.push_back(when);
    }
    // Without this a condition's number would fall through to the last branch and become the
    // device ID.
    if (condition) continue;
    if (flag == "--jobs") {
      settings.jobsFolder = value;
    } else if (flag == "--address") {
      settings.address = value;
    } else if (flag == "--port") {
      if ((n == 0 && std::strcmp(value, "0") != 0) || n > 65535) return Usage("--port takes 0 to 65535");
      settings.port = static_cast<std::uint16_t>(n);
    } else if (flag == "--give-up-after") {
      if (n == 0 || n > 86400) return Usage("--give-up-after takes 1 to 86400 seconds");
      settings.stoppedHold = std::chrono::seconds(n);
    } else if (flag == "--community") {
      settings.community = value;
    } else if (flag == "--panel-text") {
      // The reply that carries it must fit one datagram.
      if (std::strlen(value) > kMostPanelText)
        return Usage(("--panel-text takes at most " + std::to_string(kMostPanelText) + " bytes").c_str());
      settings.panelText = value;
    } else {
      // Only --device-id gets here. A name added to `kValueFlags` needs a branch above, or its
      // value lands in this field.
      settings.deviceId = value;
    }
  }
  if (settings.jobsFolder.empty()) return Usage("--jobs DIR is required");

  // Must come before the handlers are installed: a signal arriving earlier would write to
  // descriptor -1 and be lost.
  if (pipe(g_stop) != 0) {
    std::perror("printer-sim: pipe");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
  // If the reader of our output goes away, printing then fails with an error instead of killing
  // the process.
  signal(SIGPIPE, SIG_IGN);

  printer_sim::Printer printer(settings);
  // Set before Start(), since the serving thread reads the callback without a lock. It runs on
  // that thread, after the job's connection is closed.
  printer.OnJob([](const printer_sim::JobResult& job) {
    std::printf("%s\n", job.Line().c_str());
    // Stdout into a pipe or file is buffered in blocks; without the flush a waiting script would
    // not see the line in time.
    std::fflush(stdout);
  });
  if (!printer.Start()) {
    std::fprintf(stderr, "printer-sim: %s\n", printer.Error().c_str());
    return 1;
  }
  // Port() gives the number really bound, which for --port 0 is the only way to learn it.
  std::printf("printer-sim: listening on %s port %u%s, jobs in %s\n", settings.address.c_str(),
              static_cast<unsigned>(printer.Port()), settings.snmp ? " (SNMP on UDP, same port)" : "",
              settings.jobsFolder.c_str());
  std::fflush(stdout);

  pollfd stop{g_stop[0], POLLIN, 0};
  // A signal makes poll fail with EINTR after the handler has written its byte; the next round
  // finds the byte and returns. A signal that came during start-up is waiting in the pipe already.
  while (poll(&stop, 1, -1) < 0 && errno == EINTR) {
  }
  // Stop() joins the serving thread, so a job cut short is filed before the list is read for the
  // totals.
  printer.Stop();
  const auto jobs = printer.Jobs();
  unsigned failed = 0;
  for (const auto& job : jobs) failed += job.checkOk ? 0 : 1;
  std::printf("printer-sim: stopped after %zu job%s, %u failed the check\n", jobs.size(),
              jobs.size() == 1 ? "" : "s", failed);
  // Failed checks are only counted in the line above; the exit code stays 0.
  return 0;
}
