// The guarded call in the build it is compiled for (structured exception
// handling on Windows, signals over the layer): each fault comes back as its
// code, the next call works, and nested calls report to the innermost one.
#include <windows.h>

#include <stdexcept>

#include "guarded_call.h"
#include "smoke_report.h"

namespace {

using kest::GuardedFault;

// The fault is the point, so the sanitizer's null check must not stop it first.
__attribute__((no_sanitize("null", "undefined"))) void SmokeWriteThroughNull() {
  volatile int* volatile p = nullptr;
  *p = 1;
}

__attribute__((no_sanitize("undefined"))) void SmokeDivideByZero() {
  volatile int zero = 0;
  volatile int number = 7;
  volatile int r = number / zero;
  (void)r;
}

unsigned Code(GuardedFault fault) { return static_cast<unsigned>(fault); }

}  // namespace

int main() {
  using namespace kest_smoke;
  volatile int reached = 0;
  GuardedFault f = kest::Guarded([&] { reached = 1; });
  Check(f == GuardedFault::None && reached == 1, "a plain call -> 0x%08X", Code(f));

  f = kest::Guarded([&] {
    reached = 2;
    SmokeWriteThroughNull();
    reached = 3;
  });
  Check(f == GuardedFault::AccessViolation && reached == 2, "an access violation -> 0x%08X, stopped at the fault",
        Code(f));
  f = kest::Guarded([] { throw std::runtime_error("bad"); });
  Check(f == GuardedFault::CppException, "a C++ exception -> 0x%08X", Code(f));
  f = kest::Guarded([] { SmokeDivideByZero(); });
  Check(f == GuardedFault::ArithmeticError, "an integer division by zero -> 0x%08X", Code(f));

  f = kest::Guarded([&] { reached = 4; });
  Check(f == GuardedFault::None && reached == 4, "the next call works -> 0x%08X", Code(f));

  GuardedFault inner = GuardedFault::None;
  f = kest::Guarded([&] {
    inner = kest::Guarded([] { SmokeWriteThroughNull(); });
    reached = 5;
  });
  Check(inner == GuardedFault::AccessViolation && f == GuardedFault::None && reached == 5,
        "nested: the inner call -> 0x%08X, the outer call goes on -> 0x%08X", Code(inner), Code(f));
  f = kest::Guarded([&] {
    kest::Guarded([&] { reached = 6; });
    throw 1;
  });
  Check(f == GuardedFault::CppException && reached == 6, "nested: a fault after the inner call -> 0x%08X", Code(f));

  f = kest::Guarded([] { SmokeWriteThroughNull(); });
  Check(f == GuardedFault::AccessViolation, "a later fault is caught again -> 0x%08X", Code(f));
  return Finish();
}
