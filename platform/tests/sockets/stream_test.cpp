// Stream sockets as the language monitor uses them: non-blocking connect with
// its outcome reported by select and SO_ERROR, receive time-outs, lingering,
// and sends to a peer that went away.
#include <mstcpip.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../../src/sockets/sockets.h"
#include "socket_test_support.h"

namespace {

using namespace sockets_test;

using Streams = StartedSockets;

SOCKET Listener(u_short* port) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a = Address("127.0.0.1", 0);
  if (bind(s, Generic(a), sizeof a) != 0 || listen(s, SOMAXCONN) != 0) return INVALID_SOCKET;
  *port = PortOf(s);
  return s;
}

// A loopback port that nothing listens on: one the system handed out and
// took back.
u_short ClosedPort() {
  u_short port = 0;
  const SOCKET s = Listener(&port);
  closesocket(s);
  return port;
}

// A blocking connection on loopback: the connecting side and the side its
// listener accepted (the listener is closed again).
void ConnectedPair(SOCKET* connecting, SOCKET* accepted) {
  u_short port = 0;
  const SOCKET listener = Listener(&port);
  *connecting = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in to = Address("127.0.0.1", port);
  ASSERT_EQ(connect(*connecting, Generic(to), sizeof to), 0);
  *accepted = accept(listener, nullptr, nullptr);
  ASSERT_NE(*accepted, INVALID_SOCKET);
  closesocket(listener);
}

// Reads `size` bytes from a blocking socket, failing the test on its end.
void ReadAll(SOCKET s, std::size_t size) {
  std::size_t read = 0;
  char buffer[8192];
  while (read < size) {
    const int n = recv(s, buffer, static_cast<int>(std::min(sizeof buffer, size - read)), 0);
    ASSERT_GT(n, 0);
    read += static_cast<std::size_t>(n);
  }
}

void SetNonBlocking(SOCKET s, bool on) {
  u_long value = on ? 1 : 0;
  ASSERT_EQ(ioctlsocket(s, FIONBIO, &value), 0);
}

// select on one socket in the sets named; answers which of them report it.
unsigned SelectOne(SOCKET s, bool read, bool write, bool except, LONG seconds = 2) {
  fd_set r{}, w{}, e{};
  FD_ZERO(&r);
  FD_ZERO(&w);
  FD_ZERO(&e);
  if (read) FD_SET(s, &r);
  if (write) FD_SET(s, &w);
  if (except) FD_SET(s, &e);
  timeval wait{seconds, 0};
  if (select(0, &r, &w, &e, &wait) == SOCKET_ERROR) return 0x80;
  return (FD_ISSET(s, &r) ? 1u : 0u) | (FD_ISSET(s, &w) ? 2u : 0u) | (FD_ISSET(s, &e) ? 4u : 0u);
}

TEST_F(Streams, NonBlockingConnectToAClosedPortEndsInTheExceptionSet) {
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  SetNonBlocking(s, true);
  sockaddr_in closed = Address("127.0.0.1", ClosedPort());
  EXPECT_EQ(connect(s, Generic(closed), sizeof closed), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(SelectOne(s, false, true, true), 4u) << "reported as an exception, not as writable";
  int error = 0;
  int length = sizeof error;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length), 0);
  EXPECT_EQ(error, WSAECONNREFUSED);
  EXPECT_EQ(length, static_cast<int>(sizeof error));
  closesocket(s);

  // A blocking connect reports the refusal itself.
  const SOCKET blocking = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(blocking, Generic(closed), sizeof closed), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
  closesocket(blocking);
}

