// PE resource reader: DOS header -> PE header -> optional header (resource
// directory entry) -> section table -> three-level resource directory.
#include "pe_image.h"

#include <vector>

namespace platform::storage {
namespace {

// Collects the resources of a PE image held in memory into a ResourceSet, without loading or
// running it. ReadPeResources builds a Parser, whose Run checks the headers, records the sections
// and then walks the type, name and language levels through nested callbacks. Reads go through
// Reader, which refuses offsets outside the image. Two kinds of address occur: RVAs, which MapRva
// turns into file offsets, and offsets relative to the resource directory, which DirHas checks.
// The first failure stores its message and ends the walk.
constexpr std::uint16_t kPe32Magic = 0x10B;
constexpr std::uint16_t kPe32PlusMagic = 0x20B;
constexpr std::uint32_t kResourceDirectoryIndex = 2;
constexpr std::size_t kSectionHeaderSize = 40;
constexpr std::size_t kDirectoryHeaderSize = 16;
constexpr std::size_t kDirectoryEntrySize = 8;
constexpr std::size_t kDataEntrySize = 16;
constexpr std::uint32_t kHighBit = 0x80000000u;
// Limits the entries of all directories in one image together, not those of each directory.
constexpr std::size_t kMaxEntries = 1u << 16;

// A bounded little-endian view of the image.
class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Has(std::size_t offset, std::size_t length) const {
    // Subtracting instead of adding keeps huge values from wrapping. With 100 bytes, offset 90 and
    // length 20, the test is 20 <= 10 and fails.
    return offset <= size_ && length <= size_ - offset;
  }
  bool U16(std::size_t offset, std::uint16_t& v) const {
    if (!Has(offset, 2)) return false;
    // Built from single bytes, so unaligned offsets and the host's byte order do not matter.
    v = static_cast<std::uint16_t>(data_[offset] | (data_[offset + 1] << 8));
    return true;
  }
  bool U32(std::size_t offset, std::uint32_t& v) const {
    if (!Has(offset, 4)) return false;
    v = static_cast<std::uint32_t>(data_[offset]) | (static_cast<std::uint32_t>(data_[offset + 1]) << 8) |
        (static_cast<std::uint32_t>(data_[offset + 2]) << 16) |
        (static_cast<std::uint32_t>(data_[offset + 3]) << 24);
    return true;
  }
  // Does no check of its own; the range must have passed Has or MapRva first.
  const std::uint8_t* At(std::size_t offset) const { return data_ + offset; }
  std::size_t size() const { return size_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

struct Section {
  std::uint32_t virtualAddress, virtualSize, rawSize, rawOffset;
};

// ReadPeResources fills this by position, so a field added or moved here must be matched there.
struct Parser {
  Reader r;
  std::vector<Section> sections;
  std::size_t dirOffset = 0;  // file offset of the resource directory
  std::size_t dirSize = 0;    // bytes of the resource section after dirOffset
  ResourceSet* out = nullptr;
  std::string error;
  std::size_t visited = 0;

  // Returns false so that a caller can fail in one statement. MapRva and DirHas set no message;
  // their callers do.
  bool Fail(const char* what) {
    error = what;
    return false;
  }

  // File offset and bytes available from an RVA, within one section's raw data.
  bool MapRva(std::uint32_t rva, std::uint32_t length, std::size_t& offset) const {
    for (const Section& s : sections) {
      // An address past the raw bytes still belongs to its section when the virtual size is
      // larger; it then fails below instead of being matched to another section.
      const std::uint64_t span = s.virtualSize > s.rawSize ? s.virtualSize : s.rawSize;
      if (rva < s.virtualAddress || rva - s.virtualAddress >= span) continue;
      const std::uint64_t delta = rva - s.virtualAddress;
      // For a section at RVA 0x1000 with 0x200 raw bytes at file offset 0x400, RVA 0x1010 with
      // length 0x20 gives offset 0x410. RVA 0x11F0 with that length would end at 0x210 and is
      // refused. The 64-bit sum cannot wrap.
      if (delta + length > s.rawSize) return false;  // not backed by file bytes
      const std::uint64_t fileOffset = static_cast<std::uint64_t>(s.rawOffset) + delta;
      if (!r.Has(static_cast<std::size_t>(fileOffset), length)) return false;
      offset = static_cast<std::size_t>(fileOffset);
      return true;
    }
    return false;
  }

  // An offset inside the resource directory (relative to its start).
  bool DirHas(std::uint32_t relative, std::size_t length) const {
    return relative <= dirSize && length <= dirSize - relative;
  }

  bool ReadKey(std::uint32_t nameField, ResourceKey& key) {
    // The high bit tells a name from a number: 0x80000120 means a name stored 0x120 bytes into the
    // directory, while 5 is simply identifier 5.
    if (!(nameField & kHighBit)) {
      if (nameField > 0xFFFF) return Fail("resource identifier out of range");
      key.id = static_cast<WORD>(nameField);
      return true;
    }
    const std::uint32_t rel = nameField & ~kHighBit;
    std::uint16_t length = 0;
    if (!DirHas(rel, 2) || !r.U16(dirOffset + rel, length)) return Fail("resource name outside the section");
    // The stored length counts 16-bit characters, hence the doubling, and no terminator is
    // expected.
    if (length == 0 || !DirHas(rel + 2, static_cast<std::size_t>(length) * 2)) {
      return Fail("resource name outside the section");
    }
    WString name;
    for (std::uint16_t i = 0; i < length; ++i) {
      std::uint16_t c = 0;
      r.U16(dirOffset + rel + 2 + i * 2u, c);
      // Folding to upper case gives names that differ only in case the same key.
      name.push_back(FoldUpper(static_cast<WCHAR>(c)));
    }
    key.name = std::move(name);
    return true;
  }

  // Reads the directory at `rel`; calls `each(key, field)` per entry.
  template <class F>
  bool Directory(std::uint32_t rel, F each) {
    std::uint16_t named = 0, ids = 0;
    if (!DirHas(rel, kDirectoryHeaderSize) || !r.U16(dirOffset + rel + 12, named) ||
        !r.U16(dirOffset + rel + 14, ids)) {
      return Fail("resource directory outside the section");
    }
    const std::size_t count = static_cast<std::size_t>(named) + ids;
    // Checked once for the whole table, so the entry reads in the loop below cannot fail and their
    // results are not tested.
    if (!DirHas(rel + kDirectoryHeaderSize, count * kDirectoryEntrySize)) {
      return Fail("resource directory entries outside the section");
    }
    // Directories may point back at each other; bound the whole walk.
    visited += count;
    // The depth is fixed at three levels, but shared directories multiply the work. If 300 types
    // all point to one directory of 300 names, that would be 90,300 entries, and the walk stops
    // once it passes 65,536.
    if (visited > kMaxEntries) return Fail("too many resource directory entries");
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t at = dirOffset + rel + kDirectoryHeaderSize + i * kDirectoryEntrySize;
      std::uint32_t nameField = 0, target = 0;
      r.U32(at, nameField);
      r.U32(at + 4, target);
      ResourceKey key;
      if (!ReadKey(nameField, key)) return false;
      if (!each(key, target)) return false;
    }
    return true;
  }

  bool Run() {
    std::uint16_t mz = 0;
    if (!r.U16(0, mz) || mz != 0x5A4D) return Fail("no MZ header");
    std::uint32_t peOffset = 0;
    if (!r.U32(0x3C, peOffset)) return Fail("truncated DOS header");
    std::uint32_t signature = 0;
    if (!r.U32(peOffset, signature) || signature != 0x00004550) return Fail("no PE signature");
    const std::size_t coff = static_cast<std::size_t>(peOffset) + 4;
    std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
    if (!r.U16(coff + 2, sectionCount) || !r.U16(coff + 16, optionalSize))
      return Fail("truncated file header");
    const std::size_t optional = coff + 20;
    // The optional header must lie wholly inside the file at its stated size, so later fields need
    // only be compared with optionalSize.
    if (!r.Has(optional, optionalSize) || !r.U16(optional, magic)) return Fail("truncated optional header");
    std::size_t countField = 0, dirs = 0;
    if (magic == kPe32Magic) {
      // Offsets within the optional header of the directory count and of the first directory
      // entry. PE32+ has wider fields before them, so both lie 16 bytes further on.
      countField = 92;
      dirs = 96;
    } else if (magic == kPe32PlusMagic) {
      countField = 108;
      dirs = 112;
    } else {
      return Fail("unknown optional header magic");
    }
    std::uint32_t dirCount = 0;
    if (optionalSize < countField + 4 || !r.U32(optional + countField, dirCount)) {
      return Fail("optional header too short");
    }
    const std::size_t resourceEntry = dirs + kResourceDirectoryIndex * 8;
    // The entry starts at 96 + 16 = 112 for PE32 and 112 + 16 = 128 for PE32+, so the header needs
    // at least 120 or 136 bytes. A header without this entry is an error, unlike an entry that is
    // zero.
    if (dirCount <= kResourceDirectoryIndex || optionalSize < resourceEntry + 8) {
      return Fail("no resource directory entry");
    }
    std::uint32_t resourceRva = 0, resourceSize = 0;
    r.U32(optional + resourceEntry, resourceRva);
    r.U32(optional + resourceEntry + 4, resourceSize);
    // The section table follows the stated size of the optional header, not the last directory
    // entry that is used.
    const std::size_t table = optional + optionalSize;
    if (!r.Has(table, static_cast<std::size_t>(sectionCount) * kSectionHeaderSize)) {
      return Fail("section table outside the file");
    }
    for (std::uint16_t i = 0; i < sectionCount; ++i) {
      const std::size_t at = table + i * kSectionHeaderSize;
      Section s{};
      r.U32(at + 8, s.virtualSize);
      r.U32(at + 12, s.virtualAddress);
      r.U32(at + 16, s.rawSize);
      r.U32(at + 20, s.rawOffset);
      // A file cut short loses section bytes: refuse it whole, as the loader does.
      if (s.rawSize != 0 && !r.Has(s.rawOffset, s.rawSize))
        return Fail("section data beyond the end of the file");
      sections.push_back(s);
    }
    // Succeeds and adds nothing to `out`. This is also the only use of resourceSize; the real
    // limit is worked out from the section below.
    if (resourceRva == 0 || resourceSize == 0) return true;  // an image without resources
    // The directory may claim more than the section holds; read what is there.
    std::size_t offset = 0;
    if (!MapRva(resourceRva, static_cast<std::uint32_t>(kDirectoryHeaderSize), offset)) {
      return Fail("resource directory outside the file");
    }
    dirOffset = offset;
    for (const Section& s : sections) {
      // Finds how many raw bytes remain from the directory to the end of its section. With 0x600
      // raw bytes and the directory 0x100 into them, dirSize is 0x500.
      if (resourceRva >= s.virtualAddress && resourceRva - s.virtualAddress < s.rawSize) {
        dirSize = s.rawSize - (resourceRva - s.virtualAddress);
        break;
      }
    }
    // DirHas must never allow bytes past the file's end, because reads that follow it ignore their
    // results.
    if (dirSize > r.size() - dirOffset) dirSize = r.size() - dirOffset;
    // At the first two levels the high bit marks a subdirectory, and the other bits are its offset
    // from the start of the resource directory. At the language level the bit must be clear, as
    // the target is a data entry.
    return Directory(0, [&](const ResourceKey& type, std::uint32_t typeTarget) {
      if (!(typeTarget & kHighBit)) return Fail("type entry is not a directory");
      return Directory(typeTarget & ~kHighBit, [&](const ResourceKey& name, std::uint32_t nameTarget) {
        if (!(nameTarget & kHighBit)) return Fail("name entry is not a directory");
        return Directory(nameTarget & ~kHighBit, [&](const ResourceKey& lang, std::uint32_t dataTarget) {
          if (dataTarget & kHighBit) return Fail("language entry is a directory");
          if (!lang.name.empty()) return Fail("language given by name");
          std::uint32_t dataRva = 0, dataSize = 0;
          if (!DirHas(dataTarget, kDataEntrySize) || !r.U32(dirOffset + dataTarget, dataRva) ||
              !r.U32(dirOffset + dataTarget + 4, dataSize)) {
            return Fail("data entry outside the section");
          }
          std::size_t dataOffset = 0;
          // The data entry holds an RVA, not an offset into the directory, so the bytes may lie in
          // another section.
          if (!MapRva(dataRva, dataSize, dataOffset)) return Fail("resource data outside the file");
          // The pointer passed on points into the caller's image.
          out->Add(type, name, lang.id, r.At(dataOffset), dataSize);
          return true;
        });
      });
    });
  }
};

}  // namespace

// `out` is filled during the walk, so after a failure it may already hold the resources found
// before it; callers must check `ok`. The error text is empty on success.
PeParseResult ReadPeResources(const std::uint8_t* image, std::size_t size, ResourceSet& out) {
  Parser p{Reader(image, size), {}, 0, 0, &out, {}, 0};
  PeParseResult result;
  result.ok = p.Run();
  result.error = p.error;
  return result;
}

}  // namespace platform::storage
