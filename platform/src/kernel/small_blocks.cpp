// Small blocks: size classes of 16 bytes to a page, each class carved from
// 1 MiB chunks that hold slots of one size. A slot is a 16-byte header (owner,
// requested size, a live or free mark) and the block. Chunks are registered in
// a two-level bit map of the address space, so InChunks() reads only the map,
// and a header is read only after the address proved to be a slot's start.
//
// Each thread keeps a list of free slots per class and moves them to and from
// a shared pool in batches; the shared pool and the registry of threads are
// the only places that lock. Live blocks are counted per thread (each counter
// written by its own thread only) and summed on request.
#include "small_blocks.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace platform::small_blocks {
namespace {

// ---- size classes -------------------------------------------------------------

constexpr std::uint32_t kClassBytes[] = {16,  32,  48,  64,   80,   96,   112,  128,  160,  192,
                                         224, 256, 320, 384,  448,  512,  640,  768,  896,  1024,
                                         1280, 1536, 1792, 2048, 2560, 3072, 3584, 4096};
constexpr std::size_t kClassCount = sizeof kClassBytes / sizeof kClassBytes[0];
static_assert(kClassBytes[kClassCount - 1] == kLargest);

// The class of a request, by its size in 16-byte steps rounded up.
constexpr std::array<std::uint8_t, kLargest / 16 + 1> BuildClassOfSteps() {
  std::array<std::uint8_t, kLargest / 16 + 1> classes{};
  std::size_t c = 0;
  for (std::size_t steps = 0; steps < classes.size(); ++steps) {
    while (kClassBytes[c] < steps * 16) ++c;
    classes[steps] = static_cast<std::uint8_t>(c);
  }
  return classes;
}
constexpr auto kClassOfSteps = BuildClassOfSteps();

// ---- chunks and slots ------------------------------------------------------------

constexpr unsigned kChunkShift = 20;
constexpr std::uintptr_t kChunkBytes = std::uintptr_t{1} << kChunkShift;
constexpr std::uintptr_t kFirstSlot = 64;  // the chunk's own header comes first
constexpr std::uint32_t kHeaderBytes = 16;
// A slot index from its offset without a division: (offset * m) >> 40 with
// m = ceil(2^40 / slot bytes) is exact for offsets below a chunk (2^20 * slot < 2^40).
constexpr unsigned kReciprocalShift = 40;

constexpr std::uint32_t kLiveMark = 0x4B4C4956u;  // "VILK"
constexpr std::uint32_t kFreeMark = 0x4B455246u;  // "FREK"

struct SlotHeader {
  const void* owner;
  std::uint32_t size;
  std::uint32_t mark;
};
static_assert(sizeof(SlotHeader) == kHeaderBytes);

struct ChunkHead {
  std::uint32_t slotBytes;
  std::uint32_t slotCount;
  std::uint64_t reciprocal;
  std::atomic<std::uint32_t> carved;  // slots handed out at least once
};
static_assert(sizeof(ChunkHead) <= kFirstSlot);

// A free slot's block holds the next free block of its list.
struct FreeBlock {
  FreeBlock* next;
};

SlotHeader* HeaderOf(void* block) {
  return reinterpret_cast<SlotHeader*>(static_cast<char*>(block) - kHeaderBytes);
}

// The bit map of chunk addresses: 2^14 leaves of 2^14 bits cover 2^48 bytes.
constexpr unsigned kLeafBits = 14;
constexpr std::uintptr_t kChunkIndexLimit = std::uintptr_t{1} << (2 * kLeafBits);

struct ChunkMap {
  std::atomic<std::atomic<std::uint64_t>*> leaves[std::size_t{1} << kLeafBits];
};

ChunkMap& Map() {
  static ChunkMap* map = new ChunkMap{};
  return *map;
}

// ---- the shared pool ----------------------------------------------------------------

constexpr std::uint32_t kBatch = 32;          // slots moved between a thread and the pool at once
constexpr std::uint32_t kThreadKeeps = 128;   // a thread's free slots of one class before it gives back
// A thread takes at most this many bytes of slots of one class at once: a
// block that grows through the large classes (a table reallocated a step at a
// time) would otherwise carve, and so touch, 32 slots of a page each per class.
constexpr std::uint32_t kBatchBytes = 8192;

constexpr std::uint32_t BatchOf(std::size_t c) {
  const std::uint32_t slots = kBatchBytes / (kClassBytes[c] + kHeaderBytes);
  return slots < 1 ? 1 : slots > kBatch ? kBatch : slots;
}

struct ClassPool {
  FreeBlock* free = nullptr;
  ChunkHead* chunk = nullptr;  // the chunk being carved
};

struct ThreadCache;

struct Pool {
  std::mutex lock;
  ClassPool classes[kClassCount];
  std::vector<ThreadCache*> threads;  // registered caches, for the live count
  std::int64_t retiredLive = 0;       // the count of caches that have gone
  ThreadCache* idle = nullptr;        // caches of ended threads, for new ones
};

Pool& SharedPool() {
  static Pool* pool = new Pool;
  return *pool;
}

// Registers a fresh chunk for a class; the caller holds the pool's lock.
ChunkHead* NewChunk(std::size_t c) {
  void* memory = std::aligned_alloc(kChunkBytes, kChunkBytes);
  if (memory == nullptr) return nullptr;
  auto* chunk = new (memory) ChunkHead;
  chunk->slotBytes = kClassBytes[c] + kHeaderBytes;
  chunk->slotCount = static_cast<std::uint32_t>((kChunkBytes - kFirstSlot) / chunk->slotBytes);
  chunk->reciprocal = ((std::uint64_t{1} << kReciprocalShift) + chunk->slotBytes - 1) / chunk->slotBytes;
  chunk->carved.store(0, std::memory_order_relaxed);

  const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(memory) >> kChunkShift;
  if (index >= kChunkIndexLimit) {
    std::free(memory);  // outside the map's reach; the caller falls back to large blocks
    return nullptr;
  }
  auto& leafSlot = Map().leaves[index >> kLeafBits];
  std::atomic<std::uint64_t>* leaf = leafSlot.load(std::memory_order_acquire);
  if (leaf == nullptr) {
    leaf = new std::atomic<std::uint64_t>[(std::size_t{1} << kLeafBits) / 64]{};
    leafSlot.store(leaf, std::memory_order_release);
  }
  const std::uintptr_t bit = index & ((std::uintptr_t{1} << kLeafBits) - 1);
  leaf[bit / 64].fetch_or(std::uint64_t{1} << (bit % 64), std::memory_order_release);
  return chunk;
}

// Up to BatchOf(c) free blocks of a class into *list; answers how many.
std::uint32_t TakeFromPool(std::size_t c, FreeBlock** list) {
  Pool& pool = SharedPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  ClassPool& cp = pool.classes[c];
  const std::uint32_t batch = BatchOf(c);
  std::uint32_t n = 0;
  while (n < batch && cp.free != nullptr) {
    FreeBlock* b = cp.free;
    cp.free = b->next;
    b->next = *list;
    *list = b;
    ++n;
  }
  while (n < batch) {
    if (cp.chunk == nullptr || cp.chunk->carved.load(std::memory_order_relaxed) == cp.chunk->slotCount) {
      cp.chunk = NewChunk(c);
      if (cp.chunk == nullptr) break;
    }
    const std::uint32_t slot = cp.chunk->carved.load(std::memory_order_relaxed);
    char* start = reinterpret_cast<char*>(cp.chunk) + kFirstSlot + std::uintptr_t{slot} * cp.chunk->slotBytes;
    auto* header = reinterpret_cast<SlotHeader*>(start);
    header->owner = nullptr;
    header->size = 0;
    header->mark = kFreeMark;
    cp.chunk->carved.store(slot + 1, std::memory_order_release);
    auto* b = reinterpret_cast<FreeBlock*>(start + kHeaderBytes);
    b->next = *list;
    *list = b;
    ++n;
  }
  return n;
}

// Gives `count` blocks of a list back to the pool.
void GiveToPool(std::size_t c, FreeBlock* list) {
  Pool& pool = SharedPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  ClassPool& cp = pool.classes[c];
  while (list != nullptr) {
    FreeBlock* next = list->next;
    list->next = cp.free;
    cp.free = list;
    list = next;
  }
}

// ---- per-thread caches -------------------------------------------------------------

// On cache lines of its own: the counter is written on every call.
struct alignas(64) ThreadCache {
  FreeBlock* free[kClassCount] = {};
  std::uint32_t count[kClassCount] = {};
  // Written by the owning thread only; read by LiveCount().
  std::atomic<std::int64_t> live{0};
  // The thread pointer of the owning thread, 0 while idle: set and cleared by
  // the owner only, read by any thread whose lookup lands on this cache.
  std::atomic<std::uintptr_t> owner{0};
  ThreadCache* nextIdle = nullptr;  // in the pool's idle list, under its lock