TEST_F(Streams, NonBlockingConnectToAListenerThenTrafficTimeOutsAndLinger) {
  u_short port = 0;
  const SOCKET listener = Listener(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  const SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  SetNonBlocking(client, true);
  sockaddr_in to = Address("127.0.0.1", port);
  EXPECT_EQ(connect(client, Generic(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  EXPECT_EQ(connect(client, Generic(to), sizeof to), SOCKET_ERROR);
  const int again = WSAGetLastError();
  EXPECT_TRUE(again == WSAEALREADY || again == WSAEISCONN) << again;
  EXPECT_EQ(SelectOne(client, false, true, true), 2u);
  EXPECT_EQ(connect(client, Generic(to), sizeof to), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEISCONN);

  EXPECT_EQ(SelectOne(listener, true, false, false), 1u);
  sockaddr_in peer{};
  int length = sizeof peer;
  const SOCKET server = accept(listener, Generic(peer), &length);
  ASSERT_NE(server, INVALID_SOCKET);
  EXPECT_EQ(ntohs(peer.sin_port), PortOf(client));
  sockaddr_in seen{};
  length = sizeof seen;
  ASSERT_EQ(getpeername(client, Generic(seen), &length), 0);
  EXPECT_EQ(ntohs(seen.sin_port), port);

  // Nothing to read: a non-blocking socket says so at once, a blocking one
  // waits for its receive time-out.
  char buffer[64];
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  SetNonBlocking(client, false);
  ReceiveTimeout(client, 200);
  DWORD timeout = 0;
  length = sizeof timeout;
  ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<char*>(&timeout), &length), 0);
  EXPECT_EQ(timeout, 200u);
  const DWORD start = GetTickCount();
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAETIMEDOUT);
  EXPECT_GE(GetTickCount() - start, 200u);

  ASSERT_EQ(send(server, "@PJL", 4, 0), 4);
  EXPECT_EQ(recv(client, buffer, 2, MSG_PEEK), 2);
  EXPECT_EQ(recv(client, buffer, sizeof buffer, 0), 4);
  EXPECT_EQ(std::string(buffer, 4), "@PJL");

  const linger abortive{1, 0};
  ASSERT_EQ(
      setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), sizeof abortive),
      0);
  linger read{};
  length = sizeof read;
  ASSERT_EQ(getsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<char*>(&read), &length), 0);
  EXPECT_EQ(read.l_onoff, 1);
  EXPECT_EQ(read.l_linger, 0);
  EXPECT_EQ(length, 4);
  EXPECT_EQ(setsockopt(client, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&abortive), 2),
            SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(client);

  // The abortive close resets the connection under the server.
  ReceiveTimeout(server, 2000);
  EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
  closesocket(server);
  closesocket(listener);
}

TEST_F(Streams, SendingToAPeerThatWentAwayFailsWithoutASignal) {
  SOCKET client = INVALID_SOCKET, server = INVALID_SOCKET;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&client, &server));
  closesocket(server);

  // The first sends may still be taken; the connection fails soon after. A
  // signal would end the test program here.
  int result = 0;
  for (int i = 0; i < 200 && result != SOCKET_ERROR; ++i) {
    result = send(client, "data", 4, 0);
    if (result != SOCKET_ERROR) Sleep(5);
  }
  EXPECT_EQ(result, SOCKET_ERROR);
  const int error = WSAGetLastError();
  EXPECT_TRUE(error == WSAECONNRESET || error == WSAECONNABORTED) << error;
  closesocket(client);
}

// The port monitor's proof that a printer took a whole job, and its count of
// what a printer that reset the connection had taken: after the connection
// ended, the bytes the peer acknowledged are still counted, whether it ended
// in order or was reset, and a reset stays a reset even after a receive took
// its error (the connection then reads as closed, like an orderly end).
TEST_F(Streams, AnEndedConnectionKeepsItsCountOfBytesAcknowledgedAndTellsAResetApart) {
  struct Case {
    const char* name;
    bool connectingSideSends;
    bool peerResets;
  };
  const Case cases[] = {
      {"connecting side sends, peer closes", true, false},
      {"accepted side sends, peer closes", false, false},
      {"connecting side sends, peer resets", true, true},
      {"accepted side sends, peer resets", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SOCKET connecting = INVALID_SOCKET, accepted = INVALID_SOCKET;
    ASSERT_NO_FATAL_FAILURE(ConnectedPair(&connecting, &accepted));
    const SOCKET sender = c.connectingSideSends ? connecting : accepted;
    const SOCKET peer = c.connectingSideSends ? accepted : connecting;
    ReceiveTimeout(sender, 5000);
    ReceiveTimeout(peer, 5000);

    const std::string data(5000, 'j');
    ASSERT_EQ(send(sender, data.data(), static_cast<int>(data.size()), 0), static_cast<int>(data.size()));
    if (!c.peerResets) {
      ASSERT_EQ(shutdown(sender, SD_SEND), 0);
    }
    // The peer reads every byte, so its system acknowledged them all.
    ASSERT_NO_FATAL_FAILURE(ReadAll(peer, data.size()));
    char buffer[1024];
    if (c.peerResets) {
      const linger reset{1, 0};
      setsockopt(peer, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&reset), sizeof reset);
    } else {
      ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 0);
    }
    closesocket(peer);

    // The sender's receive meets the end and, on a reset, takes its error.
    const int end = recv(sender, buffer, sizeof buffer, 0);
    if (c.peerResets) {
      EXPECT_EQ(end, SOCKET_ERROR);
      EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    } else {
      EXPECT_EQ(end, 0);
    }
    // The sender's FIN may still be on its way to being acknowledged. The
    // count of bytes acknowledged outlives the connection, reset or not.
    platform::sockets::StreamProgress progress;
    int error = 0;
    for (int i = 0; i < 400; ++i) {
      error = platform::sockets::StreamProgressOf(static_cast<std::uintptr_t>(sender), &progress);
      if (error != 0 || (progress.acknowledged == data.size() && !c.peerResets)) break;
      Sleep(5);
    }
    EXPECT_EQ(error, c.peerResets ? WSAECONNRESET : 0);
    EXPECT_EQ(progress.acknowledged, data.size());
    // Taken once, the reset is still told by the count: the FIN was never
    // acknowledged.
    if (c.peerResets) {
      EXPECT_EQ(platform::sockets::StreamProgressOf(static_cast<std::uintptr_t>(sender), &progress), WSAECONNRESET);
      EXPECT_EQ(progress.acknowledged, data.size());
    }
    closesocket(sender);
  }
}

