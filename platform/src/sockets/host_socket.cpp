// Sockets of the Internet families (IPv4 and IPv6) over the host's BSD sockets. Every host socket
// is non-blocking underneath; blocking calls wait here on the layer's clock,
// which is how receive time-outs and Windows' non-blocking connect (always
// WSAEWOULDBLOCK, the outcome reported by select) are made. Destinations go
// through the loopback policy first, ports through the remap.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstddef>
#include <climits>
#include <cstring>
#include <mutex>

#include "sockets.h"

namespace platform::sockets {
namespace {

int FromErrno(int e) {
  switch (e) {
    case EINTR:
      return kWsaEIntr;
    case EACCES:
    case EPERM:
      return kWsaEAcces;
    case EFAULT:
      return kWsaEFault;
    case EMFILE:
    case ENFILE:
      return kWsaEMFile;
    case EAGAIN:
    case EINPROGRESS:
      return kWsaEWouldBlock;
    case EALREADY:
      return kWsaEAlready;
    case EBADF:
    case ENOTSOCK:
      return kWsaENotSock;
    case EDESTADDRREQ:
      return kWsaEDestAddrReq;
    case EMSGSIZE:
      return kWsaEMsgSize;
    case EPROTOTYPE:
      return kWsaEProtoType;
    case ENOPROTOOPT:
      return kWsaENoProtoOpt;
    case EPROTONOSUPPORT:
      return kWsaEProtoNoSupport;
    case ESOCKTNOSUPPORT:
      return kWsaESocktNoSupport;
    case EOPNOTSUPP:
      return kWsaEOpNotSupp;
    case EAFNOSUPPORT:
      return kWsaEAfNoSupport;
    case EADDRINUSE:
      return kWsaEAddrInUse;
    case EADDRNOTAVAIL:
      return kWsaEAddrNotAvail;
    case ENETDOWN:
      return kWsaENetDown;
    case ENETUNREACH:
      return kWsaENetUnreach;
    case ENETRESET:
      return kWsaENetReset;
    case ECONNABORTED:
      return kWsaEConnAborted;
    case ECONNRESET:
    case EPIPE:
      return kWsaEConnReset;
    case ENOBUFS:
    case ENOMEM:
      return kWsaENoBufs;
    case EISCONN:
      return kWsaEIsConn;
    case ENOTCONN:
      return kWsaENotConn;
    case ESHUTDOWN:
      return kWsaEShutdown;
    case ETIMEDOUT:
      return kWsaETimedOut;
    case ECONNREFUSED:
      return kWsaEConnRefused;
    case EHOSTUNREACH:
      return kWsaEHostUnreach;
    default:
      return kWsaEInval;
  }
}

// A host socket address of the endpoint's family, with `port` in place of its own.
struct HostAddress {
  sockaddr_storage storage{};
  socklen_t length = 0;
  const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

HostAddress ToHost(const Endpoint& e, std::uint32_t ipv4, std::uint16_t port) {
  HostAddress a;
  if (e.family == kAfInet6) {
    auto* sa = reinterpret_cast<sockaddr_in6*>(&a.storage);
    sa->sin6_family = AF_INET6;
    std::memcpy(&sa->sin6_addr, e.ipv6.data(), e.ipv6.size());
    sa->sin6_port = htons(port);
    a.length = sizeof(sockaddr_in6);
  } else {
    auto* sa = reinterpret_cast<sockaddr_in*>(&a.storage);
    sa->sin_family = AF_INET;
    sa->sin_addr.s_addr = htonl(ipv4);
    sa->sin_port = htons(port);
    a.length = sizeof(sockaddr_in);
  }
  return a;
}

Endpoint FromHost(const sockaddr_storage& storage) {
  Endpoint e;
  if (storage.ss_family == AF_INET6) {
    const auto* sa = reinterpret_cast<const sockaddr_in6*>(&storage);
    e.family = kAfInet6;
    std::memcpy(e.ipv6.data(), &sa->sin6_addr, e.ipv6.size());
    e.port = ProductPort(ntohs(sa->sin6_port));
    return e;
  }
  const auto* sa = reinterpret_cast<const sockaddr_in*>(&storage);
  e.family = kAfInet;
  e.ipv4 = ntohl(sa->sin_addr.s_addr);
  e.port = ProductPort(ntohs(sa->sin_port));
  return e;
}

// Whether a destination may be used; the error to answer when not.
// The kernel's TCP_INFO goes on past the C library's struct: the two pacing
// rates, then the bytes the peer acknowledged (kernels since 4.1 fill it),
// and further on the peer's advertised window (since 5.4) and this side's
// own (since 6.2). The kernel fills as much as it has and says how much.
struct TcpInfoWithAcked {
  ::tcp_info base;
  std::uint64_t pacingRate;
  std::uint64_t maxPacingRate;
  std::uint64_t bytesAcked;
  std::uint64_t bytesReceived;
  std::uint32_t segmentsOut;
  std::uint32_t segmentsIn;
  std::uint32_t notSentBytes;
  std::uint32_t minRtt;
  std::uint32_t dataSegmentsIn;
  std::uint32_t dataSegmentsOut;
  std::uint64_t deliveryRate;
  std::uint64_t busyTime;
  std::uint64_t receiveWindowLimited;
  std::uint64_t sendBufferLimited;
  std::uint32_t delivered;
  std::uint32_t deliveredCe;
  std::uint64_t bytesSent;
  std::uint64_t bytesRetransmitted;
  std::uint32_t dsackDups;
  std::uint32_t reorderSeen;
  std::uint32_t receiveOutOfOrder;
  std::uint32_t sendWindow;
  std::uint32_t receiveWindow;
};
static_assert(offsetof(TcpInfoWithAcked, bytesAcked) == 120, "the kernel's tcpi_bytes_acked");
static_assert(offsetof(TcpInfoWithAcked, minRtt) == 148, "the kernel's tcpi_min_rtt");
static_assert(offsetof(TcpInfoWithAcked, bytesSent) == 200, "the kernel's tcpi_bytes_sent");
static_assert(offsetof(TcpInfoWithAcked, sendWindow) == 228, "the kernel's tcpi_snd_wnd");
static_assert(offsetof(TcpInfoWithAcked, receiveWindow) == 232, "the kernel's tcpi_rcv_wnd");

// Whether the kernel filled `field` (of `size` bytes at `offset`) in a
// TCP_INFO answer of `length` bytes.
constexpr bool Filled(socklen_t length, std::size_t offset, std::size_t size) {
  return static_cast<std::size_t>(length) >= offset + size;
}

// The Windows TCPSTATE value of a Linux TCP state.
int WindowsTcpState(unsigned linuxState) {
  switch (linuxState) {
    case TCP_ESTABLISHED: return 4;
    case TCP_SYN_SENT: return 2;
    case TCP_SYN_RECV: return 3;
    case TCP_FIN_WAIT1: return 5;
    case TCP_FIN_WAIT2: return 6;
    case TCP_TIME_WAIT: return 10;
    case TCP_CLOSE_WAIT: return 7;
    case TCP_LAST_ACK: return 9;
    case TCP_LISTEN: return 1;
    case TCP_CLOSING: return 8;
    default: return 0;  // TCP_CLOSE
  }
}

int CheckDestination(const Endpoint& to, bool broadcastAllowed, std::uint32_t* hostIpv4) {
  if (to.family == kAfInet6) return Ipv6LoopbackDestination(to.ipv6) ? 0 : kWsaENetUnreach;
  const std::optional<std::uint32_t> host = LoopbackDestination(to.ipv4);
  if (!host) return kWsaENetUnreach;
  if (IsLimitedBroadcast(to.ipv4) && !broadcastAllowed) return kWsaEAcces;
  *hostIpv4 = *host;
  return 0;
}

class HostSocket final : public Socket {
 public:
  HostSocket(int fd, int family, int type) : fd_(fd), family_(family), type_(type) {}
  ~HostSocket() override { ::close(fd_); }

