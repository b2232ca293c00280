// The Standard TCP/IP port monitor ("tcpmon.dll"): where a port's jobs go
// (its key or its "IP_" name), one loopback connection per document through
// the spooler, the reply channel during and after a document, and the ways a
// printer lets a document down (nobody listening, a peer that closes, a peer
// that never reads). Every connection stays on 127.0.0.1.
#include <winsock2.h>
#include <ws2tcpip.h>
#include <winspool.h>
#include <winsplp.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <atomic>
#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace t = platform::testing;
using Text = std::basic_string<WCHAR>;

constexpr const char* kPortsKey =
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

// A printer's raw port on 127.0.0.1 (or ::1) served by a thread of the test: each
// connection is read to its end (or cut after `closeAfter` bytes, or never
// read); `answer` goes back once bytes came, `lateAnswer` once the client
// ended its side.
class LoopbackPrinter {
 public:
  struct Script {
    std::string answer;
    std::string lateAnswer;
    std::size_t closeAfter = 0;  // 0: read everything
    bool neverRead = false;
    bool resetAtOnce = false;    // resets each connection as soon as it is accepted
    std::size_t slowPiece = 0;   // reads at most this much every 20 ms (0: as fast as it can)
    // Shuts its sending side as it accepts; then reads nothing and closes
    // with the job unread once no byte came for 300 ms (its system resets
    // the connection), or, with `readAfterHalfClose`, reads as usual.
    bool halfClose = false;
    bool readAfterHalfClose = false;
    std::size_t stallAfter = 0;  // stops reading after this many bytes (0: never)
    // Reads this many bytes, then shuts its sending side and closes at once
    // with the rest unread (its system resets the connection); 0: never.
    std::size_t dropAfter = 0;
    // With dropAfter: waits this long (real time) before it ends its side,
    // past the port's own end.
    int dropWaitMs = 0;
    std::string talk = "";       // said every 100 ms, whatever else it does ("": nothing)
  };

  explicit LoopbackPrinter(Script script, bool ipv6 = false) : script_(std::move(script)) {
    SOCKADDR_STORAGE a{};
    int size = 0;
    if (ipv6) {
      auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
      v6->sin6_family = AF_INET6;
      inet_pton(AF_INET6, "::1", &v6->sin6_addr);
      size = sizeof *v6;
    } else {
      auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
      v4->sin_family = AF_INET;
      v4->sin_addr.s_addr = inet_addr("127.0.0.1");
      size = sizeof *v4;
    }
    listener_ = socket(a.ss_family, SOCK_STREAM, IPPROTO_TCP);
    // A printer that never reads (or stops reading) takes no more than a
    // small window.
    const int window = 64 * 1024;
    if (script_.neverRead || script_.stallAfter != 0)
      setsockopt(listener_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&window), sizeof window);
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), size) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    // The port sits at the same place in both families' names.
    port_ = ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port);
    thread_ = std::thread([this] { Serve(); });
  }
  ~LoopbackPrinter() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    closesocket(listener_);
  }
  u_short Port() const { return port_; }
  std::vector<std::string> Connections() const {
    std::lock_guard<std::mutex> guard(lock_);
    return received_;
  }
  // How each connection ended on the printer's side: "end" (the sender
  // closed its side), "reset" (the sender reset it), "printer" (the printer
  // closed or reset it first), "open" (the test ended first).
  std::vector<std::string> Endings() const {
    std::lock_guard<std::mutex> guard(lock_);
    return endings_;
  }

 private:
  void Serve() {
    while (!stop_) {
      fd_set ready;
      FD_ZERO(&ready);
      FD_SET(listener_, &ready);
      timeval slice{0, 20000};
      if (select(0, &ready, nullptr, nullptr, &slice) != 1) continue;
      const SOCKET c = accept(listener_, nullptr, nullptr);
      if (c == INVALID_SOCKET) continue;
      std::size_t index = 0;
      {
        std::lock_guard<std::mutex> guard(lock_);
        received_.emplace_back();
        endings_.emplace_back("open");
        index = received_.size() - 1;
      }
      if (script_.resetAtOnce) {
        const linger reset{1, 0};
        setsockopt(c, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
        End(index, "printer");
      } else if (script_.halfClose && !script_.readAfterHalfClose) {
        shutdown(c, SD_SEND);
        AwaitQuiet(c);
        End(index, "printer");
      } else {
        if (script_.halfClose) shutdown(c, SD_SEND);
        Talk(c, index);
      }
      closesocket(c);
    }
  }

  // Until the sender has sent nothing for 300 ms with bytes waiting unread.
  void AwaitQuiet(SOCKET c) {
    u_long waiting = 0;
    auto changed = std::chrono::steady_clock::now();
    while (!stop_) {
      Sleep(10);
      u_long now = 0;
      ioctlsocket(c, FIONREAD, &now);
      if (now != waiting) {
        waiting = now;
        changed = std::chrono::steady_clock::now();
      } else if (waiting > 0 && std::chrono::steady_clock::now() - changed > std::chrono::milliseconds(300)) {
        return;
      }
    }
  }

  void End(std::size_t index, const char* how) {
    std::lock_guard<std::mutex> guard(lock_);
    endings_[index] = how;
  }

  void Talk(SOCKET c, std::size_t index) {
    const DWORD wait = 100;
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    bool answered = false;
    std::size_t total = 0;
    auto nextTalk = std::chrono::steady_clock::now();
    while (!stop_) {
      if (!script_.talk.empty() && std::chrono::steady_clock::now() >= nextTalk) {
        send(c, script_.talk.data(), static_cast<int>(script_.talk.size()), 0);
        nextTalk += std::chrono::milliseconds(100);
      }
      if (script_.neverRead || (script_.stallAfter != 0 && total >= script_.stallAfter)) {
        // It still notices a sender that resets the connection.
        int pending = 0;
        int size = sizeof pending;
        if (getsockopt(c, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&pending), &size) == 0 &&
            pending == WSAECONNRESET) {
          End(index, "reset");
          return;
        }
        Sleep(20);
        continue;
      }
      char buffer[65536];
      std::size_t piece = script_.slowPiece != 0 ? script_.slowPiece : sizeof buffer;
      if (script_.stallAfter != 0) piece = std::min(piece, script_.stallAfter - total);
      if (script_.dropAfter != 0) piece = std::min(piece, script_.dropAfter - total);
      if (script_.slowPiece != 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      const int n = recv(c, buffer, static_cast<int>(std::min(piece, sizeof buffer)), 0);
      if (n == SOCKET_ERROR && WSAGetLastError() == WSAETIMEDOUT) continue;
      if (n < 0 || (n == 0 && piece > 0)) {
        End(index, n == 0 ? "end" : "reset");
        break;
      }
      {
        std::lock_guard<std::mutex> guard(lock_);
        received_[index].append(buffer, static_cast<std::size_t>(n));
      }
      total += static_cast<std::size_t>(n);
      if (!answered && !script_.answer.empty()) {
        send(c, script_.answer.data(), static_cast<int>(script_.answer.size()), 0);
        answered = true;
      }
      if (script_.closeAfter != 0 && total >= script_.closeAfter) {
        End(index, "printer");
        return;
      }
      if (script_.dropAfter != 0 && total >= script_.dropAfter) {
        std::this_thread::sleep_for(std::chrono::milliseconds(script_.dropWaitMs));
        shutdown(c, SD_SEND);
        End(index, "printer");
        return;
      }
    }
    if (!script_.lateAnswer.empty())
      send(c, script_.lateAnswer.data(), static_cast<int>(script_.lateAnswer.size()), 0);
  }

  Script script_;
  SOCKET listener_ = INVALID_SOCKET;
  u_short port_ = 0;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex lock_;
  std::vector<std::string> received_;
  std::vector<std::string> endings_;
};

