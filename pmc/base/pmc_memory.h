// kestpmc's own allocator: the process heap through HeapAlloc, so that the
// message objects and encode buffers of the library live and die inside it
// whatever run time the caller uses.
#pragma once

#include <windows.h>

#include <cstddef>
#include <new>

namespace pmc_memory {

// A new block of size bytes, or null without memory (or for size 0).
void* Allocate(std::size_t size);
// Frees a block of Allocate; null is ignored.
void Free(void* block);

}  // namespace pmc_memory

// The base of every object that lives on kestpmc's heap: only the nothrow form
// of new exists, so a failed allocation answers null and never throws across
// the library's boundary.
class CPmcHeapObject {
 public:
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return pmc_memory::Allocate(size);
  }
  static void operator delete(void* block) noexcept { pmc_memory::Free(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { pmc_memory::Free(block); }
};
