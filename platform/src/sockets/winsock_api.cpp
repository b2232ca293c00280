// The Windows Sockets calls of the layer: argument checks, the Windows
// structures, the start-up count and the thread's last error; the work is
// done by the Socket objects that SOCKET handles name (sockets.h).
#include <winsock2.h>
#include <ws2tcpip.h>
#include <wsipx.h>
#include <mstcpip.h>

#include <platform/testing.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <set>
#include <thread>
#include <vector>

#include "../failure_injection.h"
#include "../kernel/clock.h"
#include "sockets.h"

namespace platform::sockets {
namespace {

// Turns Windows Sockets calls into operations on Socket objects. A typical call checks the
// start-up count and finds the object through Find, converts the caller's sockaddr to an Endpoint
// with ReadAddress, runs the operation, and converts back with WriteAddress; errors end up in the
// thread's last error. The state below is shared by all threads: socket and accept add handles to
// the open set, closesocket takes them out, and the WSACleanup that brings the count to zero
// closes what is left. The name and address conversions near the end rest on the loopback policy's
// own table and parsers.
struct StartupState {
  std::mutex lock;
  int count = 0;
  std::set<SOCKET> open;  // closed by the last WSACleanup
};

// Created on first use and never deleted, so calls made while the process exits still find it.
StartupState& Startup() {
  static StartupState* state = new StartupState;
  return *state;
}

// Takes the state's lock itself, so it must not be called by code that already holds it.
bool Started() {
  StartupState& s = Startup();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.count > 0;
}

// Stores the error for WSAGetLastError and gives back SOCKET_ERROR, so a caller can write return
// Fail(e).
int Fail(int error) {
  SetLastError(static_cast<DWORD>(error));
  return SOCKET_ERROR;
}

// 0 or the error: the library started and s a socket.
int Find(SOCKET s, std::shared_ptr<Socket>* out) {
  // Tested before the handle, so a call without WSAStartup reports that and not a bad socket.
  if (!Started()) return WSANOTINITIALISED;
  *out = LookupHandleAs<Socket>(reinterpret_cast<HANDLE>(s));
  // A handle that names no object, or an object that is not a Socket, gives null here. On success
  // the caller holds a shared reference, which keeps the object alive even if another thread
  // closes the handle during the call.
  return *out ? 0 : WSAENOTSOCK;
}

// The operands widen to int, so v << 8 can carry bits above 16; the cast drops them. 0x1F90
// becomes 0x901F.
std::uint16_t Swap16(std::uint16_t v) {
  return static_cast<std::uint16_t>((v >> 8) | (v << 8));
}
// Moves each byte to its mirrored place: 0x7F000001 becomes 0x0100007F.
std::uint32_t Swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}
constexpr bool kLittleEndian = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;
// Swapping twice restores the value, so the same helper serves both directions, host to network
// and back.
std::uint16_t NetShort(std::uint16_t v) {
  return kLittleEndian ? Swap16(v) : v;
}
std::uint32_t NetLong(std::uint32_t v) {
  return kLittleEndian ? Swap32(v) : v;
}

// A Windows socket address into an Endpoint; 0 or the error.
int ReadAddress(const sockaddr* name, int namelen, Endpoint* out) {
  // Only the family field must be present at this point; how much more is needed depends on the
  // family read from it.
  if (name == nullptr || namelen < static_cast<int>(sizeof(ADDRESS_FAMILY))) return WSAEFAULT;
  ADDRESS_FAMILY family = 0;
  // Copied out and not read through the pointer, because the caller's buffer may have another type
  // or alignment.
  std::memcpy(&family, name, sizeof family);
  if (family == AF_INET) {
    if (namelen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
    sockaddr_in sa;
    std::memcpy(&sa, name, sizeof sa);
    out->family = kAfInet;
    // Endpoint keeps IPv4 addresses and ports in host order, while IPv6 and IPX addresses are
    // plain byte arrays and are copied unswapped.
    out->ipv4 = NetLong(sa.sin_addr.s_addr);
    out->port = NetShort(sa.sin_port);
    return 0;
  }
  if (family == AF_INET6) {
    if (namelen < static_cast<int>(sizeof(sockaddr_in6))) return WSAEFAULT;
    sockaddr_in6 sa;
    std::memcpy(&sa, name, sizeof sa);
    out->family = kAfInet6;
    std::memcpy(out->ipv6.data(), sa.sin6_addr.s6_addr, out->ipv6.size());
    out->port = NetShort(sa.sin6_port);
    return 0;
  }
  if (family == AF_IPX) {
    if (namelen < static_cast<int>(sizeof(SOCKADDR_IPX))) return WSAEFAULT;
    SOCKADDR_IPX sa;
    std::memcpy(&sa, name, sizeof sa);
    out->family = kAfIpx;
    std::memcpy(out->network.data(), sa.sa_netnum, 4);
    std::memcpy(out->node.data(), sa.sa_nodenum, 6);
    out->port = NetShort(sa.sa_socket);
    return 0;
  }
  return WSAEAFNOSUPPORT;
}

// An Endpoint into the caller's socket address; 0 or WSAEFAULT when it lacks room.
int WriteAddress(const Endpoint& e, sockaddr* name, int* namelen) {
  // namelen carries the room on entry and the size written on return. When the room is too small,
  // neither the buffer nor the length is changed.
  if (name == nullptr || namelen == nullptr) return WSAEFAULT;
  if (e.family == kAfIpx) {
    if (*namelen < static_cast<int>(sizeof(SOCKADDR_IPX))) return WSAEFAULT;
    // Starts zeroed so that padding and fields not set below reach the caller as zeros.
    SOCKADDR_IPX sa{};
    sa.sa_family = AF_IPX;
    std::memcpy(sa.sa_netnum, e.network.data(), 4);
    std::memcpy(sa.sa_nodenum, e.node.data(), 6);
    sa.sa_socket = NetShort(e.port);
    std::memcpy(name, &sa, sizeof sa);
    *namelen = sizeof sa;
    return 0;
  }
  if (e.family == kAfInet6) {
    if (*namelen < static_cast<int>(sizeof(sockaddr_in6))) return WSAEFAULT;
    sockaddr_in6 sa{};
    sa.sin6_family = AF_INET6;
    sa.sin6_port = NetShort(e.port);
    std::memcpy(sa.sin6_addr.s6_addr, e.ipv6.data(), e.ipv6.size());
    std::memcpy(name, &sa, sizeof sa);
    *namelen = sizeof sa;
    return 0;
  }
  if (*namelen < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = NetShort(e.port);
  sa.sin_addr.s_addr = NetLong(e.ipv4);
  std::memcpy(name, &sa, sizeof sa);
  *namelen = sizeof sa;
  return 0;
}

// The room a socket address of the socket's family takes.
int AddressSize(int family) {
  if (family == kAfIpx) return static_cast<int>(sizeof(SOCKADDR_IPX));
  if (family == kAfInet6) return static_cast<int>(sizeof(sockaddr_in6));
  return static_cast<int>(sizeof(sockaddr_in));
}

// The count comes from the caller, so it is limited to FD_SETSIZE to stay inside the array. A null
// set gives an empty list.
std::vector<SOCKET> Members(const fd_set* set) {
  std::vector<SOCKET> out;
  if (set == nullptr) return out;
  for (u_int i = 0; i < std::min<u_int>(set->fd_count, FD_SETSIZE); ++i) out.push_back(set->fd_array[i]);
  return out;
}

// Keeps in a set only the sockets that are ready for it.
void KeepReady(fd_set* set, const std::set<SOCKET>& ready) {
  if (set == nullptr) return;
  // Compacts the array in place. kept never exceeds i, so no handle is overwritten before it is
  // read: {5, 7, 9} with 5 and 9 ready becomes {5, 9} and a count of 2.
  u_int kept = 0;
  for (u_int i = 0; i < std::min<u_int>(set->fd_count, FD_SETSIZE); ++i)
    if (ready.count(set->fd_array[i])) set->fd_array[kept++] = set->fd_array[i];
  set->fd_count = kept;
}

// The lookup entry of a thread, valid until its next lookup.
struct HostEntry {
  hostent entry{};
  char name[256] = {};
  char* aliases[1] = {nullptr};
  char address[4] = {};
  char* addresses[2] = {nullptr, nullptr};
};

// One result of getaddrinfo with its address and name in the same block.
struct AddressResult {
  // Must stay the first member: freeaddrinfo gets a pointer to it and casts that back to the whole
  // block.
  addrinfo info{};
  union {
    sockaddr_in v4;
    sockaddr_in6 v6;
  } address{};
  char canonical[256] = {};
};

}  // namespace
}  // namespace platform::sockets

using namespace platform::sockets;

extern "C" {

// Errors are returned directly and the last error is left alone. The count goes up only after
// every check has passed, so a failed start needs no WSACleanup.
int WSAAPI WSAStartup(WORD wVersionRequested, LPWSADATA lpWSAData) {
  if (platform::ShouldFail("WSAStartup")) return WSASYSNOTREADY;
  if (lpWSAData == nullptr) return WSAEFAULT;
  // The low byte is the major version: 0x0202 is 2.2, and 0x0101 is 1.1.
  const BYTE major = LOBYTE(wVersionRequested);
  const BYTE minor = HIBYTE(wVersionRequested);
  if (major == 0) return WSAVERNOTSUPPORTED;
  // A request above 2.2 is not an error; it is answered with 2.2. Asking for 3.0 or 2.3 gives 2.2,
  // asking for 1.1 gives 1.1.
  const bool aboveHighest = major > 2 || (major == 2 && minor > 2);
  std::memset(lpWSAData, 0, sizeof *lpWSAData);
  lpWSAData->wVersion = aboveHighest ? MAKEWORD(2, 2) : wVersionRequested;
  lpWSAData->wHighVersion = MAKEWORD(2, 2);
  if (major == 1) {
    // Version 1 callers read the limits; version 2 ignores them.
    lpWSAData->iMaxSockets = 32767;
    lpWSAData->iMaxUdpDg = 65467;
  }
  std::strcpy(lpWSAData->szDescription, "WinSock 2.0");
  std::strcpy(lpWSAData->szSystemStatus, "Running");
  StartupState& s = Startup();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.count;
  return 0;
}

int WSAAPI WSACleanup(void) {
  // The handles are collected under the lock and closed after it is released, so no object is torn
  // down while the lock is held.
  std::vector<SOCKET> doomed;
  {
    StartupState& s = Startup();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.count == 0) return Fail(WSANOTINITIALISED);
    // Start-ups nest: after two calls of WSAStartup the first clean-up only lowers the count to 1
    // and the sockets stay open.
    if (--s.count == 0) {
      doomed.assign(s.open.begin(), s.open.end());
      s.open.clear();
    }
  }
  // The last clean-up closes every socket still open, as on Windows.
  for (SOCKET socket : doomed) {
    // The handle may already be gone if closesocket is running on another thread, hence the test.
    // The flag is set before the handle is removed, so calls blocked on the socket give up.
    if (auto object = platform::LookupHandleAs<Socket>(reinterpret_cast<HANDLE>(socket)))
      object->closing = true;
    platform::RemoveHandle(reinterpret_cast<HANDLE>(socket));
  }
  return 0;
}

// Windows Sockets errors and the ordinary last error are one value per thread, so any later call
// that sets the last error replaces it.
int WSAAPI WSAGetLastError(void) {
  return static_cast<int>(GetLastError());
}

void WSAAPI WSASetLastError(int iError) {
  SetLastError(static_cast<DWORD>(iError));
}

SOCKET WSAAPI socket(int af, int type, int protocol) {
  if (!Started()) {
    SetLastError(WSANOTINITIALISED);
    return INVALID_SOCKET;
  }
  if (platform::ShouldFail("socket")) {
    SetLastError(WSAENOBUFS);
    return INVALID_SOCKET;
  }
  std::shared_ptr<Socket> object;
  // Stays in force for a family that neither branch below handles.
  int error = WSAEAFNOSUPPORT;
  if (af == AF_INET || af == AF_INET6)
    error = CreateHostSocket(af, type, protocol, &object);
  else if (af == AF_IPX)
    error = CreateIpxSocket(type, protocol, &object);
  if (error != 0) {
    SetLastError(static_cast<DWORD>(error));
    return INVALID_SOCKET;
  }
  const SOCKET s = reinterpret_cast<SOCKET>(platform::InsertHandle(std::move(object)));
  StartupState& state = Startup();
  std::lock_guard<std::mutex> guard(state.lock);
  // Recorded so that the last WSACleanup can close the socket if the program does not.
  state.open.insert(s);
  return s;
}

int WSAAPI closesocket(SOCKET s) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  // Set before the handle goes. A call blocked on another thread holds its own reference to the
  // object and learns of the close only through this flag.
  object->closing = true;
  platform::RemoveHandle(reinterpret_cast<HANDLE>(s));
  StartupState& state = Startup();
  std::lock_guard<std::mutex> guard(state.lock);
  state.open.erase(s);
  return 0;
}

