// The process-wide handle table of the layer. Every kernel object a HANDLE can
// name (files, events, mutexes, semaphores, threads, mappings, ...) derives from
// KernelObject; CloseHandle removes the table's reference and the object dies
// with its last user, so a wait or a read in progress keeps it alive.
#pragma once

#include <windows.h>

#include <memory>

namespace platform {

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Short name of the kind, for diagnostics and the live-handle counters.
  virtual const char* Kind() const = 0;
};

// Registers an object and returns its new handle (never null or
// INVALID_HANDLE_VALUE).
HANDLE InsertHandle(std::shared_ptr<KernelObject> object);

// The object behind a handle, or null for an unknown or closed handle.
std::shared_ptr<KernelObject> LookupHandle(HANDLE handle);

// The object behind a handle if it is of type T, else null.
template <class T>
std::shared_ptr<T> LookupHandleAs(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(LookupHandle(handle));
}

// Removes a handle from the table; false when it was not there.
bool RemoveHandle(HANDLE handle);

// A new handle value for an object kept outside this table (GDI objects,
// device contexts, the graphics engine's palettes, surfaces and devices).
// Values are never handed out twice in a run, so a handle kept after its
// object died finds nothing rather than the object that took the freed
// memory; their low bits are ones no aligned object address has, so such a
// handle never equals an object's address either.
void* NewObjectHandle();

// Number of handles in the table.
std::size_t LiveHandleCount();

}  // namespace platform
