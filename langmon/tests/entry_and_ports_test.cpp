// The monitor's start-up, its table, and opening, classifying and closing ports.
#include "lm_fixture.h"
#include "lm_helpers.h"
#include "ports/lm_ports.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Three rows of the table each null one MONITORINIT field: the registry callbacks, the registry
// root or the spooler handle. All must give a null table, ERROR_INVALID_PARAMETER and an output
// handle that is still null.
TEST_F(MonitorTest, InitializeRefusesAnIncompleteMonitorInit) {
  struct Case {
    const char* what;
    MONITORINIT init;
  };
  // Its address merely serves as a non-null spooler handle.
  int token = 0;
  const Case cases[] = {
      {"no registry callbacks", {sizeof(MONITORINIT), &token, root_, nullptr, TRUE, nullptr}},
      {"no registry root", {sizeof(MONITORINIT), &token, nullptr, &registry_, TRUE, nullptr}},
      {"no spooler handle", {sizeof(MONITORINIT), nullptr, root_, &registry_, TRUE, nullptr}},
  };
  for (const Case& c : cases) {
    // The call takes a non-const pointer, so it gets a copy and the table row stays const.
    MONITORINIT init = c.init;
    HANDLE handle = nullptr;
    // Cleared so that the error checked below can only come from this call.
    SetLastError(0);
    EXPECT_EQ(InitializePrintMonitor2(&init, &handle), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << c.what;
    EXPECT_EQ(handle, nullptr) << c.what;
  }
}

// A null entry tells the spooler that the monitor does not offer that function. Eight entries are
// filled and eleven stay null, which accounts for all nineteen pointers of the table. With 8 bytes
// for cbSize and its padding on a 64-bit build, 8 + 19 * 8 gives the 160 bytes.
TEST_F(MonitorTest, TableFillsExactlyTheEightEntryPoints) {
  EXPECT_EQ(table_->cbSize, 160u);
  EXPECT_NE(table_->pfnOpenPortEx, nullptr);
  EXPECT_NE(table_->pfnStartDocPort, nullptr);
  EXPECT_NE(table_->pfnWritePort, nullptr);
  EXPECT_NE(table_->pfnReadPort, nullptr);
  EXPECT_NE(table_->pfnEndDocPort, nullptr);
  EXPECT_NE(table_->pfnClosePort, nullptr);
  EXPECT_NE(table_->pfnGetPrinterDataFromPort, nullptr);
  EXPECT_NE(table_->pfnShutdown, nullptr);
  EXPECT_EQ(table_->pfnEnumPorts, nullptr);
  EXPECT_EQ(table_->pfnOpenPort, nullptr);
  EXPECT_EQ(table_->pfnAddPort, nullptr);
  EXPECT_EQ(table_->pfnAddPortEx, nullptr);
  EXPECT_EQ(table_->pfnConfigurePort, nullptr);
  EXPECT_EQ(table_->pfnDeletePort, nullptr);
  EXPECT_EQ(table_->pfnSetPortTimeOuts, nullptr);
  EXPECT_EQ(table_->pfnXcvOpenPort, nullptr);
  EXPECT_EQ(table_->pfnXcvDataPort, nullptr);
  EXPECT_EQ(table_->pfnXcvClosePort, nullptr);
  EXPECT_EQ(table_->pfnSendRecvBidiDataFromPort, nullptr);
  // The pending-job count uses this mask. Windows 2000 gets 0x195 instead, without bit 0x1000, and
  // there a job with JOB_STATUS_COMPLETE still counts as pending.
  EXPECT_EQ(g_lm.finishedJobMask, 0x1195u);
}

// The kind comes from the name alone in these rows, and letter case does not matter. A name that
// fits no pattern still opens, with the fallback kind 0x21, so a near miss must be told by its
// kind and not by a failed open.
TEST_F(MonitorTest, PortNamesGiveTheirKinds) {
  struct Case {
    const char16_t* name;
    DWORD kind;
  };
  // USB needs three digits from 001 to 128, so USB1, USB000 and USB129 fall back to 0x21.
  // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits; its row guards against taking it for
  // port 1. COM needs a nonzero number. A network name has exactly a server and a share, so a
  // third part also falls back.
  const Case cases[] = {
      {u"USB001", 0x7},   {u"ZQUSB", 0x7},   {u"zqusb7", 0x7},         {u"USB128", 0x7},
      {u"USB000", 0x21},  {u"USB129", 0x21}, {u"USB", 0x21},           {u"USB1", 0x21},
      {u"USB4294967297", 0x21},             {u"COM1", 0x11},          {u"com9", 0x11},
      {u"COM0", 0x21},    {u"COM", 0x21},    {u"\\\\srv\\prn", 0x41}, {u"\\\\srv\\a\\b", 0x21},
      {u"LPT1:", 0x21},   {u"FILE:", 0x21},
  };
  for (const Case& c : cases) {
    PortRecord* record = Open(c.name);
    // Copying each char16_t into a char is enough to print these names, as they are plain ASCII.
    ASSERT_NE(record, nullptr) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(record->kind, c.kind) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    EXPECT_EQ(record->signature, LM_PORT_SIGNATURE);
    // Closing inside the loop keeps records from piling up, and a name still open would be refused
    // as busy.
    Close(record);
  }
}

// The same name is opened three times with different sources to find it in. Only the registry key
// is present at first, then the version changes, then the spooler lists the port. The expected
// kinds are 0x105, 0x21 and 0x105 again.
TEST_F(MonitorTest, StandardTcpIpPortsAreFoundByRegistryBeforeVistaAndBySpoolerAfter) {
  t::SeedRegistry(
      "[HKLM\\SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports\\IP_127.0.0.1]\n");
  // The version is set directly in the monitor's state, so the next open sees it without a new
  // InitializePrintMonitor2.
  g_lm.osMajor = 5;
  g_lm.osMinor = 1;
  PortRecord* record = Open(u"IP_127.0.0.1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 0x105u);
  Close(record);
  // The registry lists the port, but from Vista on only the spooler's ports count.
  g_lm.osMajor = 6;
  record = Open(u"IP_127.0.0.1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 0x21u);
  Close(record);
  t::SpoolerPort tcp;
  tcp.name = u"IP_127.0.0.1";
  tcp.monitorName = u"TCPMON.DLL";
  tcp.description = u"Standard TCP/IP Port";
  ConfigureWorld({tcp});
  record = Open(u"IP_127.0.0.1");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->kind, 0x105u);
  Close(record);
}

// The reserved name is matched with its exact case, while the busy check ignores case. So nexx:
// opens as an ordinary port, but usb001 collides with the open USB001.
TEST_F(MonitorTest, OpeningRefusesTheReservedNameABusyNameAndWhatThePortMonitorRefuses) {
  SetLastError(0);
  EXPECT_EQ(Open(u"NExx:"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINT_MONITOR));
  PortRecord* lower = Open(u"nexx:");
  ASSERT_NE(lower, nullptr);
  EXPECT_EQ(lower->kind, 0x21u);

  // Left open on purpose: the next open needs a record to collide with, and the count at the end
  // includes it.
  ASSERT_NE(Open(u"USB001"), nullptr);
  SetLastError(0);
  EXPECT_EQ(Open(u"usb001"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));

  testsupport::FakePortMonitor::RefuseOpen(u"COM2", ERROR_ACCESS_DENIED);
  SetLastError(0);
  EXPECT_EQ(Open(u"COM2"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
  // The port monitor's own error reaches the caller, and the failed open leaves no record behind.
  EXPECT_EQ(LM_FindPortRecord(g_lm.ports, u"COM2"), nullptr);
  // The two records are nexx: and USB001; none of the three refused opens may add one.
  int records = 0;
  for (PortRecord* r = g_lm.ports; r != nullptr; r = r->next) ++records;
  EXPECT_EQ(records, 2);
}

TEST_F(MonitorTest, ClosingFreesTheRecordAndAnUnknownHandleIsNoError) {
  // Taken before the open, so that equality after the close shows that everything the open
  // allocated was freed.
  const std::size_t blocks = t::LiveHeapBlockCount();
  PortRecord* record = Open(u"USB002");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(testsupport::FakePortMonitor::OpenPorts(), 1u);
  Close(record);
  EXPECT_EQ(testsupport::FakePortMonitor::OpenPorts(), 0u);
  EXPECT_EQ(g_lm.ports, nullptr);
  EXPECT_EQ(t::LiveHeapBlockCount(), blocks);
  SetLastError(0);
  EXPECT_FALSE(LM_ClosePort(nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // A non-null address that belongs to no record in the list. Closing it succeeds, unlike closing
  // null, which fails with ERROR_INVALID_PARAMETER.
  int notARecord = 0;
  EXPECT_TRUE(LM_ClosePort(&notARecord));
}

// A usable nonzero value replaces the mode. A missing, zero or wrongly sized value leaves a
// nonzero mode alone and turns a zero mode into 1. For example, 0 with no value becomes 1, 2 with
// a stored 0 stays 2, and 1 with a stored 6 becomes 6.
TEST_F(MonitorTest, PortModeComesFromMyPortMode) {
  struct Case {
    const char* registry;  // the value line, or empty for none
    DWORD before;
    DWORD after;
  };
  const Case cases[] = {
      {"", 0, 1},
      {"\"MyPortMode\"=dword:0x0\n", 0, 1},
      {"", 2, 2},
      {"\"MyPortMode\"=dword:0x0\n", 2, 2},
      {"\"MyPortMode\"=dword:0x6\n", 1, 6},
      {"\"MyPortMode\"=hex:06,00,00\n", 0, 1},          // not a 4-byte DWORD: absent
      {"\"MyPortMode\"=hex(4):06,00,00,00,00\n", 3, 3},  // five bytes: absent
  };
  PortRecord* record = Open(u"COM1");
  ASSERT_NE(record, nullptr);
  for (const Case& c : cases) {
    // Without the reset, a row that expects no value would still read the one seeded by the row
    // before it.
    t::ResetRegistry();
    t::SeedRegistry(std::string("[HKLM\\SOFTWARE\\Corvane\\Tallyview-AP\\Printers]\n") + c.registry);
    record->portMode = c.before;
    LM_ReadPortMode(record);
    EXPECT_EQ(record->portMode, c.after) << c.registry << " before " << c.before;
  }
}

// This test does not use the MonitorTest fixture, so it attaches and detaches the process itself
// around the helpers.
TEST(MonitorHelpers, HeapStringsAndBuffers) {
  ASSERT_TRUE(LM_ProcessAttach(nullptr));
  LPSTR text = LM_DupStringA("ab");
  // The pointer is passed by address because the longer string may need a new block; the old value
  // must not be used afterwards.
  ASSERT_TRUE(LM_ConcatStringA(&text, "cd"));
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(LM_FindChar(text, 'c'), text + 2);
  EXPECT_EQ(LM_FindChar(text, 'x'), nullptr);
  LM_FreeA(text);
  EXPECT_EQ(LM_DupStringW(nullptr), nullptr);
  LPBYTE data = nullptr;
  DWORD length = 0;
  const BYTE bytes[] = {1, 2, 3, 4};
  // An append of zero bytes or from a null source is refused and must leave the empty buffer as it
  // was.
  EXPECT_FALSE(LM_AppendPending(&data, &length, bytes, 0));
  EXPECT_FALSE(LM_AppendPending(&data, &length, nullptr, 4));
  ASSERT_TRUE(LM_AppendPending(&data, &length, bytes, 4));
  ASSERT_TRUE(LM_AppendPending(&data, &length, bytes, 2));
  // The two appends give 1 2 3 4 1 2; dropping three bytes from the front leaves 4 1 2.
  ASSERT_TRUE(LM_DropPendingPrefix(&data, &length, 3));
  ASSERT_EQ(length, 3u);
  EXPECT_EQ(LM_CompareBytes(data, std::vector<BYTE>{4, 1, 2}.data(), 3), 0);
  EXPECT_LT(LM_CompareBytes(data, std::vector<BYTE>{5}.data(), 1), 0);
  EXPECT_EQ(LM_CompareBytes(data, bytes, 0), 0);
  // Asking to drop 9 of the 3 bytes left is not an error: it empties the buffer, and both the
  // pointer and the length go back to zero.
  ASSERT_TRUE(LM_DropPendingPrefix(&data, &length, 9));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(length, 0u);
  // A mask is two words, passed one after the other, and words are compared by position. 0x10 and
  // 0x30 share a bit in the second word. In the next line the equal values sit in opposite words,
  // so they must not match.
  EXPECT_TRUE(LM_ModelMaskIntersects(0, 0x10, 0, 0x30));
  EXPECT_FALSE(LM_ModelMaskIntersects(0x1, 0x2, 0x2, 0x1));
  EXPECT_TRUE(LM_ModelMaskDiffers(1, 0, 1, 1));
  LM_ProcessDetach();
}

}  // namespace
}  // namespace lmtest
