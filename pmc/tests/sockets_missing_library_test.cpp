// kestpmc without a sockets library: it loads "wsock32" once per process, so
// this case has a program of its own.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "net/pmc_sockets.h"

namespace {

TEST(PmcSocketsWithoutLibrary, FactoriesAnswerUnavailableButCheckTheirOutFirst) {
  // A library whose start-up fails cannot be loaded, like one that is absent.
  platform::testing::FakeModule broken;
  broken.entry = [](HMODULE, DWORD reason) { return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE; };
  platform::testing::RegisterFakeModule(u"wsock32.dll", broken);

  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(pmc_create_net_address(NPmcNetAddress::kIPv4, nullptr), NPmcResult::kInvalidArgument);

  IPmcDataGramSocket* socket = reinterpret_cast<IPmcDataGramSocket*>(0x1);
  EXPECT_EQ(pmc_create_data_gram_socket(NPmcNetAddress::kIPv4, &socket),
            NPmcResult::kSocketLibraryUnavailable);
  EXPECT_EQ(pmc_create_data_gram_server_socket(NPmcNetAddress::kIpx, 0, &socket),
            NPmcResult::kSocketLibraryUnavailable);
  EXPECT_EQ(socket, reinterpret_cast<IPmcDataGramSocket*>(0x1)) << "the caller's pointer stays as it was";
  IPmcNetAddress* address = nullptr;
  EXPECT_EQ(pmc_create_net_address(NPmcNetAddress::kIPv4, &address), NPmcResult::kSocketLibraryUnavailable);

  NPmcResult::ECode result = NPmcResult::kError;
  IPmcNetworkAddress* text = pmc_create_network_address(&result);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(result, NPmcResult::kSuccess);
  ASSERT_EQ(text->set("127.0.0.1", IPmcNetworkAddress::kIp, 161), NPmcResult::kSuccess);
  EXPECT_EQ(pmc_create_net_address_from_ipmc_network_address(text, &address),
            NPmcResult::kSocketLibraryUnavailable);
  EXPECT_EQ(address, nullptr);
  text->destroy();
}

}  // namespace
