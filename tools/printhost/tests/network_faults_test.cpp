// The network print against printers that misbehave, one row per behaviour:
// what the printer does, how kestprint ends (its exit status and the lines
// it writes) and what the printer received. Each row prints a document
// through the whole road (spooler, language monitor, Standard TCP/IP port
// monitor) to the printer simulator on loopback, switched to the behaviour;
// two rows are about kestprint itself: an interruption as the job file lands,
// and the folders killed runs left in its temporary folder.
// The port's limits are 45 s of the layer's clock; rows that meet them run
// kestprint's clock faster (KEST_CLOCK_SPEED), so that they take seconds.
// Each row also prints itself as a line of the table, for the record.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <iostream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "private_folder.h"
#include "private_folder_steps.h"
#include "printhost_world.h"
#include "printer_sim.h"

extern char** environ;

namespace printhost_test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// How a row ended.
struct Outcome {
  int exit = -1;         // -1: it did not exit by itself
  std::string out, err;  // what kestprint wrote
  std::string received;  // what the printer received, one "; " part per connection or job
  std::string uri;       // the printer, as kestprint was given it
  // Real seconds from the printer accepting the job's connection (its
  // second: the first is kestprint's inquiry) to kestprint's exit; < 0 when
  // no such connection came.
  double afterJobConnection = -1;
  std::uint64_t jobBytes = 0;  // what the summary or the job file says of the job's size
  // A row printed several times: each run's exit status, in order; the
  // fields above are the last run's.
  std::string exits;
  // A row timed beside a print of the same document to a printer that
  // behaves well: that print's afterJobConnection (< 0: none).
  double besideSeconds = -1;
};

// A document of `pages` pages of text (about 13 KB of job a page), or a
// JPEG picture (a photo.jpg of `pages` times 100 thousand pixels).
struct Document {
  const char* name;
  int pages;
};
constexpr Document kLetter{"letter.txt", 1};
constexpr Document kPhoto{"photo.jpg", 3};
// A picture of about 55 KB of job.
constexpr Document kBigPhoto{"photo.jpg", 12};
// A text whose job (about 95 KB) the buffers of a printer with a 64 KB input
// buffer (SO_RCVBUF, which Linux doubles) hold whole, big enough that what
// of it sits unread narrows that printer's window: a printer's window
// narrows only once what it holds unread passes about the buffer it asked
// for (the README's network section has the figures).
constexpr Document kFiveTextPages{"long.txt", 5};
constexpr std::uint32_t kSmallInputBuffer = 64 * 1024;

// The bytes of `document`'s file.
std::string DocumentBytes(const Document& document) {
  if (std::string(document.name).ends_with(".jpg")) {
    const auto pixels = static_cast<std::uint32_t>(document.pages) * 100000;
    return MakeJpeg(pixels / 300, 300);
  }
  return MakeLongText(document.pages);
}

// kestprint started as a user starts it, in `folder`, with `extra` added to
// the environment; its output in files beside the folder.
class KestprintChild {
 public:
  KestprintChild(const ScratchFolder& folder, const std::vector<std::string>& args,
                 const std::vector<std::string>& extra) {
    out_ = folder.path().string() + ".out";
    err_ = folder.path().string() + ".err";
    // Everything the child needs is made before the fork: between fork and
    // exec only async-signal-safe calls.
    std::vector<std::string> argStrings = {KEST_KESTPRINT};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<std::string> envStrings;
    for (char** e = environ; *e != nullptr; ++e) envStrings.emplace_back(*e);
    envStrings.insert(envStrings.end(), extra.begin(), extra.end());
    std::vector<char*> argv, envp;
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);
    const std::string where = folder.path().string();
    pid_ = fork();
    if (pid_ == 0) {
      if (chdir(where.c_str()) != 0) _exit(99);
      const int outFile = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      const int errFile = open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (outFile < 0 || errFile < 0) _exit(98);
      dup2(outFile, 1);
      dup2(errFile, 2);
      execve(KEST_KESTPRINT, argv.data(), envp.data());
      _exit(97);
    }
  }
  ~KestprintChild() {
    if (pid_ > 0 && !done_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ignored;
    fs::remove(out_, ignored);
    fs::remove(err_, ignored);
  }
  pid_t pid() const { return pid_; }

  // Whether it has exited (its status then in `outcome`).
  bool Exited(Outcome* outcome) {
    int status = 0;
    if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return pid_ <= 0;
    Ended(status, outcome);
    return true;
  }

  // Stops it where it is (SIGSTOP) and waits until it has stopped; false
  // when it ended first (its status then in `outcome`).
  bool Stop(Outcome* outcome) {
    int status = 0;
    if (pid_ <= 0 || kill(pid_, SIGSTOP) != 0 || waitpid(pid_, &status, WUNTRACED) != pid_) return false;
    if (WIFSTOPPED(status)) return true;
    Ended(status, outcome);
    return false;
  }

 private:
  void Ended(int status, Outcome* outcome) {
    done_ = true;
    outcome->exit = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome->out = tooltest::ReadWhole(out_);
    outcome->err = tooltest::ReadWhole(err_);
  }

  pid_t pid_ = -1;
  bool done_ = false;
  std::string out_, err_;
};

// A ceiling well above what any row takes on a busy machine: a print that
// waits for a limit the row is about has failed its row long before.
constexpr auto kRowCeiling = 600s;

