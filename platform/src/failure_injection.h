// Failure injection for the layer's functions: a test names a function and the
// n-th call from now that fails. Layer functions ask ShouldFail at their start
// and, when it answers true, fail the way that function fails on Windows.
#pragma once

#include <atomic>

namespace platform {

namespace failure_plans {
// Set while any failure is planned: every allocation asks, so the answer for
// a run without plans is one load, not a call.
extern std::atomic<bool> g_armed;
// The answer while plans exist.
bool ShouldFailPlanned(const char* function);
}  // namespace failure_plans

// True when this call of `function` is one a test asked to fail. Counts the call.
inline bool ShouldFail(const char* function) {
  return failure_plans::g_armed.load(std::memory_order_acquire) && failure_plans::ShouldFailPlanned(function);
}

}  // namespace platform