int WSAAPI bind(SOCKET s, const struct sockaddr* name, int namelen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  Endpoint local;
  if (const int e = ReadAddress(name, namelen, &local)) return Fail(e);
  // An IPv4 address on an IPv6 or IPX socket is refused here, before the object sees it.
  if (local.family != object->Family()) return Fail(WSAEAFNOSUPPORT);
  if (const int e = object->Bind(local)) return Fail(e);
  return 0;
}

int WSAAPI listen(SOCKET s, int backlog) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (const int e = object->Listen(backlog)) return Fail(e);
  return 0;
}

SOCKET WSAAPI accept(SOCKET s, struct sockaddr* addr, int* addrlen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) {
    SetLastError(static_cast<DWORD>(e));
    return INVALID_SOCKET;
  }
  // Checked before accepting: if the room turned out too small afterwards, a connection would
  // already have been taken from the queue with no handle to return it by.
  if (addr != nullptr && (addrlen == nullptr || *addrlen < AddressSize(object->Family()))) {
    SetLastError(WSAEFAULT);
    return INVALID_SOCKET;
  }
  std::shared_ptr<Socket> accepted;
  Endpoint peer;
  if (const int e = object->Accept(&accepted, &peer)) {
    SetLastError(static_cast<DWORD>(e));
    return INVALID_SOCKET;
  }
  if (addr != nullptr) WriteAddress(peer, addr, addrlen);
  // The new socket gets its own handle and is entered in the open set, just as one made by socket.
  const SOCKET result = reinterpret_cast<SOCKET>(platform::InsertHandle(std::move(accepted)));
  StartupState& state = Startup();
  std::lock_guard<std::mutex> guard(state.lock);
  state.open.insert(result);
  return result;
}

