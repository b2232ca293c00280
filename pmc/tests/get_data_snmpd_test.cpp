// The get-data reader against net-snmp's snmpd on loopback: single reads, a
// table of three input trays walked by two columns, a community that takes
// effect only at the next init, and a walk that reaches the end of the
// agent's view.
#include <gtest/gtest.h>
#include <snmpd_process.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "get_data_support.h"

namespace {

using namespace pmc_get_data_test;

// Reads values from real snmpd processes and checks them against the configuration the test wrote
// itself. Two agents are started once for the whole suite: one with fixed tray and memory values,
// one whose view holds only the system group. Each test makes its own reader, because names that
// were added and a community that was set stay in the reader between calls. Names are added first
// and then consumed by a read or a walk.
constexpr char kTrayType[] = "1.3.6.1.2.1.43.8.2.1.2";
constexpr char kTrayCapacity[] = "1.3.6.1.2.1.43.8.2.1.9";

// The override lines pin values that would otherwise depend on the host. Row n gets type n + 2 and
// capacity n * 250, so row 2 reads 4 and 500, and no two cells share a value.
std::vector<std::string> TrayLines() {
  std::vector<std::string> lines = {"rocommunity harbor 127.0.0.1", "sysName harbor-printer",
                                    "override 1.3.6.1.2.1.25.2.2.0 integer 262144"};
  for (int row = 1; row <= 3; ++row) {
    lines.push_back("override " + std::string(kTrayType) + ".1." + std::to_string(row) + " integer " +
                    std::to_string(row + 2));
    lines.push_back("override " + std::string(kTrayCapacity) + ".1." + std::to_string(row) + " integer " +
                    std::to_string(row * 250));
  }
  return lines;
}

class ReaderAgainstSnmpd : public ::testing::Test {
 protected:
  // Starting snmpd is slow, so both processes are shared by the tests. The tests only read, so
  // their order doesn't matter.
  static void SetUpTestSuite() {
    s_full = new snmp_fake::SnmpdProcess();
    s_full->Start(TrayLines(), "harbor");
    // The community sees only the system group: its end is the view's end.
    s_system = new snmp_fake::SnmpdProcess();
    s_system->Start({"view sys included .1.3.6.1.2.1.1", "rocommunity harbor 127.0.0.1 -V sys",
                     "sysName harbor-printer"},
                    "harbor");
  }
  static void TearDownTestSuite() {
    delete s_full;
    delete s_system;
    s_full = s_system = nullptr;
  }
  void SetUp() override {
    // A failed start shows up here, in each test, and the fatal assertion keeps the test body from
    // running against a dead agent.
    ASSERT_TRUE(s_full->Running()) << "snmpd did not start";
    ASSERT_TRUE(s_system->Running()) << "the system-only snmpd did not start";
    Translator();
  }

  // The long default leaves room for a slow process; a test that expects a timeout passes a short
  // one to avoid waiting it out.
  static Held<IPmcGetData> ReaderOf(snmp_fake::SnmpdProcess* agent, std::uint32_t timeout = 3000) {
    auto reader = NewReader();
    EXPECT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, agent->Port(), timeout, 0, 0),
              NPmcResult::kSuccess);
    return reader;
  }

  static snmp_fake::SnmpdProcess* s_full;
  static snmp_fake::SnmpdProcess* s_system;
};

snmp_fake::SnmpdProcess* ReaderAgainstSnmpd::s_full = nullptr;
snmp_fake::SnmpdProcess* ReaderAgainstSnmpd::s_system = nullptr;

TEST_F(ReaderAgainstSnmpd, SingleReadsOfTextAndIntegers) {
  auto reader = ReaderOf(s_full);
  char name[256] = {};
  // With true, "0" is appended to the name, giving the scalar instance 1.3.6.1.2.1.1.5.0.
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.1.5", true), NPmcResult::kSuccess);
  EXPECT_EQ(reader->get_string(name), NPmcResult::kSuccess);
  EXPECT_STREQ(name, "harbor-printer");

  int memory = 0;
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.25.2.2", true), NPmcResult::kSuccess);
  EXPECT_EQ(reader->get_integer(&memory), NPmcResult::kSuccess);
  EXPECT_EQ(memory, 262144);

  // Two names, three values asked for: two written, the third untouched.
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.25.2.2", true), NPmcResult::kSuccess);
  // The text already ends in the row index .1.2, so nothing may be appended.
  ASSERT_EQ(reader->add_oid_string((std::string(kTrayCapacity) + ".1.2").c_str(), false), NPmcResult::kSuccess);
  int values[3] = {-9, -9, -9};
  // Fewer values than asked for is reported as no result, even though those found have been
  // written; a caller can't take this code to mean its array is unchanged.
  EXPECT_EQ(reader->get_integers(values, 3), NPmcResult::kNoResult);
  EXPECT_EQ(values[0], 262144);
  EXPECT_EQ(values[1], 500);
  EXPECT_EQ(values[2], -9);
  // The taken bindings are gone: the next read has nothing to take.
  EXPECT_EQ(reader->get_integer(&values[2]), NPmcResult::kNoResult);
}

