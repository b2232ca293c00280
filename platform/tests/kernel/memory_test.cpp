// Global, local and heap memory: zero-fill on request, sizes, moveable
// handles, failure injection, misuse detection and whole-heap release.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

namespace {

using platform::testing::LiveHeapBlockCount;
using platform::testing::TakeHeapMisuse;

// The predicate stops at the first byte that differs. An empty range counts as a match, so
// zero-length blocks and resizes that add nothing pass without a special case.
bool AllBytesAre(const void* p, std::size_t n, BYTE value) {
  const auto* b = static_cast<const BYTE*>(p);
  return std::all_of(b, b + n, [value](BYTE x) { return x == value; });
}

// Brackets a test with a count of live blocks, so a test that forgets to release something fails
// at its own end. SetUp also empties the misuse log, which lets a test compare the exact number of
// reports it caused itself.
class Memory : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeHeapMisuse();
    blocksBefore_ = LiveHeapBlockCount();
  }
  void TearDown() override {
    // A failure planned with FailNthCall but not yet reached would otherwise hit an allocation in
    // a later test.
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
  // The lambdas capture nothing, so they convert to the plain function pointers in Case. Each row
  // pairs an allocator with the release call of the same family, because a block freed through
  // another family is refused.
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
    // The comparison works in both directions: a block requested without zero-fill must not come
    // back all zero. That holds because such blocks are filled with 0xCD, as the size tests below
    // check.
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
  // One address was never allocated and the other is a live block of the process heap. GlobalSize
  // must refuse both with 0 and set the error itself, which is why the last error is cleared
  // before each call.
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
  // Counting starts when the plan is made, and the plan is used up by the call it fails: calls one
  // and two succeed, the third returns null, and the fourth succeeds again.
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

// GHND asks for a moveable, zero-filled block, so the handle and the address differ and the
// address comes from GlobalLock. The two locks bring the count to 2, and the three unlocks then
// step through its outcomes: 2 to 1 returns TRUE, 1 to 0 returns FALSE with NO_ERROR, and an
// unlock at 0 returns FALSE with ERROR_NOT_LOCKED.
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
  // FALSE alone can't tell the last unlock from a failed one, so callers read the last error.
  // Planting ERROR_BUSY first proves that GlobalUnlock writes NO_ERROR and doesn't merely leave an
  // old value.
  SetLastError(ERROR_BUSY);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));

  // The lock count is back at 0 here, so the block may move. Growing from 16 to 100000 bytes keeps
  // the first 16 and zero-fills the other 99984.
  ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h) << "the handle survives a move";
  EXPECT_EQ(GlobalSize(h), 100000u);
  // The address must be fetched again after the resize, since p may point to the old place.
  auto* q = static_cast<BYTE*>(GlobalLock(h));
  EXPECT_EQ(std::memcmp(q, "kest", 4), 0);
  EXPECT_TRUE(AllBytesAre(q + 16, 100000 - 16, 0));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(Memory, FixedBlockGrowsOnlyWhenAllowedToMove) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 32);
  SetLastError(0);
  // Without GMEM_MOVEABLE the block has to stay where it is, and growth from 32 to 64 bytes is
  // then refused.
  EXPECT_EQ(GlobalReAlloc(h, 64, 0), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  EXPECT_EQ(GlobalSize(h), 32u) << "a failed resize keeps the block";
  // For a fixed block the handle is the address, so a successful move replaces h. From here on
  // only the returned handle may be used or freed.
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

  // Two private heaps show that ownership is tracked by heap: heapB refuses a block of heapA, and
  // the refusal leaves the block intact, so heapA can still free it.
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
  // The six reports are the second GlobalFree, the LocalFree of a stack address, the HeapFree
  // through heapB, the second HeapFree through heapA, the second HeapDestroy of heapB and the
  // attempt to destroy the process heap.
  EXPECT_EQ(TakeHeapMisuse().size(), 6u);
}

TEST_F(Memory, HeapDestroyReleasesEveryBlock) {
  HANDLE heap = HeapCreate(0, 0x8000, 0);
  ASSERT_NE(heap, nullptr);
  // The 50 addresses are dropped on purpose, so HeapDestroy is the only thing that can bring the
  // live count back down.
  for (int i = 0; i < 50; ++i) ASSERT_NE(HeapAlloc(heap, HEAP_ZERO_MEMORY, 100 + i), nullptr);
  EXPECT_EQ(LiveHeapBlockCount(), blocksBefore_ + 50);
  EXPECT_TRUE(HeapDestroy(heap));
  // The fixture checks the count; LeakSanitizer checks the memory itself.
}