  int Type() const override { return type_; }
  int Family() const override { return family_; }

  int Bind(const Endpoint& local) override {
    if (local.family != family_) return kWsaEAfNoSupport;
    const HostAddress a = ToHost(local, local.ipv4, HostPort(local.port));
    if (::bind(fd_, a.Get(), a.length) != 0) return FromErrno(errno);
    return 0;
  }

  int Listen(int backlog) override {
    if (type_ != kSockStream) return kWsaEOpNotSupp;
    if (::listen(fd_, std::clamp(backlog, 1, 4096)) != 0) return FromErrno(errno);
    return 0;
  }

  int Accept(std::shared_ptr<Socket>* accepted, Endpoint* peer) override {
    if (type_ != kSockStream) return kWsaEOpNotSupp;
    for (;;) {
      sockaddr_storage sa{};
      socklen_t len = sizeof sa;
      const int fd = ::accept4(fd_, reinterpret_cast<sockaddr*>(&sa), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd >= 0) {
        auto s = std::make_shared<HostSocket>(fd, family_, kSockStream);
        s->nonBlocking = nonBlocking.load();
        s->MarkConnected();
        // The connection's own SYN was acknowledged before accept: only a
        // connecting side counts it among the bytes acknowledged.
        s->ackedBeforeData_ = 0;
        *accepted = s;
        if (peer != nullptr) *peer = FromHost(sa);
        return 0;
      }
      if (errno != EAGAIN) return FromErrno(errno);
      if (nonBlocking) return kWsaEWouldBlock;
      if (const int e = Wait(POLLIN, kInfinite)) return e;
    }
  }

