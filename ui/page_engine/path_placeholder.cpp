// Placeholders of a file dialog's initial directory: "%SYSTEM%", "%ICM%" and
// "%DRIVER%" stand for the Windows system directory and two folders below it.
#include "page_engine/button_actions.h"

#include <cstring>

namespace {

struct Placeholder {
  LPCWSTR pszName;
  LPCWSTR pszBelowSystem;
};

constexpr Placeholder kPlaceholders[] = {
    {TEXT("SYSTEM"), TEXT("")},
    {TEXT("ICM"), TEXT("\\Spool\\Drivers\\Color")},
    {TEXT("DRIVER"), TEXT("\\Spool\\Drivers\\x64\\3")},
};

const Placeholder* FindPlaceholder(LPCWSTR pszName, INT cchName) {
  for (const Placeholder& placeholder : kPlaceholders) {
    if (lstrlenW(placeholder.pszName) != cchName) continue;
    INT i = 0;
    while (i < cchName && placeholder.pszName[i] == pszName[i]) ++i;  // exactly, case included
    if (i == cchName) return &placeholder;
  }
  return nullptr;
}

LPWSTR NewText(INT cchCapacity) {
  return static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cchCapacity) * sizeof(WCHAR)));
}

}  // namespace

BOOL CTL_ExpandPathPlaceholder(LPCWSTR pszText, LPWSTR* ppszOut) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pszText == nullptr) return FALSE;
  const INT length = lstrlenW(pszText);
  INT start = 0;
  while (start < length && pszText[start] != TEXT('%')) ++start;
  if (start == length) {
    LPWSTR copy = NewText(length + 1);
    if (copy == nullptr) return FALSE;
    std::memcpy(copy, pszText, static_cast<SIZE_T>(length) * sizeof(WCHAR));
    *ppszOut = copy;
    return TRUE;
  }
  INT end = start + 1;
  while (end < length && pszText[end] != TEXT('%')) ++end;
  if (end == length) return FALSE;  // no closing "%"
  const Placeholder* placeholder = FindPlaceholder(pszText + start + 1, end - start - 1);
  if (placeholder == nullptr) return FALSE;  // empty or unknown name
  WCHAR system[PG_FILE_BUFFER_CHARS] = {};
  const UINT cchSystem = GetSystemDirectoryW(system, PG_FILE_BUFFER_CHARS);
  if (cchSystem == 0 || cchSystem >= static_cast<UINT>(PG_FILE_BUFFER_CHARS)) return FALSE;
  // Whatever follows the placeholder is not used: the folder it names is
  // the whole rest of the path.
  const INT cchBelow = lstrlenW(placeholder->pszBelowSystem);
  LPWSTR out = NewText(start + static_cast<INT>(cchSystem) + cchBelow + 1);
  if (out == nullptr) return FALSE;
  std::memcpy(out, pszText, static_cast<SIZE_T>(start) * sizeof(WCHAR));
  std::memcpy(out + start, system, cchSystem * sizeof(WCHAR));
  std::memcpy(out + start + cchSystem, placeholder->pszBelowSystem, static_cast<SIZE_T>(cchBelow) * sizeof(WCHAR));
  *ppszOut = out;
  return TRUE;
}
