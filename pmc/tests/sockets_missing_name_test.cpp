// kestpmc with a "wsock32" that lacks select: the miss is logged, the library
// still counts as loaded, and receiving fails with its own code. A program of
// its own, since the library is loaded once per process.
#define WIN32_LEAN_AND_MEAN
#include <winsock2.h>

#include <gtest/gtest.h>
#include <platform/testing.h>

#include "net/pmc_sockets.h"
#include "socket_log.h"

namespace {

template <class Function>
FARPROC Entry(Function* function) {
  return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(function));
}

TEST(PmcSocketsMissingName, AMissingFunctionIsLoggedAndItsOperationFails) {
  platform::testing::FakeModule lacking;
  auto& e = lacking.exports;
  e["WSAStartup"] = Entry(&WSAStartup);
  e["WSACleanup"] = Entry(&WSACleanup);
  e["WSAGetLastError"] = Entry(&WSAGetLastError);
  e["socket"] = Entry(&socket);
  e["bind"] = Entry(&bind);
  e["htons"] = Entry(&htons);
  e["ntohs"] = Entry(&ntohs);
  e["getsockname"] = Entry(&getsockname);
  e["gethostname"] = Entry(&gethostname);
  e["gethostbyname"] = Entry(&gethostbyname);
  e["getsockopt"] = Entry(&getsockopt);
  e["setsockopt"] = Entry(&setsockopt);
  e["inet_addr"] = Entry(&inet_addr);
  e["inet_ntoa"] = Entry(&inet_ntoa);
  e["sendto"] = Entry(&sendto);
  e["recvfrom"] = Entry(&recvfrom);
  e["closesocket"] = Entry(&closesocket);
  platform::testing::RegisterFakeModule(u"wsock32.dll", lacking);
  SocketLog log;

  IPmcDataGramSocket* datagram = nullptr;
  ASSERT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &datagram), NPmcResult::kSuccess);
  EXPECT_TRUE(
      log.Has("Error", "[NPmcSocketAPI::set_api] fail GetProcAddress \"select\": GetLastError()=127"));
  EXPECT_FALSE(log.Has("Error", "fail GetProcAddress \"recvfrom\""));
  EXPECT_EQ(platform::testing::ModuleUseCount(u"wsock32.dll"), 1u);

  // The socket itself works: a datagram goes out.
  IPmcNetAddress* self = nullptr;
  ASSERT_EQ(datagram->get_local_address()->copy(&self), NPmcResult::kSuccess);
  EXPECT_EQ(datagram->send("x", 1, self), NPmcResult::kSuccess);
  char buffer[16];
  std::int32_t received = -1;
  IPmcNetAddress* from = reinterpret_cast<IPmcNetAddress*>(0x1);
  EXPECT_EQ(datagram->receive(buffer, sizeof buffer, 100, &received, &from), NPmcResult::kReceiveFailed);
  EXPECT_EQ(from, nullptr);
  EXPECT_TRUE(log.Has("Error", "fail select(). WSAGetLastError()=127"));
  self->destroy();
  datagram->destroy();
}

}  // namespace
