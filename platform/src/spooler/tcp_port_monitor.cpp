// "tcpmon.dll", the Standard TCP/IP port monitor as the spooler loads it: a
// port sends each document over its own TCP connection to the printer's raw
// print port. StartDocPort connects (in bounded time), WritePort sends the
// job's bytes as they come, ReadPort hands back what the printer has sent
// (waiting at most the port's read time-out), EndDocPort waits until the
// printer's system has acknowledged every byte, ends the sending side a
// moment later and waits until the printer has closed its side. Its Xcv face
// answers "IPAddress". Ports
// are read from the monitor's key in the registry (tcp_port_address.h).
//
// A document counts as sent only when the printer's system acknowledged all
// of it and nothing shows the printer left any of it unread. What the
// printer itself read shows in two ways only: a printer that drops unread
// bytes resets the connection, which the port sees while its own side is
// open (once both sides have ended, its close sends nothing the port can
// see); and what its system holds unread narrows the receive window it
// advertises (SIO_TCP_INFO's SndWnd), once that passes the room its buffer
// has beyond the window. So the port ends its side only a moment after the
// last acknowledgement, and judges the printer's end by its window (EndLink
// says how). Every wait is bounded by progress, and progress is the printer
// acknowledging the job's bytes or reading them (what it says meanwhile is
// not): the printer may be slow, but one that takes nothing for the write
// time-out fails the document. A connection that does not end well (the job
// deleted, a failure, the process gone) is reset, not closed: the bytes
// still queued are thrown away instead of reaching the printer later as a
// truncated job. The connection is made with a zero linger time for that
// reason, and gets the graceful close only once the document is delivered.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <mstcpip.h>
#include <winspool.h>
#include <winsplp.h>

#include <platform/testing.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "../sockets/sockets.h"
#include "../storage/modules.h"
#include "spooler_world.h"
#include "tcp_port_address.h"