// A loopback port nothing listens on.
u_short ClosedPort() {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = inet_addr("127.0.0.1");
  int size = sizeof a;
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &size);
  closesocket(s);
  return ntohs(a.sin_port);
}

// A loopback listener whose accept queue is full: further connects get no
// answer at all, as from a printer that is switched off or behind a firewall
// that drops packets. The connections that filled it stay open.
class BlackHole {
 public:
  BlackHole() {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    int size = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 0) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    // Connect until one connect is left unanswered; never accept.
    for (int i = 0; i < 16; ++i) {
      const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
      u_long nonBlocking = 1;
      ioctlsocket(s, FIONBIO, &nonBlocking);
      fillers_.push_back(s);
      connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a);
      fd_set writable;
      FD_ZERO(&writable);
      FD_SET(s, &writable);
      timeval wait{0, 300000};
      if (select(0, nullptr, &writable, nullptr, &wait) == 0) {
        port_ = ntohs(a.sin_port);
        return;
      }
    }
  }
  ~BlackHole() {
    for (SOCKET s : fillers_) closesocket(s);
    closesocket(listener_);
  }
  // 0 when the queue never filled.
  u_short Port() const { return port_; }

 private:
  SOCKET listener_ = INVALID_SOCKET;
  std::vector<SOCKET> fillers_;
  u_short port_ = 0;
};

class TcpPortMonitorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    refused_ = t::RefusedDestinationCount();
    module_ = LoadLibraryW(TEXT("tcpmon.dll"));
    ASSERT_NE(module_, nullptr);
    auto init = reinterpret_cast<t::InitializePrintMonitor2Fn>(
        reinterpret_cast<void (*)()>(GetProcAddress(module_, "InitializePrintMonitor2")));
    ASSERT_NE(init, nullptr);
    MONITORINIT monitorInit{};
    monitorInit.cbSize = sizeof monitorInit;
    table_ = init(&monitorInit, &monitor_);
    ASSERT_NE(table_, nullptr);
  }
  void TearDown() override {
    t::ResetSpooler();
    t::ClearPortRemaps();
    t::ResetSocketPolicy();
    t::ResetClock();
    if (module_ != nullptr) FreeLibrary(module_);
    EXPECT_EQ(t::RefusedDestinationCount(), refused_) << "a packet left loopback";
    WSACleanup();
  }

  // A named port's key: its address or name, and its port number (0: none).
  static void KeyPort(const std::string& port, const std::string& address, const std::string& host, DWORD number) {
    std::string text = "[" + std::string(kPortsKey) + port + "]\n\"IPAddress\"=sz:" + address + "\n\"HostName\"=sz:" + host + "\n";
    if (number != 0) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(number));
      text += "\"PortNumber\"=dword:0x" + std::string(hex) + "\n";
    }
    ASSERT_TRUE(t::SeedRegistry(text));
  }

  // A spooler whose printer "P" (a raw driver) prints to `port` of this monitor.
  static void ConfigurePrinterOn(const Text& port) {
    t::SpoolerDescription world;
    world.monitors.push_back({TEXT("TCPMON.DLL"), TEXT("tcpmon.dll")});
    t::SpoolerDriver driver;
    driver.name = TEXT("Raw Driver");
    world.drivers.push_back(driver);
    world.ports.push_back({port, TEXT("TCPMON.DLL"), TEXT("Standard TCP/IP Port"), PORT_TYPE_WRITE | PORT_TYPE_READ});
    t::SpoolerPrinter p;
    p.name = TEXT("P");
    p.port = port;
    p.driver = driver.name;
    world.printers.push_back(p);
    t::ConfigureSpooler(world);
  }

  HANDLE OpenPort(const Text& name) {
    HANDLE port = nullptr;
    Text copy = name;
    EXPECT_TRUE(table_->pfnOpenPort(monitor_, copy.data(), &port)) << GetLastError();
    return port;
  }

  BOOL StartDoc(HANDLE port) {
    Text doc = TEXT("Doc"), type = TEXT("RAW"), printer = TEXT("P");
    DOC_INFO_1W info{doc.data(), nullptr, type.data()};
    return table_->pfnStartDocPort(port, printer.data(), 7, 1, reinterpret_cast<LPBYTE>(&info));
  }

  BOOL Write(HANDLE port, const std::string& bytes, DWORD* written) {
    std::string copy = bytes;
    return table_->pfnWritePort(port, reinterpret_cast<LPBYTE>(copy.data()), static_cast<DWORD>(copy.size()), written);
  }

  std::string Read(HANDLE port) {
    BYTE buffer[256];
    DWORD n = 0;
    EXPECT_TRUE(table_->pfnReadPort(port, buffer, sizeof buffer, &n)) << GetLastError();
    return std::string(reinterpret_cast<char*>(buffer), n);
  }

  void SetTimeouts(HANDLE port, DWORD readMs, DWORD writeMs) {
    COMMTIMEOUTS timeouts{};
    timeouts.ReadTotalTimeoutConstant = readMs;
    timeouts.WriteTotalTimeoutConstant = writeMs;
    ASSERT_TRUE(table_->pfnSetPortTimeOuts(port, &timeouts, 0));
  }

  // The port's Xcv answer to "IPAddress", or "error N".
  std::string XcvAddress(const Text& port) {
    HANDLE xcv = nullptr;
    if (!table_->pfnXcvOpenPort(monitor_, port.c_str(), SERVER_ACCESS_ADMINISTER, &xcv)) return "open failed";
    DWORD needed = 0;
    DWORD rc = table_->pfnXcvDataPort(xcv, TEXT("IPAddress"), nullptr, 0, nullptr, 0, &needed);
    std::string answer;
    if (rc == ERROR_INSUFFICIENT_BUFFER) {
      std::vector<BYTE> out(needed);
      rc = table_->pfnXcvDataPort(xcv, TEXT("IPAddress"), nullptr, 0, out.data(), needed, &needed);
      const auto* wide = reinterpret_cast<const WCHAR*>(out.data());
      for (std::size_t i = 0; i < needed / sizeof(WCHAR) && wide[i] != 0; ++i) answer += static_cast<char>(wide[i]);
    }
    table_->pfnXcvClosePort(xcv);
    return rc == ERROR_SUCCESS ? answer : "error " + std::to_string(rc);
  }

  HMODULE module_ = nullptr;
  HANDLE monitor_ = nullptr;
  const MONITOR2* table_ = nullptr;
  std::size_t refused_ = 0;
};

TEST_F(TcpPortMonitorTest, APortsTargetComesFromItsKeyOrItsIpName) {
  KeyPort("Office", "127.0.0.7", "ignored.example", 9101);
  KeyPort("ByName", "", "printer.office", 0);
  KeyPort("Empty", "", "", 0);
  KeyPort("BadNumber", "127.0.0.1", "", 70000);
  KeyPort("V6", "::1", "", 9102);
  struct Case {
    const WCHAR* port;
    std::string address;  // what the Xcv face answers
    DWORD openError;      // 0: the port opens
  };
  const Case cases[] = {
      {TEXT("Office"), "127.0.0.7", 0},
      {TEXT("V6"), "::1", 0},
      {TEXT("ByName"), "printer.office", 0},
      {TEXT("IP_127.0.0.3"), "127.0.0.3", 0},
      {TEXT("ip_127.0.0.3_2"), "127.0.0.3", 0},
      {TEXT("Empty"), "error " + std::to_string(ERROR_UNKNOWN_PORT), ERROR_UNKNOWN_PORT},
      {TEXT("BadNumber"), "error " + std::to_string(ERROR_INVALID_DATA), ERROR_INVALID_DATA},
      {TEXT("LPT1:"), "error " + std::to_string(ERROR_UNKNOWN_PORT), ERROR_UNKNOWN_PORT},
      {TEXT("IP_"), "error " + std::to_string(ERROR_UNKNOWN_PORT), ERROR_UNKNOWN_PORT},
  };
  for (const Case& c : cases) {
    const std::string name(c.port, c.port + std::char_traits<WCHAR>::length(c.port));
    EXPECT_EQ(XcvAddress(c.port), c.address) << name;
    HANDLE port = nullptr;
    Text copy = c.port;
    SetLastError(0);
    const BOOL opened = table_->pfnOpenPort(monitor_, copy.data(), &port);
    EXPECT_EQ(opened != FALSE, c.openError == 0) << name;
    if (opened) {
      table_->pfnClosePort(port);
    } else {
      EXPECT_EQ(GetLastError(), c.openError) << name;
    }
  }
}

TEST_F(TcpPortMonitorTest, EachDocumentOfTheSpoolerCrossesItsOwnConnectionToTheKeysPort) {
  LoopbackPrinter printer({});
  ASSERT_NE(printer.Port(), 0);
  ASSERT_TRUE(t::RegisterHostName("printer.office", "127.0.0.1"));
  KeyPort("Office", "", "printer.office", printer.Port());
  ConfigurePrinterOn(TEXT("Office"));

  const std::vector<std::string> documents = {"first document", std::string(300000, 'x') + "second"};
  for (const std::string& bytes : documents) {
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr));
    DOC_INFO_1W info{const_cast<LPWSTR>(TEXT("Doc")), nullptr, const_cast<LPWSTR>(TEXT("RAW"))};
    ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written));
    ASSERT_TRUE(EndDocPrinter(h));
    ClosePrinter(h);
  }
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(printer.Connections(), documents);
  for (const t::SpoolerJob& job : t::SpoolerJobs(TEXT("P"))) EXPECT_NE(job.status & JOB_STATUS_PRINTED, 0u);
}

