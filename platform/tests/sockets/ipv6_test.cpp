// IPv6 on the layer's sockets: streams and datagrams over ::1, the loopback
// rule for IPv6 destinations, lookups that answer IPv6, and the address texts
// of inet_pton and inet_ntop.
#include <thread>

#include "socket_test_support.h"

namespace {

using namespace sockets_test;

// Exercises IPv6 connections, datagrams, lookups and address parsing through the Winsock calls.
// Small converters turn text and port into a sockaddr_in6, pass it as a generic address and turn
// results back into text for comparison. Tests that need real traffic use the Ipv6 fixture, which
// skips them where ::1 cannot be bound; the address text test needs only started sockets and runs
// everywhere. Name lengths matter throughout: an IPv6 name takes 28 bytes and an IPv4 one 16.
sockaddr_in6 Address6(const char* text, u_short port) {
  sockaddr_in6 a{};
  a.sin6_family = AF_INET6;
  a.sin6_port = htons(port);
  EXPECT_EQ(inet_pton(AF_INET6, text, &a.sin6_addr), 1) << text;
  return a;
}

// Takes a non-const reference so that the socket call can write a name into the caller's variable.
// The length passed beside it must be that of sockaddr_in6.
sockaddr* Generic6(sockaddr_in6& a) {
  return reinterpret_cast<sockaddr*>(&a);
}

// Gives "?" when the conversion fails, so a comparison then fails with a visible text instead of
// reading a null pointer.
std::string Text6(const sockaddr_in6& a) {
  char text[INET6_ADDRSTRLEN] = {};
  return inet_ntop(AF_INET6, &a.sin6_addr, text, sizeof text) != nullptr ? text : "?";
}

using AddressTexts = StartedSockets;

// The probe runs before each test, so on a machine without IPv6 every test of this fixture is
// reported as skipped rather than failed.
class Ipv6 : public StartedSockets {
 protected:
  void SetUp() override {
    // Must come first: without start-up the probe socket could not be created, and every test
    // would be skipped.
    StartedSockets::SetUp();
    // The machine may have no IPv6 loopback (IPv6 switched off).
    SOCKET probe = socket(AF_INET6, SOCK_DGRAM, 0);
    sockaddr_in6 a = Address6("::1", 0);
    // Creating the socket is not enough, since that can succeed where ::1 is not configured;
    // binding to it decides. Port 0 avoids a clash with a port in use.
    const bool bound = probe != INVALID_SOCKET && bind(probe, Generic6(a), sizeof a) == 0;
    if (probe != INVALID_SOCKET) closesocket(probe);
    if (!bound) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  }