namespace platform::spooler::tcpmon {
namespace {

using Text = std::basic_string<WCHAR>;

// A connect the printer never answers gives up after this long.
constexpr DWORD kConnectTimeoutMs = 10000;
// A printer that takes nothing for this long fails the document (a printer's
// default transmission retry) unless the port's time-outs name another limit.
constexpr DWORD kWriteTimeoutMs = 45000;
// A printer whose system acknowledged the whole job, its window showing none
// of it unread, but which keeps the connection open (it prints first, say,
// or never reads a job its buffers hold): the port waits this long after its
// last progress for the printer's own end, as raw-port print clients do, and
// then fails the document, since nothing showed that the printer read it.
// (Within the print host's own ten minutes for a job in which nothing moves.)
constexpr DWORD kEndWaitMs = 300000;
// The longest single wait: how often a waiting port looks whether its job
// was deleted meanwhile.
constexpr DWORD kWaitSliceMs = 250;
// At the end, once the printer has closed its side, how often the
// acknowledgement of the last bytes is looked at.
constexpr DWORD kAckPollMs = 20;
// A printer that closed its side before the job's end has its system
// acknowledge every byte and then, when it drops them unread, resets the
// connection as it closes: the port keeps its own side open this long after
// the last acknowledgement to see that reset, before it ends the job.
constexpr DWORD kEarlyCloseWaitMs = 3000;
// Every job's end is held back a moment after the printer's system
// acknowledged its last byte (EndHold): this many round trips of the
// connection, within these bounds.
constexpr std::uint64_t kEndHoldRoundTrips = 8;
constexpr std::uint64_t kEndHoldFloorMs = 20;
constexpr std::uint64_t kEndHoldCeilingMs = 1000;
// A printer's advertised window (SndWnd of SIO_TCP_INFO) this much or more
// below the widest it offered on the connection, and by at least a
// kUnreadShare-th of the bytes its system acknowledged since, counts as bytes
// of the job left unread in its buffers (Unread); less is the window's
// rounding and the printer's own bookkeeping.
constexpr std::uint64_t kUnreadSlack = 8192;
constexpr std::uint64_t kUnreadShare = 4;
// A printer whose window shows bytes of the job unread once its system has
// acknowledged the last one has the port's side kept open this long (real
// time) before the port ends it: a printer that drops the job ends the
// connection within it, and its reset is seen while the port's side is
// open; one that read the job (its window narrowed by what small segments
// cost it, say) waits for the port's end, and gets it after the hold.
constexpr std::chrono::milliseconds kUnreadHold{3000};
// The most late reply bytes a port keeps for ReadPort.
constexpr std::size_t kMaxKeptReplies = 64 * 1024;
// Set while the spooler closes its ports: writes waiting for the printer
// give up with ERROR_PRINT_CANCELLED.
std::atomic<bool> g_portsClosing{false};
// Whether a job's end is held back (EndHold); a benchmark switches it off.
std::atomic<bool> g_endHold{true};

struct TcpPort {
  Text name;
  PortTarget target;
  Text printer;  // the document's printer and job, for its status text
  DWORD jobId = 0;
  std::mutex lock;  // every call on the port runs under it
  SOCKET link = INVALID_SOCKET;
  std::string replies;  // read at the end of the last document, not yet handed out
  COMMTIMEOUTS timeouts{};
  // The document under way: bytes handed to the connection, the job's size
  // as the spooler has it (0: not known), and the error that ended it (0:
  // none), which every later call of the document answers.
  std::uint64_t sent = 0;
  std::uint64_t taken = 0;  // acknowledged by the printer's system, as last seen
  std::uint64_t jobBytes = 0;
  int failure = 0;
  bool finSent = false;
  bool ending = false;      // the document's end came: every byte of the job was handed to the connection
  bool printerFin = false;  // the printer has ended its sending side
  std::uint64_t sentAtPrinterFin = 0;  // bytes handed to the connection when its end was seen
  std::uint32_t roundTripUs = 0;  // the connection's smoothed round trip, as last seen
  // The printer's advertised receive window: as last seen, and the widest
  // it offered on the connection (0: not known). What a printer's system
  // holds unread narrows its window by about that much once its buffers
  // fill past the window it offers.
  std::uint32_t window = 0;
  std::uint32_t widestWindow = 0;
  std::uint64_t takenAtWidest = 0;  // the bytes acknowledged when it was last offered
  std::string words;        // the status text the document's failure put on its job
  // What a tool following a job reads of the port's last job document (the
  // monitor's own status documents leave it be), from outside the port's
  // lock, also while the port waits: the counts, whether the document ended
  // in order, and under textLock the failure's words or a note on the end.
  std::atomic<DWORD> shownJob{0};
  std::atomic<std::uint64_t> shownSent{0};
  std::atomic<std::uint64_t> shownTaken{0};
  std::atomic<std::uint64_t> shownJobBytes{0};
  std::atomic<bool> shownDelivered{false};
  // The document failed because the printer broke the connection after its
  // system acknowledged the whole job, nothing showing any of it unread.
  std::atomic<bool> shownBrokenAfterJob{false};
  std::mutex textLock;
  std::string shownWords;
  std::string shownNote;
  // Set from outside the port's lock: the document is to end now.
  std::atomic<bool> abortRequested{false};
};

// The open ports, for AbortTcpPortDocument.
std::mutex g_portsLock;
std::vector<TcpPort*> g_ports;

struct XcvPort {
  Text object;
  ACCESS_MASK access = 0;
};

int g_monitorToken;

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// What a Windows Sockets error means for a printer's connection.
std::string ErrorWords(int error) {
  switch (error) {
    case WSAECONNREFUSED:
      return "connection refused";
    case WSAETIMEDOUT:
      return "timed out";
    case WSAECONNRESET:
      return "connection reset by the printer";
    case WSAECONNABORTED:
      return "connection aborted";
    case WSAESHUTDOWN:
    case WSAENOTCONN:
      return "connection closed";
    case WSAENETUNREACH:
      return "network unreachable";
    case WSAEHOSTUNREACH:
      return "host unreachable";
    case WSAHOST_NOT_FOUND:
      return "host not found";
    default:
      return "error";
  }
}

// Opens the document's printer; null when the port has no job to follow.
HANDLE OpenJobPrinter(const TcpPort& port) {
  HANDLE printer = nullptr;
  Text name = port.printer;
  if (port.jobId == 0 || port.jobId == 0xFFFFFFFFu || name.empty() || !OpenPrinterW(name.data(), &printer, nullptr))
    return nullptr;
  return printer;
}

// The job's record at `level` (1 or 2) by the size protocol; empty when gone.
std::vector<BYTE> ReadJob(HANDLE printer, DWORD jobId, DWORD level) {
  std::vector<BYTE> info;
  for (int attempt = 0; attempt < 3; ++attempt) {
    DWORD needed = 0;
    GetJobW(printer, jobId, level, nullptr, 0, &needed);
    if (needed == 0) break;
    info.assign(needed, 0);
    if (GetJobW(printer, jobId, level, info.data(), needed, &needed)) return info;
  }
  return {};
}

// Puts `text` as the document's job status text.
void ShowOnJob(const TcpPort& port, const std::string& text) {
  HANDLE printer = OpenJobPrinter(port);
  if (printer == nullptr) return;
  Text wide(text.begin(), text.end());
  std::vector<BYTE> info = ReadJob(printer, port.jobId, 1);
  if (!info.empty()) {
    auto* job = reinterpret_cast<JOB_INFO_1W*>(info.data());
    job->pStatus = wide.data();
    SetJobW(printer, port.jobId, 1, info.data(), 0);
  }
  ClosePrinter(printer);
}

// Whether the spooler is deleting (or has deleted) the document's job, or
// the document was asked to end.
bool JobDeleted(const TcpPort& port) {
  if (port.abortRequested) return true;
  HANDLE printer = OpenJobPrinter(port);
  if (printer == nullptr) return false;
  const std::vector<BYTE> info = ReadJob(printer, port.jobId, 1);
  ClosePrinter(printer);
  if (info.empty()) return false;
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(info.data());
  return (job->Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED)) != 0;
}

// The size of the document's job as the spooler has it; 0 when not known.
std::uint64_t JobSize(const TcpPort& port) {
  HANDLE printer = OpenJobPrinter(port);
  if (printer == nullptr) return 0;
  const std::vector<BYTE> info = ReadJob(printer, port.jobId, 2);
  ClosePrinter(printer);
  if (info.empty()) return 0;
  return reinterpret_cast<const JOB_INFO_2W*>(info.data())->Size;
}

// Whether the document is a job's (not the monitor's status document).
bool JobDocument(const TcpPort& port) {
  return port.jobId != 0 && port.jobId != 0xFFFFFFFFu;
}

// Shows what went wrong on the document's job, as its status text, and keeps
// `error` as the thread's last error.
BOOL FailDocument(TcpPort& port, const char* what, int error) {
  const std::string text = std::string(what) + " " + port.target.host + " port " + std::to_string(port.target.port) +
                           ": " + ErrorWords(error) + " (" + std::to_string(error) + ")";
  if (JobDocument(port)) {
    std::lock_guard<std::mutex> guard(port.textLock);
    port.shownWords = text;
  }
  ShowOnJob(port, text);
  return Fail(static_cast<DWORD>(error));
}

timeval TimeOf(DWORD ms) {
  timeval tv{};
  tv.tv_sec = static_cast<LONG>(ms / 1000);
  tv.tv_usec = static_cast<LONG>((ms % 1000) * 1000);
  return tv;
}

// Whether the socket becomes readable (or writable) within `ms`; 1, 0 or
// SOCKET_ERROR.
int WaitReady(SOCKET s, bool write, DWORD ms) {
  fd_set ready;
  FD_ZERO(&ready);
  FD_SET(s, &ready);
  const timeval tv = TimeOf(ms);
  return write ? select(0, nullptr, &ready, nullptr, &tv) : select(0, &ready, nullptr, nullptr, &tv);
}

// A job document's counts, for tools that follow it.
void Show(TcpPort& port) {
  if (!JobDocument(port)) return;
  port.shownSent = port.sent;
  port.shownTaken = port.taken;
}

// Reads the printer's advertised window off the connection (the window its
// last segment carried, which a closed connection keeps), noting the widest.
void ReadWindow(TcpPort& port) {
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD returned = 0;
  if (WSAIoctl(port.link, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &returned, nullptr, nullptr) !=
          0 ||
      returned < sizeof info)
    return;
  port.window = info.SndWnd;
  if (info.SndWnd >= port.widestWindow) {
    port.widestWindow = info.SndWnd;
    port.takenAtWidest = port.taken;
  }
}

// The bytes of the document the printer's system has acknowledged so far,
// by the connection's own count, which stays what it was when the
// connection ended (also when the printer reset it); the reset's error in
// `error` when asked.
std::uint64_t Taken(TcpPort& port, int* error = nullptr) {
  if (port.link == INVALID_SOCKET) return port.taken;
  sockets::StreamProgress progress;
  const int e = sockets::StreamProgressOf(static_cast<std::uintptr_t>(port.link), &progress);
  if (e != 0 && error != nullptr) *error = e;
  port.taken = std::max(port.taken, std::min(progress.acknowledged, port.sent));
  if (progress.roundTripUs != 0) port.roundTripUs = progress.roundTripUs;
  ReadWindow(port);
  Show(port);
  return port.taken;
}

// How far the printer's window now falls short of the widest it offered.
std::uint64_t WindowShortfall(const TcpPort& port) {
  return port.widestWindow > port.window ? port.widestWindow - port.window : 0;
}

// The bytes its system acknowledged since the printer offered its widest
// window.
std::uint64_t TakenSinceWidest(const TcpPort& port) {
  return port.taken > port.takenAtWidest ? port.taken - port.takenAtWidest : 0;
}

// The bytes of the job the printer's system holds unread, as far as its
// window tells: how far its window now falls short of the widest it
// offered, when that is at least kUnreadSlack and a kUnreadShare-th of what
// its system acknowledged since; else 0. Unread bytes narrow the window by
// about as many; but a system that counts what small segments cost it in
// memory also offers a narrower window, little by little, after a job of
// many small writes its printer read every byte of (on Linux 14 KB
// narrower after 290 KB, which the share leaves out; 65 KB after 164 KB
// when that printer was slow to read, which kUnreadHold deals with). A
// lower bound: a printer's window narrows only once what it holds unread
// fills its buffers past the window it offers, and its system widens it
// somewhat as the job comes, so a small job may sit unread in them whole
// with the window as wide as ever.
std::uint64_t Unread(const TcpPort& port) {
  const std::uint64_t shortfall = WindowShortfall(port);
  if (port.widestWindow == 0 || shortfall < kUnreadSlack || shortfall * kUnreadShare < TakenSinceWidest(port))
    return 0;
  return shortfall;
}

// How much of the job the printer's system acknowledged, as "300000 of the
// job's 1234567 bytes", "all 1234567 bytes of the job", or "300000 bytes"
// when the job's size is not known. The job's size is the spooler's, the one
// size every message names; the connection carries the language monitor's
// framing too (a few dozen bytes at the job's start), so the bytes still
// unacknowledged are the job's last ones, and the count is the job's size
// less those, at most the bytes acknowledged.
std::string AcknowledgedText(const TcpPort& port, std::uint64_t taken) {
  const std::uint64_t job = port.jobBytes;
  if (job == 0) return std::to_string(taken) + " bytes";
  const std::uint64_t unacknowledged = port.sent > taken ? port.sent - taken : 0;
  const std::uint64_t count = std::min(taken, job - std::min(unacknowledged, job));
  if (count == job) return "all " + std::to_string(job) + " bytes of the job";
  return std::to_string(count) + " of the job's " + std::to_string(job) + " bytes";
}

// "(127.0.0.1 port 9100)": where the document went.
std::string WhereText(const TcpPort& port) {
  return "(" + port.target.host + " port " + std::to_string(port.target.port) + ")";
}

// The write time-out of the port.
DWORD WriteLimit(const TcpPort& port) {
  return port.timeouts.WriteTotalTimeoutConstant != 0 ? port.timeouts.WriteTotalTimeoutConstant : kWriteTimeoutMs;
}

// A receive found the end of the printer's data: it ended its sending side,
// or reset the connection (whose error another call may have taken already).
// The reset's error, or 0 with the end noted.
int PrinterEnded(TcpPort& port) {
  int reset = 0;
  Taken(port, &reset);
  if (reset == 0 && !port.printerFin) {
    port.printerFin = true;
    port.sentAtPrinterFin = port.sent;
  }
  return reset;
}

// Takes what the printer said that is there to read now, for ReadPort, and
// notes when it has ended its sending side. A receive error that says the
// connection broke is the answer; else 0.
int TakeReplies(TcpPort& port) {
  char late[4096];
  while (port.link != INVALID_SOCKET && !port.printerFin) {
    const int n = recv(port.link, late, sizeof late, 0);
    if (n > 0) {
      if (port.replies.size() + static_cast<std::size_t>(n) <= kMaxKeptReplies) port.replies.append(late, n);
      continue;
    }
    if (n == 0) return PrinterEnded(port);
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK || error == WSAEINTR ? 0 : error;
  }
  return 0;
}

// Notes the printer's end when it is all there is to read: readable with no
// bytes waiting is the end of its data, or a reset (whose error is the
// answer); what the printer said is left for ReadPort. 0 otherwise.
int NoteEarlyEnd(TcpPort& port) {
  if (port.printerFin || port.link == INVALID_SOCKET || WaitReady(port.link, false, 0) != 1) return 0;
  u_long waiting = 0;
  if (ioctlsocket(port.link, FIONREAD, &waiting) != 0 || waiting != 0) return 0;
  return TakeReplies(port);
}

// Closes the connection gracefully: the printer's system took the whole
// document. What the printer said last is read first: a connection closed
// with bytes unread is reset.
void CloseLink(TcpPort& port) {
  if (port.link == INVALID_SOCKET) return;
  TakeReplies(port);
  linger graceful{};
  setsockopt(port.link, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&graceful), sizeof graceful);
  closesocket(port.link);
  port.link = INVALID_SOCKET;
}

