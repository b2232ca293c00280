// What the host reads of a printer's SNMP agent, through kestpmc's codec:
// the device status, the panel's words whatever their length (a length of
// 128 bytes or more takes BER's long form) and bytes, and the life page
// count of any counting type, from the test side's own agent, whose BER code
// shares nothing with kestpmc's; strangers, garbage and other requests'
// replies are passed over. (End to end, a stopped printer's long panel text
// reaching the user's one line cut at 160 characters is a row of the network
// table, network_faults_test.cpp.)
#include <gmock/gmock.h>
#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_snmp_agent.h"
#include "printer_mib.h"
#include "printer_snmp.h"
#include "printhost_world.h"
#include "simulated_printer.h"

namespace printhost_test {
namespace {

using printhost::PrinterSnmpStatus;

// Long enough for any answer on a busy machine; a case that expects none
// waits this long once.
constexpr int kWaitMs = 3000;

// A table line giving the panel text as octets (any bytes).
std::string PanelLine(const std::string& text) {
  return std::string(printer_mib::kPanelText) + " HEX " + snmp_wire::ToHex(snmp_wire::Bytes(text.begin(), text.end()));
}

std::string Line(const char* oid, const std::string& typeAndValue) {
  return std::string(oid) + " " + typeAndValue;
}

// An agent with the printer's community and the table lines given.
struct Agent {
  explicit Agent(const std::vector<std::string>& lines, const std::string& address = "127.0.0.1")
      : agent([&] {
          snmp_fake::AgentSettings settings;
          settings.address = address;
          settings.community = printer_mib::kDefaultCommunity;
          for (const std::string& line : lines) settings.table += line + "\n";
          return settings;
        }()) {
    started = agent.Start();
    EXPECT_TRUE(started) << agent.Error();
  }
  snmp_fake::FakeSnmpAgent agent;
  bool started = false;
};

TEST(PrinterSnmp, ReadsEveryPanelTextLengthAndEveryCountingType) {
  const std::string down = Line(printer_mib::kDeviceStatus, "INTEGER 5");
  const std::string running = Line(printer_mib::kDeviceStatus, "INTEGER 2");
  struct Case {
    const char* what;
    std::vector<std::string> table;
    bool down;
    std::string panel;
    std::optional<std::uint64_t> lifePages;
  };
  const std::string binary("\x00\x1b[2J\r\nJAM\xff", 10);
  const Case cases[] = {
      {"short words", {down, PanelLine("PAPER JAM"), Line(printer_mib::kLifePageCount, "COUNTER32 7")}, true,
       "PAPER JAM", 7},
      {"127 bytes: the short form's last", {down, PanelLine(PanelWords(127)), Line(printer_mib::kLifePageCount, "COUNTER32 1")},
       true, PanelWords(127), 1},
      {"128 bytes: one length byte after 0x81", {down, PanelLine(PanelWords(128)), Line(printer_mib::kLifePageCount, "GAUGE32 12")},
       true, PanelWords(128), 12},
      {"255 bytes: the MIB's longest", {down, PanelLine(PanelWords(255)), Line(printer_mib::kLifePageCount, "INTEGER 40")},
       true, PanelWords(255), 40},
      {"256 bytes: two length bytes after 0x82", {running, PanelLine(PanelWords(256)), Line(printer_mib::kLifePageCount, "COUNTER32 4294967295")},
       false, PanelWords(256), 4294967295u},
      {"400 bytes", {down, PanelLine(PanelWords(400)), Line(printer_mib::kLifePageCount, "COUNTER32 3")}, true,
       PanelWords(400), 3},
      {"60000 bytes: the simulator's longest", {down, PanelLine(PanelWords(60000)), Line(printer_mib::kLifePageCount, "COUNTER32 3")},
       true, PanelWords(60000), 3},
      {"any bytes, kept as they came", {down, PanelLine(binary), Line(printer_mib::kLifePageCount, "COUNTER32 0")}, true,
       binary, 0},
      {"an empty panel", {running, PanelLine(""), Line(printer_mib::kLifePageCount, "COUNTER32 9")}, false, "", 9},
      // A missing object is an exception in version 2c: the others still read.
      {"no life count", {down, PanelLine("OFFLINE")}, true, "OFFLINE", std::nullopt},
      {"no device status", {PanelLine("READY"), Line(printer_mib::kLifePageCount, "COUNTER32 5")}, false, "READY", 5},
      {"a negative count is none", {running, PanelLine("READY"), Line(printer_mib::kLifePageCount, "INTEGER -1")}, false,
       "READY", std::nullopt},
      {"a panel that is not octets is none", {down, Line(printer_mib::kPanelText, "INTEGER 3"),
                                              Line(printer_mib::kLifePageCount, "COUNTER32 2")},
       true, "", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Agent agent(c.table);
    if (!agent.started) continue;
    const PrinterSnmpStatus status = printhost::ReadPrinterSnmp("127.0.0.1", agent.agent.Port(), kWaitMs);
    EXPECT_TRUE(status.answered);
    EXPECT_EQ(status.down, c.down);
    // Compared whole, shown by length: a failure need not print 60 KB.
    EXPECT_EQ(status.panel.size(), c.panel.size());
    EXPECT_TRUE(status.panel == c.panel) << "the panel text read differs from the agent's";
    EXPECT_EQ(status.lifePages, c.lifePages);
  }
}

// Whatever comes before the agent's answer is passed over; an answer that is
// not one (an error status, other objects) or none at all leaves the printer
// unanswered.
TEST(PrinterSnmp, OnlyTheAgentsAnswerToThisRequestCounts) {
  const std::vector<std::string> table = {Line(printer_mib::kDeviceStatus, "INTEGER 5"), PanelLine(PanelWords(300)),
                                          Line(printer_mib::kLifePageCount, "COUNTER32 8")};
  struct Case {
    const char* what;
    std::function<void(snmp_fake::FakeSnmpAgent&)> fault;
    bool answered;
  };
  const Case cases[] = {
      {"garbage first", [](snmp_fake::FakeSnmpAgent& a) { a.SetExtras({snmp_fake::Garbage()}); }, true},
      {"an empty datagram first", [](snmp_fake::FakeSnmpAgent& a) { a.SetExtras({snmp_fake::ZeroLength()}); }, true},
      {"another request's answer first",
       [](snmp_fake::FakeSnmpAgent& a) { a.SetExtras({snmp_fake::ReplyWithIdOffset(1)}); }, true},
      {"the answer sent twice", [](snmp_fake::FakeSnmpAgent& a) { a.SetCopies(2); }, true},
      {"an answer cut short, then none", [](snmp_fake::FakeSnmpAgent& a) { a.CutReplies(20); }, false},
      {"only another request's answer", [](snmp_fake::FakeSnmpAgent& a) { a.SetIdOffset(7); }, false},
      {"an error status",
       [](snmp_fake::FakeSnmpAgent& a) {
         a.SetRewrite([](const snmp_wire::Message&, snmp_wire::Message& reply) { reply.errorStatus = 5; });
       },
       false},
      {"other objects named",
       [](snmp_fake::FakeSnmpAgent& a) {
         a.SetRewrite([](const snmp_wire::Message&, snmp_wire::Message& reply) {
           reply.bindings[1].name = snmp_wire::ParseOid(printer_mib::kDeviceId);
         });
       },
       false},
      {"a binding left out",
       [](snmp_fake::FakeSnmpAgent& a) {
         a.SetRewrite([](const snmp_wire::Message&, snmp_wire::Message& reply) { reply.bindings.pop_back(); });
       },
       false},
      {"silence", [](snmp_fake::FakeSnmpAgent& a) { a.SetSilent(true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Agent agent(table);
    if (!agent.started) continue;
    c.fault(agent.agent);
    const PrinterSnmpStatus status = printhost::ReadPrinterSnmp("127.0.0.1", agent.agent.Port(), kWaitMs);
    EXPECT_EQ(status.answered, c.answered);
    EXPECT_EQ(status.down, c.answered);
    EXPECT_EQ(status.panel, c.answered ? PanelWords(300) : "");
    EXPECT_EQ(status.lifePages, c.answered ? std::optional<std::uint64_t>(8) : std::nullopt);
  }
}

TEST(PrinterSnmp, ReadsOverTheIpv6Loopback) {
  if (!HasIpv6Loopback()) GTEST_SKIP() << "no ::1 on this machine";
  Agent agent({Line(printer_mib::kDeviceStatus, "INTEGER 5"), PanelLine(PanelWords(200))}, "::1");
  ASSERT_TRUE(agent.started);
  const PrinterSnmpStatus status = printhost::ReadPrinterSnmp("::1", agent.agent.Port(), kWaitMs);
  EXPECT_TRUE(status.answered);
  EXPECT_TRUE(status.down);
  EXPECT_EQ(status.panel, PanelWords(200));
}

}  // namespace
}  // namespace printhost_test
