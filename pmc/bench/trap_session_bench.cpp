// Traps per second through the trap session, beside a libnetsnmp receiver (a
// server transport on a loopback port, a callback, an snmp_sess_read loop)
// fed the same flood in the same run: the v1 golden trap from a plain test
// socket on loopback.
//
// Rate: 10,000 traps per round to a counting observer (callback), at most
// kTrapWindow of them in flight, so that the kernel's socket buffer never
// drops one and the figure is the receiver's and decoder's own.
// Bound: 1,000 traps at once while the observer (callback) holds the first
// one; "delivered" and "dropped" per round. The session keeps the newest 256
// behind the held one and drops the rest with a log line; net-snmp reads on
// the one thread its callback blocks, so the socket's buffer is its bound.
#include <benchmark/benchmark.h>

#include <net-snmp/net-snmp-config.h>
#include <net-snmp/net-snmp-includes.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <platform/testing.h>

#include "net/pmc_sockets.h"
#include "snmp/pmc_snmp.h"
#include "snmp/pmc_snmp_codec.h"
#include "snmp/pmc_trap_session.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kRateTraps = 10000;
constexpr int kTrapWindow = 64;
constexpr int kFloodTraps = 1000;
// How long a receiver may stay silent before the rest of a round counts as lost.
constexpr auto kTrapStall = std::chrono::milliseconds(2000);
// Time for a receiver to drain the socket after a flood before the held callback is let go.
constexpr auto kFloodSettle = std::chrono::milliseconds(200);

// The golden v1 trap's bytes (the "# trap" section of the hex file).
const Bytes& GoldenTrap() {
  static const Bytes bytes = [] {
    Bytes out;
    std::ifstream in(std::string(KEST_SNMP_GOLDENS) + "/snmptrap_v1_enterprise.hex");
    std::string line;
    bool inTrap = false;
    while (std::getline(in, line)) {
      if (line.rfind("# ", 0) == 0) {
        inTrap = line == "# trap";
      } else if (inTrap) {
        for (std::size_t at = 0; at + 1 < line.size(); at += 3)
          out.push_back(static_cast<std::uint8_t>(std::stoul(line.substr(at, 2), nullptr, 16)));
      }
    }
    if (out.empty()) std::abort();
    return out;
  }();
  return bytes;
}

// Counts deliveries; with the gate closed the first call waits until it opens.
class TrapCounter {
 public:
  void Heard() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_open; });
    m_count.fetch_add(1, std::memory_order_release);
  }
  int Count() const { return m_count.load(std::memory_order_acquire); }
  void Reset(bool open) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_count.store(0);
    m_open = open;
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_open = true;
    m_changed.notify_all();
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::atomic<int> m_count{0};
  bool m_open = true;
};

// A plain datagram socket that sends the golden trap to 127.0.0.1:port.
class LoopbackTrapSender {
 public:
  explicit LoopbackTrapSender(std::uint16_t port) : m_socket(::socket(AF_INET, SOCK_DGRAM, 0)) {
    m_to.sin_family = AF_INET;
    m_to.sin_port = htons(port);
    m_to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  }
  ~LoopbackTrapSender() {
    if (m_socket >= 0) ::close(m_socket);
  }
  LoopbackTrapSender(const LoopbackTrapSender&) = delete;
  LoopbackTrapSender& operator=(const LoopbackTrapSender&) = delete;

  bool Send() {
    const Bytes& trap = GoldenTrap();
    return ::sendto(m_socket, trap.data(), trap.size(), 0, reinterpret_cast<const sockaddr*>(&m_to),
                    sizeof(m_to)) == static_cast<ssize_t>(trap.size());
  }

 private:
  int m_socket;
  sockaddr_in m_to{};
};

// Sends count traps with at most kTrapWindow undelivered; answers how many
// arrived (fewer when the receiver stalls).
int SendWindowed(LoopbackTrapSender& sender, const TrapCounter& counter, int count) {
  int sent = 0;
  auto lastProgress = std::chrono::steady_clock::now();
  int lastCount = 0;
  while (counter.Count() < count) {
    const int heard = counter.Count();
    if (heard != lastCount) {
      lastCount = heard;
      lastProgress = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - lastProgress > kTrapStall) {
      break;
    }
    if (sent < count && sent - heard < kTrapWindow) {
      if (sender.Send()) ++sent;
    } else {
      std::this_thread::yield();
    }
  }
  return counter.Count();
}

