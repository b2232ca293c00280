// The simulated network printer: the listening socket, one connection at a
// time, the job files and the verdicts. What it says in PJL is the shared
// conversation of testsupport's printers; its pages come from the page counter.
#include "printer_sim.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <pclxl_decoder.h>

#include "page_counter.h"
#include "pjl_conversation.h"
#include "snmp_face.h"
#include "status_record.h"

namespace printer_sim {
namespace {

namespace fs = std::filesystem;
using testsupport::PjlConversation;

// Tries for a port number free for both TCP and UDP (SNMP face).
constexpr int kPortAttempts = 20;

// A stopped printer still takes this much into its buffer before the sender
// has to wait, so a short inquiry is answered even off-line.
constexpr std::uint64_t kStoppedBuffer = 64u * 1024u;
constexpr std::size_t kChunk = 64u * 1024u;
constexpr std::size_t kInputBuffer = 256u * 1024u;
// A slow reader reads this many times a second, through an input buffer
// that holds a second of its reading (at least 4 KB): its system takes data
// in small steps, as fast as it reads, so its sender sees steady progress.
constexpr std::uint64_t kReadsPerSecond = 10;
constexpr std::size_t kSlowInputBuffer = 4u * 1024u;
// A printer that never reads gives up on its sender once no byte has come
// for this long.
constexpr std::uint64_t kQuietSenderMs = 300;

const PjlConversation::Status kReady{10001, "READY", true};

PjlConversation::Status StatusOf(Event event) {
  switch (event) {
    case Event::kOffline:
      return {10002, "OFFLINE", false};
    case Event::kJam:
      return {42202, "PAPER JAM", false};
    case Event::kPaperOut:
      return {41100, "PAPER OUT", false};
    case Event::kClose:
    case Event::kStall:
      break;
  }
  return kReady;
}

const char* WordsOf(Event event) {
  switch (event) {
    case Event::kOffline:
      return "off-line";
    case Event::kJam:
      return "paper jam";
    case Event::kPaperOut:
      return "paper out";
    case Event::kClose:
      return "closed by the printer";
    case Event::kStall:
      return "stalled";
  }
  return "";
}

std::uint64_t NowMs() {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count());
}

// Whether `address` is a loopback address, and its socket address.
bool LoopbackAddress(const std::string& address, std::uint16_t port, sockaddr_storage* out,
                     socklen_t* length) {
  std::memset(out, 0, sizeof *out);
  sockaddr_in v4{};
  if (inet_pton(AF_INET, address.c_str(), &v4.sin_addr) == 1) {
    if ((ntohl(v4.sin_addr.s_addr) >> 24) != 127) return false;
    v4.sin_family = AF_INET;
    v4.sin_port = htons(port);
    std::memcpy(out, &v4, sizeof v4);
    *length = sizeof v4;
    return true;
  }
  sockaddr_in6 v6{};
  if (inet_pton(AF_INET6, address.c_str(), &v6.sin6_addr) == 1) {
    if (!IN6_IS_ADDR_LOOPBACK(&v6.sin6_addr)) return false;
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(port);
    std::memcpy(out, &v6, sizeof v6);
    *length = sizeof v6;
    return true;
  }
  return false;
}

}  // namespace

std::string DefaultDeviceId() {
  testsupport::StatusRecordFields idle;
  idle.statusCode = 0x0F02;  // idle: no device code
  return testsupport::DeviceIdText("ZQ", "Lumora M5530", "NPDL,NMPS-C,PJL,PCLXL", idle);
}

std::string JobResult::Line() const {
  std::string line = "job " + std::to_string(number) + ": " + std::to_string(bytes) + " bytes, " +
                     std::to_string(pages) + (pages == 1 ? " page" : " pages");
  if (!name.empty()) line += ", \"" + name + "\"";
  if (!stopped.empty()) line += ", " + stopped;
  line += checkOk ? ", check ok" : ", check failed at " + std::to_string(checkOffset) + ": " + checkError;
  return line;
}

struct Printer::State {
  Settings settings;
  std::string error;
  std::uint16_t port = 0;
  int listen = -1;
  int wake[2] = {-1, -1};
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> recover{false};
  std::function<void(const JobResult&)> onJob;
  std::function<void()> onHoldingOpen;
  std::unique_ptr<SnmpFace> face;

  mutable std::mutex lock;
  mutable std::condition_variable changed;
  std::vector<JobResult> jobs;
  unsigned connections = 0;
  std::vector<Condition> conditions;

