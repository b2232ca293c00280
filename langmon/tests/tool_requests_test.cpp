// The status-monitor application's tool requests: "ToolBox:" and
// "ToolBox2:" over the port and over TCP port 9100, the USTATUS
// conversation, "RefreshStatus" and the result codes pushed as "RWResult".
#include <atomic>
#include <thread>

#include "fake_snmp_agent.h"
#include "reply_faults.h"
#include "poller_fixture.h"
#include "raw_port_listener.h"
#include "tcp_port_fixture.h"
#include "device/lm_device.h"
#include "lm_helpers.h"
#include "network/lm_network.h"
#include "poller/lm_poller.h"
#include "ports/lm_ports.h"
#include "printers/lm_printers.h"
#include "requests/lm_requests.h"

namespace lmtest {
namespace {

namespace t = platform::testing;

// Copies the characters without a closing zero, so a variable set from the result holds exactly
// the request: "@PJL INFO ID\r\n" gives 14 bytes.
std::vector<BYTE> TrtBytes(const std::string& text) {
  return std::vector<BYTE>(text.begin(), text.end());
}

// Data of any size but four gives 12345, a number no test here expects, so a missing or misshapen
// value fails the comparison instead of passing for 0.
INT TrtInt(const std::vector<BYTE>& value) {
  INT out = 0;
  if (value.size() == 4) std::memcpy(&out, value.data(), 4);
  return value.size() == 4 ? out : 12345;
}

// `from` is an index into the whole list of updates, taken with Mark() just before the call under
// test, so what earlier steps pushed stays out. The order of the pushes is kept.
std::vector<StatusUpdate> TrtUpdates(std::size_t from, const std::string& name) {
  std::vector<StatusUpdate> out;
  const auto all = FakeStatusMonitor::Updates();
  for (std::size_t i = from; i < all.size(); ++i) {
    if (all[i].name == name) out.push_back(all[i]);
  }
  return out;
}

// The "RWResult" values pushed to a printer since `from`.
std::vector<INT> TrtResults(std::size_t from, const std::u16string& printer) {
  std::vector<INT> out;
  for (const StatusUpdate& u : TrtUpdates(from, "RWResult")) {
    // TrtUpdates() filters by value name alone, so the printer is compared here; a push to another
    // printer does not count.
    if (u.printer == printer) out.push_back(TrtInt(u.data));
  }
  return out;
}

// Queues `reply` at the printer once it has taken `writes` more writes, as a
// printer answers a request only after it came.
class TrtLateReply {
 public:
  // The write count is read on the calling thread before the helper thread starts, so a write made
  // right after construction already counts. With 3 writes so far and `writes` 1, the reply is
  // queued once the count reaches 4.
  TrtLateReply(std::shared_ptr<testsupport::ScriptedPrinter> printer, std::string reply, unsigned writes = 1)
      : printer_(std::move(printer)), from_(printer_->WriteCalls()), thread_([this, reply, writes] {
          const unsigned from = from_;
          while (!stop_ && printer_->WriteCalls() < from + writes) std::this_thread::sleep_for(std::chrono::microseconds(200));
          if (!stop_) printer_->QueueReply(reply);
        }) {}
  // Setting the flag first lets the thread leave its loop even when the awaited write never came;
  // the reply is then not queued. The join keeps the printer and the flag alive for as long as the
  // thread uses them.
  ~TrtLateReply() {
    stop_ = true;
    thread_.join();
  }