// Waits until the count has not moved for a while; answers it.
int SettledCount(const TrapCounter& counter) {
  int last = -1;
  while (counter.Count() != last) {
    last = counter.Count();
    std::this_thread::sleep_for(kFloodSettle);
  }
  return last;
}

// ---- the trap session ----------------------------------------------------------------

class CountingObserver final : public IPmcSnmpTrapObserver {
 public:
  explicit CountingObserver(TrapCounter& counter) : m_counter(counter) {}
  void on_trap(IPmcSnmpPacket* packet) override {
    benchmark::DoNotOptimize(packet->get_pdu());
    m_counter.Heard();
  }

 private:
  TrapCounter& m_counter;
};

// A started session with the observer attached, and its port.
struct RunningSession {
  IPmcSnmpTrapSession* session = nullptr;
  std::uint16_t port = 0;
  std::size_t threadsBefore = 0;
};

RunningSession StartSession(IPmcSnmpTrapObserver* observer) {
  pms_get_snmp_translator()->select_stream("TransStream");
  RunningSession running;
  running.threadsBefore = platform::testing::LiveThreadCount();
  NPmcResult::ECode code = NPmcResult::kError;
  running.session = pms_create_snmp_trap_session(1, 0, &code);
  if (running.session == nullptr) return running;
  running.session->attach_observer(observer);
  running.session->start();
  IPmcNetworkAddress* local = nullptr;
  if (running.session->get_local_address(&local) == NPmcResult::kSuccess && local != nullptr) {
    running.port = local->get_port();
    local->destroy();
  }
  return running;
}

