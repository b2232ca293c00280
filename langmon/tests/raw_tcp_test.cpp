// The monitor's raw TCP client against the scripted printer listening as a
// port-9100 printer on 127.0.0.1 (9100 remapped to it): one-shot exchanges,
// kept links with their keep-alive, buffers filled exactly, and addresses
// that lead nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "network_fixture.h"
#include "raw_port_listener.h"
#include "network/lm_network.h"
#include "ports/lm_ports.h"

namespace {

using testsupport::RawPortListener;

// Checks the one-shot LM_TcpTransact and the kept link of LM_TcpOpen, LM_TcpSend, LM_TcpReceive
// and LM_TcpClose by what a local listener receives and by how long the calls take. Replies are
// queued on a scripted printer that the listener shares, so they have to be queued before the
// request goes out. Listen must run before the client connects, because it points the raw port at
// the listener. The client's clock runs ten times faster than real time, so limits of several
// seconds are measured in client milliseconds.
const std::string kTcpRequest = "\x1B%-12345X@PJL INFO STATUS\r\n\x1B%-12345X";
const std::string kTcpReply = "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n\f";
// The length is passed explicitly, so the bytes are taken as they stand and would not end at a
// zero byte.
const std::string kKeepAlive(LM_TCP_KEEPALIVE, LM_TCP_KEEPALIVE_LENGTH);
const std::string kConnectTimeKey =
    "[HKLM\\SOFTWARE\\Harwick\\Status Monitor\\Printers\\Harwick Color Laser 4860c]\n";

class RawTcpTest : public lmtest::NetworkTest {
 protected:
  // A second of the client's lasts 100 ms.
  RawTcpTest() : NetworkTest(10) {}

  // The listener stops before the base class tears down what it runs on. It is null in a test that
  // did not call Listen, and tests that stopped it themselves reach Stop a second time here.
  void TearDown() override {
    if (listener_) listener_->Stop();
    NetworkTest::TearDown();
  }

  // Replaces an earlier listener, so a test can call it once for each mode. The remapping comes
  // after Start because the listener's port is needed for it. The listener gets the printer_ of
  // this moment, so a test that wants another printer must exchange it first.
  void Listen(RawPortListener::Mode mode) {
    listener_ = std::make_unique<RawPortListener>(printer_);
    ASSERT_TRUE(listener_->Start(mode));
    platform::testing::RemapPort(LM_RAW_TCP_PORT, listener_->Port());
  }

  static BOOL Transact(const std::string& request, BYTE* reply, DWORD size, DWORD* received,
                       const char* address = "127.0.0.1") {
    return LM_TcpTransact(address, reinterpret_cast<const BYTE*>(request.data()), static_cast<DWORD>(request.size()),
                          reply, size, received);
  }

  // What the listener received once the bytes it expects have come (at most 2 s).
  std::string ReceivedWhenAtLeast(std::size_t bytes) const {
    // Bytes may still be on their way when the client has closed its side, hence the polling: 200
    // rounds of 10 ms. When the time is up the text so far is returned, and the caller's
    // comparison fails with the real content.
    for (int i = 0; i < 200 && listener_->Received().size() < bytes; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return listener_->Received();
  }

  std::shared_ptr<testsupport::ScriptedPrinter> printer_ = std::make_shared<testsupport::ScriptedPrinter>();
  std::unique_ptr<RawPortListener> listener_;
};

TEST_F(RawTcpTest, TransactWithAPrinterThatAnswersAndCloses) {
  Listen(RawPortListener::Mode::kAnswerAndClose);
  printer_->QueueReply(kTcpReply);
  std::vector<BYTE> reply(1024);
  DWORD received = 0;
  // The exchange succeeds because the printer closes the connection, which marks the end of the
  // reply.
  EXPECT_TRUE(Transact(kTcpRequest, reply.data(), static_cast<DWORD>(reply.size()), &received));
  ASSERT_EQ(received, kTcpReply.size());
  EXPECT_EQ(std::string(reply.begin(), reply.begin() + received), kTcpReply);
  EXPECT_EQ(listener_->Received(), kTcpRequest);
  EXPECT_EQ(listener_->Connections(), 1u);
}

TEST_F(RawTcpTest, TransactWithAPrinterThatStaysOpenEndsAtTheReceiveTimeout) {
  Listen(RawPortListener::Mode::kAnswerAndStayOpen);
  printer_->QueueReply(kTcpReply);
  std::vector<BYTE> reply(1024);
  DWORD received = 0;
  const DWORD start = GetTickCount();
  // The whole reply arrives, but the connection stays open and nothing marks its end, so the call
  // reports failure after the time-out while still counting the bytes.
  EXPECT_FALSE(Transact(kTcpRequest, reply.data(), static_cast<DWORD>(reply.size()), &received));
  const DWORD waited = GetTickCount() - start;
  EXPECT_EQ(received, kTcpReply.size()) << "the bytes before the time-out are counted";
  // 1,000 ms of pause and 10,000 ms of silence make 11,000 ms on the client's clock, about 1.1 s
  // of real time. The bound lies 10 ms below that.
  EXPECT_GE(waited, 10990u) << "a pause of 1 s, then 10 s without bytes";
  EXPECT_LT(waited, 20000u);
}

TEST_F(RawTcpTest, AReplyLargerThanTheBufferFillsItExactly) {
  const std::string large(6000, 'R');
  for (const auto mode : {RawPortListener::Mode::kAnswerAndClose, RawPortListener::Mode::kAnswerAndStayOpen}) {
    Listen(mode);
    printer_->QueueReply(large);
    // Exactly 100 bytes: a read past them is caught.
    auto reply = std::make_unique<BYTE[]>(100);
    DWORD received = 0;
    // A full buffer counts as success in both modes. With the printer that stays open, this also
    // means the call does not end at the receive time-out.
    EXPECT_TRUE(Transact(kTcpRequest, reply.get(), 100, &received));
    EXPECT_EQ(received, 100u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(reply.get()), 100), large.substr(0, 100));
    listener_->Stop();
    printer_->Forget();
    // The printer is shared by both rounds, so what is left of the 6,000 bytes is drained here and
    // cannot turn up as the reply of the next round.
    while (!printer_->PendingReplies().empty()) {
      BYTE drain[4096];
      DWORD n = 0;
      printer_->Read(drain, sizeof drain, &n);
    }
  }

