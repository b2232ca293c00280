// snmpd once per test suite, on loopback: a suite fixture over any monitor
// fixture `Base` starts it with the suite's configuration lines and a table
// that the pass script beside these tests serves, and points the monitor's
// SNMP port at it in each test.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <snmpd_process.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "network/lm_network.h"

#ifndef LM_TEST_SOURCE_DIR
#error "LM_TEST_SOURCE_DIR names the folder of the pass script"
#endif

namespace lmtest {

template <class Base>
class WithSnmpd : public Base {
 protected:
  using Base::Base;

  // Writes `table` ("OID type value" lines, numeric order) where snmpd's
  // pass script reads it at each request and starts snmpd with `lines`; each
  // "{pass}" in a line becomes the script with the table's path. `community`
  // is the one whose Get of sysName.0 tells that snmpd is up.
  static void StartSnmpd(std::vector<std::string> lines, const std::string& table, const std::string& community) {
    s_folder = std::make_unique<snmp_fake::TempFolder>();
    const std::string path = s_folder->file("served.txt");
    std::ofstream(path) << table;
    const std::string pass = std::string("/bin/sh ") + LM_TEST_SOURCE_DIR + "/snmp_pass_table.sh " + path;
    for (std::string& line : lines) {
      const std::size_t at = line.find("{pass}");
      if (at != std::string::npos) line.replace(at, 6, pass);
    }
    s_snmpd = std::make_unique<snmp_fake::SnmpdProcess>();
    s_snmpd->Start(lines, community);
  }

  static void TearDownTestSuite() {
    s_snmpd.reset();
    s_folder.reset();
  }

  void SetUp() override {
    Base::SetUp();
    ASSERT_TRUE(s_snmpd != nullptr && s_snmpd->Running()) << "snmpd did not start";
    platform::testing::RemapPort(LM_SNMP_PORT, s_snmpd->Port());
  }

  static inline std::unique_ptr<snmp_fake::SnmpdProcess> s_snmpd;
  static inline std::unique_ptr<snmp_fake::TempFolder> s_folder;
};

}  // namespace lmtest
