// Runs one of the package's command-line tools as a user would and keeps what
// it says: the exit status, standard output and standard error apart.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace tooltest {

struct ToolRun {
  int exitCode = -1;  // -1 when the tool did not exit (a signal, a sanitizer abort)
  std::string out;
  std::string err;
};

inline std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// `command` is a shell command line; standard error goes to `errFile`, and
// standard output too unless the command redirects it itself.
inline ToolRun RunTool(const std::string& command, const std::filesystem::path& errFile) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
  const int status = pclose(pipe);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.err = ReadWhole(errFile);
  std::filesystem::remove(errFile);
  return run;
}

// The names of the entries of a folder.
inline std::set<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

}  // namespace tooltest
