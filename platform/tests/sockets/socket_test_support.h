// Small helpers of the sockets tests: a started library, loopback addresses
// and ports the system chooses, so parallel test runs never meet.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>
#include <wsipx.h>

#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>

namespace sockets_test {

class StartedSockets : public ::testing::Test {
 protected:
  void SetUp() override {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &data), 0);
  }
  void TearDown() override {
    platform::testing::ResetSocketPolicy();
    platform::testing::ResetIpxNetwork();
    platform::testing::ResetClock();
    WSACleanup();
  }
};

inline sockaddr_in Address(const char* dotted, u_short port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = inet_addr(dotted);
  return a;
}

inline sockaddr* Generic(sockaddr_in& a) {
  return reinterpret_cast<sockaddr*>(&a);
}

inline u_short PortOf(SOCKET s) {
  sockaddr_in a{};
  int length = sizeof a;
  if (getsockname(s, Generic(a), &length) != 0) return 0;
  return ntohs(a.sin_port);
}

inline std::string TextOf(const sockaddr_in& a) {
  return inet_ntoa(a.sin_addr);
}

// A datagram socket bound to dotted:port (port 0: the system chooses). A
// shared (reused) port 0 is chosen unshared first: Linux may hand a shared bind
// of port 0 a port that another test process's shared socket holds.
inline SOCKET BoundUdp(const char* dotted = "127.0.0.1", u_short port = 0, bool reuse = false) {
  if (reuse && port == 0) {
    const SOCKET probe = BoundUdp(dotted);
    if (probe == INVALID_SOCKET) return probe;
    port = PortOf(probe);
    closesocket(probe);
    if (port == 0) return INVALID_SOCKET;
  }
  SOCKET s = socket(AF_INET, SOCK_DGRAM, 0);
  if (s == INVALID_SOCKET) return s;
  if (reuse) {
    const int on = 1;
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on);
  }
  sockaddr_in a = Address(dotted, port);
  if (bind(s, Generic(a), sizeof a) != 0) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  return s;
}

// Makes later receives on s give up after ms (a test never hangs on a lost datagram).
inline void ReceiveTimeout(SOCKET s, DWORD ms) {
  setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms), sizeof ms);
}

inline int SendText(SOCKET s, const std::string& text, sockaddr_in to) {
  return sendto(s, text.data(), static_cast<int>(text.size()), 0, Generic(to), sizeof to);
}

// One datagram as text, and its sender; empty with the error in *error.
inline std::string ReceiveText(SOCKET s, sockaddr_in* from = nullptr, int* error = nullptr) {
  char buffer[2048];
  sockaddr_in sender{};
  int length = sizeof sender;
  const int n = recvfrom(s, buffer, sizeof buffer, 0, Generic(sender), &length);
  if (error != nullptr) *error = n < 0 ? WSAGetLastError() : 0;
  if (from != nullptr) *from = sender;
  return n < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(n));
}

}  // namespace sockets_test
