// The trap session: what reaches the observers (net-snmp's snmptrap, hand-made
// and broken datagrams), the observer list changed from outside and from
// inside on_trap, the bounded queue behind a blocked observer, the factory's
// failures, and the log lines.
#include <snmpd_process.h>

#include <thread>

#include "trap_session_support.h"

namespace {

using namespace pmc_trap_test;

// A session started with a recorder attached; stopped and waited for at the end.
class TrapSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_threads = platform::testing::LiveThreadCount();
    m_session = NewSession();
    ASSERT_NE(m_session, nullptr);
    ASSERT_EQ(m_session->attach_observer(&m_recorder), NPmcResult::kSuccess);
    m_session->start();
    m_port = PortOf(m_session);
  }
  void TearDown() override {
    m_recorder.Open();
    if (m_session != nullptr) {
      EXPECT_TRUE(StopAndWait(m_session, m_threads));
    }
  }

  SessionCapture m_log{"snmp"};
  Recorder m_recorder;
  IPmcSnmpTrapSession* m_session = nullptr;
  std::size_t m_threads = 0;
  std::uint16_t m_port = 0;
};

// snmptrap's traps arrive with their fields and sender; what is not a v1
// message (v2c trap, garbage, nothing) is dropped, a GetRequest is passed on.
TEST_F(TrapSessionTest, SnmptrapAndOtherDatagrams) {
  snmp_fake::TempFolder conf;
  { std::ofstream(conf.file("snmp.conf")) << "mibs :\n"; }
  const std::vector<std::string> env = {"SNMPCONFPATH=" + conf.path().string()};
  const std::string to = "127.0.0.1:" + std::to_string(m_port);
  const struct {
    std::vector<std::string> args;
    const char* trapOid;  // null: no call
  } rows[] = {
      {{"snmptrap", "-v1", "-c", "harbor", to, "1.3.6.1.4.1.64002", "127.0.0.1", "6", "17", "1234"},
       "1.3.6.1.4.1.64002.0.17"},
      {{"snmptrap", "-v1", "-c", "harbor", to, "1.3.6.1.4.1.64002", "127.0.0.1", "1", "0", "1234"},
       "1.3.6.1.6.3.1.1.5.0.2"},
      {{"snmptrap", "-v2c", "-c", "harbor", to, "1234", "1.3.6.1.4.1.64002.0.17"}, nullptr},
  };
  std::size_t expected = 0;
  TrapSender marker(m_port);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.args[1] + " " + row.args.back());
    const pid_t pid = snmp_fake::Spawn(row.args, env);
    EXPECT_EQ(snmp_fake::Wait(pid), 0);
    // A GetRequest after the tool's datagram: when it arrives, the tool's
    // datagram has been handled.
    marker.Send(Message(0, "marker", 0xA0, Body(7, 0, 0, Bytes())));
    expected += row.trapOid == nullptr ? 1 : 2;
    ASSERT_TRUE(m_recorder.WaitFor(expected));
    const std::vector<Heard> all = m_recorder.All();
    ASSERT_EQ(all.size(), expected);
    EXPECT_EQ(all.back().type, NPmcPduType::kGetRequest);
    EXPECT_EQ(all.back().community, "marker");
    EXPECT_EQ(all.back().port, marker.Port());
    if (row.trapOid == nullptr) continue;
    const Heard& trap = all[all.size() - 2];
    EXPECT_EQ(trap.type, NPmcPduType::kTrap);
    EXPECT_EQ(trap.version, 0);
    EXPECT_EQ(trap.community, "harbor");
    EXPECT_EQ(trap.trapOid, row.trapOid);
    EXPECT_EQ(trap.timeStamp, "1234");
    EXPECT_EQ(trap.address, "127.0.0.1");
    EXPECT_NE(trap.port, 0);
    EXPECT_NE(trap.port, marker.Port());
  }
  // Not SNMP, and nothing at all: dropped.
  marker.Send(Bytes{'h', 'e', 'l', 'l', 'o'});
  TrapSender::SendEmpty(m_port);
  marker.Send(Message(0, "last", 0xA0, Body(8, 0, 0, Bytes())));
  ASSERT_TRUE(m_recorder.WaitFor(expected + 1));
  EXPECT_EQ(m_recorder.All().back().community, "last");
  EXPECT_EQ(m_recorder.Count(), expected + 1);

  EXPECT_TRUE(m_log.Has("Trace", "[TrapSession::run] enter."));
  EXPECT_TRUE(m_log.Has("Info", "[TrapSession]: receive packet(0x"));
  EXPECT_TRUE(m_log.Has("Debug", "[ObserverInvoker]: accept kFireTrap."));
  EXPECT_TRUE(m_log.Has("Debug", "[ObserverInvoker]: attach observer(0x"));
}

