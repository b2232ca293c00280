// Reads the ordinal table of a loaded library: the build turns each library's
// .def into an ELF note, found here through the library's program headers.
#include "module_ordinals.h"

#include <dlfcn.h>
#include <link.h>

#include <cstring>

namespace platform {
namespace {

// Assembles the value byte by byte, low byte first, so `p` may have any alignment; callers must
// have checked that four bytes are there. The casts come before the shifts because a byte promoted
// to int could be shifted into its sign bit.
std::uint32_t ReadU32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::size_t AlignUp(std::size_t v, std::size_t a) {
  return (v + a - 1) / a * a;
}

// Decodes the descriptor: u32 count, count x (u32 ordinal, u32 name offset),
// names as NUL-terminated text inside the descriptor.
bool ParseDescriptor(const std::uint8_t* desc, std::size_t size, std::vector<testing::OrdinalExport>& out) {
  // A descriptor too short for its count is malformed, and this test also keeps `size - 4` below
  // from wrapping.
  if (size < 4) return false;
  const std::uint32_t count = ReadU32(desc);
  // Dividing the space instead of multiplying the count avoids overflow on a huge count. With size
  // 20, (20 - 4) / 8 allows two entries.
  if (count > (size - 4) / 8) return false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = desc + 4 + static_cast<std::size_t>(i) * 8;
    const std::uint32_t ordinal = ReadU32(entry);
    const std::uint32_t offset = ReadU32(entry + 4);
    // Offsets count from the start of the descriptor, not from the end of the entry table. One
    // entry named "Foo" takes 4 + 8 + 4 = 16 bytes and has offset 12.
    if (offset >= size) return false;
    const void* end = std::memchr(desc + offset, 0, size - offset);
    if (end == nullptr) return false;
    // Entries go out as they are decoded, so a failure at a later entry leaves the earlier ones in
    // `out`.
    out.push_back({ordinal, std::string(reinterpret_cast<const char*>(desc + offset),
                                        static_cast<const std::uint8_t*>(end) - (desc + offset))});
  }
  return true;
}

}  // namespace

bool ForEachKestNote(const std::uint8_t* segment, std::size_t size, std::size_t align, std::uint32_t type,
                     const std::function<bool(const std::uint8_t*, std::size_t)>& each) {
  if (align != 8) align = 4;
  std::size_t pos = 0;
  // `pos` never passes `size`, since each advance is checked first, so the subtraction cannot
  // wrap. Fewer than 12 bytes left cannot hold a header and end the walk without an error.
  while (size - pos >= 12) {
    const std::uint32_t namesz = ReadU32(segment + pos);
    const std::uint32_t descsz = ReadU32(segment + pos + 4);
    const std::uint32_t noteType = ReadU32(segment + pos + 8);
    pos += 12;
    const std::size_t nameSpan = AlignUp(namesz, align);
    if (nameSpan > size - pos) return false;
    const std::uint8_t* name = segment + pos;
    pos += nameSpan;
    const std::size_t descSpan = AlignUp(descsz, align);
    if (descSpan > size - pos) return false;
    const std::uint8_t* desc = segment + pos;
    pos += descSpan;
    // The five bytes compared include the terminating NUL that the name size counts. Notes of
    // other names or types are stepped over.
    if (noteType == type && namesz == 5 && std::memcmp(name, "KEST", 5) == 0) {
      if (!each(desc, descsz)) return false;
    }
  }
  return true;
}

bool ParseOrdinalNotes(const std::uint8_t* segment, std::size_t size, std::size_t align,
                       std::vector<testing::OrdinalExport>& out) {
  return ForEachKestNote(
      segment, size, align, kOrdinalNoteType,
      [&](const std::uint8_t* desc, std::size_t descsz) { return ParseDescriptor(desc, descsz, out); });
}

void ReadModuleNotes(void* dlHandle, std::uint32_t type,
                     const std::function<bool(const std::uint8_t*, std::size_t)>& each) {
  struct Search {
    const link_map* map;
    std::uint32_t type;
    const std::function<bool(const std::uint8_t*, std::size_t)>* each;
  } search{nullptr, type, &each};
  link_map* map = nullptr;
  if (dlHandle == nullptr || dlinfo(dlHandle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr) return;
  search.map = map;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        // Both load address and name must match the link map to pick out the library behind the
        // handle.
        if (info->dlpi_addr != s->map->l_addr || info->dlpi_name == nullptr ||
            std::strcmp(info->dlpi_name, s->map->l_name) != 0) {
          return 0;
        }
        for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
          const ElfW(Phdr)& ph = info->dlpi_phdr[i];
          if (ph.p_type != PT_NOTE) continue;
          const auto* seg = reinterpret_cast<const std::uint8_t*>(info->dlpi_addr + ph.p_vaddr);
          // The result is dropped, so a malformed segment ends only its own walk and later PT_NOTE
          // segments are still read.
          ForEachKestNote(seg, ph.p_memsz, ph.p_align, s->type, *s->each);
        }
        // A nonzero result stops dl_iterate_phdr once the library has been handled.
        return 1;
      },
      &search);
}

std::vector<testing::OrdinalExport> ReadModuleOrdinals(void* dlHandle) {
  std::vector<testing::OrdinalExport> entries;
  ReadModuleNotes(dlHandle, kOrdinalNoteType, [&](const std::uint8_t* desc, std::size_t size) {
    // A malformed note adds nothing.
    std::vector<testing::OrdinalExport> found;
    if (ParseDescriptor(desc, size, found)) entries.insert(entries.end(), found.begin(), found.end());
    // Answering true even after a bad note keeps the walk going to the notes behind it; `found`
    // holds back the partial entries that ParseDescriptor may have left.
    return true;
  });
  return entries;
}

namespace testing {

std::vector<OrdinalExport> ReadOrdinalTable(void* dlHandle) {
  return ReadModuleOrdinals(dlHandle);
}

}  // namespace testing
}  // namespace platform
