// Printing one document like a Windows application: CreateDCW with the
// application's device mode, StartDocW with the output file, a page at a time,
// EndDoc; then the job check before the job file is renamed into place.
#include "print_run.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <system_error>

#include "documents.h"
#include "host_failure.h"
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "pclxl_decoder.h"
#include "printer_inquiry.h"
#include "printer_setup.h"
#include "printer_snmp.h"
#include "printer_text.h"

#include <platform/testing.h>

namespace printhost {
namespace {

namespace fs = std::filesystem;

// How long the printer may take to take a connection, and again to answer.
constexpr DWORD kInquiryWaitMs = 5000;
constexpr std::uint16_t kSnmpPort = 161;
// The port monitor fails a job the printer stops taking within its write
// time-out, however large the job; a slow printer that keeps taking data
// prints, however long that takes. The host's own limit is only the last
// resort against a spooler or monitor that never ends the job: ten minutes
// of the layer's clock in which nothing moves (no byte handed to the
// printer's connection, none acknowledged by the printer's system).
constexpr DWORD kJobStillMs = 600000;
// How long an aborted job's port may take to say how much the printer's
// system had acknowledged, and the monitors to be done with it.
constexpr DWORD kAbortWordsMs = 3000;
constexpr DWORD kAbortedJobEndMs = 10000;
// How long the printer's SNMP agent may take to answer, and how often it is
// asked while a job prints.
constexpr int kSnmpWaitMs = 500;
constexpr auto kStatusPollInterval = std::chrono::milliseconds(250);
// How often the spooler's job is looked at while it prints.
constexpr DWORD kJobPollMs = 2;

// The temporary job file: removed on every path unless it was renamed.
class PartialJob {
 public:
  explicit PartialJob(fs::path path) : path_(std::move(path)) { SetPartialJobForCleanup(path_); }
  ~PartialJob() {
    SetPartialJobForCleanup(fs::path());
    if (!path_.empty()) {
      std::error_code ignored;
      fs::remove(path_, ignored);
    }
  }
  const fs::path& path() const { return path_; }
  void Keep() { path_.clear(); }

 private:
  fs::path path_;
};

// The printer DC, with its document aborted and the DC deleted on a failure.
class PrinterDc {
 public:
  explicit PrinterDc(HDC dc) : dc_(dc) {}
  ~PrinterDc() {
    if (docOpen_) AbortDoc(dc_);
    if (dc_ != nullptr) DeleteDC(dc_);
  }
  HDC get() const { return dc_; }
  void DocumentOpen(bool open) { docOpen_ = open; }