  int Connect(const Endpoint& peer) override {
    if (peer.family != family_) return kWsaEAfNoSupport;
    std::uint32_t to = 0;
    if (const int e = CheckDestination(peer, broadcast_, &to)) return e;
    if (type_ == kSockStream && connectPending_) {
      Evaluate(PollNow(POLLOUT));
      if (connectPending_) return kWsaEAlready;
    }
    if (type_ == kSockStream && connected_) return kWsaEIsConn;
    const HostAddress a = ToHost(peer, to, HostPort(peer.port));
    const int r = ::connect(fd_, a.Get(), a.length);
    const int e = r == 0 ? 0 : errno;
    if (type_ != kSockStream) return e == 0 ? 0 : FromErrno(e);
    connectFailed_ = false;
    if (nonBlocking) {
      // Windows never finishes a stream connect at once: the outcome, even one
      // the host knew straight away, is for select and SO_ERROR.
      if (e != 0 && e != EINPROGRESS && e != ECONNREFUSED && e != ETIMEDOUT && e != EHOSTUNREACH &&
          e != ENETUNREACH)
        return FromErrno(e);
      connectPending_ = true;
      earlyOutcome_ = e == EINPROGRESS ? std::optional<int>() : std::optional<int>(e == 0 ? 0 : FromErrno(e));
      return kWsaEWouldBlock;
    }
    if (e == 0) {
      MarkConnected();
      return 0;
    }
    if (e != EINPROGRESS) return FromErrno(e);
    if (const int w = Wait(POLLOUT, kInfinite)) return w;
    const int outcome = HostError();
    if (outcome == 0) MarkConnected();
    return outcome;
  }

  int Shutdown(int how) override {
    static const int kHow[] = {SHUT_RD, SHUT_WR, SHUT_RDWR};
    if (how < 0 || how > 2) return kWsaEInval;
    if (::shutdown(fd_, kHow[how]) != 0) return FromErrno(errno);
    return 0;
  }

  int Send(const void* data, std::size_t size, const Endpoint* to, std::size_t* sent) override {
    HostAddress a;
    const sockaddr* target = nullptr;
    if (to != nullptr && type_ == kSockDgram) {
      if (to->family != family_) return kWsaEAfNoSupport;
      std::uint32_t host = 0;
      if (const int e = CheckDestination(*to, broadcast_, &host)) return e;
      a = ToHost(*to, host, HostPort(to->port));
      target = a.Get();
    }
    for (;;) {
      const ssize_t n = ::sendto(fd_, data, size, MSG_NOSIGNAL, target, a.length);
      if (n >= 0) {
        if (type_ == kSockStream) sentTotal_ += static_cast<std::uint64_t>(n);
        *sent = static_cast<std::size_t>(n);
        return 0;
      }
      if (errno == EDESTADDRREQ) return type_ == kSockStream ? kWsaENotConn : kWsaEDestAddrReq;
      // The host reports a stream that never connected as a broken pipe.
      if (errno == EPIPE && type_ == kSockStream && !connected_ && !connectPending_) return kWsaENotConn;
      if (errno == ENOTCONN || errno != EAGAIN) return FromErrno(errno);
      if (nonBlocking) return kWsaEWouldBlock;
      const std::uint32_t limit = sendTimeoutMs;
      if (const int e = Wait(POLLOUT, limit == 0 ? kInfinite : limit)) return e;
    }
  }

