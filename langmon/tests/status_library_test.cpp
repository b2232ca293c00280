// The binding to the status-monitor library kestsm: loading, the manager's
// opening, entry points the library lacks, and the application's "Port" and
// "TerminateManager" values.
#include "status_fixture.h"
#include "printers/lm_printers.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// One attached printer means exactly one open, and the use count of 1 shows that the node keeps
// the library loaded after that open has returned.
TEST_F(StatusTest, TheManagerIsOpenedForThePrinterAsTheMonitorsClient) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  ASSERT_NE(node->manager, nullptr);
  const auto opens = FakeStatusMonitor::Opens();
  ASSERT_EQ(opens.size(), 1u);
  EXPECT_EQ(opens[0].printer, u"P1");
  EXPECT_EQ(opens[0].client, u"\\\\.\\torvex");
  EXPECT_EQ(opens[0].flags, 1u);
  EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 1u);
}

// Each row breaks the link at a different stage, yet callers see the same thing: with a null
// manager, publishing, pushing and setting the port status all report that nothing was done. Only
// useCount tells the stages apart. It is 0 when the library cannot be loaded, and 1 when the
// library is loaded but the open gives no manager.
TEST_F(StatusTest, APrinterTheLibraryCannotLinkGetsNoManagerAndNoPush) {
  struct Case {
    const char* what;
    bool installed;
    std::set<std::string> missing;
    DWORD openAnswer;
    bool nullHandle;
    unsigned useCount;  // while the node lives
  } cases[] = {
      {"library absent", false, {}, 0, false, 0},
      {"open refused", true, {}, ERROR_ACCESS_DENIED, false, 1},
      {"null manager", true, {}, 0, true, 1},
      {"no OpenManagerExW", true, {"OpenManagerExW"}, 0, false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStatusMonitor::Install(c.missing);
    if (!c.installed) FakeStatusMonitor::Uninstall();
    FakeStatusMonitor::ScriptOpen(c.openAnswer, c.nullHandle);
    PortRecord* record = OpenIdentified(u"USB001");
    ASSERT_NE(record, nullptr);
    PrinterNode* node = Attach(record, u"P1");
    record->currentNode = node;
    EXPECT_EQ(node->library != nullptr, c.installed);
    EXPECT_EQ(node->manager, nullptr);
    EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), c.useCount);
    // A dirty value gives the publish below something to send, so its result of 0 comes from the
    // null manager and not from a lack of changes.
    Change(record, "TonerRemain", Bytes({1}));
    EXPECT_EQ(LM_PublishVariables(record), 0);
    EXPECT_FALSE(LM_UpdateJobStatusBits(record, LM_JS_SENT, TRUE));
    EXPECT_EQ(LM_PushAllToPrinter(record, node), 0);
    const PrinterStatusValue status{0, 0x80, 0};
    EXPECT_FALSE(LM_SetPortStatus(record, node, &status));
    EXPECT_TRUE(FakeStatusMonitor::Updates().empty());
    Close(record);
    // Closing the port must release the node's hold on the library, whichever stage failed.
    EXPECT_EQ(t::ModuleUseCount(u"kestsm.dll"), 0u);
  }
  // The last row left the fake without OpenManagerExW; installing it with nothing missing puts
  // that entry point back.
  FakeStatusMonitor::Install();
}

TEST_F(StatusTest, AMissingEntryPointLeavesOnlyItsOperationOut) {
  // The manager still opens without these two, but updates and the read of "Port" fail.
  // "TerminateManager" stays readable, so the two reads do not depend on the same entry point.
  FakeStatusMonitor::Install({"UpdatePrinterStatusA", "GetPrinterStatusW"});
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  record->currentNode = node;
  ASSERT_NE(node->manager, nullptr);
  FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", Bytes({0}));
  Change(record, "TonerRemain", Bytes({1}));
  EXPECT_EQ(LM_PublishVariables(record), 0);
  // A push that could not be made leaves the row dirty, so a later publish can try it again.
  EXPECT_EQ(Row(record, "TonerRemain")->dirty, 1u);
  EXPECT_EQ(LM_PushAllToPrinter(record, node), 0);
  // Both results start as TRUE, so the FALSE checks below prove that the calls wrote them, even
  // the read that failed.
  BOOL same = TRUE, terminating = TRUE;
  EXPECT_FALSE(LM_ReadManagerPort(node, record->portName, &same));
  EXPECT_FALSE(same);
  EXPECT_TRUE(LM_ReadTerminateManager(node, &terminating));
  EXPECT_FALSE(terminating);
  EXPECT_TRUE(FakeStatusMonitor::Updates().empty());
  // The port status needs no update entry.
  const PrinterStatusValue status{0, 0x80, 0};
  EXPECT_TRUE(LM_SetPortStatus(record, node, &status));
}

