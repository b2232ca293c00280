// Printing to a network printer through kestprint: the simulator on loopback
// takes the job through the spooler, the language monitor and the Standard
// TCP/IP port monitor, its SNMP agent answering the monitor and the host on
// the UDP port of the same number. The job it receives is the job a file port
// gets apart from the monitor's framing; what the printer said and the pages
// it counted reach the summary; a printer that is not there, breaks the
// connection off or stops mid-job fails the print in one line.
#include <gmock/gmock.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <span>
#include <sstream>

#include "printer_text.h"
#include "printhost_world.h"
#include "simulated_printer.h"

namespace printhost_test {
namespace {

// A simulated printer the test cannot do without.
class NetworkPrinter : public SimulatedPrinter {
 public:
  explicit NetworkPrinter(const fs::path& jobs, std::vector<printer_sim::Condition> conditions = {},
                          const std::string& address = "127.0.0.1")
      : SimulatedPrinter(jobs, std::move(conditions), address) {
    EXPECT_TRUE(ok()) << "no port free for both faces: " << sim().Error();
  }
};

// The job as the decoder lists it, less what names when and where it was
// made: the PJL date and time, the driver's comments (times, the port) and
// the offsets they move.
std::vector<std::string> Listing(const std::string& bytes) {
  const pclxl::Job job =
      pclxl::DecodeJob(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(job.ok) << job.error;
  std::vector<std::string> lines;
  std::istringstream listing(pclxl::FormatJob(job));
  for (std::string line; std::getline(listing, line);) {
    if (line.find("COMMENT DATE=") != std::string::npos || line.find("COMMENT TIME=") != std::string::npos ||
        line.find("Comment") != std::string::npos)
      continue;
    // Offsets move with the comments' lengths: the listing without them.
    const std::size_t text = line.find("  ");
    if (text != std::string::npos && text == 8) line = line.substr(text + 2);
    const std::size_t at = line.find(" bytes at ");
    if (at != std::string::npos) line.erase(at + 6, 12);
    lines.push_back(line);
  }
  return lines;
}

// The same road over both loopback addresses: socket://127.0.0.1:PORT and
// socket://[::1]:PORT print the same job and report the same printer.
class NetworkPrintOver : public testing::TestWithParam<const char*> {};

INSTANTIATE_TEST_SUITE_P(Loopback, NetworkPrintOver, testing::Values("127.0.0.1", "::1"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param) == "::1" ? "Ipv6" : "Ipv4";
                         });

TEST_P(NetworkPrintOver, TheSimulatorGetsTheFilePortsJobApartFromTheMonitorsFraming) {
  const std::string address = GetParam();
  if (address == "::1" && !HasIpv6Loopback()) GTEST_SKIP() << "this machine has no IPv6 loopback (::1)";
  ScratchFolder folder;
  NetworkPrinter printer(folder / "jobs", {}, address);
  ASSERT_TRUE(printer.ok());
  folder.Write("letter.txt", "Dear printer,\nthis goes over the network.\n\fPage two.\n");
  const tooltest::ToolRun run = RunKestprint(folder, "letter.txt --printer " + printer.Uri());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::optional<printer_sim::JobResult> job = printer.sim().WaitForJob(1, std::chrono::seconds(60));
  ASSERT_TRUE(job.has_value());
  EXPECT_TRUE(job->checkOk) << job->checkError;
  EXPECT_EQ(job->pages, 2u);
  EXPECT_EQ(job->stopped, "");
  const std::string network = printer.sim().JobBytes(1);

  const HostPrint file = PrintInto(folder, "letter.txt");
  const std::string local(file.printed.bytes.begin(), file.printed.bytes.end());
  // On a Standard TCP/IP port the monitor puts its own universal exit and the
  // job's identifier in place of the driver's universal exit, and adds no
  // trailer.
  const std::string uel = "\x1B%-12345X";
  const std::string header = uel + "@PJL SET JOBATTR=\"@JCID=";
  ASSERT_EQ(local.rfind(uel, 0), 0u);
  ASSERT_EQ(network.rfind(header, 0), 0u);
  const std::size_t headerEnd = network.find("\"\r\n");
  ASSERT_NE(headerEnd, std::string::npos);
  const std::string id = network.substr(header.size(), headerEnd - header.size());
  EXPECT_GE(id.size(), 24u);
  EXPECT_LE(id.size(), 32u);
  EXPECT_EQ(id.find_first_not_of("0123456789ABCDEF"), std::string::npos) << id;
  EXPECT_EQ(job->name, id) << "the printer's job table names the job as the monitor looks for it";
  const std::vector<std::string> sent = Listing(uel + network.substr(headerEnd + 3));
  const std::vector<std::string> filed = Listing(local);
  EXPECT_EQ(sent.size(), filed.size());
  for (std::size_t i = 0; i < std::min(sent.size(), filed.size()); ++i) {
    ASSERT_EQ(sent[i], filed[i]) << "listing line " << i;
  }

  // The summary names every stage and what the printer said.
  EXPECT_THAT(run.out, testing::HasSubstr("printed text: 2 pages"));
  EXPECT_THAT(run.out, testing::HasSubstr("to " + printer.Uri()));
  EXPECT_THAT(run.out, testing::HasSubstr(
                           "GDI -> kestui.dll document events -> kestgr.dll -> spooler -> language monitor "
                           "kestlmb.dll -> Standard TCP/IP port monitor tcpmon.dll, port IP_" + address + "_"));
  EXPECT_THAT(run.out, testing::HasSubstr("the printer: identifier \"MFG:ZQ;MDL:Lumora M5530;"));
  EXPECT_THAT(run.out, testing::HasSubstr("status 10001 READY; the printer counted 2 pages"));
  EXPECT_EQ(printer.sim().LifePages(), 2u);
}

TEST(NetworkPrint, APrinterThatIsNotThereOrBreaksOffFailsThePrintInOneLine) {
  ScratchFolder folder;
  folder.Write("letter.txt", std::string(20000, 'x'));
  // Nobody listens: refused at once.
  {
    u_short port = 0;
    {
      NetworkPrinter gone(folder / "gone");
      port = gone.sim().Port();
    }
    const std::string uri = "socket://127.0.0.1:" + std::to_string(port);
    const auto start = std::chrono::steady_clock::now();
    const tooltest::ToolRun run = RunKestprint(folder, "letter.txt --printer " + uri);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "kestprint: " + uri + ": cannot connect: connection refused: no printer listens there (10061)\n");
  }
  // The printer closes the connection mid-job: no job counts as printed. The
  // picture's job is larger than what the connection holds on its way.
  folder.Write("picture.png", MakePng(2400, 2400));
  {
    NetworkPrinter closing(folder / "jobs", {{printer_sim::Event::kClose, 30000, 0}});
    const tooltest::ToolRun run = RunKestprint(folder, "picture.png --printer " + closing.Uri());
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, testing::StartsWith("kestprint: " + closing.Uri() + ": the job did not reach the printer whole: "));
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    const std::optional<printer_sim::JobResult> job = closing.sim().WaitForJob(1, std::chrono::seconds(60));
    ASSERT_TRUE(job.has_value());
    EXPECT_THAT(job->stopped, testing::StartsWith("closed by the printer"));
  }
  // Nothing is left behind in the folder it ran in.
  EXPECT_EQ(tooltest::EntriesOf(folder.path()), (std::set<std::string>{"gone", "jobs", "letter.txt", "picture.png"}));
}

