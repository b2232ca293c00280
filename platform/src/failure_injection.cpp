// Failure injection: per function name, the calls still to pass before one fails.
#include "failure_injection.h"

#include <platform/testing.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>

namespace platform {
namespace {

struct Plan {
  unsigned remaining = 0;  // calls until the failing one; 0 = none planned
  bool every = false;      // after the first failure, keep failing
};

struct Injector {
  std::mutex lock;
  std::map<std::string, Plan> plans;
};

Injector& TheInjector() {
  static Injector* injector = new Injector;
  return *injector;
}

}  // namespace

namespace failure_plans {

std::atomic<bool> g_armed{false};

bool ShouldFailPlanned(const char* function) {
  Injector& s = TheInjector();
  if (function == nullptr) return false;
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.plans.find(function);
  if (it == s.plans.end()) return false;
  Plan& p = it->second;
  if (p.remaining > 1) {
    --p.remaining;
    return false;
  }
  if (!p.every) {
    s.plans.erase(it);
    g_armed.store(!s.plans.empty(), std::memory_order_release);
  }
  return true;
}

}  // namespace failure_plans

namespace testing {

void FailNthCall(const char* function, unsigned n, bool andAfter) {
  Injector& s = TheInjector();
  std::lock_guard<std::mutex> guard(s.lock);
  if (n == 0) {
    s.plans.erase(function);
  } else {
    s.plans[function] = Plan{n, andAfter};
  }
  failure_plans::g_armed.store(!s.plans.empty(), std::memory_order_release);
}

void ClearFailures() {
  Injector& s = TheInjector();
  std::lock_guard<std::mutex> guard(s.lock);
  s.plans.clear();
  failure_plans::g_armed.store(false, std::memory_order_release);
}

}  // namespace testing
}  // namespace platform
