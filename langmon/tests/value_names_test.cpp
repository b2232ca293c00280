// Printer-data requests by value name (control code 0): the polling switches,
// the "LM_" device values, the service-tag and panel-language queries and the
// tool requests, each read back as the callers read it: the output buffer and
// the returned size, whatever the call answers. Also the resend of the last
// bytes behind control code 7.
#include "fake_snmp_agent.h"
#include "poller_fixture.h"
#include "tcp_port_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "printers/lm_printers.h"
#include "requests/lm_requests.h"
#include "status/lm_status.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// One request as a caller makes it: an output buffer of exactly `size` bytes
// on the heap (none for 0), so that a write past it is caught.
struct VntReply {
  BOOL ok = FALSE;
  DWORD error = 0;
  DWORD returned = 0;
  std::vector<BYTE> out;
};

VntReply VntAsk(PortRecord* record, const std::u16string& name, DWORD size, BYTE fill = 0xEE) {
  VntReply r;
  r.out.assign(size, fill);
  SpoolerText value = name;
  r.returned = 0xDEAD;
  SetLastError(0);
  r.ok = LM_GetPrinterDataFromPort(record, 0, value.data(), nullptr, 0,
                                   size == 0 ? nullptr : reinterpret_cast<LPWSTR>(r.out.data()), size, &r.returned);
  r.error = GetLastError();
  return r;
}

INT VntCode(const VntReply& r) {
  INT code = 12345;
  if (r.out.size() >= 4) std::memcpy(&code, r.out.data(), 4);
  return code;
}

std::string VntPrinterBytesSince(const std::u16string& port, std::size_t from) {
  const std::vector<BYTE> all = testsupport::FakePortMonitor::Printer(port)->AllBytes();
  return from < all.size() ? std::string(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : "";
}

// The "RWResult" values pushed to P1 since `from`.
std::vector<INT> VntResults(std::size_t from) {
  std::vector<INT> out;
  const auto all = FakeStatusMonitor::Updates();
  for (std::size_t i = from; i < all.size(); ++i) {
    if (all[i].name != "RWResult" || all[i].printer != u"P1" || all[i].data.size() != 4) continue;
    INT v = 0;
    std::memcpy(&v, all[i].data.data(), 4);
    out.push_back(v);
  }
  return out;
}

class ValueNameTest : public PollerTest {
 protected:
  // USB001 with P1 linked, its printer identified with `fields`.
  PortRecord* IdentifiedPort(const Fields& fields = Fields{}) {
    PrinterOn(u"USB001")->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", fields));
    PortRecord* record = LinkedPort();
    if (record != nullptr) LM_RefreshDeviceInfo(record);
    return record;
  }
  static std::size_t IdentifierReadCount() { return IdentifierReads().size(); }
};

TEST_F(ValueNameTest, CodedAnswersNeedFourBytesAndEveryAnswerEndsAsAFailure) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  struct Case {
    const char16_t* name;
    DWORD size;
    BOOL ok;
    DWORD error;
    DWORD returned;
    INT code;  // 12345: nothing written
  } cases[] = {
      {u"IsWakeup", 4, FALSE, ERROR_INVALID_PARAMETER, 4, 330},
      {u"IsWakeup", 16, FALSE, ERROR_INVALID_PARAMETER, 4, 330},
      {u"IsWakeup", 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 12345},
      {u"IsWakeup", 0, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 12345},
      {u"Stop Polling", 2, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 12345},
      {u"LM_ServiceTagStatus", 3, FALSE, ERROR_INSUFFICIENT_BUFFER, 4, 12345},
      // Whole names match whole; unknown names answer nothing.
      {u"IsWakeupX", 4, FALSE, ERROR_INVALID_PARAMETER, 0, static_cast<INT>(0xEEEEEEEE)},
      {u"IsWake", 4, FALSE, ERROR_INVALID_PARAMETER, 0, static_cast<INT>(0xEEEEEEEE)},
      {u"Wake Up ", 4, FALSE, ERROR_INVALID_PARAMETER, 0, static_cast<INT>(0xEEEEEEEE)},
      {u"", 4, FALSE, ERROR_INVALID_PARAMETER, 0, static_cast<INT>(0xEEEEEEEE)},
      {u"PrinterData", 4, FALSE, ERROR_INVALID_PARAMETER, 0, static_cast<INT>(0xEEEEEEEE)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " size " +
                 std::to_string(c.size));
    const VntReply r = VntAsk(record, c.name, c.size);
    EXPECT_EQ(r.ok, c.ok);
    EXPECT_EQ(r.error, c.error);
    EXPECT_EQ(r.returned, c.returned);
    EXPECT_EQ(VntCode(r), c.code);
  }
  // A null port, or a null name.
  DWORD returned = 0;
  BYTE out[4];
  SpoolerText name = u"IsWakeup";
  SetLastError(0);
  EXPECT_FALSE(LM_GetPrinterDataFromPort(nullptr, 0, name.data(), nullptr, 0, reinterpret_cast<LPWSTR>(out), 4,
                                         &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  SetLastError(0);
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, 0, nullptr, nullptr, 0, reinterpret_cast<LPWSTR>(out), 4,
                                         &returned));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ValueNameTest, WakeUpAndStopPollingAnswerOnceEach) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(VntCode(VntAsk(record, u"Stop Polling", 4)), -19);
  EXPECT_EQ(VntCode(VntAsk(record, u"Wake Up", 4)), 0);
  EXPECT_TRUE(PollerRunning(record));
  EXPECT_EQ(VntCode(VntAsk(record, u"Wake Up", 4)), -19);
  EXPECT_EQ(VntCode(VntAsk(record, u"Stop Polling", 4)), 0);
  EXPECT_EQ(VntCode(VntAsk(record, u"Stop Polling", 4)), -19);
  // Without the request the poller ends by itself.
  EXPECT_TRUE(PollerEnded(record));
}

