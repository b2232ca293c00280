// The scripted printer's raw print port on loopback.
#include "raw_port_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

namespace testsupport {
namespace {

// Runs one server thread that polls a wake pipe, the listening socket and the accepted
// connections, passes received bytes to the scripted printer and sends queued replies back where
// the mode asks for them. Port has a value only after Start succeeds, and Stop ends the thread
// before it closes descriptors. The mutex covers the connection list, the counters and the
// received bytes, which a test may read while the thread changes them. A second, threadless class
// fills a listener's queue with its own clients until one connect stays pending.
const std::string kKeepAliveBytes = "\x1B%-12345X@PJL\x1B%-12345X";

}  // namespace

RawPortListener::RawPortListener(std::shared_ptr<ScriptedPrinter> printer, std::string address)
    : printer_(std::move(printer)), address_(std::move(address)) {}

RawPortListener::~RawPortListener() {
  Stop();
}

bool RawPortListener::Start(Mode mode) {
  mode_ = mode;
  listen_ = socket(AF_INET, SOCK_STREAM, 0);
  if (listen_ < 0) return false;
  const int on = 1;
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = 0;
  inet_pton(AF_INET, address_.c_str(), &in.sin_addr);
  // A bound socket without listen holds the port while connects to it are refused. On failure the
  // thread has not started, so Stop merely closes whatever was opened.
  if (bind(listen_, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 ||
      (mode != Mode::kRefuse && listen(listen_, 8) != 0) || pipe(wake_) != 0) {
    Stop();
    return false;
  }
  socklen_t length = sizeof in;
  // The bind asked for port 0, so the number the kernel picked has to be read back.
  getsockname(listen_, reinterpret_cast<sockaddr*>(&in), &length);
  port_ = ntohs(in.sin_port);
  running_ = true;
  // Started last, because Serve reads the mode, the descriptors and running_ at once.
  thread_ = std::thread([this] { Serve(); });
  return true;
}

void RawPortListener::Stop() {
  if (thread_.joinable()) {
    running_ = false;
    const char stop = 0;
    // The byte ends a waiting poll immediately; running_ alone would be noticed only after up to
    // 200 ms.
    if (write(wake_[1], &stop, 1) < 0) {
      // The thread also ends at its next poll slice.
    }
    // Join before closing, or Serve could poll or read a descriptor number already closed and
    // reused.
    thread_.join();
  }
  for (int* fd : {&listen_, &wake_[0], &wake_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  std::lock_guard<std::mutex> guard(lock_);
  for (int c : connections_) close(c);
  connections_.clear();
}

unsigned RawPortListener::Connections() const {
  std::lock_guard<std::mutex> guard(lock_);
  return accepted_;
}

unsigned RawPortListener::KeepAlives() const {
  std::lock_guard<std::mutex> guard(lock_);
  unsigned count = 0;
  // Searching the joined bytes also finds a sequence split across two recv calls; resuming after
  // the whole match avoids overlaps.
  for (std::size_t at = received_.find(kKeepAliveBytes); at != std::string::npos;
       at = received_.find(kKeepAliveBytes, at + kKeepAliveBytes.size())) {
    ++count;
  }
  return count;
}

std::string RawPortListener::Received() const {
  std::lock_guard<std::mutex> guard(lock_);
  return received_;
}

void RawPortListener::ForgetReceived() {
  std::lock_guard<std::mutex> guard(lock_);
  received_.clear();
}

unsigned RawPortListener::ClientCloses() const {
  std::lock_guard<std::mutex> guard(lock_);
  return clientCloses_;
}

// Sends what the printer has queued; answer-and-close then closes.
void RawPortListener::Answer(int connection) {
  std::vector<BYTE> reply(65536);
  DWORD read = 0;
  std::string out;
  // Gathers replies that a read plan hands out in pieces. A failed read or one of zero bytes, as
  // when replies are held, ends the gathering.
  while (printer_->Read(reply.data(), static_cast<DWORD>(reply.size()), &read) && read > 0)
    out.append(reinterpret_cast<const char*>(reply.data()), read);
  for (std::size_t sent = 0; sent < out.size();) {
    // MSG_NOSIGNAL turns a vanished client into an error return instead of a SIGPIPE that would
    // end the process.
    const ssize_t n = send(connection, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
}

void RawPortListener::Serve() {
  std::vector<char> chunk(65536);
  while (running_) {
    std::vector<pollfd> fds;
    fds.push_back({wake_[0], POLLIN, 0});
    if (mode_ != Mode::kRefuse) fds.push_back({listen_, POLLIN, 0});
    std::vector<int> open;
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Polling a copy keeps the lock free during the wait, so the counters stay readable.
      open = connections_;
    }
    for (int c : open) fds.push_back({c, POLLIN, 0});
    if (poll(fds.data(), fds.size(), 200) <= 0) continue;
    if (fds[0].revents != 0) break;
    std::size_t first = 1;
    if (mode_ != Mode::kRefuse) {
      // Connections start at index 2 behind the pipe and listener, or at 1 when refusing. One
      // accepted below is first polled on the next pass.
      first = 2;
      if (fds[1].revents & POLLIN) {
        const int c = accept(listen_, nullptr, nullptr);
        if (c >= 0) {
          std::lock_guard<std::mutex> guard(lock_);
          connections_.push_back(c);
          ++accepted_;
        }
      }
    }
    for (std::size_t i = first; i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      const int c = fds[i].fd;
      const ssize_t n = recv(c, chunk.data(), chunk.size(), 0);
      bool drop = n <= 0;
      if (n > 0) {
        {
          std::lock_guard<std::mutex> guard(lock_);
          received_.append(chunk.data(), static_cast<std::size_t>(n));
        }
        DWORD written = 0;
        printer_->Write(reinterpret_cast<const BYTE*>(chunk.data()), static_cast<DWORD>(n), &written);
        if (mode_ == Mode::kAnswerAndClose || mode_ == Mode::kAnswerAndStayOpen) Answer(c);
        drop = mode_ == Mode::kAnswerAndClose;
      }
      if (drop) {
        std::lock_guard<std::mutex> guard(lock_);
        // Only an end of stream or a receive error counts here; a close after answering does not.
        if (n <= 0) ++clientCloses_;
        close(c);
        connections_.erase(std::remove(connections_.begin(), connections_.end(), c), connections_.end());
      }
    }
  }
}

BlackHole::BlackHole() {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof at;
  // If any step fails, port_ stays 0 and full_ stays false.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 ||
      ::listen(listener_, 0) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&at), &length) != 0)
    return;
  port_ = ntohs(at.sin_port);
  for (int i = 0; i < 16 && !full_; ++i) {
    const int client = ::socket(AF_INET, SOCK_STREAM, 0);
    if (client < 0) return;
    ::fcntl(client, F_SETFL, O_NONBLOCK);
    clients_.push_back(client);
    ::connect(client, reinterpret_cast<sockaddr*>(&at), sizeof at);
    pollfd wait{client, POLLOUT, 0};
    // A completed or failed connect makes poll return 1 and the loop tries another client; 0 after
    // 300 ms means the handshake is still unanswered.
    full_ = ::poll(&wait, 1, 300) == 0;
  }
}

BlackHole::~BlackHole() {
  // The clients stay open until now because their connections are what occupy the queue.
  for (int client : clients_) ::close(client);
  if (listener_ >= 0) ::close(listener_);
}

}  // namespace testsupport