// Resets the connection: what is still queued for the printer is thrown away.
void AbortLink(TcpPort& port) {
  if (port.link == INVALID_SOCKET) return;
  const linger reset{1, 0};
  setsockopt(port.link, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
  closesocket(port.link);
  port.link = INVALID_SOCKET;
}

// Ends the document in failure: the connection is reset, `text` becomes the
// job's status text and `error` the answer of this call. Every later call of
// the document answers that the connection was reset (it was, by the port):
// a writer above that takes a time-out for a reason to offer the bytes again
// then learns that the document cannot go on.
BOOL FailTransfer(TcpPort& port, const std::string& text, int error) {
  AbortLink(port);
  port.failure = WSAECONNRESET;
  port.words = text;
  if (JobDocument(port)) {
    std::lock_guard<std::mutex> guard(port.textLock);
    port.shownWords = text;
  }
  ShowOnJob(port, text);
  return Fail(static_cast<DWORD>(error));
}

// "at least 21504 bytes of the job unread": what the printer's window
// says it left unread.
std::string UnreadText(std::uint64_t unread) {
  return "at least " + std::to_string(unread) + " bytes of the job unread";
}

// The failure of a connection the printer reset or otherwise ended (closed):
// `taken` bytes had been acknowledged. A printer that ended its own side
// before the job's end and reset the connection afterwards closed with bytes
// its system had acknowledged unread; one that ended it after the job's end
// did when its window shows bytes unread. A printer that reset the connection
// after its system acknowledged the whole job, nothing showing any of it
// unread, may have read the job and broken the connection after that (or
// dropped a job too small to narrow its window): the port cannot tell, and
// says so. Its window, when it shows bytes unread, tells how many at least.
BOOL FailByPrinter(TcpPort& port, int error, std::uint64_t taken) {
  const bool reset = error == WSAECONNRESET;
  const bool whole = port.ending && taken >= port.sent;
  const std::uint64_t unread = whole ? Unread(port) : 0;
  const std::string unreadText = unread > 0 ? " with " + UnreadText(unread) : std::string();
  std::string how;
  if (!reset) {
    how = "the printer closed the connection";
  } else if (port.printerFin && port.sentAtPrinterFin < port.sent) {
    how = "the printer closed its side before the job's end, then reset the connection" + unreadText;
  } else if (whole && unread == 0) {
    how = "the printer reset the connection; it may have read the job, and it may not print it";
    if (JobDocument(port)) port.shownBrokenAfterJob = true;
  } else if (port.printerFin) {
    how = "the printer ended its side after the job's end, then reset the connection" + unreadText;
  } else {
    how = "the printer reset the connection" + unreadText;
  }
  return FailTransfer(port, how + "; its system had acknowledged " + AcknowledgedText(port, taken) + " " +
                                WhereText(port),
                      WSAECONNRESET);
}

// The failure of a printer whose window shows bytes of the job unread at
// its end, or after the write time-out without reading any more of them:
// `how` says which.
BOOL FailUnread(TcpPort& port, const std::string& how) {
  const std::uint64_t taken = Taken(port);
  return FailTransfer(port,
                      "the printer " + how + "; it left " + UnreadText(Unread(port)) +
                          " (its receive window was " + std::to_string(WindowShortfall(port)) +
                          " bytes short of the widest it had offered " +
                          std::to_string(TakenSinceWidest(port)) +
                          " bytes of the job earlier); its system had acknowledged " +
                          AcknowledgedText(port, taken) + " " + WhereText(port),
                      WSAECONNRESET);
}

// The failure of a printer that took nothing for the write time-out.
BOOL FailStalled(TcpPort& port, std::uint64_t taken) {
  return FailTransfer(port,
                      "the printer took no data for " + std::to_string(WriteLimit(port) / 1000) +
                          " s; its system had acknowledged " + AcknowledgedText(port, taken) + " " +
                          WhereText(port),
                      WSAETIMEDOUT);
}

// The end of a deleted (or aborted) job: the connection is reset. A printer
// whose system had acknowledged the whole job before that has it all (the
// reset throws away only what was still on its way): it may print it.
BOOL FailDeleted(TcpPort& port) {
  const std::uint64_t taken = Taken(port);
  const std::string what = port.abortRequested ? "the job was aborted" : "the job was deleted";
  if (port.ending && taken >= port.sent) {
    const std::uint64_t unread = Unread(port);
    return FailTransfer(port,
                        what + "; the printer has the whole job; it may print it (its system had acknowledged " +
                            AcknowledgedText(port, taken) +
                            (unread > 0 ? ", " + UnreadText(unread) + " in its buffers" : std::string()) + ")",
                        ERROR_PRINT_CANCELLED);
  }
  return FailTransfer(port, what + "; the printer's system had acknowledged " + AcknowledgedText(port, taken),
                      ERROR_PRINT_CANCELLED);
}

// The spooler is closing its ports (the process ends): a write or end wait
// still held by the printer gives up at once, the connection reset so the
// printer drops the unfinished job.
BOOL FailClosing(TcpPort& port) {
  return FailTransfer(port,
                      "the spooler closed the port; the printer's system had acknowledged " +
                          AcknowledgedText(port, Taken(port)),
                      ERROR_PRINT_CANCELLED);
}

// Ends the document in order: its connection closed gracefully, `note` (""
// for none) kept for whoever asks how it ended.
BOOL Deliver(TcpPort& port, const std::string& note) {
  CloseLink(port);
  if (JobDocument(port)) {
    {
      std::lock_guard<std::mutex> guard(port.textLock);
      port.shownNote = note;
    }
    port.shownDelivered = true;
  }
  return TRUE;
}

// Connects to the port's printer, giving up after kConnectTimeoutMs; the
// Windows Sockets error, or 0. The connection stays non-blocking: every
// wait on it is the port's own, bounded one.
int Connect(TcpPort& port) {
  // An IPv6 address connects over IPv6: the family comes from the lookup.
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port.target.port);
  if (const int e = getaddrinfo(port.target.host.c_str(), service.c_str(), &hints, &found)) return e;
  if (found == nullptr || found->ai_addr == nullptr || found->ai_addrlen > sizeof(SOCKADDR_STORAGE)) {
    if (found != nullptr) freeaddrinfo(found);
    return WSAHOST_NOT_FOUND;
  }
  SOCKADDR_STORAGE peer{};
  const int peerLength = static_cast<int>(found->ai_addrlen);
  const int family = found->ai_family;
  std::memcpy(&peer, found->ai_addr, found->ai_addrlen);
  freeaddrinfo(found);
  const SOCKET s = socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return WSAGetLastError();
  u_long nonBlocking = 1;
  ioctlsocket(s, FIONBIO, &nonBlocking);
  // Until the document is complete, closing the connection resets it, also
  // when the process ends without closing it.
  const linger reset{1, 0};
  setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
  int error = 0;
  if (connect(s, reinterpret_cast<const sockaddr*>(&peer), peerLength) == SOCKET_ERROR) {
    error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
      fd_set writable, failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      FD_SET(s, &failed);
      const timeval tv = TimeOf(kConnectTimeoutMs);
      const int ready = select(0, nullptr, &writable, &failed, &tv);
      if (ready == 0) {
        error = WSAETIMEDOUT;
      } else if (ready == SOCKET_ERROR) {
        error = WSAGetLastError();
      } else {
        int outcome = 0;
        int size = sizeof outcome;
        error = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&outcome), &size) == 0
                    ? outcome
                    : WSAGetLastError();
      }
    }
  }
  if (error != 0) {
    closesocket(s);
    return error;
  }
  port.link = s;
  // The window the printer offers before any of the job came: the widest
  // may show only here when the job's first bytes already fill its buffers.
  ReadWindow(port);
  return 0;
}

