// kestpmc as a library: it exports exactly its .def list, its fixed ordinals
// lead to the functions of those names, and start-up has run when it loads.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "base/pmc_string.h"
#include "base/pmc_thread.h"
#include "log/pmc_log.h"
#include "snmp/pmc_snmp.h"
#include "exports/dynamic_symbols.h"

namespace {

// Compares the built kestpmc library with what its users rely on: the set of exported names, the
// fixed ordinals, the log sessions present after loading, and exported classes used from another
// module. The expected names are read from the list at KEST_PMC_EXPORT_LIST, and the actual ones
// come from the library file at KEST_PMC_PATH. The ordinal test goes through the loader at run
// time, while the last two call the linked library directly.
std::set<std::string> ListedNames() {
  std::set<std::string> names;
  std::ifstream in(KEST_PMC_EXPORT_LIST);
  for (std::string name; std::getline(in, name);) {
    if (!name.empty()) names.insert(name);
  }
  return names;
}

// Comparing whole sets catches a missing name as well as an extra one. The names below are checked
// separately, so dropping one from both list and library still fails. _ZTV and _ZTI are the vtable
// and type information of CPmcThread.
TEST(KestpmcExports, TheLibraryExportsExactlyItsDefList) {
  const std::set<std::string> exported = kest_test::DynamicSymbols(KEST_PMC_PATH);
  EXPECT_EQ(exported, ListedNames());
  for (const char* name :
       {"pmc_get_log_manager", "pmc_create_log_message", "pms_create_pdu_list", "pms_get_snmp_translator",
        "pms_create_raw_packet", "_ZN10CPmcString4nposE", "_ZN10CPmcString13m_pNullStringE",
        "_ZTV10CPmcThread", "_ZTI10CPmcThread", "_Z13pmc_log_writePKcN11NPmcLogging9ELogLevelES0_z"}) {
    EXPECT_EQ(exported.count(name), 1u) << name;
  }
  // Internal classes stay inside.
  for (const std::string& name : exported) EXPECT_EQ(name.find("CPmcLogManager"), std::string::npos) << name;
}

// Callers may bind by number, so moving an ordinal would silently send them to another function.
TEST(KestpmcExports, FixedOrdinalsLeadToTheirFunctions) {
  HMODULE module = LoadLibraryW(u"kestpmc.dll");
  ASSERT_NE(module, nullptr);
  const struct {
    WORD ordinal;
    const char* name;
  } fixed[] = {{200, "pmc_get_log_manager"},    {201, "pmc_get_log_session"},
               {202, "pmc_set_log_level"},      {203, "pmc_set_log_header"},
               {206, "pmc_create_log_message"}, {1, "pms_create_var_bind"},
               {2, "pms_create_var_bind_list"}, {3, "pms_create_pdu"},
               {4, "pms_create_snmp_target"},   {5, "pms_create_snmp_c_target"},
               {6, "pms_create_snmp_packet"},   {7, "pms_create_snmp_packet_list"},
               {8, "pms_create_pdu_list"},      {110, "pms_get_snmp_translator"},
               {111, "pms_create_raw_packet"}};
  for (const auto& f : fixed) {
    FARPROC byName = GetProcAddress(module, f.name);
    ASSERT_NE(byName, nullptr) << f.name;
    // MAKEINTRESOURCEA passes the ordinal in place of a name pointer.
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(f.ordinal)), byName) << f.ordinal;
  }
  // The loaded module must be the same copy this test is linked to, so the addresses agree.
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "pmc_get_log_manager")),
            reinterpret_cast<void*>(&pmc_get_log_manager));
  EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(8))),
            reinterpret_cast<void*>(&pms_create_pdu_list));
  // Numbers beside and between the fixed ones, such as 204 and 205, must stay unassigned.
  for (WORD missing : {9, 99, 102, 109, 112, 204, 205, 207}) {
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(missing)), nullptr) << missing;
  }
  FreeLibrary(module);
}

TEST(KestpmcExports, StartUpHasMadeTheLibrarysSessions) {
  // Preset to success, so kError must come from the lookup.
  NPmcResult::ECode result = NPmcResult::kSuccess;
  // An ordinary session exists under each name: it has no group interface.
  for (const char* name : {"socket", "snmp"}) {
    EXPECT_EQ(pmc_get_log_manager()->get_session_group(name, &result), nullptr);
    EXPECT_EQ(result, NPmcResult::kError) << name;
  }
  EXPECT_STREQ(pmc_get_log_manager()->create_output("file", nullptr)->get_name(), "null_file");
  EXPECT_STREQ(pmc_get_log_manager()->create_output("stdout", nullptr)->get_name(), "null_standard");
}

TEST(KestpmcExports, ExportedClassesWorkFromOutside) {
  CPmcString s("ab");
  s += "cd";
  EXPECT_TRUE(s == "abcd");
  EXPECT_EQ(s.rfind('c'), 2u);
  IPmcThread* thread = nullptr;
  ASSERT_EQ(pmc_create_thread(&thread, IPmcThread::kOwnerDestroys), NPmcResult::kSuccess);
  thread->start();
  // With kOwnerDestroys the thread object is the caller's to destroy, so wait until it has stopped
  // running first.
  while (thread->get_status() != IPmcThread::kNotRunning) {
  }
  thread->destroy();
}

}  // namespace
