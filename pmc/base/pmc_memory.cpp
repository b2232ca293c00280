// kestpmc's allocator over the process heap.
#include "base/pmc_memory.h"

#include <atomic>
#include <functional>

namespace {

// What a shared block starts with: its size in bytes and how many shares of
// it are still held (one per slot, until shares are merged). Both heads take
// 16 bytes, so that objects keep the heap's alignment.
struct SharedBlockHead {
  std::size_t size;
  LONG live;
  unsigned char reserved[16 - sizeof(std::size_t) - sizeof(LONG)];
};

// What stands before every object: its shared block (null for a block of its
// own) and how many of that block's shares its free gives back.
struct ObjectHead {
  SharedBlockHead* shared;
  LONG shares;
  unsigned char reserved[16 - sizeof(void*) - sizeof(LONG)];
};

constexpr std::size_t kObjectHeadSize = sizeof(ObjectHead);
static_assert(sizeof(SharedBlockHead) == 16 && sizeof(ObjectHead) == 16, "heads keep the heap's alignment");

// size rounded up to the heads' alignment; 0 when that overflows.
std::size_t RoundToHead(std::size_t size) {
  const std::size_t rounded = (size + (kObjectHeadSize - 1)) & ~(kObjectHeadSize - 1);
  return rounded < size ? 0 : rounded;
}

ObjectHead* HeadOf(const void* object) {
  return static_cast<ObjectHead*>(const_cast<void*>(object)) - 1;
}

}  // namespace

namespace pmc_memory {

void* Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, size);
}

void Free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

void* AllocateObject(std::size_t size) {
  if (size == 0 || size > static_cast<std::size_t>(-1) - kObjectHeadSize) return nullptr;
  auto* head = static_cast<ObjectHead*>(Allocate(kObjectHeadSize + size));
  if (head == nullptr) return nullptr;
  head->shared = nullptr;
  head->shares = 1;
  return head + 1;
}

bool AllocateObjects(const std::size_t* sizes, std::uint32_t count, CPmcObjectSlot* slots) {
  if (sizes == nullptr || slots == nullptr || count == 0) return false;
  std::size_t total = sizeof(SharedBlockHead);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t room = RoundToHead(sizes[i]);
    if (room == 0 || room > static_cast<std::size_t>(-1) - kObjectHeadSize - total) return false;
    total += kObjectHeadSize + room;
  }
  auto* block = static_cast<SharedBlockHead*>(Allocate(total));
  if (block == nullptr) return false;
  block->size = total;
  block->live = static_cast<LONG>(count);
  auto* at = reinterpret_cast<std::uint8_t*>(block + 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* head = reinterpret_cast<ObjectHead*>(at);
    head->shared = block;
    head->shares = 1;
    slots[i].address = head + 1;
    slots[i].size = RoundToHead(sizes[i]);
    at += kObjectHeadSize + slots[i].size;
  }
  return true;
}

bool MergeShares(void* owner, const void* part) {
  if (owner == nullptr || part == nullptr || owner == part) return false;
  ObjectHead* head = HeadOf(owner);
  SharedBlockHead* block = head->shared;
  if (block == nullptr) return false;
  // Only an object made in one of the block's slots lies inside it.
  const auto* begin = reinterpret_cast<const std::uint8_t*>(block + 1);
  const auto* end = reinterpret_cast<const std::uint8_t*>(block) + block->size;
  const auto* at = static_cast<const std::uint8_t*>(part);
  if (std::less<const std::uint8_t*>()(at, begin) || !std::less<const std::uint8_t*>()(at, end)) return false;
  ObjectHead* partHead = HeadOf(part);
  head->shares += partHead->shares;
  partHead->shares = 0;
  return true;
}

void FreeObject(void* object) {
  if (object == nullptr) return;
  ObjectHead* head = HeadOf(object);
  SharedBlockHead* shared = head->shared;
  if (shared == nullptr) {
    Free(head);
    return;
  }
  const LONG shares = head->shares;
  // Merged into its owner, whose free gives this share back.
  if (shares == 0) return;
  // When every share left is this object's, no one is left to race with: the
  // block goes without a locked operation. The acquire load sees every other
  // object's release of its shares.
  const LONG live = std::atomic_ref<LONG>(shared->live).load(std::memory_order_acquire);
  if (live == shares || InterlockedExchangeAdd(&shared->live, -shares) == shares) Free(shared);
}

}  // namespace pmc_memory
