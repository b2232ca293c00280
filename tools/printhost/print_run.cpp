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
#include <memory>
#include <system_error>

#include "documents.h"
#include "host_failure.h"
#include "interrupt_cleanup.h"
#include "output_file.h"
#include "pclxl_decoder.h"
#include "printer_setup.h"

namespace printhost {
namespace {

namespace fs = std::filesystem;

std::string LastErrorText(const char* call) {
  return std::string(call) + " failed (last error " + std::to_string(GetLastError()) + ")";
}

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
int SheetsOf(pclxl::JobBytes& bytes) {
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
  return (duplex ? (sides + 1) / 2 : sides) * copies;
}

}  // namespace

std::string SummaryLine(const PrintSummary& s) {
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.2f", s.seconds);
  std::string line = "printed " + s.document + ": " + std::to_string(s.pages) + (s.pages == 1 ? " page" : " pages") +
                     " on " + std::to_string(s.sheets) + (s.sheets == 1 ? " sheet" : " sheets") + ", " +
                     std::to_string(s.bytes) + " bytes in " + seconds + " s into " + s.output + " (" + s.path + ")";
  for (const std::string& note : s.notes) line += "; " + note;
  return line;
}

std::string RunListOptions(const HostPlace& place) {
  InstalledPrinter printer(place.libraryFolder, fs::current_path().string());
  return ListOptions(printer.choices());
}

PrintSummary RunPrint(const CommandLine& line, const HostPlace& place) {
  const auto start = std::chrono::steady_clock::now();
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
  std::vector<BYTE> devmode = printer.ConvertedDevMode(options, orientation);

  PrinterDc dc(
      CreateDCW(nullptr, printer.name(), nullptr, reinterpret_cast<const DEVMODEW*>(devmode.data())));
  if (dc.get() == nullptr) FailPrint("the driver refused the job: " + LastErrorText("CreateDCW"));
  document->Layout(dc.get());
  const int pages = document->PageCount();

  WString docName = Wide(!options.documentName.empty() ? options.documentName
                         : line.document.empty()       ? std::string("Sample")
                                                       : fs::path(line.document).filename().string());
  // The spooler keeps at most kMaxDocumentName characters of a name; a longer
  // one is cut there (never inside a surrogate pair) and the summary says so.
  bool nameCut = false;
  if (docName.size() > kMaxDocumentName) {
    std::size_t keep = kMaxDocumentName;
    if (docName[keep - 1] >= 0xD800 && docName[keep - 1] <= 0xDBFF) --keep;
    docName.resize(keep);
    nameCut = true;
  }
  const WString outputName = TEXT("O:\\") + Wide(partial.path().filename().string());
  DOCINFOW info{};
  info.cbSize = sizeof info;
  info.lpszDocName = docName.c_str();
  info.lpszOutput = outputName.c_str();
  if (StartDocW(dc.get(), &info) <= 0) FailPrint("the driver refused the job: " + LastErrorText("StartDocW"));
  dc.DocumentOpen(true);
  // Pages without an orientation of their own take the document's.
  const SHORT base = orientation != 0 ? orientation : static_cast<SHORT>(DMORIENT_PORTRAIT);
  SHORT current = base;
  for (int page = 0; page < pages; ++page) {
    // A page in another orientation gets the device mode changed between
    // pages, as an application does with ResetDC.
    const SHORT wanted = document->PageOrientation(page) != 0 ? document->PageOrientation(page) : base;
    if (wanted != current) {
      devmode = printer.ConvertedDevMode(options, wanted);
      if (ResetDCW(dc.get(), reinterpret_cast<const DEVMODEW*>(devmode.data())) == nullptr)
        FailPrint("the driver refused the job: " + LastErrorText("ResetDCW") + " before page " +
                  std::to_string(page + 1));
      current = wanted;
    }
    SetLastError(ERROR_SUCCESS);
    if (StartPage(dc.get()) <= 0)
      FailPrint("the driver refused the job: " + LastErrorText("StartPage") + " on page " +
                std::to_string(page + 1));
    document->DrawPage(dc.get(), page);
    if (EndPage(dc.get()) <= 0)
      FailPrint("the driver refused the job: " + LastErrorText("EndPage") + " on page " +
                std::to_string(page + 1));
    if (place.progress) place.progress(page + 1, pages);
  }
  if (EndDoc(dc.get()) <= 0) FailPrint("the driver refused the job: " + LastErrorText("EndDoc"));
  dc.DocumentOpen(false);

  // Every job is checked before it is put in place, read from its file a
  // piece at a time: a job of any size takes the same memory.
  pclxl::JobBytes bytes(partial.path().string());
  if (!bytes.Problem().empty() || bytes.size() == 0) FailPrint("the driver wrote no job");
  const pclxl::JobCheck check = pclxl::CheckJob(bytes);
  if (!check.ok)
    FailPrint("the job failed the job check at offset " + std::to_string(check.offset) + ": " + check.error);
  const int sheets = SheetsOf(bytes);
  if (const std::string problem = tooloutput::PlaceOutput(partial.path(), target); !problem.empty())
    FailPrint(line.output + ": " + problem);
  partial.Keep();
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