int WSAAPI connect(SOCKET s, const struct sockaddr* name, int namelen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  Endpoint peer;
  if (const int e = ReadAddress(name, namelen, &peer)) return Fail(e);
  // On a non-blocking socket WSAEWOULDBLOCK travels this way too, so SOCKET_ERROR does not by
  // itself mean the connection failed.
  if (const int e = object->Connect(peer)) return Fail(e);
  return 0;
}

int WSAAPI shutdown(SOCKET s, int how) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (const int e = object->Shutdown(how)) return Fail(e);
  return 0;
}

int WSAAPI send(SOCKET s, const char* buf, int len, int flags) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  // A null buffer is accepted with a length of 0, which sends an empty message.
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  if (flags & ~MSG_OOB) return Fail(WSAEOPNOTSUPP);
  std::size_t sent = 0;
  // The null destination stands for the connected peer. The return value is the count the socket
  // reports, which the caller should compare with len.
  if (const int e = object->Send(buf, static_cast<std::size_t>(len), nullptr, &sent)) return Fail(e);
  return static_cast<int>(sent);
}

int WSAAPI sendto(SOCKET s, const char* buf, int len, int flags, const struct sockaddr* to, int tolen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  if (flags & ~MSG_OOB) return Fail(WSAEOPNOTSUPP);
  Endpoint dest;
  // Stays null when the caller names no destination, which makes the call act like send.
  const Endpoint* target = nullptr;
  if (to != nullptr) {
    if (const int e = ReadAddress(to, tolen, &dest)) return Fail(e);
    target = &dest;
  }
  std::size_t sent = 0;
  if (const int e = object->Send(buf, static_cast<std::size_t>(len), target, &sent)) return Fail(e);
  return static_cast<int>(sent);
}

