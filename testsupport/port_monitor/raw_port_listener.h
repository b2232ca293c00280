// A ScriptedPrinter listening as a network printer's raw print port: a test
// thread on plain BSD sockets (not the Win32 layer) at 127.0.0.x and an
// ephemeral port, which a test remaps 9100 to. Every byte a connection sends
// is written to the printer (so its PJL is heard and its bytes kept), and the
// printer's queued replies are sent back as the mode says. Start it in SetUp
// and stop it in TearDown; it never leaves loopback.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "scripted_printer.h"

namespace testsupport {

class RawPortListener {
 public:
  enum class Mode {
    kAnswerAndClose,      // sends what is queued once bytes came, then closes
    kAnswerAndStayOpen,   // sends what is queued whenever bytes came; the client closes
    kSilent,              // takes the bytes, never answers, stays open
    kRefuse,              // bound but not listening: connections are refused
  };

  explicit RawPortListener(std::shared_ptr<ScriptedPrinter> printer, std::string address = "127.0.0.1");
  ~RawPortListener();
  RawPortListener(const RawPortListener&) = delete;
  RawPortListener& operator=(const RawPortListener&) = delete;

  // Binds (and, unless refusing, listens) and starts the thread; false when a
  // socket fails.
  bool Start(Mode mode);
  // Closes every socket and joins the thread.
  void Stop();
  std::uint16_t Port() const { return port_; }

  // ---- what it saw ----
  unsigned Connections() const;
  // Keep-alive sequences (ESC "%-12345X@PJL" ESC "%-12345X") in what came.
  unsigned KeepAlives() const;
  // Every byte received, connections joined.
  std::string Received() const;
  // Forgets the bytes received so far (a long run keeps no copy of them).
  void ForgetReceived();
  // Connections the client has closed so far.
  unsigned ClientCloses() const;

 private:
  void Serve();
  void Answer(int connection);

  std::shared_ptr<ScriptedPrinter> printer_;
  std::string address_;
  Mode mode_ = Mode::kAnswerAndClose;
  int listen_ = -1;
  int wake_[2] = {-1, -1};
  std::uint16_t port_ = 0;
  std::thread thread_;
  std::atomic<bool> running_{false};

  mutable std::mutex lock_;
  std::vector<int> connections_;
  unsigned accepted_ = 0;
  unsigned clientCloses_ = 0;
  std::string received_;
};

// A loopback port that never completes a connect: a listener with a backlog
// of 0 that never accepts, its queue filled by clients of its own until a
// further handshake gets no answer (the kernel drops it). It never leaves
// 127.0.0.1.
class BlackHole {
 public:
  BlackHole();
  ~BlackHole();
  BlackHole(const BlackHole&) = delete;
  BlackHole& operator=(const BlackHole&) = delete;

  // Whether a handshake now goes unanswered.
  bool full() const { return full_; }
  std::uint16_t Port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  bool full_ = false;
  std::vector<int> clients_;
};

}  // namespace testsupport
