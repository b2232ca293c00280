// Global, local and heap memory: zero-fill on request, sizes, moveable
// handles, failure injection, misuse detection and whole-heap release.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <algorithm>
#include <cstring>

namespace {

using platform::testing::LiveHeapBlockCount;
using platform::testing::TakeHeapMisuse;

bool AllBytesAre(const void* p, std::size_t n, BYTE value) {
  const auto* b = static_cast<const BYTE*>(p);
  return std::all_of(b, b + n, [value](BYTE x) { return x == value; });
}

class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeHeapMisuse();
    blocksBefore_ = LiveHeapBlockCount();
  }
  void TearDown() override {
    platform::testing::ClearFailures();
    EXPECT_EQ(LiveHeapBlockCount(), blocksBefore_) << "a test leaked blocks";
  }
  std::size_t blocksBefore_ = 0;
};

TEST_F(Memory, ZeroFillOnlyWhenAsked) {
  struct Case {
    const char* name;
    void* (*alloc)(SIZE_T);
    void (*release)(void*);
    bool zeroed;
  };
  const Case cases[] = {
      {"GPTR", [](SIZE_T n) { return static_cast<void*>(GlobalAlloc(GPTR, n)); },
       [](void* p) { GlobalFree(p); }, true},
      {"GMEM_FIXED", [](SIZE_T n) { return static_cast<void*>(GlobalAlloc(GMEM_FIXED, n)); },
       [](void* p) { GlobalFree(p); }, false},
      {"LPTR", [](SIZE_T n) { return static_cast<void*>(LocalAlloc(LPTR, n)); },
       [](void* p) { LocalFree(p); }, true},
      {"HEAP_ZERO_MEMORY", [](SIZE_T n) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, n); },
       [](void* p) { HeapFree(GetProcessHeap(), 0, p); }, true},
      {"heap, no flag", [](SIZE_T n) { return HeapAlloc(GetProcessHeap(), 0, n); },
       [](void* p) { HeapFree(GetProcessHeap(), 0, p); }, false},
  };
  for (const Case& c : cases) {
    void* p = c.alloc(4096);
    ASSERT_NE(p, nullptr) << c.name;
    EXPECT_EQ(AllBytesAre(p, 4096, 0), c.zeroed) << c.name;
    c.release(p);
  }
}

TEST_F(Memory, GlobalSizeAnswersOnlyForGlobalBlocks) {
  HGLOBAL h = GlobalAlloc(GPTR, 1234);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 1234u);
  int onStack = 0;
  void* fromHeap = HeapAlloc(GetProcessHeap(), 0, 16);
  for (void* foreign : {static_cast<void*>(&onStack), fromHeap}) {
    SetLastError(0);
    EXPECT_EQ(GlobalSize(foreign), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  HeapFree(GetProcessHeap(), 0, fromHeap);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u) << "a freed block has no size";
}

TEST_F(Memory, ThirdGlobalAllocFailsWhenPlanned) {
  platform::testing::FailNthCall("GlobalAlloc", 3);
  HGLOBAL first = GlobalAlloc(GPTR, 8);
  HGLOBAL second = GlobalAlloc(GPTR, 8);
  SetLastError(0);
  HGLOBAL third = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(third, nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HGLOBAL fourth = GlobalAlloc(GPTR, 8);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(second, nullptr);
  EXPECT_NE(fourth, nullptr);
  for (HGLOBAL h : {first, second, fourth}) GlobalFree(h);
}

TEST_F(Memory, MoveableBlocksLockThroughTheirHandle) {
  HGLOBAL h = GlobalAlloc(GHND, 16);
  ASSERT_NE(h, nullptr);
  auto* p = static_cast<BYTE*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_NE(static_cast<void*>(p), h) << "a moveable handle is not the address";
  EXPECT_EQ(GlobalHandle(p), h);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
  std::memcpy(p, "kest", 4);
  EXPECT_TRUE(GlobalUnlock(h)) << "still locked once";
  SetLastError(ERROR_BUSY);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h) << "the handle survives a move";
  EXPECT_EQ(GlobalSize(h), 100000u);
  auto* q = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(q, "kest", 4), 0);
  EXPECT_TRUE(AllBytesAre(q + 16, 100000 - 16, 0));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(Memory, FixedBlockGrowsOnlyWhenAllowedToMove) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 32);
  SetLastError(0);
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(h), 32u) << "a failed resize keeps the block";
  HGLOBAL moved = GlobalReAlloc(h, 64, GMEM_MOVEABLE);
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(GlobalSize(moved), 64u);
  GlobalFree(moved);
}

TEST_F(Memory, ForeignAndDoubleFreesAreReportedNotPerformed) {
  HGLOBAL h = GlobalAlloc(GPTR, 8);
  EXPECT_EQ(GlobalFree(h), nullptr);
  EXPECT_EQ(GlobalFree(h), h) << "a second free fails and returns the handle";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  int local = 0;
  EXPECT_EQ(LocalFree(&local), static_cast<HLOCAL>(&local));

  HANDLE heapA = HeapCreate(0, 0, 0);
  HANDLE heapB = HeapCreate(0, 0, 0);
  void* p = HeapAlloc(heapA, 0, 8);
  EXPECT_FALSE(HeapFree(heapB, 0, p)) << "a block belongs to its own heap";
  EXPECT_TRUE(HeapFree(heapA, 0, p));
  EXPECT_FALSE(HeapFree(heapA, 0, p));
  EXPECT_TRUE(HeapDestroy(heapA));
  EXPECT_TRUE(HeapDestroy(heapB));
  EXPECT_FALSE(HeapDestroy(heapB));
  EXPECT_FALSE(HeapDestroy(GetProcessHeap())) << "the process heap lives as long as the process";
  EXPECT_EQ(TakeHeapMisuse().size(), 6u);
}

TEST_F(Memory, HeapDestroyReleasesEveryBlock) {
  HANDLE heap = HeapCreate(0, 0x8000, 0);
  ASSERT_NE(heap, nullptr);
  for (int i = 0; i < 50; ++i) ASSERT_NE(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100 + i), nullptr);
  EXPECT_EQ(LiveHeapBlockCount(), blocksBefore_ + 50);
  EXPECT_TRUE(HeapDestroy(heap));
  // The fixture checks the count; LeakSanitizer checks the memory itself.
}

TEST_F(Memory, HeapResizeSizeAndLimits) {
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* p = HeapAlloc(heap, 0, 600);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), 600u);
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr) << "a heap with a maximum does not grow past it";
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 700), nullptr);
  void* q = HeapReAlloc(heap, HEAP_ZERO_MEMORY, p, 900);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(AllBytesAre(static_cast<BYTE*>(q) + 600, 300, 0));
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, q, 10), q) << "shrinking stays in place";
  EXPECT_EQ(HeapSize(heap, 0, q), 10u);
  int other = 0;
  EXPECT_EQ(HeapSize(heap, 0, &other), static_cast<SIZE_T>(-1));
  platform::testing::FailNthCall("HeapAlloc", 1);
  EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
  EXPECT_TRUE(HeapDestroy(heap));
  TakeHeapMisuse();
}

}  // namespace