 private:
  HDC dc_;
  bool docOpen_ = false;
};

// Sheets of the checked job: its pages less the back sides (two sides a
// sheet when its PJL header turns duplex on), times the copies it asks for.
// The operators are looked at as they are decoded, none kept.
int SheetsOf(pclxl::JobBytes& bytes, int* impressions = nullptr) {
  int sides = 0;
  const pclxl::Job job = pclxl::DecodeJobEach(bytes, [&sides](std::size_t, const pclxl::Operator& op) {
    if (op.name != "BeginPage") return true;
    const pclxl::Attribute* side = op.Find("DuplexPageSide");
    if (side == nullptr || side->value.IsReal() || side->value.Integer() != 1) ++sides;
    return true;
  });
  int copies = 1;
  bool duplex = false;
  for (const pclxl::TextLine& line : job.pjl) {
    // Uncollated (COPIES) and collated (QTY) copies print as many sheets.
    for (const std::string key : {"@PJL SET COPIES=", "@PJL SET QTY="})
      if (line.text.rfind(key, 0) == 0) copies = std::max(1, std::atoi(line.text.c_str() + key.size()));
    if (line.text == "@PJL SET DUPLEX=ON") duplex = true;
  }
  if (impressions != nullptr) *impressions = sides * copies;
  return (duplex ? (sides + 1) / 2 : sides) * copies;
}

// What the printer's page count says of the job: its life count after the
// job less the count before. A count below the job's own impressions is a
// warning (the printer lost pages, or counts otherwise); a count above them
// holds other jobs' pages and is left out. `warning` is set for the first.
std::string PagesCounted(const PrinterSnmpStatus& before, const PrinterSnmpStatus& after, int impressions,
                         std::string* warning) {
  if (!before.answered) return "printer status unknown (it does not answer SNMP), no page count";
  if (!before.lifePages) return "no page count from the printer";
  if (!after.lifePages || *after.lifePages < *before.lifePages) return "no page count from the printer after the job";
  const std::uint64_t pages = *after.lifePages - *before.lifePages;
  const auto own = static_cast<std::uint64_t>(std::max(impressions, 0));
  if (pages > own) return "no page count for the job (the printer also printed other jobs meanwhile)";
  if (pages < own)
    *warning = "the printer counted " + std::to_string(pages) + " of the job's " + std::to_string(own) + " pages";
  return "the printer counted " + std::to_string(pages) + (pages == 1 ? " page" : " pages");
}

// The document's name as the spooler keeps it: at most kMaxDocumentName
// characters (never cut inside a surrogate pair); `cut` says whether it was.
WString DocumentName(const CommandLine& line, const JobOptions& options, bool* cut) {
  WString docName = Wide(!options.documentName.empty() ? options.documentName
                         : line.document.empty()       ? std::string("Sample")
                                                       : fs::path(line.document).filename().string());
  *cut = false;
  if (docName.size() > kMaxDocumentName) {
    std::size_t keep = kMaxDocumentName;
    if (docName[keep - 1] >= 0xD800 && docName[keep - 1] <= 0xDBFF) --keep;
    docName.resize(keep);
    *cut = true;
  }
  return docName;
}

// Draws the document as one job on the printer, like an application: a
// printer DC with the job's device mode, StartDocW (into `output`, or the
// printer's port when it is null), the pages, EndDoc. The pages drawn; the
// job's id in `jobId` when asked. `shownOutput` is the output's name as the
// user gave it: an EndDoc that fails on a file error names it.
int PrintDocument(InstalledPrinter& printer, const JobOptions& options, Document& document, SHORT orientation,
                  const WString& docName, const WCHAR* output, const HostPlace& place, DWORD* jobId = nullptr,
                  const std::string& shownOutput = std::string()) {
  std::vector<BYTE> devmode = printer.ConvertedDevMode(options, orientation);
  // Each step starts from no error, so that one the driver leaves unset
  // reads as none.
  SetLastError(ERROR_SUCCESS);
  PrinterDc dc(
      CreateDCW(nullptr, printer.name(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data())));
  if (dc.get() == nullptr) FailDriverStep("open the printer for the job", "CreateDCW");
  document.Layout(dc.get());
  const int pages = document.PageCount();

  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName.c_str();
  info.lpszOutput = output;
  SetLastError(ERROR_SUCCESS);
  const int job = StartDocW(dc.get(), &info);
  if (job <= 0) FailDriverStep("start the job", "StartDocW");
  if (jobId != nullptr) *jobId = static_cast<DWORD>(job);
  dc.DocumentOpen(true);
  // Pages without an orientation of their own take the document's.
  const SHORT base = orientation != 0 ? orientation : static_cast<SHORT>(DMORIENT_PORTRAIT);
  SHORT current = base;
  for (int page = 0; page < pages; ++page) {
    // A page in another orientation gets the device mode changed between
    // pages, as an application does with ResetDC.
    const SHORT wanted = document.PageOrientation(page) != 0 ? document.PageOrientation(page) : base;
    if (wanted != current) {
      devmode = printer.ConvertedDevMode(options, wanted);
      SetLastError(ERROR_SUCCESS);
      if (ResetDCW(dc.get(), reinterpret_cast<const DEVMODEW*>(devmode.data())) == nullptr)
        FailDriverStep("change the orientation for page " + std::to_string(page + 1), "ResetDCW");
      current = wanted;
    }
    SetLastError(ERROR_SUCCESS);
    if (StartPage(dc.get()) <= 0) FailDriverStep("start page " + std::to_string(page + 1), "StartPage");
    document.DrawPage(dc.get(), page);
    SetLastError(ERROR_SUCCESS);
    if (EndPage(dc.get()) <= 0) FailDriverStep("finish page " + std::to_string(page + 1), "EndPage");
    if (place.progress) place.progress(page + 1, pages);
  }
  SetLastError(ERROR_SUCCESS);
  if (EndDoc(dc.get()) <= 0) {
    // EndDoc is where the spooler writes the job into its file.
    const DWORD error = GetLastError();
    if (const char* words = FileErrorWords(error); words != nullptr && !shownOutput.empty())
      FailPrint(shownOutput + ": cannot be written (" + words + "; EndDoc failed, last error " +
                std::to_string(error) + ")");
    FailDriverStep("finish the job", "EndDoc");
  }
  dc.DocumentOpen(false);

  return pages;
}

// The spool file of a job, as the spooler names it in its folder.
std::string SpoolFileOf(DWORD jobId) {
  char name[64];
  std::snprintf(name, sizeof name, "C:\\Windows\\System32\\spool\\PRINTERS\\%05u.SPL", static_cast<unsigned>(jobId));
  const WString wide = Wide(name);
  return platform::testing::LinuxPathOf(wide.c_str());
}

// A job held in the spooler until it passed the job check: released to the
// printer's port, or deleted (never sent) when the print fails first.
class HeldJob {
 public:
  explicit HeldJob(const WString& port) : port_(port) { platform::testing::HoldPort(port_, true); }
  ~HeldJob() {
    if (job_ != 0 && !released_) {
      HANDLE h = nullptr;
      if (OpenPrinterW(const_cast<LPWSTR>(printerName_.c_str()), &h, nullptr)) {
        SetJobW(h, job_, 0, nullptr, JOB_CONTROL_DELETE);
        ClosePrinter(h);
      }
    }
    platform::testing::HoldPort(port_, false);
  }
  void Name(const WString& printer, DWORD job) {
    printerName_ = printer;
    job_ = job;
  }
  void Release() {
    released_ = true;
    platform::testing::HoldPort(port_, false);
  }

