// The printer simulator on loopback: jobs kept byte for byte with the job
// check's verdict, the PJL it speaks, the conditions that stop a job, the
// recovery, the addresses it refuses, and the program around it.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "printer_mib.h"
#include "printer_sim.h"
#include "sim_job.h"
#include "snmp_wire.h"
#include "status_record.h"

namespace {

namespace fs = std::filesystem;
using printer_sim::Condition;
using printer_sim::Event;
using printer_sim::Printer;
using namespace std::chrono_literals;

// A folder of the test's own, removed with the object.
class SimFolder {
 public:
  SimFolder() {
    static int serial = 0;
    path_ = fs::temp_directory_path() /
            ("printer_sim_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
    fs::remove_all(path_);
  }
  ~SimFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  std::string path() const { return path_.string(); }

 private:
  fs::path path_;
};

// A client of the printer's port: it sends from the test thread and reads
// the printer's replies on a thread of its own.
class SimClient {
 public:
  explicit SimClient(std::uint16_t port) {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    // A small send buffer, so that a printer that stops taking data holds
    // the sender soon.
    const int buffer = 64 * 1024;
    ::setsockopt(socket_, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_port = htons(port);
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at) == 0;
    reader_ = std::thread([this] {
      char buffer[4096];
      for (;;) {
        const ssize_t n = ::recv(socket_, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        std::lock_guard<std::mutex> guard(lock_);
        replies_.append(buffer, static_cast<std::size_t>(n));
      }
      closed_ = true;
    });
  }
  ~SimClient() {
    ::shutdown(socket_, SHUT_RDWR);
    reader_.join();
    ::close(socket_);
  }
  bool connected() const { return connected_; }

  // Sends everything; false when the printer stopped taking it.
  bool Send(const std::string& bytes) {
    for (std::size_t sent = 0; sent < bytes.size();) {
      const ssize_t n = ::send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  }
  // The job is sent: the printer sees the end of the connection's data.
  void Done() { ::shutdown(socket_, SHUT_WR); }

  std::string Replies() const {
    std::lock_guard<std::mutex> guard(lock_);
    return replies_;
  }
  // Whether the replies come to hold `text` within `limit`.
  bool WaitFor(const std::string& text, std::chrono::milliseconds limit = 60s) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (Replies().find(text) == std::string::npos) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(2ms);
    }
    return true;
  }
  // The replies once the printer has closed the connection.
  std::string RepliesAtClose() const {
    for (int i = 0; i < 2500 && !closed_; ++i) std::this_thread::sleep_for(2ms);
    return Replies();
  }

