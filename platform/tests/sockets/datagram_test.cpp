// Datagram sockets: start-up, the loopback guard, broadcast, oversized
// datagrams, select on the layer's clock, and the port remap.
#include <chrono>
#include <thread>
#include <vector>

#include "socket_test_support.h"

namespace {

using namespace sockets_test;

// Sends real traffic between sockets on the loopback network and checks the Winsock results and
// error codes the layer gives. The first test manages start-up itself because it needs a count of
// zero; the others take the StartedSockets fixture. They share a pattern: bind sockets, set a
// receive timeout where a receive could wait, send by port number, then compare text and sender.
// Clock speed and port remapping are settings of the layer, not of one socket.
TEST(SocketsStartup, CallsBeforeStartupFailAndTheCountFollowsStartupAndCleanup) {
  ASSERT_EQ(platform::testing::SocketsStartupCount(), 0);
  EXPECT_EQ(socket(AF_INET, SOCK_DGRAM, 0), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);
  EXPECT_EQ(WSACleanup(), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSANOTINITIALISED);

  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  // wVersion is the version agreed on, here the 1.1 asked for, while wHighVersion is the highest
  // one offered.
  EXPECT_EQ(data.wVersion, MAKEWORD(1, 1));
  EXPECT_EQ(data.wHighVersion, MAKEWORD(2, 2));
  EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 2);

  // A start-up that fails counts nothing.
  platform::testing::FailNthCall("WSAStartup", 1);
  // The failure is armed for the next call only; the following call gets as far as the version
  // check and is refused because 0.9 is too old. WSAStartup returns its error directly, since
  // WSAGetLastError is not yet usable when it fails.
  EXPECT_NE(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 2);
  EXPECT_EQ(WSAStartup(MAKEWORD(0, 9), &data), WSAVERNOTSUPPORTED);

  // The last clean-up closes what is still open.
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  ASSERT_NE(s, INVALID_SOCKET);
  // The count goes from 2 to 1 and then to 0. That just two calls are needed also shows that the
  // refused version 0.9 added nothing.
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(WSACleanup(), 0);
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 0);
  // Started again so that closesocket gets past the start-up check and reports WSAENOTSOCK for the
  // stale handle rather than WSANOTINITIALISED.
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  EXPECT_EQ(closesocket(s), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  EXPECT_EQ(WSACleanup(), 0);
}

using Datagrams = StartedSockets;

