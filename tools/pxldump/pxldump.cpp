// pxldump: prints a job file as a person reads it: each PJL line, each PCL XL
// stream header, and every operator with its attributes and embedded data.
// A malformed stream is listed up to the bad byte, whose offset ends the listing.
//
//   pxldump [--full] [--whitespace] [--check] file
//     --full        print every array element and every embedded byte
//     --whitespace  accept the format's white-space bytes between tokens
//     --check       after the listing, the job check's verdict: whether a
//                   printer accepts the job as the format describes it
// Exit status: 0 listed (and, with --check, the job passed), 1 the job holds
// a malformed stream (or is no job: empty, text that is neither PJL nor a
// stream, PJL lines without a stream, a stream without EndSession) or failed
// the check, 2 usage, read or write error.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pclxl_decoder.h"

namespace {

constexpr std::string_view kUniversalExit = "\x1b%-12345X";

// Reads the whole file at `path` into `bytes` (written); false with errno set.
bool ReadWholeFile(const char* path, std::vector<std::uint8_t>* bytes) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  std::uint8_t buffer[65536];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes->insert(bytes->end(), buffer, buffer + n);
  const bool failed = std::ferror(file) != 0;
  const int readError = errno;
  std::fclose(file);
  errno = readError;
  return !failed;
}

// A line outside the streams is PJL when, past any universal exits, it is
// empty, starts with the PJL prefix or is the short end-of-job line "@EOJO"
// the job check also accepts.
bool IsPjlLine(std::string_view text) {
  while (text.substr(0, kUniversalExit.size()) == kUniversalExit) text.remove_prefix(kUniversalExit.size());
  return text.empty() || text.substr(0, 4) == "@PJL" || text == "@EOJO";
}

// What makes a decodable file no whole job; empty when it is one.
std::string NotAJob(std::size_t size, const pclxl::Job& job) {
  if (size == 0) return "the file is empty";
  for (const pclxl::TextLine& line : job.pjl) {
    if (!IsPjlLine(line.text))
      return "offset " + std::to_string(line.offset) + ": neither a PJL line nor a stream header";
  }
  if (job.streams.empty()) return "the file holds PJL lines and no PCL XL stream";
  for (const pclxl::StreamPart& stream : job.streams) {
    const std::vector<pclxl::Operator>& operators = stream.body.operators;
    if (operators.empty() || pclxl::OperatorName(operators.back().tag) != "EndSession") {
      return "the stream at offset " + std::to_string(stream.header.offset) + " ends unclosed at offset " +
             std::to_string(stream.body.end) + ", without EndSession";
    }
  }
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  bool full = false;
  bool whitespace = false;
  bool check = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--full") == 0) {
      full = true;
    } else if (std::strcmp(argv[i], "--whitespace") == 0) {
      whitespace = true;
    } else if (std::strcmp(argv[i], "--check") == 0) {
      check = true;
    } else if (path == nullptr && argv[i][0] != '-' && argv[i][0] != 0) {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr, "usage: pxldump [--full] [--whitespace] [--check] file\n");
    return 2;
  }
  // A job file is read a piece at a time; what cannot be read at any offset
  // (a pipe, a device) is read whole first.
  std::vector<std::uint8_t> whole;
  std::error_code ignored;
  std::unique_ptr<pclxl::JobBytes> file;
  if (std::filesystem::is_regular_file(path, ignored)) {
    file = std::make_unique<pclxl::JobBytes>(std::string(path));
    if (!file->Problem().empty()) file.reset();
  }
  if (file == nullptr) {
    if (!ReadWholeFile(path, &whole)) {
      std::fprintf(stderr, "pxldump: cannot read %s: %s\n", path, std::strerror(errno));
      return 2;
    }
    file = std::make_unique<pclxl::JobBytes>(whole);
  }
  pclxl::JobBytes& bytes = *file;
  const pclxl::Job job = pclxl::DecodeJob(bytes, whitespace);
  const std::string listing = pclxl::FormatJob(job, full);
  std::fwrite(listing.data(), 1, listing.size(), stdout);
  pclxl::JobCheck verdict;
  if (check) {
    verdict = pclxl::CheckJob(bytes);
    if (verdict.ok) {
      std::printf("job check: passed\n");
    } else {
      std::printf("job check: failed at offset %zu: %s\n", verdict.offset, verdict.error.c_str());
    }
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "pxldump: cannot write the listing of %s: %s\n", path, std::strerror(errno));
    return 2;
  }
  if (!job.ok || !verdict.ok) return 1;
  const std::string problem = NotAJob(bytes.size(), job);
  if (!problem.empty()) {
    std::fprintf(stderr, "pxldump: %s: %s\n", path, problem.c_str());
    return 1;
  }
  return 0;
}