// Whether a receive error means the printer broke the connection.
bool Broken(int error) {
  return error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAESHUTDOWN || error == WSAENOTCONN ||
         error == WSAENETRESET;
}

// Ends the sending side: the printer learns that the job is complete.
void EndSending(TcpPort& port) {
  shutdown(port.link, SD_SEND);
  port.finSent = true;
}

// How long the port keeps its side open once the printer's system has
// acknowledged the job's last byte (or once the printer ended its side
// after that), before it ends its own side: a few of the connection's round
// trips, so that the end of a printer that drops the job as it comes, with
// its reset right behind, is back before the port's; never less than a
// printer's moment to act on what came, never more than a second.
DWORD EndHold(const TcpPort& port) {
  const std::uint64_t roundTrips = static_cast<std::uint64_t>(port.roundTripUs) * kEndHoldRoundTrips / 1000;
  return static_cast<DWORD>(std::clamp<std::uint64_t>(roundTrips, kEndHoldFloorMs, kEndHoldCeilingMs));
}

// Ends the document's connection: nothing more is sent; the port waits until
// the printer's system has acknowledged every byte, keeps its side open a
// moment longer (EndHold), ends it, and waits until the printer has closed
// its side, keeping what it still says for ReadPort. Waiting goes on while
// the printer acknowledges bytes or reads them (its window widens) and ends
// after the write time-out without either (what the printer says meanwhile
// is not progress).
//
// What the printer read shows in two ways: a printer that closes with bytes
// unread resets the connection, which the port sees while its own side is
// open (once both sides have ended, that reset reaches nothing); and what
// its system holds unread narrows its advertised window once it fills its
// buffers past the window it offers (Unread), though a printer that read
// every byte may show some too. So:
// - a printer whose window shows bytes unread after the whole job keeps the
//   port's side open for kUnreadHold, unless it reads them meanwhile: one
//   that drops the job ends the connection in that while, and its reset is
//   seen; one whose end comes after the port's, its window still showing
//   bytes unread, is delivered with a note saying so;
// - a printer that ends its side first, its window showing bytes unread,
//   keeps the port's side open while it reads them (a printer that ends its
//   side and then reads), is delivered once it has, and fails the document
//   when it resets the connection or reads none for the write time-out;
// - a printer that ends its side first after the whole job, its window
//   showing nothing unread, gets the port's end after the hold (a reset
//   right behind its end is seen); one that ended its side before the job's
//   last byte, showing nothing unread, only kEarlyCloseWaitMs after the last
//   acknowledgement, so that the reset of one that drops the job is seen
//   however late it drops it in that while;
// - a printer that acknowledged every byte and keeps the connection open
//   is waited for: one whose window shows bytes unread fails the document
//   after the write time-out without reading; one showing none unread is
//   given kEndWaitMs for its own end (it prints first, say), and fails the
//   document after that, since nothing showed it read the job.
// TRUE, or FALSE with the job's status text saying what went wrong.
BOOL EndLink(TcpPort& port) {
  if (port.link == INVALID_SOCKET) return TRUE;
  if (!g_endHold.load()) {
    if (const int e = TakeReplies(port)) return FailByPrinter(port, e, Taken(port));
    if (!port.printerFin) EndSending(port);
  }
  const DWORD limit = WriteLimit(port);
  const std::string limitText = std::to_string(limit / 1000) + " s";
  DWORD lastProgress = GetTickCount();
  std::uint64_t taken = Taken(port);
  std::uint32_t window = port.window;
  bool allTaken = false;
  DWORD allTakenAt = 0;
  std::chrono::steady_clock::time_point allTakenReal{};
  // The printer ended its side before the port handed over the job's last
  // bytes (it shut its side as it accepted the connection, say), not after
  // it read the job's end.
  bool endedEarly = false;
  // The printer's window showed bytes of the job unread at some point.
  bool sawUnread = false;
  // Since when the port's end is held back (EndHold): the last
  // acknowledgement, or the printer's end after it. The hold is about the
  // printer and the network, so it runs on real time, not on the layer's
  // clock, which tests speed up.
  std::chrono::steady_clock::time_point holdFrom{};
  DWORD pollMs = 1;
  for (;;) {
    // What the printer said and whether it closed its side are read first:
    // a printer that closed after the whole job has it, whatever else
    // happens now.
    const bool finSeen = port.printerFin;
    if (const int e = TakeReplies(port)) return FailByPrinter(port, e, Taken(port));
    if (!finSeen && port.printerFin && allTaken) holdFrom = std::chrono::steady_clock::now();
    int reset = 0;
    const std::uint64_t now = Taken(port, &reset);
    if (reset != 0) return FailByPrinter(port, reset, now);
    if (now > taken || port.window > window) {
      lastProgress = GetTickCount();
      pollMs = 1;
    }
    taken = std::max(taken, now);
    window = port.window;
    sawUnread = sawUnread || Unread(port) > 0;
    if (!allTaken && taken >= port.sent) {
      allTaken = true;
      allTakenAt = GetTickCount();
      allTakenReal = std::chrono::steady_clock::now();
      endedEarly = port.printerFin && port.sentAtPrinterFin < port.sent;
      holdFrom = std::chrono::steady_clock::now();
    }
    if (allTaken && port.finSent && port.printerFin) {
      if (const std::uint64_t unread = Unread(port); unread > 0)
        return Deliver(port, "the printer ended the connection with its window still showing " +
                                 UnreadText(unread) + "; it may not have read them");
      return Deliver(port, std::string());
    }
    if (g_portsClosing.load()) return FailClosing(port);
    if (JobDeleted(port)) return FailDeleted(port);
    DWORD waitMs = kWaitSliceMs;
    if (!allTaken) {
      if (GetTickCount() - lastProgress >= limit) return FailStalled(port, taken);
      // The last acknowledgements are looked for often, then less often.
      waitMs = pollMs;
      pollMs = std::min<DWORD>(pollMs * 2, kWaitSliceMs);
    } else if (!port.finSent && port.printerFin && Unread(port) > 0) {
      if (GetTickCount() - lastProgress >= limit)
        return FailUnread(port, "ended its side and read nothing more of the job for " + limitText);
    } else if (!port.finSent && Unread(port) > 0 &&
               std::chrono::steady_clock::now() - allTakenReal < kUnreadHold) {
      // Looked at often: the hold is real time, the waits are the layer's.
      waitMs = kAckPollMs;
    } else if (!port.finSent) {
      const bool early = port.printerFin && endedEarly && !sawUnread;
      const DWORD open = early ? kEarlyCloseWaitMs : EndHold(port);
      const DWORD spent =
          early ? GetTickCount() - allTakenAt
                : static_cast<DWORD>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - holdFrom)
                                         .count());
      if (spent >= open) {
        // The printer's time to end the connection runs from the port's end.
        EndSending(port);
        lastProgress = GetTickCount();
        continue;
      }
      waitMs = std::min(open - spent, kWaitSliceMs);
    } else if (GetTickCount() - lastProgress >= limit && Unread(port) > 0) {
      return FailUnread(port, "read nothing more of the job for " + limitText + " and had not closed the connection");
    } else if (GetTickCount() - lastProgress >= std::max(limit, kEndWaitMs)) {
      return FailTransfer(port,
                          "the printer's system acknowledged " + AcknowledgedText(port, taken) +
                              ", but the printer had not ended the connection " +
                              std::to_string(std::max(limit, kEndWaitMs) / 1000) +
                              " s later, nor shown that it read the job; it may not have it " + WhereText(port),
                          WSAETIMEDOUT);
    }
    if (port.printerFin) {
      // The end of the stream reads as readable at once: only the
      // acknowledgement, the window or the reset is awaited now.
      Sleep(std::min(waitMs, kAckPollMs));
      continue;
    }
    if (WaitReady(port.link, false, waitMs) == SOCKET_ERROR)
      return FailByPrinter(port, WSAGetLastError(), Taken(port));
  }
}