// A port whose address is an IPv6 literal connects over IPv6; one outside
// the loopback is refused before anything leaves the machine.
TEST_F(TcpPortMonitorTest, AnIpv6AddressConnectsOverIpv6) {
  LoopbackPrinter printer({"@PJL ECHO v6\r\n\f", "", 0, false}, true);
  if (printer.Port() == 0) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  KeyPort("V6", "::1", "", printer.Port());
  ConfigurePrinterOn(TEXT("V6"));
  HANDLE h = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr));
  DOC_INFO_1W info{const_cast<LPWSTR>(TEXT("Doc")), nullptr, const_cast<LPWSTR>(TEXT("RAW"))};
  ASSERT_NE(StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  std::string bytes = "over IPv6";
  DWORD written = 0;
  ASSERT_TRUE(WritePrinter(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
  ASSERT_TRUE(EndDocPrinter(h));
  ClosePrinter(h);
  ASSERT_TRUE(t::AwaitDespooled());
  EXPECT_EQ(printer.Connections(), std::vector<std::string>{bytes});
  for (const t::SpoolerJob& job : t::SpoolerJobs(TEXT("P"))) EXPECT_NE(job.status & JOB_STATUS_PRINTED, 0u);

  KeyPort("Far6", "2001:db8::1", "", 9100);
  HANDLE port = OpenPort(TEXT("Far6"));
  ASSERT_NE(port, nullptr);
  EXPECT_FALSE(StartDoc(port));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAENETUNREACH));
  EXPECT_EQ(t::RefusedDestinationCount(), refused_ + 1);
  refused_ = t::RefusedDestinationCount();  // the refusal was the point
  ASSERT_TRUE(table_->pfnClosePort(port));
}

TEST_F(TcpPortMonitorTest, RepliesAreReadDuringTheDocumentAndWhileItEnds) {
  LoopbackPrinter printer({"@PJL INFO ID\r\n\"ZQ M5530\"\r\n\f", "@PJL USTATUS JOB\r\nEND\r\n\f", 0, false});
  t::RemapPort(9100, printer.Port());
  HANDLE port = OpenPort(TEXT("IP_127.0.0.1"));
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(Read(port), "") << "nothing to read before a document";
  ASSERT_TRUE(StartDoc(port));
  SetTimeouts(port, 5000, 0);
  DWORD written = 0;
  ASSERT_TRUE(Write(port, "@PJL INFO ID\r\n", &written));
  EXPECT_EQ(written, 14u);
  EXPECT_EQ(Read(port), "@PJL INFO ID\r\n\"ZQ M5530\"\r\n\f");
  ASSERT_TRUE(table_->pfnEndDocPort(port));
  // What the printer said as the connection ended is still there to read.
  EXPECT_EQ(Read(port), "@PJL USTATUS JOB\r\nEND\r\n\f");
  EXPECT_EQ(Read(port), "");
  ASSERT_TRUE(table_->pfnClosePort(port));
  EXPECT_EQ(printer.Connections(), std::vector<std::string>{"@PJL INFO ID\r\n"});
}

TEST_F(TcpPortMonitorTest, APrinterThatLetsTheDocumentDownFailsItWithTheSocketsError) {
  // Nobody listening: the document does not start, at once.
  t::RemapPort(9100, ClosedPort());
  HANDLE port = OpenPort(TEXT("IP_127.0.0.1"));
  ASSERT_NE(port, nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(StartDoc(port));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAECONNREFUSED));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  DWORD written = 9;
  EXPECT_FALSE(Write(port, "lost", &written)) << "no connection to write on";
  EXPECT_EQ(written, 0u);
  table_->pfnClosePort(port);

  // A printer that takes a few bytes and closes: a later write fails.
  LoopbackPrinter closing({"", "", 10, false});
  t::RemapPort(9100, closing.Port());
  port = OpenPort(TEXT("IP_127.0.0.1"));
  ASSERT_TRUE(StartDoc(port));
  SetTimeouts(port, 0, 2000);
  const std::string piece(64 * 1024, 'p');
  BOOL ok = TRUE;
  for (int i = 0; i < 400 && ok; ++i) ok = Write(port, piece, &written);
  EXPECT_FALSE(ok) << "the writes went on after the printer closed";
  const DWORD error = GetLastError();
  EXPECT_TRUE(error == static_cast<DWORD>(WSAECONNRESET) || error == static_cast<DWORD>(WSAECONNABORTED) ||
              error == static_cast<DWORD>(WSAENOTCONN) || error == static_cast<DWORD>(WSAESHUTDOWN))
      << error;
  table_->pfnEndDocPort(port);
  table_->pfnClosePort(port);

  // A printer that never reads: a write gives up after the port's write time-out.
  LoopbackPrinter deaf({"", "", 0, true});
  t::RemapPort(9100, deaf.Port());
  port = OpenPort(TEXT("IP_127.0.0.1"));
  ASSERT_TRUE(StartDoc(port));
  SetTimeouts(port, 0, 300);
  ok = TRUE;
  for (int i = 0; i < 4000 && ok; ++i) ok = Write(port, piece, &written);
  EXPECT_FALSE(ok);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(WSAETIMEDOUT));
  table_->pfnEndDocPort(port);
  table_->pfnClosePort(port);
}

