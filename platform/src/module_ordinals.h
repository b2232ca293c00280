// The ordinal table the build embeds in each package library as an ELF note
// (name "KEST", type 0x4B4F5244), read back from a loaded library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <platform/testing.h>
#include <vector>

namespace platform {

inline constexpr std::uint32_t kOrdinalNoteType = 0x4B4F5244;

// Parses one PT_NOTE segment of `size` bytes aligned to `align` (4 or 8) and
// appends the entries of an ordinal note to `out`. Returns false when the
// segment holds an ordinal note that is malformed; nothing is read outside it.
bool ParseOrdinalNotes(const std::uint8_t* segment, std::size_t size, std::size_t align,
                       std::vector<testing::OrdinalExport>& out);

}  // namespace platform
