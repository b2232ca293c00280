// IsBadReadPtr / IsBadWritePtr. A real probe is not portable (and Windows'
// own is unreliable), so the answers are a setting: null with a size is bad,
// as are ranges a test marked.
#include <platform/testing.h>
#include <windows.h>

#include <mutex>
#include <utility>
#include <vector>

namespace platform {
namespace {

struct Probes {
  std::mutex lock;
  bool allBad = false;
  std::vector<std::pair<std::uintptr_t, std::size_t>> bad;
};

Probes& TheProbes() {
  static auto* s = new Probes;
  return *s;
}

BOOL IsBad(const void* p, UINT_PTR size) {
  if (size == 0) return FALSE;
  if (p == nullptr) return TRUE;
  const auto start = reinterpret_cast<std::uintptr_t>(p);
  if (size > UINTPTR_MAX - start) return TRUE;  // wraps around the address space
  Probes& s = TheProbes();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.allBad) return TRUE;
  for (auto [b, n] : s.bad) {
    if (start < b + n && b < start + size) return TRUE;
  }
  return FALSE;
}

}  // namespace

namespace testing {
void MarkBadPointer(const void* p, std::size_t size) {
  Probes& s = TheProbes();
  std::lock_guard<std::mutex> guard(s.lock);
  s.bad.emplace_back(reinterpret_cast<std::uintptr_t>(p), size);
}
void SetAllPointersBad(bool bad) {
  Probes& s = TheProbes();
  std::lock_guard<std::mutex> guard(s.lock);
  s.allBad = bad;
}
void ClearBadPointers() {
  Probes& s = TheProbes();
  std::lock_guard<std::mutex> guard(s.lock);
  s.bad.clear();
  s.allBad = false;
}
}  // namespace testing
}  // namespace platform

extern "C" {
BOOL WINAPI IsBadReadPtr(const VOID* lp, UINT_PTR ucb) {
  return platform::IsBad(lp, ucb);
}
BOOL WINAPI IsBadWritePtr(LPVOID lp, UINT_PTR ucb) {
  return platform::IsBad(lp, ucb);
}
}