  // A kept link stops its passes when the buffer is full, too.
  Listen(RawPortListener::Mode::kAnswerAndStayOpen);
  printer_->QueueReply(large);
  RawTcpLink* link = nullptr;
  ASSERT_TRUE(LM_TcpOpen(&link, "127.0.0.1"));
  ASSERT_TRUE(LM_TcpSend(&link, reinterpret_cast<const BYTE*>(kTcpRequest.data()),
                         static_cast<DWORD>(kTcpRequest.size())));
  auto buffer = std::make_unique<BYTE[]>(64);
  DWORD received = 0;
  EXPECT_TRUE(LM_TcpReceive(&link, buffer.get(), 64, &received));
  EXPECT_EQ(received, 64u);
  EXPECT_TRUE(LM_TcpClose(&link));
}

TEST_F(RawTcpTest, NowhereToConnectAnswersZeroAndSendsNothing) {
  Listen(RawPortListener::Mode::kRefuse);
  std::vector<BYTE> reply(64);
  // Starts at a value other than 0, so the checks below show that the failing call itself writes
  // the zero.
  DWORD received = 7;
  EXPECT_FALSE(Transact(kTcpRequest, reply.data(), 64, &received)) << "a closed port";
  EXPECT_EQ(received, 0u);
  EXPECT_FALSE(Transact(kTcpRequest, reply.data(), 64, &received, "no-such-printer")) << "an unknown name";
  EXPECT_EQ(received, 0u);
  EXPECT_FALSE(Transact(kTcpRequest, reply.data(), 64, &received, nullptr)) << "no address";
  // The raw client's socket is an IPv4 one: an IPv6 address does not resolve
  // for it, and the request fails at once.
  EXPECT_FALSE(Transact(kTcpRequest, reply.data(), 64, &received, "::1")) << "an IPv6 address";
  EXPECT_EQ(received, 0u);

  RawTcpLink* link = nullptr;
  EXPECT_FALSE(LM_TcpOpen(&link, "127.0.0.1"));
  // A failed open still hands out a link. It carries the error code, and the caller has to close
  // it.
  ASSERT_NE(link, nullptr);
  EXPECT_NE(link->lastError, 0u);
  EXPECT_TRUE(LM_TcpClose(&link));
  EXPECT_EQ(listener_->Received(), "");
}

// A printer that never answers the handshake ends both kinds of connect at the
// 10-second limit (a second of the client's lasts 100 ms here), with
// WSAETIMEDOUT, and nothing is sent.
TEST_F(RawTcpTest, AConnectThatIsNeverAnsweredEndsAtTheLimit) {
  testsupport::BlackHole hole;
  ASSERT_TRUE(hole.full()) << "the listener's queue did not fill";
  platform::testing::RemapPort(LM_RAW_TCP_PORT, hole.Port());
  // Runs a connect that has to fail and measures it on the client's clock. The lower bound lies
  // 100 ms under the limit of 10,000 ms, and the upper one equals about 1.5 s of real time.
  const auto bounded = [](const char* what, auto&& call) {
    SCOPED_TRACE(what);
    const DWORD start = GetTickCount();
    EXPECT_FALSE(call());
    const DWORD waited = GetTickCount() - start;
    EXPECT_GE(waited, 9900u);
    EXPECT_LT(waited, 15000u);
  };
  std::vector<BYTE> reply(64);
  DWORD received = 7;
  bounded("a one-shot exchange", [&] { return Transact(kTcpRequest, reply.data(), 64, &received); });
  EXPECT_EQ(received, 0u);
  RawTcpLink* link = nullptr;
  bounded("a kept link", [&] { return LM_TcpOpen(&link, "127.0.0.1"); });
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->lastError, static_cast<DWORD>(WSAETIMEDOUT));
  EXPECT_TRUE(LM_TcpClose(&link));
}

