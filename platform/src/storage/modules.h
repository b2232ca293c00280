// The module table of the layer: package libraries (.so files opened by their
// Windows names), PE files opened as data files, fake modules registered by
// tests, and the process itself. An HMODULE is the address of its record.
#pragma once

#include <windows.h>

#include <memory>

#include "resource_set.h"

namespace platform::storage {

struct Module;

// The resources of a module, kept alive while the caller holds the pointer;
// null (last error set) for an unknown handle. A null handle is the process.
std::shared_ptr<const ResourceSet> ResourcesOf(HMODULE module);

}  // namespace platform::storage