int WSAAPI recv(SOCKET s, char* buf, int len, int flags) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  if (flags & ~(MSG_PEEK | MSG_OOB)) return Fail(WSAEOPNOTSUPP);
  std::size_t received = 0;
  // Of the flags only MSG_PEEK reaches the socket, as a bool. A datagram too large for the buffer
  // fails with WSAEMSGSIZE although the buffer has been filled.
  if (const int e =
          object->Receive(buf, static_cast<std::size_t>(len), (flags & MSG_PEEK) != 0, &received, nullptr))
    return Fail(e);
  return static_cast<int>(received);
}

int WSAAPI recvfrom(SOCKET s, char* buf, int len, int flags, struct sockaddr* from, int* fromlen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (len < 0 || (buf == nullptr && len > 0)) return Fail(WSAEFAULT);
  if (flags & ~(MSG_PEEK | MSG_OOB)) return Fail(WSAEOPNOTSUPP);
  const int needed = AddressSize(object->Family());
  // Tested before receiving, so a datagram is not consumed when its sender's address could not be
  // stored.
  if (from != nullptr && (fromlen == nullptr || *fromlen < needed)) return Fail(WSAEFAULT);
  std::size_t received = 0;
  Endpoint sender;
  const int e =
      object->Receive(buf, static_cast<std::size_t>(len), (flags & MSG_PEEK) != 0, &received, &sender);
  // WSAEMSGSIZE is held back until the sender is written. A 100-byte datagram read into 40 bytes
  // fills the buffer and from, and then the call still fails.
  if (e != 0 && e != WSAEMSGSIZE) return Fail(e);
  if (from != nullptr) WriteAddress(sender, from, fromlen);
  if (e != 0) return Fail(e);
  return static_cast<int>(received);
}

// Merges the three sets into one entry per socket, then loops: poll without waiting, let each
// socket judge the result, and return if something is ready or the time is up; otherwise wait and
// look again. The first parameter is ignored. The sets are rewritten only on a successful return.
int WSAAPI select(int, fd_set* readfds, fd_set* writefds, fd_set* exceptfds, const struct timeval* timeout) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  struct Entry {
    SOCKET handle;
    // Holds a reference for the whole call, so a socket closed on another thread meanwhile is not
    // destroyed under the loop.
    std::shared_ptr<Socket> object;
    unsigned wanted = 0;
  };
  std::vector<Entry> entries;
  const std::pair<fd_set*, unsigned> sets[] = {
      {readfds, kReadable}, {writefds, kWritable}, {exceptfds, kException}};
  for (const auto& [set, bit] : sets) {
    for (SOCKET s : Members(set)) {
      // A handle in several sets shares one entry, whose wanted bits add up: in the read and write
      // sets it has 1 | 2 = 3.
      auto it = std::find_if(entries.begin(), entries.end(), [&](const Entry& e) { return e.handle == s; });
      if (it == entries.end()) {
        auto object = platform::LookupHandleAs<Socket>(reinterpret_cast<HANDLE>(s));
        if (!object) return Fail(WSAENOTSOCK);
        entries.push_back(Entry{s, std::move(object), 0});
        it = entries.end() - 1;
      }
      it->wanted |= bit;
    }
  }
  // With no socket at all there is nothing to wait on, so select cannot serve as a plain sleep
  // here.
  if (entries.empty()) return Fail(WSAEINVAL);
  std::uint32_t timeoutMs = kInfinite;
  if (timeout != nullptr) {
    if (timeout->tv_sec < 0 || timeout->tv_usec < 0) return Fail(WSAEINVAL);
    // Microseconds round up, so a short wait does not turn into a poll: 1 gives 1 ms, 1500 gives 2
    // ms, and 0 stays 0.
    const std::int64_t ms =
        static_cast<std::int64_t>(timeout->tv_sec) * 1000 + (timeout->tv_usec + 999) / 1000;
    // Capped one below kInfinite, so that a very long but finite timeout is not taken for an
    // endless one.
    timeoutMs = static_cast<std::uint32_t>(std::min<std::int64_t>(ms, kInfinite - 1));
  }
  // Has no meaning when the timeout is infinite; the loop reads it only for finite ones.
  const std::int64_t deadline = platform::ClockMicros() + static_cast<std::int64_t>(timeoutMs) * 1000;
  std::vector<WaitItem> items(entries.size());
  std::set<SOCKET> ready[3];
  bool reportedOnly = false;
  for (;;) {
    // Descriptors and events are asked for afresh in each pass, and revents starts at 0, which is
    // what Evaluate sees when poll reports nothing.
    for (std::size_t i = 0; i < entries.size(); ++i)
      items[i] =
          WaitItem{entries[i].object->PollDescriptor(), entries[i].object->PollEvents(entries[i].wanted), 0};
    WaitDescriptors(items.data(), items.size(), 0);
    int count = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      // Limited to what was asked, so a socket that is writable but only in the read set does not
      // count.
      const unsigned got = entries[i].object->Evaluate(items[i].revents) & entries[i].wanted;
      for (int k = 0; k < 3; ++k) {
        // Bit k belongs to ready[k]: 1 read, 2 write, 4 exception. A socket ready in two sets adds
        // 2 to the result.
        if (got & (1u << k)) {
          ready[k].insert(entries[i].handle);
          ++count;
        }
      }
    }
    std::int64_t left = 0;
    if (timeoutMs != kInfinite) left = deadline - platform::ClockMicros();
    if (count > 0 || (timeoutMs != kInfinite && left <= 0)) {
      // After a timeout the ready sets are empty, so this clears all three of the caller's sets
      // and the result is 0.
      KeepReady(readfds, ready[0]);
      KeepReady(writefds, ready[1]);
      KeepReady(exceptfds, ready[2]);
      return count;
    }
    // A wait that ends on something select does not count here (a failed
    // connect asked about in the write set only) must not make it spin.
    if (reportedOnly) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Less than a millisecond left would divide to 0 and make the loop spin, so at least 1 ms is
    // waited: 500 microseconds give 1.
    const std::uint32_t waitMs = timeoutMs == kInfinite
                                     ? kInfinite
                                     : static_cast<std::uint32_t>(std::max<std::int64_t>(left / 1000, 1));
    for (std::size_t i = 0; i < entries.size(); ++i) items[i].revents = 0;
    // Only whether something was reported is kept. The next pass polls again and decides from
    // that, and this flag makes it pause if it still finds nothing to count.
    reportedOnly = WaitDescriptors(items.data(), items.size(), waitMs) > 0;
  }
}