TEST_F(RawTcpTest, AKeptLinkExchangesSeveralRequests) {
  Listen(RawPortListener::Mode::kAnswerAndStayOpen);
  RawTcpLink* link = nullptr;
  ASSERT_TRUE(LM_TcpOpen(&link, "127.0.0.1"));
  // The second round runs over the same connection, which the single connection counted at the end
  // confirms.
  for (int i = 0; i < 2; ++i) {
    printer_->QueueReply(kTcpReply);
    ASSERT_TRUE(LM_TcpSend(&link, reinterpret_cast<const BYTE*>(kTcpRequest.data()),
                           static_cast<DWORD>(kTcpRequest.size())));
    std::vector<BYTE> reply(1024);
    DWORD received = 0;
    // Unlike the one-shot exchange, a kept link reports success although the printer leaves the
    // connection open.
    EXPECT_TRUE(LM_TcpReceive(&link, reply.data(), static_cast<DWORD>(reply.size()), &received));
    EXPECT_EQ(std::string(reply.begin(), reply.begin() + received), kTcpReply);
  }
  EXPECT_TRUE(LM_TcpClose(&link));
  // LM_TcpClose takes the address of the pointer and clears it, so a closed link cannot be used
  // again by mistake.
  EXPECT_EQ(link, nullptr);
  EXPECT_EQ(listener_->Connections(), 1u);
}

