// kestpmc's datagram sockets over the layer's sockets library: creation and
// its start-up balance, traffic, time-outs, errors and their log lines, the
// local host address, and IPX on the simulated network.
#include <winsock2.h>

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>

#include "net/pmc_sockets.h"
#include "socket_log.h"

namespace {

// The cache of the local host's address is filled once per process: this
// case comes first, and ctest runs every case in a process of its own.
TEST(PmcDataGramSocketHost, AnUnresolvableHostNameFailsCreationUntilItResolves) {
  // Creating a socket looks up the host's own address, so a host name that does not resolve makes
  // even a plain client socket fail.
  platform::testing::SetHostName("pmc-test-host");
  ASSERT_TRUE(platform::testing::SetHostAddress(""));
  // The pointer 0x1 is a marker that is never followed. It shows that a failed creation sets the
  // caller's pointer to null instead of leaving it alone.
  IPmcDataGramSocket* socket = reinterpret_cast<IPmcDataGramSocket*>(0x1);
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &socket), NPmcResult::kSocketCreateFailed);
  EXPECT_EQ(socket, nullptr);

  // A failed lookup is not remembered: in the same process the next creation asks again and
  // succeeds.
  ASSERT_TRUE(platform::testing::SetHostAddress("127.0.0.5"));
  ASSERT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &socket), NPmcResult::kSuccess);
  // The local address belongs to its socket: it is not destroyed here and may be used only until
  // the socket is.
  IPmcNetAddress* local = socket->get_local_address();
  char text[32];
  ASSERT_EQ(local->get_text(text, sizeof text), NPmcResult::kSuccess);
  EXPECT_STREQ(text, "127.0.0.5");
  // No port was asked for, so a port other than 0 shows that creation has already bound the
  // socket.
  EXPECT_NE(local->get_port(), 0);

  // The host's address is kept for the life of the process.
  ASSERT_TRUE(platform::testing::SetHostAddress("127.0.0.9"));
  IPmcDataGramSocket* second = nullptr;
  ASSERT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &second), NPmcResult::kSuccess);
  ASSERT_EQ(second->get_local_address()->get_text(text, sizeof text), NPmcResult::kSuccess);
  EXPECT_STREQ(text, "127.0.0.5");
  EXPECT_NE(second->get_local_address()->get_port(), local->get_port());
  second->destroy();
  socket->destroy();
  // This case does not use the fixture below, so it must undo its host settings itself.
  platform::testing::ResetSocketPolicy();
}

// Gives the cases short ways to open sockets and make addresses, and puts the simulated system
// back afterwards. What Open and Loopback return belongs to the case, which must destroy it.
class PmcDataGramSocket : public ::testing::Test {
 protected:
  // Runs even when an ASSERT has ended the case early, so a fast clock, a remapped port, an IPX
  // responder or a planned failure does not reach the next case in the same process.
  void TearDown() override {
    platform::testing::ResetSocketPolicy();
    platform::testing::ResetIpxNetwork();
    platform::testing::ResetClock();
    platform::testing::ClearFailures();
  }

  // Port 0 lets the system choose a free port, which get_local_address() then reports. A failure
  // is recorded without ending the case, so callers that depend on the socket check it for null.
  static IPmcDataGramSocket* Open(NPmcNetAddress::EProtocol protocol = NPmcNetAddress::kIPv4,
                                  std::uint16_t port = 0) {
    IPmcDataGramSocket* socket = nullptr;
    EXPECT_EQ(pmc_create_data_gram_server_socket(protocol, port, &socket), NPmcResult::kSuccess);
    return socket;
  }

  // Takes the port as get_port() returns it, so a socket's own port can be passed straight in.
  static IPmcNetAddress* Loopback(std::uint16_t port) {
    IPmcNetAddress* address = nullptr;
    EXPECT_EQ(pmc_create_net_address(NPmcNetAddress::kIPv4, &address), NPmcResult::kSuccess);
    EXPECT_EQ(address->assign_text("127.0.0.1", port), NPmcResult::kSuccess);
    return address;
  }