// One print to the simulator.
struct SimulatorPrint {
  printer_sim::Settings settings;  // its jobs folder aside
  Document document = kLetter;
  double clockSpeed = 1;  // of kestprint's clock
  unsigned jobs = 1;      // the simulator files this many
  // kestprint gets SIGINT the moment the printer has closed the finished
  // job and filed it.
  bool interruptWhenFiled = false;
  // kestprint gets SIGINT the moment a printer that holds a finished job's
  // connection open begins to hold it: the port has ended its side and the
  // printer's system has acknowledged every byte.
  bool interruptWhenHeld = false;
  std::vector<std::string> environment;  // for kestprint, besides the clock's speed
};

// Prints as `print` says.
Outcome PrintToSimulator(const ScratchFolder& folder, SimulatorPrint print) {
  Outcome outcome;
  const Document& document = print.document;
  folder.Write(document.name, DocumentBytes(document));
  print.settings.jobsFolder = (folder / "jobs").string();
  printer_sim::Printer printer(print.settings);
  std::atomic<pid_t> child{-1};
  if (print.interruptWhenFiled) {
    printer.OnJob([&child](const printer_sim::JobResult&) {
      if (child > 0) kill(child, SIGINT);
    });
  }
  if (print.interruptWhenHeld) {
    printer.OnHoldingOpen([&child] {
      if (child > 0) kill(child, SIGINT);
    });
  }
  EXPECT_TRUE(printer.Start()) << printer.Error();
  outcome.uri = "socket://127.0.0.1:" + std::to_string(printer.Port());
  std::vector<std::string> environment = print.environment;
  if (print.clockSpeed != 1) environment.push_back("KEST_CLOCK_SPEED=" + std::to_string(print.clockSpeed));
  {
    KestprintChild run(folder, {document.name, "--printer", outcome.uri}, environment);
    child = run.pid();
    const auto start = Clock::now();
    Clock::time_point jobConnection{};
    while (!run.Exited(&outcome)) {
      if (jobConnection == Clock::time_point{} && printer.Connections() >= 2) jobConnection = Clock::now();
      if (Clock::now() - start > kRowCeiling) {
        ADD_FAILURE() << "kestprint still runs after " << kRowCeiling.count() << " s";
        break;
      }
      std::this_thread::sleep_for(5ms);
    }
    if (jobConnection != Clock::time_point{})
      outcome.afterJobConnection = std::chrono::duration<double>(Clock::now() - jobConnection).count();
  }
  // The printer files a job once its connection has ended: a reset
  // connection at once, one the port closed in order when the printer lets
  // it go.
  if (print.jobs > 0) printer.WaitForJob(print.jobs, 30s);
  printer.Stop();
  outcome.received = "connections: " + std::to_string(printer.Connections());
  const std::vector<printer_sim::JobResult> filed = printer.Jobs();
  if (filed.empty()) outcome.received += "; no job";
  for (const printer_sim::JobResult& job : filed) outcome.received += "; " + job.Line();
  std::smatch size;
  if (std::regex_search(outcome.out, size, std::regex(", ([0-9]+) bytes in "))) outcome.jobBytes = std::stoull(size[1]);
  return outcome;
}

// Prints into a job file and interrupts kestprint the moment the file is in place.
// Whether the inotify events waiting on `watch` name `name`; reads them all.
bool LandedIn(int watch, const char* name) {
  alignas(inotify_event) char buffer[4096];
  bool named = false;
  for (ssize_t got; (got = read(watch, buffer, sizeof buffer)) > 0;) {
    for (char* at = buffer; at < buffer + got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(at);
      named = named || (event->len > 0 && std::strcmp(event->name, name) == 0);
      at += sizeof(inotify_event) + event->len;
    }
  }
  return named;
}

Outcome InterruptAsTheJobFileLands(const ScratchFolder& folder) {
  Outcome outcome;
  folder.Write(kLetter.name, MakeLongText(kLetter.pages));
  const fs::path job = folder / "out.prn";
  // The moment the job file is renamed into place kestprint is stopped, so
  // that the signal lands before it ends however fast it runs; a run that
  // ended before it could be stopped is tried again.
  bool landed = false;
  for (int attempt = 0; attempt < 5 && !landed; ++attempt) {
    outcome = Outcome{};
    std::error_code ignored;
    fs::remove(job, ignored);
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, folder.path().c_str(), IN_MOVED_TO) < 0) {
      ADD_FAILURE() << "cannot watch the folder: " << std::strerror(errno);
      return outcome;
    }
    {
      KestprintChild run(folder, {kLetter.name, "--output", "out.prn"}, {});
      const auto start = Clock::now();
      bool tried = false;
      while (!run.Exited(&outcome)) {
        pollfd ready{watch, POLLIN, 0};
        if (!tried && poll(&ready, 1, 5) > 0 && LandedIn(watch, "out.prn")) {
          tried = true;
          if (run.Stop(&outcome)) {
            landed = kill(run.pid(), SIGINT) == 0;
            kill(run.pid(), SIGCONT);
          } else {
            break;  // it ended before it could be stopped
          }
        }
        if (Clock::now() - start > kRowCeiling) {
          ADD_FAILURE() << "kestprint still runs after " << kRowCeiling.count() << " s";
          break;
        }
      }
      EXPECT_TRUE(tried) << "the job file never appeared";
    }
    close(watch);
  }
  EXPECT_TRUE(landed) << "kestprint ended each time before the signal could land";
  if (fs::exists(job)) {
    const std::vector<std::uint8_t> bytes = ReadJobFile(job);
    const pclxl::JobCheck check = pclxl::CheckJob(bytes);
    outcome.received = "out.prn: " + std::to_string(bytes.size()) + " bytes, " +
                       (check.ok ? std::string("check ok") : "check failed: " + check.error);
    outcome.jobBytes = bytes.size();
  } else {
    outcome.received = "no out.prn";
  }
  return outcome;
}