  int Receive(void* buffer, std::size_t size, bool peek, std::size_t* received, Endpoint* from) override {
    const bool datagram = type_ == kSockDgram;
    const int flags = (peek ? MSG_PEEK : 0) | (datagram ? MSG_TRUNC : 0);
    for (;;) {
      sockaddr_storage sa{};
      socklen_t len = sizeof sa;
      const ssize_t n = ::recvfrom(fd_, buffer, size, flags, reinterpret_cast<sockaddr*>(&sa), &len);
      if (n >= 0) {
        if (from != nullptr) *from = FromHost(sa);
        if (datagram && static_cast<std::size_t>(n) > size) {
          *received = size;
          return kWsaEMsgSize;
        }
        *received = static_cast<std::size_t>(n);
        return 0;
      }
      // A connected datagram socket learns of an unreachable peer this way;
      // Windows reports it as a reset.
      if (errno == ECONNREFUSED && datagram) return kWsaEConnReset;
      if (errno != EAGAIN) return FromErrno(errno);
      if (nonBlocking) return kWsaEWouldBlock;
      const std::uint32_t limit = receiveTimeoutMs;
      if (const int e = Wait(POLLIN, limit == 0 ? kInfinite : limit)) return e;
    }
  }

  int LocalName(Endpoint* local) override {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FromErrno(errno);
    const Endpoint e = FromHost(sa);
    // Windows refuses the name of a socket that was never bound.
    if (e.port == 0 && e.ipv4 == 0 && e.ipv6 == Ipv6Address{}) return kWsaEInval;
    *local = e;
    return 0;
  }

  int PeerName(Endpoint* peer) override {
    sockaddr_storage sa{};
    socklen_t len = sizeof sa;
    if (::getpeername(fd_, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return FromErrno(errno);
    *peer = FromHost(sa);
    return 0;
  }

  int SetIntOption(int level, int name, int value) override {
    int hostLevel = 0, hostName = 0;
    if (!HostOption(level, name, &hostLevel, &hostName)) return kWsaENoProtoOpt;
    if (hostName == SO_BROADCAST || hostName == SO_REUSEADDR || hostName == SO_KEEPALIVE ||
        hostName == TCP_NODELAY)
      value = value != 0 ? 1 : 0;
    if (::setsockopt(fd_, hostLevel, hostName, &value, sizeof value) != 0) return FromErrno(errno);
    if (hostName == SO_BROADCAST) broadcast_ = value != 0;
    return 0;
  }

  int GetIntOption(int level, int name, int* value) override {
    if (level == kSolSocket && name == kSoType) {
      *value = type_;
      return 0;
    }
    if (level == kSolSocket && name == kSoError) {
      if (connectFailed_ && pendingError_ != 0) {
        *value = pendingError_;
        pendingError_ = 0;
        return 0;
      }
      *value = HostError();
      return 0;
    }
    int hostLevel = 0, hostName = 0;
    if (!HostOption(level, name, &hostLevel, &hostName)) return kWsaENoProtoOpt;
    int v = 0;
    socklen_t len = sizeof v;
    if (::getsockopt(fd_, hostLevel, hostName, &v, &len) != 0) return FromErrno(errno);
    *value = v;
    return 0;
  }

  int SetLinger(bool on, int seconds) override {
    const ::linger l{on ? 1 : 0, seconds};
    if (::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, sizeof l) != 0) return FromErrno(errno);
    return 0;
  }

  int GetLinger(bool* on, int* seconds) override {
    ::linger l{};
    socklen_t len = sizeof l;
    if (::getsockopt(fd_, SOL_SOCKET, SO_LINGER, &l, &len) != 0) return FromErrno(errno);
    *on = l.l_onoff != 0;
    *seconds = l.l_linger;
    return 0;
  }

  int BytesReadable(std::uint32_t* count) override {
    int n = 0;
    if (::ioctl(fd_, FIONREAD, &n) != 0) return FromErrno(errno);
    *count = static_cast<std::uint32_t>(std::max(n, 0));
    return 0;
  }

  int Progress(StreamProgress* progress) override {
    // The host's own count of bytes the peer acknowledged outlives the
    // connection, also a reset one: the write queue is thrown away, the count
    // stays what it was when the reset came. It includes the SYN on a
    // connecting side and a FIN once acknowledged, which are not data.
    *progress = StreamProgress{};
    TcpInfoWithAcked info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return FromErrno(errno);
    const std::uint64_t sent = sentTotal_.load();
    progress->roundTripUs = info.base.tcpi_rtt;
    const bool counted = Filled(length, offsetof(TcpInfoWithAcked, bytesAcked), sizeof info.bytesAcked);
    if (counted) {
      progress->acknowledged = std::min(DataAcknowledged(info), sent);
    } else if (info.base.tcpi_state != TCP_CLOSE) {
      // An older host: what was sent less what waits in the send queue (a
      // FIN sent takes one place there).
      int queued = 0;
      if (::ioctl(fd_, SIOCOUTQ, &queued) != 0) return FromErrno(errno);
      const std::uint64_t waiting = static_cast<std::uint64_t>(std::max(queued, 0));
      progress->acknowledged = sent > waiting ? sent - waiting : 0;
    }
    if (info.base.tcpi_state != TCP_CLOSE) return 0;
    // A connection that has ended: in order (both sides closed, every byte
    // and the FIN acknowledged), or reset. The reset's error is read once:
    // after a receive or a wait took it, the connection reads like an
    // orderly end, and the peer's count tells the two apart (an orderly end
    // acknowledged every byte and the FIN).
    int pending = 0;
    socklen_t size = sizeof pending;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &pending, &size) == 0 && pending != 0) return FromErrno(pending);
    if (connected_ && counted && info.bytesAcked < ackedBeforeData_ + sent + 1) return kWsaEConnReset;
    return 0;
  }

