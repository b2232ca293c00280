// Debugger output: what OutputDebugStringW/A send is kept for tests to read
// (and echoed to stderr when KEST_DEBUG_OUTPUT is set in the environment).
#include <platform/testing.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>

#include "text.h"

namespace platform {
namespace {

// Keeps the newest lines only, so a long run that nobody reads stays small.
constexpr std::size_t kKeptLines = 10000;

struct DebugOutput {
  std::mutex lock;
  std::deque<std::u16string> lines;
  bool echo = std::getenv("KEST_DEBUG_OUTPUT") != nullptr;
};

DebugOutput& Output() {
  static auto* out = new DebugOutput;
  return *out;
}

void Capture(const WideString& text) {
  DebugOutput& out = Output();
  std::lock_guard<std::mutex> guard(out.lock);
  if (out.echo) std::fprintf(stderr, "[debug] %s\n", WideToAnsi(text.c_str()).c_str());
  out.lines.emplace_back(text.begin(), text.end());
  if (out.lines.size() > kKeptLines) out.lines.pop_front();
}

}  // namespace

namespace testing {
std::vector<std::u16string> TakeDebugOutput() {
  DebugOutput& out = Output();
  std::lock_guard<std::mutex> guard(out.lock);
  std::vector<std::u16string> lines(out.lines.begin(), out.lines.end());
  out.lines.clear();
  return lines;
}
}  // namespace testing
}  // namespace platform

extern "C" {

void WINAPI OutputDebugStringW(LPCWSTR lpOutputString) {
  if (lpOutputString != nullptr) platform::Capture(lpOutputString);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString) {
  if (lpOutputString != nullptr) platform::Capture(platform::AnsiToWide(lpOutputString));
}

}  // extern "C"
