// Activation contexts: created from a manifest description, activated and
// deactivated per thread in stack order, released by their creator. The
// layer has no side-by-side assemblies to switch; the contract and the
// counts are what callers and tests rely on.
#include <windows.h>

#include <platform/testing.h>
#include <atomic>
#include <mutex>
#include <set>
#include <vector>

namespace {

struct ActivationState {
  std::mutex lock;
  std::set<HANDLE> live;
  std::uintptr_t next = 0x5000;
  platform::testing::ActivationContextCounts counts;
};

ActivationState& TheActivation() {
  static ActivationState* state = new ActivationState;
  return *state;
}

struct Frame {
  HANDLE context;
  ULONG_PTR cookie;
};
thread_local std::vector<Frame> t_stack;
std::atomic<ULONG_PTR> g_nextCookie{1};

}  // namespace

extern "C" {

HANDLE WINAPI CreateActCtxW(PCACTCTXW pActCtx) {
  if (pActCtx == nullptr || pActCtx->cbSize < sizeof(ACTCTXW) - sizeof(HMODULE) ||
      ((pActCtx->dwFlags & ACTCTX_FLAG_HMODULE_VALID) == 0 && pActCtx->lpSource == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  ActivationState& s = TheActivation();
  std::lock_guard<std::mutex> guard(s.lock);
  HANDLE h = reinterpret_cast<HANDLE>(s.next);
  s.next += 4;
  s.live.insert(h);
  ++s.counts.created;
  return h;
}

BOOL WINAPI ActivateActCtx(HANDLE hActCtx, ULONG_PTR* lpCookie) {
  if (lpCookie == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  ActivationState& s = TheActivation();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (hActCtx != nullptr && s.live.count(hActCtx) == 0) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    ++s.counts.activations;
  }
  const ULONG_PTR cookie = g_nextCookie.fetch_add(1);
  t_stack.push_back({hActCtx, cookie});
  *lpCookie = cookie;
  return TRUE;
}

BOOL WINAPI DeactivateActCtx(DWORD /*dwFlags*/, ULONG_PTR ulCookie) {
  // Contexts end in the reverse order of activation on the same thread.
  if (t_stack.empty() || t_stack.back().cookie != ulCookie) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  t_stack.pop_back();
  ActivationState& s = TheActivation();
  std::lock_guard<std::mutex> guard(s.lock);
  ++s.counts.deactivations;
  return TRUE;
}

void WINAPI ReleaseActCtx(HANDLE hActCtx) {
  ActivationState& s = TheActivation();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.live.erase(hActCtx) != 0) ++s.counts.released;
}

}  // extern "C"

namespace platform::testing {

ActivationContextCounts ActivationContextStats() {
  auto& s = TheActivation();
  std::lock_guard<std::mutex> guard(s.lock);
  return s.counts;
}

}  // namespace platform::testing
