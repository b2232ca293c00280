// dddc: compiles a model database source into the binary main file and, when
// the source names one, its companion beside it.
//
//   dddc [--level N] -o <output.DDD> <source>
//
// Exit status: 0 compiled, 1 the source or the output is in error, 2 usage.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "output_file.h"
#include "source.h"
#include "writer.h"

namespace fs = std::filesystem;

namespace {

int Usage(const char* problem) {
  if (problem != nullptr) std::fprintf(stderr, "dddc: %s\n", problem);
  std::fprintf(stderr, "usage: dddc [--level N] -o <output.DDD> <source>\n");
  return 2;
}

int OutputError(const fs::path& path, const std::string& problem) {
  std::fprintf(stderr, "%s: error: %s\n", path.string().c_str(), problem.c_str());
  return 1;
}

// A format level: decimal digits only, 1 to 4294967295.
bool ParseLevel(const char* text, std::uint32_t* level) {
  if (*text == 0) return false;
  std::uint64_t value = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (*c < '0' || *c > '9') return false;
    value = value * 10 + static_cast<std::uint64_t>(*c - '0');
    if (value > 0xFFFFFFFFull) return false;
  }
  if (value == 0) return false;
  *level = static_cast<std::uint32_t>(value);
  return true;
}

// File names that one folder on Windows cannot tell apart.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// One file written under a temporary name beside its final one.
struct Staged {
  fs::path final;
  fs::path temporary;
};

// Writes bytes to a new temporary file in the folder of `target` (read).
// Fills `staged` (written) and answers an empty text, or the problem.
// A device or FIFO is staged in the temporary folder, never beside it.
std::string Stage(const tooloutput::OutputTarget& output, const dddc::Bytes& bytes, Staged* staged) {
  const fs::path& target = output.path;
  const fs::path folder = output.kind == tooloutput::OutputKind::kInPlace ? fs::temp_directory_path()
                          : target.has_parent_path()                      ? target.parent_path()
                                                                          : fs::path(".");
  std::string pattern = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) return std::string("cannot be created: ") + std::strerror(errno);
  staged->final = target;
  staged->temporary = name.data();
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const std::string problem = std::string("cannot be written: ") + std::strerror(n < 0 ? errno : ENOSPC);
      close(fd);
      return problem;
    }
    done += static_cast<std::size_t>(n);
  }
  if (fchmod(fd, 0644) != 0) {
    const std::string problem = std::string("cannot be written: ") + std::strerror(errno);
    close(fd);
    return problem;
  }
  if (close(fd) != 0) return std::string("cannot be written: ") + std::strerror(errno);
  return std::string();
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::string input;
  bool levelGiven = false;
  std::uint32_t levelOverride = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "-o") {
      if (i + 1 >= argc || !output.empty()) return Usage("-o names one output");
      output = argv[++i];
      if (output.empty()) return Usage("-o names one output");
    } else if (arg == "--level") {
      if (i + 1 >= argc || !ParseLevel(argv[++i], &levelOverride))
        return Usage("--level takes a decimal format level from 1 to 4294967295");
      levelGiven = true;
    } else if (!arg.empty() && arg[0] == '-') {
      return Usage(("unknown option " + arg).c_str());
    } else if (input.empty() && !arg.empty()) {
      input = arg;
    } else {
      return Usage("one source file is compiled at a time");
    }
  }
  if (input.empty() || output.empty()) return Usage(nullptr);

  // The output may never be the source, nor replace a folder.
  // A device or FIFO is written in place, never replaced or removed.
  const fs::path out(output);
  std::error_code ec;
  tooloutput::OutputTarget mainTarget;
  if (tooloutput::SameFile(out, input))
    return OutputError(out, "the output would overwrite the source " + input);
  if (const std::string problem = tooloutput::ExamineOutput(output, {}, &mainTarget); !problem.empty())
    return OutputError(out, problem);
  // A failed compile leaves no stale output behind.
  if (mainTarget.kind == tooloutput::OutputKind::kRegular) tooloutput::RemoveRegularFile(mainTarget.path);

  dddc::Source source;
  dddc::SourceError error;
  dddc::Output result;
  bool ok = dddc::ParseSource(input, &source, &error);
  const std::uint32_t level = levelGiven ? levelOverride : source.level;
  if (ok) ok = dddc::Compile(source, level, &result, &error);
  if (!ok) {
    std::fprintf(stderr, "%s:%d: error: %s\n", error.where.file.c_str(), error.where.line,
                 error.message.c_str());
    return 1;
  }
  // A companion name with folder parts stays in the header alone (only a
  // source that keeps inconsistencies gets this far with one).
  const bool writeCompanion = !source.companion.empty() && dddc::IsPlainFileName(source.companion);
  const fs::path companion = out.parent_path() / source.companion;
  if (writeCompanion) {
    const std::string where = input + ":" + std::to_string(source.companionWhere.line) + ": error: ";
    if (SameNameIgnoringCase(source.companion, out.filename().string())) {
      std::fprintf(stderr, "%sthe companion \"%s\" has the output's own name\n", where.c_str(),
                   source.companion.c_str());
      return 1;
    }
    if (tooloutput::SameFile(companion, input)) {
      std::fprintf(stderr, "%sthe companion %s would overwrite the source\n", where.c_str(),
                   companion.string().c_str());
      return 1;
    }
  }
  tooloutput::OutputTarget sideTarget;
  if (writeCompanion) {
    if (const std::string problem = tooloutput::ExamineOutput(companion.string(), {}, &sideTarget);
        !problem.empty())
      return OutputError(companion, problem);
  }

  // Both files complete under temporary names before either takes its own.
  Staged main;
  Staged side;
  std::string problem = Stage(mainTarget, result.main, &main);
  fs::path failed = out;
  if (problem.empty() && writeCompanion) {
    problem = Stage(sideTarget, result.companion, &side);
    failed = companion;
  }
  if (problem.empty() && writeCompanion) {
    problem = tooloutput::PlaceOutput(side.temporary, sideTarget);
    side.temporary.clear();
  }
  if (problem.empty()) {
    failed = out;
    problem = tooloutput::PlaceOutput(main.temporary, mainTarget);
    main.temporary.clear();
    // No companion without its main file.
    if (!problem.empty() && writeCompanion && sideTarget.kind != tooloutput::OutputKind::kInPlace)
      tooloutput::RemoveRegularFile(sideTarget.path);
  }
  if (!problem.empty()) {
    tooloutput::RemoveRegularFile(main.temporary);
    tooloutput::RemoveRegularFile(side.temporary);
    return OutputError(failed, problem);
  }
  return 0;
}