struct FaultRow {
  const char* name;       // of the test
  const char* behaviour;  // what the printer does
  std::function<Outcome(const ScratchFolder&)> run;
  int exit;
  // Patterns of what kestprint wrote (standard error, then standard
  // output) and of what the printer received; {uri} and {port} stand for
  // the printer's.
  std::string message;
  std::string received;
  // What else the row must show, beyond the patterns.
  std::function<void(const Outcome&)> also = [](const Outcome&) {};
};

SimulatorPrint ResettingTheJob() {
  SimulatorPrint p;
  p.settings.resetAtAcceptFrom = 2;  // kestprint's inquiry is answered; the job's connection is reset
  p.jobs = 0;
  return p;
}
SimulatorPrint HalfClosingUnread() {
  SimulatorPrint p;
  p.settings.halfCloseUnread = true;
  p.jobs = 2;  // the inquiry's connection is filed too: nothing was read to tell it apart
  return p;
}
// Prints to a printer that half-closes each connection as it accepts it. The
// system makes a connection before the printer accepts it, so on a busy
// machine a small job may be sent whole, and the port's side ended, before
// the printer gets to its half-close; the port then sees the printer end
// after itself, as a printer that read the job would, and cannot tell (the
// README says so). Such a run, which the simulator marks, is tried again.
// So is one that printed: on a busy machine the port may also hand over the
// whole job before the printer's end reaches it, and then takes that end
// for the end of a printer that closes as soon as it has read the job.
Outcome PrintToHalfClosingPrinter(const ScratchFolder& folder) {
  Outcome outcome;
  for (int attempt = 0; attempt < 5; ++attempt) {
    outcome = PrintToSimulator(folder, HalfClosingUnread());
    if (outcome.received.find("after the sender had ended its side") == std::string::npos && outcome.exit != 0)
      break;
  }
  return outcome;
}
// A printer that reads the job's PJL header only, then ends its side and
// closes with the rest unread (its system holds it: it resets the
// connection right behind its end).
SimulatorPrint ReadingTheHeaderOnly(Document document) {
  SimulatorPrint p;
  p.settings.headerOnly = true;
  p.document = document;
  return p;
}

// Prints `document` `runs` times to a printer as `make` makes it; the
// outcome of the last run, with every run's exit status. A run that exits 0
// ends the row there. A run in which the simulator saw the port's end
// before it dropped the job (it says so: "after the sender had ended its
// side") is one the port cannot tell from a printed job (the README says
// so): it is printed again, at most twice.
Outcome PrintRepeatedly(const ScratchFolder& folder, int runs, Document document,
                        const std::function<SimulatorPrint(Document)>& make) {
  Outcome outcome;
  std::string exits;
  for (int run = 0; run < runs; ++run) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      outcome = PrintToSimulator(folder, make(document));
      if (outcome.received.find("after the sender had ended its side") == std::string::npos) break;
    }
    exits += (exits.empty() ? "" : " ") + std::to_string(outcome.exit);
    if (outcome.exit == 0) break;
  }
  outcome.exits = exits;
  return outcome;
}
SimulatorPrint HalfClosingUnreadOf(Document document) {
  SimulatorPrint p = HalfClosingUnread();
  p.document = document;
  return p;
}
// A printer that reads 200000 bytes of a job of 60 pages (about 1.1 MB) and
// resets the connection.
SimulatorPrint ResettingAfterReading() {
  SimulatorPrint p;
  p.settings.conditions = {{printer_sim::Event::kClose, 200000, 0}};
  p.document = {"long.txt", 60};
  return p;
}

