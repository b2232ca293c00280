// The inside of the layer's Windows Sockets. The Windows calls (winsock_api.cpp)
// work on Socket objects named by SOCKET handles; two kinds exist: sockets over
// the host's BSD sockets (bsd_socket.cpp) and sockets of the simulated IPX
// network (ipx_network.cpp). This header sees neither the Windows nor the BSD
// socket headers, so both sides can include it: addresses travel as Endpoint,
// options and errors as the Windows numbers.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "../kernel_objects.h"

namespace platform::sockets {

// Windows values used on both sides.
constexpr int kAfInet = 2;
constexpr int kAfIpx = 6;
constexpr int kAfInet6 = 23;
constexpr int kSockStream = 1;
constexpr int kSockDgram = 2;
constexpr int kSolSocket = 0xffff;
constexpr int kIpprotoTcp = 6;
constexpr int kSoReuseAddr = 0x0004;
constexpr int kSoKeepAlive = 0x0008;
constexpr int kSoBroadcast = 0x0020;
constexpr int kSoLinger = 0x0080;
constexpr int kSoSndBuf = 0x1001;
constexpr int kSoRcvBuf = 0x1002;
constexpr int kSoError = 0x1007;
constexpr int kSoType = 0x1008;
constexpr int kTcpNoDelay = 0x0001;

constexpr int kWsaEIntr = 10004;
constexpr int kWsaEAcces = 10013;
constexpr int kWsaEFault = 10014;
constexpr int kWsaEInval = 10022;
constexpr int kWsaEMFile = 10024;
constexpr int kWsaEWouldBlock = 10035;
constexpr int kWsaEInProgress = 10036;
constexpr int kWsaEAlready = 10037;
constexpr int kWsaENotSock = 10038;
constexpr int kWsaEDestAddrReq = 10039;
constexpr int kWsaEMsgSize = 10040;
constexpr int kWsaEProtoType = 10041;
constexpr int kWsaENoProtoOpt = 10042;
constexpr int kWsaEProtoNoSupport = 10043;
constexpr int kWsaESocktNoSupport = 10044;
constexpr int kWsaEOpNotSupp = 10045;
constexpr int kWsaEAfNoSupport = 10047;
constexpr int kWsaEAddrInUse = 10048;
constexpr int kWsaEAddrNotAvail = 10049;
constexpr int kWsaENetDown = 10050;
constexpr int kWsaENetUnreach = 10051;
constexpr int kWsaENetReset = 10052;
constexpr int kWsaEConnAborted = 10053;
constexpr int kWsaEConnReset = 10054;
constexpr int kWsaENoBufs = 10055;
constexpr int kWsaEIsConn = 10056;
constexpr int kWsaENotConn = 10057;
constexpr int kWsaEShutdown = 10058;
constexpr int kWsaETimedOut = 10060;
constexpr int kWsaEConnRefused = 10061;
constexpr int kWsaEHostUnreach = 10065;
constexpr int kWsaHostNotFound = 11001;

constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

using Ipv6Address = std::array<std::uint8_t, 16>;  // network order, as written

// An IPv4, IPv6 or IPX address with its port or socket number, in host order.
struct Endpoint {
  int family = kAfInet;
  std::uint32_t ipv4 = 0;  // host order: 127.0.0.1 is 0x7F000001
  std::uint16_t port = 0;  // the port, or the IPX socket number
  std::array<std::uint8_t, 4> network{};
  std::array<std::uint8_t, 6> node{};
  Ipv6Address ipv6{};  // AF_INET6: ::1 ends in one 1 byte
};

// What a stream connection's own counters say of the data sent on it.
struct StreamProgress {
  // Bytes of data the peer's system acknowledged (its SYN and FIN aside).
  // The count stays what it was when the connection ended: after a reset,
  // what the peer had acknowledged when the reset came.
  std::uint64_t acknowledged = 0;
  // The connection's smoothed round-trip time in microseconds; 0 while none
  // was measured (and on sockets that have none).
  std::uint32_t roundTripUs = 0;
};

// What the host's TCP keeps of a stream connection, in the terms of Windows'
// TCP_INFO_v0 (WSAIoctl SIO_TCP_INFO): the state is a TCPSTATE value, sizes
// and counts in bytes. Counts the host does not keep stay 0.
struct StreamInfo {
  int state = 0;  // TCPSTATE: 0 closed ... 4 established ... 10 time-wait
  std::uint32_t mss = 0;
  std::uint64_t connectionMs = 0;  // since the connection was made
  bool timestamps = false;
  std::uint32_t roundTripUs = 0;
  std::uint32_t minRoundTripUs = 0;
  std::uint32_t bytesInFlight = 0;  // sent, not yet acknowledged
  std::uint32_t congestionWindow = 0;
  // The receive window the peer advertised last (scaled, in bytes): the room
  // its system says it has for more data.
  std::uint32_t sendWindow = 0;
  std::uint32_t receiveWindow = 0;  // the window this side advertises
  std::uint32_t receiveBuffer = 0;
  std::uint64_t bytesOut = 0;
  std::uint64_t bytesIn = 0;
  std::uint32_t bytesRetransmitted = 0;
};

// What select asks of a socket and what it answers.
enum Readiness : unsigned { kReadable = 1, kWritable = 2, kException = 4 };

// One socket. Operations answer 0 or a Windows Sockets error code. Blocking
// operations wait on the layer's clock; a non-blocking socket answers
// WSAEWOULDBLOCK instead of waiting.
class Socket : public KernelObject {
 public:
  const char* Kind() const override { return "socket"; }