 private:
  WString port_;
  WString printerName_;
  DWORD job_ = 0;
  bool released_ = false;
};

// The job's status text ("" when none or the job is gone).
std::string JobStatusText(HANDLE printer, DWORD jobId) {
  DWORD needed = 0;
  GetJobW(printer, jobId, 1, nullptr, 0, &needed);
  if (needed == 0) return std::string();
  std::vector<BYTE> info(needed);
  if (!GetJobW(printer, jobId, 1, info.data(), needed, &needed)) return std::string();
  const auto* job = reinterpret_cast<const JOB_INFO_1W*>(info.data());
  return job->pStatus != nullptr ? Narrow(WString(job->pStatus)) : std::string();
}

// Aborts a job on its way to the printer: its port resets the connection
// now, so what is still queued never reaches the printer, and the job fails
// through the monitors at once (a job deleted through the spooler would
// reach the port only once the language monitor had waited for the
// printer's word on it). Answers the port's words on how much the printer's
// system had acknowledged ("" when none came).
std::string AbortJob(const WString& printerName, const WString& portName, DWORD jobId) {
  std::string words = platform::testing::AbortTcpPortDocument(portName, kAbortWordsMs);
  HANDLE h = nullptr;
  if (words.empty() && OpenPrinterW(const_cast<LPWSTR>(printerName.c_str()), &h, nullptr)) {
    words = JobStatusText(h, jobId);
    ClosePrinter(h);
  }
  return PrinterText(words);
}

// Waits until the spooler is done with the job: printed, or in error with
// the port's words as its status text. While it prints, `stopped` is asked
// now and then what stopped the printer (empty: nothing); a stop deletes the
// job and fails the print with the printer's words. A job in which nothing
// moves for kJobStillMs is aborted.
JOB_INFO_1W WaitForJob(const InstalledPrinter& printer, DWORD jobId, const std::string& uri,
                       const std::function<std::string()>& stopped, std::string* statusText) {
  const auto start = std::chrono::steady_clock::now();
  platform::testing::TcpPortDocument seen = platform::testing::TcpPortDocumentState(printer.port());
  DWORD lastMove = GetTickCount();
  HANDLE h = nullptr;
  if (!OpenPrinterW(const_cast<LPWSTR>(printer.name()), &h, nullptr))
    FailPrint("cannot open the printer to follow the job (last error " + std::to_string(GetLastError()) + ")");
  JOB_INFO_1W done{};
  auto nextLook = start + kStatusPollInterval;
  for (;;) {
    // The port may name a failure in the job's status text between the size
    // query and the read: then the size is asked again.
    DWORD needed = 0;
    std::vector<BYTE> info;
    BOOL read = FALSE;
    for (int attempt = 0; attempt < 4 && !read; ++attempt) {
      GetJobW(h, jobId, 1, nullptr, 0, &needed);
      info.assign(needed, 0);
      read = needed != 0 && GetJobW(h, jobId, 1, info.data(), needed, &needed);
      if (!read && GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
    }
    if (!read) {
      ClosePrinter(h);
      FailPrint("the spooler lost the job (last error " + std::to_string(GetLastError()) + ")");
    }
    const auto* job = reinterpret_cast<const JOB_INFO_1W*>(info.data());
    if (job->Status & (JOB_STATUS_PRINTED | JOB_STATUS_ERROR)) {
      done = *job;
      if (job->pStatus != nullptr) *statusText = Narrow(WString(job->pStatus));
      break;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= nextLook) {
      nextLook = now + kStatusPollInterval;
      if (const std::string words = stopped(); !words.empty()) {
        ClosePrinter(h);
        const std::string aborted = AbortJob(WString(printer.name()), printer.port(), jobId);
        // The monitors finish with the failed job before the process ends.
        platform::testing::AwaitDespooled(kAbortedJobEndMs);
        FailPrint(uri + ": the printer stopped the job: " + words + (aborted.empty() ? "" : "; " + aborted));
      }
    }
    const platform::testing::TcpPortDocument port = platform::testing::TcpPortDocumentState(printer.port());
    if (port.sent != seen.sent || port.acknowledged != seen.acknowledged) {
      seen = port;
      lastMove = GetTickCount();
    } else if (GetTickCount() - lastMove >= kJobStillMs) {
      ClosePrinter(h);
      const std::string aborted = AbortJob(WString(printer.name()), printer.port(), jobId);
      platform::testing::AwaitDespooled(kAbortedJobEndMs);
      FailPrint(uri + ": the job did not move for " + std::to_string(kJobStillMs / 1000) +
                " s (no byte went to the printer, none was acknowledged): " +
                (aborted.empty() ? std::string("the job was aborted") : aborted));
    }
    Sleep(kJobPollMs);
  }
  ClosePrinter(h);
  return done;
}

// What the printer said, for the summary: its identifier (without the status
// record it carries) and its status.
std::string PrinterSaid(const PrinterAnswer& answer) {
  std::string id = answer.deviceId;
  for (std::size_t at = id.find("STS:"); at != std::string::npos; at = id.find("STS:")) {
    const std::size_t end = id.find(';', at);
    id.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  std::string text =
      "the printer: identifier " + (id.empty() ? std::string("none") : "\"" + PrinterText(id) + "\"");
  text += answer.statusCode != 0
              ? ", status " + std::to_string(answer.statusCode) + " " + PrinterText(answer.display)
              : std::string(", no status");
  return text;
}

// What stopped the printer, in its words; empty when it runs.
std::string StopWords(const PrinterSnmpStatus& status) {
  if (!status.down) return std::string();
  const std::string panel = PrinterText(status.panel);
  return panel.empty() ? std::string("the printer is down") : panel;
}

// Prints to a network printer: the printer is asked who and how it is, the
// document drawn as a job on its Standard TCP/IP port, the job checked while
// the spooler holds it, then sent through the language monitor and the port
// monitor, and followed until the spooler is done with it.
PrintSummary RunNetworkPrint(const CommandLine& line, const HostPlace& place,
                             std::chrono::steady_clock::time_point start) {
  std::string problem;
  const std::optional<NetworkPrinter> network = ParsePrinterUri(line.printer, &problem);
  if (!network) FailUsage("--printer " + line.printer + ": " + problem);
  std::unique_ptr<Document> document =
      line.document.empty() ? MakeSampleDocument() : OpenDocumentFile(line.document);
  // The printer is asked who and how it is while the package is installed:
  // neither waits for the other. A failed installation waits for the answer
  // (bounded by the inquiry's own limits) before it ends the print.
  std::future<PrinterAnswer> asked =
      std::async(std::launch::async, [&network] { return AskPrinter(*network, kInquiryWaitMs); });
  InstalledPrinter printer(place.libraryFolder, fs::temp_directory_path().string(), &*network);
  // The language monitor reads a network printer's identifier and status by
  // SNMP. The printer is taken to answer it on the UDP port of the number
  // its raw port has (as the simulator does: a port below 1024 needs root).
  platform::testing::RemapPort(kSnmpPort, network->port);
  const JobOptions options = ResolveOptions(line.options, printer.choices());
  const SHORT orientation = options.orientation ? *options.orientation : document->PreferredOrientation();

  const PrinterAnswer before = asked.get();
  if (!before.connected)
    FailPrint(network->Uri() + ": cannot connect: " + before.errorWords + " (" + std::to_string(before.error) + ")");
  if (before.statusCode != 0 && !before.online)
    FailPrint(network->Uri() + ": the printer is not ready: " + PrinterText(before.display) + " (status " +
              std::to_string(before.statusCode) + ")");

  // The life page count before the job, for the pages the printer counts for it.
  const PrinterSnmpStatus snmpBefore = ReadPrinterSnmp(network->host, network->port, kSnmpWaitMs);

  HeldJob held(printer.port());
  DWORD jobId = 0;
  bool nameCut = false;
  const int pages = PrintDocument(printer, options, *document, orientation, DocumentName(line, options, &nameCut),
                                  nullptr, place, &jobId);
  held.Name(printer.name(), jobId);
  // Only a job that passes the job check goes to the printer.
  pclxl::JobBytes bytes(SpoolFileOf(jobId));
  if (!bytes.Problem().empty() || bytes.size() == 0) FailPrint("the driver wrote no job");
  const pclxl::JobCheck check = pclxl::CheckJob(bytes);
  if (!check.ok)
    FailPrint("the job failed the job check at offset " + std::to_string(check.offset) + ": " + check.error);
  // An interruption from here on aborts the job on the wire: once released,
  // the job may reach the printer while the sheets are still being counted.
  const WString printerName = printer.name();
  const WString portName = printer.port();
  const std::string delivery = "to " + network->Uri();
  SetJobAbortForCleanup([printerName, portName, jobId, delivery] {
    // A job whose connection ended in order is the printer's: nothing to
    // abort. The port's end is looked at again after the abort, which waits
    // for a printer closing the finished job to be seen first.
    const auto delivered = [&portName, jobId] {
      const platform::testing::TcpPortDocument port = platform::testing::TcpPortDocumentState(portName);
      return port.jobId == jobId && port.delivered;
    };
    JobAtInterruption found;
    found.delivered = delivered();
    const std::string words = found.delivered ? std::string() : AbortJob(printerName, portName, jobId);
    found.delivered = found.delivered || delivered();
    found.words = found.delivered ? delivery : words.empty() ? std::string("the job was aborted") : words;
    return found;
  });
  struct AbortRegistration {
    ~AbortRegistration() { SetJobAbortForCleanup(nullptr); }
  } registration;

  held.Release();
  // The sheets are counted while the checked job goes to the printer: the
  // spool file stays readable through the open job bytes after the spooler
  // is done with it.
  int impressions = 0;
  const int sheets = SheetsOf(bytes, &impressions);
  const std::uint64_t size = bytes.size();

  std::string portWords;
  const auto stopped = [&network, answers = snmpBefore.answered]() -> std::string {
    return answers ? StopWords(ReadPrinterSnmp(network->host, network->port, kSnmpWaitMs)) : std::string();
  };
  const JOB_INFO_1W job = WaitForJob(printer, jobId, network->Uri(), stopped, &portWords);
  // The port monitor names what went wrong on the connection in the job's
  // status text, also when the spooler counted the job as sent.
  if ((job.Status & JOB_STATUS_ERROR) || !portWords.empty()) {
    const platform::testing::TcpPortDocument failed = platform::testing::TcpPortDocumentState(portName);
    const bool reached = failed.jobId == jobId && failed.brokenAfterJob;
    FailPrint(network->Uri() +
              (reached ? ": the job reached the printer, which then broke the connection: "
                       : ": the job did not reach the printer whole: ") +
              (portWords.empty() ? std::string("the port failed") : portWords));
  }
  // The printer has the job: an interruption from now on does not deny it.
  DeliverJob([] { return true; }, delivery);
  const platform::testing::TcpPortDocument ended = platform::testing::TcpPortDocumentState(portName);
  const std::string portNote = ended.jobId == jobId ? ended.note : std::string();
  // A printer that stopped after it took the whole job has not printed it.
  const PrinterSnmpStatus snmpAfter =
      snmpBefore.answered ? ReadPrinterSnmp(network->host, network->port, kSnmpWaitMs) : PrinterSnmpStatus{};
  if (const std::string words = StopWords(snmpAfter); !words.empty())
    FailPrint(network->Uri() + ": the printer stopped the job: " + words);
  std::string pageWarning;
  const std::string pagesCounted = PagesCounted(snmpBefore, snmpAfter, impressions, &pageWarning);

  PrintSummary summary;
  summary.document = document->Kind();
  summary.pages = pages;
  summary.sheets = sheets;
  summary.bytes = size;
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  summary.output = network->Uri();
  summary.toPrinter = true;
  summary.path = printer.Road() + " -> " + network->Uri();
  summary.notes.push_back(PrinterSaid(before));
  if (!portNote.empty()) summary.notes.push_back(portNote);
  summary.notes.push_back(pagesCounted);
  if (!document->Note().empty()) summary.notes.push_back(document->Note());
  summary.warning = document->Warning();
  if (!pageWarning.empty()) summary.warning += (summary.warning.empty() ? "" : "; ") + pageWarning;
  if (nameCut) summary.notes.push_back("document name cut to " + std::to_string(kMaxDocumentName) + " characters");
  return summary;
}

}  // namespace

std::string SummaryLine(const PrintSummary& s) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", s.seconds);
  std::string line = "printed " + s.document + ": " + std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages") +
                     " on " + std::to_string(s.sheets) + (s.sheets == 1 ? " sheet" : " sheets") + ", " +
                     std::to_string(s.bytes) + " bytes in " + seconds + " s " + (s.toPrinter ? "to " : "into ") + s.output + " (" + s.path + ")";
  for (const std::string& note : s.notes) line += "; " + note;
  return line;
}

std::string RunListOptions(const HostPlace& place) {
  InstalledPrinter printer(place.libraryFolder, fs::current_path().string());
  return ListOptions(printer.choices());
}

PrintSummary RunPrint(const CommandLine& line, const HostPlace& place) {
  const auto start = std::chrono::steady_clock::now();
  if (!line.printer.empty()) return RunNetworkPrint(line, place, start);
  // Where the job goes is settled before anything is read or drawn: never
  // onto the document itself (under any name), only into a folder that is
  // there and writable; a device or FIFO is written in place.
  const std::vector<std::string> inputs = {line.document};
  tooloutput::OutputTarget target;
  if (const std::string problem = tooloutput::ExamineOutput(line.output, inputs, &target); !problem.empty()) {
    if (problem.rfind("is the input", 0) == 0) FailUsage("--output " + line.output + " " + problem);
    FailPrint(line.output + ": " + problem);
  }
  tooloutput::OutputTarget listingTarget;
  if (line.dump) {
    const std::string listing = target.path.string() + ".txt";
    if (const std::string problem = tooloutput::ExamineOutput(listing, inputs, &listingTarget); !problem.empty()) {
      if (problem.rfind("is the input", 0) == 0) FailUsage("--dump would write " + listing + ", which " + problem);
      FailPrint(listing + ": " + problem);
    }
  }
  std::unique_ptr<Document> document =
      line.document.empty() ? MakeSampleDocument() : OpenDocumentFile(line.document);

  // The job is written beside its final place, or in the temporary folder
  // when it goes to a device or FIFO.
  const fs::path folder =
      target.kind == tooloutput::OutputKind::kInPlace ? fs::temp_directory_path() : target.path.parent_path();
  PartialJob partial(folder / ("." + target.path.filename().string() + ".partial-" + std::to_string(getpid())));

  InstalledPrinter printer(place.libraryFolder, folder.string());
  const JobOptions options = ResolveOptions(line.options, printer.choices());
  // The user's orientation wins over the one the document asks for.
  const SHORT orientation = options.orientation ? *options.orientation : document->PreferredOrientation();

  const WString outputName = TEXT("O:\\") + Wide(partial.path().filename().string());
  bool nameCut = false;
  // The spooler writes the job into the temporary file, which for a device
  // or FIFO lies in the temporary folder.
  const std::string shownOutput =
      target.kind == tooloutput::OutputKind::kInPlace ? partial.path().string() : line.output;
  const int pages = PrintDocument(printer, options, *document, orientation,
                                  DocumentName(line, options, &nameCut), outputName.c_str(), place, nullptr,
                                  shownOutput);

  // Every job is checked before it is put in place, read from its file a
  // piece at a time: a job of any size takes the same memory.
  pclxl::JobBytes bytes(partial.path().string());
  if (!bytes.Problem().empty() || bytes.size() == 0) FailPrint("the driver wrote no job");
  const pclxl::JobCheck check = pclxl::CheckJob(bytes);
  if (!check.ok)
    FailPrint("the job failed the job check at offset " + std::to_string(check.offset) + ": " + check.error);
  const int sheets = SheetsOf(bytes);
  // Once the job is in place, an interruption does not deny it.
  std::string problem;
  DeliverJob(
      [&] {
        problem = tooloutput::PlaceOutput(partial.path(), target);
        if (problem.empty()) partial.Keep();
        return problem.empty();
      },
      "in place as " + line.output);
  if (!problem.empty()) FailPrint(line.output + ": " + problem);
  if (line.dump) {
    const std::string listing = pclxl::FormatJob(pclxl::DecodeJob(bytes));
    if (const std::string problem = tooloutput::WriteOutput(listingTarget, listing); !problem.empty())
      FailPrint(listingTarget.path.string() + ": the listing " + problem + " (the job is in place)");
  }

  PrintSummary summary;
  summary.document = document->Kind();
  summary.pages = pages;
  summary.sheets = sheets;
  summary.bytes = bytes.size();
  summary.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  summary.output = line.output;
  summary.path = printer.Road();
  if (!document->Note().empty()) summary.notes.push_back(document->Note());
  summary.warning = document->Warning();
  if (nameCut) summary.notes.push_back("document name cut to " + std::to_string(kMaxDocumentName) + " characters");
  return summary;
}

}  // namespace printhost