// At 10 times the speed: a status line every 10 s of kestprint's clock.
SimulatorPrint StalledButTalking() {
  SimulatorPrint p;
  p.settings.conditions = {{printer_sim::Event::kStall, 200000, 0}};
  p.settings.talkEvery = 1s;
  p.settings.stoppedHold = 30min;  // it never gives up the connection on its own
  p.document = {"long.txt", 150};
  p.clockSpeed = 10;
  return p;
}
// At 20 times the speed: 5000 bytes a second of kestprint's clock.
SimulatorPrint SlowSteadyReader() {
  SimulatorPrint p;
  p.settings.readRate = 100000;
  p.document = {"long.txt", 260};
  p.clockSpeed = 20;
  return p;
}
// At 10 times the speed: 80 s of kestprint's clock.
SimulatorPrint HoldingTheJobOpen() {
  SimulatorPrint p;
  p.settings.holdOpen = 8s;
  p.clockSpeed = 10;
  return p;
}
// A printer that reads the job's PJL header only, waits `ms` with the rest
// in its buffers, then ends its side and closes with it unread.
std::function<SimulatorPrint(Document)> ReadingTheHeaderThenWaiting(int ms) {
  return [ms](Document document) {
    SimulatorPrint p = ReadingTheHeaderOnly(document);
    p.settings.headerOnlyWait = std::chrono::milliseconds(ms);
    p.settings.inputBuffer = kSmallInputBuffer;
    return p;
  };
}
// A printer that ends its side and closes in order as soon as it has read
// the job's end, before the port ends its own side.
SimulatorPrint ClosingAtTheJobsEnd() {
  SimulatorPrint p;
  p.settings.closeAtJobEnd = true;
  p.document = kPhoto;
  return p;
}
// Prints to a printer that closes at the job's end, right after the same
// document to one that waits for the port's end, so that both times carry
// the machine's load alike.
Outcome PrintClosingBesideWaiting(const ScratchFolder& folder) {
  SimulatorPrint waiting;
  waiting.document = kPhoto;
  const Outcome beside = PrintToSimulator(folder, waiting);
  Outcome outcome = PrintToSimulator(folder, ClosingAtTheJobsEnd());
  outcome.besideSeconds = beside.exit == 0 ? beside.afterJobConnection : -1;
  return outcome;
}
// A printer that shuts its sending side as it accepts the job's connection
// (the inquiry's is answered) and then reads the job.
SimulatorPrint OneWay() {
  SimulatorPrint p;
  p.settings.oneWayFrom = 2;
  p.document = kPhoto;
  return p;
}
// A printer that reads 100 bytes of a job its (64 KB) buffers hold whole and no more,
// never closing: 45 s of kestprint's clock are 4.5 s here.
SimulatorPrint ReadingNothingMore() {
  SimulatorPrint p;
  p.settings.conditions = {{printer_sim::Event::kStall, 100, 0}};
  p.settings.stoppedHold = 30min;
  p.settings.inputBuffer = kSmallInputBuffer;
  p.document = kFiveTextPages;
  p.clockSpeed = 10;
  return p;
}
// A printer that reads the whole job and resets the connection `ms` after
// it read the job's end.
SimulatorPrint ResettingAfterTheWholeJob(int ms) {
  SimulatorPrint p;
  p.settings.resetAfterJobEnd = std::chrono::milliseconds(ms);
  p.document = kBigPhoto;
  return p;
}
SimulatorPrint InterruptedWhileHeld() {
  SimulatorPrint p;
  p.settings.holdOpen = 30s;
  p.interruptWhenHeld = true;
  p.document = kBigPhoto;
  return p;
}
SimulatorPrint InterruptedAsItCloses() {
  SimulatorPrint p;
  p.interruptWhenFiled = true;
  return p;
}
SimulatorPrint JammedWithALongPanelText() {
  SimulatorPrint p;
  p.settings.conditions = {{printer_sim::Event::kJam, 0, 2}};
  p.settings.panelText = PanelWords(400);
  p.document = {"long.txt", 4};
  return p;
}

// Prints to a simulator with kestprint's temporary folder holding what
// runs killed at every step of their start, of their end and of their sweep
// left (each killed in a folder of its own, its leavings moved over), and a
// live run's folder; what the folder holds afterwards joins what the printer
// received.
Outcome PrintBesideLeftFolders(const ScratchFolder& folder) {
  const fs::path base = folder / "tmp";
  fs::create_directory(base);
  int kills = 0;
  const auto kill = [&](FolderPhase phase, FolderStep step, int nth) {
    const fs::path own = folder / ("killed" + std::to_string(++kills));
    fs::create_directory(own);
    EXPECT_TRUE(KillRunAt(own, phase, step, nth)) << printhost::FolderStepName(step) << " never came";
    for (const std::string& name : tooltest::EntriesOf(own)) fs::rename(own / name, base / name);
    fs::remove(own);
  };
  for (int step = static_cast<int>(FolderStep::kBaseShared); step <= static_cast<int>(FolderStep::kStarted); ++step)
    kill(FolderPhase::kStart, static_cast<FolderStep>(step), 1);
  for (const FolderPhase phase : {FolderPhase::kEnd, FolderPhase::kSweep}) {
    if (phase == FolderPhase::kSweep) {
      kill(phase, FolderStep::kBaseAlone, 1);
      kill(phase, FolderStep::kFolderClaimed, 1);
    }
    kill(phase, FolderStep::kEntryRemoved, 1);
    kill(phase, FolderStep::kEntryRemoved, 2);
    for (const FolderStep step : {FolderStep::kOwnerRemoved, FolderStep::kFolderRemoved}) kill(phase, step, 1);
  }
  printhost::PrivateFolder live = printhost::MakePrivateFolder(base);
  FillFolder(live.path);
  const std::string left = Holds(base);
  SimulatorPrint print;
  print.environment = {"TMPDIR=" + base.string()};
  Outcome outcome = PrintToSimulator(folder, print);
  outcome.received += "; $TMPDIR held " + std::to_string(kills) + " killed runs' leavings and a live run's folder (" +
                      left + "), now: " + Holds(base);
  printhost::RemovePrivateFolder(&live);
  return outcome;
}

// The regular expression `pattern` with {uri} and {port} put in, escaped.
std::string Pattern(const std::string& pattern, const std::string& uri) {
  std::string text = pattern;
  const std::string port = uri.substr(uri.rfind(':') + 1);
  for (std::size_t at; (at = text.find("{uri}")) != std::string::npos;) text.replace(at, 5, Escaped(uri));
  for (std::size_t at; (at = text.find("{port}")) != std::string::npos;) text.replace(at, 6, port);
  return text;
}

