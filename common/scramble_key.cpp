// The scramble key setting. The key is not built into the code alone: a site
// can choose its own in kestdrv.cfg beside the drivers.
#include <cstring>

#include "codec.h"

namespace {

// Parses exactly eight hexadecimal digits into four bytes.
bool ParseKey(LPCWSTR text, BYTE* pKey) {
  if (lstrlenW(text) != 2 * static_cast<int>(CODEC_KEY_SIZE)) return false;
  BYTE key[CODEC_KEY_SIZE];
  for (DWORD i = 0; i < CODEC_KEY_SIZE; ++i) {
    const int high = CODEC_HexDigitValue(text[2 * i]);
    const int low = CODEC_HexDigitValue(text[2 * i + 1]);
    if (high < 0 || low < 0) return false;
    key[i] = static_cast<BYTE>(high * 16 + low);
  }
  std::memcpy(pKey, key, sizeof(key));
  return true;
}

}  // namespace

BOOL CODEC_ReadScrambleKey(LPCWSTR pszFolder, BYTE* pKey) {
  if (pKey == nullptr) return FALSE;
  std::memcpy(pKey, g_CodecDefaultKey, CODEC_KEY_SIZE);
  if (pszFolder == nullptr) return FALSE;

  static const WCHAR kFileName[] = TEXT("kestdrv.cfg");
  const int folderLength = lstrlenW(pszFolder);
  const int nameLength = static_cast<int>(sizeof(kFileName) / sizeof(kFileName[0])) - 1;
  const bool needsSeparator = folderLength > 0 && pszFolder[folderLength - 1] != TEXT('\\');
  if (folderLength + (needsSeparator ? 1 : 0) + nameLength > MAX_PATH - 1) return FALSE;
  WCHAR path[MAX_PATH + 1] = {};
  lstrcpynW(path, pszFolder, MAX_PATH + 1);
  if (needsSeparator) lstrcatW(path, TEXT("\\"));
  lstrcatW(path, kFileName);

  WCHAR value[32] = {};
  GetPrivateProfileStringW(TEXT("CODEC"), TEXT("ScrambleKey"), TEXT(""), value, 32, path);
  return ParseKey(value, pKey) ? TRUE : FALSE;
}
