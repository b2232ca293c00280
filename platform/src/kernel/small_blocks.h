// Small blocks of the process heap and of fixed global and local memory: up to
// a page, carved from chunks the layer keeps for the life of the process, with
// a per-thread cache of free blocks so that an allocation or a free takes no
// lock. Because the chunks are never given back, any address can be checked
// for being a live small block without touching memory that may be gone: a
// foreign or double free is still refused.
//
// The sanitizer builds keep every block a separate malloc block, so that the
// address, thread and leak checkers see each one; there Enabled() is false.
#pragma once

#include <windows.h>

#include <cstddef>

namespace platform::small_blocks {

// Bytes of the largest small block.
constexpr SIZE_T kLargest = 4096;

// Whether small blocks are in use in this build.
constexpr bool Enabled() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  return false;
#else
  return true;
#endif
#else
  return true;
#endif
}

// Called on every allocation and free: kept out of the library's exports, so
// that the calls from memory.cpp are direct.
#define KEST_SMALL_BLOCKS_INTERNAL __attribute__((visibility("hidden")))

// A new block of `bytes` (at most kLargest) for `owner`, filled with `fill`;
// null when memory runs out.
KEST_SMALL_BLOCKS_INTERNAL void* Allocate(const void* owner, SIZE_T bytes, int fill);

// What an address is to the small blocks.
enum class Lookup {
  kElsewhere,  // outside the small-block chunks: a large block, or no block at all
  kLive,       // a live small block of the owner asked about
  kNotLive,    // inside the chunks but no live block of that owner: a misuse
};

// Frees p when it is a live small block of `owner`.
KEST_SMALL_BLOCKS_INTERNAL Lookup Release(const void* owner, void* p);

// The size of p when it is a live small block of `owner`.
KEST_SMALL_BLOCKS_INTERNAL Lookup Find(const void* owner, const void* p, SIZE_T* size);

// Grows or shrinks a live small block of `owner` in place when its slot holds
// the new size, filling a grown tail with `fill`; false when it does not fit.
KEST_SMALL_BLOCKS_INTERNAL bool ResizeInPlace(const void* owner, void* p, SIZE_T bytes, int fill);

// Small blocks alive now, over all threads.
KEST_SMALL_BLOCKS_INTERNAL std::size_t LiveCount();

}  // namespace platform::small_blocks