 private:
  int socket_ = -1;
  bool connected_ = false;
  std::thread reader_;
  std::atomic<bool> closed_{false};
  mutable std::mutex lock_;
  std::string replies_;
};

// What the printer's SNMP agent says of one object: its value item, empty
// when no answer came.
snmp_wire::Bytes SnmpGet(std::uint16_t port, const std::string& oid,
                         const std::string& community = printer_mib::kDefaultCommunity) {
  const int s = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  snmp_wire::Message request;
  request.version = 1;
  request.community = community;
  request.requestId = 4242;
  request.bindings.push_back({snmp_wire::ParseOid(oid), snmp_wire::Null()});
  const snmp_wire::Bytes bytes = snmp_wire::Encode(request);
  ::sendto(s, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&at), sizeof at);
  snmp_wire::Bytes value;
  pollfd readable{s, POLLIN, 0};
  if (::poll(&readable, 1, 1000) == 1) {
    snmp_wire::Bytes datagram(4096);
    const ssize_t n = ::recv(s, datagram.data(), datagram.size(), 0);
    datagram.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    const auto reply = snmp_wire::Decode(datagram);
    if (reply && reply->requestId == 4242 && reply->bindings.size() == 1) value = reply->bindings[0].value;
  }
  ::close(s);
  return value;
}

// What the agent says of the printer, each object in its table's form.
struct SnmpView {
  snmp_wire::Bytes deviceStatus, panel, lifePages;
  std::uint32_t recordCode = 0xFFFFFFFF;  // of the identifier's "STS:" record
  snmp_wire::Bytes jobName, jobState;     // row 1 of the job table
};
SnmpView ReadSnmp(std::uint16_t port) {
  SnmpView view;
  view.deviceStatus = SnmpGet(port, printer_mib::kDeviceStatus);
  view.panel = SnmpGet(port, printer_mib::kPanelText);
  view.lifePages = SnmpGet(port, printer_mib::kLifePageCount);
  const snmp_wire::Bytes id = SnmpGet(port, printer_mib::kDeviceId);
  if (id.size() > 2) {
    const std::size_t header = id[1] < 0x80 ? 2 : 2 + (id[1] & 0x7F);
    const auto record = testsupport::DecodeStatusRecord(std::string(id.begin() + header, id.end()));
    if (record) view.recordCode = record->statusCode;
  }
  view.jobName = SnmpGet(port, std::string(printer_mib::kJobNameColumn) + ".1");
  view.jobState = SnmpGet(port, std::string(printer_mib::kJobStateColumn) + ".1");
  return view;
}
snmp_wire::Bytes SnmpInt(std::int64_t value) {
  return snmp_wire::Integer(value);
}
snmp_wire::Bytes SnmpText(const std::string& text) {
  return snmp_wire::OctetString(text);
}
snmp_wire::Bytes SnmpPages(std::uint32_t count) {
  return snmp_wire::Unsigned(count, 0x41);
}

std::string Block(const std::string& header, const std::string& lines) {
  return header + "\r\n" + lines + "\f";
}
std::string Device(const char* code, const char* words, bool online) {
  return Block("@PJL USTATUS DEVICE", std::string("CODE=") + code + "\r\nDISPLAY=\"" + words +
                                          "\"\r\nONLINE=" + (online ? "TRUE" : "FALSE") + "\r\n");
}
std::string PageReport(unsigned n) {
  return Block("@PJL USTATUS PAGE", std::to_string(n) + "\r\n");
}
const std::string kAllStatus = "@PJL USTATUS JOB=ON\r\n@PJL USTATUS PAGE=ON\r\n@PJL USTATUS DEVICE=ON\r\n";

class PrinterSimTest : public ::testing::Test {
 protected:
  // Starts a printer on 127.0.0.1 and a free port.
  void StartPrinter(printer_sim::Settings settings = {}) {
    settings.jobsFolder = folder_.path();
    printer_ = std::make_unique<Printer>(settings);
    ASSERT_TRUE(printer_->Start()) << printer_->Error();
    ASSERT_NE(printer_->Port(), 0);
  }
  // One connection that sends `bytes` and ends; the replies at its close.
  std::string SendJob(const std::string& bytes) {
    SimClient client(printer_->Port());
    EXPECT_TRUE(client.connected());
    EXPECT_TRUE(client.Send(bytes));
    client.Done();
    return client.RepliesAtClose();
  }

