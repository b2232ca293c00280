// The registry functions over the in-memory hive. Key handles are a table of
// the layer's own; results are Win32 error codes (the registry functions do
// not set the last error).
#include <platform/testing.h>

#include "../failure_injection.h"
#include "registry_store.h"

namespace platform::storage {

// Keeps the registry as a tree of RegKey nodes in memory and gives callers handles into it. Each
// handle maps to an OpenKey: the node, the access it was opened with, and the ancestors passed on
// the way down. An API call takes the registry lock, finds the node through Resolve or Live, and
// then works on it; calls that change the tree also test protection. Nodes are shared, so a
// deleted one stays alive for the handles still on it and is known by its `deleted` flag.
RegValue* RegKey::FindValue(WStringView wanted) {
  for (RegValue& v : values) {
    if (EqualNoCase(v.name, wanted)) return &v;
  }
  return nullptr;
}

std::shared_ptr<RegKey> RegKey::Child(WStringView wanted) const {
  auto it = subkeys.find(UpperKey(wanted));
  return it == subkeys.end() ? nullptr : it->second;
}

// An existing child is returned unchanged, whatever spelling is asked for. The map is keyed by the
// UpperKey form, while `name` keeps the spelling of the first creation for enumeration.
std::shared_ptr<RegKey> RegKey::AddChild(WStringView wanted) {
  std::shared_ptr<RegKey>& slot = subkeys[UpperKey(wanted)];
  if (!slot) {
    slot = std::make_shared<RegKey>();
    slot->name = WString(wanted);
  }
  return slot;
}

// The whole subtree is marked, not just its top, because handles may be open on keys below it and
// learn only from this flag that their key is gone.
void MarkDeleted(RegKey& key) {
  key.deleted = true;
  for (auto& [name, child] : key.subkeys) MarkDeleted(*child);
}

Registry& TheRegistry() {
  // Allocated once and not freed, so code running during static destruction can still use it. The
  // roots 0x80000000 to 0x80000003 are HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE
  // and HKEY_USERS.
  static Registry* reg = [] {
    auto* r = new Registry;
    for (std::uintptr_t root = 0x80000000u; root <= 0x80000003u; ++root)
      r->roots[root] = std::make_shared<RegKey>();
    return r;
  }();
  return *reg;
}

std::vector<WString> SplitKeyPath(WStringView path) {
  std::vector<WString> parts;
  std::size_t pos = 0;
  // Empty parts are dropped, so leading, doubled and trailing backslashes do not matter: "\A\\B\"
  // gives A and B. An empty path gives no parts, which Walk takes as the starting key itself.
  while (pos <= path.size()) {
    std::size_t end = path.find(u'\\', pos);
    if (end == WStringView::npos) end = path.size();
    if (end > pos) parts.emplace_back(path.substr(pos, end - pos));
    pos = end + 1;
  }
  return parts;
}

namespace {

struct OpenKey {
  std::shared_ptr<RegKey> key;
  REGSAM access;
  std::vector<std::shared_ptr<RegKey>> chain;  // ancestors, for the protection test
};

// Guarded by the registry's lock. Values rise by 4 from 0x9000 and are not reused, so a closed
// handle does not come to mean another key.
struct Handles {
  std::map<std::uintptr_t, OpenKey> open;
  std::uintptr_t next = 0x9000;
};

Handles& TheHandles() {
  static Handles* h = new Handles;
  return *h;
}

std::uintptr_t RootValue(HKEY h) {
  return static_cast<std::uintptr_t>(reinterpret_cast<ULONG_PTR>(h)) & 0xFFFFFFFFu;
}

// The open key behind a handle (roots included). Call with the lock held.
std::optional<OpenKey> Resolve(Registry& reg, HKEY h) {
  const std::uintptr_t v = RootValue(h);
  auto root = reg.roots.find(v);
  // Root handles are sign-extended, as in the 64-bit Windows headers: HKEY_LOCAL_MACHINE is
  // 0xFFFFFFFF80000002. The low half finds the root and the high half must be all ones; other
  // values are looked up whole in the handle table.
  if (root != reg.roots.end() && (reinterpret_cast<ULONG_PTR>(h) >> 32) == 0xFFFFFFFFu) {
    return OpenKey{root->second, KEY_ALL_ACCESS, {}};
  }
  auto& handles = TheHandles().open;
  auto it = handles.find(reinterpret_cast<std::uintptr_t>(h));
  if (it == handles.end()) return std::nullopt;
  // A copy goes out, so a caller can walk on from it without moving the open handle.
  return it->second;
}

// The open key behind a handle when it still exists; its error otherwise.
LSTATUS Live(Registry& reg, HKEY h, std::optional<OpenKey>& out) {
  out = Resolve(reg, h);
  if (!out) return ERROR_INVALID_HANDLE;
  return out->key->deleted ? ERROR_KEY_DELETED : ERROR_SUCCESS;
}

// The flags are read from the nodes at each call, so protecting a key also affects handles opened
// earlier on it or below it.
bool IsProtected(const OpenKey& k) {
  if (k.key->protectedTree) return true;
  for (const auto& a : k.chain) {
    if (a->protectedTree) return true;
  }
  return false;
}

HKEY NewHandle(OpenKey key) {
  Handles& h = TheHandles();
  const std::uintptr_t value = h.next;
  h.next += 4;
  h.open.emplace(value, std::move(key));
  return reinterpret_cast<HKEY>(value);
}

// Moves `at` down the path, adding each key it leaves to `chain`. From a root, "Software\App" ends
// at App with the root and Software in the chain. Protection is tested only when a part must be
// created, so existing keys under a protected one can still be opened.
LSTATUS Walk(OpenKey& at, const WString& subKey, bool create, bool* created) {
  for (const WString& part : SplitKeyPath(subKey)) {
    std::shared_ptr<RegKey> next = at.key->Child(part);
    if (!next) {
      if (!create) return ERROR_FILE_NOT_FOUND;
      if (IsProtected(at)) return ERROR_ACCESS_DENIED;
      next = at.key->AddChild(part);
      if (created != nullptr) *created = true;
    }
    at.chain.push_back(at.key);
    at.key = next;
  }
  return ERROR_SUCCESS;
}

// A null name becomes the empty one, which means the key itself in a path and the default value in
// a value name.
WString WideArg(LPCWSTR s) {
  return s == nullptr ? WString() : WString(s);
}

LSTATUS OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, REGSAM sam, bool create, PHKEY phkResult,
                     LPDWORD disposition, const char* function) {
  if (phkResult == nullptr) return ERROR_INVALID_PARAMETER;
  *phkResult = nullptr;
  if (platform::ShouldFail(function)) return ERROR_ACCESS_DENIED;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> at = Resolve(reg, hKey);
  if (!at) return ERROR_INVALID_HANDLE;
  if (at->key->deleted) return ERROR_KEY_DELETED;
  bool created = false;
  const LSTATUS status = Walk(*at, WideArg(lpSubKey), create, &created);
  if (status != ERROR_SUCCESS) return status;
  // Until here the copy carries the access of the handle it was resolved from; the new handle gets
  // what this caller asked for.
  at->access = sam;
  *phkResult = NewHandle(*at);
  if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  return ERROR_SUCCESS;
}

bool CanWrite(const OpenKey& k) {
  return (k.access & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) != 0;
}

// Copies a name into a caller's buffer counted in characters with the
// terminator; answers ERROR_MORE_DATA when it does not fit.
LSTATUS CopyName(const WString& name, LPWSTR buffer, LPDWORD cch) {
  if (cch == nullptr) return ERROR_INVALID_PARAMETER;
  // On failure the length is left as it was. "App" needs *cch of at least 4 and comes back with 3,
  // the terminator not counted.
  if (buffer == nullptr || *cch < name.size() + 1) {
    return ERROR_MORE_DATA;
  }
  std::copy(name.begin(), name.end(), buffer);
  buffer[name.size()] = 0;
  *cch = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

LSTATUS CopyData(const RegValue& v, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  // Written before the size check, so the type is known even on ERROR_MORE_DATA. A null lpData
  // asks for the size alone and succeeds.
  if (lpType != nullptr) *lpType = v.type;
  const DWORD size = static_cast<DWORD>(v.data.size());
  if (lpData == nullptr) {
    if (lpcbData != nullptr) *lpcbData = size;
    return ERROR_SUCCESS;
  }
  if (lpcbData == nullptr) return ERROR_INVALID_PARAMETER;
  if (*lpcbData < size) {
    *lpcbData = size;
    return ERROR_MORE_DATA;
  }
  std::copy(v.data.begin(), v.data.end(), lpData);
  *lpcbData = size;
  return ERROR_SUCCESS;
}

}  // namespace
}  // namespace platform::storage