// A printer that does not take the job, through the spooler's despooling:
// the job ends in error with the port's failure as its status text, within
// the port's time-outs, and stays in the queue with every byte it had, so
// that restarted it prints once a printer listens.
TEST_F(TcpPortMonitorTest, APrinterThatDoesNotTakeTheJobLeavesItInErrorWholeAndRestartable) {
  struct Case {
    const char* printer;
    bool blackHole;       // else: a printer that accepts and never reads
    std::size_t size;     // the job's size: more than loopback buffers hold when writes must stall
    std::string status;   // the job's status text
  };
  const Case cases[] = {
      {"black-holed port", true, 4096, "cannot connect to 127.0.0.1 port 9100: timed out (10060)"},
      {"never reads", false, 24u << 20, "the printer took no data for 45 s; its system had acknowledged "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    std::unique_ptr<BlackHole> hole;
    std::unique_ptr<LoopbackPrinter> deaf;
    if (c.blackHole) {
      hole = std::make_unique<BlackHole>();
      ASSERT_NE(hole->Port(), 0) << "the listener's queue never filled";
      t::RemapPort(9100, hole->Port());
    } else {
      deaf = std::make_unique<LoopbackPrinter>(LoopbackPrinter::Script{"", "", 0, true});
      ASSERT_NE(deaf->Port(), 0);
      t::RemapPort(9100, deaf->Port());
    }
    // The connect and write limits are 10 s and 45 s of the layer's clock.
    t::SetClockSpeed(50);
    ConfigurePrinterOn(TEXT("IP_127.0.0.1"));

    std::string bytes(c.size, 'j');
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>('a' + i % 26);
    HANDLE h = nullptr;
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr));
    DOC_INFO_1W info{const_cast<LPWSTR>(TEXT("Doc")), nullptr, const_cast<LPWSTR>(TEXT("RAW"))};
    const DWORD jobId = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(jobId, 0u);
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(EndDocPrinter(h));
    ASSERT_TRUE(t::AwaitDespooled(60000)) << "the despooler hangs on the port";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    DWORD needed = 0;
    GetJobW(h, jobId, 1, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(needed != 0 && GetJobW(h, jobId, 1, buffer.data(), needed, &needed)) << "the job is gone";
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    EXPECT_NE(job->Status & JOB_STATUS_ERROR, 0u);
    EXPECT_EQ(job->Status & (JOB_STATUS_PRINTED | JOB_STATUS_PRINTING | JOB_STATUS_DELETED), 0u);
    const std::string status =
        job->pStatus != nullptr
            ? std::string(job->pStatus, job->pStatus + std::char_traits<WCHAR>::length(job->pStatus))
            : std::string();
    EXPECT_EQ(status.substr(0, c.status.size()), c.status) << status;

    const std::vector<t::SpoolerJob> jobs = t::SpoolerJobs(TEXT("P"));
    ASSERT_EQ(jobs.size(), 1u);
    const std::vector<BYTE> kept = jobs[0].Bytes();
    EXPECT_TRUE(kept.size() == bytes.size() && std::equal(kept.begin(), kept.end(), bytes.begin()))
        << "the spooled job lost bytes: " << kept.size() << " of " << bytes.size();

    // Once a printer listens, the restarted job reaches it whole. At real
    // speed the document's end waits for the printer to have read it all.
    t::ResetClock();
    LoopbackPrinter printer({});
    ASSERT_NE(printer.Port(), 0);
    t::RemapPort(9100, printer.Port());
    ASSERT_TRUE(SetJobW(h, jobId, 0, nullptr, JOB_CONTROL_RESTART));
    ASSERT_TRUE(t::AwaitDespooled(60000));
    const std::vector<t::SpoolerJob> after = t::SpoolerJobs(TEXT("P"));
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after[0].status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), static_cast<DWORD>(JOB_STATUS_PRINTED));
    const std::vector<std::string> received = printer.Connections();
    ASSERT_EQ(received.size(), 1u);
    EXPECT_TRUE(received[0] == bytes) << "the printer got " << received[0].size() << " of " << bytes.size();
    ClosePrinter(h);
    t::ResetSpooler();
    t::ClearPortRemaps();
    t::ResetClock();
  }
}

// Prints `bytes` as one job of printer "P" through the spooler; its id.
DWORD SpoolJob(const std::string& bytes) {
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr)) return 0;
  DOC_INFO_1W info{const_cast<LPWSTR>(TEXT("Doc")), nullptr, const_cast<LPWSTR>(TEXT("RAW"))};
  const DWORD jobId = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
  std::string copy = bytes;
  DWORD written = 0;
  const bool ok = jobId != 0 && WritePrinter(h, copy.data(), static_cast<DWORD>(copy.size()), &written) &&
                  EndDocPrinter(h);
  ClosePrinter(h);
  return ok ? jobId : 0;
}

// The job's status bits and status text.
std::pair<DWORD, std::string> JobState(DWORD jobId) {
  for (const t::SpoolerJob& job : t::SpoolerJobs(TEXT("P"))) {
    if (job.id != jobId) continue;
    HANDLE h = nullptr;
    std::string text;
    if (OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr)) {
      DWORD needed = 0;
      GetJobW(h, jobId, 1, nullptr, 0, &needed);
      std::vector<BYTE> buffer(needed);
      if (needed != 0 && GetJobW(h, jobId, 1, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
        if (info->pStatus != nullptr)
          text.assign(info->pStatus, info->pStatus + std::char_traits<WCHAR>::length(info->pStatus));
      }
      ClosePrinter(h);
    }
    return {job.status, text};
  }
  return {0, "no such job"};
}

// A document counts as sent only once the printer's system has acknowledged
// every byte and the printer closed its side showing none of it unread. How
// long that may take is bounded by progress, not by the document's size, and
// progress is bytes acknowledged or read, not words from the printer. The
// write limit is 45 s of the layer's clock, and the wait for the end of a
// printer that shows nothing 300 s; the clock runs 50 times as fast here:
// under a second and 6 s of real time.
// What the port says of a printer that closed its side and reset the
// connection, or reset it: how much of the job its system had acknowledged,
// and how much of it at least was unread when the printer's window showed
// that. A printer that reset the connection after its system acknowledged
// the whole job, nothing showing it unread, may have read it: the port says
// it cannot tell.
const char kDropped[] =
    "the printer (closed its side before the job's end, then reset|ended its side after the job's end, then "
    "reset|reset|closed) the connection( with at least "
    "[0-9]+ bytes of the job unread|; it may have read the job, and it may not print it)?; its system had "
    "acknowledged (all [0-9]+ bytes of the job|[0-9]+ of the job's [0-9]+ bytes) \\(127\\.0\\.0\\.1 port 9100\\)";

