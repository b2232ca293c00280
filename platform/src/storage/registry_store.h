// The in-memory registry: a tree of keys per root, each with its values in
// the order they were first written and its subkeys in case-insensitive name
// order (the order RegEnumKeyExW answers).
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "text.h"

namespace platform::storage {

struct RegValue {
  WString name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

struct RegKey {
  WString name;
  std::map<WString, std::shared_ptr<RegKey>> subkeys;  // by upper-case name
  std::vector<RegValue> values;
  bool deleted = false;
  bool protectedTree = false;  // writes at or below are refused

  RegValue* FindValue(WStringView name);
  std::shared_ptr<RegKey> Child(WStringView name) const;
  std::shared_ptr<RegKey> AddChild(WStringView name);
};

struct Registry {
  std::recursive_mutex lock;
  std::map<std::uintptr_t, std::shared_ptr<RegKey>> roots;  // by predefined HKEY value
  bool windows95Deletes = false;
};

Registry& TheRegistry();

// Marks a key and everything below it deleted: open handles to them fail.
void MarkDeleted(RegKey& key);

// The predefined root of a name ("HKLM", "HKEY_CURRENT_USER"), or nothing.
std::optional<std::uintptr_t> RootOfName(WStringView name);
const char* ShortRootName(std::uintptr_t root);

// Splits "a\b\c" into components (empty ones dropped).
std::vector<WString> SplitKeyPath(WStringView path);

// The hive text of the whole registry, and its reader (call with the lock held).
std::string SerializeRegistry(Registry& reg);
bool ParseHiveText(Registry& reg, const std::string& text);

}  // namespace platform::storage
