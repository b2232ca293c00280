// How the print host stops: one line for the user and the exit status the
// command promises (2 for a wrong command line, 1 for a print that failed).
#pragma once

#include <stdexcept>
#include <string>

namespace printhost {

enum ExitStatus : int { kExitPrinted = 0, kExitFailed = 1, kExitUsage = 2 };

class HostFailure : public std::runtime_error {
 public:
  HostFailure(int status, const std::string& line) : std::runtime_error(line), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// A wrong command line: an unknown option, a bad value, a missing argument.
[[noreturn]] inline void FailUsage(const std::string& line) {
  throw HostFailure(kExitUsage, line);
}

// A print that could not be done: the document, the driver or the output.
[[noreturn]] inline void FailPrint(const std::string& line) {
  throw HostFailure(kExitFailed, line);
}

}  // namespace printhost