// The parts of the lines every row shares.
const std::string kNotWhole = "kestprint: {uri}: the job did not reach the printer whole: ";
const std::string kWhere = " \\(127\\.0\\.0\\.1 port {port}\\)";
const std::string kPrinted = "printed text: ";
const std::string kToPrinter =
    " bytes in [0-9.]+ s to {uri} \\(GDI -> .* -> {uri}\\); the printer: identifier \"MFG:ZQ;MDL:Lumora "
    "M5530;CMD:NPDL,NMPS-C,PJL,PCLXL;\", status 10001 READY; ";
const std::string kDelivered = "\nkestprint: interrupted \\(Ctrl-C\\) after the job was delivered ";
const std::string kHeaderDropped =
    "connections: 2; job 1: [0-9]+ bytes, 0 pages, \"[0-9A-F]+\", read the header, then closed with [0-9]+ bytes "
    "unread, check failed .*";
// Each of `runs` runs failed.
std::function<void(const Outcome&)> EveryRunFailed(int runs) {
  return [runs](const Outcome& o) {
    std::string all = "1";
    for (int run = 1; run < runs; ++run) all += " 1";
    EXPECT_EQ(o.exits, all) << "a printer that dropped the job was reported printed";
  };
}
// When the printer's window was widest, as a message says it.
const std::string kWidestWhen = " [0-9]+ bytes of the job earlier";
// What a printer's window showed of the job left unread.
const std::string kUnreadNamed = " with at least [0-9]+ bytes of the job unread";
// A printer that ended its side and reset the connection, or reset it, with
// bytes of the job unread. Of a job too small to narrow its window, the
// port cannot tell whether it read it before its reset (the README says
// so): it says the job reached the printer, which may not print it.
const std::string kDropped =
    "(" + kNotWhole +
    "the printer (closed its side before the job's end, then reset|ended its side after the job's end, then "
    "reset|reset) the connection(" +
    kUnreadNamed + ")?|kestprint: {uri}: the job reached the printer, which then broke the connection: the printer "
                   "reset the connection; it may have read the job, and it may not print it); its system had "
                   "acknowledged (all [0-9]+ bytes of the job|[0-9]+ of the job's [0-9]+ bytes)" + kWhere + "\n";
// A printer that ended the connection with bytes of the job unread while
// the port held its end, its window saying how many at least; one that ends
// at once may reset the connection before its system took the job's last
// bytes (on a slow run).
const std::string kLeftUnread =
    kNotWhole + "the printer (ended its side after the job's end, then reset the connection" + kUnreadNamed +
                "|closed its side before the job's end, "
                "then reset the connection(" + kUnreadNamed + ")?|reset the connection(" + kUnreadNamed +
    ")?); its system had acknowledged (all [0-9]+ bytes of the job|[0-9]+ of the job's [0-9]+ bytes)" + kWhere + "\n";
const std::string kHeaderWaited =
    "connections: 2; job 1: [0-9]+ bytes, 0 pages, \"[0-9A-F]+\", read the header, waited [0-9]+ ms( \\(the sender "
    "ended its side meanwhile\\))?, then closed with [0-9]+ bytes unread, check failed .*";
// The bytes of the job a message says the printer left unread are no more
// than the printer says it left; none named is 0.
void UnreadNoMoreThanLeft(const Outcome& o) {
  std::smatch named, left;
  if (!std::regex_search(o.err, named, std::regex("at least ([0-9]+) bytes of the job unread"))) return;
  ASSERT_TRUE(std::regex_search(o.received, left, std::regex("closed with ([0-9]+) bytes unread"))) << o.received;
  EXPECT_GT(std::stoull(named[1]), 0u);
  EXPECT_LE(std::stoull(named[1]), std::stoull(left[1])) << "more than the printer left unread";
}
// A printer that read the header of a job its buffers hold, waited `ms` and
// ended its side with the rest unread: every one of 3 runs fails, saying so.
FaultRow HeaderThenWaitRow(const char* name, const char* behaviour, int ms) {
  return {name,
          behaviour,
          [ms](const ScratchFolder& f) { return PrintRepeatedly(f, 3, kFiveTextPages, ReadingTheHeaderThenWaiting(ms)); },
          1,
          kLeftUnread,
          ms == 0 ? kHeaderDropped : kHeaderWaited,
          [](const Outcome& o) {
            EveryRunFailed(3)(o);
            UnreadNoMoreThanLeft(o);
          }};
}
const std::string kHalfClosedUnread =
    "connections: 2; job 1: 0 bytes, 0 pages, half-closed at accept, closed with [0-9]+ bytes unread, check failed "
    "[^;]*; job 2: 0 bytes, 0 pages, half-closed at accept, closed with [0-9]+ bytes unread, check failed .*";

