// Datagram sockets: creation with its start-up and binding, send, receive with
// a time-out, the broadcast option, the process-wide cache of the local host's
// address, and the factories of sockets and addresses.
#include "net/pmc_datagram_socket.h"

#include <wsipx.h>

#include <atomic>
#include <cstring>
#include <new>

#include "base/pmc_locks.h"
#include "log/pmc_log.h"
#include "net/pmc_socket_api.h"

namespace {

// Provides datagram sockets for IPv4 and IPX on top of Winsock. A shared base class carries the
// common steps, and a subclass for each protocol opens the system socket and reads back the bound
// address. A factory loads the socket library first, because system calls go through the table
// that Api() returns. Creation then starts Winsock, opens, binds and reads the local address, and
// hands the object out only when all of that worked. IPv4 sockets take their reported host address
// from one cache shared by the process.
constexpr char kSession[] = "socket";
// Room for a system socket address.
constexpr int kSockAddrRoom = 16;
// Room for a printed address in the log lines.
constexpr std::uint32_t kTextRoom = 100;

const NPmcSocketAPI::Table& Api() {
  return NPmcSocketAPI::api();
}

// The local host's IPv4 address, found once by the first socket that can.
class LocalHostCache {
 public:
  // Copies the host's address into address, finding it first when needed;
  // false when the host's name or entry cannot be had.
  bool copy_to(IPv4NetAddress& address) {
    // Tested without the lock, then again under it.
    if (!m_filled.load(std::memory_order_acquire)) {
      // Several threads may have seen the flag unset. The second test under the lock lets the
      // first one fill the cache and the others skip the lookup. The relaxed load is enough there
      // because the lock already orders it.
      CPmcLockGuard guard(m_lock);
      if (!m_filled.load(std::memory_order_relaxed)) fill();
    }
    // Still unset means that fill failed. The failure is not remembered, so the next call tries
    // the lookup again.
    if (!m_filled.load(std::memory_order_acquire)) return false;
    sockaddr_in in;
    std::memset(&in, 0, sizeof in);
    // The address bytes travel through a sockaddr_in, which holds them in network order. Only
    // these four bytes are copied on, so the caller's port and protocol stay as they were.
    m_address.get_sock_addr(reinterpret_cast<sockaddr*>(&in));
    std::uint8_t bytes[4];
    std::memcpy(bytes, &in.sin_addr, sizeof bytes);
    address.set_address_bytes(bytes);
    return true;
  }

 private:
  // Resolves the host's own name and keeps the first address listed. Runs under m_lock and leaves
  // m_filled false on any failure. Once filled, the address is not looked up again, so a later
  // change of the host's address goes unnoticed.
  void fill() {
    char name[200];
    if (Api().gethostname(name, sizeof name) != 0) return;
    const hostent* entry = Api().gethostbyname(name);
    // An entry can come back without addresses, and the copy below reads four bytes, so both the
    // list and the length are checked first.
    if (entry == nullptr || entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr ||
        entry->h_length < 4)
      return;
    std::uint8_t bytes[4];
    std::memcpy(bytes, entry->h_addr_list[0], sizeof bytes);
    m_address.set_address_bytes(bytes);
    m_address.set_protocol(NPmcNetAddress::kIPv4);
    // Must stay the last step: the release store publishes m_address, and a reader that sees true
    // through its acquire load may read the address without the lock.
    m_filled.store(true, std::memory_order_release);
  }

  CPmcCriticalSection m_lock;
  std::atomic<bool> m_filled{false};
  IPv4NetAddress m_address = [] {
    IPv4NetAddress unfilled;
    unfilled.set_protocol(NPmcNetAddress::kUnknown);
    return unfilled;
  }();
};

LocalHostCache& HostCache() {
  // Built at first use, so it does not depend on the order in which static objects are
  // initialised.
  static LocalHostCache cache;
  return cache;
}

// Logs "exit." for DataGramSocket::create on every way out.
class CreateTrace {
 public:
  CreateTrace() { pmc_log_write(kSession, NPmcLogging::kLogTrace, "[%s] enter.", "DataGramSocket::create"); }
  ~CreateTrace() { pmc_log_write(kSession, NPmcLogging::kLogTrace, "[%s] exit.", "DataGramSocket::create"); }
  CreateTrace(const CreateTrace&) = delete;
  CreateTrace& operator=(const CreateTrace&) = delete;
};

}  // namespace

namespace pmc_sockets {

// The factories call this before they use sockets or addresses, so that Api() has functions to
// call.
bool LibraryLoaded() {
  return NPmcSocketAPI::load();
}

}  // namespace pmc_sockets