// ---- MONITOR2 ----

BOOL WINAPI TcpOpenPort(HANDLE hMonitor, LPWSTR pName, PHANDLE pHandle) {
  if (hMonitor != &g_monitorToken || pName == nullptr || pHandle == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto port = std::make_unique<TcpPort>();
  port->name = pName;
  if (!ReadPortTarget(port->name, &port->target)) return FALSE;
  WSADATA data;
  if (const int e = WSAStartup(MAKEWORD(2, 2), &data)) return Fail(static_cast<DWORD>(e));
  {
    std::lock_guard<std::mutex> guard(g_portsLock);
    g_ports.push_back(port.get());
  }
  *pHandle = port.release();
  return TRUE;
}

BOOL WINAPI TcpStartDocPort(HANDLE hPort, LPWSTR pPrinterName, DWORD JobId, DWORD Level, LPBYTE pDocInfo) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || (Level != 1 && Level != 2) || pDocInfo == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  // A document left open was never ended: its connection is reset; replies
  // of the last one are stale now.
  AbortLink(*port);
  port->replies.clear();
  port->printer = pPrinterName != nullptr ? Text(pPrinterName) : Text();
  port->jobId = JobId;
  port->sent = 0;
  port->taken = 0;
  port->failure = 0;
  port->finSent = false;
  port->ending = false;
  port->window = 0;
  port->widestWindow = 0;
  port->takenAtWidest = 0;
  port->printerFin = false;
  port->sentAtPrinterFin = 0;
  port->roundTripUs = 0;
  port->words.clear();
  port->abortRequested = false;
  port->jobBytes = JobSize(*port);
  if (JobDocument(*port)) {
    port->shownDelivered = false;
    port->shownBrokenAfterJob = false;
    port->shownSent = 0;
    port->shownTaken = 0;
    port->shownJobBytes = port->jobBytes;
    {
      std::lock_guard<std::mutex> text(port->textLock);
      port->shownWords.clear();
      port->shownNote.clear();
    }
    port->shownJob = JobId;
  }
  if (const int e = Connect(*port)) return FailDocument(*port, "cannot connect to", e);
  return TRUE;
}

