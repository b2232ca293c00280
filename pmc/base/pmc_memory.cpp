// kestpmc's allocator over the process heap.
#include "base/pmc_memory.h"

namespace pmc_memory {

void* Allocate(std::size_t size) {
  if (size == 0) return nullptr;
  return HeapAlloc(GetProcessHeap(), 0, size);
}

void Free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace pmc_memory