  SimFolder folder_;
  std::unique_ptr<Printer> printer_;
};

TEST_F(PrinterSimTest, EachJobIsKeptByteForByteWithTheJobChecksVerdict) {
  StartPrinter();
  const std::string sound = simtest::SimJob(3, "First");
  // Cut inside its second page: the check names where.
  const std::string cut = simtest::SimJob(3, "Second").substr(0, 15000);
  SendJob(sound);
  SendJob(cut);

  const auto first = printer_->WaitForJob(1, 60s);
  const auto second = printer_->WaitForJob(2, 60s);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(printer_->JobBytes(1), sound);
  EXPECT_EQ(printer_->JobBytes(2), cut);
  EXPECT_EQ(first->path, (fs::path(folder_.path()) / "job-0001.prn").string());
  EXPECT_EQ(first->bytes, sound.size());
  EXPECT_EQ(first->pages, 3u);
  EXPECT_EQ(first->name, "First");
  EXPECT_TRUE(first->checkOk) << first->checkError;
  EXPECT_EQ(first->Line(), "job 1: " + std::to_string(sound.size()) + " bytes, 3 pages, \"First\", check ok");

  EXPECT_EQ(second->pages, 1u) << "the first page came out whole";
  EXPECT_FALSE(second->checkOk);
  EXPECT_FALSE(second->checkError.empty());
  EXPECT_NE(second->Line().find(", check failed at "), std::string::npos) << second->Line();
  EXPECT_FALSE(fs::exists(fs::path(folder_.path()) / "incoming.part"));
}

TEST_F(PrinterSimTest, ItAnswersPjlAndReportsTheJobItsPagesAndItsEnd) {
  printer_sim::Settings settings;
  settings.deviceId = "MFG:ZQ;MDL:Lumora M5530;";
  StartPrinter(settings);
  // An inquiry alone is answered but is no job.
  const std::string inquiries =
      simtest::kUel + "@PJL INFO ID\r\n@PJL ECHO 17 a\r\n@PJL INFO STATUS\r\n" + simtest::kUel;
  EXPECT_EQ(SendJob(inquiries),
            Block("@PJL INFO ID", "\"MFG:ZQ;MDL:Lumora M5530;\"\r\n") + Block("@PJL ECHO 17 a", "") +
                Block("@PJL INFO STATUS", "CODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n"));

  // With job and page status on, the job's start, each page and the end with
  // its page count. The settings hold for one connection only.
  const std::string job = simtest::kUel + kAllStatus + simtest::SimJob(2, "J7");
  EXPECT_EQ(SendJob(job), Block("@PJL USTATUS JOB", "START\r\nNAME=\"J7\"\r\n") + PageReport(1) +
                              PageReport(2) + Block("@PJL USTATUS JOB", "END\r\nNAME=\"J7\"\r\nPAGES=2\r\n"));
  EXPECT_EQ(SendJob(simtest::SimJob(1, "J8")), "");
  // The package's short end-of-job line ends a job too.
  std::string shortEnd = simtest::kUel + "@PJL USTATUS JOB=ON\r\n" + simtest::SimJob(1, "J9");
  shortEnd.replace(shortEnd.rfind("@PJL EOJ"), std::string::npos, "@EOJO\n");
  EXPECT_EQ(SendJob(shortEnd), Block("@PJL USTATUS JOB", "START\r\nNAME=\"J9\"\r\n") +
                                   Block("@PJL USTATUS JOB", "END\r\nNAME=\"\"\r\nPAGES=1\r\n"));

  // The printer closes before it checks a job: the last one is filed a little later.
  ASSERT_TRUE(printer_->WaitForJob(3, 60s));
  const auto jobs = printer_->Jobs();
  ASSERT_EQ(jobs.size(), 3u);
  EXPECT_EQ(printer_->Connections(), 4u);
  EXPECT_TRUE(jobs[2].checkOk) << jobs[2].checkError;
  EXPECT_EQ(printer_->JobBytes(1), job);
  EXPECT_TRUE(jobs[0].checkOk) << jobs[0].checkError;
  EXPECT_EQ(jobs[1].name, "J8");
}

TEST_F(PrinterSimTest, ConditionsStopAJobMidWay) {
  const std::string job = simtest::kUel + kAllStatus + simtest::SimJob(3, "C");
  const std::string start = Block("@PJL USTATUS JOB", "START\r\nNAME=\"C\"\r\n");
  struct Case {
    const char* what;
    Condition condition;
    bool offlineFromStart;
    std::string stopped;
    unsigned pages;
    std::string replies;  // everything the printer said
    std::size_t kept;     // bytes of the job kept
    // What the SNMP agent says once the connection is over: the stop stays.
    const char* panel;
    std::uint32_t recordCode;
  } cases[] = {
      {"jam at page 2",
       {Event::kJam, 0, 2},
       false,
       "paper jam at page 2",
       1,
       start + PageReport(1) + Device("42202", "PAPER JAM", false),
       job.size(),
       "PAPER JAM",
       0x0402},
      {"paper out at page 3",
       {Event::kPaperOut, 0, 3},
       false,
       "paper out at page 3",
       2,
       start + PageReport(1) + PageReport(2) + Device("41100", "PAPER OUT", false),
       job.size(),
       "PAPER OUT",
       0x0B00},
      {"off-line after 200 bytes",
       {Event::kOffline, 200, 0},
       false,
       "off-line after 200 bytes",
       0,
       start + Device("10002", "OFFLINE", false),
       job.size(),
       "OFFLINE",
       0x0100},
      {"closed after 3000 bytes",
       {Event::kClose, 3000, 0},
       false,
       "closed by the printer after 3000 bytes",
       0,
       start,
       3000,
       "READY",
       0x0F02},
      {"off-line from the start", {Event::kJam, 0, 99}, true, "off-line", 0, start, job.size(), "OFFLINE", 0x0100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimFolder folder;
    printer_sim::Settings settings;
    settings.jobsFolder = folder.path();
    settings.conditions = {c.condition};
    settings.offline = c.offlineFromStart;
    Printer printer(settings);
    ASSERT_TRUE(printer.Start()) << printer.Error();
    std::string replies;
    {
      SimClient client(printer.Port());
      client.Send(job);  // may fail once the printer closed the connection
      client.Done();
      replies = client.RepliesAtClose();
    }
    const auto result = printer.WaitForJob(1, 60s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->stopped, c.stopped);
    EXPECT_EQ(result->pages, c.pages);
    EXPECT_EQ(replies, c.replies) << "no END while the pages wait";
    EXPECT_EQ(printer.JobBytes(1), job.substr(0, c.kept));
    EXPECT_NE(result->Line().find(c.stopped), std::string::npos);

    const SnmpView snmp = ReadSnmp(printer.Port());
    const bool ready = std::string(c.panel) == "READY";
    EXPECT_EQ(snmp.panel, SnmpText(c.panel));
    EXPECT_EQ(snmp.deviceStatus, SnmpInt(ready ? printer_mib::kDeviceRunning : printer_mib::kDeviceDown));
    EXPECT_EQ(snmp.recordCode, c.recordCode);
    EXPECT_EQ(snmp.lifePages, SnmpPages(c.pages));
    EXPECT_EQ(snmp.jobName, SnmpText("C"));
    EXPECT_EQ(snmp.jobState, SnmpInt(15)) << "a stopped job is not printed";
  }
}

// A stopped printer takes a little more and then holds the sender; recovered,
// it prints the pages held back, reports the END with all of them and takes
// the rest of the job.
TEST_F(PrinterSimTest, ARecoveredPrinterPrintsWhatItHeldAndTakesTheRest) {
  printer_sim::Settings settings;
  settings.conditions = {Condition{Event::kJam, 0, 2}};
  StartPrinter(settings);
  // About 2.5 MB: more than a stopped printer and both sockets' buffers hold.
  const unsigned pages = 100;
  const std::string job = simtest::kUel + kAllStatus + simtest::SimJob(pages, "Big", 5000);
  SimClient client(printer_->Port());
  std::atomic<bool> sent{false};
  std::thread sender([&] {
    client.Send(job);
    sent = true;
  });
  ASSERT_TRUE(client.WaitFor(Device("42202", "PAPER JAM", false)));
  std::this_thread::sleep_for(200ms);
  EXPECT_FALSE(sent) << "the jammed printer still took the whole job";
  EXPECT_EQ(client.Replies().find("END"), std::string::npos);
  // Its SNMP agent tells of the jam while the connection is held, and of
  // the job printing.
  const SnmpView jammed = ReadSnmp(printer_->Port());
  EXPECT_EQ(jammed.deviceStatus, SnmpInt(printer_mib::kDeviceDown));
  EXPECT_EQ(jammed.panel, SnmpText("PAPER JAM"));
  EXPECT_EQ(jammed.recordCode, 0x0402u);
  EXPECT_EQ(jammed.lifePages, SnmpPages(1));
  EXPECT_EQ(jammed.jobName, SnmpText("Big"));
  EXPECT_EQ(jammed.jobState, SnmpInt(printer_mib::kJobPrinting));

  printer_->Recover();
  const std::string end =
      Block("@PJL USTATUS JOB", "END\r\nNAME=\"Big\"\r\nPAGES=" + std::to_string(pages) + "\r\n");
  // Generous bounds: checking 2.5 MB under the sanitizers on a loaded
  // machine has taken over 20 s; a passing run does not wait for them.
  EXPECT_TRUE(client.WaitFor(end, 90s));
  sender.join();
  client.Done();
  const auto result = printer_->WaitForJob(1, 90s);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->pages, pages);
  EXPECT_EQ(result->stopped, "paper jam at page 2, recovered");
  EXPECT_EQ(result->bytes, job.size());
  EXPECT_TRUE(result->checkOk) << result->checkError;
  const std::string replies = client.Replies();
  EXPECT_LT(replies.find(Device("10001", "READY", true)), replies.find(PageReport(2)))
      << "ready before page 2";
  const SnmpView done = ReadSnmp(printer_->Port());
  EXPECT_EQ(done.deviceStatus, SnmpInt(printer_mib::kDeviceRunning));
  EXPECT_EQ(done.panel, SnmpText("READY"));
  EXPECT_EQ(done.recordCode, 0x0F02u);
  EXPECT_EQ(done.lifePages, SnmpPages(pages));
  EXPECT_EQ(done.jobState, SnmpInt(printer_mib::kJobPrinted));
  EXPECT_EQ(printer_->LifePages(), pages);
}

// The agent is on the UDP port of the raw port's number, answers only its
// community, and is not there when switched off; a fixed port whose UDP
// number is taken is refused.
TEST_F(PrinterSimTest, TheSnmpFaceAnswersOnTheRawPortsNumber) {
  StartPrinter();
  const std::uint16_t port = printer_->Port();
  EXPECT_EQ(SnmpGet(port, printer_mib::kPanelText), SnmpText("READY"));
  EXPECT_EQ(SnmpGet(port, printer_mib::kPanelText, "public"), snmp_wire::Bytes{}) << "another community";
  SendJob(simtest::SimJob(2, "S"));
  ASSERT_TRUE(printer_->WaitForJob(1, 60s));
  EXPECT_EQ(SnmpGet(port, std::string(printer_mib::kJobStateColumn) + ".1"), SnmpInt(printer_mib::kJobPrinted));
  EXPECT_EQ(SnmpGet(port, printer_mib::kLifePageCount), SnmpPages(2));
  EXPECT_EQ(SnmpGet(port, std::string(printer_mib::kJobNameColumn) + ".1"), SnmpText("S"));
  EXPECT_EQ(SnmpGet(port, std::string(printer_mib::kJobNameColumn) + ".2"), (snmp_wire::Bytes{0x80, 0x00}))
      << "one job, one row";

  SimFolder quiet;
  printer_sim::Settings off;
  off.jobsFolder = quiet.path();
  off.snmp = false;
  Printer silent(off);
  ASSERT_TRUE(silent.Start()) << silent.Error();
  EXPECT_EQ(SnmpGet(silent.Port(), printer_mib::kPanelText), snmp_wire::Bytes{});

  // A fixed port: its UDP number held by another socket.
  const int holder = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  socklen_t length = sizeof at;
  ::getsockname(holder, reinterpret_cast<sockaddr*>(&at), &length);
  SimFolder taken;
  printer_sim::Settings fixed;
  fixed.jobsFolder = taken.path();
  fixed.port = ntohs(at.sin_port);
  Printer refused(fixed);
  EXPECT_FALSE(refused.Start());
  EXPECT_NE(refused.Error().find("cannot answer SNMP on 127.0.0.1 UDP port " + std::to_string(fixed.port)),
            std::string::npos)
      << refused.Error();
  ::close(holder);
}

TEST_F(PrinterSimTest, TimedStatusComesAtItsInterval) {
  StartPrinter();
  SimClient client(printer_->Port());
  ASSERT_TRUE(client.Send(simtest::kUel + "@PJL USTATUS TIMED=1\r\n"));
  const auto asked = std::chrono::steady_clock::now();
  const std::string timed = Block("@PJL USTATUS TIMED", "CODE=10001\r\nDISPLAY=\"READY\"\r\nONLINE=TRUE\r\n");
  ASSERT_TRUE(client.WaitFor(timed + timed, 4s));
  EXPECT_GE(std::chrono::steady_clock::now() - asked, 1900ms) << "two reports, a second apart";
  ASSERT_TRUE(client.Send("@PJL USTATUSOFF\r\n"));
  std::this_thread::sleep_for(1100ms);
  EXPECT_LE(client.Replies().size(), 3 * timed.size()) << "reports went on after USTATUSOFF";
}

// A stopped or hung printer does not hold a sender that never hangs up for
// ever: after its hold it resets the connection, keeps what it took, and the
// next job prints (the stop lasts only as long as its connection).
TEST_F(PrinterSimTest, AStoppedPrinterGivesUpTheConnectionAfterItsHoldAndTakesTheNextJob) {
  struct Case {
    const char* printer;
    Condition condition;
    const char* stopped;
  };
  const Case cases[] = {
      {"hung", {Event::kStall, 100000, 0}, "stalled after 100000 bytes, given up after 300 ms"},
      {"jammed", {Event::kJam, 0, 2}, "paper jam at page 2, given up after 300 ms"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    printer_sim::Settings settings;
    settings.conditions = {c.condition};
    settings.stoppedHold = 300ms;
    StartPrinter(settings);
    const std::string big = simtest::SimJob(200, "Big", 5000);
    std::atomic<bool> refused{false};
    std::thread sender([&] {
      SimClient client(printer_->Port());
      refused = !client.Send(big);  // never hangs up on its own
    });
    const auto first = printer_->WaitForJob(1, 60s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->stopped, c.stopped);
    EXPECT_LT(first->bytes, big.size());
    sender.join();
    EXPECT_TRUE(refused) << "the sender never learnt that its job was dropped";
    // The next job is taken and printed.
    printer_->SetConditions({});
    SendJob(simtest::SimJob(1, "Next"));
    const auto next = printer_->WaitForJob(2, 60s);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->stopped, "");
    EXPECT_TRUE(next->checkOk) << next->checkError;
    printer_.reset();
  }
}

// A raw connection to the printer's port, without a reader: for the tests
// that watch how the printer ends it.
int RawConnection(std::uint16_t port) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_port = htons(port);
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) {
    ::close(s);
    return -1;
  }
  return s;
}

