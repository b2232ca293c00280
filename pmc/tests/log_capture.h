// A log output that keeps the lines it receives, for the logging tests.
#pragma once

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "log/pmc_log.h"

// Keeps in memory each line a log session writes, so that tests can search the text afterwards.
// CaptureOutput is the output a session writes to, and answers each write with a result fixed at
// construction; SessionCapture attaches one to a named session and resets the log manager at the
// end. A mutex covers the stored lines, because a test may log from several threads.
class CaptureOutput final : public IPmcLogOutput {
 public:
  explicit CaptureOutput(std::string target, NPmcResult::ECode answer = NPmcResult::kSuccess)
      : m_target(std::move(target)), m_answer(answer) {}

  NPmcResult::ECode query_interface(const char*, void** out) override {
    if (out != nullptr) *out = nullptr;
    return NPmcResult::kNoInterface;
  }
  NPmcResult::ECode get_interface(const char* id, void** out) override { return query_interface(id, out); }
  NPmcResult::ECode reserved_operation(void*, void*) override { return NPmcResult::kNotImplemented; }
  // The test owns the object, so there is nothing to free here.
  void destroy() override {}
  const char* get_name() override { return "capture"; }
  const char* get_target() override { return m_target.c_str(); }
  NPmcResult::ECode write(const char* line) override {
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.push_back(line);
    return m_answer;
  }

  std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> guard(m_mutex);
    // A copy, so the caller can walk it while other threads go on writing.
    return m_lines;
  }

 private:
  std::string m_target;
  NPmcResult::ECode m_answer;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};

// A log session written, at every level, into a capture; the manager is reset
// when it goes.
class SessionCapture {
 public:
  explicit SessionCapture(const char* name) : m_out(std::string(name) + "-capture") {
    IPmcLogSession* session = pmc_get_log_session(name);
    session->set_level(NPmcLogging::kLogAll);
    session->add_output(&m_out);
  }
  // This body runs before m_out is destroyed, so the reset happens while the output the session
  // was given still exists.
  ~SessionCapture() { pmc_get_log_manager()->reset(); }
  SessionCapture(const SessionCapture&) = delete;
  SessionCapture& operator=(const SessionCapture&) = delete;

  std::vector<std::string> Lines() { return m_out.Lines(); }
  // How many lines hold text.
  std::size_t Count(const std::string& text) {
    const std::vector<std::string> lines = m_out.Lines();
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    }));
  }
  // True when a line of that level ("Error", "Trace", ...) holds text.
  bool Has(const std::string& level, const std::string& text) {
    const std::vector<std::string> lines = m_out.Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      // The level must follow a comma and a space, as in ", Error, text"; a padded word such as
      // "Info " matches "Info" too.
      return line.find(text) != std::string::npos && line.find(", " + level) != std::string::npos;
    });
  }

 private:
  CaptureOutput m_out;
};