  // Gives an empty string if get_text writes nothing. The longest text used here, an IPX address
  // such as "00000001:000000000001", takes 22 characters with its terminator.
  static std::string TextOf(IPmcNetAddress* address) {
    char text[32] = "";
    address->get_text(text, sizeof text);
    return text;
  }
};

TEST_F(PmcDataGramSocket, DatagramsTravelBetweenTwoSocketsWithTheirSenderAndLogLines) {
  // The capture must exist before the sockets do, or the log lines of their creation would be
  // missed.
  SocketLog log;
  IPmcDataGramSocket* agent = Open();
  IPmcDataGramSocket* manager = Open();
  ASSERT_NE(agent, nullptr);
  ASSERT_NE(manager, nullptr);
  const std::uint16_t agentPort = agent->get_local_address()->get_port();
  const std::uint16_t managerPort = manager->get_local_address()->get_port();
  EXPECT_EQ(agent->get_local_address()->get_max_data_size(), 1400);
  EXPECT_TRUE(log.Has("Debug", "create socket. id:0x") && log.Has("Trace", "[DataGramSocket::create] exit."));

  IPmcNetAddress* to = Loopback(agentPort);
  ASSERT_EQ(manager->send("hello", 5, to), NPmcResult::kSuccess);
  char expected[96];
  // Each port is logged in decimal and in hex, so port 1025 reads "1025(0x401)". The sending
  // socket's port comes first, then the destination.
  std::snprintf(expected, sizeof expected,
                "[DataGramSocket::send] send packet. port:%d(0x%x) -> 127.0.0.1:%d(0x%x).", managerPort,
                managerPort, agentPort, agentPort);
  EXPECT_TRUE(log.Has("Debug", expected));

  char buffer[2048];
  std::int32_t received = 0;
  IPmcNetAddress* from = nullptr;
  // The 2000 ms are an upper limit, and a waiting datagram ends the call at once. On success
  // receive() hands out a new address object that the caller destroys.
  ASSERT_EQ(agent->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kSuccess);
  // The text is built from the byte count, since the datagram carries no terminator.
  EXPECT_EQ(std::string(buffer, received), "hello");
  ASSERT_NE(from, nullptr);
  EXPECT_EQ(from->get_protocol(), NPmcNetAddress::kIPv4);
  EXPECT_EQ(TextOf(from), "127.0.0.1");
  EXPECT_EQ(from->get_port(), managerPort);
  // The receiver logs its own port first here too, with the arrow turned round towards it.
  std::snprintf(expected, sizeof expected, "receive packet port:%d(0x%x) <- 127.0.0.1:%d(0x%x).", agentPort,
                agentPort, managerPort, managerPort);
  EXPECT_TRUE(log.Has("Debug", expected));

  // The answer goes back to the sender's address.
  ASSERT_EQ(agent->send("again", 5, from), NPmcResult::kSuccess);
  // The second receive gets a pointer of its own because from still holds an address to be
  // destroyed at the end.
  IPmcNetAddress* back = nullptr;
  ASSERT_EQ(manager->receive(buffer, sizeof buffer, 2000, &received, &back), NPmcResult::kSuccess);
  EXPECT_EQ(std::string(buffer, received), "again");
  EXPECT_EQ(back->get_port(), agentPort);

  EXPECT_EQ(manager->send(nullptr, 1, to), NPmcResult::kInvalidArgument);
  EXPECT_EQ(manager->send("x", 1, nullptr), NPmcResult::kInvalidArgument);
  // A call refused for its arguments must leave the address pointer alone: back still holds the
  // address from the receive before it and is destroyed just below.
  EXPECT_EQ(manager->receive(buffer, sizeof buffer, 10, nullptr, &back), NPmcResult::kInvalidArgument);
  for (IPmcNetAddress* a : {to, from, back}) a->destroy();
  agent->destroy();
  manager->destroy();
}

