// Loading, using and unloading kestpmc, twice, from a program that does not
// link it: start-up and teardown must leave nothing behind (LSan).
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <fstream>
#include <sstream>
#include <string>

#include "log/pmc_log.h"

namespace {

using GetManagerFn = IPmcLogManager* (*)();
using LogWriteFn = NPmcResult::ECode (*)(const char*, NPmcLogging::ELogLevel, const char*, ...);

// Every call into the library goes through a pointer looked up at run time. The pointers got from
// the module are used only before its FreeLibrary, and the second round looks them all up again.
TEST(KestpmcUnload, LoadUseAndUnloadTwice) {
  for (int round = 0; round < 2; ++round) {
    HMODULE module = LoadLibraryW(u"kestpmc.dll");
    ASSERT_NE(module, nullptr);
    // The manager is found by its fixed ordinal, 200, not by name. The step through void* lets the
    // pointer change its function type without a cast warning.
    auto getManager = reinterpret_cast<GetManagerFn>(
        reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(200))));
    // The mangled name spells out the parameter types, so changing the signature of pmc_log_write
    // makes this lookup return null.
    auto logWrite = reinterpret_cast<LogWriteFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "_Z13pmc_log_writePKcN11NPmcLogging9ELogLevelES0_z")));
    ASSERT_NE(getManager, nullptr);
    ASSERT_NE(logWrite, nullptr);
    IPmcLogManager* manager = getManager();
    IPmcLogOutput* output = manager->create_output("file", "unload");
    void* file = nullptr;
    ASSERT_EQ(output->query_interface(NPmcLogIds::kFileLogOutput, &file), NPmcResult::kSuccess);
    static_cast<IPmcFileLogOutput*>(file)->set_file_name("C:\\Windows\\Temp\\kestpmc.log");
    // Neither "socket" nor "extra" gets a session here. Their lines are expected in the file
    // through this one.
    IPmcLogSession* all = manager->create_session("All", nullptr, nullptr);
    all->set_level(NPmcLogging::kLogAll);
    ASSERT_EQ(all->add_output(output), NPmcResult::kSuccess);
    EXPECT_EQ(logWrite("socket", NPmcLogging::kLogInfo, "round %d", round), NPmcResult::kSuccess);
    EXPECT_EQ(logWrite("extra", NPmcLogging::kLogInfo, "round %d", round), NPmcResult::kSuccess);
    EXPECT_TRUE(FreeLibrary(module));
    // A count of zero shows that the library really left, so the next round runs its start-up code
    // again.
    EXPECT_EQ(platform::testing::ModuleUseCount(u"kestpmc.dll"), 0u);
  }
  // Each round's lines reached the file, which the first unloading closed.
  std::ifstream in(platform::testing::LinuxPathOf(u"C:\\Windows\\Temp\\kestpmc.log"), std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const std::string content = text.str();
  // The name is padded to 16 characters: "socket" takes ten spaces, "extra" eleven. Finding round
  // 0 beside round 1 shows that the second load added to the file instead of emptying it.
  EXPECT_NE(content.find("socket          , Info , round 0\r\n"), std::string::npos) << content;
  EXPECT_NE(content.find("extra           , Info , round 1\r\n"), std::string::npos) << content;
}

}  // namespace
