// The Standard TCP/IP port monitor ("tcpmon.dll"): where a port's jobs go
// (its key or its "IP_" name), one loopback connection per document through
// the spooler, the reply channel during and after a document, and the ways a
// printer lets a document down (nobody listening, a peer that closes, a peer
// that never reads). Every connection stays on 127.0.0.1.
#include <winsock2.h>
#include <winspool.h>
#include <winsplp.h>

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace t = platform::testing;
using Text = std::basic_string<WCHAR>;

constexpr const char* kPortsKey =
    "HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\";

// A printer's raw port on 127.0.0.1 served by a thread of the test: each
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
  };

  explicit LoopbackPrinter(Script script) : script_(std::move(script)) {
    listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    int size = sizeof a;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener_, 4) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &size) != 0)
      return;
    port_ = ntohs(a.sin_port);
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
        index = received_.size() - 1;
      }
      Talk(c, index);
      closesocket(c);
    }
  }

  void Talk(SOCKET c, std::size_t index) {
    const DWORD wait = 100;
    setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&wait), sizeof wait);
    bool answered = false;
    std::size_t total = 0;
    while (!stop_) {
      if (script_.neverRead) {
        Sleep(20);
        continue;
      }
      char buffer[65536];
      const int n = recv(c, buffer, sizeof buffer, 0);
      if (n == SOCKET_ERROR && WSAGetLastError() == WSAETIMEDOUT) continue;
      if (n <= 0) break;
      {
        std::lock_guard<std::mutex> guard(lock_);
        received_[index].append(buffer, static_cast<std::size_t>(n));
      }
      total += static_cast<std::size_t>(n);
      if (!answered && !script_.answer.empty()) {
        send(c, script_.answer.data(), static_cast<int>(script_.answer.size()), 0);
        answered = true;
      }
      if (script_.closeAfter != 0 && total >= script_.closeAfter) return;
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
  struct Case {
    const WCHAR* port;
    std::string address;  // what the Xcv face answers
    DWORD openError;      // 0: the port opens
  };
  const Case cases[] = {
      {TEXT("Office"), "127.0.0.7", 0},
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
  t::SpoolerDescription world;
  world.monitors.push_back({TEXT("TCPMON.DLL"), TEXT("tcpmon.dll")});
  t::SpoolerDriver driver;
  driver.name = TEXT("Raw Driver");
  world.drivers.push_back(driver);
  world.ports.push_back({TEXT("Office"), TEXT("TCPMON.DLL"), TEXT("Standard TCP/IP Port"),
                         PORT_TYPE_WRITE | PORT_TYPE_READ});
  t::SpoolerPrinter p;
  p.name = TEXT("P");
  p.port = TEXT("Office");
  p.driver = driver.name;
  world.printers.push_back(p);
  t::ConfigureSpooler(world);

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

}  // namespace
