// The monitor's SNMP client against net-snmp's snmpd on loopback: snmpd runs
// once for the suite as the test's child, serving the maker's objects and
// prtConsoleLocalization through "pass" to a shell script beside the tests,
// and knowing a stored community as a second read-only community.
#include <string>
#include <vector>

#include "network_fixture.h"
#include "snmpd_suite.h"
#include "network/lm_network.h"

namespace {

constexpr char kServedDeviceId[] = "MFG:Harwick;CMD:PJL,PCLXL;MDL:Color Laser 4860c;CLS:PRINTER;";
constexpr char kJobColumn[] = "1.3.6.1.4.1.64001.8.59.6.1.1.3";
constexpr char kStoredCommunity[] = "back-office";

const char kServedTable[] =
    ".1.3.6.1.2.1.43.5.1.1.10 integer 31\n"
    ".1.3.6.1.4.1.64001.8.59.6.1.1.3.0 string spool-0\n"
    ".1.3.6.1.4.1.64001.8.59.6.1.1.3.1 string spool-1\n"
    ".1.3.6.1.4.1.64001.8.59.6.1.1.3.2 string spool-2\n"
    ".1.3.6.1.4.1.64001.8.59.6.1.1.4.0 integer 5\n"
    ".1.3.6.1.4.1.64001.8.64.4.2.1.7.2.28110202 string MFG:Harwick;CMD:PJL,PCLXL;MDL:Color Laser 4860c;CLS:PRINTER;\n";

class SnmpAgainstSnmpd : public lmtest::WithSnmpd<lmtest::NetworkTest> {
 protected:
  // The agent answers in its own time: the clock runs at its real speed.
  SnmpAgainstSnmpd() : WithSnmpd(1) {}

  static void SetUpTestSuite() {
    StartSnmpd({"rocommunity harbor 127.0.0.1", std::string("rocommunity ") + kStoredCommunity + " 127.0.0.1",
                "sysName harbor-printer", "pass .1.3.6.1.4.1.64001 {pass}", "pass .1.3.6.1.2.1.43.5.1.1.10 {pass}"},
               kServedTable, "harbor");
  }
};

TEST_F(SnmpAgainstSnmpd, DeviceIdentifierAndConsoleLocalization) {
  char text[256] = {};
  ASSERT_TRUE(LM_SnmpGetDeviceId("127.0.0.1", text));
  EXPECT_STREQ(text, kServedDeviceId);
  INT localization = 0;
  ASSERT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &localization));
  EXPECT_EQ(localization, 31);
  INT next = 0;
  ASSERT_TRUE(LM_SnmpGetInteger("127.0.0.1", &next, "1.3.6.1.4.1.64001.8.59.6.1.1.4.0"));
  EXPECT_EQ(next, 5);
}

TEST_F(SnmpAgainstSnmpd, GetNextWalksTheJobColumnFromRowZero) {
  char oid[256];
  std::strcpy(oid, kJobColumn);
  std::vector<std::string> names, values;
  char value[256];
  // The walk a tool request makes: until the name leaves the column.
  while (names.size() < 10 && LM_SnmpGetNext("127.0.0.1", value, oid) &&
         std::string(oid).rfind(std::string(kJobColumn) + ".", 0) == 0) {
    names.push_back(oid);
    values.push_back(value);
  }
  EXPECT_EQ(names, (std::vector<std::string>{std::string(kJobColumn) + ".0", std::string(kJobColumn) + ".1",
                                             std::string(kJobColumn) + ".2"}));
  EXPECT_EQ(values, (std::vector<std::string>{"spool-0", "spool-1", "spool-2"}));
  EXPECT_STREQ(oid, "1.3.6.1.4.1.64001.8.59.6.1.1.4.0") << "the walk's last step leaves the column";
}

TEST_F(SnmpAgainstSnmpd, AMissingObjectOrAnotherTypeIsAFailedRead) {
  // snmpd answers a version 1 Get of a missing object with noSuchName and the
  // request's binding: no value, and the caller's is left as it was.
  INT value = -1;
  EXPECT_FALSE(LM_SnmpGetInteger("127.0.0.1", &value, "1.3.6.1.4.1.64001.8.59.6.1.1.9.0"));
  EXPECT_EQ(value, -1);
  // Text where an integer is asked, and an integer where text is.
  EXPECT_FALSE(LM_SnmpGetInteger("127.0.0.1", &value, "1.3.6.1.4.1.64001.8.59.6.1.1.3.0"));
  EXPECT_EQ(value, -1);
  INT next = 0;
  ASSERT_TRUE(LM_SnmpGetInteger("127.0.0.1", &next, "1.3.6.1.4.1.64001.8.59.6.1.1.4.0"));
  EXPECT_EQ(next, 5);
}

TEST_F(SnmpAgainstSnmpd, AStoredCommunityThatSnmpdKnows) {
  StoreCommunities(true, kStoredCommunity, "", BuiltinKey());
  INT value = 0;
  EXPECT_TRUE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
  EXPECT_EQ(value, 31);
  // One it does not know goes unanswered, so the request fails.
  ClearNetworkSettings();
  StoreCommunities(true, "no-such-community", "", BuiltinKey());
  EXPECT_FALSE(LM_SnmpGetConsoleLocalization("127.0.0.1", &value));
}

}  // namespace
