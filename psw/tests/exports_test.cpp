// kestpsw as its callers load it: exactly the names of its .def, found by the
// layer's loader with kestpmc beside it, and the transport test.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "psw_exports.h"
#include "exports/dynamic_symbols.h"

namespace {

TEST(KestpswExports, TheLibraryExportsExactlyTheNamesOfItsDef) {
  std::set<std::string> listed;
  std::ifstream in(KEST_PSW_EXPORT_LIST);
  for (std::string name; std::getline(in, name);)
    if (!name.empty()) listed.insert(name);
  EXPECT_EQ(listed.size(), 33u + 44u) << "33 functions and the option classes' members";
#if defined(__clang__)
  // An abstract class is never a whole object: clang makes no complete-object
  // constructors (C1) for the option base class, where GCC makes them as
  // aliases of the base-object ones (C2), which callers reach alike.
  listed.erase("_ZN17CPSWDevCommOptionC1Ev");
  listed.erase("_ZN17CPSWDevCommOptionC1ERKS_");
#endif
  EXPECT_EQ(kest_test::DynamicSymbols(KEST_PSW_PATH), listed);
}

TEST(KestpswExports, LoadedByNameItAnswersThroughItsExports) {
  HMODULE module = LoadLibraryW(u"kestpsw.dll");
  ASSERT_NE(module, nullptr);
  auto init = reinterpret_cast<std::int32_t (*)(PSWHANDLE*)>(reinterpret_cast<void*>(GetProcAddress(module, "PSWInit")));
  auto count = reinterpret_cast<std::int32_t (*)(PSWHANDLE, std::int32_t*)>(
      reinterpret_cast<void*>(GetProcAddress(module, "PSWGetNumberOfTonerInfo")));
  auto uninit = reinterpret_cast<void (*)(PSWHANDLE)>(reinterpret_cast<void*>(GetProcAddress(module, "PSWUnInit")));
  ASSERT_NE(init, nullptr);
  ASSERT_NE(count, nullptr);
  ASSERT_NE(uninit, nullptr);
  PSWHANDLE handle = nullptr;
  ASSERT_EQ(init(&handle), 0);
  std::int32_t toners = 0;
  EXPECT_EQ(count(handle, &toners), -8) << "no status object is ever attached";
  uninit(handle);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST(KestpswTransport, ADatagramSocketIsMadeAndReleasedAtOnce) {
  const std::size_t handles = platform::testing::LiveHandleCount();
  EXPECT_EQ(PSWTransportAvailable(1), 1);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  EXPECT_EQ(PSWTransportAvailable(2), 0) << "IPX is off";
  EXPECT_EQ(PSWTransportAvailable(3), 0);
  EXPECT_EQ(PSWTransportAvailable(0), 0);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  platform::testing::UseSimulatedIpx(true);
  EXPECT_EQ(PSWTransportAvailable(2), 1);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
  platform::testing::ResetIpxNetwork();
}

}  // namespace
