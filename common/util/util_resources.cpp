// Strings of the resource file: the custom paper names, the language of the
// texts, and the package's shared folders in the common documents folder.
#include <windows.h>
#include <shlobj.h>

#include "../module_paths.h"
#include "../utilities.h"

namespace {

constexpr int kCustomNameChars = 31;
constexpr int kLanguageChars = 4;
// A shared folder's path with its terminator.
constexpr int kFolderChars = MAX_PATH + 1;

constexpr UINT kKindStrings[] = {0, UTIL_IDS_SHARED_FORMS, UTIL_IDS_SHARED_JOBS, UTIL_IDS_SHARED_EXPORTS};

}  // namespace

HMODULE UTIL_ResourceModule() {
  return UTIL_GetResourceModule();
}

BOOL PAPER_GetCustomPaperName(WORD wSlot, LPWSTR pszName) {
  if (pszName == nullptr) return FALSE;
  WCHAR base[kCustomNameChars + 1] = {};
  HMODULE resources = UTIL_ResourceModule();
  if (resources == nullptr || LoadStringW(resources, UTIL_IDS_CUSTOM_PAPER, base, kCustomNameChars + 1) <= 0)
    lstrcpynW(base, TEXT("Custom"), kCustomNameChars + 1);
  // The stored name may already end in a number ("Custom2"); the slot's own
  // number replaces it.
  int length = lstrlenW(base);
  while (length > 0 && base[length - 1] >= TEXT('0') && base[length - 1] <= TEXT('9')) --length;
  base[length] = 0;
  wsprintfW(pszName, TEXT("%s%d"), base, wSlot + 1);
  return TRUE;
}

BOOL UTIL_GetUiLanguageId(DWORD* pdwId) {
  if (pdwId == nullptr) return FALSE;
  HMODULE resources = UTIL_ResourceModule();
  WCHAR text[kLanguageChars + 1] = {};
  if (resources == nullptr || LoadStringW(resources, UTIL_IDS_UI_LANGUAGE, text, kLanguageChars + 1) <= 0)
    return FALSE;
  DWORD id = 0;
  if (!UTIL_ParseNumber(text, &id)) return FALSE;
  *pdwId = id;
  return TRUE;
}

BOOL UTIL_AppendResourcePath(LPWSTR pszPath, UINT uId) {
  if (pszPath == nullptr) return FALSE;
  HMODULE resources = UTIL_ResourceModule();
  WCHAR name[kFolderChars] = {};
  const int nameLength = resources != nullptr ? LoadStringW(resources, uId, name, kFolderChars) : 0;
  if (nameLength <= 0) return FALSE;
  const int length = lstrlenW(pszPath);
  // The path, the backslash, the name and a terminator within 261 characters.
  if (length + 1 + nameLength + 1 > kFolderChars) return FALSE;
  pszPath[length] = TEXT('\\');
  lstrcpynW(pszPath + length + 1, name, nameLength + 1);
  return TRUE;
}

BOOL UTIL_GetSharedFolder(INT nKind, LPWSTR pszPath, INT cchCapacity) {
  if (pszPath == nullptr || cchCapacity <= 0 || nKind < 0 || nKind > 3) return FALSE;
  WCHAR path[kFolderChars] = {};
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_DOCUMENTS, nullptr, 0, path)))
    lstrcpynW(path, TEXT("C:"), 3);
  if (!UTIL_AppendResourcePath(path, UTIL_IDS_SHARED_FOLDER)) return FALSE;
  if (nKind != 0 && !UTIL_AppendResourcePath(path, kKindStrings[nKind])) return FALSE;
  if (lstrlenW(path) >= cchCapacity) return FALSE;
  lstrcpynW(pszPath, path, cchCapacity);
  return TRUE;
}

LPWSTR UTIL_GetDefaultFolder() {
  WCHAR path[kFolderChars] = {};
  if (!UTIL_GetSharedFolder(1, path, kFolderChars)) return nullptr;
  const int length = lstrlenW(path);
  if (length + 2 > kFolderChars) return nullptr;
  path[length] = TEXT('\\');
  path[length + 1] = 0;
  LPWSTR copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(length) + 2) * sizeof(WCHAR)));
  if (copy != nullptr) lstrcpynW(copy, path, length + 2);
  return copy;
}