TEST_F(Memory, HeapResizeSizeAndLimits) {
  // The third argument caps the heap at 1000 bytes. With 600 in use a second 600 would make 1200,
  // so it is refused, although either request would fit alone.
  HANDLE heap = HeapCreate(0, 0, 1000);
  void* p = HeapAlloc(heap, 0, 600);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(HeapSize(heap, 0, p), 600u);
  EXPECT_EQ(HeapAlloc(heap, 0, 600), nullptr) << "a heap with a maximum does not grow past it";
  // 700 bytes would fit under the maximum; it is the in-place flag that makes this growth fail.
  // The block p stays valid for the next call.
  EXPECT_EQ(HeapReAlloc(heap, HEAP_REALLOC_IN_PLACE_ONLY, p, 700), nullptr);
  // Free to move, the block can grow to 900, because the new size replaces the 600 bytes and isn't
  // added to them. Bytes 600 to 899 are new and must be zero.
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

// Sizes on both sides of the block-size steps, up to past a page: each keeps
// its requested size, its fill, and its contents across resizes that cross steps.
TEST_F(Memory, EverySizeKeepsItsSizeFillAndContentsAcrossResizes) {
  // Size 0 belongs to the list: it must still yield a non-null block that reports size 0 and can
  // be resized and freed.
  const SIZE_T sizes[] = {0, 1, 15, 16, 17, 48, 127, 128, 129, 500, 1024, 1025, 3000, 4095, 4096, 4097, 70000};
  HANDLE heap = GetProcessHeap();
  for (SIZE_T size : sizes) {
    for (DWORD flags : {DWORD{0}, DWORD{HEAP_ZERO_MEMORY}}) {
      // Memory that nobody asked to have zeroed carries 0xCD, both in a new block and in the part
      // a resize adds.
      const BYTE fill = flags != 0 ? 0 : 0xCD;
      auto* p = static_cast<BYTE*>(HeapAlloc(heap, flags, size));
      ASSERT_NE(p, nullptr) << size;
      EXPECT_EQ(HeapSize(heap, 0, p), size);
      EXPECT_TRUE(AllBytesAre(p, size, fill)) << size;
      EXPECT_TRUE(HeapValidate(heap, 0, p));
      // Multiplying by 7 repeats only after 256 bytes, so neighbouring bytes differ and contents
      // copied to a shifted offset show up.
      for (SIZE_T i = 0; i < size; ++i) p[i] = static_cast<BYTE>(i * 7);
      SIZE_T patterned = size;  // the leading bytes still holding the pattern; the rest is fill
      // Grows by one byte, then past double, then shrinks below the original. For size 16 the
      // steps are 17, 72 and 8, with 16, 16 and 8 pattern bytes kept and 1, 56 and 0 fill bytes
      // checked after them.
      for (SIZE_T next : {size + 1, size * 2 + 40, size / 2}) {
        const SIZE_T kept = std::min(patterned, next);
        auto* q = static_cast<BYTE*>(HeapReAlloc(heap, flags, p, next));
        ASSERT_NE(q, nullptr) << size << " -> " << next;
        EXPECT_EQ(HeapSize(heap, 0, q), next);
        for (SIZE_T i = 0; i < kept; ++i) ASSERT_EQ(q[i], static_cast<BYTE>(i * 7)) << size << " -> " << next;
        EXPECT_TRUE(AllBytesAre(q + kept, next - kept, fill)) << size << " -> " << next;
        p = q;
        // The pattern is never written again, so its length can only shrink. Bytes added by an
        // earlier step count as fill in the next one.
        patterned = kept;
      }
      EXPECT_TRUE(HeapFree(heap, 0, p));
    }
  }
  for (SIZE_T size : sizes) {
    auto* p = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, size));
    ASSERT_NE(p, nullptr) << size;
    EXPECT_EQ(GlobalSize(p), size);
    EXPECT_TRUE(AllBytesAre(p, size, 0xCD)) << size;
    // A fixed block is its own handle, so GlobalHandle and GlobalLock give back the same pointer,
    // and GlobalUnlock reports FALSE with NO_ERROR without any lock having been counted.
    EXPECT_EQ(GlobalHandle(p), static_cast<HGLOBAL>(p));
    EXPECT_EQ(GlobalLock(p), static_cast<LPVOID>(p));
    EXPECT_EQ(GlobalFlags(p), 0u) << "a fixed block keeps no lock count";
    SetLastError(ERROR_BUSY);
    EXPECT_FALSE(GlobalUnlock(p));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
    std::memset(p, 0x5A, size);
    EXPECT_EQ(GlobalReAlloc(p, size + 100, 0), nullptr) << "a fixed block grows only when it may move";
    auto* q = static_cast<BYTE*>(GlobalReAlloc(p, size + 100, GMEM_MOVEABLE | GMEM_ZEROINIT));
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(GlobalSize(q), size + 100);
    EXPECT_TRUE(AllBytesAre(q, size, 0x5A)) << size;
    EXPECT_TRUE(AllBytesAre(q + size, 100, 0)) << size;
    EXPECT_EQ(GlobalFree(q), nullptr);
  }
}

