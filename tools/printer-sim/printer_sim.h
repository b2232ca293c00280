// A network printer to print to on one machine: it listens on a loopback
// address as a printer's raw print port does (one connection at a time, each
// connection one job), keeps each job's bytes in a file of its jobs folder,
// speaks PJL back on the connection (device identifier, status, echo, job and
// page reports), can be told to go off-line, jam, run out of paper or close
// the connection mid-job, and checks every job it kept with the job check of
// the test decoder. Tests use it in-process; tools/printer-sim/printer-sim is
// the same printer as a program.
//
// On either loopback address it also answers SNMP on the UDP port of the number its
// raw port has, as a network printer's agent does on port 161: the maker's
// device identifier with its live status record, the panel's words, the
// device status, the life page count and the maker's job table (see
// testsupport's printer_mib.h), so that the language monitor and the print
// host see a jam mid-job and the pages a job printed.
//
// Only loopback: 127.0.0.0/8 or ::1. Any other address is refused by Start().
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "printer_mib.h"

namespace printer_sim {

// What happens to a job mid-way.
enum class Event {
  kOffline,   // the printer goes off-line: it stops printing and soon stops taking data
  kJam,       // a paper jam: the same, with the jam's status
  kPaperOut,  // the tray runs empty: the same, with the paper-out status
  kClose,     // the printer closes the connection; nothing after is taken
  kStall,     // the printer stops taking data without a word why (hung)
};

// When an event happens: once the job's bytes reach `afterBytes`, or when its
// page `atPage` begins (1 is the first page). Exactly one of them is not 0.
struct Condition {
  Event event = Event::kJam;
  std::uint64_t afterBytes = 0;
  unsigned atPage = 0;
};

// The device identifier of a colour laser printer of the package's own model,
// idle, with its status record.
std::string DefaultDeviceId();

struct Settings {
  std::string address = "127.0.0.1";  // 127.0.0.0/8 or ::1
  std::uint16_t port = 0;             // 0: a free port, which Port() tells
  std::string jobsFolder;             // the printer's own, created when missing; "job-0001.prn", ...
  std::string deviceId = DefaultDeviceId();
  bool offline = false;               // off-line from the start of each connection
  std::vector<Condition> conditions;  // applied to every job
  bool snmp = true;                   // the SNMP face
  // How long a stopped printer with a full buffer holds the sender's
  // connection before it gives the job up (resets the connection, keeps the
  // job as received) and takes the next one.
  std::chrono::milliseconds stoppedHold{60000};
  std::string community = printer_mib::kDefaultCommunity;
  // The panel's words the SNMP face shows while the printer is stopped (a
  // jam, no paper, off-line), any bytes and any length that fits a reply, in
  // place of the stop's own ("PAPER JAM"); empty: the stop's own. PJL still
  // reports the stop's own words.
  std::string panelText;

