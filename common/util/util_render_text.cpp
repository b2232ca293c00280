// Text and memory helpers of the rendering driver: bounded wide copies, ANSI
// to wide conversions into fixed buffers, and a zero-filling reallocation.
#include <windows.h>

#include <cstring>

#include "../utilities.h"

namespace {

// The bytes of the first cchMax characters of an ANSI text (a lead byte and
// its follower are one character); *pcchFound gets how many there were.
INT BytesOfCharacters(LPCSTR pszText, INT cchMax, INT* pcchFound) {
  INT bytes = 0;
  INT chars = 0;
  while (chars < cchMax && pszText[bytes] != 0) {
    const bool pair = IsDBCSLeadByte(static_cast<BYTE>(pszText[bytes])) && pszText[bytes + 1] != 0;
    bytes += pair ? 2 : 1;
    ++chars;
  }
  *pcchFound = chars;
  return bytes;
}

}  // namespace

void UTIL_CopyWideBounded(LPWSTR pszDest, LPCWSTR pszSource, INT cchCount) {
  if (pszDest == nullptr || cchCount <= 0) return;
  INT i = 0;
  if (pszSource != nullptr) {
    for (; i < cchCount - 1 && pszSource[i] != 0; ++i) pszDest[i] = pszSource[i];
  }
  std::memset(pszDest + i, 0, static_cast<std::size_t>(cchCount - i) * sizeof(WCHAR));
}

INT UTIL_AnsiToWide(LPWSTR pszDest, INT cbSize, INT* pcbWritten, LPCSTR pszText, INT cbLength) {
  if (pcbWritten != nullptr) *pcbWritten = 0;
  if (pszDest == nullptr || pszText == nullptr || cbSize < static_cast<INT>(sizeof(WCHAR))) return 0;
  const int chars = MultiByteToWideChar(CP_ACP, 0, pszText, cbLength, pszDest, cbSize / 2);
  const INT written = chars > 0 ? chars * static_cast<INT>(sizeof(WCHAR)) : 0;
  if (pcbWritten != nullptr) *pcbWritten = written;
  return written;
}

LPWSTR UTIL_AnsiToWideFixed(LPWSTR pszDest, LPCSTR pszText, INT cchLength) {
  if (pszDest == nullptr) return nullptr;
  if (pszText == nullptr) pszText = "";
  if (cchLength < 1) cchLength = lstrlenA(pszText) + 1;
  // Whole characters only, as many as leave room for the terminator.
  INT chars = 0;
  const INT bytes = BytesOfCharacters(pszText, cchLength - 1, &chars);
  INT converted = 0;
  if (bytes > 0) {
    converted = MultiByteToWideChar(CP_ACP, 0, pszText, bytes, pszDest, cchLength - 1);
    if (converted < 0) converted = 0;
  }
  pszDest[converted] = 0;
  pszDest[cchLength - 1] = 0;
  return pszDest;
}

LPVOID UTIL_ReallocZeroed(LPVOID pBlock, SIZE_T cbOld, SIZE_T cbNew) {
  LPVOID fresh = GlobalAlloc(GPTR, cbNew);
  if (fresh == nullptr) return nullptr;
  if (pBlock != nullptr) {
    std::memcpy(fresh, pBlock, cbOld < cbNew ? cbOld : cbNew);
    GlobalFree(pBlock);
  }
  return fresh;
}