// SIO_TCP_INFO of a socket: 0 with the record, or the error.
int TcpInfo(SOCKET s, TCP_INFO_v0* info) {
  DWORD version = 0;
  DWORD returned = 0;
  if (WSAIoctl(s, SIO_TCP_INFO, &version, sizeof version, info, sizeof *info, &returned, nullptr, nullptr) != 0)
    return WSAGetLastError();
  return returned == sizeof *info ? 0 : -1;
}

// The peer's advertised window as SIO_TCP_INFO tells it: what its system
// holds unread narrows it once that fills its buffers past the window; what
// it reads widens it again. The connection's state follows each side's end.
TEST_F(Streams, TcpInfoTellsThePeersWindowAndTheConnectionsState) {
  SOCKET sender = INVALID_SOCKET, peer = INVALID_SOCKET;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&sender, &peer));
  ReceiveTimeout(peer, 5000);
  TCP_INFO_v0 before{};
  ASSERT_EQ(TcpInfo(sender, &before), 0);
  EXPECT_EQ(before.State, TCPSTATE_ESTABLISHED);
  EXPECT_GT(before.SndWnd, 0u);
  EXPECT_GT(before.Mss, 0u);
  EXPECT_EQ(before.BytesInFlight, 0u);

  // 100000 bytes the peer's buffers hold whole and does not read.
  const std::string data(100000, 'w');
  SetNonBlocking(sender, true);
  std::size_t sent = 0;
  for (int i = 0; i < 500 && sent < data.size(); ++i) {
    const int n = send(sender, data.data() + sent, static_cast<int>(data.size() - sent), 0);
    if (n > 0) sent += static_cast<std::size_t>(n);
    if (sent < data.size()) Sleep(2);
  }
  ASSERT_EQ(sent, data.size());
  TCP_INFO_v0 unread{};
  platform::sockets::StreamProgress progress;
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(TcpInfo(sender, &unread), 0);
    ASSERT_EQ(platform::sockets::StreamProgressOf(static_cast<std::uintptr_t>(sender), &progress), 0);
    if (progress.acknowledged == data.size()) break;
    Sleep(5);
  }
  ASSERT_EQ(progress.acknowledged, data.size()) << "the peer's buffers did not take the data";
  EXPECT_EQ(unread.BytesInFlight, 0u);
  EXPECT_GE(unread.BytesOut, data.size());
  const ULONG widest = std::max(before.SndWnd, unread.SndWnd);
  EXPECT_LT(unread.SndWnd + 8192, widest) << "100000 bytes unread, and the window is " << unread.SndWnd << " of "
                                           << widest;

  // The peer reads it all: its window opens again.
  ASSERT_NO_FATAL_FAILURE(ReadAll(peer, data.size()));
  char buffer[64];
  TCP_INFO_v0 after{};
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(TcpInfo(sender, &after), 0);
    if (after.SndWnd > unread.SndWnd + 8192) break;
    Sleep(5);
  }
  EXPECT_GT(after.SndWnd, unread.SndWnd + 8192) << "the window stayed narrow after the peer read the data";

  // The sender ends its side: it waits for the peer's end, which the peer
  // sees coming.
  ASSERT_EQ(shutdown(sender, SD_SEND), 0);
  ASSERT_EQ(recv(peer, buffer, sizeof buffer, 0), 0);
  TCP_INFO_v0 ended{};
  for (int i = 0; i < 400; ++i) {
    ASSERT_EQ(TcpInfo(sender, &ended), 0);
    if (ended.State != TCPSTATE_FIN_WAIT_1) break;  // its end not yet acknowledged
    Sleep(5);
  }
  EXPECT_EQ(ended.State, TCPSTATE_FIN_WAIT_2);
  ASSERT_EQ(TcpInfo(peer, &ended), 0);
  EXPECT_EQ(ended.State, TCPSTATE_CLOSE_WAIT);
  EXPECT_GE(ended.BytesIn, data.size());
  closesocket(peer);
  closesocket(sender);
}