  // ---- How it treats the connection itself (each off unless set) ----
  // Resets every connection from this one on (1: every connection, 2: all
  // but the first, ...) as soon as it has accepted it; 0: none. (The print
  // host's inquiry is its first connection and the job its second.)
  unsigned resetAtAcceptFrom = 0;
  // Shuts its sending side as it accepts a connection, reads nothing, and
  // once the sender has gone quiet (or ended its side) closes with the job
  // unread: its system then resets the connection, though it had
  // acknowledged every byte that came.
  bool halfCloseUnread = false;
  // Reads the job's PJL header only (up to the end of its "@PJL ENTER
  // LANGUAGE" line), then shuts its sending side and closes with the rest of
  // the job unread, as a printer that will not print the job: its system,
  // which had acknowledged what came, then resets the connection.
  bool headerOnly = false;
  // With headerOnly: how long it waits once it has read the header (its
  // system taking what comes meanwhile) before it ends its side and closes;
  // a sender that ended its own side in that while sees the printer's end
  // after its own.
  std::chrono::milliseconds headerOnlyWait{0};
  // Ends its side and closes the connection in order as soon as it has read
  // the job's end (an "@PJL EOJ" line that ends what came, with or without
  // the UEL after it), without waiting for the sender to end its side.
  bool closeAtJobEnd = false;
  // Once it has read the job's end as above, waits this long and resets the
  // connection (its job read whole, kept as received); negative: never.
  std::chrono::milliseconds resetAfterJobEnd{-1};
  // Shuts its sending side as it accepts a connection from this one on (1:
  // every connection, 2: all but the first, ...), says nothing, and reads
  // the job as usual until the sender ends its side; 0: none. (The print
  // host's inquiry is its first connection.)
  unsigned oneWayFrom = 0;
  // Says its status ("@PJL USTATUS DEVICE") this often, unasked, whatever
  // else it does (also while it stalls or holds a connection); 0: never.
  std::chrono::milliseconds talkEvery{0};
  // Reads at most this many bytes a second, steadily, through an input
  // buffer that holds a second of its reading (so its system acknowledges
  // data only about as fast as it reads); 0: as fast as it can.
  std::uint32_t readRate = 0;
  // The size of its input buffer (SO_RCVBUF, which Linux doubles); 0: 256
  // KB, or about a second of its reading with readRate. What a printer
  // leaves unread narrows the window it advertises only once it fills the
  // buffer past that window: a small buffer shows it sooner.
  std::uint32_t inputBuffer = 0;
  // Keeps a connection whose job has come whole (the sender ended its side)
  // open this long before it closes it, as a printer that prints first;
  // 0: it closes at once.
  std::chrono::milliseconds holdOpen{0};
};

// A job the printer has finished with (its connection ended).
struct JobResult {
  unsigned number = 0;  // 1, 2, ... in the order the jobs came
  std::string path;     // its bytes, exactly as received
  std::uint64_t bytes = 0;
  unsigned pages = 0;    // pages printed (pages begun before a stop are not)
  std::string name;      // the NAME of its "@PJL JOB" line, else its JOBATTR identifier
  std::string stopped;   // empty, or what stopped it: "paper jam at page 3",
                         // "closed by the printer after 100 bytes", "off-line",
                         // "half-closed at accept, closed with 5000 bytes
                         // unread" (or "half-closed at accept after the
                         // sender had ended its side, closed with ..."),
                         // "read the header, then closed with 5000 bytes
                         // unread" (or "read the header after the sender
                         // had ended its side, then closed with ..."),
                         // "read the header, waited 100 ms, then closed
                         // with 5000 bytes unread", "read the job, then
                         // reset the connection 0 ms after its end",
                         // "one-way", "closed at the job's end",
                         // "reset by the sender while held open";
                         // ", recovered" follows when Recover() ended the stop,
                         // ", given up after N s" when the hold ran out
  bool checkOk = false;  // the job check's verdict
  std::size_t checkOffset = 0;
  std::string checkError;

  // One line: "job 1: 12345 bytes, 3 pages, NAME, check ok" and the
  // stop and the check's error when there are any.
  std::string Line() const;
};

class Printer {
 public:
  explicit Printer(Settings settings);
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Binds and listens and starts serving on a thread of its own; false with
  // Error() set when the address is not loopback, the port is taken (TCP, or
  // UDP for the SNMP face) or the jobs folder cannot be made. Port 0 finds a
  // number free for both.
  bool Start();
  // Ends the connection under way (its job is kept as received) and the thread.
  void Stop();
  const std::string& Error() const;
  std::uint16_t Port() const;

  // Called on the serving thread for each finished job, before WaitForJob
  // returns it. Set it before Start().
  void OnJob(std::function<void(const JobResult&)> each);
  // Called on the serving thread as the printer begins to hold a connection
  // whose job came whole open (Settings::holdOpen): the sender has ended its
  // side, and the printer's system has acknowledged every byte. Set it
  // before Start().
  void OnHoldingOpen(std::function<void()> each);

  // The Nth job (1-based) once it is finished and checked; nothing when it
  // has not come within `timeout`.
  std::optional<JobResult> WaitForJob(unsigned n, std::chrono::milliseconds timeout) const;
  std::vector<JobResult> Jobs() const;
  // The bytes of the Nth job; empty when there is no such job.
  std::string JobBytes(unsigned n) const;
  // Connections accepted so far, jobs or not (a connection that carried PJL
  // alone is not a job, nor is one reset at accept).
  unsigned Connections() const;
  // Pages printed since Start(), as the SNMP face's life page count says.
  std::uint64_t LifePages() const;

  // Conditions for the jobs that begin from now on.
  void SetConditions(std::vector<Condition> conditions);
  // Ends an off-line, jam or paper-out stop of the job under way: ready again,
  // taking data again, the pages held back printed and the job's END reported.
  // (A stopped printer goes on hearing PJL and answering it; it holds back
  // the pages and the END of the job, and after 64 KB more stops taking data.)
  void Recover();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace printer_sim