// The observer list, changed from outside and from inside on_trap.
TEST_F(TrapSessionTest, ObserverListChanges) {
  TrapSender sender(m_port);
  const Bytes trap = NumberedTrap(1);
  Recorder a, b, c;
  const struct {
    const char* name;
    std::function<void()> arrange;
    std::size_t calls[3];  // a, b, c for the first trap
    std::size_t after[3];  // after a second trap
  } rows[] = {
      {"none attached", [] {}, {0, 0, 0}, {0, 0, 0}},
      {"a twice", [&] { m_session->attach_observer(&a); m_session->attach_observer(&a); }, {2, 0, 0}, {4, 0, 0}},
      {"a detaches b", [&] {
         m_session->attach_observer(&a);
         m_session->attach_observer(&b);
         a.SetAction([&](Recorder*) { m_session->detach_observer(&b); });
       }, {1, 0, 0}, {2, 0, 0}},
      {"b detaches itself", [&] {
         m_session->attach_observer(&b);
         m_session->attach_observer(&b);
         b.SetAction([&](Recorder* self) { m_session->detach_observer(self); });
       }, {0, 1, 0}, {0, 1, 0}},
      {"a attaches c", [&] {
         m_session->attach_observer(&a);
         a.SetAction([&](Recorder*) {
           m_session->attach_observer(&c);
           a.SetAction(nullptr);
         });
       }, {1, 0, 0}, {2, 0, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    for (Recorder* r : {&a, &b, &c}) {
      m_session->detach_observer(r);
      r->SetAction(nullptr);
    }
    Recorder done;  // last in the list: every earlier call has come when it hears
    row.arrange();
    m_session->attach_observer(&done);
    std::size_t base[3] = {a.Count(), b.Count(), c.Count()};
    sender.Send(trap);
    ASSERT_TRUE(done.WaitFor(1));
    EXPECT_EQ(a.Count() - base[0], row.calls[0]);
    EXPECT_EQ(b.Count() - base[1], row.calls[1]);
    EXPECT_EQ(c.Count() - base[2], row.calls[2]);
    // The second trap: c, attached during the first, now comes after done.
    sender.Send(trap);
    ASSERT_TRUE(done.WaitFor(2));
    if (row.after[2] != 0) {
      ASSERT_TRUE(c.WaitFor(base[2] + row.after[2]));
    }
    EXPECT_EQ(a.Count() - base[0], row.after[0]);
    EXPECT_EQ(b.Count() - base[1], row.after[1]);
    EXPECT_EQ(c.Count() - base[2], row.after[2]);
    m_session->detach_observer(&done);
  }
  EXPECT_EQ(m_session->attach_observer(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_EQ(m_session->detach_observer(nullptr), NPmcResult::kInvalidArgument);
  EXPECT_TRUE(m_log.Has("Debug", "[ObserverInvoker]: detach observer(0x"));
}

// Behind a blocked observer: a few traps all arrive in order once it is
// released; a flood keeps the newest 256.
TEST_F(TrapSessionTest, QueueBehindABlockedObserver) {
  TrapSender sender(m_port);
  const struct {
    std::uint16_t sent;
    std::size_t delivered;
  } rows[] = {{25, 25}, {1000, 256}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.sent);
    const std::size_t before = m_recorder.Count();
    const std::string line = "receive packet(0x";
    const std::size_t logged = m_log.Count(line);
    m_recorder.Close();
    sender.Send(NumberedTrap(0));  // the one that blocks
    ASSERT_TRUE(m_recorder.WaitFor(before + 1));
    // Sent in batches, each taken off the socket before the next, so the
    // system's socket buffer never overflows: every trap reaches the queue.
    for (std::uint16_t n = 1; n <= row.sent; ++n) {
      sender.Send(NumberedTrap(n));
      if (n % 50 != 0 && n != row.sent) continue;
      const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (m_log.Count(line) < logged + 1 + n && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
      ASSERT_EQ(m_log.Count(line), logged + 1 + n);
    }
    m_recorder.Open();
    ASSERT_TRUE(m_recorder.WaitFor(before + 1 + row.delivered));
    // A final marker: nothing more was waiting.
    sender.Send(NumberedTrap(4000 & 0x3FF));
    ASSERT_TRUE(m_recorder.WaitFor(before + 2 + row.delivered));
    const std::vector<Heard> all = m_recorder.All();
    ASSERT_EQ(all.size(), before + 2 + row.delivered);
    for (std::size_t i = 0; i < row.delivered; ++i) {
      const auto n = static_cast<std::uint16_t>(row.sent - row.delivered + 1 + i);
      EXPECT_EQ(all[before + 1 + i].timeStamp, StampOf(n)) << i;
    }
  }
  EXPECT_EQ(m_log.Count("[ObserverInvoker]: queue full, the oldest waiting trap dropped."), 1000u - 256u);
  EXPECT_TRUE(m_log.Has("Error", "queue full"));
}

TEST(TrapSessionFactory, RefusedArguments) {
  Translator();
  const std::size_t threads = platform::testing::LiveThreadCount();
  const std::size_t handles = platform::testing::LiveHandleCount();
  IPmcSnmpTrapSession* holder = NewSession();
  ASSERT_NE(holder, nullptr);
  const std::uint16_t used = PortOf(holder);
  const struct {
    const char* name;
    std::int32_t protocol;
    std::uint16_t port;
    const char* fail;
    unsigned nth;
    NPmcResult::ECode code;
  } rows[] = {
      {"protocol 3", 3, 0, nullptr, 0, NPmcResult::kInvalidArgument},
      {"protocol 0", 0, 0, nullptr, 0, NPmcResult::kInvalidArgument},
      {"port in use", 1, used, nullptr, 0, NPmcResult::kSocketBindFailed},
      {"dispatcher thread", 1, 0, "CreateThread", 1, NPmcResult::kError},
      {"receiver thread", 1, 0, "CreateThread", 2, NPmcResult::kOutOfMemory},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.fail != nullptr) platform::testing::FailNthCall(row.fail, row.nth);
    NPmcResult::ECode code = NPmcResult::kSuccess;
    EXPECT_EQ(pms_create_snmp_trap_session(row.protocol, row.port, &code), nullptr);
    EXPECT_EQ(code, row.code);
    platform::testing::ClearFailures();
  }
  holder->destroy();
  // The dispatchers end on their own threads.
  EXPECT_TRUE(WaitForThreads(threads));
  EXPECT_EQ(platform::testing::LiveThreadCount(), threads);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
}

TEST(TrapSessionFactory, FixedPortAndAnyPortBothReceive) {
  const std::size_t threads = platform::testing::LiveThreadCount();
  IPmcSnmpTrapSession* any = NewSession(1, 0);
  ASSERT_NE(any, nullptr);
  IPmcNetworkAddress* local = nullptr;
  EXPECT_EQ(any->get_local_address(nullptr), NPmcResult::kInvalidArgument);
  ASSERT_EQ(any->get_local_address(&local), NPmcResult::kSuccess);
  EXPECT_STREQ(local->get_address()->get_data(), "127.0.0.1");
  EXPECT_EQ(local->get_protocol(), IPmcNetworkAddress::kIp);
  const std::uint16_t port = local->get_port();
  EXPECT_NE(port, 0);
  local->destroy();
  // A fixed port: the next one after the chosen one, likely free.
  IPmcSnmpTrapSession* fixed = NewSession(1, static_cast<std::uint16_t>(port + 1));
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(PortOf(fixed), port + 1);
  for (IPmcSnmpTrapSession* session : {any, fixed}) {
    Recorder recorder;
    session->attach_observer(&recorder);
    session->start();
    TrapSender sender(PortOf(session));
    sender.Send(NumberedTrap(5));
    ASSERT_TRUE(recorder.WaitFor(1));
    EXPECT_EQ(recorder.All()[0].timeStamp, StampOf(5));
    session->detach_observer(&recorder);
    session->stop();
  }
  EXPECT_TRUE(WaitForThreads(threads));
  EXPECT_EQ(platform::testing::LiveThreadCount(), threads);
}

TEST(TrapSessionFactory, SimulatedIpxTrapArrives) {
  platform::testing::UseSimulatedIpx(true);
  const std::size_t threads = platform::testing::LiveThreadCount();
  IPmcSnmpTrapSession* session = NewSession(2, 0x4F10);
  ASSERT_NE(session, nullptr);
  Recorder recorder;
  session->attach_observer(&recorder);
  session->start();
  IPmcNetworkAddress* local = nullptr;
  ASSERT_EQ(session->get_local_address(&local), NPmcResult::kSuccess);
  const std::string text = local->get_address()->get_data();
  local->destroy();
  {
    TrapSender sender(0x4F10, NPmcNetAddress::kIpx, text.c_str());
    sender.Send(NumberedTrap(9));
    ASSERT_TRUE(recorder.WaitFor(1));
  }
  const Heard heard = recorder.All()[0];
  EXPECT_EQ(heard.protocol, IPmcNetworkAddress::kIpx);
  EXPECT_EQ(heard.timeStamp, StampOf(9));
  EXPECT_EQ(heard.community, "harbor");
  session->detach_observer(&recorder);
  EXPECT_TRUE(StopAndWait(session, threads));
  platform::testing::ResetIpxNetwork();
}

}  // namespace
