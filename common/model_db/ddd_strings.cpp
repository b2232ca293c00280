// Strings of the database: complemented ANSI text, or a reference to a string
// resource of one of the resource libraries that property 35 names. Decoding
// goes through four reusable buffers of the main file's string cache.
#include <windows.h>

#include <cstring>

#include "ddd_internal.h"
#include "le_bytes.h"
#include "module_paths.h"

namespace {

constexpr WORD kMinSlotCapacity = 1024;
constexpr WORD kResourceLibraries = 35;
constexpr int kMaxResourceChars = 511;
// A reference ends with library number, string identifier and a zero byte.
constexpr WORD kReferenceTail = 5;

// Converts plain ANSI text up to its terminator, or all cb bytes when it has
// none, into a new wide string.
LPWSTR ConvertAnsi(const BYTE* pText, DWORD cb, WORD* pwStatus) {
  DWORD length = 0;
  while (length < cb && pText[length] != 0) ++length;
  int chars = 0;
  if (length != 0) {
    chars =
        MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(pText), static_cast<int>(length), nullptr, 0);
    if (chars <= 0) {
      *pwStatus = DDD_ERROR;
      return nullptr;
    }
  }
  LPWSTR text = static_cast<LPWSTR>(DddAlloc((static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (text == nullptr) {
    *pwStatus = DDD_NO_MEMORY;
    return nullptr;
  }
  if (chars != 0)
    MultiByteToWideChar(CP_ACP, 0, reinterpret_cast<LPCCH>(pText), static_cast<int>(length), text, chars);
  *pwStatus = DDD_OK;
  return text;
}

ModelDatabase* MainOf(ModelDatabase* pDb) {
  return pDb->kind == DDD_KIND_MAIN || pDb->mainLink == nullptr ? pDb : pDb->mainLink;
}

// Takes a free slot of at least cbNeeded bytes, growing one when none is big
// enough. Null when all slots are in use or memory runs out; the slots stay
// as they were then.
ModelStringSlot* TakeSlot(ModelStringCache* pCache, WORD cbNeeded) {
  ModelStringSlot* free = nullptr;
  for (ModelStringSlot& slot : pCache->slots) {
    if (slot.fInUse) continue;
    if (slot.pBuffer != nullptr && slot.cbCapacity >= cbNeeded) {
      slot.fInUse = 1;
      return &slot;
    }
    if (free == nullptr) free = &slot;
  }
  if (free == nullptr) return nullptr;
  BYTE* buffer = static_cast<BYTE*>(DddAlloc(cbNeeded));
  if (buffer == nullptr) return nullptr;
  DddFree(free->pBuffer);
  free->pBuffer = buffer;
  free->cbCapacity = cbNeeded;
  free->fInUse = 1;
  return free;
}

// The file name of a resource library: element of property 35 of the file,
// decoded as plain text. Null unless it is a plain file name.
BOOL LibraryPath(ModelDatabase* pDb, WORD wElement, WCHAR (&path)[MAX_PATH]) {
  const BYTE* stored = nullptr;
  WORD cb = 0;
  if (DddPropertyStringBytes(pDb, kResourceLibraries, wElement, &stored, &cb) != DDD_OK || cb == 0 ||
      cb > MAX_PATH)
    return FALSE;
  BYTE plain[MAX_PATH];
  for (WORD i = 0; i < cb; ++i) plain[i] = static_cast<BYTE>(~stored[i]);
  WORD status = DDD_OK;
  LPWSTR name = ConvertAnsi(plain, cb, &status);
  if (name == nullptr) return FALSE;
  WCHAR directory[MAX_PATH + 1] = {};
  BOOL ok = DddIsPlainFileName(name) && UTIL_GetDriverDirectory(directory, sizeof directory);
  if (ok) {
    const int directoryLength = lstrlenW(directory);
    const int nameLength = lstrlenW(name);
    ok = directoryLength + nameLength < MAX_PATH;
    if (ok) {
      lstrcpynW(path, directory, MAX_PATH);
      lstrcpynW(path + directoryLength, name, MAX_PATH - directoryLength);
    }
  }
  DddFree(name);
  return ok;
}

HMODULE LoadResourceLibrary(const WCHAR* pszPath) {
  // Only its string table is wanted: its entry point must not run.
  return LoadLibraryExW(pszPath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH | DONT_RESOLVE_DLL_REFERENCES);
}

LPWSTR LoadResourceText(HMODULE hModule, WORD wId) {
  WCHAR buffer[kMaxResourceChars + 1] = {};
  const int chars = LoadStringW(hModule, wId, buffer, kMaxResourceChars + 1);
  if (chars <= 0) return nullptr;
  LPWSTR text = static_cast<LPWSTR>(DddAlloc((static_cast<SIZE_T>(chars) + 1) * sizeof(WCHAR)));
  if (text != nullptr) memcpy(text, buffer, static_cast<SIZE_T>(chars) * sizeof(WCHAR));
  return text;
}

// The text a resource reference names, or null to fall back to the stored text.
LPWSTR ResolveReference(ModelDatabase* pDb, WORD wLibrary, WORD wId) {
  ModelDatabase* main = MainOf(pDb);
  ModelStringCache* cache = main->strings;
  if (wLibrary == 1) {
    if (cache->hPrimary == nullptr) {
      WCHAR path[MAX_PATH];
      HMODULE module = LibraryPath(main, 0, path) ? LoadResourceLibrary(path) : nullptr;
      if (module == nullptr) {
        // Without its primary library the database's references stay off.
        cache->fResourceRefs = 0;
        return nullptr;
      }
      cache->hPrimary = module;
    }
    return LoadResourceText(cache->hPrimary, wId);
  }
  WCHAR path[MAX_PATH];
  if (!LibraryPath(pDb, static_cast<WORD>(wLibrary - 1), path)) return nullptr;
  HMODULE module = LoadResourceLibrary(path);
  if (module == nullptr) return nullptr;
  LPWSTR text = LoadResourceText(module, wId);
  FreeLibrary(module);
  return text;
}

}  // namespace

BOOL DddIsPlainFileName(LPCWSTR pszName) {
  if (pszName == nullptr || pszName[0] == 0) return FALSE;
  for (int i = 0; pszName[i] != 0; ++i) {
    const WCHAR c = pszName[i];
    if (c == TEXT('\\') || c == TEXT('/') || c == TEXT(':')) return FALSE;
    if (c == TEXT('.') && pszName[i + 1] == TEXT('.')) return FALSE;
  }
  return TRUE;
}

WORD DddReadStringBody(ModelDatabase* pDb, WORD cb, LPWSTR* ppszText) {
  *ppszText = nullptr;
  if (cb == 0) return DDD_OK;
  if (DddPeek(pDb, cb) == nullptr) return DDD_ERROR;
  ModelStringCache* cache = MainOf(pDb)->strings;
  if (cache == nullptr) return DDD_ERROR;
  ModelStringSlot* slot = TakeSlot(cache, cb > kMinSlotCapacity ? cb : kMinSlotCapacity);
  if (slot == nullptr) return DDD_NO_MEMORY;
  BYTE* bytes = slot->pBuffer;
  DddReadBytes(pDb, bytes, cb);

  LPWSTR text = nullptr;
  if (cache->fResourceRefs && cb > kReferenceTail && bytes[cb - 1] == 0) {
    const WORD library = LE_ReadWord(bytes + cb - kReferenceTail);
    const WORD id = LE_ReadWord(bytes + cb - 3);
    if (library != 0 && id != 0) text = ResolveReference(pDb, library, id);
  }
  WORD status = DDD_OK;
  if (text == nullptr) {
    for (WORD i = 0; i < cb; ++i) bytes[i] = static_cast<BYTE>(~bytes[i]);
    text = ConvertAnsi(bytes, cb, &status);
  }
  slot->fInUse = 0;
  *ppszText = text;
  return status;
}

WORD DddReadString(ModelDatabase* pDb, LPWSTR* ppszText) {
  *ppszText = nullptr;
  WORD cb = 0;
  if (DddReadWord(pDb, &cb) != DDD_OK) return DDD_ERROR;
  return DddReadStringBody(pDb, cb, ppszText);
}

void DddReleaseStringCache(ModelStringCache* pCache) {
  for (ModelStringSlot& slot : pCache->slots) {
    DddFree(slot.pBuffer);
    slot = ModelStringSlot{};
  }
  if (pCache->hPrimary != nullptr) FreeLibrary(pCache->hPrimary);
  pCache->hPrimary = nullptr;
}