// The function behind the FD_ISSET macro; a null set contains nothing.
int WSAAPI __WSAFDIsSet(SOCKET fd, fd_set* set) {
  for (SOCKET s : Members(set))
    if (s == fd) return 1;
  return 0;
}

int WSAAPI ioctlsocket(SOCKET s, LONG cmd, u_long* argp) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (argp == nullptr) return Fail(WSAEFAULT);
  if (cmd == FIONBIO) {
    // Any nonzero value selects non-blocking mode. The flag is atomic, so it can change while
    // another thread uses the socket.
    object->nonBlocking = *argp != 0;
    return 0;
  }
  if (cmd == FIONREAD) {
    std::uint32_t count = 0;
    if (const int e = object->BytesReadable(&count)) return Fail(e);
    *argp = count;
    return 0;
  }
  return Fail(WSAEINVAL);
}

int WSAAPI WSAIoctl(SOCKET s, DWORD dwIoControlCode, LPVOID lpvInBuffer, DWORD cbInBuffer, LPVOID lpvOutBuffer,
                    DWORD cbOutBuffer, LPDWORD lpcbBytesReturned, LPWSAOVERLAPPED lpOverlapped,
                    LPWSAOVERLAPPED_COMPLETION_ROUTINE lpCompletionRoutine) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  // The request is answered before the call returns, so overlapped use is refused.
  if (lpOverlapped != nullptr || lpCompletionRoutine != nullptr) return Fail(WSAEOPNOTSUPP);
  if (dwIoControlCode != SIO_TCP_INFO) return Fail(WSAEINVAL);
  // The version asked for comes in as a DWORD; only version 0 is known.
  if (lpvInBuffer == nullptr || cbInBuffer < sizeof(DWORD)) return Fail(WSAEFAULT);
  DWORD version = 0;
  std::memcpy(&version, lpvInBuffer, sizeof version);
  if (version != 0) return Fail(WSAEINVAL);
  if (lpvOutBuffer == nullptr || cbOutBuffer < sizeof(TCP_INFO_v0) || lpcbBytesReturned == nullptr)
    return Fail(WSAEFAULT);
  if (object->Type() != SOCK_STREAM) return Fail(WSAEOPNOTSUPP);
  StreamInfo info;
  if (const int e = object->Info(&info)) return Fail(e);
  // Fields of the structure that are not filled below go out as 0.
  TCP_INFO_v0 out{};
  out.State = static_cast<TCPSTATE>(info.state);
  out.Mss = info.mss;
  out.ConnectionTimeMs = info.connectionMs;
  out.TimestampsEnabled = info.timestamps ? TRUE : FALSE;
  out.RttUs = info.roundTripUs;
  out.MinRttUs = info.minRoundTripUs;
  out.BytesInFlight = info.bytesInFlight;
  out.Cwnd = info.congestionWindow;
  out.SndWnd = info.sendWindow;
  out.RcvWnd = info.receiveWindow;
  out.RcvBuf = info.receiveBuffer;
  out.BytesOut = info.bytesOut;
  out.BytesIn = info.bytesIn;
  out.BytesRetrans = info.bytesRetransmitted;
  // Built locally and copied at the end, so a failed call leaves the output buffer as it was, and
  // its alignment does not matter.
  std::memcpy(lpvOutBuffer, &out, sizeof out);
  *lpcbBytesReturned = sizeof out;
  return 0;
}