TEST_F(Streams, TcpInfoRefusesWhatItDoesNotKnow) {
  SOCKET connected = INVALID_SOCKET, peer = INVALID_SOCKET;
  ASSERT_NO_FATAL_FAILURE(ConnectedPair(&connected, &peer));
  const SOCKET datagram = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  WSAOVERLAPPED overlapped{};
  struct Case {
    const char* name;
    SOCKET s;
    DWORD code;
    DWORD version;
    bool noInput;
    DWORD outSize;
    bool overlapped;
    int error;
  };
  const Case cases[] = {
      {"not a socket", static_cast<SOCKET>(0x7777), SIO_TCP_INFO, 0, false, sizeof(TCP_INFO_v0), false, WSAENOTSOCK},
      {"another control code", connected, 0x98000001, 0, false, sizeof(TCP_INFO_v0), false, WSAEINVAL},
      {"version 1", connected, SIO_TCP_INFO, 1, false, sizeof(TCP_INFO_v0), false, WSAEINVAL},
      {"no version", connected, SIO_TCP_INFO, 0, true, sizeof(TCP_INFO_v0), false, WSAEFAULT},
      {"a short record", connected, SIO_TCP_INFO, 0, false, sizeof(TCP_INFO_v0) - 1, false, WSAEFAULT},
      {"overlapped", connected, SIO_TCP_INFO, 0, false, sizeof(TCP_INFO_v0), true, WSAEOPNOTSUPP},
      {"a datagram socket", datagram, SIO_TCP_INFO, 0, false, sizeof(TCP_INFO_v0), false, WSAEOPNOTSUPP},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DWORD version = c.version;
    TCP_INFO_v0 info{};
    DWORD returned = 0;
    EXPECT_EQ(WSAIoctl(c.s, c.code, c.noInput ? nullptr : &version, c.noInput ? 0 : sizeof version, &info, c.outSize,
                       &returned, c.overlapped ? &overlapped : nullptr, nullptr),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), c.error);
    EXPECT_EQ(returned, 0u);
  }
  closesocket(datagram);
  closesocket(peer);
  closesocket(connected);
}

TEST_F(Streams, CallsOnWhatIsNotASocketOrWithBadArguments) {
  char buffer[4];
  EXPECT_EQ(recv(static_cast<SOCKET>(0x7777), buffer, 4, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  u_long value = 0;
  EXPECT_EQ(ioctlsocket(s, 0x1234, &value), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(ioctlsocket(s, FIONBIO, nullptr), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  sockaddr_in name{};
  int length = sizeof name;
  EXPECT_EQ(getsockname(s, Generic(name), &length), SOCKET_ERROR) << "never bound";
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(send(s, "x", 1, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTCONN);
  int type = 0;
  length = sizeof type;
  ASSERT_EQ(getsockopt(s, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &length), 0);
  EXPECT_EQ(type, SOCK_STREAM);
  EXPECT_EQ(getsockopt(s, SOL_SOCKET, 0x7777, reinterpret_cast<char*>(&type), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
  EXPECT_EQ(socket(AF_INET, SOCK_STREAM, IPPROTO_UDP), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
  EXPECT_EQ(socket(16 /* AF_APPLETALK */, SOCK_STREAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  const std::size_t handles = platform::testing::LiveHandleCount();
  closesocket(s);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles - 1);
}

}  // namespace