// A printer that stops mid-job fails the print with one line in its own
// words, and the job is not counted as printed: whether it stops while it
// holds the connection (the picture's job is larger than what the printer
// and the connection hold on its way) or after it took the whole job.
TEST(NetworkPrint, APrinterThatStopsMidJobFailsThePrintWithItsWords) {
  ScratchFolder folder;
  folder.Write("picture.png", MakePng(2400, 2400));
  folder.Write("long.txt", MakeLongText(4));
  struct Case {
    const char* document;
    printer_sim::Condition condition;
    const char* words;
    const char* stopped;
  };
  const Case cases[] = {
      {"picture.png", {printer_sim::Event::kJam, 300000, 0}, "PAPER JAM", "paper jam after 300000 bytes"},
      {"long.txt", {printer_sim::Event::kPaperOut, 0, 2}, "PAPER OUT", "paper out at page 2"},
      {"long.txt", {printer_sim::Event::kOffline, 0, 4}, "OFFLINE", "off-line at page 4"},
  };
  std::set<std::string> entries = {"picture.png", "long.txt"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stopped);
    const std::string jobs = std::string("jobs-") + c.words[0] + c.words[6];
    entries.insert(jobs);
    printer_sim::Settings settings;
    settings.jobsFolder = (folder / jobs).string();
    settings.conditions = {c.condition};
    settings.stoppedHold = std::chrono::minutes(10);
    SimulatedPrinter printer(settings);
    ASSERT_TRUE(printer.ok()) << printer.sim().Error();
    const auto start = std::chrono::steady_clock::now();
    const tooltest::ToolRun run = RunKestprint(folder, std::string(c.document) + " --printer " + printer.Uri());
    // A ceiling, not a measure: a print that waited for the stopped printer
    // to give up the connection would take its ten minutes' hold; a busy
    // machine, or a sanitizer's build, takes far less than that to print and
    // fail the job.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
    EXPECT_EQ(run.exitCode, 1) << run.out;
    EXPECT_EQ(run.out, "");
    // A job still on its way is aborted on the wire, and the line says how
    // much the printer had; a job the printer had taken whole just failed.
    EXPECT_THAT(run.err, testing::MatchesRegex("kestprint: " + Escaped(printer.Uri()) +
                                               ": the printer stopped the job: " + c.words +
                                               "(; the job was aborted; the printer's system had acknowledged [0-9]+ "
                                               "of the job's [0-9]+ bytes)?\n"));
    EXPECT_EQ(run.err.find("; the job was aborted") != std::string::npos, c.condition.afterBytes != 0) << run.err;
    // A reset connection ends at once: the printer files what it had without
    // waiting to be cleared, and nothing of the job comes after.
    const std::optional<printer_sim::JobResult> job = printer.sim().WaitForJob(1, std::chrono::seconds(60));
    ASSERT_TRUE(job.has_value());
    EXPECT_THAT(job->stopped, testing::StartsWith(c.stopped));
    // What the port counts is what the printer's system acknowledged: at
    // least what the printer read.
    const std::string acknowledged = "had acknowledged ";
    if (const std::size_t at = run.err.find(acknowledged); at != std::string::npos) {
      EXPECT_GE(std::stoull(run.err.substr(at + acknowledged.size())), job->bytes);
    }
  }
  EXPECT_EQ(tooltest::EntriesOf(folder.path()), entries);
}