// ---- Creation and destruction -------------------------------------------------

NPmcResult::ECode DataGramSocket::create(NPmcNetAddress::EProtocol protocol, std::uint16_t port,
                                         IPmcDataGramSocket** out) {
  // Declared before the argument check, so even a call refused for a null out logs both enter and
  // exit.
  CreateTrace trace;
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  *out = nullptr;
  DataGramSocket* made = nullptr;
  if (protocol == NPmcNetAddress::kIPv4) {
    made = new (std::nothrow) IPv4DataGramSocket;
  } else if (protocol == NPmcNetAddress::kIpx) {
    made = new (std::nothrow) IpxDataGramSocket;
  } else {
    return NPmcResult::kInvalidArgument;
  }
  if (made == nullptr) return NPmcResult::kOutOfMemory;

  WSADATA data;
  // Asks for Winsock 1.1. On failure m_started is still false, so the destructor does not call
  // WSACleanup for a start-up that never took effect.
  if (Api().WSAStartup(MAKEWORD(1, 1), &data) != 0) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail WSAStartup(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    made->destroy();
    return NPmcResult::kSocketCreateFailed;
  }
  // Set at once after the start-up, so that destroy on any later failure gives the start-up back.
  made->m_started = true;
  if (!made->open()) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail socket(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    made->destroy();
    return NPmcResult::kSocketCreateFailed;
  }
  made->m_local = CPmcNetAddress::create(protocol);
  if (made->m_local == nullptr) {
    made->destroy();
    return NPmcResult::kSocketCreateFailed;
  }
  // Port 0 lets the system choose a free port; read_local_address learns which one after the bind.
  made->m_local->set_port(port);
  made->m_local->clear_address();
  // The 16 bytes are the size of a sockaddr_in. A sockaddr_ipx is shorter, at 14 bytes, and the
  // zero fill keeps the rest defined, so one buffer serves both protocols.
  char name[kSockAddrRoom];
  std::memset(name, 0, sizeof name);
  if (!made->m_local->get_sock_addr(reinterpret_cast<sockaddr*>(name))) {
    made->destroy();
    return NPmcResult::kSocketBindFailed;
  }
  if (Api().bind(made->m_socket, reinterpret_cast<const sockaddr*>(name), sizeof name) != 0) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail bind(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    made->destroy();
    return NPmcResult::kSocketBindFailed;
  }
  // Has to follow the bind, because a port chosen by the system is not known earlier. A failure
  // here ends the creation although the socket is already bound.
  const NPmcResult::ECode local = made->read_local_address();
  if (local != NPmcResult::kSuccess) {
    made->destroy();
    return local;
  }
  // The port is logged in decimal and hex, so port 4660 appears as 4660(0x1234).
  const int localPort = made->m_local->get_port();
  pmc_log_write(kSession, NPmcLogging::kLogDebug, "create socket. id:0x%x port:%d(0x%x)",
                static_cast<unsigned>(made->m_socket), localPort, static_cast<unsigned>(localPort));
  *out = made;
  return NPmcResult::kSuccess;
}

// Also cleans up a half-made socket after a failed create, so each resource is tested before it is
// released. The socket must be closed before WSACleanup, which can end the use of Winsock for the
// process.
DataGramSocket::~DataGramSocket() {
  if (m_local != nullptr) m_local->destroy();
  if (m_socket != INVALID_SOCKET) Api().closesocket(m_socket);
  // Only a start-up that succeeded is balanced: another component's start-up
  // must keep its reference.
  if (m_started) Api().WSACleanup();
}

void DataGramSocket::destroy() {
  delete this;
}

bool IPv4DataGramSocket::open() {
  m_socket = Api().socket(AF_INET, SOCK_DGRAM, 0);
  return m_socket != INVALID_SOCKET;
}

bool IpxDataGramSocket::open() {
  m_socket = Api().socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
  return m_socket != INVALID_SOCKET;
}