  void Count(std::int64_t delta) {
    live.store(live.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
  }
};

// The cache of this thread: null before its first block, kGone once the
// thread's exit has flushed it (later frees of that thread go to the pool).
ThreadCache* const kGone = reinterpret_cast<ThreadCache*>(std::uintptr_t{1});
// The thread-local is read through a call into the dynamic loader: the
// initial-exec model would avoid the call but marks the layer STATIC_TLS, and
// glibc's small reserve then refuses the layer to any program that loads a
// library of the package with dlopen instead of linking it. (TLS descriptors
// are no way out on this glibc: their lazy path after a dlopen does not
// preserve the vector registers the compiler assumes kept.) So the hot path
// finds the cache without it, below.
thread_local ThreadCache* t_cache = nullptr;

// Each thread's cache by its thread pointer (one register read): a slot holds
// the cache of the last thread that hashed there, and a cache names its owner,
// so a hit is this thread's own cache. A miss (a thread's first call, two live
// threads on one slot) reads the thread-local and claims the slot. Caches are
// never freed, only kept idle for the next thread, so a slot always points at
// a cache or at nothing.
constexpr unsigned kCacheSlotBits = 8;
std::atomic<ThreadCache*> g_cacheSlots[std::size_t{1} << kCacheSlotBits];

inline std::uintptr_t ThreadPointer() {
  return reinterpret_cast<std::uintptr_t>(__builtin_thread_pointer());
}

inline std::atomic<ThreadCache*>& CacheSlotOf(std::uintptr_t thread) {
  return g_cacheSlots[(thread * 0x9E3779B97F4A7C15u) >> (64 - kCacheSlotBits)];
}

struct CacheRetirer {
  bool armed = false;
  ~CacheRetirer() {
    ThreadCache* cache = t_cache;
    t_cache = kGone;
    if (cache == nullptr || cache == kGone) return;
    // First: blocks this thread frees from here on take the pool's way.
    cache->owner.store(0, std::memory_order_relaxed);
    for (std::size_t c = 0; c < kClassCount; ++c) {
      GiveToPool(c, cache->free[c]);
      cache->free[c] = nullptr;
      cache->count[c] = 0;
    }
    Pool& pool = SharedPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.retiredLive += cache->live.load(std::memory_order_relaxed);
    cache->live.store(0, std::memory_order_relaxed);
    std::erase(pool.threads, cache);
    cache->nextIdle = pool.idle;
    pool.idle = cache;
  }
};
thread_local CacheRetirer t_retirer;

// The slow way to this thread's cache (`thread`: its thread pointer): the
// thread-local, made on first use; claims the thread's slot.
ThreadCache* CacheByThreadLocal(std::uintptr_t thread) {
  ThreadCache* cache = t_cache;
  if (cache == kGone) return cache;
  if (cache == nullptr) {
    Pool& pool = SharedPool();
    {
      std::lock_guard<std::mutex> guard(pool.lock);
      cache = pool.idle;
      if (cache != nullptr) pool.idle = cache->nextIdle;
    }
    if (cache == nullptr) cache = new ThreadCache;
    cache->owner.store(thread, std::memory_order_relaxed);
    {
      std::lock_guard<std::mutex> guard(pool.lock);
      pool.threads.push_back(cache);
    }
    t_retirer.armed = true;  // its destructor runs at this thread's exit
    t_cache = cache;
  }
  CacheSlotOf(thread).store(cache, std::memory_order_release);
  return cache;
}

// This thread's cache, or kGone.
inline ThreadCache* Cache() {
  const std::uintptr_t thread = ThreadPointer();
  ThreadCache* cache = CacheSlotOf(thread).load(std::memory_order_acquire);
  if (cache != nullptr && cache->owner.load(std::memory_order_relaxed) == thread) return cache;
  return CacheByThreadLocal(thread);
}

void CountGone(std::int64_t delta) {
  Pool& pool = SharedPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  pool.retiredLive += delta;
}

// Whether p lies inside the chunks: only the map is read.
inline bool InChunks(const void* p) {
  const std::uintptr_t index = reinterpret_cast<std::uintptr_t>(p) >> kChunkShift;
  if (index >= kChunkIndexLimit) return false;
  const std::atomic<std::uint64_t>* leaf = Map().leaves[index >> kLeafBits].load(std::memory_order_acquire);
  if (leaf == nullptr) return false;
  const std::uintptr_t bit = index & ((std::uintptr_t{1} << kLeafBits) - 1);
  return (leaf[bit / 64].load(std::memory_order_acquire) >> (bit % 64) & 1u) != 0;
}

// The header of the live-or-free slot whose block starts exactly at p; null
// when p is no slot's block. p lies inside the chunks.
SlotHeader* SlotOf(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  const auto* chunk = reinterpret_cast<const ChunkHead*>(address & ~(kChunkBytes - 1));
  const std::uintptr_t offset = (address & (kChunkBytes - 1));
  if (offset < kFirstSlot + kHeaderBytes) return nullptr;
  const std::uint64_t slotOffset = offset - kFirstSlot - kHeaderBytes;
  const std::uint64_t slot = (slotOffset * chunk->reciprocal) >> kReciprocalShift;
  if (slot * chunk->slotBytes != slotOffset || slot >= chunk->carved.load(std::memory_order_acquire))
    return nullptr;
  return HeaderOf(const_cast<void*>(p));
}

// The header of a live block of `owner` at p (kLive), or why there is none.
Lookup LiveSlotOf(const void* owner, const void* p, SlotHeader** header) {
  if (!InChunks(p)) return Lookup::kElsewhere;
  *header = SlotOf(p);
  if (*header == nullptr || (*header)->mark != kLiveMark || (*header)->owner != owner) return Lookup::kNotLive;
  return Lookup::kLive;
}

std::uint32_t SlotCapacity(const void* p) {
  const auto address = reinterpret_cast<std::uintptr_t>(p);
  return reinterpret_cast<const ChunkHead*>(address & ~(kChunkBytes - 1))->slotBytes - kHeaderBytes;
}

}  // namespace

void* Allocate(const void* owner, SIZE_T bytes, int fill) {
  if (bytes > kLargest) return nullptr;
  const std::size_t c = kClassOfSteps[(bytes + 15) / 16];
  ThreadCache* cache = Cache();
  FreeBlock* block = nullptr;
  if (cache != kGone) {
    if (cache->free[c] == nullptr) cache->count[c] = TakeFromPool(c, &cache->free[c]);
    block = cache->free[c];
    if (block == nullptr) return nullptr;
    cache->free[c] = block->next;
    --cache->count[c];
    cache->Count(1);
  } else {
    if (TakeFromPool(c, &block) == 0) return nullptr;
    GiveToPool(c, block->next);
    CountGone(1);
  }
  SlotHeader* header = HeaderOf(block);
  header->owner = owner;
  header->size = static_cast<std::uint32_t>(bytes);
  header->mark = kLiveMark;
  std::memset(block, fill, bytes);
  return block;
}

Lookup Find(const void* owner, const void* p, SIZE_T* size) {
  SlotHeader* header = nullptr;
  const Lookup found = LiveSlotOf(owner, p, &header);
  if (found == Lookup::kLive) *size = header->size;
  return found;
}

Lookup Release(const void* owner, void* p) {
  SlotHeader* header = nullptr;
  const Lookup found = LiveSlotOf(owner, p, &header);
  if (found != Lookup::kLive) return found;
  header->mark = kFreeMark;
  header->owner = nullptr;
  const std::size_t c = kClassOfSteps[SlotCapacity(p) / 16];
  auto* block = static_cast<FreeBlock*>(p);
  ThreadCache* cache = Cache();
  if (cache == kGone) {
    block->next = nullptr;
    GiveToPool(c, block);
    CountGone(-1);
    return Lookup::kLive;
  }
  block->next = cache->free[c];
  cache->free[c] = block;
  cache->Count(-1);
  if (++cache->count[c] > kThreadKeeps) {
    // Keep a batch, give the rest back, so that a thread that only frees
    // (blocks made elsewhere) does not hoard them.
    FreeBlock* keep = cache->free[c];
    for (std::uint32_t i = 1; i < kBatch; ++i) keep = keep->next;
    FreeBlock* rest = keep->next;
    keep->next = nullptr;
    cache->count[c] = kBatch;
    GiveToPool(c, rest);
  }
  return Lookup::kLive;
}

bool ResizeInPlace(const void* owner, void* p, SIZE_T bytes, int fill) {
  SlotHeader* header = nullptr;
  if (LiveSlotOf(owner, p, &header) != Lookup::kLive || bytes > SlotCapacity(p)) return false;
  if (bytes > header->size) std::memset(static_cast<char*>(p) + header->size, fill, bytes - header->size);
  header->size = static_cast<std::uint32_t>(bytes);
  return true;
}

std::size_t LiveCount() {
  Pool& pool = SharedPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  std::int64_t n = pool.retiredLive;
  for (const ThreadCache* cache : pool.threads) n += cache->live.load(std::memory_order_relaxed);
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

}  // namespace platform::small_blocks
