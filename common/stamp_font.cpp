// The default stamp font.
#include "stamp_font.h"

#include <cstring>

#include "utilities.h"

namespace {

constexpr int kNumberChars = 12;
constexpr int kFaceChars = 32;
constexpr BYTE kQuality = 2;  // PROOF_QUALITY

// A resource string read as a signed decimal number; 0 when it is none.
LONG LoadNumber(HMODULE hResource, UINT uId) {
  WCHAR text[kNumberChars] = {};
  UTIL_LoadStampString(hResource, uId, text, kNumberChars);
  const WCHAR* p = text;
  const bool negative = *p == u'-';
  if (negative) ++p;
  LONG value = 0;
  for (; *p >= u'0' && *p <= u'9'; ++p) value = value * 10 + (*p - u'0');
  return negative ? -value : value;
}

}  // namespace

void UTIL_LoadStampString(HMODULE hResource, UINT uId, LPWSTR pszText, int cch) {
  if (pszText == nullptr || cch <= 0) return;
  if (hResource != nullptr && LoadStringW(hResource, uId, pszText, cch) > 0) return;
  // LoadStringW answers 0 alike for an empty string and for one the file
  // lacks. Strings are kept sixteen to a block, and a block is there when any
  // of its strings is: an answer of 0 from a block that is there is a string
  // the file holds empty on purpose, and it stays empty.
  if (hResource != nullptr && FindResourceW(hResource, MAKEINTRESOURCEW((uId >> 4) + 1), RT_STRING) != nullptr) {
    pszText[0] = 0;
    return;
  }
  const WCHAR* undefined = TEXT("Undefined");
  int i = 0;
  for (; i < cch - 1 && undefined[i] != 0; ++i) pszText[i] = undefined[i];
  pszText[i] = 0;
}

void UTIL_BuildStampFont(HMODULE hResource, UINT uHeightId, UINT uEscapementId, UINT uOrientationId,
                         LONG lWeight, UINT uCharsetId, UINT uFaceId, LOGFONTW* pFont) {
  if (pFont == nullptr) return;
  std::memset(pFont, 0, sizeof(*pFont));
  pFont->lfHeight = LoadNumber(hResource, uHeightId);
  pFont->lfEscapement = LoadNumber(hResource, uEscapementId);
  pFont->lfOrientation = LoadNumber(hResource, uOrientationId);
  pFont->lfWeight = lWeight;
  pFont->lfCharSet = static_cast<BYTE>(LoadNumber(hResource, uCharsetId));
  pFont->lfQuality = kQuality;
  UTIL_LoadStampString(hResource, uFaceId, pFont->lfFaceName, kFaceChars);
}

BOOL USTORE_GetDefaultStampFont(LOGFONTW* pFont) {
  if (pFont == nullptr) return FALSE;
  UTIL_BuildStampFont(UTIL_ResourceModule(), USTORE_IDS_STAMP_HEIGHT, USTORE_IDS_STAMP_ESCAPEMENT,
                      USTORE_IDS_STAMP_ORIENTATION, USTORE_DEFAULT_STAMP_WEIGHT, USTORE_IDS_STAMP_CHARSET,
                      USTORE_IDS_STAMP_FACE, pFont);
  return TRUE;
}