using namespace platform::storage;

extern "C" {

LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*ulOptions*/, REGSAM samDesired,
                             PHKEY phkResult) {
  return OpenOrCreate(hKey, lpSubKey, samDesired, false, phkResult, nullptr, "RegOpenKeyExW");
}

LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  return RegOpenKeyExW(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD /*Reserved*/, LPWSTR /*lpClass*/,
                               DWORD /*dwOptions*/, REGSAM samDesired, const LPSECURITY_ATTRIBUTES /*sa*/,
                               PHKEY phkResult, LPDWORD lpdwDisposition) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  return OpenOrCreate(hKey, lpSubKey, samDesired, true, phkResult, lpdwDisposition, "RegCreateKeyExW");
}

LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult) {
  // RegCreateKeyExW refuses a null subkey; here it becomes the empty path, which yields a new
  // handle to hKey's own key.
  return RegCreateKeyExW(hKey, lpSubKey != nullptr ? lpSubKey : u"", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                         phkResult, nullptr);
}

LSTATUS WINAPI RegCloseKey(HKEY hKey) {
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  // Live is not used, so a handle to a deleted key can still be closed. Roots are not in the
  // table: closing one falls through to Resolve and succeeds, while a handle closed twice gives
  // ERROR_INVALID_HANDLE.
  if (TheHandles().open.erase(reinterpret_cast<std::uintptr_t>(hKey)) != 0) return ERROR_SUCCESS;
  return Resolve(reg, hKey) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD /*lpReserved*/, LPDWORD lpType,
                                LPBYTE lpData, LPDWORD lpcbData) {
  if (platform::ShouldFail("RegQueryValueExW")) return ERROR_ACCESS_DENIED;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  const RegValue* v = k->key->FindValue(WideArg(lpValueName));
  if (v == nullptr) return ERROR_FILE_NOT_FOUND;
  return CopyData(*v, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD /*Reserved*/, DWORD dwType,
                              const BYTE* lpData, DWORD cbData) {
  if (platform::ShouldFail("RegSetValueExW")) return ERROR_ACCESS_DENIED;
  if (lpData == nullptr && cbData != 0) return ERROR_NOACCESS;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  if (!CanWrite(*k) || IsProtected(*k)) return ERROR_ACCESS_DENIED;
  std::vector<BYTE> data(lpData, lpData + cbData);  // stored as given, terminator or not
  const WString name = WideArg(lpValueName);
  if (RegValue* v = k->key->FindValue(name)) {
    // Replaced in place, so the value keeps its enumeration index and its first spelling.
    v->type = dwType;
    v->data = std::move(data);
  } else {
    k->key->values.push_back(RegValue{name, dwType, std::move(data)});
  }
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData, DWORD /*cbData*/) {
  if (dwType != REG_SZ || lpData == nullptr) return ERROR_INVALID_PARAMETER;
  HKEY target = hKey;
  const bool sub = lpSubKey != nullptr && *lpSubKey != 0;
  if (sub) {
    const LSTATUS status = RegCreateKeyW(hKey, lpSubKey, &target);
    if (status != ERROR_SUCCESS) return status;
  }
  // The caller's cbData is ignored; the size comes from the string with its terminator, so "ab"
  // stores (2 + 1) * 2 = 6 bytes.
  const DWORD bytes = static_cast<DWORD>((WLen(lpData) + 1) * sizeof(WCHAR));
  const LSTATUS status =
      RegSetValueExW(target, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpData), bytes);
  if (sub) RegCloseKey(target);
  return status;
}

LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
  if (platform::ShouldFail("RegDeleteValueW")) return ERROR_ACCESS_DENIED;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  if (!CanWrite(*k) || IsProtected(*k)) return ERROR_ACCESS_DENIED;
  auto& values = k->key->values;
  const WString name = WideArg(lpValueName);
  for (auto it = values.begin(); it != values.end(); ++it) {
    if (EqualNoCase(it->name, name)) {
      // Later values move down one index, so a caller that deletes while enumerating must not
      // advance the index after a delete.
      values.erase(it);
      return ERROR_SUCCESS;
    }
  }
  return ERROR_FILE_NOT_FOUND;
}

LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) {
  if (lpSubKey == nullptr) return ERROR_INVALID_PARAMETER;
  if (platform::ShouldFail("RegDeleteKeyW")) return ERROR_ACCESS_DENIED;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  const std::vector<WString> parts = SplitKeyPath(lpSubKey);
  if (parts.empty()) return ERROR_ACCESS_DENIED;  // a root or the handle's own key
  OpenKey parent = *k;
  // Stops one part short, so `parent` is the key that holds the doomed one: for "A\B\C" it ends at
  // B, with hKey's key and A added to the chain.
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    std::shared_ptr<RegKey> next = parent.key->Child(parts[i]);
    if (!next) return ERROR_FILE_NOT_FOUND;
    parent.chain.push_back(parent.key);
    parent.key = next;
  }
  std::shared_ptr<RegKey> doomed = parent.key->Child(parts.back());
  if (!doomed) return ERROR_FILE_NOT_FOUND;
  if (IsProtected(parent) || doomed->protectedTree) return ERROR_ACCESS_DENIED;
  // NT refuses a key that still has subkeys; Windows 95 removes the whole tree.
  if (!doomed->subkeys.empty() && !reg.windows95Deletes) return ERROR_ACCESS_DENIED;
  // Both steps are needed: the mark tells open handles, the erase hides the key from new lookups.
  MarkDeleted(*doomed);
  parent.key->subkeys.erase(UpperKey(parts.back()));
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                             LPDWORD /*lpReserved*/, LPWSTR lpClass, LPDWORD lpcchClass,
                             PFILETIME lpftLastWriteTime) {
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  if (dwIndex >= k->key->subkeys.size()) return ERROR_NO_MORE_ITEMS;
  // The index follows the container's iteration order, not the order of creation; adding or
  // deleting a key between calls can shift the others.
  auto it = k->key->subkeys.begin();
  std::advance(it, dwIndex);
  const LSTATUS status = CopyName(it->second->name, lpName, lpcchName);
  if (status != ERROR_SUCCESS) return status;
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName) {
  // RegEnumKeyExW writes the length back, but here the size came by value, so a local takes it and
  // the caller finds the length from the terminator.
  DWORD cch = cchName;
  return RegEnumKeyExW(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName,
                             LPDWORD /*lpReserved*/, LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData) {
  if (platform::ShouldFail("RegEnumValueW")) return ERROR_ACCESS_DENIED;
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  if (dwIndex >= k->key->values.size()) return ERROR_NO_MORE_ITEMS;
  const RegValue& v = k->key->values[dwIndex];
  // The name must fit before any data is copied. After that lpcchValueName holds the name's
  // length, so the caller must set it to the buffer size again before the next call, even after
  // ERROR_MORE_DATA for the data.
  const LSTATUS status = CopyName(v.name, lpValueName, lpcchValueName);
  if (status != ERROR_SUCCESS) return status;
  return CopyData(v, lpType, lpData, lpcbData);
}

LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD /*lpReserved*/,
                                LPDWORD lpcSubKeys, LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen,
                                LPDWORD lpcbSecurityDescriptor, PFILETIME lpftLastWriteTime) {
  Registry& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::optional<OpenKey> k;
  if (const LSTATUS status = Live(reg, hKey, k); status != ERROR_SUCCESS) return status;
  DWORD maxSub = 0, maxName = 0, maxData = 0;
  for (const auto& [upper, child] : k->key->subkeys)
    maxSub = std::max<DWORD>(maxSub, static_cast<DWORD>(child->name.size()));
  // Name lengths are in characters without the terminator, so a buffer needs one more; data
  // lengths are in bytes. The two maxima may come from different values.
  for (const RegValue& v : k->key->values) {
    maxName = std::max<DWORD>(maxName, static_cast<DWORD>(v.name.size()));
    maxData = std::max<DWORD>(maxData, static_cast<DWORD>(v.data.size()));
  }
  if (lpClass != nullptr && lpcchClass != nullptr && *lpcchClass > 0) lpClass[0] = 0;
  if (lpcchClass != nullptr) *lpcchClass = 0;
  if (lpcSubKeys != nullptr) *lpcSubKeys = static_cast<DWORD>(k->key->subkeys.size());
  if (lpcbMaxSubKeyLen != nullptr) *lpcbMaxSubKeyLen = maxSub;
  if (lpcbMaxClassLen != nullptr) *lpcbMaxClassLen = 0;
  if (lpcValues != nullptr) *lpcValues = static_cast<DWORD>(k->key->values.size());
  if (lpcbMaxValueNameLen != nullptr) *lpcbMaxValueNameLen = maxName;
  if (lpcbMaxValueLen != nullptr) *lpcbMaxValueLen = maxData;
  if (lpcbSecurityDescriptor != nullptr) *lpcbSecurityDescriptor = 0;
  if (lpftLastWriteTime != nullptr) *lpftLastWriteTime = FILETIME{0, 0};
  return ERROR_SUCCESS;
}

}  // extern "C"

namespace platform::testing {

// An empty path or unknown root is ignored. Missing keys are created on the way, even when
// protection is being turned off, and AddChild does this without the protection test in Walk.
void ProtectRegistryKey(const std::string& keyPath, bool protect) {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  std::vector<WString> parts = SplitKeyPath(FromUtf8(keyPath));
  if (parts.empty()) return;
  std::optional<std::uintptr_t> root = RootOfName(parts[0]);
  if (!root) return;
  std::shared_ptr<RegKey> key = reg.roots[*root];
  for (std::size_t i = 1; i < parts.size(); ++i) key = key->AddChild(parts[i]);
  key->protectedTree = protect;
}

std::size_t OpenRegistryKeyCount() {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  // A key opened twice counts as two, and roots are not in the table. Comparing the count before
  // and after a call shows handles left open.
  return TheHandles().open.size();
}

void SetRegistryDeletesSubkeys(bool windows95) {
  auto& reg = TheRegistry();
  std::lock_guard<std::recursive_mutex> guard(reg.lock);
  // RegDeleteKeyW reads this at each call, so a change applies from the next delete.
  reg.windows95Deletes = windows95;
}

}  // namespace platform::testing