TEST(NetworkPrint, ThePrinterIsWrittenAsASocketUri) {
  ScratchFolder folder;
  struct Case {
    const char* printer;
    const char* complaint;
  };
  const Case cases[] = {
      {"lpd://127.0.0.1", "the printer is written socket://HOST[:PORT]"},
      {"socket://", "no host"},
      {"socket://127.0.0.1:", "no port after the colon"},
      {"socket://127.0.0.1:0", "the port 0 is not a number from 1 to 65535"},
      {"socket://127.0.0.1:65536", "the port 65536 is not a number from 1 to 65535"},
      {"socket://127.0.0.1:9100/queue", "socket:// takes a host and a port, no path, options or user"},
      {"socket://[::1", "an IPv6 address needs its closing bracket"},
      {"socket://pr;nter", "the host pr;nter is neither an address nor a host name"},
  };
  for (const Case& c : cases) {
    const tooltest::ToolRun run = RunKestprint(folder, std::string("--printer '") + c.printer + "'");
    EXPECT_EQ(run.exitCode, 2) << c.printer;
    EXPECT_EQ(run.err, std::string("kestprint: --printer ") + c.printer + ": " + c.complaint + "\n");
  }
  const tooltest::ToolRun both = RunKestprint(folder, "--printer socket://127.0.0.1 --output job.prn");
  EXPECT_EQ(both.exitCode, 2);
  EXPECT_EQ(tooltest::EntriesOf(folder.path()), std::set<std::string>{});
}