TEST_F(TcpPortMonitorTest, ADocumentIsSentOnlyWhenThePrinterTookEveryByteAndClosed) {
  struct Case {
    const char* printer;
    LoopbackPrinter::Script script;
    std::size_t size;
    const char* status;  // a pattern of the job's status text; "" for a job printed
    const char* note;    // a pattern of the port's note on a printed job
    const char* ending;  // how the printer saw the connection end
    bool whole;          // the printer read the whole job
  };
  LoopbackPrinter::Script closing, deaf, resetting, slow, halfClosingReader, talking, headerOnly, partReader,
      lateHeaderOnly;
  closing.closeAfter = 300000;
  deaf.neverRead = true;
  resetting.resetAtOnce = true;
  slow.slowPiece = 4096;
  halfClosingReader.halfClose = halfClosingReader.readAfterHalfClose = true;
  talking.stallAfter = 100000;
  talking.talk = "@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f";
  headerOnly.dropAfter = 300;
  partReader.dropAfter = 100000;
  lateHeaderOnly.dropAfter = 300;
  lateHeaderOnly.dropWaitMs = 300;
  // What a printer left unread, or never read while the port waited, shows
  // in its window once it fills its buffers past it. While it shows, the
  // port holds its end 3 s (real time): a printer that ends the connection
  // meanwhile is seen to reset it.
  const char kUnreadAtItsEnd[] =
      "the printer (ended its side after the job's end, then reset|reset) the connection with at least [0-9]+ "
      "bytes of the job unread; its system had acknowledged all 100000 bytes of the job "
      "\\(127\\.0\\.0\\.1 port 9100\\)";

  const char kNeverReadAtTheLimit[] =
      "the printer read nothing more of the job for 45 s and had not closed the connection; it left at least [0-9]+ "
      "bytes of the job unread \\(its receive window was [0-9]+ bytes short of the widest it had offered "
      "[0-9]+ bytes of the job earlier\\); its system had acknowledged all 100000 bytes of the job "
      "\\(127\\.0\\.0\\.1 port 9100\\)";  const Case cases[] = {
      {"closes after 300000 bytes", closing, 4u << 20,
       "the printer (closed|reset) the connection; its system had acknowledged [0-9]+ of the job's 4194304 bytes "
       "\\(127\\.0\\.0\\.1 port 9100\\)",
       "", "printer", false},
      // Its window shows nothing of so small a job: the port waits for its
      // end, and fails the document when none comes.
      {"never reads a job its buffers hold", deaf, 5000,
       "the printer's system acknowledged all 5000 bytes of the job, but the printer had not ended the connection "
       "300 s later, nor shown that it read the job; it may not have it \\(127\\.0\\.0\\.1 port 9100\\)",
       "", "reset", false},
      {"resets as soon as it accepts", resetting, 5000,
       // Its side may have acknowledged what came before it reset, or the
       // reset may come before the connect is done.
       "the printer reset the connection; its system had acknowledged [0-9]+ of the job's 5000 bytes "
       "\\(127\\.0\\.0\\.1 port 9100\\)|the printer reset the connection; it may have read the job, and it may not "
       "print it; its system had acknowledged all 5000 bytes of the job \\(127\\.0\\.0\\.1 port 9100\\)|"
       "cannot connect to 127\\.0\\.0\\.1 port 9100: connection reset by the printer \\(10054\\)",
       "", "printer", false},
      {"never reads a job its buffers hold, big enough to narrow its window", deaf, 100000, kNeverReadAtTheLimit, "",
       "reset", false},
      {"reads 300 bytes of a job its buffers hold, ends its side 300 ms later", lateHeaderOnly, 100000,
       kUnreadAtItsEnd, "", "printer", false},
      {"reads slowly but steadily", slow, 1u << 20, "", "", "end", true},
      {"closes its side at once and reads the job", halfClosingReader, 300000, "", "", "end", true},
      // A printer that drops the job ends its side with its reset right
      // behind, before the port's end, however small the job: its system
      // held what it did not read.
      {"reads 300 bytes, ends its side and closes", headerOnly, 5000, kDropped, "", "printer", false},
      {"reads 300 bytes of a job its buffers hold, ends its side and closes", headerOnly, 200000, kDropped, "",
       "printer", false},
      {"reads 100000 bytes of a larger job, ends its side and closes", partReader, 4u << 20, kDropped, "", "printer",
       false},
      {"stops reading and talks", talking, 300000,
       "the printer took no data for 45 s; its system had acknowledged [0-9]+ of the job's 300000 bytes "
       "\\(127\\.0\\.0\\.1 port 9100\\)",
       "", "reset", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    LoopbackPrinter printer(c.script);
    ASSERT_NE(printer.Port(), 0);
    t::RemapPort(9100, printer.Port());
    t::SetClockSpeed(50);
    ConfigurePrinterOn(TEXT("IP_127.0.0.1"));
    std::string bytes(c.size, 'j');
    for (std::size_t i = 0; i < bytes.size(); i += 4093) bytes[i] = static_cast<char>('a' + i % 26);
    const auto start = std::chrono::steady_clock::now();
    const DWORD jobId = SpoolJob(bytes);
    ASSERT_NE(jobId, 0u);
    ASSERT_TRUE(t::AwaitDespooled(120000)) << "the despooler hangs on the port";
    const auto [status, text] = JobState(jobId);
    const t::TcpPortDocument port = t::TcpPortDocumentState(TEXT("IP_127.0.0.1"));
    EXPECT_EQ(port.jobId, jobId);
    EXPECT_EQ(port.jobBytes, c.size);
    if (c.status[0] == 0) {
      EXPECT_EQ(status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), static_cast<DWORD>(JOB_STATUS_PRINTED)) << text;
      EXPECT_EQ(text, "");
      EXPECT_TRUE(port.delivered);
      if (c.note[0] == 0) {
        EXPECT_EQ(port.note, "");
      } else {
        EXPECT_THAT(port.note, ::testing::MatchesRegex(c.note));
      }
    } else {
      EXPECT_EQ(status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), static_cast<DWORD>(JOB_STATUS_ERROR));
      EXPECT_THAT(text, ::testing::MatchesRegex(c.status));
      EXPECT_FALSE(port.delivered);
      EXPECT_EQ(port.words, text);
      // The count is the connection's own at the end: at least what the
      // printer read, at most the job.
      std::smatch count;
      if (std::regex_search(text, count, std::regex("acknowledged (all )?([0-9]+)"))) {
        EXPECT_GE(std::stoull(count[2]), printer.Connections()[0].size()) << "less than the printer read";
        EXPECT_LE(std::stoull(count[2]), c.size);
      }
      // A refused document fails in bounded time: tens of seconds of the
      // layer's clock whatever its size, not minutes per megabyte.
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
    ASSERT_EQ(printer.Connections().size(), 1u);
    // The printer sees how the connection ended once its thread got there
    // (a printer that had ended its side may still be reading its buffers).
    if (std::string(c.ending) != "open") {
      for (int i = 0; i < 500 && printer.Endings() == std::vector<std::string>{"open"}; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(printer.Endings(), std::vector<std::string>{c.ending});
    if (c.whole) {
      EXPECT_TRUE(printer.Connections()[0] == bytes) << "the printer got " << printer.Connections()[0].size();
    }
    t::ResetSpooler();
    t::ClearPortRemaps();
    t::ResetClock();
  }
}

// A printer whose window shows bytes of the job unread and that ends the
// connection only after the port's held end (3 s after the last
// acknowledgement) cannot be told from one that read the job and waited for
// the port's end, its window narrowed by its own bookkeeping: the document
// is delivered, with a note that says what the window showed. The layer's
// clock runs at its own pace here, so that the printer's time after the
// port's end is not cut short.
TEST_F(TcpPortMonitorTest, AnEndPastTheHoldWithBytesShowingUnreadIsDeliveredWithANote) {
  LoopbackPrinter::Script script;
  script.dropAfter = 300;
  script.dropWaitMs = 4500;
  LoopbackPrinter printer(script);
  ASSERT_NE(printer.Port(), 0);
  t::RemapPort(9100, printer.Port());
  ConfigurePrinterOn(TEXT("IP_127.0.0.1"));
  const DWORD jobId = SpoolJob(std::string(100000, 'j'));
  ASSERT_NE(jobId, 0u);
  ASSERT_TRUE(t::AwaitDespooled(60000)) << "the despooler hangs on the port";
  const auto [status, text] = JobState(jobId);
  EXPECT_EQ(status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR), static_cast<DWORD>(JOB_STATUS_PRINTED)) << text;
  const t::TcpPortDocument port = t::TcpPortDocumentState(TEXT("IP_127.0.0.1"));
  EXPECT_TRUE(port.delivered);
  EXPECT_THAT(port.note, ::testing::MatchesRegex("the printer ended the connection with its window still "
                                                 "showing at least [0-9]+ bytes of the job unread; it may not "
                                                 "have read them"));
  t::ResetSpooler();
  t::ClearPortRemaps();
}

// A printer that closes its side before the job's end: its system
// acknowledges every byte that comes, and a printer that then drops them
// unread resets the connection as it closes. The port keeps its own side
// open and ends the job only a moment (3 s) after the last acknowledgement:
// the reset within that moment fails the document; a printer that reads
// the job gets the port's end after it and has the job. The port is driven
// without the spooler here, so that the printer has closed its side before
// the job is written, as it has behind the language monitor, which asks the
// printer's SNMP first.
TEST_F(TcpPortMonitorTest, APrinterThatClosedItsSideFirstHasTheJobOnlyIfItDoesNotResetTheConnection) {
  for (const bool reads : {false, true}) {
    SCOPED_TRACE(reads ? "it reads the job" : "it drops the job unread");
    LoopbackPrinter::Script script;
    script.halfClose = true;
    script.readAfterHalfClose = reads;
    LoopbackPrinter printer(script);
    ASSERT_NE(printer.Port(), 0);
    t::RemapPort(9100, printer.Port());
    HANDLE port = OpenPort(TEXT("IP_127.0.0.1"));
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(StartDoc(port));
    for (int i = 0; i < 1000 && printer.Connections().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(printer.Connections().size(), 1u);
    // A read finds the end of the printer's data once its end has come.
    SetTimeouts(port, 5000, 0);
    EXPECT_EQ(Read(port), "");
    const std::string job(60000, 'h');  // the printer's buffers hold it whole
    DWORD written = 0;
    ASSERT_TRUE(Write(port, job, &written));
    ASSERT_EQ(written, job.size());
    const auto start = std::chrono::steady_clock::now();
    const BOOL sent = table_->pfnEndDocPort(port);
    const DWORD error = GetLastError();
    const t::TcpPortDocument state = t::TcpPortDocumentState(TEXT("IP_127.0.0.1"));
    if (reads) {
      EXPECT_TRUE(sent) << error;
      EXPECT_TRUE(state.delivered);
      EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900)) << "the port's end came at once";
      EXPECT_TRUE(printer.Connections()[0] == job) << "the printer got " << printer.Connections()[0].size();
    } else {
      EXPECT_FALSE(sent);
      EXPECT_EQ(error, static_cast<DWORD>(WSAECONNRESET));
      EXPECT_FALSE(state.delivered);
      // Its window may show part of what it held unread: never more than
      // the job.
      std::smatch unread;
      ASSERT_TRUE(std::regex_match(state.words, unread,
                                   std::regex("the printer closed its side before the job's end, then reset the "
                                              "connection( with at least ([0-9]+) bytes of the job unread)?; its "
                                              "system had acknowledged 60000 bytes \\(127\\.0\\.0\\.1 port 9100\\)")))
          << state.words;
      if (unread[1].matched) {
        EXPECT_LE(std::stoull(unread[2]), job.size());
      }
    }
    for (int i = 0; i < 500 && printer.Endings() == std::vector<std::string>{"open"}; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(printer.Endings(), std::vector<std::string>{reads ? "end" : "printer"});
    ASSERT_TRUE(table_->pfnClosePort(port));
    t::ClearPortRemaps();
  }
}

// A tool follows a job's document on the port: its counts and how it ended
// stay readable after it, also when the language monitor talks to the
// printer in a document of its own (job id -1) afterwards.
TEST_F(TcpPortMonitorTest, AToolReadsTheJobsDocumentNotTheMonitorsOwn) {
  LoopbackPrinter printer({});
  ASSERT_NE(printer.Port(), 0);
  t::RemapPort(9100, printer.Port());
  HANDLE port = OpenPort(TEXT("IP_127.0.0.1"));
  ASSERT_NE(port, nullptr);
  EXPECT_EQ(t::TcpPortDocumentState(TEXT("IP_127.0.0.1")).jobId, 0u) << "no job's document yet";
  ASSERT_TRUE(StartDoc(port));
  DWORD written = 0;
  ASSERT_TRUE(Write(port, "the job's bytes", &written));
  ASSERT_TRUE(table_->pfnEndDocPort(port));
  const auto seen = [] {
    const t::TcpPortDocument d = t::TcpPortDocumentState(TEXT("IP_127.0.0.1"));
    return std::to_string(d.jobId) + (d.delivered ? " delivered " : " not delivered ") + std::to_string(d.sent) +
           " " + std::to_string(d.acknowledged) + " '" + d.words + "' '" + d.note + "'";
  };
  EXPECT_EQ(seen(), "7 delivered 15 15 '' ''");
  Text printerName = TEXT("P");
  DOC_INFO_1W info{const_cast<LPWSTR>(TEXT("Status")), nullptr, nullptr};
  ASSERT_TRUE(table_->pfnStartDocPort(port, printerName.data(), 0xFFFFFFFFu, 1, reinterpret_cast<LPBYTE>(&info)));
  ASSERT_TRUE(Write(port, "@PJL INFO ID\r\n", &written));
  EXPECT_EQ(seen(), "7 delivered 15 15 '' ''");
  ASSERT_TRUE(table_->pfnEndDocPort(port));
  EXPECT_EQ(seen(), "7 delivered 15 15 '' ''");
  ASSERT_TRUE(table_->pfnClosePort(port));
  EXPECT_FALSE(t::TcpPortDocumentState(TEXT("IP_127.0.0.1")).found) << "a closed port is gone";
}

// A job deleted while the printer holds it back is reset on the wire: what is
// still queued for the printer is thrown away, not delivered later as a cut
// job, and the port says how much the printer's system had acknowledged. A
// tool that must stop at once has the port abort it: the job fails at once
// with those words.
TEST_F(TcpPortMonitorTest, ADeletedJobIsResetOnTheWireAndSaysWhatThePrinterTook) {
  for (const bool byTool : {false, true}) {
    SCOPED_TRACE(byTool ? "the tool aborts the port" : "the spooler deletes the job");
    LoopbackPrinter deaf({"", "", 0, true});
    ASSERT_NE(deaf.Port(), 0);
    t::RemapPort(9100, deaf.Port());
    ConfigurePrinterOn(TEXT("IP_127.0.0.1"));
    const DWORD jobId = SpoolJob(std::string(8u << 20, 'd'));
    ASSERT_NE(jobId, 0u);
    // The printer has the connection and the port waits for room.
    for (int i = 0; i < 1000 && deaf.Connections().empty(); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(deaf.Connections().size(), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto start = std::chrono::steady_clock::now();
    const std::string taken = "; the printer's system had acknowledged [0-9]+ of the job's 8388608 bytes";
    if (byTool) {
      EXPECT_THAT(t::AbortTcpPortDocument(TEXT("IP_127.0.0.1"), 5000),
                  ::testing::MatchesRegex("the job was aborted" + taken));
    } else {
      HANDLE h = nullptr;
      ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("P")), &h, nullptr));
      ASSERT_TRUE(SetJobW(h, jobId, 0, nullptr, JOB_CONTROL_DELETE));
      ClosePrinter(h);
    }
    ASSERT_TRUE(t::AwaitDespooled(60000));
    if (!byTool) {
      // The deleted job is gone; an aborted one failed with the port's words.
      EXPECT_TRUE(t::SpoolerJobs(TEXT("P")).empty() ||
                  (t::SpoolerJobs(TEXT("P"))[0].status & JOB_STATUS_DELETED) != 0);
    } else {
      const auto [status, text] = JobState(jobId);
      EXPECT_NE(status & JOB_STATUS_ERROR, 0u);
      EXPECT_THAT(text, ::testing::MatchesRegex("the job was aborted" + taken));
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    for (int i = 0; i < 500 && deaf.Endings() == std::vector<std::string>{"open"}; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(deaf.Endings(), std::vector<std::string>{"reset"});
    t::ResetSpooler();
    t::ClearPortRemaps();
  }
  EXPECT_EQ(t::AbortTcpPortDocument(TEXT("IP_127.0.0.1"), 100), "") << "no document under way";
}

}  // namespace
