// kestpmc's own allocator: the process heap through HeapAlloc, so that the
// message objects and encode buffers of the library live and die inside it
// whatever run time the caller uses.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <new>

// Room for one object inside a block made for several (pmc_memory::AllocateObjects).
// Left uninitialised unless made with {}: arrays of them are filled before use.
struct CPmcObjectSlot {
  void* address;
  std::size_t size;
};

namespace pmc_memory {

// A new block of size bytes, or null without memory (or for size 0).
void* Allocate(std::size_t size);
// Frees a block of Allocate; null is ignored.
void Free(void* block);

// The objects of the library (CPmcHeapObject) each carry a small header that
// names the shared block they live in, if any, so that delete frees either
// their own block or their share of a shared one.
//
// A block of its own for one object of size bytes; null without memory.
void* AllocateObject(std::size_t size);
// One block with room for count objects of the given sizes (read): the slots
// (written) where they are to be made. Every slot is given back with
// FreeObject, by deleting the object made in it or directly when none was;
// the block goes with the last. false, with nothing made, without memory.
bool AllocateObjects(const std::size_t* sizes, std::uint32_t count, CPmcObjectSlot* slots);
// Gives back an object's block or its shares of a shared one; null is ignored.
void FreeObject(void* object);
// For an owner (read) about to destroy a part it alone holds (the part's
// most-derived address, read): when the part was made in the owner's shared
// block, the owner's free gives back the part's shares too and the part's
// own free gives back none, so the block's count falls once for both; true
// then. Nothing changes for a part from anywhere else (false).
bool MergeShares(void* owner, const void* part);

}  // namespace pmc_memory

// The base of every object that lives on kestpmc's heap: only the nothrow form
// of new exists, so a failed allocation answers null and never throws across
// the library's boundary. An object may also be made in a slot of a shared
// block: new (slot) answers null when the object does not fit.
class CPmcHeapObject {
 public:
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return pmc_memory::AllocateObject(size);
  }
  static void* operator new(std::size_t size, const CPmcObjectSlot& slot) noexcept {
    return size <= slot.size ? slot.address : nullptr;
  }
  static void operator delete(void* block) noexcept { pmc_memory::FreeObject(block); }
  static void operator delete(void* block, const std::nothrow_t&) noexcept { pmc_memory::FreeObject(block); }
  static void operator delete(void* block, const CPmcObjectSlot&) noexcept { pmc_memory::FreeObject(block); }
};