TEST_F(PmcDataGramSocket, CreationRefusesProtocolTwoAndATakenPort) {
  SocketLog log;
  IPmcDataGramSocket* socket = reinterpret_cast<IPmcDataGramSocket*>(0x1);
  // Unlike a null out pointer, which can only be refused, an unsupported protocol also sets the
  // caller's pointer to null.
  EXPECT_EQ(pmc_create_data_gram_socket(static_cast<NPmcNetAddress::EProtocol>(2), &socket),
            NPmcResult::kInvalidArgument);
  EXPECT_EQ(socket, nullptr);
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, nullptr), NPmcResult::kInvalidArgument);

  // This socket stays open to hold its port, so the second bind to the same port fails with 10048,
  // WSAEADDRINUSE.
  IPmcDataGramSocket* first = Open();
  ASSERT_NE(first, nullptr);
  const std::uint16_t port = first->get_local_address()->get_port();
  EXPECT_EQ(pmc_create_data_gram_server_socket(NPmcNetAddress::kIPv4, port, &socket),
            NPmcResult::kSocketBindFailed);
  EXPECT_EQ(socket, nullptr);
  EXPECT_TRUE(log.Has("Error", "fail bind(). WSAGetLastError()=10048"));
  first->destroy();
}

TEST_F(PmcDataGramSocket, ReceiveEndsAtItsTimeOutAndRefusesAnOversizedDatagram) {
  SocketLog log;
  IPmcDataGramSocket* socket = Open();
  ASSERT_NE(socket, nullptr);
  char buffer[2048];
  std::int32_t received = -1;
  // The marker shows that a time-out sets the sender's address to null.
  IPmcNetAddress* from = reinterpret_cast<IPmcNetAddress*>(0x1);

  // 1.5 s of the layer's clock, run ten times faster.
  platform::testing::SetClockSpeed(10);
  // GetTickCount reads the same fast clock as the wait, so 1500 of its milliseconds pass in about
  // 150 real ones. The unsigned difference stays right even if the counter wraps in between.
  const DWORD start = GetTickCount();
  EXPECT_EQ(socket->receive(buffer, sizeof buffer, 1500, &received, &from), NPmcResult::kReceiveTimeout);
  const DWORD waited = GetTickCount() - start;
  EXPECT_GE(waited, 1500u);
  // Ten time-outs of the fast clock are a second and a half of real time: room
  // for a loaded machine, and still short of a wait that ignores the time-out.
  EXPECT_LT(waited, 10 * 1500u);
  EXPECT_EQ(from, nullptr);
  EXPECT_TRUE(log.Has("Trace", "select API timeout."));
  // The clock goes back to normal before the next part, so that its 2000 ms limit is real time
  // again.
  platform::testing::ResetClock();

  IPmcDataGramSocket* sender = Open();
  IPmcNetAddress* to = Loopback(socket->get_local_address()->get_port());
  // 3000 bytes do not fit the 2048 byte buffer. The receive then fails with 10040, WSAEMSGSIZE,
  // instead of returning a cut datagram. The send itself succeeds, so send() does not hold callers
  // to the 1400 of get_max_data_size().
  const std::string big(3000, 'b');
  ASSERT_EQ(sender->send(big.data(), static_cast<std::int32_t>(big.size()), to), NPmcResult::kSuccess);
  EXPECT_EQ(socket->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kReceiveFailed);
  EXPECT_TRUE(log.Has("Error", "fail recvfrom(). WSAGetLastError()=10040"));
  to->destroy();
  sender->destroy();
  socket->destroy();
}

TEST_F(PmcDataGramSocket, BroadcastNeedsTheOptionAndThenReachesTheListener) {
  SocketLog log;
  IPmcDataGramSocket* listener = Open();
  IPmcDataGramSocket* asker = Open();
  IPmcNetAddress* everyone = nullptr;
  ASSERT_EQ(pmc_create_net_address(NPmcNetAddress::kIPv4, &everyone), NPmcResult::kSuccess);
  ASSERT_EQ(everyone->assign_text("255.255.255.255", listener->get_local_address()->get_port()),
            NPmcResult::kSuccess);
  // Without the broadcast option the system refuses this address with 10013, WSAEACCES.
  EXPECT_EQ(asker->send("who", 3, everyone), NPmcResult::kSendFailed);
  EXPECT_TRUE(log.Has("Error", "fail send(). WSAGetLastError()=10013"));
  // Only the sender needs the option; the listener receives the broadcast as an ordinary datagram.
  ASSERT_EQ(asker->set_broadcast(true), NPmcResult::kSuccess);
  ASSERT_EQ(asker->send("who", 3, everyone), NPmcResult::kSuccess);
  char buffer[64];
  std::int32_t received = 0;
  IPmcNetAddress* from = nullptr;
  ASSERT_EQ(listener->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kSuccess);
  EXPECT_EQ(std::string(buffer, received), "who");
  from->destroy();
  everyone->destroy();
  asker->destroy();
  listener->destroy();
}

