// kestpsw without a sockets library: kestpmc loads "wsock32" once per
// process, so this has a program of its own.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include "psw_exports.h"
#include "psw_test_support.h"

namespace {

TEST(PswWithoutSockets, NoTransportAndASearchLogsTheBroadcastThatFailed) {
  platform::testing::FakeModule broken;
  broken.entry = [](HMODULE, DWORD reason) { return reason == DLL_PROCESS_ATTACH ? FALSE : TRUE; };
  platform::testing::RegisterFakeModule(u"wsock32.dll", broken);

  EXPECT_EQ(PSWTransportAvailable(1), 0);
  EXPECT_EQ(PSWTransportAvailable(2), 0);

  psw_test::PswFileLog log(1);
  auto session = psw_test::NewSession();
  std::int32_t count = 77;
  EXPECT_EQ(PSWFindDeviceSNMP(session.get(), nullptr, 1, 100, 0, &count), -206);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(log.Texts(), std::vector<std::string>{"m_pFindDeviceSnmp->send_broad_cast()"});
  char address[32], model[64], third[8], objectId[64];
  EXPECT_EQ(PSWGetDeviceNext(session.get(), address, model, third, objectId), 0);
}

}  // namespace