TEST_F(RawTcpTest, KeepAliveGoesOutOnThePassesTheIntervalNames) {
  // A keep-alive goes out when the counter is a multiple of the interval and not 0. Fifteen passes
  // from 0 see the values 0 to 14: interval 1 sends 14 times, interval 5 sends at 5 and 10. From
  // 19990 the passes see 19990 to 20004, which holds 20000 but no multiple of 1001, so a single
  // keep-alive proves that 1001 was cut to 1000.
  struct Case {
    const char* label;
    std::string value;  // the "ConnectTime" line, or none
    DWORD firstPass;    // the link's pass counter before receiving
    unsigned keepAlives;
  };
  // Three receives from a silent printer: 3 x 5 passes.
  const Case cases[] = {
      {"every pass after the first", "\"ConnectTime\"=dword:0x1", 0, 14},
      {"absent: every fifth", "", 0, 2},
      {"0: every fifth", "\"ConnectTime\"=dword:0x0", 0, 2},
      {"1001 as 1000", "\"ConnectTime\"=dword:0x3e9", 19990, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The value of the case before would otherwise survive into the case that expects it to be
    // absent.
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Harwick\\Status Monitor\\Printers\\Harwick Color Laser 4860c"));
    if (!c.value.empty()) {
      ASSERT_TRUE(platform::testing::SeedRegistry(kConnectTimeKey + c.value + "\n"));
    }
    Listen(RawPortListener::Mode::kSilent);
    RawTcpLink* link = nullptr;
    ASSERT_TRUE(LM_TcpOpen(&link, "127.0.0.1"));
    link->passCounter = c.firstPass;
    std::vector<BYTE> reply(64);
    DWORD received = 0;
    for (int i = 0; i < 3; ++i) {
      EXPECT_FALSE(LM_TcpReceive(&link, reply.data(), 64, &received)) << "nothing came";
      EXPECT_EQ(received, 0u);
    }
    EXPECT_EQ(link->passCounter, c.firstPass + 15);
    EXPECT_EQ(link->lastError, 0u) << "a would-block is no error";
    EXPECT_TRUE(LM_TcpClose(&link));
    std::string expected;
    for (unsigned i = 0; i < c.keepAlives; ++i) expected += kKeepAlive;
    // Comparing the whole stream shows that the silent receives sent keep-alives and nothing else.
    EXPECT_EQ(ReceivedWhenAtLeast(expected.size()), expected);
    EXPECT_EQ(listener_->KeepAlives(), c.keepAlives);
    listener_->Stop();
  }
}

TEST_F(RawTcpTest, ConnectTimeGivesTheKeepAliveInterval) {
  // An absent value and 0 both give 5, and anything above 1000 gives 1000. 0xffffffff gives 1000
  // too, so it is read as a large unsigned number and not as -1. The four hex bytes are
  // little-endian, so 07,00,00,00 is 7.
  struct Case {
    std::string value;
    DWORD interval;
  };
  const Case cases[] = {
      {"", 5},
      {"\"ConnectTime\"=dword:0x0", 5},
      {"\"ConnectTime\"=dword:0x1", 1},
      {"\"ConnectTime\"=dword:0x3e8", 1000},
      {"\"ConnectTime\"=dword:0x3e9", 1000},
      {"\"ConnectTime\"=dword:0xffffffff", 1000},
      {"\"ConnectTime\"=hex:07,00,00,00", 7},  // the value type is not examined
      {"\"ConnectTime\"=hex:07,00", 5},        // two bytes cannot be read as four
  };
  for (const Case& c : cases) {
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Harwick\\Status Monitor\\Printers\\Harwick Color Laser 4860c"));
    if (!c.value.empty()) {
      ASSERT_TRUE(platform::testing::SeedRegistry(kConnectTimeKey + c.value + "\n"));
    }
    EXPECT_EQ(LM_TcpKeepAliveInterval(), c.interval) << c.value;
  }
}

TEST_F(RawTcpTest, ALinkWithoutAddressConnectsNowhereAndLeavesNothingBehind) {
  Listen(RawPortListener::Mode::kAnswerAndClose);
  // Counted after Listen, so that what the listener itself holds is already in both numbers and
  // only the client's leftovers would show at the end.
  const std::size_t blocks = platform::testing::LiveHeapBlockCount();
  const std::size_t handles = platform::testing::LiveHandleCount();
  RawTcpLink* link = nullptr;
  EXPECT_FALSE(LM_TcpOpen(&link, nullptr));
  ASSERT_NE(link, nullptr);
  // Sending over a link that was not connected fails and leaves an error code in the link; it does
  // not try to connect.
  EXPECT_FALSE(LM_TcpSend(&link, reinterpret_cast<const BYTE*>(kTcpRequest.data()),
                          static_cast<DWORD>(kTcpRequest.size())));
  EXPECT_NE(link->lastError, 0u);
  EXPECT_TRUE(LM_TcpClose(&link));
  EXPECT_EQ(link, nullptr);
  EXPECT_TRUE(LM_TcpClose(&link)) << "no link: still 1";
  EXPECT_EQ(listener_->Connections(), 0u);

  // A connected link and a one-shot exchange leave nothing either.
  ASSERT_TRUE(LM_TcpOpen(&link, "127.0.0.1"));
  EXPECT_TRUE(LM_TcpClose(&link));
  printer_->QueueReply(kTcpReply);
  std::vector<BYTE> reply(256);
  DWORD received = 0;
  EXPECT_TRUE(Transact(kTcpRequest, reply.data(), 256, &received));
  EXPECT_EQ(platform::testing::LiveHeapBlockCount(), blocks);
  EXPECT_EQ(platform::testing::LiveHandleCount(), handles);
}

TEST_F(RawTcpTest, AJobOnANetworkPortCrossesLoopbackTcp) {
  // The fake port monitor's TCPMON.DLL face: the document's bytes go over one
  // connection of the layer's sockets to the printer listening as port 9100.
  const std::u16string port = u"IP_10.1.2.3";
  testsupport::FakePortMonitor::ReachOverTcp(port, "127.0.0.1");
  // Exchanged before Listen, so the listener answers for the printer behind this port and the
  // document ends up in the record read below.
  printer_ = testsupport::FakePortMonitor::Printer(port);
  Listen(RawPortListener::Mode::kAnswerAndStayOpen);
  PortRecord* record = Open(port);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(StartDoc(record, SpoolJob()));
  const std::string job = "\x1B%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n) HP-PCL XL;3;0\r\nbody\x1B%-12345X";
  DWORD written = 0;
  ASSERT_TRUE(Write(record, job, &written));
  EXPECT_EQ(written, job.size());
  ASSERT_TRUE(LM_EndDocPort(record));
  const auto documents = printer_->Documents();
  // back() on an empty list is undefined, so the test must end here if no document arrived.
  ASSERT_FALSE(documents.empty());
  EXPECT_TRUE(documents.back().ended);
  // The job is searched for within the document and not compared with all of it, so bytes around
  // it are allowed. The next check then holds the connection to exactly the document's bytes.
  EXPECT_NE(Text(documents.back().bytes).find(job), std::string::npos);
  EXPECT_EQ(listener_->Received(), Text(documents.back().bytes)) << "every byte came over the connection";
  EXPECT_EQ(listener_->Connections(), 1u);
  // One connection and one close by the client: the document is not split, and its end releases
  // the connection.
  EXPECT_EQ(listener_->ClientCloses(), 1u);
}

}  // namespace