TEST_F(PmcDataGramSocket, AServerSocketOnARemappedPortShowsTheProductsPort) {
  // A port the system hands out and frees, which the product then knows as 161.
  WSADATA data;
  // The case calls the sockets library directly, so it needs a start-up of its own, balanced by
  // the WSACleanup at its end.
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  const SOCKET probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in any{};
  // The port stays 0, so bind picks a free one and getsockname reads it back in network byte
  // order.
  any.sin_family = AF_INET;
  ASSERT_EQ(bind(probe, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  int length = sizeof any;
  ASSERT_EQ(getsockname(probe, reinterpret_cast<sockaddr*>(&any), &length), 0);
  // The probe must be closed before the agent opens, since the agent binds this very port.
  closesocket(probe);
  platform::testing::RemapPort(161, ntohs(any.sin_port));

  // The mapping works both ways. Binding to 161 and sending to 161 use the real port underneath,
  // while the local address and the sender of the reply show 161 again.
  IPmcDataGramSocket* agent = Open(NPmcNetAddress::kIPv4, 161);
  ASSERT_NE(agent, nullptr);
  EXPECT_EQ(agent->get_local_address()->get_port(), 161);
  IPmcDataGramSocket* manager = Open();
  IPmcNetAddress* to = Loopback(161);
  ASSERT_EQ(manager->send("get", 3, to), NPmcResult::kSuccess);
  char buffer[64];
  std::int32_t received = 0;
  IPmcNetAddress* from = nullptr;
  ASSERT_EQ(agent->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kSuccess);
  ASSERT_EQ(agent->send("response", 8, from), NPmcResult::kSuccess);
  // The next receive overwrites the pointer, so the first address has to be destroyed before it.
  from->destroy();
  ASSERT_EQ(manager->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kSuccess);
  EXPECT_EQ(from->get_port(), 161);
  for (IPmcNetAddress* a : {to, from}) a->destroy();
  manager->destroy();
  agent->destroy();
  WSACleanup();
}

TEST_F(PmcDataGramSocket, EverySocketBalancesOnlyTheStartUpThatSucceeded) {
  // The case holds one start-up itself, so the count rests at 1. A creation that cleaned up once
  // too often would bring it to 0, and one that forgot to would leave it at 2.
  WSADATA data;
  ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  ASSERT_EQ(platform::testing::SocketsStartupCount(), 1);

  SocketLog log;
  // When WSAStartup itself fails there is nothing to balance, so the failed creation must not call
  // WSACleanup.
  platform::testing::FailNthCall("WSAStartup", 1);
  IPmcDataGramSocket* socket = nullptr;
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &socket), NPmcResult::kSocketCreateFailed);
  EXPECT_TRUE(log.Has("Error", "fail WSAStartup(). WSAGetLastError()="));
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 1);

  // Here the start-up succeeds and socket() fails with 10055, WSAENOBUFS. The creation has to give
  // back its own start-up, and the count returns to 1.
  platform::testing::FailNthCall("socket", 1);
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &socket), NPmcResult::kSocketCreateFailed);
  EXPECT_TRUE(log.Has("Error", "fail socket(). WSAGetLastError()=10055"));
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 1);

  // An open socket keeps its start-up until destroy(), so the count goes from 1 to 2 and back to
  // 1.
  socket = Open();
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 2);
  socket->destroy();
  EXPECT_EQ(platform::testing::SocketsStartupCount(), 1);
  // The test's own sockets still work.
  const SOCKET mine = ::socket(AF_INET, SOCK_DGRAM, 0);
  EXPECT_NE(mine, INVALID_SOCKET);
  closesocket(mine);
  // WSACleanup returns 0 only while a start-up is still held, which confirms that the case's own
  // one survived.
  EXPECT_EQ(WSACleanup(), 0);
}