const FaultRow kRows[] = {
    {"ResetAtAccept",
     "resets the job's connection as soon as it accepts it",
     [](const ScratchFolder& f) { return PrintToSimulator(f, ResettingTheJob()); },
     1,
     // The reset may also beat the connect.
     kNotWhole + "(the printer reset the connection; its system had acknowledged ([0-9]+ of the job's [0-9]+ bytes|all "
                 "[0-9]+ bytes of the job)" + kWhere + "|cannot connect to 127\\.0\\.0\\.1 port {port}: connection "
                 "reset by the printer \\(10054\\))\n",
     "connections: 2; no job",
     [](const Outcome& o) {
       ASSERT_GE(o.afterJobConnection, 0) << "the job's connection never came";
       EXPECT_LT(o.afterJobConnection, 5) << "a reset connection is final: nothing is written on it again";
     }},
    {"HalfCloseThenCloseUnread",
     "shuts its sending side as it accepts, reads nothing, then closes with the job unread (its system acknowledged "
     "every byte)",
     [](const ScratchFolder& f) { return PrintToHalfClosingPrinter(f); },
     1,
     kNotWhole + "the printer closed its side before the job's end, then reset the connection(" + kUnreadNamed +
         ")?; its system had acknowledged all [0-9]+ bytes of the job" + kWhere + "\n",
     "connections: 2; job 1: 0 bytes, 0 pages, half-closed at accept, closed with [0-9]+ bytes unread, check failed "
     "[^;]*; job 2: 0 bytes, 0 pages, half-closed at accept, closed with [0-9]+ bytes unread, check failed .*"},
    {"HeaderOnlyThenEndsAndClosesSmallText",
     "reads the PJL header of a 2-page text only, then ends its side and closes with the rest unread (4 runs)",
     [](const ScratchFolder& f) { return PrintRepeatedly(f, 4, {"letter.txt", 2}, ReadingTheHeaderOnly); },
     1, kDropped, kHeaderDropped, EveryRunFailed(4)},
    {"HeaderOnlyThenEndsAndClosesJpeg",
     "reads the PJL header of a JPEG picture only, then ends its side and closes with the rest unread (4 runs)",
     [](const ScratchFolder& f) { return PrintRepeatedly(f, 4, kPhoto, ReadingTheHeaderOnly); },
     1, kDropped, kHeaderDropped, EveryRunFailed(4)},
    {"HeaderOnlyThenEndsAndClosesTwelvePages",
     "reads the PJL header of a 12-page text (its buffers hold the job) only, then ends its side and closes (3 runs)",
     [](const ScratchFolder& f) { return PrintRepeatedly(f, 3, {"long.txt", 12}, ReadingTheHeaderOnly); },
     1, kDropped, kHeaderDropped, EveryRunFailed(3)},
    HeaderThenWaitRow("HeaderOnlyOfFivePagesThenEndsAtOnce",
                      "with a 64 KB input buffer, reads the PJL header of a 5-page text (about 95 KB) only, then at "
                      "once ends its side and closes with the rest unread (3 runs)",
                      0),
    HeaderThenWaitRow("HeaderOnlyOfFivePagesThenEnds25msLater",
                      "with a 64 KB input buffer, reads the PJL header of a 5-page text only, waits 25 ms (about when the port "
                      "ends its side), then ends its side and closes with the rest unread (3 runs)",
                      25),
    HeaderThenWaitRow("HeaderOnlyOfFivePagesThenEnds100msLater",
                      "with a 64 KB input buffer, reads the PJL header of a 5-page text only, waits 100 ms, then ends its side "
                      "and closes with the rest unread (3 runs)",
                      100),
    HeaderThenWaitRow("HeaderOnlyOfFivePagesThenEnds300msLater",
                      "with a 64 KB input buffer, reads the PJL header of a 5-page text only, waits 300 ms, then ends its side "
                      "and closes with the rest unread (3 runs)",
                      300),
    HeaderThenWaitRow("HeaderOnlyOfFivePagesThenEnds2sLater",
                      "with a 64 KB input buffer, reads the PJL header of a 5-page text only, waits 2 s, then ends its side "
                      "and closes with the rest unread (3 runs)",
                      2000),
    {"ReadsNothingMoreWhileThePortWaits",
     "with a 64 KB input buffer, reads 100 bytes of a 5-page text its buffers hold whole, then nothing, and never closes",
     [](const ScratchFolder& f) { return PrintToSimulator(f, ReadingNothingMore()); },
     1,
     kNotWhole + "the printer read nothing more of the job for 45 s and had not closed the connection; it left at "
                 "least [0-9]+ bytes of the job unread \\(its receive window was [0-9]+ bytes short of the widest it "
                 "had offered" + kWidestWhen +
                 "\\); its system had acknowledged all [0-9]+ bytes of the job" + kWhere + "\n",
     "connections: 2; job 1: 100 bytes, 0 pages, \"[0-9A-F]+\", stalled after 100 bytes, check failed .*"},
    {"ClosesAsSoonAsItReadTheJobsEnd",
     "ends its side and closes as soon as it has read the job's end, before the port ends its own",
     [](const ScratchFolder& f) { return PrintClosingBesideWaiting(f); },
     0,
     "printed JPEG picture of [0-9]+ x 300: 1 page on 1 sheet, [0-9]+" + kToPrinter + "the printer counted 1 page; JPEG sent as JPEG\n",
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", closed at the job's end, check ok",
     [](const Outcome& o) {
       // The port's end follows the printer's after its hold: no wait of
       // seconds for a reset (it waited 3 s), against the same print to a
       // printer that waits for the port's end.
       ASSERT_GE(o.besideSeconds, 0) << "the print to the waiting printer failed";
       EXPECT_LT(o.afterJobConnection - o.besideSeconds, 1.5)
           << "the print waited for the printer that had closed: " << o.afterJobConnection << " s against "
           << o.besideSeconds << " s";
     }},
    {"OneWayEndsItsSideFirstThenReads",
     "shuts its sending side as it accepts the job's connection, says nothing, then reads the whole job",
     [](const ScratchFolder& f) { return PrintToSimulator(f, OneWay()); },
     0,
     "printed JPEG picture of [0-9]+ x 300: 1 page on 1 sheet, [0-9]+" + kToPrinter + "the printer counted 1 page; JPEG sent as JPEG\n",
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", one-way, check ok"},
    {"ResetAtOnceAfterReadingTheWholeJob",
     "reads the whole job, then resets the connection at once",
     [](const ScratchFolder& f) { return PrintToSimulator(f, ResettingAfterTheWholeJob(0)); },
     1,
     "kestprint: {uri}: the job reached the printer, which then broke the connection: the printer reset the "
     "connection; it may have read the job, and it may not print it; its system had acknowledged all [0-9]+ bytes of "
     "the job" + kWhere + "\n",
     "connections: 2; job 1: [0-9]+ bytes, [0-9]+ pages?, \"[0-9A-F]+\", read the job, then reset the connection 0 ms "
     "after its end, check ok"},
    {"Reset2sAfterReadingTheWholeJob",
     "reads the whole job, then resets the connection 2 s later (after the port's end)",
     [](const ScratchFolder& f) { return PrintToSimulator(f, ResettingAfterTheWholeJob(2000)); },
     1,
     "kestprint: {uri}: the job reached the printer, which then broke the connection: the printer reset the "
     "connection; it may have read the job, and it may not print it; its system had acknowledged all [0-9]+ bytes of "
     "the job" + kWhere + "\n",
     "connections: 2; job 1: [0-9]+ bytes, [0-9]+ pages?, \"[0-9A-F]+\", read the job, then reset the connection "
     "2000 ms after its end, check ok"},
    {"InterruptedWhileThePortWaitsForTheEnd",
     "takes the whole job and holds the connection open; kestprint gets Ctrl-C as it begins to hold it",
     [](const ScratchFolder& f) { return PrintToSimulator(f, InterruptedWhileHeld()); },
     130,
     "\nkestprint: interrupted \\(Ctrl-C\\): the job was aborted; the printer has the whole job; it may print it "
     "\\(its system had acknowledged all [0-9]+ bytes of the job\\)\n",
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", reset by the sender while held open, check ok"},
    {"HalfCloseThenCloseUnreadSixPages",
     "shuts its sending side as it accepts, its buffers hold a 6-page text whole, then closes with it unread (3 runs)",
     [](const ScratchFolder& f) { return PrintRepeatedly(f, 3, {"long.txt", 6}, HalfClosingUnreadOf); },
     1, kDropped, kHalfClosedUnread, EveryRunFailed(3)},
    {"HalfCloseThenCloseUnreadTwelvePages",
     "shuts its sending side as it accepts, its buffers hold a 12-page text whole, then closes with it unread (3 runs)",
     [](const ScratchFolder& f) { return PrintRepeatedly(f, 3, {"long.txt", 12}, HalfClosingUnreadOf); },
     1, kDropped, kHalfClosedUnread, EveryRunFailed(3)},
    {"ResetAfterReadingPart",
     "reads 200000 bytes of a 60-page text (about 1.1 MB), then resets the connection",
     [](const ScratchFolder& f) { return PrintToSimulator(f, ResettingAfterReading()); },
     1,
     kNotWhole + "the printer reset the connection; its system had acknowledged [0-9]+ of the job's [0-9]+ bytes" +
         kWhere + "\n",
     "connections: 2; job 1: 200000 bytes, [0-9]+ pages, \"[0-9A-F]+\", closed by the printer after 200000 bytes, "
     "check failed .*",
     [](const Outcome& o) {
       // The connection's own count when the reset came: at least what the
       // printer read, at most the job.
       std::smatch counts;
       ASSERT_TRUE(std::regex_search(o.err, counts, std::regex("acknowledged ([0-9]+) of the job's ([0-9]+) bytes")));
       EXPECT_GE(std::stoull(counts[1]), 200000u) << "less than the printer read";
       EXPECT_LE(std::stoull(counts[1]), std::stoull(counts[2]));
     }},
    {"StalledButTalking",
     "stops taking data at 200000 bytes of a 2 MB job and says its status every 10 s",
     [](const ScratchFolder& f) { return PrintToSimulator(f, StalledButTalking()); },
     1,
     kNotWhole + "the printer took no data for 45 s; its system had acknowledged [0-9]+ of the job's [0-9]+ bytes" +
         kWhere + "\n",
     "connections: 2; job 1: 200000 bytes, [0-9]+ pages, \"[0-9A-F]+\", stalled after 200000 bytes, check failed .*",
     [](const Outcome& o) {
       std::smatch counts;
       ASSERT_TRUE(std::regex_search(o.err, counts, std::regex("acknowledged ([0-9]+) of the job's ([0-9]+) bytes")));
       EXPECT_GE(std::stoull(counts[1]), 200000u) << "its system acknowledged what it read";
       EXPECT_LT(std::stoull(counts[1]), std::stoull(counts[2]));
       // 45 s of no progress are 4.5 s here; the printer's talk every
       // second does not push that back.
       EXPECT_LT(o.afterJobConnection, 120);
     }},
    {"SlowSteadyReader",
     "reads 5000 bytes a second, steadily, a job of more than 3 MB (more than 10 minutes)",
     [](const ScratchFolder& f) { return PrintToSimulator(f, SlowSteadyReader()); },
     0,
     kPrinted + "260 pages on 260 sheets, [0-9]+" + kToPrinter + "the printer counted 260 pages\n",
     "connections: 2; job 1: [0-9]+ bytes, 260 pages, \"[0-9A-F]+\", check ok",
     [](const Outcome& o) {
       // Past the host's old limit: 600 s and 1 s per 16 KB of the job.
       EXPECT_GT(o.afterJobConnection * 20, 600.0 + static_cast<double>(o.jobBytes) / 16384)
           << "the job took " << o.afterJobConnection * 20 << " s of kestprint's clock";
     }},
    {"HoldsTheCompleteJobOpen",
     "acknowledges every byte, then keeps the connection open for 80 s before it closes it",
     [](const ScratchFolder& f) { return PrintToSimulator(f, HoldingTheJobOpen()); },
     0,
     // The port waits for the printer's own end, as raw-port clients do:
     // the job is printed when it comes, with nothing to note.
     kPrinted + "1 page on 1 sheet, [0-9]+" + kToPrinter + "the printer counted 1 page\n",
     // Closed in order: the printer never saw a reset while it held the job.
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", check ok",
     [](const Outcome& o) {
       // The printer holds the connection 8 s (80 s of kestprint's clock,
       // past the write limit): the print waited for its end.
       EXPECT_GT(o.afterJobConnection, 7.5) << "the print ended before the printer's end";
     }},
    {"InterruptedAfterItClosedTheFinishedJob",
     "takes the whole job and closes the connection; kestprint gets Ctrl-C at that moment",
     [](const ScratchFolder& f) { return PrintToSimulator(f, InterruptedAsItCloses()); },
     0,
     kDelivered + "\\(to {uri}\\); its summary follows\n" + kPrinted + "1 page on 1 sheet, [0-9]+" + kToPrinter +
         "the printer counted 1 page\n",
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", check ok"},
    {"InterruptedAsTheJobFileLands",
     "(no printer: --output) kestprint gets Ctrl-C the moment the checked job file is in place",
     [](const ScratchFolder& f) { return InterruptAsTheJobFileLands(f); },
     0,
     // The line about the interruption comes when the signal beats the run
     // to its last lines; once the run writes them they are all there is.
     "(" + kDelivered + "\\(in place as out\\.prn\\); its summary follows\n)?" + kPrinted +
         "1 page on 1 sheet, [0-9]+ bytes in [0-9.]+ s into out\\.prn \\(GDI -> .*\\)\n",
     "out\\.prn: [0-9]+ bytes, check ok",
     [](const Outcome& o) {
       EXPECT_NE(o.out.find(", " + std::to_string(o.jobBytes) + " bytes in "), std::string::npos)
           << "the summary names the file's size";
     }},
    {"JammedWithALongPanelText",
     "jams at page 2 with a panel text of 400 bytes (its SNMP answer takes BER's long form)",
     [](const ScratchFolder& f) { return PrintToSimulator(f, JammedWithALongPanelText()); },
     1,
     "kestprint: {uri}: the printer stopped the job: " + Escaped(PanelWords(400).substr(0, 160) + "...") + "\n",
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", paper jam at page 2.*"},
    {"FoldersLeftByKilledRuns",
     "(kestprint's temporary folder) holds what runs killed at every step of their start, end or sweep left, and "
     "a live run's folder",
     [](const ScratchFolder& f) { return PrintBesideLeftFolders(f); },
     0,
     kPrinted + "1 page on 1 sheet, [0-9]+" + kToPrinter + "the printer counted 1 page\n",
     // Three of the steps leave nothing; the live run's folder is one of the
     // three with two entries.
     "connections: 2; job 1: [0-9]+ bytes, 1 page, \"[0-9A-F]+\", check ok; " +
         Escaped("$TMPDIR held 16 killed runs' leavings and a live run's folder (run: 0 entries; run: 0 entries; "
                 "run: 0 entries; run: owner file, 0 entries; run: owner file, 0 entries; run: owner file, 0 "
                 "entries; run: owner file, 0 entries; run: owner file, 0 entries; run: owner file, 0 entries; run: "
                 "owner file, 1 entry; run: owner file, 1 entry; run: owner file, 2 entries; run: owner file, 2 "
                 "entries; run: owner file, 2 entries), now: run: owner file, 2 entries")},
};

// A row is named by its behaviour in test listings.
void PrintTo(const FaultRow& row, std::ostream* out) {
  *out << row.behaviour;
}

class NetworkFaults : public testing::TestWithParam<FaultRow> {};

TEST_P(NetworkFaults, EndAsTheTableSays) {
  const FaultRow& row = GetParam();
  ScratchFolder folder;
  const Outcome o = row.run(folder);
  const std::string message = o.err + o.out;
  // The row as observed, for the record.
  std::cout << "| " << row.behaviour << " | " << o.exit << " | " << message.substr(0, message.find_last_not_of('\n') + 1)
            << " | " << o.received << " |\n";
  EXPECT_EQ(o.exit, row.exit) << message;
  EXPECT_THAT(message, testing::MatchesRegex(Pattern(row.message, o.uri)));
  EXPECT_THAT(o.received, testing::MatchesRegex(row.received));
  row.also(o);
}

INSTANTIATE_TEST_SUITE_P(Printers, NetworkFaults, testing::ValuesIn(kRows),
                         [](const testing::TestParamInfo<FaultRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace printhost_test
