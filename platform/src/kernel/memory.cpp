// Global, local and heap memory. Every block the layer hands out is recorded,
// so a foreign or double free is caught and reported instead of corrupting
// memory, HeapDestroy can free what its heap still holds, and tests can count
// the blocks alive. Small blocks of the process heap and fixed global and
// local blocks come from the lock-free small-block chunks; the rest (private
// heaps, moveable blocks, larger blocks) are kept in maps under one lock.
#include <platform/testing.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../failure_injection.h"
#include "small_blocks.h"

namespace {

// Larger requests fail as on 32-bit Windows; it also keeps a size read from a
// damaged file from reaching the allocator.
constexpr SIZE_T kMaxBlock = 0x7FFFFFFF;
// Memory not asked to be zeroed is filled with this, so code that forgets
// GMEM_ZEROINIT or HEAP_ZERO_MEMORY shows in tests the same way every run.
constexpr int kFreshFill = 0xCD;

struct Heap {
  SIZE_T maximum = 0;  // 0: growable
  SIZE_T used = 0;
  std::unordered_map<void*, SIZE_T> blocks;
};

// A global or local block. Fixed blocks are named by their address; moveable
// ones by a separate handle that GlobalLock turns into the address.
struct MemBlock {
  SIZE_T size = 0;
  HGLOBAL handle = nullptr;  // null for a fixed block
  UINT lockCount = 0;
};

struct MemoryState {
  std::mutex lock;
  Heap processHeap;
  std::unordered_set<Heap*> heaps;
  std::unordered_map<void*, MemBlock> globalBlocks;    // by address
  std::unordered_map<HGLOBAL, void*> moveableHandles;  // handle -> address
  std::uintptr_t nextHandle = 0x20004;                 // never a malloc address: low and not 16-aligned
  std::vector<std::string> misuse;
};

namespace small = platform::small_blocks;

// The owner small fixed global and local blocks carry (one kind, two names).
constexpr char kMemOwnerTag = 0;
const void* const kMemOwner = &kMemOwnerTag;

// What p is to the small blocks of `owner`; kElsewhere in builds without them.
small::Lookup FindSmall(const void* owner, const void* p, SIZE_T* size) {
  if (!small::Enabled()) return small::Lookup::kElsewhere;
  return small::Find(owner, p, size);
}

MemoryState& TheMemory() {
  static MemoryState* state = [] {
    auto* s = new MemoryState;
    s->heaps.insert(&s->processHeap);
    return s;
  }();
  return *state;
}

// Records a misuse of the heap functions; the caller holds the lock.
void ReportMisuse(MemoryState& s, const char* function, const void* p) {
  char line[128];
  std::snprintf(line, sizeof line, "%s: %p is not a live block", function, p);
  std::fprintf(stderr, "platform: %s\n", line);
  s.misuse.emplace_back(line);
}

void* RawAlloc(SIZE_T bytes, bool zero) {
  // calloc hands large blocks out as fresh pages, already zero, without
  // clearing them again.
  if (zero) return std::calloc(bytes == 0 ? 1 : bytes, 1);
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p != nullptr) std::memset(p, kFreshFill, bytes);
  return p;
}

// Grows or shrinks a raw block, filling a grown tail as asked.
void* RawResize(void* p, SIZE_T oldSize, SIZE_T newSize, bool zero) {
  void* q = std::realloc(p, newSize == 0 ? 1 : newSize);
  if (q != nullptr && newSize > oldSize) {
    std::memset(static_cast<char*>(q) + oldSize, zero ? 0 : kFreshFill, newSize - oldSize);
  }
  return q;
}

Heap* FindHeap(MemoryState& s, HANDLE h) {
  auto* heap = static_cast<Heap*>(h);
  return s.heaps.count(heap) != 0 ? heap : nullptr;
}

// ---- global and local memory (one implementation, two names) ----