TEST_F(ValueNameTest, SuspendIsRefusedDuringAJobAndOtherwiseEndsThePoller) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(VntCode(VntAsk(record, u"Wake Up", 4)), 0);
  ASSERT_TRUE(Settle(1));
  LM_LockEnter(record);
  record->state |= LM_STATE_JOB_RUNNING;
  LM_LockLeave(record);
  EXPECT_EQ(VntCode(VntAsk(record, u"Suspend", 4)), -19);
  EXPECT_TRUE(PollerRunning(record));
  LM_LockEnter(record);
  record->state &= ~LM_STATE_JOB_RUNNING;
  LM_LockLeave(record);
  // The suspend waits at most four seconds for the poller to end: on the
  // real clock, so that a busy machine's slow poller is not cut off by a
  // limit the fast clock made a fifth of a second; a second's room for the
  // return after the limit.
  t::SetClockSpeed(1);
  const DWORD before = GetTickCount();
  EXPECT_EQ(VntCode(VntAsk(record, u"Suspend", 4)), 0);
  EXPECT_LE(GetTickCount() - before, 4000u + 1000u);
  EXPECT_EQ(WaitForSingleObject(record->pollerEnded, 0), WAIT_OBJECT_0);
  t::SetClockSpeed(20);
  EXPECT_FALSE(PollerRunning(record));
  // No poller: nothing to suspend.
  EXPECT_EQ(VntCode(VntAsk(record, u"Suspend", 4)), 0);
}

TEST_F(ValueNameTest, WakeUpOnAnOtherPortSynchronisesItsPrintersAndClearsTheRequest) {
  PortRecord* record = Open(u"LPT1:", u"P5");
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(LM_FindPrinterNode(u"P5", record), nullptr);
  EXPECT_EQ(VntCode(VntAsk(record, u"Wake Up", 4)), 0);
  EXPECT_NE(LM_FindPrinterNode(u"P5", record), nullptr);
  EXPECT_EQ(record->pollingRequested, 0u);
  EXPECT_FALSE(PollerRunning(record));  // no poller on such ports
  EXPECT_EQ(VntCode(VntAsk(record, u"Wake Up", 4)), 0);
  EXPECT_EQ(VntCode(VntAsk(record, u"Stop Polling", 4)), -19);
}

