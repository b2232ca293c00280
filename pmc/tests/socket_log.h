// The "socket" log session written into a capture, for the sockets tests.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "log/pmc_log.h"
#include "log_capture.h"

class SocketLog {
 public:
  SocketLog() : m_out("socket-capture") {
    IPmcLogSession* session = pmc_get_log_session("socket");
    session->set_level(NPmcLogging::kLogAll);
    session->add_output(&m_out);
  }
  ~SocketLog() { pmc_get_log_manager()->reset(); }
  SocketLog(const SocketLog&) = delete;
  SocketLog& operator=(const SocketLog&) = delete;

  // True when a line of that level ("Error", "Trace", ...) holds text.
  bool Has(const std::string& level, const std::string& text) {
    const std::vector<std::string> lines = m_out.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos && line.find(", " + level) != std::string::npos;
    });
  }
  std::vector<std::string> Lines() { return m_out.Lines(); }

 private:
  CaptureOutput m_out;
};
