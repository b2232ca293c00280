// The simulated IPX network: off by default, stations on the machine's nodes,
// node broadcast, scripted responders and select over IPX and Internet
// sockets together.
#include <array>

#include "socket_test_support.h"

namespace {

using namespace sockets_test;

using Ipx = StartedSockets;

// Runs datagrams over the simulated IPX network through the ordinary Winsock calls. Small helpers
// build an address, bind a socket to it, and send and receive short texts, so that each test reads
// as a conversation between stations. The simulation is shared state: a test switches it on before
// opening sockets and adds a second node before binding to it, and the fixture's TearDown resets
// it. Expected failures are checked through WSAGetLastError straight after the failing call.
const std::array<std::uint8_t, 4> kNetwork = {0, 0, 0, 1};
const std::array<std::uint8_t, 6> kOtherNode = {0x00, 0x00, 0xC0, 0xFF, 0xEE, 0x01};

// Network and node are copied as they stand, while the socket number comes in host order and is
// swapped here. Passing {} for both arrays gives all zeros, which the tests use to bind without
// naming a station.
SOCKADDR_IPX IpxAddress(const std::array<std::uint8_t, 4>& network, const std::array<std::uint8_t, 6>& node,
                        u_short socketNumber) {
  SOCKADDR_IPX a{};
  a.sa_family = AF_IPX;
  std::memcpy(a.sa_netnum, network.data(), 4);
  std::memcpy(a.sa_nodenum, node.data(), 6);
  a.sa_socket = htons(socketNumber);
  return a;
}

// Returns INVALID_SOCKET whether socket or bind failed; the caller tells the reason from
// WSAGetLastError.
SOCKET IpxSocket(const SOCKADDR_IPX& at) {
  const SOCKET s = socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX);
  if (s == INVALID_SOCKET) return s;
  if (bind(s, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0) {
    // Callers read the bind error after this close, so closesocket must leave the last error alone
    // when it succeeds.
    closesocket(s);
    return INVALID_SOCKET;
  }
  // A lost datagram then fails the test after two seconds instead of hanging it.
  ReceiveTimeout(s, 2000);
  return s;
}

SOCKADDR_IPX NameOf(SOCKET s) {
  SOCKADDR_IPX a{};
  int length = sizeof a;
  EXPECT_EQ(getsockname(s, reinterpret_cast<sockaddr*>(&a), &length), 0);
  EXPECT_EQ(length, static_cast<int>(sizeof a));
  return a;
}

int SendTo(SOCKET s, const std::string& text, const SOCKADDR_IPX& to) {
  return sendto(s, text.data(), static_cast<int>(text.size()), 0, reinterpret_cast<const sockaddr*>(&to),
                sizeof to);
}

// A failure comes back as the text "error" with its number, so a comparison with the expected text
// prints the cause.
std::string ReceiveFrom(SOCKET s, SOCKADDR_IPX* from) {
  // Larger than the 547 bytes that the network refuses to send, so no datagram that got through is
  // cut short.
  char buffer[600];
  int length = sizeof *from;
  const int n = recvfrom(s, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(from), &length);
  return n < 0 ? "error " + std::to_string(WSAGetLastError()) : std::string(buffer, n);
}

TEST_F(Ipx, WithoutTheSimulatedNetworkTheFamilyIsNotSupported) {
  // Has to come before the simulation is switched on, since it checks the default state.
  EXPECT_EQ(socket(AF_IPX, SOCK_DGRAM, NSPROTO_IPX), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  platform::testing::UseSimulatedIpx(true);
  EXPECT_EQ(socket(AF_IPX, SOCK_STREAM, NSPROTO_IPX), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAESOCKTNOSUPPORT);
  // Family and type are valid here, so only the protocol, 17 for UDP, can be what is refused.
  EXPECT_EQ(socket(AF_IPX, SOCK_DGRAM, 17), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEPROTONOSUPPORT);
}

TEST_F(Ipx, TwoNodesExchangeDatagramsAndNamesShowNetworkNodeAndSocket) {
  platform::testing::UseSimulatedIpx(true);
  platform::testing::AddIpxLocalNode(kNetwork, kOtherNode);
  // With everything zero the bind picks the station itself: network 1, node 1 and a dynamic socket
  // number, as the name checks below confirm.
  const SOCKET first = IpxSocket(IpxAddress({}, {}, 0));
  const SOCKET second = IpxSocket(IpxAddress(kNetwork, kOtherNode, 0x4567));
  ASSERT_NE(first, INVALID_SOCKET);
  ASSERT_NE(second, INVALID_SOCKET);

  const SOCKADDR_IPX firstName = NameOf(first);
  EXPECT_EQ(firstName.sa_family, AF_IPX);
  EXPECT_EQ(std::memcmp(firstName.sa_netnum, "\0\0\0\1", 4), 0);
  EXPECT_EQ(std::memcmp(firstName.sa_nodenum, "\0\0\0\0\0\1", 6), 0);
  EXPECT_GE(ntohs(firstName.sa_socket), 0x4000) << "a dynamic socket number";
  EXPECT_EQ(ntohs(NameOf(second).sa_socket), 0x4567);

  ASSERT_EQ(SendTo(first, "hello", IpxAddress(kNetwork, kOtherNode, 0x4567)), 5);
  SOCKADDR_IPX from{};
  EXPECT_EQ(ReceiveFrom(second, &from), "hello");
  // Compares all 14 bytes, so the sender's address must match its own bound name in family,
  // network, node and socket number.
  EXPECT_EQ(std::memcmp(&from, &firstName, sizeof from), 0);
  // Network 0 means this network.
  ASSERT_EQ(SendTo(second, "back", IpxAddress({}, {0, 0, 0, 0, 0, 1}, ntohs(firstName.sa_socket))), 4);
  EXPECT_EQ(ReceiveFrom(first, &from), "back");
  EXPECT_EQ(ntohs(from.sa_socket), 0x4567);

  // A taken socket number, a node that is not this machine's, a datagram too big.
  EXPECT_EQ(IpxSocket(IpxAddress(kNetwork, kOtherNode, 0x4567)), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
  // This node was never added as a local one, so the bind fails even though socket number 0 leaves
  // the choice of number open.
  EXPECT_EQ(IpxSocket(IpxAddress(kNetwork, {9, 9, 9, 9, 9, 9}, 0)), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEADDRNOTAVAIL);
  EXPECT_EQ(SendTo(first, std::string(547, 'x'), IpxAddress(kNetwork, kOtherNode, 0x4567)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEMSGSIZE);
  closesocket(first);
  closesocket(second);
}

TEST_F(Ipx, NodeBroadcastReachesEverySocketOfThatNumberAndEveryResponder) {
  platform::testing::UseSimulatedIpx(true);
  platform::testing::AddIpxLocalNode(kNetwork, kOtherNode);
  const u_short number = 0x9010;
  const SOCKET a = IpxSocket(IpxAddress({}, {}, number));
  const SOCKET b = IpxSocket(IpxAddress(kNetwork, kOtherNode, number));
  // Bound to 0x9011, one above the broadcast's number, to show that the number limits who hears
  // it.
  const SOCKET elsewhere = IpxSocket(IpxAddress({}, {}, number + 1));
  std::vector<platform::testing::IpxAddress> asked;
  // This node exists only as a responder; no local socket is bound to it. The number is in host
  // order here, unlike sa_socket in SOCKADDR_IPX.
  const platform::testing::IpxAddress printer{kNetwork, {2, 2, 2, 2, 2, 2}, number};
  // The callback keeps a reference to the local `asked`, so nothing may trigger it once the test
  // body has ended.
  platform::testing::AddIpxResponder(printer, [&](const std::vector<std::uint8_t>& request,
                                                  const platform::testing::IpxAddress& from) {
    asked.push_back(from);
    return std::vector<std::vector<std::uint8_t>>{std::vector<std::uint8_t>(request.begin(), request.end())};
  });
  const SOCKET asker = IpxSocket(IpxAddress({}, {}, 0));
  const SOCKADDR_IPX everyone = IpxAddress(kNetwork, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, number);
  // Broadcasting needs SO_BROADCAST first. The count of one request checked below also shows that
  // this refused send never reached the responder.
  EXPECT_EQ(SendTo(asker, "who", everyone), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEACCES);
  const BOOL on = TRUE;
  ASSERT_EQ(setsockopt(asker, SOL_SOCKET, SO_BROADCAST, reinterpret_cast<const char*>(&on), sizeof on), 0);
  ASSERT_EQ(SendTo(asker, "who", everyone), 3);

  SOCKADDR_IPX from{};
  EXPECT_EQ(ReceiveFrom(a, &from), "who");
  EXPECT_EQ(ReceiveFrom(b, &from), "who");
  const SOCKADDR_IPX askerName = NameOf(asker);
  EXPECT_EQ(std::memcmp(&from, &askerName, sizeof from), 0);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].socket, ntohs(NameOf(asker).sa_socket));
  // The responder's answer comes from its own address.
  EXPECT_EQ(ReceiveFrom(asker, &from), "who");
  EXPECT_EQ(std::memcmp(from.sa_nodenum, printer.node.data(), 6), 0);
  EXPECT_EQ(ntohs(from.sa_socket), number);
  // Starts at 1 so that the zero expected below must have been written by the call.
  u_long waiting = 1;
  // FIONREAD answers at once, where a receive would sit out the two-second time-out to prove that
  // nothing came.
  ASSERT_EQ(ioctlsocket(elsewhere, FIONREAD, &waiting), 0);
  EXPECT_EQ(waiting, 0u);
  for (SOCKET s : {a, b, elsewhere, asker}) closesocket(s);
}

TEST_F(Ipx, SelectWaitsOnIpxAndInternetSocketsTogether) {
  platform::testing::UseSimulatedIpx(true);
  const SOCKET ipx = IpxSocket(IpxAddress({}, {}, 0));
  const SOCKET udp = BoundUdp();
  // Used only to send to `udp`; nothing is sent to it, so it must not be reported readable.
  const SOCKET idle = BoundUdp();
  const SOCKET sender = IpxSocket(IpxAddress({}, {}, 0));
  ASSERT_EQ(SendTo(sender, "x", NameOf(ipx)), 1);
  ASSERT_EQ(SendText(idle, "y", Address("127.0.0.1", PortOf(udp))), 1);

  fd_set read;
  FD_ZERO(&read);
  for (SOCKET s : {ipx, udp, idle}) FD_SET(s, &read);
  fd_set write;
  FD_ZERO(&write);
  FD_SET(sender, &write);
  timeval wait{2, 0};
  // The result counts sockets over both sets: two readable plus one writable makes 3. Winsock
  // ignores the first argument.
  ASSERT_EQ(select(0, &read, &write, nullptr, &wait), 3);
  EXPECT_EQ(read.fd_count, 2u);
  EXPECT_TRUE(FD_ISSET(ipx, &read));
  EXPECT_TRUE(FD_ISSET(udp, &read));
  EXPECT_FALSE(FD_ISSET(idle, &read));
  EXPECT_TRUE(FD_ISSET(sender, &write));

  // Once read, the IPX socket is quiet again.
  SOCKADDR_IPX from{};
  EXPECT_EQ(ReceiveFrom(ipx, &from), "x");
  // select cut the set down to the ready sockets, so it is filled again before the next call.
  FD_ZERO(&read);
  FD_SET(ipx, &read);
  timeval brief{0, 50000};
  EXPECT_EQ(select(0, &read, nullptr, nullptr, &brief), 0);
  // Without this the recv below would wait for its time-out and report that instead of
  // WSAEWOULDBLOCK.
  u_long on = 1;
  ASSERT_EQ(ioctlsocket(ipx, FIONBIO, &on), 0);
  char buffer[8];
  EXPECT_EQ(recv(ipx, buffer, sizeof buffer, 0), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
  for (SOCKET s : {ipx, udp, idle, sender}) closesocket(s);
}

}  // namespace