// Detach first, then stop: no call after the detach returns. The session
// ends itself within its receive period; the next benchmark starts after its
// threads are gone.
void EndSession(RunningSession& running, IPmcSnmpTrapObserver* observer) {
  running.session->detach_observer(observer);
  running.session->stop();
  const auto end = std::chrono::steady_clock::now() + 2 * kTrapStall;
  while (platform::testing::LiveThreadCount() > running.threadsBefore && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void BM_TrapSessionRate(benchmark::State& state) {
  TrapCounter counter;
  CountingObserver observer(counter);
  RunningSession running = StartSession(&observer);
  if (running.port == 0) {
    state.SkipWithError("no trap session");
    return;
  }
  LoopbackTrapSender sender(running.port);
  std::int64_t delivered = 0;
  for (auto _ : state) {
    counter.Reset(true);
    delivered += SendWindowed(sender, counter, kRateTraps);
  }
  state.counters["traps"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
  state.counters["lost"] = static_cast<double>(kRateTraps * state.iterations() - delivered);
  EndSession(running, &observer);
}

void BM_TrapSessionFloodBehindHeldObserver(benchmark::State& state) {
  TrapCounter counter;
  CountingObserver observer(counter);
  RunningSession running = StartSession(&observer);
  if (running.port == 0) {
    state.SkipWithError("no trap session");
    return;
  }
  LoopbackTrapSender sender(running.port);
  std::int64_t delivered = 0;
  for (auto _ : state) {
    counter.Reset(false);
    for (int i = 0; i < kFloodTraps; ++i) sender.Send();
    std::this_thread::sleep_for(kFloodSettle);
    counter.Open();
    delivered += SettledCount(counter);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["delivered"] = static_cast<double>(delivered) / rounds;
  state.counters["dropped"] = kFloodTraps - static_cast<double>(delivered) / rounds;
  EndSession(running, &observer);
}

// ---- net-snmp ------------------------------------------------------------------------

// A free loopback port, chosen by the system.
std::uint16_t FreeLoopbackPort() {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof(address);
  std::uint16_t port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(s);
  return port;
}

int NetSnmpTrapCallback(int operation, netsnmp_session*, int, netsnmp_pdu* pdu, void* magic) {
  if (operation == NETSNMP_CALLBACK_OP_RECEIVED_MESSAGE && pdu->command == SNMP_MSG_TRAP)
    static_cast<TrapCounter*>(magic)->Heard();
  return 1;
}

// net-snmp's receiver: a server transport on a loopback port, a single
// session over it with the counter's callback, and a thread that selects and
// reads until it is told to end.
class NetSnmpTrapReceiver {
 public:
  explicit NetSnmpTrapReceiver(TrapCounter& counter) {
    static const bool started = [] {
      setenv("MIBS", "", 1);
      netsnmp_ds_set_boolean(NETSNMP_DS_LIBRARY_ID, NETSNMP_DS_LIB_DONT_READ_CONFIGS, 1);
      init_snmp("kestbench");
      return true;
    }();
    benchmark::DoNotOptimize(started);
    m_port = FreeLoopbackPort();
    const std::string where = "udp:127.0.0.1:" + std::to_string(m_port);
    netsnmp_transport* transport = netsnmp_transport_open_server("kestbench", where.c_str());
    if (transport == nullptr) {
      m_port = 0;
      return;
    }
    netsnmp_session settings;
    snmp_sess_init(&settings);
    settings.peername = nullptr;
    settings.version = SNMP_DEFAULT_VERSION;
    settings.callback = NetSnmpTrapCallback;
    settings.callback_magic = &counter;
    settings.isAuthoritative = SNMP_SESS_UNKNOWNAUTH;
    m_session = snmp_sess_add(&settings, transport, nullptr, nullptr);
    if (m_session == nullptr) {
      m_port = 0;
      return;
    }
    m_thread = std::thread([this] { Loop(); });
  }
  ~NetSnmpTrapReceiver() {
    m_stop.store(true);
    if (m_thread.joinable()) m_thread.join();
    if (m_session != nullptr) snmp_sess_close(m_session);
  }
  NetSnmpTrapReceiver(const NetSnmpTrapReceiver&) = delete;
  NetSnmpTrapReceiver& operator=(const NetSnmpTrapReceiver&) = delete;

  std::uint16_t Port() const { return m_port; }

 private:
  void Loop() {
    while (!m_stop.load()) {
      int descriptors = 0;
      int block = 0;
      fd_set readable;
      FD_ZERO(&readable);
      timeval timeout{0, 20000};
      snmp_sess_select_info(m_session, &descriptors, &readable, &timeout, &block);
      timeval wait{0, 20000};
      if (::select(descriptors, &readable, nullptr, nullptr, &wait) > 0) snmp_sess_read(m_session, &readable);
    }
  }

  void* m_session = nullptr;
  std::uint16_t m_port = 0;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

void BM_NetSnmpTrapRate(benchmark::State& state) {
  TrapCounter counter;
  NetSnmpTrapReceiver receiver(counter);
  if (receiver.Port() == 0) {
    state.SkipWithError("no net-snmp receiver");
    return;
  }
  LoopbackTrapSender sender(receiver.Port());
  std::int64_t delivered = 0;
  for (auto _ : state) {
    counter.Reset(true);
    delivered += SendWindowed(sender, counter, kRateTraps);
  }
  state.counters["traps"] = benchmark::Counter(static_cast<double>(delivered), benchmark::Counter::kIsRate);
  state.counters["lost"] = static_cast<double>(kRateTraps * state.iterations() - delivered);
}

void BM_NetSnmpFloodBehindHeldCallback(benchmark::State& state) {
  TrapCounter counter;
  NetSnmpTrapReceiver receiver(counter);
  if (receiver.Port() == 0) {
    state.SkipWithError("no net-snmp receiver");
    return;
  }
  LoopbackTrapSender sender(receiver.Port());
  std::int64_t delivered = 0;
  for (auto _ : state) {
    counter.Reset(false);
    for (int i = 0; i < kFloodTraps; ++i) sender.Send();
    std::this_thread::sleep_for(kFloodSettle);
    counter.Open();
    delivered += SettledCount(counter);
  }
  const double rounds = static_cast<double>(state.iterations());
  state.counters["delivered"] = static_cast<double>(delivered) / rounds;
  state.counters["dropped"] = kFloodTraps - static_cast<double>(delivered) / rounds;
}

BENCHMARK(BM_TrapSessionRate)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetSnmpTrapRate)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TrapSessionFloodBehindHeldObserver)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NetSnmpFloodBehindHeldCallback)->UseRealTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