  // A stream listener on ::1 and the port the system gave it.
  SOCKET Listener6(u_short* port) {
    SOCKET s = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in6 a = Address6("::1", 0);
    if (bind(s, Generic6(a), sizeof a) != 0 || listen(s, SOMAXCONN) != 0) return INVALID_SOCKET;
    sockaddr_in6 bound{};
    int length = sizeof bound;
    if (getsockname(s, Generic6(bound), &length) != 0 || length != sizeof bound) return INVALID_SOCKET;
    *port = ntohs(bound.sin6_port);
    return s;
  }
};

TEST_F(Ipv6, StreamConnectsAndAcceptsOnTheLoopbackWithIpv6Names) {
  u_short port = 0;
  const SOCKET listener = Listener6(&port);
  ASSERT_NE(listener, INVALID_SOCKET);
  ASSERT_NE(port, 0);
  const SOCKET client = socket(AF_INET6, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in6 to = Address6("::1", port);
  // connect can finish before accept is called, because the listener's backlog completes the
  // connection. That lets one thread play both sides.
  ASSERT_EQ(connect(client, Generic6(to), sizeof to), 0) << WSAGetLastError();

  // accept wants room for the 28-byte name; then it writes the peer's.
  sockaddr_in6 peer{};
  // At 16 bytes the name buffer is too small. The refused accept must not use up the waiting
  // connection, as the second accept has to return it.
  int length = sizeof(sockaddr_in);
  EXPECT_EQ(accept(listener, Generic6(peer), &length), INVALID_SOCKET);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  length = sizeof peer;
  const SOCKET server = accept(listener, Generic6(peer), &length);
  ASSERT_NE(server, INVALID_SOCKET);
  EXPECT_EQ(length, static_cast<int>(sizeof(sockaddr_in6)));
  EXPECT_EQ(peer.sin6_family, AF_INET6);
  EXPECT_EQ(Text6(peer), "::1");

  ASSERT_EQ(send(client, "job", 3, 0), 3);
  // Zeroed and larger than the 3 bytes received, so the text is terminated for the string
  // comparison.
  char got[8] = {};
  ASSERT_EQ(recv(server, got, sizeof got, 0), 3);
  EXPECT_STREQ(got, "job");

  sockaddr_in6 name{};
  length = sizeof name;
  ASSERT_EQ(getpeername(client, Generic6(name), &length), 0);
  // The client's peer is the listener's address, so the port must be the one the listener was
  // given.
  EXPECT_EQ(ntohs(name.sin6_port), port);
  EXPECT_EQ(Text6(name), "::1");
  // A name buffer of the IPv4 size is too small for it.
  sockaddr_in small{};
  length = sizeof small;
  EXPECT_EQ(getsockname(client, Generic(small), &length), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  for (SOCKET s : {client, server, listener}) closesocket(s);
}

TEST_F(Ipv6, DatagramsGoBothWaysOnTheLoopback) {
  // This socket is never bound explicitly; its first sendto gives it a port. The receiver learns
  // that port from the sender's name and answers to it.
  const SOCKET a = socket(AF_INET6, SOCK_DGRAM, 0);
  const SOCKET b = socket(AF_INET6, SOCK_DGRAM, 0);
  sockaddr_in6 here = Address6("::1", 0);
  ASSERT_EQ(bind(b, Generic6(here), sizeof here), 0);
  sockaddr_in6 bName{};
  int length = sizeof bName;
  ASSERT_EQ(getsockname(b, Generic6(bName), &length), 0);
  ReceiveTimeout(b, 5000);
  ASSERT_EQ(sendto(a, "ping", 4, 0, Generic6(bName), sizeof bName), 4) << WSAGetLastError();
  char buffer[16] = {};
  sockaddr_in6 from{};
  // The length goes in as the room available and comes out as the size written, so it is set again
  // before each use.
  length = sizeof from;
  ASSERT_EQ(recvfrom(b, buffer, sizeof buffer, 0, Generic6(from), &length), 4);
  EXPECT_STREQ(buffer, "ping");
  EXPECT_EQ(length, static_cast<int>(sizeof(sockaddr_in6)));
  EXPECT_EQ(Text6(from), "::1");
  ReceiveTimeout(a, 5000);
  ASSERT_EQ(sendto(b, "pong", 4, 0, Generic6(from), sizeof from), 4);
  ASSERT_EQ(recv(a, buffer, sizeof buffer, 0), 4);
  closesocket(a);
  closesocket(b);
}

// Every IPv6 destination but ::1 is refused before anything is sent, and
// counted; so is an IPv4-shaped one on an IPv6 socket.
TEST_F(Ipv6, DestinationsOtherThanTheLoopbackAreRefused) {
  struct Case {
    const char* address;
    int type;
  };
  const Case cases[] = {
      {"2001:db8::1", SOCK_STREAM},     {"fe80::1", SOCK_STREAM},   {"::", SOCK_STREAM},
      {"::ffff:127.0.0.1", SOCK_STREAM}, {"ff02::1", SOCK_DGRAM}, {"2001:db8::7", SOCK_DGRAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::size_t refused = platform::testing::RefusedDestinationCount();
    const SOCKET s = socket(AF_INET6, c.type, 0);
    ASSERT_NE(s, INVALID_SOCKET);
    sockaddr_in6 to = Address6(c.address, 9100);
    // A stream names its destination in connect and a datagram in sendto, so both entrances to the
    // guard are tried.
    const int answer = c.type == SOCK_STREAM ? connect(s, Generic6(to), sizeof to)
                                             : sendto(s, "x", 1, 0, Generic6(to), sizeof to);
    EXPECT_EQ(answer, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENETUNREACH);
    EXPECT_EQ(platform::testing::RefusedDestinationCount(), refused + 1);
    closesocket(s);
  }
  // The families must match, and an IPv6 name needs its 28 bytes.
  const SOCKET s = socket(AF_INET6, SOCK_STREAM, 0);
  sockaddr_in v4 = Address("127.0.0.1", 9100);
  // The address is a loopback one, so the error comes from the family mismatch and not from the
  // guard. The IPv4 socket below gives the same error for an IPv6 name.
  EXPECT_EQ(connect(s, Generic(v4), sizeof v4), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  sockaddr_in6 v6 = Address6("::1", 9100);
  // The family is right, but the stated length is 16 rather than 28, which is reported as a bad
  // buffer.
  EXPECT_EQ(connect(s, Generic6(v6), sizeof(sockaddr_in)), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);
  closesocket(s);
  const SOCKET s4 = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(s4, Generic6(v6), sizeof v6), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  closesocket(s4);
}

TEST_F(Ipv6, GetAddrInfoAnswersIpv6ForItsLiteralsAndForLocalhost) {
  // answer is getaddrinfo's return value. Where it is not 0, answerFamily and address are not
  // looked at.
  struct Case {
    const char* node;
    int family;
    int flags;
    int answer;
    int answerFamily;
    const char* address;
  };
  // A null node means the loopback address, or "::" with AI_PASSIVE for a listener. A literal of
  // the other family has no answer, and AI_NUMERICHOST turns away names, even localhost. A lookup
  // sends nothing, so outside addresses are answered as well.
  const Case cases[] = {
      {"::1", AF_UNSPEC, 0, 0, AF_INET6, "::1"},
      {"::1", AF_INET6, AI_NUMERICHOST, 0, AF_INET6, "::1"},
      {"0:0:0:0:0:0:0:1", AF_UNSPEC, 0, 0, AF_INET6, "::1"},
      {"2001:DB8::A", AF_UNSPEC, 0, 0, AF_INET6, "2001:db8::a"},
      {"localhost", AF_INET6, 0, 0, AF_INET6, "::1"},
      {nullptr, AF_INET6, 0, 0, AF_INET6, "::1"},
      {nullptr, AF_INET6, AI_PASSIVE, 0, AF_INET6, "::"},
      {"::1", AF_INET, 0, EAI_NONAME, 0, nullptr},
      {"127.0.0.1", AF_INET6, 0, EAI_NONAME, 0, nullptr},
      {"localhost", AF_INET6, AI_NUMERICHOST, EAI_NONAME, 0, nullptr},
      {"1::2::3", AF_UNSPEC, 0, EAI_NONAME, 0, nullptr},
      {"127.0.0.1", AF_UNSPEC, 0, 0, AF_INET, "127.0.0.1"},
  };
  for (const Case& c : cases) {
    // A std::string must not be built from a null pointer, hence the substitute for a null node.
    SCOPED_TRACE(std::string(c.node ? c.node : "(null)") + " family " + std::to_string(c.family));
    addrinfo hints{};
    hints.ai_family = c.family;
    hints.ai_flags = c.flags;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* r = nullptr;
    EXPECT_EQ(getaddrinfo(c.node, "9100", &hints, &r), c.answer);
    if (c.answer != 0) {
      // The result pointer must still be null after a failed lookup, so there is nothing to free.
      EXPECT_EQ(r, nullptr);
      continue;
    }
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->ai_family, c.answerFamily);
    if (c.answerFamily == AF_INET6) {
      ASSERT_EQ(r->ai_addrlen, sizeof(sockaddr_in6));
      sockaddr_in6 a;
      // Copied into a variable of the right type instead of reading through a cast pointer, which
      // avoids alignment and aliasing trouble.
      std::memcpy(&a, r->ai_addr, sizeof a);
      EXPECT_EQ(a.sin6_family, AF_INET6);
      EXPECT_EQ(ntohs(a.sin6_port), 9100);
      EXPECT_EQ(a.sin6_flowinfo, 0u);
      EXPECT_EQ(a.sin6_scope_id, 0u);
      EXPECT_EQ(Text6(a), c.address);
    } else {
      ASSERT_EQ(r->ai_addrlen, sizeof(sockaddr_in));
      sockaddr_in a;
      std::memcpy(&a, r->ai_addr, sizeof a);
      EXPECT_EQ(TextOf(a), c.address);
    }
    freeaddrinfo(r);
  }
}

// inet_pton takes only the strict forms; inet_ntop writes the shortest one.
TEST_F(AddressTexts, OfBothFamiliesReadStrictlyAndWriteShortest) {
  struct Case {
    int family;
    const char* text;
    int answer;
    const char* back;  // inet_ntop's text of what was read
  };
  const Case cases[] = {
      {AF_INET6, "::1", 1, "::1"},
      {AF_INET6, "::", 1, "::"},
      {AF_INET6, "1::", 1, "1::"},
      {AF_INET6, "2001:0db8:0000:0000:0000:ff00:0042:8329", 1, "2001:db8::ff00:42:8329"},
      {AF_INET6, "1:0:0:2:0:0:0:3", 1, "1:0:0:2::3"},
      {AF_INET6, "1:2:3:4:5:6:7:8", 1, "1:2:3:4:5:6:7:8"},
      {AF_INET6, "1:0:3:4:5:6:7:8", 1, "1:0:3:4:5:6:7:8"},
      {AF_INET6, "::ffff:127.0.0.1", 1, "::ffff:127.0.0.1"},
      {AF_INET6, "64:ff9b::192.0.2.33", 1, "64:ff9b::c000:221"},
      {AF_INET6, "1::2::3", 0, nullptr},
      {AF_INET6, "12345::", 0, nullptr},
      {AF_INET6, "1:2:3:4:5:6:7", 0, nullptr},
      {AF_INET6, "1:2:3:4:5:6:7:8:9", 0, nullptr},
      {AF_INET6, ":1", 0, nullptr},
      {AF_INET6, "1:", 0, nullptr},
      {AF_INET6, "::1.2.3", 0, nullptr},
      {AF_INET6, "::g", 0, nullptr},
      {AF_INET6, "", 0, nullptr},
      {AF_INET, "127.0.0.1", 1, "127.0.0.1"},
      {AF_INET, "255.255.255.255", 1, "255.255.255.255"},
      {AF_INET, "127.1", 0, nullptr},
      {AF_INET, "010.0.0.1", 0, nullptr},
      {AF_INET, "256.0.0.1", 0, nullptr},
      {AF_INET, "1.2.3.4 ", 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Sixteen bytes hold an address of either family; an IPv4 one fills the first four.
    unsigned char address[16] = {};
    EXPECT_EQ(inet_pton(c.family, c.text, address), c.answer);
    if (c.answer != 1) continue;
    char text[INET6_ADDRSTRLEN] = {};
    ASSERT_NE(inet_ntop(c.family, address, text, sizeof text), nullptr);
    EXPECT_STREQ(text, c.back);
  }
  unsigned char address[16] = {};
  // An unknown family is an error, -1 with a code to read, whereas a malformed text is just 0.
  EXPECT_EQ(inet_pton(AF_IPX, "::1", address), SOCKET_ERROR);
  EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
  EXPECT_EQ(InetPtonW(AF_INET6, TEXT("::1"), address), 1);
  EXPECT_EQ(address[15], 1);
  EXPECT_EQ(InetPtonW(AF_INET6, TEXT("::\u00e91"), address), 0);
  char small[3];
  // "::1" needs four characters with its terminator, one more than the buffer has.
  EXPECT_EQ(inet_ntop(AF_INET6, address, small, sizeof small), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