// Sends as much of the buffer as the printer takes: returns once some of it
// went and the connection has no room for more, or all of it went. While the
// printer takes nothing the call waits, up to the write time-out, looking
// now and then whether the job was deleted.
BOOL WINAPI TcpWritePort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuf, LPDWORD pcbWritten) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || pcbWritten == nullptr || (pBuffer == nullptr && cbBuf > 0))
    return Fail(ERROR_INVALID_PARAMETER);
  *pcbWritten = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  if (port->failure != 0) return Fail(static_cast<DWORD>(port->failure));
  if (port->link == INVALID_SOCKET) return Fail(static_cast<DWORD>(WSAENOTCONN));
  if (cbBuf == 0) return TRUE;
  // A printer that has ended its side says so before more of the job goes:
  // its end, with nothing of what it said before it waiting, is noted now,
  // so that the job's end knows it came before these bytes.
  if (const int e = NoteEarlyEnd(*port)) return FailByPrinter(*port, e, Taken(*port));
  const DWORD limit = WriteLimit(*port);
  const DWORD start = GetTickCount();
  DWORD done = 0;
  while (done < cbBuf) {
    const int chunk = static_cast<int>(std::min<DWORD>(cbBuf - done, 0x7FFFFFFF));
    const int sent = send(port->link, reinterpret_cast<const char*>(pBuffer + done), chunk, 0);
    if (sent > 0) {
      done += static_cast<DWORD>(sent);
      port->sent += static_cast<std::uint64_t>(sent);
      Taken(*port);  // kept: a reset later makes the connection forget it (and shown)
      continue;
    }
    const int error = sent == SOCKET_ERROR ? WSAGetLastError() : WSAEWOULDBLOCK;
    if (error != WSAEWOULDBLOCK && error != WSAEINTR) {
      // The connection is of no more use: the document fails.
      if (Broken(error)) return FailByPrinter(*port, error, Taken(*port));
      return FailTransfer(*port,
                          "the job could not be sent to " + port->target.host + " port " +
                              std::to_string(port->target.port) + ": " + ErrorWords(error) + " (" +
                              std::to_string(error) + ")",
                          error);
    }
    // The printer's side is full: hand back what went, so the spooler can
    // look at the job between offers.
    if (done > 0) break;
    const DWORD spent = GetTickCount() - start;
    if (spent >= limit) return FailStalled(*port, Taken(*port));
    if (g_portsClosing.load()) return FailClosing(*port);
    if (JobDeleted(*port)) return FailDeleted(*port);
    if (WaitReady(port->link, true, std::min(kWaitSliceMs, limit - spent)) == SOCKET_ERROR)
      return FailByPrinter(*port, WSAGetLastError(), Taken(*port));
  }
  *pcbWritten = done;
  return TRUE;
}