  virtual int Type() const = 0;
  virtual int Family() const = 0;

  virtual int Bind(const Endpoint& local) = 0;
  virtual int Listen(int backlog) = 0;
  virtual int Accept(std::shared_ptr<Socket>* accepted, Endpoint* peer) = 0;
  virtual int Connect(const Endpoint& peer) = 0;
  virtual int Shutdown(int how) = 0;
  // to null: the connected peer.
  virtual int Send(const void* data, std::size_t size, const Endpoint* to, std::size_t* sent) = 0;
  // A datagram larger than size fills the buffer, is dropped, and answers
  // WSAEMSGSIZE with *received = size. from may be null.
  virtual int Receive(void* buffer, std::size_t size, bool peek, std::size_t* received, Endpoint* from) = 0;
  virtual int LocalName(Endpoint* local) = 0;
  virtual int PeerName(Endpoint* peer) = 0;
  // Options of level SOL_SOCKET or IPPROTO_TCP that carry one integer.
  virtual int SetIntOption(int level, int name, int value) = 0;
  virtual int GetIntOption(int level, int name, int* value) = 0;
  virtual int SetLinger(bool on, int seconds) = 0;
  virtual int GetLinger(bool* on, int* seconds) = 0;
  virtual int BytesReadable(std::uint32_t* count) = 0;
  // What a stream connection's own counters say of the data sent on it
  // (StreamProgress above). Answers 0, or the error of a connection that was
  // reset (the progress is filled then too); a connection that ended in
  // order answers 0.
  virtual int Progress(StreamProgress* progress) = 0;
  // What the host's TCP keeps of a stream connection (StreamInfo above);
  // WSAEOPNOTSUPP on sockets that have no such thing.
  virtual int Info(StreamInfo* info) = 0;
  // The descriptor poll watches, and what select makes of what it reported.
  virtual int PollDescriptor() const = 0;
  virtual short PollEvents(unsigned wanted) const = 0;
  virtual unsigned Evaluate(short revents) = 0;

  std::atomic<bool> nonBlocking{false};
  std::atomic<std::uint32_t> receiveTimeoutMs{0};  // 0: none
  std::atomic<std::uint32_t> sendTimeoutMs{0};
  // Set by closesocket: calls blocked on the socket give up with WSAEINTR.
  std::atomic<bool> closing{false};
};

// One descriptor of a wait.
struct WaitItem {
  int fd = -1;
  short events = 0;
  short revents = 0;
};

// Waits until one of the descriptors reports one of its events, at most
// timeoutMs of clock time (kInfinite: no limit), or until *abandon turns true.
// Answers how many reported something (their revents are set), 0 after the
// time, -1 when abandoned.
int WaitDescriptors(WaitItem* items, std::size_t count, std::uint32_t timeoutMs,
                    const std::atomic<bool>* abandon = nullptr);

// The progress of the stream named by a SOCKET handle, for the layer's port
// monitor, which has no Windows call that tells it; 0, the reset's error, or
// another error code.
int StreamProgressOf(std::uintptr_t socket, StreamProgress* progress);

// ---- Sockets over the host ----------------------------------------------

// A new socket of the Internet family (kAfInet or kAfInet6); 0 or an error code.
int CreateHostSocket(int family, int type, int protocol, std::shared_ptr<Socket>* out);

// ---- The loopback policy (loopback_policy.cpp) --------------------------

// The address a datagram or connection to `ipv4` really goes to: the address
// itself inside 127.0.0.0/8, 127.255.255.255 for the limited broadcast; null
// for anything else (the refusal is counted).
std::optional<std::uint32_t> LoopbackDestination(std::uint32_t ipv4);
bool IsLimitedBroadcast(std::uint32_t ipv4);
// Whether an IPv6 destination may be used: ::1 only (anything else is counted
// as refused).
bool Ipv6LoopbackDestination(const Ipv6Address& ipv6);
// The IPv6 loopback address ::1.
Ipv6Address Ipv6Loopback();
// The port remap: the port on the host for a port the product names, and back.
std::uint16_t HostPort(std::uint16_t productPort);
std::uint16_t ProductPort(std::uint16_t hostPort);
// The machine's name, and lookups that never leave it: 0 and the address
// (host order), or WSAHOST_NOT_FOUND.
std::string HostName();
int ResolveHostName(const std::string& name, std::uint32_t* ipv4);
// Windows inet_addr's reading of a text: dotted parts in decimal, octal or
// hexadecimal; null when the text is not an address.
std::optional<std::uint32_t> ParseInetAddress(const char* text);
// The strict forms of inet_pton: four decimal parts of at most 255 for IPv4;
// eight groups of up to four hexadecimal digits, one "::" for a run of zero
// groups, and an IPv4 tail in the last 32 bits, for IPv6. Null otherwise.
std::optional<std::uint32_t> ParseDottedQuad(const char* text);
std::optional<Ipv6Address> ParseIpv6Address(const char* text);
// An IPv6 address in its shortest text: lower-case groups, the longest run
// of two or more zero groups as "::", an IPv4 tail for ::ffff:a.b.c.d.
std::string FormatIpv6Address(const Ipv6Address& address);

// ---- The simulated IPX network (ipx_network.cpp) -------------------------

bool SimulatedIpxEnabled();
int CreateIpxSocket(int type, int protocol, std::shared_ptr<Socket>* out);

}  // namespace platform::sockets