  int Info(StreamInfo* out) override {
    *out = StreamInfo{};
    if (type_ != kSockStream) return kWsaEOpNotSupp;
    TcpInfoWithAcked info{};
    socklen_t length = sizeof info;
    if (::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &length) != 0) return FromErrno(errno);
    out->state = WindowsTcpState(info.base.tcpi_state);
    out->mss = info.base.tcpi_snd_mss;
    const std::int64_t since = connectedAtMs_.load();
    if (since >= 0) out->connectionMs = static_cast<std::uint64_t>(std::max<std::int64_t>(SteadyMs() - since, 0));
    out->timestamps = (info.base.tcpi_options & TCPI_OPT_TIMESTAMPS) != 0;
    out->roundTripUs = info.base.tcpi_rtt;
    out->congestionWindow = info.base.tcpi_snd_cwnd * info.base.tcpi_snd_mss;
    int buffer = 0;
    socklen_t size = sizeof buffer;
    if (::getsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, &size) == 0) out->receiveBuffer = static_cast<std::uint32_t>(buffer);
    if (Filled(length, offsetof(TcpInfoWithAcked, bytesAcked), sizeof info.bytesAcked)) {
      const std::uint64_t sent = sentTotal_.load();
      const std::uint64_t acked = std::min(DataAcknowledged(info), sent);
      out->bytesInFlight = static_cast<std::uint32_t>(std::min<std::uint64_t>(sent - acked, UINT32_MAX));
      out->bytesIn = info.bytesReceived;
    }
    if (Filled(length, offsetof(TcpInfoWithAcked, minRtt), sizeof info.minRtt)) out->minRoundTripUs = info.minRtt;
    if (Filled(length, offsetof(TcpInfoWithAcked, bytesRetransmitted), sizeof info.bytesRetransmitted)) {
      out->bytesOut = info.bytesSent;
      out->bytesRetransmitted = static_cast<std::uint32_t>(std::min<std::uint64_t>(info.bytesRetransmitted, UINT32_MAX));
    }
    if (Filled(length, offsetof(TcpInfoWithAcked, sendWindow), sizeof info.sendWindow)) out->sendWindow = info.sendWindow;
    if (Filled(length, offsetof(TcpInfoWithAcked, receiveWindow), sizeof info.receiveWindow))
      out->receiveWindow = info.receiveWindow;
    return 0;
  }

  int PollDescriptor() const override { return fd_; }

  short PollEvents(unsigned wanted) const override {
    short events = 0;
    if (wanted & kReadable) events |= POLLIN;
    if ((wanted & kWritable) || connectPending_) events |= POLLOUT;
    if (wanted & kException) events |= POLLPRI;
    return events;
  }

  unsigned Evaluate(short revents) override {
    if (connectPending_) {
      std::optional<int> outcome = earlyOutcome_;
      if (!outcome && (revents & (POLLOUT | POLLERR | POLLHUP))) outcome = HostError();
      if (!outcome) return 0;
      connectPending_ = false;
      earlyOutcome_.reset();
      if (*outcome != 0) {
        connectFailed_ = true;
        pendingError_ = *outcome;
        return kException;
      }
      MarkConnected();
    }
    if (connectFailed_) return kException;
    unsigned ready = 0;
    if (revents & (POLLIN | POLLHUP | POLLERR)) ready |= kReadable;
    if (revents & POLLOUT) ready |= kWritable;
    if (revents & POLLPRI) ready |= kException;
    return ready;
  }