// Combines two sources: the host's address from the cache and the port from the bound socket. A
// socket bound without a particular address would not name the host in getsockname.
NPmcResult::ECode IPv4DataGramSocket::read_local_address() {
  auto* local = static_cast<IPv4NetAddress*>(m_local);
  if (!HostCache().copy_to(*local)) return NPmcResult::kSocketCreateFailed;
  sockaddr_in bound;
  int length = sizeof bound;
  if (Api().getsockname(m_socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0)
    return NPmcResult::kSocketCreateFailed;
  // The system gives the port in network byte order: the bytes 0x12 0x34 stand for port 4660.
  local->set_port(Api().ntohs(bound.sin_port));
  return NPmcResult::kSuccess;
}

// Unlike IPv4, address and port are both taken from what getsockname reports, so the host cache is
// not needed.
NPmcResult::ECode IpxDataGramSocket::read_local_address() {
  char bound[kSockAddrRoom];
  std::memset(bound, 0, sizeof bound);
  int length = sizeof bound;
  if (Api().getsockname(m_socket, reinterpret_cast<sockaddr*>(bound), &length) != 0)
    return NPmcResult::kError;
  m_local->set_sock_addr(reinterpret_cast<const sockaddr*>(bound));
  return NPmcResult::kSuccess;
}

// ---- Traffic -------------------------------------------------------------------

NPmcResult::ECode DataGramSocket::send(const void* data, std::int32_t size, IPmcNetAddress* to) {
  // The size is not checked here and goes to sendto as it is.
  if (data == nullptr || to == nullptr) return NPmcResult::kInvalidArgument;
  char text[kTextRoom] = "";
  to->get_text(text, sizeof text);
  const int localPort = m_local->get_port();
  const int toPort = to->get_port();
  pmc_log_write(kSession, NPmcLogging::kLogDebug,
                "[DataGramSocket::send] send packet. port:%d(0x%x) -> %s:%d(0x%x).", localPort,
                static_cast<unsigned>(localPort), text, toPort, static_cast<unsigned>(toPort));
  char name[kSockAddrRoom];
  // The buffer is passed at its full 16 bytes for either protocol, so bytes the address does not
  // fill must be zero.
  std::memset(name, 0, sizeof name);
  // Every IPmcNetAddress comes from this library's factories.
  static_cast<CPmcNetAddress*>(to)->get_sock_addr(reinterpret_cast<sockaddr*>(name));
  const int sent = Api().sendto(m_socket, static_cast<const char*>(data), size, 0,
                                reinterpret_cast<const sockaddr*>(name), sizeof name);
  if (sent == SOCKET_ERROR) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail send(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    return NPmcResult::kSendFailed;
  }
  // A short send is only logged as a warning; the caller still gets success and is not told the
  // count.
  if (sent < size)
    pmc_log_write(kSession, NPmcLogging::kLogWarn,
                  "send(). size of sended bytes is not same that of buffer.");
  return NPmcResult::kSuccess;
}

NPmcResult::ECode DataGramSocket::receive(void* buffer, std::int32_t size, std::int32_t timeout,
                                          std::int32_t* received, IPmcNetAddress** from) {
  // Waits for at most timeout milliseconds, then reads one datagram. On success the caller owns
  // the address in *from, as the socket keeps no pointer to it; on any failure after this check
  // *from is null.
  if (buffer == nullptr || received == nullptr || from == nullptr) return NPmcResult::kInvalidArgument;
  *from = nullptr;
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(m_socket, &readable);
  timeval wait;
  // Milliseconds are split into seconds and microseconds: 1500 becomes 1 s and 500000 us. A
  // timeout of 0 only polls.
  wait.tv_sec = timeout / 1000;
  wait.tv_usec = (timeout % 1000) * 1000;
  // Winsock ignores the first argument, which exists for compatibility with Berkeley sockets.
  const int ready = Api().select(0, &readable, nullptr, nullptr, &wait);
  if (ready == SOCKET_ERROR) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail select(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    return NPmcResult::kReceiveFailed;
  }
  // Running out of time is an expected result, so it is logged as trace and has its own code,
  // apart from the failures. *received is not written.
  if (ready == 0) {
    pmc_log_write(kSession, NPmcLogging::kLogTrace, "select API timeout.");
    return NPmcResult::kReceiveTimeout;
  }
  char sender[kSockAddrRoom];
  std::memset(sender, 0, sizeof sender);
  int length = sizeof sender;
  const int count = Api().recvfrom(m_socket, static_cast<char*>(buffer), size, 0,
                                   reinterpret_cast<sockaddr*>(sender), &length);
  // A count of 0 is a valid empty datagram and goes on as success. In Winsock a datagram larger
  // than the buffer makes recvfrom fail, so it ends up here too.
  if (count < 0) {
    pmc_log_write(kSession, NPmcLogging::kLogError, "fail recvfrom(). WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    return NPmcResult::kReceiveFailed;
  }
  *received = count;
  CPmcNetAddress* address = nullptr;
  const NPmcResult::ECode made =
      CPmcNetAddress::from_sock_addr(reinterpret_cast<const sockaddr*>(sender), &address);
  // By now the datagram has left the system's queue. The buffer and *received are already filled,
  // but the caller gets the error and no sender.
  if (made != NPmcResult::kSuccess) {
    pmc_log_write(kSession, NPmcLogging::kLogError,
                  "[DataGramSocket::receive] fail create CPmcNetAddress ( success recvfrom() ).");
    return made;
  }
  char text[kTextRoom] = "";
  address->get_text(text, sizeof text);
  const int localPort = m_local->get_port();
  const int fromPort = address->get_port();
  pmc_log_write(kSession, NPmcLogging::kLogDebug,
                "[DataGramSocket::receive] receive packet port:%d(0x%x) <- %s:%d(0x%x).", localPort,
                static_cast<unsigned>(localPort), text, fromPort, static_cast<unsigned>(fromPort));
  *from = address;
  return NPmcResult::kSuccess;
}

// The address still belongs to the socket and is destroyed with it, so the pointer must not be
// used after the socket is gone.
IPmcNetAddress* DataGramSocket::get_local_address() {
  return m_local;
}

NPmcResult::ECode DataGramSocket::set_broadcast(bool on) {
  // SO_BROADCAST expects a four-byte BOOL, so the one-byte bool is widened before its address is
  // passed.
  const std::int32_t value = on ? 1 : 0;
  if (Api().setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&value),
                       sizeof value) != 0) {
    pmc_log_write(kSession, NPmcLogging::kLogError,
                  "fail setsockopt(). can't set broadcast flag. WSAGetLastError()=%d",
                  Api().WSAGetLastError());
    return NPmcResult::kError;
  }
  return NPmcResult::kSuccess;
}

