// One run of the print host: the document printed on the installed printer
// through a printer device context, the job checked and put in place, and
// the summary of what happened.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host_options.h"

namespace printhost {

struct PrintSummary {
  std::string document;  // what was printed ("sample", "text", ...)
  int pages = 0;         // pages the document drew
  int sheets = 0;        // sheets the printer will use
  std::uint64_t bytes = 0;
  double seconds = 0;
  std::string output;  // the job file's path, or the printer's URI
  bool toPrinter = false;
  std::string path;    // the road the job took
  std::vector<std::string> notes;  // what the user should know ("document name cut ...")
  std::string warning;             // a line for standard error, or ""
};

// The longest document name the spooler keeps, in UTF-16 units.
inline constexpr std::size_t kMaxDocumentName = 32767;

// The line the host prints at the end.
std::string SummaryLine(const PrintSummary& summary);

// Where the host's libraries and data files are.
struct HostPlace {
  std::string libraryFolder;
  // Called after every page with (page done, pages); may be empty.
  std::function<void(int, int)> progress;
};

// Prints as the command line asks; a failure throws HostFailure and leaves no
// job file behind.
PrintSummary RunPrint(const CommandLine& line, const HostPlace& place);

// The option listing of --list-options.
std::string RunListOptions(const HostPlace& place);

}  // namespace printhost
