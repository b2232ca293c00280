// Resources of loaded modules: FindResourceW/ExW, LoadResource, LockResource,
// SizeofResource and LoadStringW.
#include <windows.h>

#include "../failure_injection.h"
#include "modules.h"

using namespace platform::storage;

namespace {

// An HRSRC names a ResourceData of its module's set; HGLOBAL is the data.
HRSRC Find(HMODULE module, LPCWSTR type, LPCWSTR name, std::optional<WORD> language) {
  std::optional<ResourceKey> typeKey = KeyFromArgument(type);
  std::optional<ResourceKey> nameKey = KeyFromArgument(name);
  if (!typeKey || !nameKey) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::shared_ptr<const ResourceSet> set = ResourcesOf(module);
  // No error is set here, so the last error stays as ResourcesOf left it.
  if (!set) return nullptr;
  const ResourceData* found = set->Find(*typeKey, *nameKey, language);
  if (found == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // The handle is a bare pointer into the set and holds no reference, so it is usable only as long
  // as the module's set lives.
  return reinterpret_cast<HRSRC>(const_cast<ResourceData*>(found));
}

}  // namespace

extern "C" {

HRSRC WINAPI FindResourceW(HMODULE hModule, LPCWSTR lpName, LPCWSTR lpType) {
  if (platform::ShouldFail("FindResourceW")) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  // This function receives the name before the type, FindResourceExW the other way round; Find
  // wants the type first.
  return Find(hModule, lpType, lpName, std::nullopt);
}

HRSRC WINAPI FindResourceExW(HMODULE hModule, LPCWSTR lpType, LPCWSTR lpName, WORD wLanguage) {
  if (platform::ShouldFail("FindResourceExW")) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return Find(hModule, lpType, lpName, wLanguage);
}

HGLOBAL WINAPI LoadResource(HMODULE /*hModule*/, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The module is not consulted: the handle must come from one of the Find functions, as it is
  // cast straight back to its entry.
  const auto* data = reinterpret_cast<const ResourceData*>(hResInfo);
  return reinterpret_cast<HGLOBAL>(const_cast<BYTE*>(data->data));
}

LPVOID WINAPI LockResource(HGLOBAL hResData) {
  // LoadResource already returned the address of the bytes, so there is nothing left to do, and
  // null passes through.
  return hResData;
}

DWORD WINAPI SizeofResource(HMODULE /*hModule*/, HRSRC hResInfo) {
  if (hResInfo == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return reinterpret_cast<const ResourceData*>(hResInfo)->size;
}

int WINAPI LoadStringW(HINSTANCE hInstance, UINT uID, LPWSTR lpBuffer, int cchBufferMax) {
  if (lpBuffer == nullptr || cchBufferMax < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (platform::ShouldFail("LoadStringW")) {
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // Holding the set in this local keeps the block alive while its text is copied below.
  std::shared_ptr<const ResourceSet> set = ResourcesOf(reinterpret_cast<HMODULE>(hInstance));
  std::optional<BlockString> text;
  if (set) {
    ResourceKey type, block;
    type.id = 6;  // RT_STRING
    // Identifier 100 gives 100 >> 4 = 6, so block 7, and StringFromBlock then picks slot 100 % 16
    // = 4.
    block.id = static_cast<WORD>((uID >> 4) + 1);
    // The bound keeps the block number within a WORD; 0xFFFF + 1 would wrap to 0 and look up the
    // wrong block.
    if (const ResourceData* d = (uID >> 4) < 0xFFFF ? set->Find(type, block, std::nullopt) : nullptr) {
      text = StringFromBlock(d->data, d->size, uID);
    }
  }
  // A block has a slot for every identifier in its range, so an empty string counts as not found.
  if (!text || text->length == 0) {
    if (cchBufferMax > 0) lpBuffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  if (cchBufferMax == 0) {
    // The caller asks for a pointer to the text inside the module.
    if (reinterpret_cast<ULONG_PTR>(text->units) % alignof(WCHAR) != 0) return 0;
    *reinterpret_cast<const BYTE**>(lpBuffer) = text->units;
    return static_cast<int>(text->length);
  }
  // cchBufferMax is at least 1 here, and one unit is reserved for the terminator. A buffer of 5
  // with a text of 8 copies 4 units, terminates at index 4 and returns 4.
  const std::size_t n = text->length < static_cast<std::size_t>(cchBufferMax - 1)
                            ? text->length
                            : static_cast<std::size_t>(cchBufferMax - 1);
  for (std::size_t i = 0; i < n; ++i) lpBuffer[i] = text->At(i);
  lpBuffer[n] = 0;
  return static_cast<int>(n);
}

}  // extern "C"
