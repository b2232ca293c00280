// Guarded calls turn exceptions and hardware faults into results, nest, work
// on several threads at once, and leave the process running.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

#include "fault_tests.h"
#include "guarded_call.h"

namespace {

using kest::GuardedFault;

// The fault is the point, so the sanitizer's null check must not stop it first.
__attribute__((no_sanitize("null", "undefined"))) void WriteThroughNull() {
  // A volatile pointer to volatile memory: the optimiser can neither see the
  // null nor drop the write as a store nobody reads.
  volatile int* volatile p = nullptr;
  *p = 1;
}

__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  volatile int zero = 0;
  volatile int number = 7;  // not 1: the compiler turns 1 / x into a comparison
  volatile int r = number / zero;
  (void)r;
}

TEST(GuardedCall, ReportsEachKindOfFault) {
  SKIP_UNDER_TSAN();
  volatile int reached = 0;  // read after a fault: must live in memory
  EXPECT_EQ(kest::Guarded([&] { reached = 1; }), GuardedFault::None);
  EXPECT_EQ(reached, 1);
  EXPECT_EQ(kest::Guarded([] { throw std::runtime_error("bad"); }), GuardedFault::CppException);
  EXPECT_EQ(kest::Guarded([] { throw 42; }), GuardedFault::CppException);
  EXPECT_EQ(kest::Guarded([&] {
              reached = 2;
              WriteThroughNull();
              reached = 3;
            }),
            GuardedFault::AccessViolation);
  EXPECT_EQ(reached, 2) << "the call stops at the fault";
  EXPECT_EQ(kest::Guarded([] { DivideByZero(); }), GuardedFault::ArithmeticError);
  // The process goes on, and a later fault is caught again.
  EXPECT_EQ(kest::Guarded([] { WriteThroughNull(); }), GuardedFault::AccessViolation);
}

TEST(GuardedCall, NestsAndReportsToTheInnermostCall) {
  SKIP_UNDER_TSAN();
  GuardedFault inner = GuardedFault::None;
  const GuardedFault outer = kest::Guarded([&] {
    inner = kest::Guarded([] { WriteThroughNull(); });
    // The outer call continues after the inner one caught its fault.
  });
  EXPECT_EQ(inner, GuardedFault::AccessViolation);
  EXPECT_EQ(outer, GuardedFault::None);
  EXPECT_EQ(kest::Guarded([] {
              (void)kest::Guarded([] {});
              WriteThroughNull();
            }),
            GuardedFault::AccessViolation);
}

TEST(GuardedCall, ThreadsFaultIndependently) {
  SKIP_UNDER_TSAN();
  std::vector<std::thread> threads;
  std::vector<GuardedFault> results(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&results, i] {
      for (int k = 0; k < 50; ++k) {
        results[i] = kest::Guarded([i] {
          if (i % 2 == 0) WriteThroughNull();
        });
      }
    });
  }
  for (auto& t : threads) t.join();
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(results[i], i % 2 == 0 ? GuardedFault::AccessViolation : GuardedFault::None) << i;
  }
}

// A fault many frames below the guarded call, each frame with its own array:
// the jump back leaves them all at once.
__attribute__((noinline)) int FaultDeepDown(int depth) {
  volatile char buffer[256];
  buffer[depth % 256] = static_cast<char>(depth);
  if (depth == 0) WriteThroughNull();
  return depth == 0 ? 0 : FaultDeepDown(depth - 1) + buffer[depth % 256];
}

TEST(GuardedCall, CallerStateSurvivesAFaultDeepDown) {
  SKIP_UNDER_TSAN();
  // Values the caller keeps in registers across the calls.
  std::uint64_t a = 1, b = 2, c = 3, d = 5, e = 8, f = 13;
  std::uint64_t ra = a, rb = b, rc = c, rd = d, re = e, rf = f;
  for (int i = 0; i < 60; ++i) {
    const GuardedFault fault = kest::Guarded([i] {
      if (i % 3 != 0) (void)FaultDeepDown(i % 7 * 10);
    });
    ASSERT_EQ(fault, i % 3 != 0 ? GuardedFault::AccessViolation : GuardedFault::None) << i;
    a += b, b += c, c += d, d += e, e += f, f += a;
    ra += rb, rb += rc, rc += rd, rd += re, re += rf, rf += ra;
  }
  EXPECT_EQ(a, ra);
  EXPECT_EQ(b, rb);
  EXPECT_EQ(c, rc);
  EXPECT_EQ(d, rd);
  EXPECT_EQ(e, re);
  EXPECT_EQ(f, rf);
}

TEST(GuardedCallDeath, FaultsOutsideAGuardStillEndTheProcess) {
  // The handler is only there while a guarded call runs; outside, a fault
  // behaves as before.
  EXPECT_DEATH(WriteThroughNull(), "");
}

}  // namespace