int WSAAPI getsockname(SOCKET s, struct sockaddr* name, int* namelen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (name == nullptr || namelen == nullptr) return Fail(WSAEFAULT);
  Endpoint local;
  if (const int e = object->LocalName(&local)) return Fail(e);
  // WriteAddress compares the room in *namelen with the size this family needs, and stores the
  // size used.
  if (const int e = WriteAddress(local, name, namelen)) return Fail(e);
  return 0;
}

int WSAAPI getpeername(SOCKET s, struct sockaddr* name, int* namelen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (name == nullptr || namelen == nullptr) return Fail(WSAEFAULT);
  Endpoint peer;
  // A socket without a peer reports its error here, before the caller's buffer is touched.
  if (const int e = object->PeerName(&peer)) return Fail(e);
  if (const int e = WriteAddress(peer, name, namelen)) return Fail(e);
  return 0;
}

int WSAAPI getsockopt(SOCKET s, int level, int optname, char* optval, int* optlen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (optval == nullptr || optlen == nullptr) return Fail(WSAEFAULT);
  if (level != SOL_SOCKET && level != IPPROTO_TCP) return Fail(WSAEINVAL);
  // Handled ahead of the integer options because its value is a structure of two 16-bit fields, on
  // and seconds.
  if (level == SOL_SOCKET && optname == SO_LINGER) {
    if (*optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    bool on = false;
    int seconds = 0;
    if (const int e = object->GetLinger(&on, &seconds)) return Fail(e);
    const linger l{static_cast<u_short>(on ? 1 : 0), static_cast<u_short>(seconds)};
    std::memcpy(optval, &l, sizeof l);
    *optlen = sizeof l;
    return 0;
  }
  if (*optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  int value = 0;
  if (level == SOL_SOCKET && (optname == SO_RCVTIMEO || optname == SO_SNDTIMEO)) {
    // The timeouts live in the Socket object itself and are not asked of GetIntOption.
    value = static_cast<int>(optname == SO_RCVTIMEO ? object->receiveTimeoutMs.load()
                                                    : object->sendTimeoutMs.load());
  } else if (level == SOL_SOCKET && optname == SO_DONTLINGER) {
    bool on = false;
    int seconds = 0;
    if (const int e = object->GetLinger(&on, &seconds)) return Fail(e);
    // The inverse of the linger switch: linger on reads as 0, linger off as 1.
    value = on ? 0 : 1;
  } else if (const int e = object->GetIntOption(level, optname, &value)) {
    return Fail(e);
  }
  // Every option that gets here is written as one int, whichever branch supplied it.
  std::memcpy(optval, &value, sizeof value);
  *optlen = sizeof value;
  return 0;
}

int WSAAPI setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(s, &object)) return Fail(e);
  if (optval == nullptr) return Fail(WSAEFAULT);
  if (level != SOL_SOCKET && level != IPPROTO_TCP) return Fail(WSAEINVAL);
  if (level == SOL_SOCKET && optname == SO_LINGER) {
    if (optlen < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    linger l;
    // Copied because optval is a char pointer with no promise of alignment.
    std::memcpy(&l, optval, sizeof l);
    if (const int e = object->SetLinger(l.l_onoff != 0, l.l_linger)) return Fail(e);
    return 0;
  }
  if (optlen < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  int value = 0;
  std::memcpy(&value, optval, sizeof value);
  if (level == SOL_SOCKET && (optname == SO_RCVTIMEO || optname == SO_SNDTIMEO)) {
    // A DWORD of milliseconds; 0 waits for ever.
    (optname == SO_RCVTIMEO ? object->receiveTimeoutMs : object->sendTimeoutMs) =
        static_cast<std::uint32_t>(value);
    return 0;
  }
  // The mirror of the reading side: a nonzero value turns linger off.
  if (level == SOL_SOCKET && optname == SO_DONTLINGER) {
    if (const int e = object->SetLinger(value == 0, 0)) return Fail(e);
    return 0;
  }
  if (const int e = object->SetIntOption(level, optname, value)) return Fail(e);
  return 0;
}

// This and the three calls after it share the two helpers, since both directions are the same
// swap: on a little-endian machine port 80, 0x0050, becomes 0x5000.
u_short WSAAPI htons(u_short hostshort) {
  return NetShort(hostshort);
}
u_short WSAAPI ntohs(u_short netshort) {
  return NetShort(netshort);
}
u_long WSAAPI htonl(u_long hostlong) {
  return NetLong(hostlong);
}
u_long WSAAPI ntohl(u_long netlong) {
  return NetLong(netlong);
}

u_long WSAAPI inet_addr(const char* cp) {
  const std::optional<std::uint32_t> address = ParseInetAddress(cp);
  return address ? NetLong(*address) : INADDR_NONE;
}

char* WSAAPI inet_ntoa(struct in_addr in) {
  thread_local char text[16];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", in.S_un.S_un_b.s_b1, in.S_un.S_un_b.s_b2,
                in.S_un.S_un_b.s_b3, in.S_un.S_un_b.s_b4);
  return text;
}

// Answers 1 for an address, 0 for a text that is none, and SOCKET_ERROR for bad arguments; only
// the last of these sets the last error. The output is written only on success.
INT WSAAPI inet_pton(INT Family, PCSTR pszAddrString, PVOID pAddrBuf) {
  if (Family != AF_INET && Family != AF_INET6) {
    SetLastError(WSAEAFNOSUPPORT);
    return SOCKET_ERROR;
  }
  if (pszAddrString == nullptr || pAddrBuf == nullptr) {
    SetLastError(WSAEFAULT);
    return SOCKET_ERROR;
  }
  if (Family == AF_INET) {
    const std::optional<std::uint32_t> address = ParseDottedQuad(pszAddrString);
    if (!address) return 0;
    const std::uint32_t network = NetLong(*address);
    std::memcpy(pAddrBuf, &network, sizeof network);
    return 1;
  }
  const std::optional<Ipv6Address> address = ParseIpv6Address(pszAddrString);
  if (!address) return 0;
  std::memcpy(pAddrBuf, address->data(), address->size());
  return 1;
}

INT WSAAPI InetPtonW(INT Family, PCWSTR pszAddrString, PVOID pAddrBuf) {
  // Passed on as null so that inet_pton chooses the error: an unknown family is reported ahead of
  // the missing text.
  if (pszAddrString == nullptr) return inet_pton(Family, nullptr, pAddrBuf);
  // Addresses are ASCII; any other character makes the text no address.
  std::string text;
  for (const WCHAR* c = pszAddrString; *c != 0; ++c) text += *c < 0x80 ? static_cast<char>(*c) : '?';
  return inet_pton(Family, text.c_str(), pAddrBuf);
}

PCSTR WSAAPI inet_ntop(INT Family, const VOID* pAddr, PSTR pStringBuf, size_t StringBufSize) {
  if (Family != AF_INET && Family != AF_INET6) {
    SetLastError(WSAEAFNOSUPPORT);
    return nullptr;
  }
  if (pAddr == nullptr || pStringBuf == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::string text;
  if (Family == AF_INET) {
    const auto* b = static_cast<const unsigned char*>(pAddr);
    char dotted[INET_ADDRSTRLEN];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    text = dotted;
  } else {
    Ipv6Address address;
    std::memcpy(address.data(), pAddr, address.size());
    text = FormatIpv6Address(address);
  }
  if (text.size() + 1 > StringBufSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::memcpy(pStringBuf, text.c_str(), text.size() + 1);
  return pStringBuf;
}

int WSAAPI gethostname(char* name, int namelen) {
  if (!Started()) return Fail(WSANOTINITIALISED);
  if (name == nullptr || namelen <= 0) return Fail(WSAEFAULT);
  const std::string host = HostName();
  // A name that does not fit with its terminator is an error and is not cut short.
  if (host.size() + 1 > static_cast<std::size_t>(namelen)) return Fail(WSAEFAULT);
  std::memcpy(name, host.c_str(), host.size() + 1);
  return 0;
}

struct hostent* WSAAPI gethostbyname(const char* name) {
  if (!Started()) {
    SetLastError(WSANOTINITIALISED);
    return nullptr;
  }
  // A null name asks for this machine. The text is copied before the thread's entry is
  // overwritten, so the h_name of an earlier answer may be passed in.
  const std::string wanted = name != nullptr ? name : HostName();
  std::uint32_t ipv4 = 0;
  if (const int e = ResolveHostName(wanted, &ipv4)) {
    SetLastError(static_cast<DWORD>(e));
    return nullptr;
  }
  thread_local HostEntry storage;
  HostEntry& h = storage;
  std::snprintf(h.name, sizeof h.name, "%s", wanted.c_str());
  const std::uint32_t network = NetLong(ipv4);
  std::memcpy(h.address, &network, 4);
  // The list holds one address and ends with null, as callers that walk h_addr_list expect.
  h.addresses[0] = h.address;
  h.addresses[1] = nullptr;
  h.aliases[0] = nullptr;
  h.entry.h_name = h.name;
  h.entry.h_aliases = h.aliases;
  h.entry.h_addrtype = AF_INET;
  h.entry.h_length = 4;
  h.entry.h_addr_list = h.addresses;
  return &h.entry;
}

int WSAAPI getaddrinfo(const char* pNodeName, const char* pServiceName, const ADDRINFOA* pHints,
                       PADDRINFOA* ppResult) {
  // Each outcome is both returned and stored as the last error, so the two agree.
  auto answer = [](int code) {
    SetLastError(static_cast<DWORD>(code));
    return code;
  };
  if (ppResult == nullptr) return answer(WSAEINVAL);
  *ppResult = nullptr;
  if (!Started()) return answer(WSANOTINITIALISED);
  if (pNodeName == nullptr && pServiceName == nullptr) return answer(EAI_NONAME);
  // Missing hints count as no flags, any family, any type and any protocol.
  const int flags = pHints != nullptr ? pHints->ai_flags : 0;
  const int family = pHints != nullptr ? pHints->ai_family : AF_UNSPEC;
  const int socktype = pHints != nullptr ? pHints->ai_socktype : 0;
  const int protocol = pHints != nullptr ? pHints->ai_protocol : 0;
  if (family != AF_UNSPEC && family != AF_INET && family != AF_INET6) return answer(EAI_FAMILY);
  if (socktype != 0 && socktype != SOCK_STREAM && socktype != SOCK_DGRAM) return answer(EAI_SOCKTYPE);
  std::uint16_t port = 0;
  if (pServiceName != nullptr) {
    char* end = nullptr;
    const unsigned long value = std::strtoul(pServiceName, &end, 10);
    // Service names would need the services database; only numbers are known.
    if (*pServiceName == '\0' || *end != '\0' || value > 65535) return answer(EAI_SERVICE);
    port = static_cast<std::uint16_t>(value);
  }
  // Which family the answer has, and its address. An IPv6 literal answers
  // IPv6; the names the layer knows carry IPv4 addresses, so a request for
  // IPv6 alone finds only "localhost" (::1) among them.
  int answerFamily = family == AF_INET6 ? AF_INET6 : AF_INET;
  // These defaults are the answer when only a service is given: the any-address for a socket that
  // will listen, loopback for one that will connect.
  std::uint32_t ipv4 = (flags & AI_PASSIVE) ? 0 : 0x7F000001;
  Ipv6Address ipv6 = (flags & AI_PASSIVE) ? Ipv6Address{} : Ipv6Loopback();
  if (pNodeName != nullptr) {
    // Tried first whatever family was asked for, so that an IPv6 literal is recognised, and
    // refused if the caller wants IPv4 only.
    if (const std::optional<Ipv6Address> literal = ParseIpv6Address(pNodeName)) {
      if (family == AF_INET) return answer(EAI_NONAME);
      answerFamily = AF_INET6;
      ipv6 = *literal;
    } else if (family == AF_INET6) {
      if ((flags & AI_NUMERICHOST) || lstrcmpiA(pNodeName, "localhost") != 0) return answer(EAI_NONAME);
      ipv6 = Ipv6Loopback();
    } else if (flags & AI_NUMERICHOST) {
      // Takes the looser inet_addr forms, so "127.1" passes as numeric.
      const std::optional<std::uint32_t> numeric = ParseInetAddress(pNodeName);
      if (!numeric) return answer(EAI_NONAME);
      ipv4 = *numeric;
    } else if (ResolveHostName(pNodeName, &ipv4) != 0) {
      return answer(EAI_NONAME);
    }
  }
  // Does not throw: this is a C interface, so running out of memory must come back as EAI_MEMORY.
  auto* result = new (std::nothrow) AddressResult;
  if (result == nullptr) return answer(EAI_MEMORY);
  // Every byte of the answer is set: a caller copies the whole address (its
  // flow and scope fields, the IPv4 form's padding) into what it keeps.
  if (answerFamily == AF_INET6) {
    result->address.v6 = sockaddr_in6{};
    result->address.v6.sin6_family = AF_INET6;
    result->address.v6.sin6_port = NetShort(port);
    std::memcpy(result->address.v6.sin6_addr.s6_addr, ipv6.data(), ipv6.size());
    result->info.ai_addrlen = sizeof(sockaddr_in6);
  } else {
    result->address.v4 = sockaddr_in{};
    result->address.v4.sin_family = AF_INET;
    result->address.v4.sin_port = NetShort(port);
    result->address.v4.sin_addr.s_addr = NetLong(ipv4);
    result->info.ai_addrlen = sizeof(sockaddr_in);
  }
  result->info.ai_family = answerFamily;
  result->info.ai_socktype = socktype;
  result->info.ai_protocol = protocol;
  // Points into the same block, so address and entry are freed together. ai_next stays null, since
  // the answer is a single entry.
  result->info.ai_addr = reinterpret_cast<sockaddr*>(&result->address);
  if ((flags & AI_CANONNAME) && pNodeName != nullptr) {
    // Repeats the name as the caller gave it, cut to 255 characters if longer.
    std::snprintf(result->canonical, sizeof result->canonical, "%s", pNodeName);
    result->info.ai_canonname = result->canonical;
  }
  *ppResult = &result->info;
  SetLastError(0);
  return 0;
}

void WSAAPI freeaddrinfo(PADDRINFOA pAddrInfo) {
  while (pAddrInfo != nullptr) {
    // Read before the delete, because the link lies in the block being freed. A null list does
    // nothing.
    PADDRINFOA next = pAddrInfo->ai_next;
    // Every entry is the first member of the block getaddrinfo made for it.
    delete reinterpret_cast<AddressResult*>(pAddrInfo);
    pAddrInfo = next;
  }
}

}  // extern "C"

namespace platform::sockets {

// Returns the error itself and does not set the last error, unlike the Windows calls above. It
// needs a started library too, because it goes through Find.
int StreamProgressOf(std::uintptr_t socket, StreamProgress* progress) {
  std::shared_ptr<Socket> object;
  if (const int e = Find(static_cast<SOCKET>(socket), &object)) return e;
  return object->Progress(progress);
}

}  // namespace platform::sockets

namespace platform::testing {

// The number of start-ups not yet matched by a clean-up; 0 means the library is not started.
int SocketsStartupCount() {
  auto& s = platform::sockets::Startup();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.count;
}

}  // namespace platform::testing
