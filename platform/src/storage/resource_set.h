// The resources of one module, whatever it came from: the resource section of
// a PE file opened as a data file, a fake module's tables, or the string table
// embedded in a package library. Entries are keyed type / name / language as
// in a PE resource directory; a key is a 16-bit identifier or an upper-case name.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "text.h"

namespace platform::storage {

struct ResourceKey {
  WORD id = 0;   // used when name is empty
  WString name;  // upper case
  bool operator<(const ResourceKey& o) const {
    if (name.empty() != o.name.empty()) return name.empty();  // identifiers first
    return name.empty() ? id < o.id : name < o.name;
  }
  bool operator==(const ResourceKey& o) const { return id == o.id && name == o.name; }
};

// A key from the LPCWSTR form the resource functions take: MAKEINTRESOURCE,
// "#123", or a name. Nothing for null.
std::optional<ResourceKey> KeyFromArgument(LPCWSTR value);

struct ResourceData {
  WORD language;
  const BYTE* data;
  DWORD size;
};

class ResourceSet {
 public:
  // Adds an entry whose bytes live elsewhere (in the owner's file image).
  void Add(const ResourceKey& type, const ResourceKey& name, WORD language, const BYTE* data, DWORD size);
  // Adds an entry whose bytes the set keeps.
  void AddOwned(const ResourceKey& type, const ResourceKey& name, WORD language, std::vector<BYTE> bytes);
  // Builds RT_STRING blocks (16 strings each, length-prefixed UTF-16) from
  // identifier -> text, as the resource compiler lays them out.
  void AddStringTable(const std::map<UINT, WString>& strings, WORD language);

  // The entry of the wanted language, else neutral, else the first one.
  const ResourceData* Find(const ResourceKey& type, const ResourceKey& name,
                           std::optional<WORD> language) const;
  std::size_t size() const { return count_; }
  // Every entry, by type and name (for readers that walk them all).
  const std::map<ResourceKey, std::map<ResourceKey, std::vector<ResourceData>>>& entries() const {
    return entries_;
  }

 private:
  std::map<ResourceKey, std::map<ResourceKey, std::vector<ResourceData>>> entries_;
  std::vector<std::vector<BYTE>> owned_;
  std::size_t count_ = 0;
};

// One string of a string-table block: little-endian UTF-16 code units that
// need not be aligned in the file.
struct BlockString {
  const BYTE* units;
  std::size_t length;  // in code units
  WCHAR At(std::size_t i) const;
};

// Reads string `id` from a string-table block: the block holds 16 strings,
// each a u16 length followed by that many UTF-16 code units. Nothing when the
// block is too short for the lengths it claims.
std::optional<BlockString> StringFromBlock(const BYTE* block, DWORD size, UINT id);

}  // namespace platform::storage