 private:
  std::shared_ptr<testsupport::ScriptedPrinter> printer_;
  unsigned from_ = 0;
  std::atomic<bool> stop_{false};
  // Has to stay the last member: members are initialised in the order of their declaration, and
  // the thread reads the three above as soon as it starts.
  std::thread thread_;
};

class ToolTest : public PollerTest {
 protected:
  // USB001 with P1 linked and identified; the application's request bytes.
  PortRecord* ToolPort() {
    PortRecord* record = LinkedPort();
    if (record != nullptr) LM_RefreshDeviceInfo(record);
    return record;
  }
  // `from` is the size of AllBytes() before the step under test. When nothing was added the two
  // are equal, and the result is empty.
  static std::string PrinterBytesSince(std::size_t from) {
    const std::vector<BYTE> all = PrinterOn(u"USB001")->AllBytes();
    return from < all.size() ? std::string(all.begin() + static_cast<std::ptrdiff_t>(from), all.end()) : "";
  }
};

// The row for P9 expects its code from the return value alone, with no push to P1. A preset that
// is not 0 comes back unchanged and is still pushed.
TEST_F(ToolTest, ToolBoxResultsAreCheckedInOrderAndPushedAsRwResult) {
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  FakeStatusMonitor::SetVariable(u"P1", "TBValue", TrtBytes("@PJL INFO ID\r\n"));
  // Kept because two cases replace the identifier; every round sets it anew, so no case inherits
  // the printer of the one before.
  const std::string own = printer->DeviceId();
  struct Case {
    const char* what;
    std::u16string printer;
    INT preset;
    INT expected;
    bool pushed;
  } cases[] = {
      {"another model", u"P1", 0, -80, true},
      {"a queued job", u"P1", 0, -19, true},
      {"offline", u"P1", 0, -37, true},
      {"the port busy past 30,000 ms", u"P1", 0, -38, true},
      {"no such printer", u"P9", 0, -19, false},
      {"a preset result", u"P1", -38, -38, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    // This happens after ToolPort() has read the identifier, so -80 and -37 come out only if the
    // request looks at what the printer answers now. An empty identifier stands for a printer that
    // is offline.
    printer->SetDeviceId(what == "another model"
                             ? testsupport::DeviceIdText("ZQ", "Lumora X9", "NPDL", Fields{})
                             : what == "offline" ? std::string() : own);
    JobEntry* queued = what == "a queued job" ? Queue(record, 44, nullptr) : nullptr;
    std::atomic<bool> release{false};
    std::atomic<bool> held{false};
    std::thread holder;
    if (what == "the port busy past 30,000 ms") {
      holder = std::thread([&] {
        // A Windows mutex can be taken again by the thread that owns it, so the test thread could
        // not block its own request. Another thread has to hold it, and the same thread has to
        // release it.
        WaitForSingleObject(record->busyMutex, INFINITE);
        // Set only once the mutex is owned. The test thread waits for this, or LM_ToolBox() could
        // get the mutex first and run the request.
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ReleaseMutex(record->busyMutex);
      });
      while (!held) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const std::size_t mark = Mark();
    const std::size_t bytes = printer->AllBytes().size();
    EXPECT_EQ(LM_ToolBox(c.printer.c_str(), record, TRUE, c.preset), c.expected);
    // The holder has to be let go and joined before this round ends, since it uses the two flags
    // by reference and a joinable thread must not be destroyed.
    release = true;
    if (holder.joinable()) holder.join();
    EXPECT_EQ(TrtResults(mark, u"P1"), c.pushed ? std::vector<INT>{c.expected} : std::vector<INT>{});
    EXPECT_EQ(printer->AllBytes().size(), bytes) << "nothing reached the printer";
    if (queued != nullptr) {
      // The queued entry is the test's own: it is unlinked by hand before it is freed, so that
      // neither the next case nor the closing of the port meets a freed job.
      record->queueHead = record->queueTail = nullptr;
      LM_Free(queued);
    }
  }
  // A plain port has no tool requests: nothing pushed.
  FakeStatusMonitor::SetVariable(u"P5", "TBValue", TrtBytes("x"));
  Known(u"P5", u"LPT1:");
  PortRecord* plain = Open(u"LPT1:", u"P5");
  ASSERT_NE(plain, nullptr);
  const std::size_t mark = Mark();
  // "TBValue" is set for P5, so the -19 is not owed to a missing request.
  EXPECT_EQ(LM_ToolBox(u"P5", plain, TRUE, 0), -19);
  EXPECT_TRUE(TrtResults(mark, u"P5").empty());
}

TEST_F(ToolTest, ToolBoxOnUsbDrainsWritesTheRequestAndPushesTheAnswerWithOneZeroByte) {
  t::SetClockSpeed(5);
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  const std::string request = "@PJL INFO ID\r\n";
  FakeStatusMonitor::SetVariable(u"P1", "TBValue", TrtBytes(request));
  // Bytes left over from before the request. The answer checked below does not contain them, which
  // shows that they were drained first.
  printer->QueueReply("STALE");
  const std::size_t from = printer->AllBytes().size();
  const std::size_t mark = Mark();
  {
    // The reply has to come after the write; queued ahead of the call it would be drained together
    // with "STALE". The inner block joins the helper before the checks.
    TrtLateReply reply(printer, "ID=\"LUMORA\"\r\n\f");
    EXPECT_EQ(LM_ToolBox(u"P1", record, TRUE, 0), 0);
  }
  EXPECT_EQ(PrinterBytesSince(from), request);
  const auto answers = TrtUpdates(mark, "TBValue");
  ASSERT_EQ(answers.size(), 1u);
  // The zero is appended as a character because one at the end of a literal would be lost in the
  // conversion to a string. The answer is 14 bytes, 15 with the zero.
  EXPECT_EQ(Text(answers[0].data), std::string("ID=\"LUMORA\"\r\n\f") + '\0');
  EXPECT_EQ(TrtResults(mark, u"P1"), std::vector<INT>{0});
  EXPECT_FALSE(printer->DocumentOpen());

  // A write the port takes in parts is finished by rewrites. ("TBValue"
  // holds the answer now: the application writes its next request.)
  FakeStatusMonitor::SetVariable(u"P1", "TBValue", TrtBytes(request));
  // The 14 bytes go out as 5, 5 and the remaining 4. No answer is queued this time, and the result
  // is still 0.
  printer->TakePlan({5, 5});
  const std::size_t parts = printer->AllBytes().size();
  EXPECT_EQ(LM_ToolBox(u"P1", record, TRUE, 0), 0);
  EXPECT_EQ(PrinterBytesSince(parts), request);

  // A rest that stops shrinking is dropped: 1, and an empty answer.
  t::SetClockSpeed(500);
  FakeStatusMonitor::SetVariable(u"P1", "TBValue", TrtBytes(request));
  // The port takes 5 of the 14 bytes and then none, so the rest stays at 9 however often it is
  // written again.
  printer->TakePlan({5});
  printer->TakeUpTo(0);
  const std::size_t stuck = Mark();
  EXPECT_EQ(LM_ToolBox(u"P1", record, TRUE, 0), 1);
  // Lifted before the test goes on, so that later writes to this printer are not held up as well.
  printer->TakeUpTo(testsupport::ScriptedPrinter::kAll);
  // The 9 bytes must not stay pending, or they would go out in front of whatever is written next.
  EXPECT_EQ(record->pendingLength, 0u);
  const auto empty = TrtUpdates(stuck, "TBValue");
  ASSERT_EQ(empty.size(), 1u);
  // An empty answer is still pushed, as the closing zero alone, so the application does not find
  // its own request in "TBValue" and take it for an answer.
  EXPECT_EQ(empty[0].data, std::vector<BYTE>{0});
  EXPECT_EQ(TrtResults(stuck, u"P1"), std::vector<INT>{1});
}

TEST_F(ToolTest, APortStateResetDuringAnOpenConversationLetsTheNextJobStart) {
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(LM_ToolUstatusStart(u"P1", record, 0), 0);
  record->portBusy = 1;  // what the dispatcher marks for an open conversation
  EXPECT_EQ(LM_ToolUstatusStart(u"P1", record, 0), -38) << "one conversation at a time";
  const DWORD job = SpoolDocument(u"P1", u"Doc");
  // The open conversation keeps the job out with ERROR_BUSY. The same job number starts after the
  // reset, so the refusal has not used the job up.
  EXPECT_FALSE(StartDoc(record, job));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BUSY));
  LM_ResetPortState(record);
  EXPECT_TRUE(StartDoc(record, job));
  EXPECT_TRUE(LM_EndDocPort(record));
}

TEST_F(ToolTest, RefreshStatusSendsOneWriteOfTheQueriesInOrderThenReadsFivePasses) {
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  // The names are given with the service tag first, yet the language query is expected first: the
  // order on the wire does not follow the order of the names.
  FakeStatusMonitor::SetVariable(u"P1", "RefreshStatus", TrtBytes("ServiceTag;DisplayLang"));
  const std::size_t from = printer->AllBytes().size();
  const unsigned writes = printer->WriteCalls();
  const unsigned reads = printer->ReadCalls();
  EXPECT_EQ(LM_RefreshStatus(u"P1", record), 0);
  EXPECT_EQ(printer->WriteCalls(), writes + 1);
  EXPECT_EQ(PrinterBytesSince(from), kUel + "@PJL DINQUIRE LANG\r\n@PJL INFO SERVICETAG\r\n" + kUel);
  // No reply is queued, so all passes come back empty. The bound is a lower one and leaves room
  // for reads besides the five.
  EXPECT_GE(printer->ReadCalls(), reads + 5);

  // Refused: no name of a variable, what the running poller reads anyway, a queued job.
  struct Case {
    const char* names;
    bool poller;
    bool queued;
  } refused[] = {{";;", false, false}, {"PrinterModel", true, false}, {"ServiceTag", false, true}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.names);
    FakeStatusMonitor::SetVariable(u"P1", "RefreshStatus", TrtBytes(c.names));
    if (c.poller) {
      // With the poller running, "PrinterModel" leaves nothing to ask for, hence the -19.
      ASSERT_EQ(LM_WakeUp(record), 0);
    }
    JobEntry* queued = c.queued ? Queue(record, 45, nullptr) : nullptr;
    const unsigned before = printer->WriteCalls();
    EXPECT_EQ(LM_RefreshStatus(u"P1", record), -19);
    EXPECT_EQ(printer->WriteCalls(), before);
    if (c.poller) {
      EXPECT_EQ(LM_StopPolling(record), 0);
      // The poller has to be gone before the next case, which counts writes on the same printer.
      ASSERT_TRUE(PollerEnded(record));
    }
    if (queued != nullptr) {
      record->queueHead = record->queueTail = nullptr;
      LM_Free(queued);
    }
  }
}

// "ServiceTag" stands for 0x10 and "DisplayLang" for 0x20, together 0x30. Empty names between
// separators are skipped, a name has to match whole, and a zero byte ends the list: of
// "DisplayLang", zero, "ServiceTag" (11 + 1 + 10 = 22 bytes) only 0x20 is left.
TEST_F(ToolTest, RequestGroupsStayWithinTheBytesReadWhateverTheirSeparators) {
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  // One hold of the lock covers the lookup and all uses of the node. The loop uses EXPECT and not
  // ASSERT, so a failed case cannot return with the lock still held.
  LM_LockEnter(record);
  PrinterNode* node = LM_FindPrinterNode(u"P1", record);
  struct Case {
    std::string names;
    DWORD groups;
  } cases[] = {
      {"ServiceTag;DisplayLang", 0x30}, {"ServiceTag", 0x10},  {";ServiceTag;;", 0x10},
      {"", 0},                          {"Unknown;", 0},       {std::string("DisplayLang\0ServiceTag", 22), 0x20},
      {"PrinterModel", 0x2},            {"ServiceTa", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names);
    // The bytes are copied to a block of exactly their size.
    std::vector<char> exact(c.names.begin(), c.names.end());
    // The block has no closing zero, so the size is the only limit, and a memory checker would
    // catch a read past it. For the empty list the size is 0 and the pointer may be null.
    EXPECT_EQ(LM_RequestGroups(exact.data(), static_cast<DWORD>(exact.size()), node, record), c.groups);
  }
  LM_LockLeave(record);
}

TEST_F(ToolTest, ThePollerRunsBesideJobsAndToolRequests) {
  // Run under ThreadSanitizer too: the poller's cycles, the job path and the
  // requests share the port only through its mutex and lock.
  PortRecord* record = ToolPort();
  ASSERT_NE(record, nullptr);
  auto printer = PrinterOn(u"USB001");
  ASSERT_EQ(LM_WakeUp(record), 0);
  ASSERT_TRUE(Settle(1));
  std::atomic<bool> done{false};
  // Filled by the request thread without a lock, so it may be read only after the join.
  std::vector<INT> results;
  std::thread requests([&] {
    while (!done) {
      // Set again in every round because a pushed answer replaces the request in the same
      // variable.
      FakeStatusMonitor::SetVariable(u"P1", "TBValue", TrtBytes("@PJL INFO ID\r\n"));
      results.push_back(LM_ToolBox(u"P1", record, TRUE, 0));
      FakeStatusMonitor::SetVariable(u"P1", "RefreshStatus", TrtBytes("ServiceTag"));
      results.push_back(LM_RefreshStatus(u"P1", record));
    }
  });
  for (int i = 0; i < 3; ++i) {
    const std::string id = "03000000000000000000004" + std::to_string(i);
    RunJob(record, id);
  }
  done = true;
  requests.join();
  EXPECT_TRUE(PollerRunning(record));
  // Which code comes back depends on timing: 0 when the request ran, -19 when it was refused, as
  // with a queued job, -38 when the port was in use. Anything else is a failure.
  for (INT r : results) EXPECT_TRUE(r == 0 || r == -19 || r == -38) << r;
  EXPECT_EQ(LM_StopPolling(record), 0);
  // Either an empty queue or an ended poller is enough. Both fields are read under the lock
  // because other threads may still change them.
  EXPECT_TRUE(Eventually([&] {
    LM_LockEnter(record);
    const bool idle = record->queueHead == nullptr || !(record->state & LM_STATE_POLLER_STARTED);
    LM_LockLeave(record);
    return idle;
  }));
}

class ToolTcpTest : public TcpPortTest {
 protected:
  // The base class goes first: it takes the count of refused destinations that TearDown()
  // compares. `true` selects Windows 7 (6.1).
  void SetUp() override {
    TcpPortTest::SetUp();
    ConfigureTcpWorld(true);
    testsupport::FakePortMonitor::ReachOverTcp(kTcpPort, "127.0.0.1");
  }

