// The module table of the layer: package libraries (.so files opened by their
// Windows names), PE files opened as data files, fake modules registered by
// tests, and the process itself. An HMODULE is the address of its record.
#pragma once

#include <windows.h>

#include <platform/testing_storage.h>

#include <memory>
#include <string>

#include "resource_set.h"

namespace platform::storage {

struct Module;

// The resources of a module, kept alive while the caller holds the pointer;
// null (last error set) for an unknown handle. A null handle is the process.
std::shared_ptr<const ResourceSet> ResourcesOf(HMODULE module);

// Registers a library that the layer supplies itself, found by its file name
// like a fake but kept when tests clear theirs.
void RegisterSystemModule(const std::basic_string<WCHAR>& fileName, testing::FakeModule module);
// Takes such a library away again, as on a system that lacks it; a module
// already loaded stays until it is freed.
void UnregisterSystemModule(const std::basic_string<WCHAR>& fileName);

}  // namespace platform::storage
