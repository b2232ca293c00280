// A log output that keeps the lines it receives, for the logging tests.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "log/pmc_log.h"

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
    return m_lines;
  }

 private:
  std::string m_target;
  NPmcResult::ECode m_answer;
  std::mutex m_mutex;
  std::vector<std::string> m_lines;
};