TEST_F(StatusTest, TheApplicationsPortValueNamesThisPortOnlyWithinItsBytes) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  // A "Port" value: the first word, then the text written unit by unit.
  auto port = [](DWORD first, const std::u16string& text, std::size_t endUnit = 0, char16_t at = 0) {
    // 516 bytes are the 4-byte first word and 256 two-byte units, low byte first. The zero fill
    // terminates a shorter text. The "unterminated" row has 6 + 250 = 256 units, which fill the
    // buffer and leave no terminator.
    std::vector<BYTE> v(516, 0);
    std::memcpy(v.data(), &first, 4);
    for (std::size_t i = 0; i < text.size() && 4 + 2 * i + 1 < v.size(); ++i) {
      v[4 + 2 * i] = static_cast<BYTE>(text[i]);
      v[4 + 2 * i + 1] = static_cast<BYTE>(text[i] >> 8);
    }
    if (endUnit != 0) {
      // Unit 128 lies at offset 4 + 256 = 260, well behind the end of USB001, and a non-zero unit
      // there still makes the value fail. An endUnit of 0 adds no such unit.
      v[4 + 2 * endUnit] = static_cast<BYTE>(at);
      v[4 + 2 * endUnit + 1] = static_cast<BYTE>(at >> 8);
    }
    return v;
  };
  struct Case {
    const char* what;
    std::vector<BYTE> value;
    bool same;
  } cases[] = {
      {"no port for the printer", port(0, u"USB001"), false},
      {"this port", port(1, u"USB001"), true},
      {"a unit at byte 256 of the text", port(1, u"USB001", 128, u'X'), false},
      {"another case", port(1, u"usb001"), true},
      {"another port", port(1, u"USB002"), false},
      {"unterminated", port(1, u"USB001" + std::u16string(250, u'Z')), false},
      // Near names: only the whole name, ignoring case, names the port.
      {"a longer name", port(1, u"USB0010"), false},
      {"a shorter name", port(1, u"USB01"), false},
      {"a blank after the name", port(1, u"USB001 "), false},
      {"an empty name", port(1, u""), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeStatusMonitor::SetVariable(u"P1", "Port", c.value);
    // Starting from the opposite of the expected answer makes a call that leaves the result
    // untouched fail in every row.
    BOOL same = !c.same;
    EXPECT_TRUE(LM_ReadManagerPort(node, record->portName, &same));
    EXPECT_EQ(same != FALSE, c.same);
  }
  // An empty port name names no value.
  EXPECT_FALSE(LM_PortValueNamesPort(port(1, u"").data(), 516, u""));
  EXPECT_FALSE(LM_PortValueNamesPort(port(1, u"USB001").data(), 516, u""));
  // A value longer than the monitor reads is a failed read.
  FakeStatusMonitor::SetVariable(u"P1", "Port", std::vector<BYTE>(600, 1));
  BOOL same = TRUE;
  EXPECT_FALSE(LM_ReadManagerPort(node, record->portName, &same));
  EXPECT_FALSE(same);
}

TEST_F(StatusTest, TerminateManagerIsReadAsAWord) {
  PortRecord* record = OpenIdentified(u"USB001");
  ASSERT_NE(record, nullptr);
  PrinterNode* node = Attach(record, u"P1");
  BOOL terminating = TRUE;
  EXPECT_FALSE(LM_ReadTerminateManager(node, &terminating));  // the application has no value yet
  FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", Bytes({0}));
  EXPECT_TRUE(LM_ReadTerminateManager(node, &terminating));
  EXPECT_FALSE(terminating);
  // The value 2 also reads as TRUE, so the word is tested for non-zero and not compared with 1.
  FakeStatusMonitor::SetVariable(u"P1", "TerminateManager", Bytes({2}));
  EXPECT_TRUE(LM_ReadTerminateManager(node, &terminating));
  EXPECT_TRUE(terminating);
}

}  // namespace
}  // namespace lmtest