  // The agent answers the identifier and, unless `language` is negative, the
  // panel language.
  void ServeAgent(int language) {
    platform::testing::SetClockSpeed(10);
    if (agent_) agent_->Stop();
    snmp_fake::AgentSettings settings;
    settings.community = "harbor";
    settings.table = std::string(kDeviceIdOid) + " STRING " + OwnModelIdentifier() + "\n";
    if (language >= 0) settings.table += "1.3.6.1.2.1.43.5.1.1.10 INTEGER " + std::to_string(language) + "\n";
    agent_ = std::make_unique<snmp_fake::FakeSnmpAgent>(settings);
    // A failed ASSERT returns from this helper only; the caller goes on, with the SNMP port not
    // pointed at the new agent.
    ASSERT_TRUE(agent_->Start()) << agent_->Error();
    // Needed after every start, since a new agent listens on a port of its own.
    platform::testing::RemapPort(LM_SNMP_PORT, agent_->Port());
  }

  // The port with the agent answering the identifier and the printer's TCP
  // face listening as port 9100; null (and a failure) when it does not listen.
  PortRecord* ListeningPort(testsupport::RawPortListener& listener, testsupport::RawPortListener::Mode mode) {
    ServeAgent(-1);
    // ASSERT macros work only in functions returning void, so the failure is added by hand and the
    // null stops the caller at its own ASSERT.
    if (!listener.Start(mode)) {
      ADD_FAILURE() << "the listener did not start";
      return nullptr;
    }
    // Done before the port is opened, so that no connection can go to the real port number.
    platform::testing::RemapPort(LM_RAW_TCP_PORT, listener.Port());
    return OpenTcp();
  }
};

TEST_F(ToolTcpTest, ToolBoxOnStandardTcpIpCarriesAFullAnswerAndToolBox2PushesNone) {
  auto printer = PrinterOn(kTcpPort);
  testsupport::RawPortListener listener(printer);
  PortRecord* record = ListeningPort(listener, testsupport::RawPortListener::Mode::kAnswerAndClose);
  ASSERT_NE(record, nullptr);
  FakeStatusMonitor::SetVariable(kTcpPrinter, "TBValue", TrtBytes("@PJL INFO ID\r\n"));
  // It can be queued ahead of the request here, unlike on USB, where the drain would discard it.
  // Of the 5000 bytes 4096 are pushed, plus the zero: 4097.
  printer->QueueReply(std::string(5000, 'a'));
  std::size_t mark = Mark();
  EXPECT_EQ(LM_ToolBox(kTcpPrinter, record, TRUE, 0), 0);
  auto answers = TrtUpdates(mark, "TBValue");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].data.size(), 4097u);
  EXPECT_EQ(answers[0].data.back(), 0);
  EXPECT_EQ(std::string(answers[0].data.begin(), answers[0].data.end() - 1), std::string(4096, 'a'));
  EXPECT_EQ(TrtResults(mark, kTcpPrinter), std::vector<INT>{0});
  EXPECT_EQ(listener.Received(), "@PJL INFO ID\r\n");

  FakeStatusMonitor::SetVariable(kTcpPrinter, "TBValue2", TrtBytes("@PJL DEFAULT X=1\r\n"));
  mark = Mark();
  // FALSE makes it the "ToolBox2:" request: its bytes come from "TBValue2", and the result code is
  // pushed without an answer.
  EXPECT_EQ(LM_ToolBox(kTcpPrinter, record, FALSE, 0), 0);
  EXPECT_TRUE(TrtUpdates(mark, "TBValue").empty());
  EXPECT_EQ(TrtResults(mark, kTcpPrinter), std::vector<INT>{0});
  // No answer shows that the bytes have arrived, so the test waits for them: 14 of the first
  // request and 18 of the second make 32.
  ASSERT_TRUE(Eventually([&] { return listener.Received().size() == 32u; }));
  EXPECT_EQ(listener.Received(), "@PJL INFO ID\r\n@PJL DEFAULT X=1\r\n");
  listener.Stop();
}

