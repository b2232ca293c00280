// Resource tables of modules, and the string-table block layout.
#include "resource_set.h"

namespace platform::storage {

// Stores a module's resources by type, name and language, and packs and unpacks string-table
// blocks. KeyFromArgument turns a Win32 argument into the key that Add files under and Find looks
// up. AddStringTable builds blocks and hands them to AddOwned, which keeps the bytes and registers
// them through Add. StringFromBlock walks such a block and returns a view into it, not a copy, so
// the block must outlive the result.
std::optional<ResourceKey> KeyFromArgument(LPCWSTR value) {
  if (value == nullptr) return std::nullopt;
  ResourceKey key;
  if (IS_INTRESOURCE(value)) {
    key.id = static_cast<WORD>(reinterpret_cast<ULONG_PTR>(value));
    return key;
  }
  const std::size_t len = WLen(value);
  if (len > 1 && value[0] == u'#') {
    std::uint32_t id = 0;
    for (std::size_t i = 1; i < len; ++i) {
      if (value[i] < u'0' || value[i] > u'9') return std::nullopt;
      id = id * 10 + (value[i] - u'0');
      // Checking after every digit keeps the 32-bit sum from overflowing: "#123" runs through 1,
      // 12 and 123, and "#65536" is refused.
      if (id > 0xFFFF) return std::nullopt;
    }
    key.id = static_cast<WORD>(id);
    return key;
  }
  key.name = UpperKey(WStringView(value, len));
  return key;
}

void ResourceSet::Add(const ResourceKey& type, const ResourceKey& name, WORD language, const BYTE* data,
                      DWORD size) {
  // Growing this vector can move its entries, so pointers returned by Find hold only while nothing
  // more is added under the same type and name.
  entries_[type][name].push_back(ResourceData{language, data, size});
  ++count_;
}

void ResourceSet::AddOwned(const ResourceKey& type, const ResourceKey& name, WORD language,
                           std::vector<BYTE> bytes) {
  owned_.push_back(std::move(bytes));
  // The entry points into the kept vector. When owned_ grows, the inner vectors are moved and
  // their heap buffers stay where they are, so earlier entries remain valid.
  const std::vector<BYTE>& kept = owned_.back();
  Add(type, name, language, kept.data(), static_cast<DWORD>(kept.size()));
}

void ResourceSet::AddStringTable(const std::map<UINT, WString>& strings, WORD language) {
  std::map<UINT, std::vector<BYTE>> blocks;
  std::map<UINT, std::map<UINT, const WString*>> byBlock;
  // Identifier 17 goes to block 2, slot 1. Block numbers start at 1.
  for (const auto& [id, text] : strings) byBlock[id / 16 + 1][id % 16] = &text;
  for (const auto& [block, members] : byBlock) {
    std::vector<BYTE> bytes;
    // All 16 slots are written, absent ones as a zero length, because StringFromBlock finds a slot
    // by stepping over those before it.
    for (UINT slot = 0; slot < 16; ++slot) {
      auto it = members.find(slot);
      const WString empty;
      const WString& text = it == members.end() ? empty : *it->second;
      // The length prefix has 16 bits, so longer text is cut to 0xFFFF units.
      const std::size_t n = text.size() > 0xFFFF ? 0xFFFF : text.size();
      bytes.push_back(static_cast<BYTE>(n));
      bytes.push_back(static_cast<BYTE>(n >> 8));
      for (std::size_t i = 0; i < n; ++i) {
        bytes.push_back(static_cast<BYTE>(text[i]));
        bytes.push_back(static_cast<BYTE>(text[i] >> 8));
      }
    }
    ResourceKey type;
    type.id = 6;  // RT_STRING
    ResourceKey name;
    name.id = static_cast<WORD>(block);
    AddOwned(type, name, language, std::move(bytes));
  }
}

const ResourceData* ResourceSet::Find(const ResourceKey& type, const ResourceKey& name,
                                      std::optional<WORD> language) const {
  auto t = entries_.find(type);
  if (t == entries_.end()) return nullptr;
  auto n = t->second.find(name);
  if (n == t->second.end() || n->second.empty()) return nullptr;
  const std::vector<ResourceData>& langs = n->second;
  // Tried in order, and the first entry added is the last resort. With entries 0x0407 and 0x0409,
  // a request for 0x0411 gets 0x0409.
  const WORD preferred[] = {language.value_or(0), 0, 0x0400, 0x0409};
  for (WORD want : preferred) {
    for (const ResourceData& d : langs) {
      if (d.language == want) return &d;
    }
  }
  return &langs.front();
}

std::optional<BlockString> StringFromBlock(const BYTE* block, DWORD size, UINT id) {
  std::size_t pos = 0;
  const UINT slot = id % 16;
  for (UINT i = 0;; ++i) {
    // Testing size first keeps size - 2 from wrapping below zero. The length check further down
    // keeps pos within size, so size - pos cannot wrap either.
    if (size < 2 || pos > size - 2) return std::nullopt;
    const std::size_t length =
        static_cast<std::size_t>(block[pos]) | (static_cast<std::size_t>(block[pos + 1]) << 8);
    pos += 2;
    if (length * 2 > size - pos) return std::nullopt;
    if (i == slot) return BlockString{block + pos, length};
    pos += length * 2;
  }
}

}  // namespace platform::storage

namespace platform::storage {

WCHAR BlockString::At(std::size_t i) const {
  // Joins two bytes instead of reading a WCHAR, since units may sit at an odd address. There is no
  // bounds check: i must be below length.
  return static_cast<WCHAR>(units[i * 2] | (units[i * 2 + 1] << 8));
}

}  // namespace platform::storage