 private:
  // The host's level and name of an integer option; false for one the layer
  // does not offer.
  bool HostOption(int level, int name, int* hostLevel, int* hostName) const {
    *hostLevel = SOL_SOCKET;
    if (level == kIpprotoTcp && name == kTcpNoDelay && type_ == kSockStream) {
      *hostLevel = IPPROTO_TCP;
      *hostName = TCP_NODELAY;
      return true;
    }
    if (level != kSolSocket) return false;
    switch (name) {
      case kSoBroadcast:
        *hostName = SO_BROADCAST;
        return true;
      case kSoReuseAddr:
        *hostName = SO_REUSEADDR;
        return true;
      case kSoKeepAlive:
        *hostName = SO_KEEPALIVE;
        return true;
      case kSoSndBuf:
        *hostName = SO_SNDBUF;
        return true;
      case kSoRcvBuf:
        *hostName = SO_RCVBUF;
        return true;
      default:
        return false;
    }
  }

  // 0 when the descriptor reported one of events within the time, else the
  // error the blocked call answers.
  int Wait(short events, std::uint32_t timeoutMs) {
    WaitItem item{fd_, events, 0};
    const int r = WaitDescriptors(&item, 1, timeoutMs, &closing);
    if (r < 0) return kWsaEIntr;
    if (r == 0) return kWsaETimedOut;
    return 0;
  }

  short PollNow(short events) {
    WaitItem item{fd_, events, 0};
    return WaitDescriptors(&item, 1, 0) > 0 ? item.revents : 0;
  }

  // The data bytes of the host's acknowledged count: without the connecting
  // side's SYN.
  std::uint64_t DataAcknowledged(const TcpInfoWithAcked& info) const {
    return info.bytesAcked > ackedBeforeData_ ? info.bytesAcked - ackedBeforeData_ : 0;
  }

  static std::int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }

  // The connection is made: from now on its age counts.
  void MarkConnected() {
    connected_ = true;
    connectedAtMs_ = SteadyMs();
  }

  // The socket's pending error as a Windows code (0: none).
  int HostError() {
    int e = 0;
    socklen_t len = sizeof e;
    if (::getsockopt(fd_, SOL_SOCKET, SO_ERROR, &e, &len) != 0) return FromErrno(errno);
    return e == 0 ? 0 : FromErrno(e);
  }

  const int fd_;
  const int family_;
  const int type_;
  bool broadcast_ = false;
  bool connected_ = false;
  bool connectPending_ = false;
  bool connectFailed_ = false;
  std::optional<int> earlyOutcome_;
  int pendingError_ = 0;
  // What the peer's acknowledgement count holds before the first byte of
  // data: the SYN on a connecting side, nothing on an accepted one.
  std::uint64_t ackedBeforeData_ = 1;
  // Every byte the host took for sending (sends and the ending check may run
  // on different threads).
  std::atomic<std::uint64_t> sentTotal_{0};
  // When the connection was made (steady milliseconds); -1 before.
  std::atomic<std::int64_t> connectedAtMs_{-1};
};

}  // namespace

int CreateHostSocket(int family, int type, int protocol, std::shared_ptr<Socket>* out) {
  if (family != kAfInet && family != kAfInet6) return kWsaEAfNoSupport;
  int hostType = 0;
  if (type == kSockStream) {
    if (protocol != 0 && protocol != 6) return kWsaEProtoNoSupport;
    hostType = SOCK_STREAM;
  } else if (type == kSockDgram) {
    if (protocol != 0 && protocol != 17) return kWsaEProtoNoSupport;
    hostType = SOCK_DGRAM;
  } else {
    return kWsaESocktNoSupport;
  }
  const int fd = ::socket(family == kAfInet6 ? AF_INET6 : AF_INET, hostType | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return FromErrno(errno);
  if (family == kAfInet6) {
    // Windows makes IPv6 sockets IPv6-only: no IPv4 peer reaches them through
    // a mapped address, so the loopback rule of each family holds alone.
    const int on = 1;
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) {
      const int e = errno;
      ::close(fd);
      return FromErrno(e);
    }
  }
  *out = std::make_shared<HostSocket>(fd, family, type);
  return 0;
}

}  // namespace platform::sockets