  bool Listen(const sockaddr_storage& address, socklen_t length);
  void Serve();
  void ServeConnection(int connection);
  void Wake() {
    const char byte = 0;
    if (wake[1] >= 0 && write(wake[1], &byte, 1) < 0) {
      // The loop also looks at its flags at its next poll slice.
    }
  }
};

namespace {

// One connection: what it has taken, what it says back, its job file.
class Connection : public PjlConversation::Listener {
 public:
  Connection(const Settings& settings, std::vector<Condition> conditions, std::string partPath, SnmpFace* face,
             unsigned row)
      : conditions_(std::move(conditions)),
        partPath_(std::move(partPath)),
        file_(partPath_, std::ios::binary | std::ios::trunc),
        conversation_(PjlConversation::Role::kPrinter),
        talkMs_(static_cast<std::uint64_t>(std::max<std::int64_t>(settings.talkEvery.count(), 0))),
        readRate_(settings.readRate),
        face_(face),
        row_(row) {
    conversation_.SetDeviceId(settings.deviceId);
    conversation_.NewChannel();
    if (talkMs_ != 0) nextTalk_ = NowMs() + talkMs_;
    // A stop outlasts the connection it happened on (the agent goes on
    // saying so) until the next connection or Recover().
    if (settings.offline) {
      Stop(Event::kOffline, "off-line");
    } else if (face_ != nullptr) {
      face_->SetStatus(kReady);
    }
  }

  bool FileOk() const { return static_cast<bool>(file_); }
  // Stopped with a full buffer, or hung: nothing more is taken.
  bool Holding() const { return !closed_ && (stalled_ || (stopped_ && bytes_ - stoppedAt_ >= kStoppedBuffer)); }
  // The hold ran out: the connection is given up.
  void GiveUp(const std::string& words) {
    stopText_ += ", " + words;
    closed_ = true;
    gaveUp_ = true;
  }
  bool GaveUp() const { return gaveUp_; }
  bool Stalled() const { return stalled_; }
  // Whether the connection carried a job (not PJL alone).
  bool IsJob() const { return isJob_; }

  // How many bytes the next read may take: up to a byte condition, and
  // nothing while a stopped printer's buffer is full.
  std::size_t Room() const {
    if (closed_ || stalled_) return 0;
    if (stopped_ && bytes_ - stoppedAt_ >= kStoppedBuffer) return 0;
    std::uint64_t room = readRate_ != 0 ? std::max<std::uint64_t>(readRate_ / kReadsPerSecond, 1) : kChunk;
    for (const Condition& c : conditions_) {
      if (c.afterBytes > bytes_) room = std::min<std::uint64_t>(room, c.afterBytes - bytes_);
    }
    return static_cast<std::size_t>(room);
  }

  // Takes bytes the connection delivered.
  void Take(const char* bytes, std::size_t count) {
    file_.write(bytes, static_cast<std::streamsize>(count));
    conversation_.Hear(bytes, count, &outbox_, this);
    bytes_ += count;
    if (readRate_ != 0) readAt_ = std::max(readAt_, NowMs()) + count * 1000 / readRate_;
    for (const Condition& c : conditions_) {
      if (c.afterBytes != 0 && c.afterBytes == bytes_)
        Happen(c.event, "after " + std::to_string(bytes_) + " bytes");
    }
  }

  // Takes what remains once the sender has hung up (a stopped printer's
  // buffer still receives it), without printing anything of it.
  void TakeRest(const char* bytes, std::size_t count) {
    file_.write(bytes, static_cast<std::streamsize>(count));
    bytes_ += count;
  }

  // Ready again: the pages held back print (a later condition may stop the
  // printer again), then the held job ends are reported.
  void Recover() {
    if (!stopped_ || closed_) return;
    stopped_ = false;
    if (!recovered_) stopText_ += ", recovered";
    recovered_ = true;
    SetStatus(kReady);
    std::vector<PageCounter::Page> held;
    held.swap(heldPages_);
    for (const PageCounter::Page page : held) Page(page);
    if (!stopped_) conversation_.HoldJobEnds(false, &outbox_);
  }