BOOL WINAPI TcpReadPort(HANDLE hPort, LPBYTE pBuffer, DWORD cbBuffer, LPDWORD pcbRead) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || pcbRead == nullptr || (pBuffer == nullptr && cbBuffer > 0))
    return Fail(ERROR_INVALID_PARAMETER);
  *pcbRead = 0;
  std::lock_guard<std::mutex> guard(port->lock);
  if (cbBuffer == 0) return TRUE;
  if (!port->replies.empty()) {
    const std::size_t n = std::min<std::size_t>(cbBuffer, port->replies.size());
    std::memcpy(pBuffer, port->replies.data(), n);
    port->replies.erase(0, n);
    *pcbRead = static_cast<DWORD>(n);
    return TRUE;
  }
  if (port->link == INVALID_SOCKET) return TRUE;
  const int ready = WaitReady(port->link, false, port->timeouts.ReadTotalTimeoutConstant);
  if (ready == SOCKET_ERROR) return Fail(static_cast<DWORD>(WSAGetLastError()));
  if (ready == 0) return TRUE;
  const int chunk = static_cast<int>(std::min<DWORD>(cbBuffer, 0x7FFFFFFF));
  const int n = recv(port->link, reinterpret_cast<char*>(pBuffer), chunk, 0);
  if (n == SOCKET_ERROR) return Fail(static_cast<DWORD>(WSAGetLastError()));
  if (n == 0 && cbBuffer > 0) {
    if (const int reset = PrinterEnded(*port)) return Fail(static_cast<DWORD>(reset));
  }
  *pcbRead = static_cast<DWORD>(n);
  return TRUE;
}

BOOL WINAPI TcpEndDocPort(HANDLE hPort) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  // A failed document keeps the words it put on its job.
  if (port->failure != 0) {
    AbortLink(*port);
    return Fail(static_cast<DWORD>(port->failure));
  }
  if (port->link == INVALID_SOCKET) return TRUE;
  // The whole job has been handed to the connection.
  port->ending = true;
  // A deleted job is not finished on the wire: what is queued is dropped.
  if (JobDeleted(*port)) return FailDeleted(*port);
  return EndLink(*port);
}

BOOL WINAPI TcpClosePort(HANDLE hPort) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  {
    std::lock_guard<std::mutex> guard(g_portsLock);
    g_ports.erase(std::remove(g_ports.begin(), g_ports.end(), port), g_ports.end());
  }
  {
    std::lock_guard<std::mutex> guard(port->lock);
    // A document still open was never ended.
    AbortLink(*port);
  }
  delete port;
  WSACleanup();
  return TRUE;
}

