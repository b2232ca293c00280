// The last error is per thread; handles close once; planned failures hit the
// planned call and no other.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <thread>

#include "../src/failure_injection.h"
#include "../src/kernel_objects.h"

namespace {

// Exercises three kinds of platform state: the last error of each thread, the lifetime of objects
// behind handles, and failures planned by call name. The handle test watches a probe's destructor
// through a flag, while the failure test counts calls one by one.
TEST(LastError, IsPerThread) {
  SetLastError(ERROR_ACCESS_DENIED);
  // Starts non-zero, so the zero expected below has to come from the new thread's own last error.
  DWORD seenByOther = 1;
  std::thread([&] {
    seenByOther = GetLastError();
    SetLastError(ERROR_BUSY);
  }).join();
  EXPECT_EQ(seenByOther, static_cast<DWORD>(ERROR_SUCCESS));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
}

struct Probe : platform::KernelObject {
  explicit Probe(bool* destroyed) : destroyed_(destroyed) {}
  ~Probe() override { *destroyed_ = true; }
  const char* Kind() const override { return "probe"; }
  // Points at a flag owned by the test; the flag must outlive the probe, because the destructor
  // writes through it.
  bool* destroyed_;
};

TEST(Handles, CloseReleasesOnceAndStaleHandlesFail) {
  const std::size_t before = platform::testing::LiveHandleCount();
  bool destroyed = false;
  HANDLE h = platform::InsertHandle(std::make_shared<Probe>(&destroyed));
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(platform::testing::LiveHandleCount(), before + 1);
  {
    auto held = platform::LookupHandleAs<Probe>(h);  // a user in flight keeps it alive
    // Closing gives up the handle's reference at once, but held still owns the probe, so its
    // destructor waits for the end of this block.
    EXPECT_TRUE(CloseHandle(h));
    EXPECT_FALSE(destroyed);
  }
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(platform::testing::LiveHandleCount(), before);
  SetLastError(0);
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(platform::LookupHandle(h), nullptr);
}

TEST(FailureInjection, HitsOnlyThePlannedCall) {
  // Only calls with the same name count: Beta uses up nothing, Alpha's third call fails and its
  // fourth passes again.
  platform::testing::FailNthCall("Alpha", 3);
  EXPECT_FALSE(platform::ShouldFail("Beta"));
  EXPECT_FALSE(platform::ShouldFail("Alpha"));
  EXPECT_FALSE(platform::ShouldFail("Alpha"));
  EXPECT_TRUE(platform::ShouldFail("Alpha"));
  EXPECT_FALSE(platform::ShouldFail("Alpha"));

  // A new plan counts from zero, so the four Alpha calls above do not matter.
  platform::testing::FailNthCall("Alpha", 2, /*andAfter=*/true);
  EXPECT_FALSE(platform::ShouldFail("Alpha"));
  EXPECT_TRUE(platform::ShouldFail("Alpha"));
  EXPECT_TRUE(platform::ShouldFail("Alpha"));
  // Without this the open-ended plan would keep failing Alpha after the test.
  platform::testing::ClearFailures();
  EXPECT_FALSE(platform::ShouldFail("Alpha"));
}

}  // namespace