TEST_F(ValueNameTest, DeviceValuesAnswerTheirSizeThenTheirBytes) {
  Fields f;
  f.memoryUnits = 4;
  f.secondTray = static_cast<WORD>((2u << 14) | (1u << 12) | (3u << 7) | 2u);  // one tray: A4
  PortRecord* record = IdentifiedPort(f);
  ASSERT_NE(record, nullptr);
  // The size first, as the user-interface driver asks.
  VntReply size = VntAsk(record, u"LM_InputTray", 0);
  EXPECT_FALSE(size.ok);
  EXPECT_EQ(size.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  DWORD tableSize = 0, copied = 0;
  ASSERT_TRUE(LM_CopyDeviceInfo(record, u"LM_InputTray", nullptr, 0, &tableSize));
  std::vector<BYTE> table(tableSize);
  ASSERT_TRUE(LM_CopyDeviceInfo(record, u"LM_InputTray", table.data(), tableSize, &copied));
  ASSERT_EQ(table.size(), 36u);
  EXPECT_EQ(size.returned, table.size());
  VntReply data = VntAsk(record, u"LM_InputTray", size.returned);
  EXPECT_FALSE(data.ok);
  EXPECT_EQ(data.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(data.returned, table.size());
  EXPECT_EQ(data.out, table);
  // A short buffer gets what fits; the returned size stays the value's.
  VntReply cut = VntAsk(record, u"LM_MemorySizeInMByte", 2);
  EXPECT_EQ(cut.returned, 4u);
  EXPECT_EQ(cut.out, (std::vector<BYTE>{128, 0}));
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_MemorySizeInMByte", 4)), 128);
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_MemorySizeInKByte", 4)), 128 * 1024);
  VntReply name = VntAsk(record, u"LM_SysName", 32);
  EXPECT_EQ(name.returned, 32u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(name.out.data())), kOwnModel);
  // A longer name passes the prefix test but finds no value.
  for (const std::u16string& longer : {std::u16string(u"LM_InputTrayX"), u"LM_InputTray" + std::u16string(300, u'x')}) {
    VntReply none = VntAsk(record, longer, 164);
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(none.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(none.returned, 0u);
    EXPECT_EQ(none.out, std::vector<BYTE>(164, 0xEE));
  }
}

TEST_F(ValueNameTest, AStaleCacheIsRefreshedFirstAndAFreshOneIsNot) {
  Fields f;
  f.memoryUnits = 2;
  PortRecord* record = IdentifiedPort(f);
  ASSERT_NE(record, nullptr);
  t::SetClockSpeed(1);
  t::AdvanceClock(1001);
  f.memoryUnits = 4;
  PrinterOn(u"USB001")->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", f));
  const std::size_t reads = IdentifierReadCount();
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_MemorySizeInMByte", 4)), 128);  // read again: stale
  EXPECT_EQ(IdentifierReadCount(), reads + 1);
  f.memoryUnits = 1;
  PrinterOn(u"USB001")->SetDeviceId(testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", f));
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_MemorySizeInMByte", 4)), 128);  // fresh: from the cache
  EXPECT_EQ(IdentifierReadCount(), reads + 1);
  // A printer that stops answering: -1 in the first four bytes.
  t::AdvanceClock(1001);
  PrinterOn(u"USB001")->SetDeviceId("");
  VntReply gone = VntAsk(record, u"LM_MemorySizeInMByte", 8);
  EXPECT_EQ(IdentifierReadCount(), reads + 2);
  EXPECT_EQ(VntCode(gone), -1);
  EXPECT_EQ(gone.returned, 4u);
  EXPECT_EQ(std::vector<BYTE>(gone.out.begin() + 4, gone.out.end()), std::vector<BYTE>(4, 0xEE));
  VntReply goneSize = VntAsk(record, u"LM_InputTray", 0);
  EXPECT_EQ(goneSize.error, static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(goneSize.returned, 4u);
  t::SetClockSpeed(20);
}

TEST_F(ValueNameTest, TheServiceTagQueryAsksOnceAndCopiesACutTerminatedTag) {
  PortRecord* record = IdentifiedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->AnswerPjl("@PJL INFO SERVICETAG", "@PJL INFO SERVICETAG\r\nABC1234XYZ\r\n\f");
  std::size_t from = printer->AllBytes().size();
  VntReply tag = VntAsk(record, u"LM_ServiceTag", 8);
  EXPECT_FALSE(tag.ok);
  EXPECT_EQ(tag.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(tag.returned, 4u);
  EXPECT_EQ(std::string(tag.out.begin(), tag.out.end()), std::string("ABC1234\0", 8));
  EXPECT_EQ(VntPrinterBytesSince(u"USB001", from), kUel + "@PJL INFO SERVICETAG\r\n" + kUel);
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_ServiceTagStatus", 4)), 0);
  // Four bytes: the tag cut, terminated, and nothing written past them.
  VntReply small = VntAsk(record, u"LM_ServiceTag", 4);
  EXPECT_EQ(small.returned, 4u);
  EXPECT_EQ(std::string(small.out.begin(), small.out.end()), std::string("ABC\0", 4));
}

TEST_F(ValueNameTest, TheDisplayLanguageQueryAnswersTheLanguageNumber) {
  PortRecord* record = IdentifiedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->AnswerPjl("@PJL DINQUIRE LANG", "@PJL DINQUIRE LANG\r\nFRENCH\r\n\f");
  const std::size_t from = printer->AllBytes().size();
  VntReply lang = VntAsk(record, u"LM_DisplayLang", 4);
  EXPECT_EQ(lang.returned, 4u);
  EXPECT_EQ(VntCode(lang), 2);
  EXPECT_EQ(VntPrinterBytesSince(u"USB001", from), kUel + "@PJL DINQUIRE LANG\r\n" + kUel);
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_DisplayLangStatus", 4)), 0);
}

TEST_F(ValueNameTest, AQueryWithoutAnswerReadsTenTimesAndAnswersZeros) {
  PortRecord* record = IdentifiedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const unsigned reads = printer->ReadCalls();
  const DWORD before = GetTickCount();
  VntReply tag = VntAsk(record, u"LM_ServiceTag", 8);
  const DWORD elapsed = GetTickCount() - before;
  EXPECT_EQ(tag.returned, 4u);
  EXPECT_EQ(tag.out, std::vector<BYTE>(8, 0));
  // One read that discards what came before, then ten rounds 300 ms apart.
  EXPECT_EQ(printer->ReadCalls() - reads, 11u);
  EXPECT_GE(elapsed, 9u * 300u);
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_ServiceTagStatus", 4)), 1906);
}

TEST_F(ValueNameTest, QueryStatusesNameWhyNoAnswerCame) {
  PortRecord* record = IdentifiedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  printer->AnswerPjl("@PJL INFO SERVICETAG", "@PJL INFO SERVICETAG\r\nABC1234\r\n\f");
  // A job queued: nothing is asked.
  JobEntry* job = Queue(record, 44, nullptr);
  std::size_t from = printer->AllBytes().size();
  VntReply queued = VntAsk(record, u"LM_ServiceTag", 8);
  EXPECT_EQ(queued.out, std::vector<BYTE>(8, 0));
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_ServiceTagStatus", 4)), 1906);
  EXPECT_EQ(VntPrinterBytesSince(u"USB001", from), "");
  record->queueHead = record->queueTail = nullptr;
  LM_Free(job);
  // The printer does not answer its identifier: not responding.
  const std::string own = printer->DeviceId();
  printer->SetDeviceId("");
  EXPECT_EQ(VntAsk(record, u"LM_DisplayLang", 4).out, std::vector<BYTE>(4, 0));
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_DisplayLangStatus", 4)), 1167);
  printer->SetDeviceId(own);
  // A port that is not bidirectional: not possible.
  PortRecord* plain = Open(u"LPT1:", u"P5");
  ASSERT_NE(plain, nullptr);
  from = PrinterOn(u"LPT1:")->AllBytes().size();
  EXPECT_EQ(VntAsk(plain, u"LM_ServiceTag", 8).out, std::vector<BYTE>(8, 0));
  EXPECT_EQ(VntCode(VntAsk(plain, u"LM_ServiceTagStatus", 4)), 1);
  EXPECT_EQ(VntPrinterBytesSince(u"LPT1:", from), "");
}

TEST_F(ValueNameTest, ToolNamesPassTheirPresetsAndMarkTheConversation) {
  PortRecord* record = IdentifiedPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  FakeStatusMonitor::SetVariable(u"P1", "TBValue", std::vector<BYTE>{'@', 'P', 'J', 'L', '\r', '\n'});
  FakeStatusMonitor::SetVariable(u"P1", "ToolBoxUstatusRead", std::vector<BYTE>{'G', 'e', 't', 'R', 'e', 's', 'p', 'o',
                                                                                 'n', 's', 'e'});
  auto setState = [&](DWORD set, DWORD clear) {
    LM_LockEnter(record);
    record->state = (record->state | set) & ~clear;
    LM_LockLeave(record);
  };
  // During a job the requests that would talk to the printer are busy.
  setState(LM_STATE_JOB_RUNNING, 0);
  std::size_t mark = FakeStatusMonitor::Updates().size();
  std::size_t bytes = printer->AllBytes().size();
  VntReply start = VntAsk(record, u"ToolBoxUstatusStart:P1", 4);
  EXPECT_FALSE(start.ok);
  EXPECT_EQ(start.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(VntResults(mark), std::vector<INT>{-38});
  EXPECT_EQ(record->portBusy, 0);
  EXPECT_EQ(VntCode(VntAsk(record, u"Refresh:P1", 4)), -38);
  mark = FakeStatusMonitor::Updates().size();
  VntReply box = VntAsk(record, u"ToolBox:P1", 4);
  EXPECT_EQ(VntCode(box), -38);
  EXPECT_EQ(box.returned, 4u);
  EXPECT_EQ(VntResults(mark), std::vector<INT>{-38});
  EXPECT_EQ(printer->AllBytes().size(), bytes);
  setState(0, LM_STATE_JOB_RUNNING);
  // A buffer too small for the answer: the request runs with code 122.
  mark = FakeStatusMonitor::Updates().size();
  VntReply tiny = VntAsk(record, u"ToolBox:P1", 3);
  EXPECT_EQ(tiny.out, std::vector<BYTE>(3, 0xEE));
  EXPECT_EQ(VntResults(mark), std::vector<INT>{122});
  EXPECT_EQ(printer->AllBytes().size(), bytes);
  // No conversation open: a read answers 87.
  mark = FakeStatusMonitor::Updates().size();
  VntReply read = VntAsk(record, u"ToolBoxUstatusRead:P1", 4);
  EXPECT_EQ(read.error, static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(VntResults(mark), std::vector<INT>{87});
  // A conversation opens, marks the port in use, reads, and ends.
  mark = FakeStatusMonitor::Updates().size();
  EXPECT_FALSE(VntAsk(record, u"ToolBoxUstatusStart:P1", 4).ok);
  EXPECT_EQ(VntResults(mark), std::vector<INT>{0});
  EXPECT_EQ(record->portBusy, 1);
  EXPECT_EQ(VntCode(VntAsk(record, u"ToolBox:P1", 4)), -38);  // the port is in use
  printer->QueueReply("@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f");
  mark = FakeStatusMonitor::Updates().size();
  VntAsk(record, u"ToolBoxUstatusRead:P1", 4);
  EXPECT_EQ(VntResults(mark), std::vector<INT>{0});
  VntReply end = VntAsk(record, u"ToolBoxUstatusEnd:P1", 4);
  EXPECT_TRUE(end.ok);
  EXPECT_EQ(record->portBusy, 0);
  // With the port free, "ToolBox:" writes its answer code.
  printer->AnswerPjl("@PJL", "@PJL ANSWER\r\n\f");
  mark = FakeStatusMonitor::Updates().size();
  VntReply ran = VntAsk(record, u"ToolBox:P1", 4);
  EXPECT_EQ(VntCode(ran), 0);
  EXPECT_EQ(VntResults(mark), std::vector<INT>{0});
}

TEST_F(TcpPortTest, OnAStandardTcpIpPortTheDisplayLanguageIsReadBySnmp) {
  ConfigureTcpWorld(true);
  testsupport::FakePortMonitor::SetAddress(kTcpPort, "127.0.0.1");
  const std::string identifier = testsupport::DeviceIdText("ZQ", kOwnModel, "NPDL", Fields{});
  t::SetClockSpeed(10);
  snmp_fake::AgentSettings settings;
  settings.community = "harbor";
  settings.table = std::string(kDeviceIdOid) + " STRING " + identifier + "\n1.3.6.1.2.1.43.5.1.1.10 INTEGER 3\n";
  agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
  ASSERT_TRUE(agent_->Start()) << agent_->Error();
  t::RemapPort(LM_SNMP_PORT, agent_->Port());
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  VntReply lang = VntAsk(record, u"LM_DisplayLang", 4);
  EXPECT_EQ(lang.returned, 4u);
  EXPECT_EQ(VntCode(lang), 3);
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_DisplayLangStatus", 4)), 0);
  EXPECT_TRUE(PrinterOn(kTcpPort)->AllBytes().empty());  // nothing asked over the port
  // The agent gone, the identifier is not read either: not responding.
  agent_->Stop();
  EXPECT_EQ(VntAsk(record, u"LM_DisplayLang", 4).out, std::vector<BYTE>(4, 0));
  EXPECT_EQ(VntCode(VntAsk(record, u"LM_DisplayLangStatus", 4)), 1167);
}

}  // namespace

// The resend of the last bytes of a failed USB write, behind control code 7.
TEST_F(MonitorTest, EndOfPageOnAUsbPortWhoseLastWriteFailedResendsTheLastBytes) {
  PortRecord* record = Open(u"USB001");
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const std::string last(LM_LAST_BYTES, 'z');
  auto fail = [&] {
    record->writeFailed = 1;
    record->lastWriteError = ERROR_TIMEOUT;
    std::memcpy(record->lastBytes, last.data(), LM_LAST_BYTES);
  };
  DWORD returned = 0;
  // Two resends time out; the third goes through, 4,000 ms after the second.
  fail();
  printer->FailWrites(ERROR_TIMEOUT, 2);
  unsigned writes = printer->WriteCalls();
  DWORD before = GetTickCount();
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, LM_IOCTL_LAST_PAGE, nullptr, nullptr, 0, nullptr, 0, &returned));
  EXPECT_GE(GetTickCount() - before, 3u * 4000u);
  EXPECT_EQ(printer->WriteCalls() - writes, 3u);
  EXPECT_EQ(MonitorTest::Text(printer->AllBytes()), last);
  EXPECT_EQ(record->writeFailed, 0);
  // A resend the port cancels ends the repeats.
  fail();
  printer->FailWrites(ERROR_CANCELLED, 1);
  writes = printer->WriteCalls();
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, LM_IOCTL_LAST_PAGE, nullptr, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(printer->WriteCalls() - writes, 1u);
  EXPECT_EQ(record->lastWriteError, ERROR_CANCELLED);
  // A port marked as not responding gets no resend at all.
  fail();
  record->state |= LM_STATE_NOT_RESPONDING;
  writes = printer->WriteCalls();
  EXPECT_FALSE(LM_GetPrinterDataFromPort(record, LM_IOCTL_LAST_PAGE, nullptr, nullptr, 0, nullptr, 0, &returned));
  EXPECT_EQ(printer->WriteCalls(), writes);
  EXPECT_TRUE(printer->ControlCodes().empty());  // code 7 never reaches the port monitor
}

}  // namespace lmtest
