// The ordinal table the build embeds in each package library as an ELF note
// (name "KEST", type 0x4B4F5244), read back from a loaded library.
#pragma once

#include <platform/testing.h>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kOrdinalNoteType = 0x4B4F5244;
// The string table embedded in a package library ("KSTR"): see modules.cpp.
inline constexpr std::uint32_t kStringNoteType = 0x4B535452;

// Walks one PT_NOTE segment and calls `each` with the descriptor of every
// "KEST" note of `type`; `each` answers false for a malformed descriptor.
// Returns false when the segment or a descriptor is malformed.
bool ForEachKestNote(const std::uint8_t* segment, std::size_t size, std::size_t align, std::uint32_t type,
                     const std::function<bool(const std::uint8_t*, std::size_t)>& each);

// Calls `each` with every well-formed "KEST" note of `type` of a library
// loaded with dlopen.
void ReadModuleNotes(void* dlHandle, std::uint32_t type,
                     const std::function<bool(const std::uint8_t*, std::size_t)>& each);

// Parses one PT_NOTE segment of `size` bytes aligned to `align` (4 or 8) and
// appends the entries of an ordinal note to `out`. Returns false when the
// segment holds an ordinal note that is malformed; nothing is read outside it.
bool ParseOrdinalNotes(const std::uint8_t* segment, std::size_t size, std::size_t align,
                       std::vector<testing::OrdinalExport>& out);

// The ordinal table of a library loaded with dlopen: the entries of its
// well-formed ordinal notes (empty without one).
std::vector<testing::OrdinalExport> ReadModuleOrdinals(void* dlHandle);

}  // namespace platform