TEST_F(PmcDataGramSocket, IpxSocketsWorkOnTheSimulatedNetworkOnly) {
  SocketLog log;
  IPmcDataGramSocket* socket = nullptr;
  // Without the simulated network the system has no IPX, and socket() fails with 10047,
  // WSAEAFNOSUPPORT.
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIpx, &socket), NPmcResult::kSocketCreateFailed);
  EXPECT_TRUE(log.Has("Error", "fail socket(). WSAGetLastError()=10047"));

  platform::testing::UseSimulatedIpx(true);
  // The parts are a four byte network, a six byte node and a socket number. They match
  // "00000001:0000C0FFEE01" and port 0x900F, to which the case sends below.
  const platform::testing::IpxAddress printer{{0, 0, 0, 1}, {0x00, 0x00, 0xC0, 0xFF, 0xEE, 0x01}, 0x900F};
  platform::testing::AddIpxResponder(
      printer, [](const std::vector<std::uint8_t>& request, const platform::testing::IpxAddress&) {
        // The responder answers with the request reversed, so "cba" for "abc" can only be its
        // reply and not an echo of the sent bytes.
        std::vector<std::uint8_t> reply(request.rbegin(), request.rend());
        return std::vector<std::vector<std::uint8_t>>{reply};
      });
  socket = Open(NPmcNetAddress::kIpx);
  ASSERT_NE(socket, nullptr);
  IPmcNetAddress* local = socket->get_local_address();
  EXPECT_EQ(local->get_protocol(), NPmcNetAddress::kIpx);
  EXPECT_EQ(TextOf(local), "00000001:000000000001");
  EXPECT_NE(local->get_port(), 0);
  // The largest IPX packet of 576 bytes less its 30 byte header leaves 546 for data.
  EXPECT_EQ(local->get_max_data_size(), 546);

  IPmcNetAddress* to = nullptr;
  ASSERT_EQ(pmc_create_net_address(NPmcNetAddress::kIpx, &to), NPmcResult::kSuccess);
  // The hex digits may be given in upper case, though get_text writes them in lower case. That is
  // why the case compares the text with lower case digits and the address itself with equals().
  ASSERT_EQ(to->assign_text("00000001:0000C0FFEE01", 0x900F), NPmcResult::kSuccess);
  ASSERT_EQ(socket->send("abc", 3, to), NPmcResult::kSuccess);
  char buffer[64];
  std::int32_t received = 0;
  IPmcNetAddress* from = nullptr;
  ASSERT_EQ(socket->receive(buffer, sizeof buffer, 2000, &received, &from), NPmcResult::kSuccess);
  EXPECT_EQ(std::string(buffer, received), "cba");
  EXPECT_EQ(TextOf(from), "00000001:0000c0ffee01");
  EXPECT_EQ(from->get_port(), 0x900F);
  EXPECT_TRUE(from->equals(to));

  // A second socket of this machine hears a datagram of the first.
  IPmcDataGramSocket* peer = Open(NPmcNetAddress::kIpx);
  // The peer's own address object serves as the destination; it stays the peer's and is not
  // destroyed here.
  ASSERT_EQ(socket->send("to peer", 7, peer->get_local_address()), NPmcResult::kSuccess);
  IPmcNetAddress* sender = nullptr;
  ASSERT_EQ(peer->receive(buffer, sizeof buffer, 2000, &received, &sender), NPmcResult::kSuccess);
  EXPECT_EQ(std::string(buffer, received), "to peer");
  EXPECT_EQ(sender->get_port(), local->get_port());
  // Only the addresses from the factory and from receive() are destroyed. The one in local goes
  // with its socket.
  for (IPmcNetAddress* a : {to, from, sender}) a->destroy();
  peer->destroy();
  socket->destroy();
}

}  // namespace