// ---- Factories -------------------------------------------------------------------

NPmcResult::ECode pmc_create_data_gram_socket(NPmcNetAddress::EProtocol protocol, IPmcDataGramSocket** out) {
  // A client socket is a server socket on port 0, which leaves the choice of the port to the
  // system.
  return pmc_create_data_gram_server_socket(protocol, 0, out);
}

NPmcResult::ECode pmc_create_data_gram_server_socket(NPmcNetAddress::EProtocol protocol, std::uint16_t port,
                                                     IPmcDataGramSocket** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  // Tested before create, whose first system call already needs the table. On this return *out is
  // left untouched.
  if (!pmc_sockets::LibraryLoaded()) return NPmcResult::kSocketLibraryUnavailable;
  return DataGramSocket::create(protocol, port, out);
}

NPmcResult::ECode pmc_create_net_address(NPmcNetAddress::EProtocol protocol, IPmcNetAddress** out) {
  if (out == nullptr) return NPmcResult::kInvalidArgument;
  if (!pmc_sockets::LibraryLoaded()) return NPmcResult::kSocketLibraryUnavailable;
  *out = nullptr;
  // Checked here so that a null from CPmcNetAddress::create below can be reported as lack of
  // memory and not as a wrong protocol.
  if (protocol != NPmcNetAddress::kIPv4 && protocol != NPmcNetAddress::kIpx)
    return NPmcResult::kInvalidArgument;
  CPmcNetAddress* made = CPmcNetAddress::create(protocol);
  if (made == nullptr) return NPmcResult::kOutOfMemory;
  *out = made;
  return NPmcResult::kSuccess;
}

NPmcResult::ECode pmc_create_net_address_from_ipmc_network_address(IPmcNetworkAddress* from,
                                                                   IPmcNetAddress** out) {
  if (out == nullptr || from == nullptr) return NPmcResult::kInvalidArgument;
  if (!pmc_sockets::LibraryLoaded()) return NPmcResult::kSocketLibraryUnavailable;
  *out = nullptr;
  // The two interfaces have separate protocol enumerations, so the value is translated, not cast.
  // Anything other than IP or IPX stays kUnknown and is refused.
  NPmcNetAddress::EProtocol protocol = NPmcNetAddress::kUnknown;
  if (from->get_protocol() == IPmcNetworkAddress::kIp) protocol = NPmcNetAddress::kIPv4;
  if (from->get_protocol() == IPmcNetworkAddress::kIpx) protocol = NPmcNetAddress::kIpx;
  if (protocol == NPmcNetAddress::kUnknown) return NPmcResult::kInvalidArgument;
  CPmcNetAddress* made = CPmcNetAddress::create(protocol);
  if (made == nullptr) return NPmcResult::kOutOfMemory;
  const NPmcResult::ECode result = made->assign_network_address(from);
  // The new address has not been handed out yet, so it must be destroyed here; *out stays null.
  if (result != NPmcResult::kSuccess) {
    made->destroy();
    return result;
  }
  *out = made;
  return NPmcResult::kSuccess;
}