TEST_F(ToolTcpTest, TheUstatusConversationKeepsItsConnectionAndGetResponseOnlyReads) {
  auto printer = PrinterOn(kTcpPort);
  testsupport::RawPortListener listener(printer);
  PortRecord* record = ListeningPort(listener, testsupport::RawPortListener::Mode::kAnswerAndStayOpen);
  ASSERT_NE(record, nullptr);
  std::size_t mark = Mark();
  EXPECT_EQ(LM_ToolUstatusStart(kTcpPrinter, record, 0), 0);
  EXPECT_NE(record->rawTcpClient, nullptr);
  // The listener may count the connection a little after the client has made it, hence the wait.
  ASSERT_TRUE(Eventually([&] { return listener.Connections() == 1u; }));

  // A request is sent on the kept connection and its answer read.
  printer->QueueReply("@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f");
  FakeStatusMonitor::SetVariable(kTcpPrinter, "ToolBoxUstatusRead", TrtBytes("@PJL USTATUS DEVICE=ON\r\n"));
  EXPECT_EQ(LM_ToolUstatusRead(kTcpPrinter, record, 0), 0);
  auto answers = TrtUpdates(mark, "TBValue");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(Text(answers[0].data), std::string("@PJL USTATUS DEVICE\r\nCODE=10001\r\n\f") + '\0');
  EXPECT_EQ(listener.Received(), "@PJL USTATUS DEVICE=ON\r\n");

  // "GetResponse" sends nothing and only reads: nothing came, so 1.
  FakeStatusMonitor::SetVariable(kTcpPrinter, "ToolBoxUstatusRead", TrtBytes("GetResponse"));
  mark = Mark();
  EXPECT_EQ(LM_ToolUstatusRead(kTcpPrinter, record, 0), 1);
  std::string keptAlive;
  // Keep-alives go out by time, so their number is not fixed; the expected text is built from the
  // count the listener reports.
  for (unsigned i = 0; i < listener.KeepAlives(); ++i) keptAlive += LM_TCP_KEEPALIVE;
  EXPECT_EQ(listener.Received(), "@PJL USTATUS DEVICE=ON\r\n" + keptAlive) << "only the link's keep-alives";
  EXPECT_EQ(TrtResults(mark, kTcpPrinter), std::vector<INT>{1});
  EXPECT_EQ(listener.Connections(), 1u);

  // A preset result is answered without a word to the printer.
  mark = Mark();
  EXPECT_EQ(LM_ToolUstatusRead(kTcpPrinter, record, 87), 87);
  EXPECT_EQ(TrtResults(mark, kTcpPrinter), std::vector<INT>{87});

  mark = Mark();
  EXPECT_EQ(LM_ToolUstatusEnd(kTcpPrinter, record), 0);
  // Ending is what drops the kept client; the listener then sees its one connection closed by the
  // monitor's side.
  EXPECT_EQ(record->rawTcpClient, nullptr);
  EXPECT_EQ(TrtResults(mark, kTcpPrinter), std::vector<INT>{0});
  EXPECT_TRUE(Eventually([&] { return listener.ClientCloses() == 1u; }));
  EXPECT_EQ(LM_ToolUstatusEnd(u"P9", record), -19);
  listener.Stop();
}

