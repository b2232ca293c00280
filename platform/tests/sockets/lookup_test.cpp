// Lookups that never leave the machine: dotted texts, "localhost", the host's
// own name and names a test registers; address texts both ways.
#include "socket_test_support.h"

namespace {

using namespace sockets_test;

using Lookups = StartedSockets;

// Checks name lookup and address conversion against names the tests set up themselves, so the
// results don't depend on a name server. The tests register a host name or address first, then run
// tables of inputs through gethostbyname, inet_addr and getaddrinfo, comparing both the answer and
// the last error. AddressOf turns the first address of a found entry into text, so its caller must
// have ruled out a null entry. Winsock owns the hostent and may reuse it on the next lookup, so
// each entry is examined before another is asked for.
std::string AddressOf(const hostent* entry) {
  in_addr a;
  std::memcpy(&a, entry->h_addr_list[0], 4);
  return inet_ntoa(a);
}

TEST_F(Lookups, NamesResolveOnlyFromTheMachinesOwnTable) {
  platform::testing::SetHostName("kest-host");
  ASSERT_TRUE(platform::testing::RegisterHostName("printer.example", "127.0.0.7"));
  char name[64];
  ASSERT_EQ(gethostname(name, sizeof name), 0);
  EXPECT_STREQ(name, "kest-host");
  // The name has nine characters and needs ten bytes with its terminator, so a buffer of nine is
  // just too small.
  EXPECT_EQ(gethostname(name, 9), SOCKET_ERROR) << "no room for the terminator";
  EXPECT_EQ(WSAGetLastError(), WSAEFAULT);

  struct Case {
    const char* name;
    const char* address;  // null: not found
  };
  // Letter case doesn't matter, a dotted address answers itself, and a name must match whole:
  // "printer" doesn't find "printer.example".
  const Case cases[] = {
      {"kest-host", "127.0.0.1"}, {"KEST-HOST", "127.0.0.1"},
      {"localhost", "127.0.0.1"}, {"Printer.Example", "127.0.0.7"},
      {"10.1.2.3", "10.1.2.3"},   {"www.example.com", nullptr},
      {"printer", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const hostent* entry = gethostbyname(c.name);
    if (c.address == nullptr) {
      EXPECT_EQ(entry, nullptr);
      EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
      continue;
    }
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->h_addrtype, AF_INET);
    EXPECT_EQ(entry->h_length, 4);
    EXPECT_EQ(AddressOf(entry), c.address);
    EXPECT_EQ(entry->h_addr_list[1], nullptr);
  }

  // The host's name can be made unresolvable and given another address.
  ASSERT_TRUE(platform::testing::SetHostAddress(""));
  EXPECT_EQ(gethostbyname("kest-host"), nullptr);
  EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
  ASSERT_TRUE(platform::testing::SetHostAddress("127.0.0.4"));
  // A null name asks for the host itself, which now has the address set just above.
  const hostent* own = gethostbyname(nullptr);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(AddressOf(own), "127.0.0.4");
  EXPECT_FALSE(platform::testing::SetHostAddress("not an address"));
}

TEST_F(Lookups, AddressTextsReadAndWriteLikeWindows) {
  struct Case {
    const char* text;
    u_long hostOrder;  // INADDR_NONE: refused
  };
  // The last part fills all bytes left over: in "10.1" the 1 takes 24 bits, in "10.1.2" the 2
  // takes 16. A leading 0x means hexadecimal and a leading 0 octal, so 017 is 15 and 08 is
  // refused. Text after a space is ignored.
  const Case cases[] = {
      {"127.0.0.1", 0x7F000001},  {"10.1", 0x0A000001},       {"10.1.2", 0x0A010002},
      {"0x7f.1", 0x7F000001},     {"017.0.0.1", 0x0F000001},  {"1.2.3.4 trailing", 0x01020304},
      {"1.2.3.4.5", INADDR_NONE}, {"256.1.1.1", INADDR_NONE}, {"1.2.3.x", INADDR_NONE},
      {"", INADDR_NONE},          {"08.1.1.1", INADDR_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // INADDR_NONE is all ones and reads the same in either byte order, so refused texts need no
    // case of their own.
    EXPECT_EQ(ntohl(inet_addr(c.text)), c.hostOrder);
  }
  EXPECT_EQ(inet_addr(nullptr), INADDR_NONE);
  in_addr a;
  a.s_addr = htonl(0xC0A8010A);
  EXPECT_STREQ(inet_ntoa(a), "192.168.1.10");
  // The swapped values hold on a little-endian machine, which is what Windows runs on.
  EXPECT_EQ(htons(0x1234), 0x3412);
  EXPECT_EQ(ntohs(htons(161)), 161);
  EXPECT_EQ(htonl(0x01020304), 0x04030201u);
}

TEST_F(Lookups, GetAddrInfoAnswersInternetAddressesInTheWindowsLayout) {
  ASSERT_TRUE(platform::testing::RegisterHostName("printer.example", "127.0.0.7"));
  addrinfo hints{};
  // Leaves the family open, yet the answer must be a single IPv4 entry.
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* result = nullptr;
  ASSERT_EQ(getaddrinfo("printer.example", "9100", &hints, &result), 0);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->ai_family, AF_INET);
  EXPECT_EQ(result->ai_socktype, SOCK_STREAM);
  EXPECT_EQ(result->ai_protocol, IPPROTO_TCP);
  EXPECT_EQ(result->ai_addrlen, sizeof(sockaddr_in));
  EXPECT_STREQ(result->ai_canonname, "printer.example");
  sockaddr_in found;
  std::memcpy(&found, result->ai_addr, sizeof found);
  EXPECT_EQ(TextOf(found), "127.0.0.7");
  EXPECT_EQ(ntohs(found.sin_port), 9100);
  EXPECT_EQ(result->ai_next, nullptr);
  freeaddrinfo(result);

  struct Case {
    const char* node;
    const char* service;
    int family;
    int flags;
    int answer;
    const char* address;
  };
  // Without a node, AI_PASSIVE gives the wildcard address for binding and its absence gives
  // loopback. AI_NUMERICHOST refuses even "localhost", and port 70000 is past the 16-bit limit of
  // 65535.
  const Case cases[] = {
      {"localhost", nullptr, AF_INET, 0, 0, "127.0.0.1"},
      {nullptr, "161", AF_UNSPEC, AI_PASSIVE, 0, "0.0.0.0"},
      {nullptr, "161", AF_UNSPEC, 0, 0, "127.0.0.1"},
      {"127.0.0.9", nullptr, AF_UNSPEC, AI_NUMERICHOST, 0, "127.0.0.9"},
      {"localhost", nullptr, AF_UNSPEC, AI_NUMERICHOST, EAI_NONAME, nullptr},
      {"nowhere.example", nullptr, AF_UNSPEC, 0, EAI_NONAME, nullptr},
      {nullptr, nullptr, AF_UNSPEC, 0, EAI_NONAME, nullptr},
      {"localhost", "snmp", AF_UNSPEC, 0, EAI_SERVICE, nullptr},
      {"localhost", "70000", AF_UNSPEC, 0, EAI_SERVICE, nullptr},
      {"localhost", nullptr, AF_IPX, 0, EAI_FAMILY, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.node ? c.node : "(null)") + " " + (c.service ? c.service : "(null)"));
    addrinfo h{};
    h.ai_family = c.family;
    h.ai_flags = c.flags;
    // A recognizable non-null value that is never dereferenced: a failing call has to overwrite it
    // with null to pass.
    addrinfo* r = reinterpret_cast<addrinfo*>(0x1);
    EXPECT_EQ(getaddrinfo(c.node, c.service, &h, &r), c.answer);
    if (c.answer != 0) {
      EXPECT_EQ(r, nullptr);
      // The EAI codes are Winsock error numbers, so the returned value and the last error can be
      // compared directly.
      EXPECT_EQ(WSAGetLastError(), c.answer);
      continue;
    }
    ASSERT_NE(r, nullptr);
    sockaddr_in a;
    std::memcpy(&a, r->ai_addr, sizeof a);
    EXPECT_EQ(TextOf(a), c.address);
    freeaddrinfo(r);
  }
}

}  // namespace