// Addresses that are not blocks: inside one, one past a freed block, a block
// of the other kind, a freed block reused by the cache. Each is refused and
// reported, and no live block is harmed.
TEST_F(Memory, AddressesThatAreNotLiveBlocksAreRefused) {
  HANDLE heap = GetProcessHeap();
  auto* a = static_cast<BYTE*>(HeapAlloc(heap, 0, 64));
  auto* g = static_cast<BYTE*>(GlobalAlloc(GPTR, 64));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(g, nullptr);
  // The first address is 16 bytes into the block and the second is just one byte in, so neither an
  // aligned nor an odd interior address may pass for the block itself.
  EXPECT_FALSE(HeapFree(heap, 0, a + 16)) << "inside a block";
  EXPECT_FALSE(HeapFree(heap, 0, a + 1));
  EXPECT_EQ(HeapSize(heap, 0, a + 16), static_cast<SIZE_T>(-1));
  EXPECT_FALSE(HeapFree(heap, 0, g)) << "a global block is not the heap's";
  EXPECT_EQ(GlobalFree(a), static_cast<HGLOBAL>(a)) << "a heap block is not a global block";
  EXPECT_EQ(GlobalSize(a), 0u);
  EXPECT_EQ(GlobalFlags(a), static_cast<UINT>(GMEM_INVALID_HANDLE));
  // Only the four refused frees are counted: two inside the block and two of the wrong kind. The
  // size and flag queries answer with their error values and add no report.
  EXPECT_EQ(TakeHeapMisuse().size(), 4u);

  EXPECT_TRUE(HeapFree(heap, 0, a));
  EXPECT_FALSE(HeapFree(heap, 0, a)) << "freed";
  EXPECT_FALSE(HeapValidate(heap, 0, a));
  EXPECT_EQ(HeapReAlloc(heap, 0, a, 10), nullptr);
  // The next block of that size may take the same place; it is live again
  // and belongs to its new owner.
  void* b = HeapAlloc(heap, 0, 64);
  // If b took over the address of a, this free must succeed even though that address was refused a
  // moment ago.
  EXPECT_TRUE(HeapFree(heap, 0, b));
  EXPECT_EQ(GlobalFree(g), nullptr);
  EXPECT_EQ(GlobalFree(g), static_cast<HGLOBAL>(g));
  // Taking the log emptied it, so the count starts afresh: the second HeapFree, the HeapReAlloc of
  // a freed block and the second GlobalFree. HeapValidate only answers and isn't reported.
  EXPECT_EQ(TakeHeapMisuse().size(), 3u);
}