// A printer whose SNMP is off still gets the job; the summary says its
// status is unknown and gives no page count. The job goes out at once: the
// monitor does not hold it for an identifier that never comes.
TEST(NetworkPrint, APrinterWithoutSnmpStillGetsTheJob) {
  ScratchFolder folder;
  folder.Write("letter.txt", MakeLongText(2));
  printer_sim::Settings settings;
  settings.jobsFolder = (folder / "jobs").string();
  settings.snmp = false;
  printer_sim::Printer printer(settings);
  ASSERT_TRUE(printer.Start()) << printer.Error();
  const std::string uri = "socket://127.0.0.1:" + std::to_string(printer.Port());
  const auto start = std::chrono::steady_clock::now();
  const tooltest::ToolRun run = RunKestprint(folder, "letter.txt --printer " + uri);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_THAT(run.out, testing::StartsWith("printed text: 2 pages"));
  EXPECT_THAT(run.out, testing::EndsWith("; printer status unknown (it does not answer SNMP), no page count\n"));
  const std::optional<printer_sim::JobResult> job = printer.WaitForJob(1, std::chrono::seconds(60));
  ASSERT_TRUE(job.has_value());
  EXPECT_TRUE(job->checkOk) << job->checkError;
  EXPECT_EQ(job->pages, 2u);
  EXPECT_EQ(job->stopped, "");
}

// Ctrl-C or SIGTERM while the job is on its way: the job is aborted: its
// connection reset at once, so the printer gets nothing more of it; the line
// says how much it had taken. The printer is free for the next job.
TEST(NetworkPrint, AnInterruptedPrintIsResetOnTheWireAndSaysWhatThePrinterTook) {
  ScratchFolder folder;
  folder.Write("picture.png", MakePng(2400, 2400));
  fs::create_directory(folder / "tmp");
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(signal);
    const std::string jobs = "jobs-" + std::to_string(signal);
    NetworkPrinter printer(folder / jobs, {{printer_sim::Event::kStall, 300000, 0}});
    const std::string uri = printer.Uri();
    const fs::path err = folder.path().parent_path() / (folder.path().filename().string() + ".sig");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      if (chdir(folder.path().c_str()) != 0) _exit(99);
      setenv("TMPDIR", (folder / "tmp").c_str(), 1);
      const int errFile = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(errFile, 2);
      const int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      execl(KEST_KESTPRINT, KEST_KESTPRINT, "picture.png", "--printer", uri.c_str(), static_cast<char*>(nullptr));
      _exit(98);
    }
    // The job's connection (after the inquiry's) is held by the hung printer
    // once it has taken its 300000 bytes (however slowly a sanitizer's build
    // gets there): they reach its job file as they come, but for what its
    // file buffer still holds.
    const fs::path taking = folder / jobs / "incoming.part";
    std::error_code unknown;
    for (int i = 0; i < 12000 && (printer.sim().Connections() < 2 || fs::file_size(taking, unknown) < 250000); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_GE(printer.sim().Connections(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string line = tooltest::ReadWhole(err);
    EXPECT_THAT(line, testing::MatchesRegex("\nkestprint: interrupted \\((Ctrl-C|signal)\\): the job was aborted; the "
                                            "printer's system had acknowledged [0-9]+ of the job's [0-9]+ bytes\n"));
    // The reset ends the job on the printer's side at once, with what it read.
    const std::optional<printer_sim::JobResult> job = printer.sim().WaitForJob(1, std::chrono::seconds(60));
    ASSERT_TRUE(job.has_value()) << "the printer still holds the connection";
    EXPECT_EQ(job->bytes, 300000u);
    EXPECT_EQ(tooltest::EntriesOf(folder / "tmp"), std::set<std::string>{});
  }
}

// Whatever a printer says, the user sees one line of printable text.
TEST(PrinterText, IsOneLineOfPrintableCharacters) {
  struct Case {
    std::string from;
    std::string shown;
  };
  const Case cases[] = {
      {"READY", "READY"},
      {"PAPER\r\nJAM\r\n", "PAPER JAM"},
      {"\tTRAY 2\t\tEMPTY", "TRAY 2 EMPTY"},
      {"\x1b[2J\x1b]0;owned\x07" "CLEAR", "\\x1b[2J\\x1b]0;owned\\x07CLEAR"},
      {std::string("NUL\0AFTER", 9), "NUL\\x00AFTER"},
      {"caf\xc3\xa9 \x9b" "1m", "caf\\xc3\\xa9 \\x9b" "1m"},
      {"DEL\x7f", "DEL\\x7f"},
      {std::string(200, 'A'), std::string(160, 'A') + "..."},
      {std::string(158, 'B') + "\x01", std::string(158, 'B') + "..."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(printhost::PrinterText(c.from), c.shown) << c.from;
}

}  // namespace
}  // namespace printhost_test