  // What falls due now: the timed status the sender asked for, and the
  // status a talking printer says unasked.
  void Tick() {
    const std::uint64_t now = NowMs();
    conversation_.Tick(now, &outbox_);
    if (talkMs_ != 0 && now >= nextTalk_) {
      conversation_.ReportStatus(&outbox_);
      nextTalk_ = now + talkMs_;
    }
  }
  // When Tick has something to say next; UINT64_MAX when nothing is due.
  std::uint64_t NextSaying() const {
    return std::min(conversation_.NextTimedReport(), talkMs_ != 0 ? nextTalk_ : UINT64_MAX);
  }
  // When a slow reader reads next (0: whenever data comes).
  std::uint64_t ReadsAt() const { return readAt_; }
  // A printer that never read its job: nothing kept, `unread` bytes left in
  // its system's buffer as it closes.
  // `late`: the sender had ended its side before the printer got to accept
  // the connection, so the sender saw its own end first.
  void LeaveUnread(std::uint64_t unread, bool late) {
    isJob_ = true;
    closed_ = true;
    stopText_ = std::string(late ? "half-closed at accept after the sender had ended its side"
                                 : "half-closed at accept") +
                ", closed with " + std::to_string(unread) + " bytes unread";
  }
  // A printer that read the job's header only and drops the rest: `unread`
  // bytes left in its system's buffer as it closes. `late`: the sender had
  // ended its side before the printer ended its own.
  // `waitedMs`: how long it waited after the header before it ended its side.
  void DropAfterHeader(std::uint64_t unread, bool late, std::uint64_t waitedMs) {
    isJob_ = true;
    closed_ = true;
    if (waitedMs == 0) {
      stopText_ = std::string(late ? "read the header after the sender had ended its side" : "read the header") +
                  ", then closed with " + std::to_string(unread) + " bytes unread";
    } else {
      stopText_ = "read the header, waited " + std::to_string(waitedMs) + " ms" +
                  (late ? " (the sender ended its side meanwhile)" : "") + ", then closed with " +
                  std::to_string(unread) + " bytes unread";
    }
  }
  // A printer that read the whole job and resets the connection `ms` after
  // it read the job's end.
  void ResetAfterJobEnd(std::uint64_t ms) {
    closed_ = true;
    stopText_ = "read the job, then reset the connection " + std::to_string(ms) + " ms after its end";
  }
  // A printer that closes the connection in order as soon as it has read
  // the job's end, not waiting for the sender's end.
  void CloseAtJobEnd() { stopText_ = "closed at the job's end"; }
  // A printer that shut its sending side at accept: it says nothing.
  void OneWay() {
    oneWay_ = true;
    if (stopText_.empty()) stopText_ = "one-way";
  }
  bool IsOneWay() const { return oneWay_; }
  // The sender reset the connection while the printer held it open.
  void ResetWhileHeld() {
    if (stopText_.empty()) stopText_ = "reset by the sender while held open";
  }
  std::string& Outbox() { return outbox_; }
  bool Closed() const { return closed_; }

  // Files the job; false when the connection carried no job (PJL alone).
  bool Finish(unsigned number, const std::string& path, JobResult* result) {
    file_.close();
    if (face_ != nullptr && isJob_) face_->JobEnds(row_, !stopped_ && !closed_);
    if (!isJob_) {
      std::error_code ignored;
      fs::remove(partPath_, ignored);
      return false;
    }
    std::error_code failed;
    fs::rename(partPath_, path, failed);
    result->number = number;
    result->path = failed ? partPath_ : path;
    result->bytes = bytes_;
    result->pages = printed_;
    result->name = conversation_.JobName();
    result->stopped = stopText_;
    pclxl::JobBytes job(result->path);
    const pclxl::JobCheck verdict = pclxl::CheckJob(job);
    result->checkOk = verdict.ok;
    result->checkOffset = verdict.offset;
    result->checkError = verdict.error;
    return true;
  }

  // ---- the conversation's page-description data ----
  void LanguageBegins() override {
    if (face_ != nullptr && !rowMade_) face_->JobBegins(row_, conversation_.JobName());
    rowMade_ = true;
    isJob_ = true;
    pages_.Begin();
  }
  void LanguageData(const char* bytes, std::size_t count) override {
    for (const PageCounter::Page page : pages_.Take(bytes, count)) Page(page);
  }

 private:
  // A page begins or comes out; a stopped printer holds it back.
  void Page(PageCounter::Page page) {
    if (stopped_) {
      heldPages_.push_back(page);
      return;
    }
    if (page == PageCounter::Page::kBegins) {
      ++begun_;
      for (const Condition& c : conditions_) {
        if (c.atPage != 0 && c.atPage == begun_) Happen(c.event, "at page " + std::to_string(begun_));
      }
    } else {
      ++printed_;
      conversation_.PagePrinted(&outbox_);
      if (face_ != nullptr) face_->PagePrinted();
    }
  }