BOOL WINAPI TcpSetPortTimeOuts(HANDLE hPort, LPCOMMTIMEOUTS lpCTO, DWORD) {
  auto* port = static_cast<TcpPort*>(hPort);
  if (port == nullptr || lpCTO == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  std::lock_guard<std::mutex> guard(port->lock);
  port->timeouts = *lpCTO;
  return TRUE;
}

// ---- Xcv ----

BOOL WINAPI TcpXcvOpenPort(HANDLE hMonitor, LPCWSTR pszObject, ACCESS_MASK GrantedAccess, PHANDLE phXcv) {
  if (hMonitor != &g_monitorToken || pszObject == nullptr || phXcv == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *phXcv = new XcvPort{Text(pszObject), GrantedAccess};
  return TRUE;
}

// "IPAddress": the port's address (or host name) as wide text with its
// terminator, by the size protocol. Answers a Win32 error code.
DWORD WINAPI TcpXcvDataPort(HANDLE hXcv, LPCWSTR pszDataName, PBYTE, DWORD, PBYTE pOutputData, DWORD cbOutputData,
                            PDWORD pcbOutputNeeded) {
  auto* xcv = static_cast<XcvPort*>(hXcv);
  if (xcv == nullptr || pszDataName == nullptr || pcbOutputNeeded == nullptr) return ERROR_INVALID_PARAMETER;
  if (Text(pszDataName) != TEXT("IPAddress")) return ERROR_INVALID_PARAMETER;
  PortTarget target;
  if (!ReadPortTarget(xcv->object, &target)) return GetLastError();
  Text wide(target.host.size() + 1, 0);
  const int n = MultiByteToWideChar(CP_ACP, 0, target.host.data(), static_cast<int>(target.host.size()), wide.data(),
                                    static_cast<int>(wide.size()));
  wide.resize(static_cast<std::size_t>(n > 0 ? n : 0));
  const DWORD bytes = static_cast<DWORD>((wide.size() + 1) * sizeof(WCHAR));
  *pcbOutputNeeded = bytes;
  if (pOutputData == nullptr || cbOutputData < bytes) return ERROR_INSUFFICIENT_BUFFER;
  std::memcpy(pOutputData, wide.c_str(), bytes);
  return ERROR_SUCCESS;
}

BOOL WINAPI TcpXcvClosePort(HANDLE hXcv) {
  if (hXcv == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  delete static_cast<XcvPort*>(hXcv);
  return TRUE;
}

VOID WINAPI TcpShutdown(HANDLE) {}

MONITOR2 MakeTable() {
  MONITOR2 t{};
  t.cbSize = sizeof(MONITOR2);
  t.pfnOpenPort = TcpOpenPort;
  t.pfnStartDocPort = TcpStartDocPort;
  t.pfnWritePort = TcpWritePort;
  t.pfnReadPort = TcpReadPort;
  t.pfnEndDocPort = TcpEndDocPort;
  t.pfnClosePort = TcpClosePort;
  t.pfnSetPortTimeOuts = TcpSetPortTimeOuts;
  t.pfnXcvOpenPort = TcpXcvOpenPort;
  t.pfnXcvDataPort = TcpXcvDataPort;
  t.pfnXcvClosePort = TcpXcvClosePort;
  t.pfnShutdown = TcpShutdown;
  return t;
}

MONITOR2 g_table = MakeTable();

LPMONITOR2 WINAPI InitializeTcpMonitor(PMONITORINIT pMonitorInit, PHANDLE phMonitor) {
  if (pMonitorInit == nullptr || phMonitor == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  *phMonitor = &g_monitorToken;
  return &g_table;
}

const bool kTcpMonitorRegistered = [] {
  testing::FakeModule tcpmon;
  tcpmon.exports["InitializePrintMonitor2"] =
      reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&InitializeTcpMonitor));
  storage::RegisterSystemModule(TEXT("tcpmon.dll"), std::move(tcpmon));
  return true;
}();

}  // namespace

void SetPortsClosing(bool closing) {
  g_portsClosing.store(closing);
}

}  // namespace platform::spooler::tcpmon

namespace platform::testing {

InitializePrintMonitor2Fn LayerTcpPortMonitor() {
  return spooler::tcpmon::InitializeTcpMonitor;
}

std::string AbortTcpPortDocument(const SpoolerText& port, DWORD timeoutMs) {
  using namespace spooler::tcpmon;
  // The ports list lock is held throughout, so the port cannot close meanwhile.
  std::lock_guard<std::mutex> guard(g_portsLock);
  for (TcpPort* open : g_ports) {
    if (!spooler::SameName(open->name, port)) continue;
    open->abortRequested = true;
    // A write or an end in progress sees the request within a wait slice.
    const DWORD start = GetTickCount();
    for (;;) {
      std::unique_lock<std::mutex> held(open->lock, std::try_to_lock);
      if (held.owns_lock()) {
        if (open->link != INVALID_SOCKET && open->failure == 0) FailDeleted(*open);
        return open->words;
      }
      if (GetTickCount() - start >= timeoutMs) return std::string();
      Sleep(10);
    }
  }
  return std::string();
}

void SetTcpPortEndHold(bool on) {
  spooler::tcpmon::g_endHold.store(on);
}

TcpPortDocument TcpPortDocumentState(const SpoolerText& port) {
  using namespace spooler::tcpmon;
  TcpPortDocument state;
  // The ports list lock is held throughout, so the port cannot close
  // meanwhile; the port's own lock is not needed (a document's end may hold
  // it for as long as it waits for the printer).
  std::lock_guard<std::mutex> guard(g_portsLock);
  for (TcpPort* open : g_ports) {
    if (!spooler::SameName(open->name, port)) continue;
    state.found = true;
    state.jobId = open->shownJob;
    state.delivered = open->shownDelivered;
    state.brokenAfterJob = open->shownBrokenAfterJob;
    state.sent = open->shownSent;
    state.acknowledged = open->shownTaken;
    state.jobBytes = open->shownJobBytes;
    std::lock_guard<std::mutex> text(open->textLock);
    state.words = open->shownWords;
    state.note = open->shownNote;
    return state;
  }
  return state;
}

}  // namespace platform::testing