// How the printer ended a raw connection, waiting up to `limit`: "end" (it
// closed its side), "reset", or "open"; what it said on the way in `said`.
std::string Ending(int s, std::chrono::milliseconds limit, std::string* said = nullptr) {
  const auto end = std::chrono::steady_clock::now() + limit;
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd readable{s, POLLIN, 0};
    if (::poll(&readable, 1, 20) != 1) continue;
    const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
    if (n > 0) {
      if (said != nullptr) said->append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    return n == 0 ? "end" : "reset";
  }
  return "open";
}

// How the printer treats the connection itself, each as its switch says:
// it resets connections from a number on as it accepts them; it shuts its
// side at once and drops the job unread; it reads a job's header only and
// drops the rest; it talks unasked while stalled; it
// reads slowly but steadily; it holds a complete job's connection open, and
// notes a sender that reset it meanwhile.
TEST_F(PrinterSimTest, ItTreatsTheConnectionAsItsSwitchesSay) {
  const std::string job = simtest::SimJob(1, "C");
  {
    SCOPED_TRACE("reset at accept from the second connection");
    printer_sim::Settings settings;
    settings.resetAtAcceptFrom = 2;
    StartPrinter(settings);
    {
      SimClient first(printer_->Port());
      ASSERT_TRUE(first.Send(simtest::kUel + "@PJL ECHO first\r\n"));
      EXPECT_TRUE(first.WaitFor("@PJL ECHO first\r\n\f"));
    }
    const int second = RawConnection(printer_->Port());
    ASSERT_GE(second, 0);
    EXPECT_EQ(Ending(second, 10s), "reset");
    ::close(second);
    EXPECT_EQ(printer_->Connections(), 2u);
    EXPECT_TRUE(printer_->Jobs().empty()) << "a connection reset at accept carries no job";
    printer_.reset();
  }
  {
    SCOPED_TRACE("half-closed at accept, closed with the job unread");
    printer_sim::Settings settings;
    settings.halfCloseUnread = true;
    StartPrinter(settings);
    const int s = RawConnection(printer_->Port());
    ASSERT_GE(s, 0);
    ASSERT_EQ(::send(s, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    // Its side ends at once; the reset comes once the sender has been quiet.
    char byte = 0;
    EXPECT_EQ(::recv(s, &byte, 1, 0), 0);
    const auto sent = std::chrono::steady_clock::now();
    int error = 0;
    for (int i = 0; i < 500 && error == 0; ++i) {
      std::this_thread::sleep_for(20ms);
      socklen_t size = sizeof error;
      ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
    }
    // Linux names a reset that follows the peer's end EPIPE.
    EXPECT_TRUE(error == ECONNRESET || error == EPIPE) << error;
    EXPECT_GE(std::chrono::steady_clock::now() - sent, 250ms) << "it waits for the sender to go quiet";
    ::close(s);
    const auto result = printer_->WaitForJob(1, 10s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, 0u);
    EXPECT_EQ(result->stopped, "half-closed at accept, closed with " + std::to_string(job.size()) + " bytes unread");
    printer_.reset();
  }
  {
    SCOPED_TRACE("reads the job's header only, then ends its side and closes");
    printer_sim::Settings settings;
    settings.headerOnly = true;
    StartPrinter(settings);
    {
      // PJL alone is answered as usual.
      SimClient inquiry(printer_->Port());
      ASSERT_TRUE(inquiry.Send(simtest::kUel + "@PJL ECHO asked\r\n"));
      EXPECT_TRUE(inquiry.WaitFor("@PJL ECHO asked\r\n\f"));
    }
    const int s = RawConnection(printer_->Port());
    ASSERT_GE(s, 0);
    ASSERT_EQ(::send(s, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    // Its end, then its reset right behind it.
    char byte = 0;
    EXPECT_EQ(::recv(s, &byte, 1, 0), 0);
    int error = 0;
    for (int i = 0; i < 100 && error == 0; ++i) {
      socklen_t size = sizeof error;
      ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0) std::this_thread::sleep_for(10ms);
    }
    EXPECT_TRUE(error == ECONNRESET || error == EPIPE) << error;
    ::close(s);
    const auto result = printer_->WaitForJob(1, 10s);
    ASSERT_TRUE(result);
    const std::size_t header = job.find("PCLXL\r\n") + 7;
    EXPECT_EQ(result->bytes, header);
    EXPECT_EQ(result->stopped, "read the header, then closed with " + std::to_string(job.size() - header) +
                                   " bytes unread");
    EXPECT_EQ(printer_->Jobs().size(), 1u) << "the inquiry is not a job";
    printer_.reset();
  }
  {
    SCOPED_TRACE("stalled but talking");
    printer_sim::Settings settings;
    settings.conditions = {Condition{Event::kStall, 100, 0}};
    settings.talkEvery = 200ms;
    settings.stoppedHold = 60s;
    StartPrinter(settings);
    SimClient client(printer_->Port());
    ASSERT_TRUE(client.Send(job));
    client.Done();  // a hung printer does not notice the sender's end either
    const std::string status = Device("10001", "READY", true);
    ASSERT_TRUE(client.WaitFor(status + status + status, 10s));
    EXPECT_FALSE(printer_->WaitForJob(1, 300ms)) << "the stalled printer still holds the connection";
    printer_.reset();
  }
  {
    SCOPED_TRACE("a slow steady reader");
    printer_sim::Settings settings;
    settings.readRate = 20000;
    StartPrinter(settings);
    const std::string big = simtest::SimJob(6, "Slow");
    const auto start = std::chrono::steady_clock::now();
    SendJob(big);
    const auto result = printer_->WaitForJob(1, 60s);
    ASSERT_TRUE(result);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_GE(seconds, static_cast<double>(big.size()) / 20000 - 0.5) << "it read faster than its rate";
    EXPECT_EQ(result->bytes, big.size());
    EXPECT_TRUE(result->checkOk) << result->checkError;
    printer_.reset();
  }
  for (const bool senderResets : {false, true}) {
    SCOPED_TRACE(senderResets ? "held open, the sender resets" : "held open");
    printer_sim::Settings settings;
    settings.holdOpen = 1s;
    StartPrinter(settings);
    const int s = RawConnection(printer_->Port());
    ASSERT_GE(s, 0);
    ASSERT_EQ(::send(s, job.data(), job.size(), MSG_NOSIGNAL), static_cast<ssize_t>(job.size()));
    ::shutdown(s, SHUT_WR);
    const auto ended = std::chrono::steady_clock::now();
    if (senderResets) {
      std::this_thread::sleep_for(200ms);
      const linger reset{1, 0};
      ::setsockopt(s, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    } else {
      EXPECT_EQ(Ending(s, 10s), "end");
      EXPECT_GE(std::chrono::steady_clock::now() - ended, 900ms) << "it closed before its hold ran out";
    }
    ::close(s);
    const auto result = printer_->WaitForJob(1, 10s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, job.size());
    EXPECT_EQ(result->pages, 1u) << "the job printed before the hold";
    EXPECT_EQ(result->stopped, senderResets ? "reset by the sender while held open" : "");
    printer_.reset();
  }
}

TEST(PrinterSimAddress, OnlyLoopbackIsServed) {
  SimFolder folder;
  struct Case {
    const char* address;
    bool served;
  } cases[] = {
      {"127.0.0.1", true}, {"127.0.0.2", true},  {"0.0.0.0", false},          {"192.0.2.10", false},
      {"10.1.2.3", false}, {"::", false},        {"::ffff:127.0.0.1", false}, {"printer.example", false},
      {"", false},         {"128.0.0.1", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    printer_sim::Settings settings;
    settings.address = c.address;
    settings.jobsFolder = folder.path();
    Printer printer(settings);
    EXPECT_EQ(printer.Start(), c.served) << printer.Error();
    if (!c.served) {
      EXPECT_NE(printer.Error().find("loopback only"), std::string::npos) << printer.Error();
      EXPECT_EQ(printer.Port(), 0);
    }
  }
  // ::1 where the machine has IPv6 on loopback.
  printer_sim::Settings six;
  six.address = "::1";
  six.jobsFolder = folder.path();
  Printer printer(six);
  if (!printer.Start()) {
    EXPECT_EQ(printer.Error().find("loopback only"), std::string::npos) << printer.Error();
  }
}

TEST(PrinterSimAddress, ATakenPortIsAClearError) {
  SimFolder folder;
  printer_sim::Settings settings;
  settings.jobsFolder = folder.path();
  Printer first(settings);
  ASSERT_TRUE(first.Start()) << first.Error();
  settings.port = first.Port();
  Printer second(settings);
  EXPECT_FALSE(second.Start());
  EXPECT_NE(second.Error().find("cannot listen on 127.0.0.1 port " + std::to_string(first.Port())),
            std::string::npos)
      << second.Error();
}

// ---- the program ----

struct SimProgram {
  pid_t pid = -1;
  FILE* out = nullptr;
  std::string firstLine;
};

// Starts printer-sim with `args`; its first line says where it listens.
SimProgram SimStart(const std::vector<std::string>& args) {
  int pipeFds[2];
  SimProgram p;
  if (pipe(pipeFds) != 0) return p;
  p.pid = fork();
  if (p.pid == 0) {
    dup2(pipeFds[1], 1);
    dup2(pipeFds[1], 2);
    close(pipeFds[0]);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(KEST_PRINTER_SIM));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(KEST_PRINTER_SIM, argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  p.out = fdopen(pipeFds[0], "r");
  char line[512];
  if (fgets(line, sizeof line, p.out) != nullptr) p.firstLine = line;
  return p;
}

std::string SimLine(SimProgram& p) {
  char line[512];
  return fgets(line, sizeof line, p.out) != nullptr ? std::string(line) : std::string();
}

int SimExit(SimProgram& p) {
  int status = 0;
  waitpid(p.pid, &status, 0);
  fclose(p.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrinterSimProgram, PrintsALinePerJobAndEndsCleanlyOnASignal) {
  SimFolder folder;
  for (const int signal : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(signal);
    SimProgram p = SimStart({"--port", "0", "--jobs", folder.path(), "--jam-at-page", "2"});
    const std::size_t at = p.firstLine.find(" port ");
    ASSERT_NE(at, std::string::npos) << p.firstLine;
    const auto port = static_cast<std::uint16_t>(std::stoi(p.firstLine.substr(at + 6)));
    const std::string job = simtest::SimJob(3, "P");
    {
      SimClient client(port);
      ASSERT_TRUE(client.Send(job));
      client.Done();
      client.RepliesAtClose();
    }
    EXPECT_EQ(SimLine(p), "job 1: " + std::to_string(job.size()) +
                              " bytes, 1 page, \"P\", paper jam at page 2, check ok\n");
    kill(p.pid, signal);
    EXPECT_EQ(SimLine(p), "printer-sim: stopped after 1 job, 0 failed the check\n");
    EXPECT_EQ(SimExit(p), 0);
  }
}

// --panel-text puts the printer's own words on its panel while it is
// stopped, byte for byte and of any length (400 bytes take BER's long form);
// PJL goes on reporting the stop's own words, and a printer that runs says
// READY.
TEST(PrinterSimProgram, APanelTextShowsOverSnmpWhileStopped) {
  SimFolder folder;
  std::string panel;
  while (panel.size() < 400) panel += "TRAY 2 JAMMED, OPEN DOOR B\t";
  panel.resize(400);
  SimProgram p = SimStart({"--port", "0", "--jobs", folder.path(), "--jam-at-page", "2", "--panel-text", panel});
  const std::size_t at = p.firstLine.find(" port ");
  ASSERT_NE(at, std::string::npos) << p.firstLine;
  const auto port = static_cast<std::uint16_t>(std::stoi(p.firstLine.substr(at + 6)));
  EXPECT_EQ(SnmpGet(port, printer_mib::kPanelText), SnmpText("READY"));
  std::string replies;
  {
    SimClient client(port);
    ASSERT_TRUE(client.Send(simtest::kUel + kAllStatus + simtest::SimJob(3, "P")));
    client.Done();
    replies = client.RepliesAtClose();
  }
  EXPECT_NE(replies.find(Device("42202", "PAPER JAM", false)), std::string::npos) << replies;
  const snmp_wire::Bytes shown = SnmpGet(port, printer_mib::kPanelText);
  EXPECT_EQ(shown, SnmpText(panel));
  EXPECT_EQ(snmp_wire::ToHex(snmp_wire::Bytes(shown.begin(), shown.begin() + 4)), "04 82 01 90");
  EXPECT_EQ(SnmpGet(port, printer_mib::kDeviceStatus), SnmpInt(printer_mib::kDeviceDown));
  kill(p.pid, SIGTERM);
  EXPECT_EQ(SimExit(p), 0);
}

// Mistakes exit with 2 and what it cannot serve with 1, each with its
// reason; --help shows the usage and exits with 0.
TEST(PrinterSimProgram, RefusesWhatItCannotServe) {
  SimFolder folder;
  struct Case {
    std::vector<std::string> args;
    int exit;
    const char* says;
  } cases[] = {
      {{"--port", "0", "--jobs", folder.path(), "--address", "0.0.0.0"}, 1, "loopback only"},
      {{"--port", "0"}, 2, "--jobs DIR is required"},
      {{"--jobs", folder.path(), "--jam-at-page", "0"}, 2, "--jam-at-page takes a number from 1"},
      {{"--jobs", folder.path(), "--port", "70000"}, 2, "--port takes 0 to 65535"},
      {{"--jobs", folder.path(), "--colour"}, 2, "unknown option --colour"},
      {{"--jobs", folder.path(), "--panel-text", std::string(60001, 'P')}, 2, "--panel-text takes at most 60000 bytes"},
      {{"--jobs", folder.path(), "--reset-at-accept", "0"}, 2, "--reset-at-accept takes a connection's number from 1"},
      {{"--jobs", folder.path(), "--read-rate", "fast"}, 2, "--read-rate takes 1 to 100000000 bytes a second"},
      {{"--jobs", folder.path(), "--hold-open"}, 2, "missing the value of --hold-open"},
      {{"--jobs", folder.path(), "--talk-every", "7200"}, 2, "--talk-every takes 1 to 3600 seconds"},
      {{"--help"}, 0, "usage: printer-sim --jobs DIR"},
  };
  for (Case& c : cases) {
    SimProgram p = SimStart(c.args);
    EXPECT_NE(p.firstLine.find(c.says), std::string::npos) << p.firstLine;
    EXPECT_EQ(SimExit(p), c.exit) << p.firstLine;
  }
}

}  // namespace