  void Happen(Event event, const std::string& when) {
    isJob_ = true;
    if (event == Event::kClose || event == Event::kStall) {
      (event == Event::kClose ? closed_ : stalled_) = true;
      if (stopText_.empty()) stopText_ = std::string(WordsOf(event)) + " " + when;
      return;
    }
    Stop(event, std::string(WordsOf(event)) + " " + when);
  }

  // Stops printing: the job's END waits for the pages held back.
  void Stop(Event event, const std::string& text) {
    if (!stopped_) stoppedAt_ = bytes_;
    stopped_ = true;
    conversation_.HoldJobEnds(true, &outbox_);
    if (stopText_.empty()) stopText_ = text;
    SetStatus(StatusOf(event));
  }

  // What PJL reports and the SNMP face shows.
  void SetStatus(const PjlConversation::Status& status) {
    conversation_.SetStatus(status, &outbox_);
    if (face_ != nullptr) face_->SetStatus(status);
  }

  std::vector<Condition> conditions_;
  std::string partPath_;
  std::ofstream file_;
  PjlConversation conversation_;
  PageCounter pages_;
  std::vector<PageCounter::Page> heldPages_;  // came while stopped
  std::string outbox_;
  std::uint64_t bytes_ = 0;
  std::uint64_t stoppedAt_ = 0;
  unsigned begun_ = 0;
  unsigned printed_ = 0;
  bool isJob_ = false;
  bool stopped_ = false;
  bool closed_ = false;
  bool oneWay_ = false;
  bool recovered_ = false;
  bool rowMade_ = false;
  bool gaveUp_ = false;
  bool stalled_ = false;
  std::string stopText_;
  std::uint64_t talkMs_ = 0;
  std::uint64_t nextTalk_ = 0;
  std::uint32_t readRate_ = 0;
  std::uint64_t readAt_ = 0;
  SnmpFace* face_;
  unsigned row_;
};

// Sends what can go now; false when the peer is gone.
bool SendSome(int connection, std::string& outbox) {
  while (!outbox.empty()) {
    const ssize_t n = send(connection, outbox.data(), outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      outbox.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR);
  }
  return true;
}

// Sends what is left within `limitMs` at the end of a connection.
void Flush(int connection, std::string& outbox, int limitMs) {
  const std::uint64_t end = NowMs() + static_cast<std::uint64_t>(limitMs);
  while (!outbox.empty() && NowMs() < end) {
    pollfd writable{connection, POLLOUT, 0};
    if (poll(&writable, 1, static_cast<int>(end - NowMs())) <= 0) return;
    if (!SendSome(connection, outbox)) return;
  }
}

// Empties the wake pipe after a wake-up.
void DrainWake(int wake) {
  char drain[16];
  if (read(wake, drain, sizeof drain) < 0) {
    // Nothing to drain.
  }
}

// The bytes waiting unread in the connection's input buffer.
std::uint64_t Unread(int connection) {
  int waiting = 0;
  return ioctl(connection, FIONREAD, &waiting) == 0 && waiting > 0 ? static_cast<std::uint64_t>(waiting) : 0;
}

// How much a printer that reads a job's header only may read of the
// `count` bytes waiting (seen at `bytes`): through the end of the "@PJL
// ENTER LANGUAGE" line, with `headerEnds` set, when that line is there
// whole; else the whole lines (a PJL conversation goes on as usual); 0 while
// a line has not come whole, unless the bytes fill a read (the caller takes
// the rest of a sender that ended its side).
std::size_t HeaderRoom(const char* bytes, std::size_t count, std::size_t room, bool* headerEnds) {
  static const char kEnter[] = "@PJL ENTER LANGUAGE";
  *headerEnds = false;
  const char* end = bytes + count;
  const char* enter = std::search(bytes, end, kEnter, kEnter + sizeof kEnter - 1);
  if (enter != end) {
    const char* line = std::find(enter, end, '\n');
    if (line != end) {
      *headerEnds = true;
      return static_cast<std::size_t>(line - bytes) + 1;
    }
    end = enter;
  }
  for (const char* at = end; at != bytes; --at) {
    if (at[-1] == '\n') return static_cast<std::size_t>(at - bytes);
  }
  return count >= room ? count : 0;
}

// A printer that reads nothing waits until its sender has gone quiet with
// bytes waiting, or has ended or broken its side; the bytes it leaves unread.
std::uint64_t AwaitQuietSender(int connection, int wake, const std::atomic<bool>& running) {
  std::uint64_t waiting = 0;
  std::uint64_t changedAt = NowMs();
  while (running) {
    pollfd fds[2] = {{wake, POLLIN, 0}, {connection, POLLRDHUP, 0}};
    const int ready = poll(fds, 2, 50);
    if (ready > 0 && fds[0].revents != 0) DrainWake(wake);
    const std::uint64_t now = Unread(connection);
    if (now != waiting) {
      waiting = now;
      changedAt = NowMs();
    }
    if (ready > 0 && (fds[1].revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) break;
    if (waiting > 0 && NowMs() - changedAt >= kQuietSenderMs) break;
  }
  return Unread(connection);
}

// A printer that holds a connection whose job came whole: open for
// `holdMs` (saying what falls due meanwhile); false when the sender reset it
// in that time.
bool HoldOpen(int connection, int wake, const std::atomic<bool>& running, Connection& c, std::uint64_t holdMs) {
  const std::uint64_t end = NowMs() + holdMs;
  while (running) {
    const std::uint64_t at = NowMs();
    if (at >= end) return true;
    c.Tick();
    SendSome(connection, c.Outbox());
    // The end of the sender's data reads as readable for good: only a reset
    // or room to say more wakes the wait.
    pollfd fds[2] = {{wake, POLLIN, 0}, {connection, static_cast<short>(c.Outbox().empty() ? 0 : POLLOUT), 0}};
    const std::uint64_t due = std::min(end, c.NextSaying());
    const int timeout = due <= at ? 0 : static_cast<int>(std::min<std::uint64_t>(due - at, 1000));
    if (poll(fds, 2, timeout) <= 0) continue;
    if (fds[0].revents != 0) DrainWake(wake);
    if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) return false;
  }
  return true;
}

// Whether the bytes read so far, whose last ones `tail` keeps (it takes the
// `count` new ones at `bytes`), end with the job's end: an "@PJL EOJ" line,
// with or without the UEL after it.
bool JobEndRead(std::string* tail, const char* bytes, std::size_t count) {
  static const std::string kEoj = "@PJL EOJ";
  static const std::string kUel = "\x1b%-12345X";
  tail->append(bytes, count);
  if (tail->size() > 4096) tail->erase(0, tail->size() - 4096);
  std::string_view end(*tail);
  if (end.ends_with(kUel)) end.remove_suffix(kUel.size());
  if (!end.ends_with('\n')) return false;
  end.remove_suffix(1);
  const std::size_t line = end.rfind('\n');
  return end.substr(line == std::string_view::npos ? 0 : line + 1).starts_with(kEoj);
}

// Waits `ms` (or until the printer stops); what the connection brings
// meanwhile is left to its system.
void Linger(int wake, const std::atomic<bool>& running, std::uint64_t ms) {
  const std::uint64_t end = NowMs() + ms;
  while (running) {
    const std::uint64_t at = NowMs();
    if (at >= end) return;
    pollfd fds[1] = {{wake, POLLIN, 0}};
    if (poll(fds, 1, static_cast<int>(std::min<std::uint64_t>(end - at, 1000))) > 0) DrainWake(wake);
  }
}

std::string JobFileName(unsigned number) {
  char name[32];
  std::snprintf(name, sizeof name, "job-%04u.prn", number);
  return name;
}

}  // namespace

