// kestpmc's allocator over the process heap.
#include "base/pmc_memory.h"

namespace {

// What a shared block starts with: how many of its slots are still in use.
// Both heads take 16 bytes, so that objects keep the heap's alignment.
struct SharedBlockHead {
  volatile LONG live;
  unsigned char reserved[16 - sizeof(LONG)];
};

// What stands before every object: its shared block, or null for a block of its own.
struct ObjectHead {
  SharedBlockHead* shared;
  unsigned char reserved[16 - sizeof(void*)];
};

constexpr std::size_t kObjectHeadSize = sizeof(ObjectHead);
static_assert(sizeof(SharedBlockHead) == 16 && sizeof(ObjectHead) == 16, "heads keep the heap's alignment");

// size rounded up to the heads' alignment; 0 when that overflows.
std::size_t RoundToHead(std::size_t size) {
  const std::size_t rounded = (size + (kObjectHeadSize - 1)) & ~(kObjectHeadSize - 1);
  return rounded < size ? 0 : rounded;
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
  block->live = static_cast<LONG>(count);
  auto* at = reinterpret_cast<std::uint8_t*>(block + 1);
  for (std::uint32_t i = 0; i < count; ++i) {
    auto* head = reinterpret_cast<ObjectHead*>(at);
    head->shared = block;
    slots[i].address = head + 1;
    slots[i].size = RoundToHead(sizes[i]);
    at += kObjectHeadSize + slots[i].size;
  }
  return true;
}

void FreeObject(void* object) {
  if (object == nullptr) return;
  ObjectHead* head = static_cast<ObjectHead*>(object) - 1;
  SharedBlockHead* shared = head->shared;
  if (shared == nullptr) {
    Free(head);
  } else if (InterlockedDecrement(&shared->live) == 0) {
    Free(shared);
  }
}

}  // namespace pmc_memory