TEST_F(Datagrams, DestinationsOutsideLoopbackAreRefusedCountedAndNothingIsSent) {
  const SOCKET s = BoundUdp("0.0.0.0");
  ASSERT_NE(s, INVALID_SOCKET);
  const int on = 1;
  ASSERT_EQ(setsockopt(s, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
  for (const char* outside :
       {"10.0.0.1", "192.168.1.255", "8.8.8.8", "128.0.0.1", "126.255.255.255", "0.0.0.0"}) {
    SCOPED_TRACE(outside);
    // Read anew for each address, so the check holds whatever earlier tests added to the count.
    const std::size_t before = platform::testing::RefusedDestinationCount();
    EXPECT_EQ(SendText(s, "x", Address(outside, 161)), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), before + 1);
  }
  // The same guard covers connect on a stream socket, not just datagram sends.
  const SOCKET stream = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in away = Address("10.0.0.1", 9100);
  EXPECT_EQ(connect(stream, Generic(away), sizeof away), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);

  // The whole of 127.0.0.0/8 is allowed.
  const SOCKET peer = BoundUdp("127.0.0.1");
  EXPECT_EQ(SendText(s, "in", Address("127.0.0.1", PortOf(peer))), 2);
  ReceiveTimeout(peer, 2000);
  EXPECT_EQ(ReceiveText(peer), "in");
  closesocket(peer);
  closesocket(stream);
  closesocket(s);
}

TEST_F(Datagrams, LimitedBroadcastReachesEveryListenerOnLoopbackAndNeedsTheBroadcastOption) {
  // Port 0 lets the system choose; the second listener then binds the same port, and both pass
  // true as the third argument to share it.
  const SOCKET first = BoundUdp("0.0.0.0", 0, true);
  ASSERT_NE(first, INVALID_SOCKET);
  const u_short port = PortOf(first);
  const SOCKET second = BoundUdp("0.0.0.0", port, true);
  ASSERT_NE(second, INVALID_SOCKET);
  ReceiveTimeout(first, 2000);
  ReceiveTimeout(second, 2000);

  const SOCKET asker = BoundUdp("0.0.0.0");
  const sockaddr_in everyone = Address("255.255.255.255", port);
  // The asker has not set SO_BROADCAST yet, so the send is refused. After the option is set the
  // same call succeeds.
  EXPECT_EQ(SendText(asker, "who", everyone), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  const int on = 1;
  ASSERT_EQ(setsockopt(asker, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
  // The result is the length of one datagram, 3 bytes, although two listeners receive it.
  ASSERT_EQ(SendText(asker, "who", everyone), 3);

  // Each listener hears the question and answers from an address of its own.
  const char* answerFrom[] = {"127.0.0.2", "127.0.0.3"};
  SOCKET listeners[] = {first, second};
  for (int i = 0; i < 2; ++i) {
    sockaddr_in from{};
    ASSERT_EQ(ReceiveText(listeners[i], &from), "who");
    EXPECT_EQ(ntohs(from.sin_port), PortOf(asker));
    const SOCKET answer = BoundUdp(answerFrom[i]);
    ASSERT_NE(answer, INVALID_SOCKET);
    EXPECT_EQ(SendText(answer, answerFrom[i], Address("127.0.0.1", ntohs(from.sin_port))), 9);
    closesocket(answer);
  }
  ReceiveTimeout(asker, 2000);
  std::vector<std::string> senders;
  for (int i = 0; i < 2; ++i) {
    sockaddr_in from{};
    const std::string text = ReceiveText(asker, &from);
    // Text and source must agree, which shows that the layer reports the true sender of each
    // answer.
    EXPECT_EQ(text, TextOf(from));
    senders.push_back(TextOf(from));
  }
  // Datagrams may arrive in either order, so the senders are sorted before the comparison.
  std::sort(senders.begin(), senders.end());
  EXPECT_EQ(senders, (std::vector<std::string>{"127.0.0.2", "127.0.0.3"}));
  for (SOCKET s : {first, second, asker}) closesocket(s);
}

TEST_F(Datagrams, AnOversizedDatagramFillsTheBufferFailsWithMsgSizeAndIsDropped) {
  const SOCKET receiver = BoundUdp();
  const SOCKET sender = BoundUdp();
  ReceiveTimeout(receiver, 2000);
  std::string big(3000, '\0');
  // The bytes step by 7 and wrap at 256, so the pattern repeats only after 256 bytes and a shifted
  // copy would be noticed.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  ASSERT_EQ(SendText(sender, big, Address("127.0.0.1", PortOf(receiver))), 3000);
  ASSERT_EQ(SendText(sender, "next", Address("127.0.0.1", PortOf(receiver))), 4);

  // The 16 spare bytes detect a write past the 2048 the call is told about. The datagram's byte
  // 2048 is 2048 * 7 mod 256 = 0, which differs from 'Z'.
  std::vector<char> buffer(2048 + 16, 'Z');
  sockaddr_in from{};
  int length = sizeof from;
  EXPECT_EQ(recvfrom(receiver, buffer.data(), 2048, 0, Generic(from), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  EXPECT_EQ(std::string(buffer.data(), 2048), big.substr(0, 2048));
  EXPECT_EQ(buffer[2048], 'Z');
  // The sender is filled in even though the call reports an error.
  EXPECT_EQ(ntohs(from.sin_port), PortOf(sender));
  // The remaining 952 bytes of the big datagram are gone; the next receive starts with the next
  // datagram.
  EXPECT_EQ(ReceiveText(receiver), "next");

  // A source address buffer that is too small is refused before anything is read.
  ASSERT_EQ(SendText(sender, "kept", Address("127.0.0.1", PortOf(receiver))), 4);
  // One byte less than a sockaddr_in needs. The call must leave the datagram queued, so "kept" is
  // still there for the next receive.
  length = sizeof from - 1;
  EXPECT_EQ(recvfrom(receiver, buffer.data(), 2048, 0, Generic(from), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  EXPECT_EQ(ReceiveText(receiver), "kept");
  closesocket(receiver);
  closesocket(sender);
}

TEST_F(Datagrams, SelectWaitsOnTheLayersClockAndKeepsOnlyReadySockets) {
  const SOCKET quiet = BoundUdp();
  const SOCKET busy = BoundUdp();
  fd_set read;
  FD_ZERO(&read);
  FD_SET(quiet, &read);
  FD_SET(busy, &read);

  // 30 s of clock time pass in a thousandth of that: a select on real time
  // would take the whole 30 s, far above the ceiling a loaded machine needs.
  platform::testing::SetClockSpeed(1000);
  const DWORD startTicks = GetTickCount();
  const auto startReal = std::chrono::steady_clock::now();
  timeval wait{30, 0};
  // Winsock ignores the first argument. On a timeout select returns 0 and empties the set, so the
  // set has to be filled again before its next use.
  EXPECT_EQ(select(0, &read, nullptr, nullptr, &wait), 0);
  // Unsigned subtraction gives the right span even if the tick count wraps in between.
  EXPECT_GE(GetTickCount() - startTicks, 30000u);
  EXPECT_LT(std::chrono::steady_clock::now() - startReal, std::chrono::seconds(15));
  EXPECT_EQ(read.fd_count, 0u);
  platform::testing::ResetClock();

  ASSERT_EQ(SendText(quiet, "ping", Address("127.0.0.1", PortOf(busy))), 4);
  FD_ZERO(&read);
  FD_SET(quiet, &read);
  FD_SET(busy, &read);
  fd_set write;
  FD_ZERO(&write);
  FD_SET(quiet, &write);
  timeval twoSeconds{2, 0};
  // The result counts ready sockets over all sets: busy has a datagram to read and quiet can
  // write. quiet is in both sets but is dropped from the read set, as nothing was sent to it.
  EXPECT_EQ(select(0, &read, &write, nullptr, &twoSeconds), 2);
  ASSERT_EQ(read.fd_count, 1u);
  EXPECT_EQ(read.fd_array[0], busy);
  EXPECT_TRUE(FD_ISSET(busy, &read));
  EXPECT_FALSE(FD_ISSET(quiet, &read));
  EXPECT_TRUE(FD_ISSET(quiet, &write));
  u_long waiting = 0;
  EXPECT_EQ(ioctlsocket(busy, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 4u);

  // Nothing to wait for, or something that is not a socket.
  fd_set empty;
  FD_ZERO(&empty);
  // With no sets at all, or with only empty ones, there is nothing to wait for, and Winsock calls
  // this an invalid argument rather than sleeping.
  EXPECT_EQ(select(0, nullptr, nullptr, nullptr, &wait), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  EXPECT_EQ(select(0, &empty, &empty, &empty, &wait), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEINVAL);
  fd_set stranger;
  FD_ZERO(&stranger);
  FD_SET(static_cast<SOCKET>(12345), &stranger);
  EXPECT_EQ(select(0, &stranger, nullptr, nullptr, &wait), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
  closesocket(quiet);
  closesocket(busy);
}

TEST_F(Datagrams, ARemappedPortIsTheHostsPortUnderneathAndTheProductsPortOnTop) {
  // The agent's socket takes a port the system chooses; the product then
  // knows it as 161.
  const SOCKET agent = BoundUdp();
  const u_short hostPort = PortOf(agent);
  // The mapping is added after the bind and still changes the name the socket reports from then
  // on.
  platform::testing::RemapPort(161, hostPort);
  EXPECT_EQ(PortOf(agent), 161);

  const SOCKET manager = BoundUdp();
  ReceiveTimeout(agent, 2000);
  ReceiveTimeout(manager, 2000);
  // The send to 161 goes out to the host port. On the way back the agent's host port is turned
  // into 161 again, so the manager sees its answer come from the port it asked.
  ASSERT_EQ(SendText(manager, "get", Address("127.0.0.1", 161)), 3);
  sockaddr_in from{};
  ASSERT_EQ(ReceiveText(agent, &from), "get");
  ASSERT_EQ(SendText(agent, "response", from), 8);
  ASSERT_EQ(ReceiveText(manager, &from), "response");
  EXPECT_EQ(ntohs(from.sin_port), 161);
  EXPECT_EQ(TextOf(from), "127.0.0.1");
  closesocket(agent);
  closesocket(manager);
}

TEST_F(Datagrams, ClosingASocketEndsAReceiveBlockedOnItInAnotherThread) {
  const SOCKET s = BoundUdp();
  int error = 0;
  // Starts as something other than empty, so the empty text below proves that the receive
  // returned.
  std::string got = "unset";
  std::thread receiver([&] { got = ReceiveText(s, nullptr, &error); });
  // Gives the thread time to block in the receive, because the case under test is a close during a
  // wait and not before it.
  Sleep(100);
  EXPECT_EQ(closesocket(s), 0);
  // got and error are written by the other thread; the join makes reading them afterwards free of
  // a race.
  receiver.join();
  EXPECT_EQ(got, "");
  EXPECT_EQ(error, WSAEINTR);
}

}  // namespace