HGLOBAL MemAlloc(const char* function, UINT flags, SIZE_T bytes) {
  if (platform::ShouldFail(function) || bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  if (small::Enabled() && (flags & GMEM_MOVEABLE) == 0 && bytes <= small::kLargest) {
    void* block = small::Allocate(kMemOwner, bytes, zero ? 0 : kFreshFill);
    if (block != nullptr) return block;
  }
  void* p = RawAlloc(bytes, zero);
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  MemBlock block;
  block.size = bytes;
  if ((flags & GMEM_MOVEABLE) != 0) {
    block.handle = reinterpret_cast<HGLOBAL>(s.nextHandle);
    s.nextHandle += 8;
    s.moveableHandles.emplace(block.handle, p);
  }
  s.globalBlocks.emplace(p, block);
  return block.handle != nullptr ? block.handle : p;
}

// The block a handle or a block address names; null when neither. The caller
// holds the lock.
MemBlock* FindMem(MemoryState& s, const void* h, void** address) {
  auto mh = s.moveableHandles.find(const_cast<void*>(h));
  void* p = mh != s.moveableHandles.end() ? mh->second : const_cast<void*>(h);
  auto it = s.globalBlocks.find(p);
  if (it == s.globalBlocks.end()) return nullptr;
  if (address != nullptr) *address = p;
  return &it->second;
}

// Reports a misuse from outside the lock.
void ReportMisuseUnlocked(const char* function, const void* p) {
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  ReportMisuse(s, function, p);
}

HGLOBAL MemFree(const char* function, HGLOBAL h) {
  if (h == nullptr) return nullptr;
  const small::Lookup found = small::Enabled() ? small::Release(kMemOwner, h) : small::Lookup::kElsewhere;
  if (found == small::Lookup::kLive) return nullptr;
  if (found == small::Lookup::kNotLive) {
    ReportMisuseUnlocked(function, h);
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  void* p = nullptr;
  MemBlock* block = FindMem(s, h, &p);
  if (block == nullptr) {
    ReportMisuse(s, function, h);
    SetLastError(ERROR_INVALID_HANDLE);
    return h;
  }
  if (block->handle != nullptr) s.moveableHandles.erase(block->handle);
  s.globalBlocks.erase(p);
  std::free(p);
  return nullptr;
}

// A fixed global or local block made anew: small when it can be, else recorded.
void* NewFixedBlock(MemoryState& s, SIZE_T bytes, bool zero) {
  if (small::Enabled() && bytes <= small::kLargest) {
    void* block = small::Allocate(kMemOwner, bytes, zero ? 0 : kFreshFill);
    if (block != nullptr) return block;
  }
  void* p = RawAlloc(bytes, zero);
  if (p == nullptr) return nullptr;
  std::lock_guard<std::mutex> guard(s.lock);
  MemBlock block;
  block.size = bytes;
  s.globalBlocks.emplace(p, block);
  return p;
}

// GlobalReAlloc of a small fixed block: in its slot when it fits, else moved
// (which a growing fixed block may only do when the caller allows it).
HGLOBAL SmallMemReAlloc(const char* function, HGLOBAL h, SIZE_T bytes, UINT flags, small::Lookup found,
                        SIZE_T size) {
  if (found != small::Lookup::kLive) {
    ReportMisuseUnlocked(function, h);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((flags & GMEM_MODIFY) != 0) return h;
  if (platform::ShouldFail(function) || bytes > kMaxBlock || (bytes > size && (flags & GMEM_MOVEABLE) == 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  if (small::ResizeInPlace(kMemOwner, h, bytes, zero ? 0 : kFreshFill)) return h;
  void* q = NewFixedBlock(TheMemory(), bytes, zero);
  if (q == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::memcpy(q, h, size < bytes ? size : bytes);
  small::Release(kMemOwner, h);
  return q;
}

HGLOBAL MemReAlloc(const char* function, HGLOBAL h, SIZE_T bytes, UINT flags) {
  SIZE_T smallSize = 0;
  const small::Lookup found = FindSmall(kMemOwner, h, &smallSize);
  if (found != small::Lookup::kElsewhere) return SmallMemReAlloc(function, h, bytes, flags, found, smallSize);
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  void* p = nullptr;
  MemBlock* block = FindMem(s, h, &p);
  if (block == nullptr) {
    ReportMisuse(s, function, h);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if ((flags & GMEM_MODIFY) != 0) return h;  // only attributes change
  if (platform::ShouldFail(function) || bytes > kMaxBlock) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool zero = (flags & GMEM_ZEROINIT) != 0;
  if (block->handle == nullptr && bytes > block->size && (flags & GMEM_MOVEABLE) == 0) {
    // A fixed block may only move when the caller allows it.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* q = RawResize(p, block->size, bytes, zero);
  if (q == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  MemBlock moved = *block;
  moved.size = bytes;
  s.globalBlocks.erase(p);
  s.globalBlocks.emplace(q, moved);
  if (moved.handle != nullptr) {
    s.moveableHandles[moved.handle] = q;
    return moved.handle;
  }
  return q;
}

SIZE_T MemSize(HGLOBAL h) {
  SIZE_T smallSize = 0;
  switch (FindSmall(kMemOwner, h, &smallSize)) {
    case small::Lookup::kLive:
      return smallSize;
    case small::Lookup::kNotLive:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  MemBlock* block = FindMem(s, h, nullptr);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return block->size;
}

// What h is to the small fixed blocks; sets the handle error for a misuse.
small::Lookup FindSmallMemBlock(const void* h) {
  SIZE_T size = 0;
  const small::Lookup found = FindSmall(kMemOwner, h, &size);
  if (found == small::Lookup::kNotLive) SetLastError(ERROR_INVALID_HANDLE);
  return found;
}

LPVOID MemLock(HGLOBAL h) {
  // A fixed block is its own address and keeps no lock count.
  switch (FindSmallMemBlock(h)) {
    case small::Lookup::kLive:
      return h;
    case small::Lookup::kNotLive:
      return nullptr;
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  void* p = nullptr;
  MemBlock* block = FindMem(s, h, &p);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (block->handle != nullptr && block->lockCount < GMEM_LOCKCOUNT) ++block->lockCount;
  return p;
}

BOOL MemUnlock(HGLOBAL h) {
  switch (FindSmallMemBlock(h)) {
    case small::Lookup::kLive:
      SetLastError(NO_ERROR);  // a fixed block is never locked
      return FALSE;
    case small::Lookup::kNotLive:
      return FALSE;
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  MemBlock* block = FindMem(s, h, nullptr);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (block->lockCount == 0) {
    // A fixed block is never locked; a moveable one was not.
    SetLastError(block->handle != nullptr ? ERROR_NOT_LOCKED : NO_ERROR);
    return FALSE;
  }
  if (--block->lockCount > 0) return TRUE;
  SetLastError(NO_ERROR);
  return FALSE;
}

HGLOBAL MemHandle(LPCVOID p) {
  switch (FindSmallMemBlock(p)) {
    case small::Lookup::kLive:
      return const_cast<void*>(p);
    case small::Lookup::kNotLive:
      return nullptr;
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  auto it = s.globalBlocks.find(const_cast<void*>(p));
  if (it == s.globalBlocks.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return it->second.handle != nullptr ? it->second.handle : const_cast<void*>(p);
}

UINT MemFlags(HGLOBAL h) {
  switch (FindSmallMemBlock(h)) {
    case small::Lookup::kLive:
      return 0;
    case small::Lookup::kNotLive:
      return GMEM_INVALID_HANDLE;
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  MemBlock* block = FindMem(s, h, nullptr);
  if (block == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return GMEM_INVALID_HANDLE;
  }
  return block->lockCount;
}

}  // namespace

extern "C" {

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes) {
  return MemAlloc("GlobalAlloc", uFlags, dwBytes);
}
HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags) {
  return MemReAlloc("GlobalReAlloc", hMem, dwBytes, uFlags);
}
HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) {
  return MemFree("GlobalFree", hMem);
}
SIZE_T WINAPI GlobalSize(HGLOBAL hMem) {
  return MemSize(hMem);
}
LPVOID WINAPI GlobalLock(HGLOBAL hMem) {
  return MemLock(hMem);
}
BOOL WINAPI GlobalUnlock(HGLOBAL hMem) {
  return MemUnlock(hMem);
}
HGLOBAL WINAPI GlobalHandle(LPCVOID pMem) {
  return MemHandle(pMem);
}
UINT WINAPI GlobalFlags(HGLOBAL hMem) {
  return MemFlags(hMem);
}

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes) {
  return MemAlloc("LocalAlloc", uFlags, uBytes);
}
HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags) {
  return MemReAlloc("LocalReAlloc", hMem, uBytes, uFlags);
}
HLOCAL WINAPI LocalFree(HLOCAL hMem) {
  return MemFree("LocalFree", hMem);
}
SIZE_T WINAPI LocalSize(HLOCAL hMem) {
  return MemSize(hMem);
}
LPVOID WINAPI LocalLock(HLOCAL hMem) {
  return MemLock(hMem);
}
BOOL WINAPI LocalUnlock(HLOCAL hMem) {
  return MemUnlock(hMem);
}
HLOCAL WINAPI LocalHandle(LPCVOID pMem) {
  return MemHandle(pMem);
}
UINT WINAPI LocalFlags(HLOCAL hMem) {
  return MemFlags(hMem);
}

}  // extern "C"

namespace {

// A recorded block of a heap; the caller holds the lock and has checked the
// heap's limits.
void* NewHeapBlock(Heap* heap, SIZE_T bytes, bool zero) {
  void* p = RawAlloc(bytes, zero);
  if (p == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  heap->blocks.emplace(p, bytes);
  heap->used += bytes;
  return p;
}

// HeapReAlloc of a small process-heap block: in its slot when it fits, else
// moved, unless the caller forbids moving.
LPVOID SmallHeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes, small::Lookup found,
                        SIZE_T oldSize) {
  if (found != small::Lookup::kLive) {
    ReportMisuseUnlocked("HeapReAlloc", lpMem);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool grows = dwBytes > oldSize;
  if (platform::ShouldFail("HeapReAlloc") || dwBytes > kMaxBlock ||
      (grows && (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) != 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool zero = (dwFlags & HEAP_ZERO_MEMORY) != 0;
  if (small::ResizeInPlace(hHeap, lpMem, dwBytes, zero ? 0 : kFreshFill)) return lpMem;
  void* q = dwBytes <= small::kLargest ? small::Allocate(hHeap, dwBytes, zero ? 0 : kFreshFill) : nullptr;
  if (q == nullptr) {
    MemoryState& s = TheMemory();
    std::lock_guard<std::mutex> guard(s.lock);
    q = NewHeapBlock(&s.processHeap, dwBytes, zero);
    if (q == nullptr) return nullptr;
  }
  std::memcpy(q, lpMem, oldSize < dwBytes ? oldSize : dwBytes);
  small::Release(hHeap, lpMem);
  return q;
}

}  // namespace

extern "C" {

HANDLE WINAPI GetProcessHeap(void) {
  return &TheMemory().processHeap;
}

HANDLE WINAPI HeapCreate(DWORD, SIZE_T dwInitialSize, SIZE_T dwMaximumSize) {
  if (dwMaximumSize != 0 && dwInitialSize > dwMaximumSize) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (platform::ShouldFail("HeapCreate")) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  auto* heap = new Heap;
  heap->maximum = dwMaximumSize;
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  s.heaps.insert(heap);
  return heap;
}

BOOL WINAPI HeapDestroy(HANDLE hHeap) {
  MemoryState& s = TheMemory();
  Heap* heap = nullptr;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    heap = FindHeap(s, hHeap);
    if (heap == nullptr || heap == &s.processHeap) {
      ReportMisuse(s, "HeapDestroy", hHeap);
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    s.heaps.erase(heap);
  }
  for (auto& [p, size] : heap->blocks) std::free(p);
  delete heap;
  return TRUE;
}

LPVOID WINAPI HeapAlloc(HANDLE hHeap, DWORD dwFlags, SIZE_T dwBytes) {
  MemoryState& s = TheMemory();
  if (hHeap == &s.processHeap && small::Enabled() && dwBytes <= small::kLargest) {
    // The process heap is always valid and has no maximum.
    if (platform::ShouldFail("HeapAlloc")) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    void* block = small::Allocate(hHeap, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0 ? 0 : kFreshFill);
    if (block != nullptr) return block;
    std::lock_guard<std::mutex> guard(s.lock);
    return NewHeapBlock(&s.processHeap, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
  }
  std::lock_guard<std::mutex> guard(s.lock);
  Heap* heap = FindHeap(s, hHeap);
  if (heap == nullptr) {
    ReportMisuse(s, "HeapAlloc", hHeap);
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (platform::ShouldFail("HeapAlloc") || dwBytes > kMaxBlock ||
      (heap->maximum != 0 && dwBytes > heap->maximum - heap->used)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return NewHeapBlock(heap, dwBytes, (dwFlags & HEAP_ZERO_MEMORY) != 0);
}

LPVOID WINAPI HeapReAlloc(HANDLE hHeap, DWORD dwFlags, LPVOID lpMem, SIZE_T dwBytes) {
  SIZE_T smallSize = 0;
  const small::Lookup found = FindSmall(hHeap, lpMem, &smallSize);
  if (found != small::Lookup::kElsewhere) return SmallHeapReAlloc(hHeap, dwFlags, lpMem, dwBytes, found, smallSize);
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  Heap* heap = FindHeap(s, hHeap);
  auto it = heap != nullptr ? heap->blocks.find(lpMem) : decltype(heap->blocks.end()){};
  if (heap == nullptr || it == heap->blocks.end()) {
    ReportMisuse(s, "HeapReAlloc", lpMem);
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const SIZE_T oldSize = it->second;
  const bool grows = dwBytes > oldSize;
  if (platform::ShouldFail("HeapReAlloc") || dwBytes > kMaxBlock ||
      (heap->maximum != 0 && grows && dwBytes - oldSize > heap->maximum - heap->used) ||
      (grows && (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) != 0)) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool zero = (dwFlags & HEAP_ZERO_MEMORY) != 0;
  void* q = lpMem;
  if (grows || (dwFlags & HEAP_REALLOC_IN_PLACE_ONLY) == 0) {
    q = RawResize(lpMem, oldSize, dwBytes, zero);
    if (q == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  heap->blocks.erase(it);
  heap->blocks.emplace(q, dwBytes);
  heap->used = heap->used - oldSize + dwBytes;
  return q;
}

BOOL WINAPI HeapFree(HANDLE hHeap, DWORD, LPVOID lpMem) {
  if (lpMem == nullptr) return TRUE;
  const small::Lookup found = small::Enabled() ? small::Release(hHeap, lpMem) : small::Lookup::kElsewhere;
  if (found == small::Lookup::kLive) return TRUE;
  if (found == small::Lookup::kNotLive) {
    ReportMisuseUnlocked("HeapFree", lpMem);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  Heap* heap = FindHeap(s, hHeap);
  auto it = heap != nullptr ? heap->blocks.find(lpMem) : decltype(heap->blocks.end()){};
  if (heap == nullptr || it == heap->blocks.end()) {
    ReportMisuse(s, "HeapFree", lpMem);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  heap->used -= it->second;
  heap->blocks.erase(it);
  std::free(lpMem);
  return TRUE;
}

SIZE_T WINAPI HeapSize(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  SIZE_T smallSize = 0;
  switch (FindSmall(hHeap, lpMem, &smallSize)) {
    case small::Lookup::kLive:
      return smallSize;
    case small::Lookup::kNotLive:
      SetLastError(ERROR_INVALID_PARAMETER);
      return static_cast<SIZE_T>(-1);
    case small::Lookup::kElsewhere:
      break;
  }
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  Heap* heap = FindHeap(s, hHeap);
  auto it = heap != nullptr ? heap->blocks.find(const_cast<void*>(lpMem)) : decltype(heap->blocks.end()){};
  if (heap == nullptr || it == heap->blocks.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return static_cast<SIZE_T>(-1);
  }
  return it->second;
}

BOOL WINAPI HeapValidate(HANDLE hHeap, DWORD, LPCVOID lpMem) {
  SIZE_T smallSize = 0;
  const small::Lookup found = lpMem != nullptr ? FindSmall(hHeap, lpMem, &smallSize) : small::Lookup::kElsewhere;
  if (found != small::Lookup::kElsewhere) return found == small::Lookup::kLive;
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  Heap* heap = FindHeap(s, hHeap);
  if (heap == nullptr) return FALSE;
  return lpMem == nullptr || heap->blocks.count(const_cast<void*>(lpMem)) != 0;
}

}  // extern "C"

namespace platform::testing {

std::size_t LiveHeapBlockCount() {
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  std::size_t n = s.globalBlocks.size() + small::LiveCount();
  for (Heap* heap : s.heaps) n += heap->blocks.size();
  return n;
}

std::vector<std::string> TakeHeapMisuse() {
  MemoryState& s = TheMemory();
  std::lock_guard<std::mutex> guard(s.lock);
  std::vector<std::string> out;
  out.swap(s.misuse);
  return out;
}

}  // namespace platform::testing