Printer::Printer(Settings settings) : state_(std::make_unique<State>()) {
  state_->conditions = settings.conditions;
  state_->settings = std::move(settings);
}

Printer::~Printer() {
  Stop();
}

bool Printer::Start() {
  State& s = *state_;
  sockaddr_storage address{};
  socklen_t length = 0;
  if (!LoopbackAddress(s.settings.address, s.settings.port, &address, &length)) {
    s.error = "refusing to listen on " + s.settings.address +
              ": the printer simulator listens on loopback only (127.0.0.0/8 or ::1)";
    return false;
  }
  if (s.settings.jobsFolder.empty()) {
    s.error = "no jobs folder";
    return false;
  }
  std::error_code made;
  fs::create_directories(s.settings.jobsFolder, made);
  if (!fs::is_directory(s.settings.jobsFolder)) {
    s.error = "cannot make the jobs folder " + s.settings.jobsFolder + (made ? ": " + made.message() : "");
    return false;
  }
  // The SNMP face answers on the same number over UDP: with port 0 another
  // number is tried while the kernel's choice is taken for UDP.
  const bool snmp = s.settings.snmp;
  for (int attempt = 0;; ++attempt) {
    if (!s.Listen(address, length)) return false;
    if (!snmp) break;
    s.face = std::make_unique<SnmpFace>(s.settings.deviceId, s.settings.community, s.settings.panelText);
    std::string taken;
    if (s.face->Start(s.settings.address, s.port, &taken)) break;
    s.face.reset();
    close(s.listen);
    s.listen = -1;
    if (s.settings.port != 0 || attempt + 1 == kPortAttempts) {
      s.error = taken;
      return false;
    }
  }
  if (pipe(s.wake) != 0) {
    s.error = "cannot make the wake pipe";
    close(s.listen);
    s.listen = -1;
    return false;
  }
  s.running = true;
  s.thread = std::thread([&s] { s.Serve(); });
  return true;
}