TEST_F(ReaderAgainstSnmpd, ACommunityTakesEffectAtTheNextInit) {
  auto reader = ReaderOf(s_full, 200);
  // The session made by init still carries the old community, so the next read succeeds.
  reader->set_community("stranger");
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.25.2.2", true), NPmcResult::kSuccess);
  int memory = 0;
  EXPECT_EQ(reader->get_integer(&memory), NPmcResult::kSuccess);
  EXPECT_EQ(memory, 262144);
  ASSERT_EQ(reader->init("127.0.0.1", IPmcNetworkAddress::kIp, s_full->Port(), 200, 0, 0), NPmcResult::kSuccess);
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.25.2.2", true), NPmcResult::kSuccess);
  // snmpd does not answer a community it doesn't know, so the refusal is seen as a timeout and not
  // as an error status.
  EXPECT_EQ(reader->get_integer(&memory), NPmcResult::kReceiveTimeout);
}

TEST_F(ReaderAgainstSnmpd, ThreeTraysComeBackAsThreeRowsOfBothColumns) {
  auto reader = ReaderOf(s_full);
  auto list = NewPduList();
  ASSERT_EQ(reader->add_oid_string(kTrayType, false), NPmcResult::kSuccess);
  ASSERT_EQ(reader->add_oid_string(kTrayCapacity, false), NPmcResult::kSuccess);
  // The root is the first column only, yet each row carries both columns, because every name added
  // is advanced together.
  EXPECT_EQ(reader->get_data(list.get(), kTrayType), NPmcResult::kSuccess);
  std::vector<std::string> expected;
  for (int row = 1; row <= 3; ++row) {
    const std::string index = ".1." + std::to_string(row);
    // Row 1 becomes type .1.1=3, then a space, then capacity .1.1=250.
    expected.push_back(kTrayType + index + "=" + std::to_string(row + 2) + " " + kTrayCapacity + index + "=" +
                       std::to_string(row * 250));
  }
  EXPECT_EQ(RowsOf(list.get()), expected);
}

TEST_F(ReaderAgainstSnmpd, AWalkToTheEndOfTheViewEndsWithEveryRowOnce) {
  auto reader = ReaderOf(s_system);
  auto list = NewPduList();
  ASSERT_EQ(reader->add_oid_string("1.3.6.1.2.1.1", false), NPmcResult::kSuccess);
  // Here no name follows the root's last one, so the walk is ended by the agent's answer and not
  // by a name outside the root; that is still success.
  EXPECT_EQ(reader->get_data(list.get(), "1.3.6.1.2.1.1"), NPmcResult::kSuccess);
  std::vector<std::string> names;
  IPmcListIterator* it = list->create_iterator(nullptr);
  for (IPmcPdu* pdu; (pdu = list->item_at(it)) != nullptr; list->advance(it)) names.push_back(NameAt(pdu, 0));
  list->destroy_iterator(it);
  // A lower bound, since the system group has seven basic scalars and snmpd may add further
  // objects after them.
  ASSERT_GE(names.size(), 7u);
  EXPECT_EQ(names.front(), "1.3.6.1.2.1.1.1.0");
  EXPECT_NE(std::find(names.begin(), names.end(), "1.3.6.1.2.1.1.5.0"), names.end());
  // A set drops duplicates, so equal sizes mean that no name came back twice.
  EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
  // rfind with position 0 tests for a prefix. The final dot matters: without it, a name under
  // 1.3.6.1.2.1.10 would pass too.
  for (const std::string& name : names) EXPECT_EQ(name.rfind("1.3.6.1.2.1.1.", 0), 0u) << name;
}

}  // namespace