// Blocks made on one thread and freed on another, by threads that then end:
// every free succeeds once, the second is refused, and the live count comes
// back to where it was.
TEST_F(Memory, BlocksCrossThreadsAndOutliveTheirThread) {
  constexpr int kThreads = 8;
  constexpr int kBlocks = 300;
  // The outer vector has its full length before any thread starts, and thread t appends only to
  // made[t], so the threads need no lock.
  std::vector<std::vector<void*>> made(kThreads);
  std::vector<std::thread> makers;
  for (int t = 0; t < kThreads; ++t) {
    makers.emplace_back([&made, t] {
      for (int i = 0; i < kBlocks; ++i) {
        // Sizes run from 16 to at most 4015 and differ between threads. For i = 200 and t = 3,
        // 7403 % 4000 is 3403, which gives 3419 bytes.
        const SIZE_T size = static_cast<SIZE_T>(16 + (i * 37 + t) % 4000);
        made[t].push_back(i % 3 == 0 ? static_cast<void*>(GlobalAlloc(GPTR, size))
                                     : HeapAlloc(GetProcessHeap(), 0, size));
      }
    });
  }
  for (auto& m : makers) m.join();
  EXPECT_EQ(LiveHeapBlockCount(), blocksBefore_ + kThreads * kBlocks) << "blocks outlive the thread that made them";

  // Each thread frees another thread's blocks.
  std::vector<int> refused(kThreads, 0);
  std::vector<std::thread> freers;
  for (int t = 0; t < kThreads; ++t) {
    freers.emplace_back([&made, &refused, t] {
      // The shift by one means no thread frees its own blocks; thread 7 wraps round to made[0].
      // The i % 3 test below must match the one used when allocating, or blocks would go to the
      // wrong family.
      const std::vector<void*>& blocks = made[(t + 1) % kThreads];
      for (int i = 0; i < kBlocks; ++i) {
        if (i % 3 == 0) {
          if (GlobalFree(blocks[i]) != nullptr) ++refused[t];
        } else if (!HeapFree(GetProcessHeap(), 0, blocks[i])) {
          ++refused[t];
        }
      }
    });
  }
  for (auto& f : freers) f.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(refused[t], 0) << t;
  EXPECT_EQ(LiveHeapBlockCount(), blocksBefore_);
  // Index 1 isn't a multiple of 3, so this block came from HeapAlloc, and HeapFree is the right
  // call to try twice.
  EXPECT_FALSE(HeapFree(GetProcessHeap(), 0, made[0][1])) << "freed on another thread";
  EXPECT_EQ(TakeHeapMisuse().size(), 1u);
}

// Many threads at once, in waves whose threads reuse the ended ones' stacks
// and caches: no block is ever handed to two live threads (each checks its own
// mark in every block it holds), and none is lost.
TEST_F(Memory, LiveThreadsNeverShareTheirBlocks) {
  constexpr int kWaves = 3;
  constexpr int kThreads = 24;
  constexpr int kRounds = 300;
  constexpr int kHeld = 8;
  std::vector<int> faults(kThreads, 0);
  for (int wave = 0; wave < kWaves; ++wave) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&faults, t, wave] {
        // Marks run from 1 to 72 (1 + 23 + 2 * 24), so they fit a byte, are never zero, and don't
        // repeat across threads or waves.
        const BYTE mark = static_cast<BYTE>(1 + t + wave * kThreads);
        HANDLE heap = GetProcessHeap();
        for (int round = 0; round < kRounds; ++round) {
          void* held[kHeld];
          for (int i = 0; i < kHeld; ++i) {
            // With eight blocks held, a round uses each size from 16 to 128 once, and the order
            // shifts with the round. The checking loop repeats this formula, so both must change
            // together.
            const SIZE_T size = static_cast<SIZE_T>(16 + ((round + i) % 8) * 16);
            held[i] = HeapAlloc(heap, 0, size);
            if (held[i] == nullptr) {
              ++faults[t];
              continue;
            }
            std::memset(held[i], mark, size);
          }
          // Gives other threads a chance to run between the marking and the check, when a block
          // handed out twice would be overwritten.
          std::this_thread::yield();
          for (int i = 0; i < kHeld; ++i) {
            if (held[i] == nullptr) continue;
            const SIZE_T size = static_cast<SIZE_T>(16 + ((round + i) % 8) * 16);
            if (!AllBytesAre(held[i], size, mark)) ++faults[t];
            if (!HeapFree(heap, 0, held[i])) ++faults[t];
          }
        }
      });
    }
    // A wave ends completely before the next begins, so the new threads can reuse what the old
    // ones left, and faults[t] has one writer at a time.
    for (auto& thread : threads) thread.join();
  }
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(faults[t], 0) << t;
}

TEST_F(Memory, ProcessHeapFailsThePlannedCall) {
  platform::testing::FailNthCall("HeapAlloc", 2);
  void* first = HeapAlloc(GetProcessHeap(), 0, 32);
  SetLastError(0);
  EXPECT_EQ(HeapAlloc(GetProcessHeap(), 0, 32), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  void* third = HeapAlloc(GetProcessHeap(), 0, 32);
  EXPECT_NE(first, nullptr);
  EXPECT_NE(third, nullptr);
  platform::testing::FailNthCall("HeapReAlloc", 1);
  // The failed resize leaves first valid at its old address and size, so it still has to be freed
  // below.
  EXPECT_EQ(HeapReAlloc(GetProcessHeap(), 0, first, 3000), nullptr);
  EXPECT_EQ(HeapSize(GetProcessHeap(), 0, first), 32u) << "a failed resize keeps the block";
  HeapFree(GetProcessHeap(), 0, first);
  HeapFree(GetProcessHeap(), 0, third);
}

}  // namespace