bool Printer::State::Listen(const sockaddr_storage& address, socklen_t length) {
  listen = socket(address.ss_family, SOCK_STREAM, 0);
  if (listen < 0) {
    error = std::string("cannot make a socket: ") + std::strerror(errno);
    return false;
  }
  // A printer's input buffer is small: a stopped printer soon holds its
  // sender instead of the machine's socket buffers taking whole jobs.
  const int buffer = static_cast<int>(
      settings.inputBuffer != 0 ? settings.inputBuffer
      : settings.readRate != 0  ? std::clamp<std::size_t>(settings.readRate, kSlowInputBuffer, kInputBuffer)
                                : kInputBuffer);
  setsockopt(listen, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  if (settings.port != 0) {
    // A fixed port is taken again at once after an earlier run.
    const int on = 1;
    setsockopt(listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  }
  if (bind(listen, reinterpret_cast<const sockaddr*>(&address), length) != 0 || ::listen(listen, 16) != 0) {
    error = "cannot listen on " + settings.address + " port " + std::to_string(settings.port) + ": " +
            std::strerror(errno);
    close(listen);
    listen = -1;
    return false;
  }
  sockaddr_storage bound{};
  socklen_t boundLength = sizeof bound;
  getsockname(listen, reinterpret_cast<sockaddr*>(&bound), &boundLength);
  port = ntohs(bound.ss_family == AF_INET ? reinterpret_cast<sockaddr_in*>(&bound)->sin_port
                                          : reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return true;
}

void Printer::Stop() {
  State& s = *state_;
  if (s.thread.joinable()) {
    s.running = false;
    s.Wake();
    s.thread.join();
  }
  for (int* fd : {&s.listen, &s.wake[0], &s.wake[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  if (s.face) s.face->Stop();
}

const std::string& Printer::Error() const {
  return state_->error;
}

std::uint16_t Printer::Port() const {
  return state_->port;
}

void Printer::OnJob(std::function<void(const JobResult&)> each) {
  state_->onJob = std::move(each);
}

void Printer::OnHoldingOpen(std::function<void()> each) {
  state_->onHoldingOpen = std::move(each);
}

std::optional<JobResult> Printer::WaitForJob(unsigned n, std::chrono::milliseconds timeout) const {
  std::unique_lock<std::mutex> guard(state_->lock);
  if (!state_->changed.wait_for(guard, timeout, [&] { return state_->jobs.size() >= n; }) || n == 0)
    return std::nullopt;
  return state_->jobs[n - 1];
}

std::vector<JobResult> Printer::Jobs() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->jobs;
}

std::string Printer::JobBytes(unsigned n) const {
  std::string path;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    if (n == 0 || n > state_->jobs.size()) return std::string();
    path = state_->jobs[n - 1].path;
  }
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::uint64_t Printer::LifePages() const {
  return state_->face ? state_->face->LifePages() : 0;
}

unsigned Printer::Connections() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->connections;
}

void Printer::SetConditions(std::vector<Condition> conditions) {
  std::lock_guard<std::mutex> guard(state_->lock);
  state_->conditions = std::move(conditions);
}

void Printer::Recover() {
  state_->recover = true;
  state_->Wake();
}

void Printer::State::Serve() {
  while (running) {
    pollfd fds[2] = {{wake[0], POLLIN, 0}, {listen, POLLIN, 0}};
    if (poll(fds, 2, -1) <= 0) continue;
    if (fds[0].revents != 0) {
      DrainWake(wake[0]);
      // Between connections only the agent may still tell of a stop.
      if (recover.exchange(false) && face) face->SetStatus(kReady);
      continue;
    }
    if ((fds[1].revents & POLLIN) == 0) continue;
    const int connection = accept(listen, nullptr, nullptr);
    if (connection < 0) continue;
    {
      std::lock_guard<std::mutex> guard(lock);
      ++connections;
    }
    ServeConnection(connection);  // closes it
  }
}

void Printer::State::ServeConnection(int connection) {
  unsigned accepted = 0;
  {
    std::lock_guard<std::mutex> guard(lock);
    accepted = connections;
  }
  if (settings.resetAtAcceptFrom != 0 && accepted >= settings.resetAtAcceptFrom) {
    // Dropped before a byte is read: the sender's next call learns of the reset.
    const linger reset{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    close(connection);
    return;
  }
  std::vector<Condition> now;
  unsigned number = 0;  // the number its job gets (one connection at a time)
  {
    std::lock_guard<std::mutex> guard(lock);
    now = conditions;
    number = static_cast<unsigned>(jobs.size()) + 1;
  }
  const std::string part = (fs::path(settings.jobsFolder) / "incoming.part").string();
  Connection c(settings, std::move(now), part, face.get(), number);
  if (!c.FileOk()) {
    std::fprintf(stderr, "printer-sim: cannot write %s\n", part.c_str());
    close(connection);
    return;
  }
  if (settings.oneWayFrom != 0 && accepted >= settings.oneWayFrom) {
    shutdown(connection, SHUT_WR);
    c.OneWay();
  }
  if (settings.halfCloseUnread) {
    // Its system acknowledges what comes; the printer reads none of it. The
    // connection is made by the system before the printer accepts it, so a
    // quick sender may have sent its whole job and ended its side by now:
    // that sender sees the printer's end after its own, as from a printer
    // that read the job, and the job's line says so.
    pollfd ended{connection, POLLRDHUP, 0};
    const bool late = poll(&ended, 1, 0) > 0 && (ended.revents & POLLRDHUP) != 0;
    shutdown(connection, SHUT_WR);
    c.LeaveUnread(AwaitQuietSender(connection, wake[0], running), late);
  }
  std::vector<char> buffer(kChunk);
  bool hungUp = false;
  bool endedInOrder = false;  // the sender ended its side after the whole job
  std::string tail;           // the last bytes read, for the job's end
  // Since when a stopped printer has held the sender with a full buffer.
  std::uint64_t holdingSince = 0;
  const auto holdMs = static_cast<std::uint64_t>(std::max<std::int64_t>(settings.stoppedHold.count(), 0));
  while (running && !c.Closed() && !hungUp) {
    if (recover.exchange(false)) c.Recover();
    c.Tick();
    if (c.IsOneWay()) c.Outbox().clear();
    if (!SendSome(connection, c.Outbox())) break;
    if (!c.Holding()) {
      holdingSince = 0;
    } else if (holdingSince == 0) {
      holdingSince = NowMs();
    } else if (NowMs() - holdingSince >= holdMs) {
      c.GiveUp("given up after " + (holdMs % 1000 == 0 ? std::to_string(holdMs / 1000) + " s"
                                                        : std::to_string(holdMs) + " ms"));
      break;
    }
    // A slow reader between two reads waits for its time (or a reset).
    const bool paced = c.ReadsAt() > NowMs();
    const std::size_t room = c.Room();
    pollfd fds[2] = {{wake[0], POLLIN, 0}, {connection, 0, 0}};
    // A full printer waits only to hear that the sender hung up; a hung one
    // does not even notice that, only a reset (which poll always reports).
    const short reading = paced ? 0 : room > 0 ? POLLIN : c.Stalled() ? 0 : POLLRDHUP;
    fds[1].events = static_cast<short>(reading | (c.Outbox().empty() ? 0 : POLLOUT));
    std::uint64_t due = c.NextSaying();
    if (paced) due = std::min(due, c.ReadsAt());
    // A held connection wakes to see whether its hold ran out.
    if (holdingSince != 0) due = std::min(due, holdingSince + holdMs);
    int timeout = -1;
    if (due != UINT64_MAX) {
      const std::uint64_t at = NowMs();
      timeout = due <= at ? 0 : static_cast<int>(std::min<std::uint64_t>(due - at, 1000));
    }
    if (poll(fds, 2, timeout) < 0) continue;
    if (fds[0].revents != 0) {
      DrainWake(wake[0]);
      continue;
    }
    if ((fds[1].revents & (POLLIN | POLLRDHUP | POLLHUP | POLLERR)) == 0) continue;
    if (paced && (fds[1].revents & (POLLHUP | POLLERR)) == 0) continue;
    if (room == 0) {
      // The sender is gone. One that reset the connection dropped its job:
      // what is still in the buffer is not taken. One that closed its side
      // left the job's rest there.
      int reset = 0;
      socklen_t size = sizeof reset;
      if (getsockopt(connection, SOL_SOCKET, SO_ERROR, &reset, &size) == 0 && reset != 0) {
        hungUp = true;
        continue;
      }
      for (;;) {
        const ssize_t n = recv(connection, buffer.data(), buffer.size(), MSG_DONTWAIT);
        if (n <= 0) break;
        c.TakeRest(buffer.data(), static_cast<std::size_t>(n));
      }
      hungUp = true;
      continue;
    }
    std::size_t take = room;
    bool headerEnds = false;
    if (settings.headerOnly) {
      const ssize_t seen = recv(connection, buffer.data(), room, MSG_PEEK | MSG_DONTWAIT);
      if (seen > 0) {
        take = HeaderRoom(buffer.data(), static_cast<std::size_t>(seen), room, &headerEnds);
        pollfd ended{connection, POLLRDHUP, 0};
        if (take == 0 && poll(&ended, 1, 0) > 0 && (ended.revents & POLLRDHUP) != 0) take = static_cast<std::size_t>(seen);
        if (take == 0) {
          // A line is still on its way.
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
          continue;
        }
      }
    }
    const ssize_t n = recv(connection, buffer.data(), take, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
    if (n <= 0) {
      hungUp = true;
      endedInOrder = n == 0;
      continue;
    }
    c.Take(buffer.data(), static_cast<std::size_t>(n));
    if ((settings.closeAtJobEnd || settings.resetAfterJobEnd.count() >= 0) &&
        JobEndRead(&tail, buffer.data(), static_cast<std::size_t>(n))) {
      if (settings.resetAfterJobEnd.count() >= 0) {
        const auto ms = static_cast<std::uint64_t>(settings.resetAfterJobEnd.count());
        Linger(wake[0], running, ms);
        c.ResetAfterJobEnd(ms);
      } else {
        c.CloseAtJobEnd();
      }
      // Closed in order (the job read whole), or reset just above.
      hungUp = true;
      continue;
    }
    if (headerEnds) {
      // The job's header came: the printer ends its side and closes at once,
      // so its reset follows its end. A sender that had ended its own side
      // by then sees the printer's end after its own, as from a printer that
      // read the job.
      const auto waitMs = static_cast<std::uint64_t>(std::max<std::int64_t>(settings.headerOnlyWait.count(), 0));
      if (waitMs > 0) Linger(wake[0], running, waitMs);
      pollfd ended{connection, POLLRDHUP, 0};
      const bool late = poll(&ended, 1, 0) > 0 && (ended.revents & POLLRDHUP) != 0;
      shutdown(connection, SHUT_WR);
      c.DropAfterHeader(Unread(connection), late, waitMs);
    }
  }
  if (endedInOrder && c.IsJob() && !c.Closed() && settings.holdOpen.count() > 0) {
    if (onHoldingOpen) onHoldingOpen();
    if (!HoldOpen(connection, wake[0], running, c, static_cast<std::uint64_t>(settings.holdOpen.count())))
      c.ResetWhileHeld();
  }
  if (c.Closed()) {
    // A printer that drops a job (the close condition, or a stop held too
    // long) resets the connection, as a network printer that cancels a job
    // does: what the sender still has on its way is thrown away, and the
    // sender learns that it was.
    if (!c.GaveUp()) SendSome(connection, c.Outbox());
    const linger reset{1, 0};
    setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  } else {
    Flush(connection, c.Outbox(), 2000);
  }
  // The sender waits for this close to count its job sent: the job is
  // checked afterwards.
  close(connection);

  JobResult result;
  if (!c.Finish(number, (fs::path(settings.jobsFolder) / JobFileName(number)).string(), &result)) return;
  if (onJob) onJob(result);
  {
    std::lock_guard<std::mutex> guard(lock);
    jobs.push_back(result);
  }
  changed.notify_all();
}

}  // namespace printer_sim