TEST_F(ToolTcpTest, RefreshStatusReadsThePanelLanguageBySnmp) {
  struct Case {
    int language;
    DWORD state;
  } cases[] = {{7, 0}, {-1, 1906}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    // A new agent is started in both rounds. Stopping it in the second leaves the SNMP port
    // pointed at a port where nothing answers.
    ServeAgent(7);
    if (c.language < 0) agent_->Stop();  // the printer does not answer
    PortRecord* record = OpenTcp();
    ASSERT_NE(record, nullptr);
    FakeStatusMonitor::SetVariable(kTcpPrinter, "RefreshStatus", TrtBytes("DisplayLang"));
    // The request answers 0 in both cases; a failed read shows only in the language's status,
    // 1906.
    EXPECT_EQ(LM_RefreshStatus(kTcpPrinter, record), 0);
    EXPECT_EQ(record->displayLangStatus, c.state);
    if (c.language >= 0) {
      EXPECT_EQ(record->displayLang, c.language);
      EXPECT_EQ(TrtInt(FakeStatusMonitor::Variable(kTcpPrinter, "DisplayLang")), c.language);
    }
    Close(record);
  }
}

// The panel language is a status the monitor takes from the printer: every
// answer of the shared table either is a read (an INTEGER or an unsigned kind)
// or fails with the language's failure state, and a failure keeps the language
// and its published variable as they were.
TEST_F(ToolTcpTest, OnlyAnAnswerOfTheTypeAskedChangesThePanelLanguage) {
  // Has to differ from kFaultInteger, or a value taken from an answer could not be told from the
  // one kept.
  constexpr int kHeld = 3;
  ServeAgent(kHeld);
  PortRecord* record = OpenTcp();
  ASSERT_NE(record, nullptr);
  const auto refresh = [&] {
    FakeStatusMonitor::SetVariable(kTcpPrinter, "RefreshStatus", TrtBytes("DisplayLang"));
    EXPECT_EQ(LM_RefreshStatus(kTcpPrinter, record), 0);
  };
  for (const snmp_fake::ReplyFault& fault : snmp_fake::ReplyFaults(false)) {
    SCOPED_TRACE(fault.what);
    // Puts the language back to 3 before the next fault, as an answer that was read has changed
    // it. Without this, a fault that wrongly changed nothing or something could pass on the value
    // left by the one before.
    snmp_fake::AnswerPlainly(*agent_);
    refresh();
    ASSERT_EQ(record->displayLang, kHeld);
    snmp_fake::AnswerWith(*agent_, fault);
    refresh();
    const int expected = fault.integerRead ? snmp_fake::kFaultInteger : kHeld;
    EXPECT_EQ(record->displayLangStatus, fault.integerRead ? 0u : 1906u);
    EXPECT_EQ(record->displayLang, expected);
    EXPECT_EQ(TrtInt(FakeStatusMonitor::Variable(kTcpPrinter, "DisplayLang")), expected);
  }
  Close(record);
}

}  // namespace
}  // namespace lmtest
