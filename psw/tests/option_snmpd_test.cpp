// The option exports against net-snmp's snmpd on loopback, reached through
// the remapped SNMP port: binding, the system name, the memory and the trays
// the agent's configuration overrides.
#include <gtest/gtest.h>
#include <snmpd_process.h>

#include <string>
#include <vector>

#include "psw_exports.h"
#include "psw_test_support.h"

namespace {

// Feeds snmpd a configuration whose override lines replace single objects, binds a session to it
// and compares each option with the line it came from. OptionSnmpdLines and the test have to
// change together, since the expected numbers are derived from the row formulas there. The daemon
// must be running before its port can be remapped, and the refresh must follow the binding.
constexpr char kSnmpdTrayType[] = "1.3.6.1.2.1.43.8.2.1.2";
constexpr char kSnmpdTrayCapacity[] = "1.3.6.1.2.1.43.8.2.1.9";

std::vector<std::string> OptionSnmpdLines() {
  std::vector<std::string> lines = {"rocommunity harbor 127.0.0.1", "sysObjectID 1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1",
                                    "sysName harbor-printer", "override 1.3.6.1.2.1.25.2.2.0 integer 262144",
                                    "override 1.3.6.1.4.1.64001.8.64.4.2.1.7.2.19159104 octet_str HARBOR_UNIT"};
  // Row 1 gets type 3 and capacity 250, row 2 gets 4 and 500, row 3 gets 5 and 750, so a value
  // read from the wrong row shows.
  for (int row = 1; row <= 3; ++row) {
    lines.push_back("override " + std::string(kSnmpdTrayType) + ".1." + std::to_string(row) + " integer " +
                    std::to_string(row + 2));
    lines.push_back("override " + std::string(kSnmpdTrayCapacity) + ".1." + std::to_string(row) + " integer " +
                    std::to_string(row * 250));
  }
  return lines;
}

TEST(PswOptionSnmpd, ARealAgentIsBoundAndItsOptionsRead) {
  snmp_fake::SnmpdProcess snmpd;
  ASSERT_TRUE(snmpd.Start(OptionSnmpdLines(), "harbor")) << "snmpd did not start";
  psw_test::SnmpPortRemap remap(snmpd.Port());
  auto session = psw_test::NewSession();
  ASSERT_EQ(PSWInitDevice(session.get(), "127.0.0.1", 1, 3000, 1), 0);
  EXPECT_EQ(PSWIsSupportedOID(session.get(), "1.3.6.1.4.1.64002.1.11.93.1.27.39.1.1"), 1);
  EXPECT_EQ(PSWRefreshOptions(session.get()), 0);
  char text[256] = {};
  EXPECT_EQ(PSWGetOptionValueString(session.get(), "SysName", 0, text), 0);
  EXPECT_EQ(std::string(text), "harbor-printer");
  EXPECT_EQ(PSWGetOptionValueString(session.get(), "NetWareSAPUnitName", 0, text), 0);
  EXPECT_EQ(std::string(text), "HARBOR_UNIT");
  std::int32_t value = 0;
  EXPECT_EQ(PSWGetOptionValueInteger(session.get(), "MemorySizeInKByte", 0, &value), 0);
  EXPECT_EQ(value, 262144);
  EXPECT_EQ(PSWGetOptionValueInteger(session.get(), "MemorySizeInMByte", 0, &value), 0);
  // The same object in the larger unit: 262144 / 1024 = 256.
  EXPECT_EQ(value, 256);
  EXPECT_EQ(PSWGetOptionValueInteger(session.get(), "NumberOfInputTray", 0, &value), 0);
  EXPECT_EQ(value, 3);
  // Option indexes count from 0 and table rows from 1: tray 0 is row 1, with type 3 and
  // InputTrayIndex 1.
  for (std::uint16_t tray = 0; tray < 3; ++tray) {
    EXPECT_EQ(PSWGetOptionValueInteger(session.get(), "InputTrayType", tray, &value), 0);
    EXPECT_EQ(value, tray + 3);
    EXPECT_EQ(PSWGetOptionValueInteger(session.get(), "InputTrayIndex", tray, &value), 0);
    EXPECT_EQ(value, tray + 1);
  }
}

}  // namespace
