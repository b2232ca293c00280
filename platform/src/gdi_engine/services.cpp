// Memory, semaphores, arithmetic and the abort check of the engine.
#include <windows.h>

#include <winddi.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include <platform/testing_engine.h>
#include "../failure_injection.h"
#include "../kernel_objects.h"
#include "engine_objects.h"

namespace platform::engine {
namespace {

// The mutex is recursive, so a thread may acquire a semaphore it already holds and must then
// release it as many times.
struct Semaphore : EngineObject {
  std::recursive_mutex mutex;
  const char* Kind() const override { return "semaphore"; }
};

// Engine memory carries its size in front so that a free needs no table.
constexpr std::size_t kHeader = 16;

// The counter is a local static, so it is ready on first use whatever the start-up order of other
// globals.
std::atomic<std::size_t>& LiveBlocks() {
  static std::atomic<std::size_t> live{0};
  return live;
}

void* Allocate(std::size_t size, bool zero) {
  // Without this test, a size near SIZE_MAX would wrap when the header is added and yield a tiny
  // block.
  if (size > (SIZE_MAX - kHeader)) return nullptr;
  auto* block =
      static_cast<unsigned char*>(zero ? std::calloc(1, size + kHeader) : std::malloc(size + kHeader));
  if (block == nullptr) return nullptr;
  std::memcpy(block, &size, sizeof size);
  ++LiveBlocks();
  // The caller's pointer lies kHeader bytes into the real block, and Release steps back by the
  // same amount.
  return block + kHeader;
}

// Takes only pointers that came from Allocate. Null is ignored and does not touch the count.
void Release(void* p) {
  if (p == nullptr) return;
  --LiveBlocks();
  std::free(static_cast<unsigned char*>(p) - kHeader);
}

}  // namespace

// One flag for the whole process, used by EngCheckAbort when the surface's device has no abort
// check of its own.
std::atomic<bool>& JobAborted() {
  static std::atomic<bool> aborted{false};
  return aborted;
}

}  // namespace platform::engine

extern "C" {

PVOID APIENTRY EngAllocMem(ULONG Flags, ULONG MemSize, ULONG Tag) {
  (void)Tag;
  // A size of zero gives null, just as a failed allocation does.
  if (platform::ShouldFail("EngAllocMem") || MemSize == 0) return nullptr;
  return platform::engine::Allocate(MemSize, (Flags & FL_ZERO_MEMORY) != 0);
}

VOID APIENTRY EngFreeMem(PVOID Mem) {
  platform::engine::Release(Mem);
}

PVOID APIENTRY EngAllocUserMem(SIZE_T cj, ULONG tag) {
  (void)tag;
  if (platform::ShouldFail("EngAllocUserMem") || cj == 0) return nullptr;
  // User memory comes back zeroed, whereas EngAllocMem zeroes only on FL_ZERO_MEMORY.
  return platform::engine::Allocate(cj, true);
}

VOID APIENTRY EngFreeUserMem(PVOID pv) {
  platform::engine::Release(pv);
}

INT APIENTRY EngMulDiv(INT a, INT b, INT c) {
  // The engine rounds and overflows as the kernel's MulDiv does.
  return MulDiv(a, b, c);
}

HSEMAPHORE APIENTRY EngCreateSemaphore(VOID) {
  if (platform::ShouldFail("EngCreateSemaphore")) return nullptr;
  auto semaphore = std::make_unique<platform::engine::Semaphore>();
  const void* key = platform::NewObjectHandle();
  // The registry takes ownership, and the handle is merely the key under which the semaphore is
  // found again.
  platform::engine::Register(key, std::move(semaphore));
  return reinterpret_cast<HSEMAPHORE>(const_cast<void*>(key));
}

VOID APIENTRY EngAcquireSemaphore(HSEMAPHORE hsem) {
  auto* s = platform::engine::FindAs<platform::engine::Semaphore>(hsem);
  // An unknown handle is ignored. Unlocking must happen on the thread that locked, as the mutex
  // demands.
  if (s != nullptr) s->mutex.lock();
}

VOID APIENTRY EngReleaseSemaphore(HSEMAPHORE hsem) {
  auto* s = platform::engine::FindAs<platform::engine::Semaphore>(hsem);
  if (s != nullptr) s->mutex.unlock();
}

VOID APIENTRY EngDeleteSemaphore(HSEMAPHORE hsem) {
  // The typed lookup keeps the handle of some other kind of object from being unregistered here.
  if (platform::engine::FindAs<platform::engine::Semaphore>(hsem) != nullptr)
    platform::engine::Unregister(hsem);
}

BOOL APIENTRY EngCheckAbort(SURFOBJ* pso) {
  if (pso != nullptr) {
    const platform::engine::Device* device = platform::engine::DeviceFromHandle(pso->hdev);
    // A device with its own check has the final say, even when that says no. The process-wide flag
    // is not consulted then.
    if (device != nullptr && device->checkAbort) return device->checkAbort() ? TRUE : FALSE;
  }
  return platform::engine::JobAborted() ? TRUE : FALSE;
}

}  // extern "C"

namespace platform::testing {

void SetEngineJobAborted(bool aborted) {
  platform::engine::JobAborted() = aborted;
}

}  // namespace platform::testing

namespace platform::testing {

std::size_t LiveEngineMemoryBlockCount() {
  return platform::engine::LiveBlocks().load();
}

}  // namespace platform::testing
