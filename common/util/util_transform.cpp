// The text transform of write-only texts and encoded fax fields: ANSI bytes
// scrambled and then Base64-encoded, and back.
#include <windows.h>

#include "../codec.h"
#include "../module_paths.h"
#include "../utilities.h"

namespace {

// The scramble key of this installation: kestdrv.cfg in the driver folder,
// else the default key.
void ReadKey(BYTE* pKey) {
  WCHAR folder[MAX_PATH + 1] = {};
  CODEC_ReadScrambleKey(UTIL_GetDriverDirectory(folder, sizeof folder) && folder[0] != 0 ? folder : nullptr,
                        pKey);
}

}  // namespace

INT UTIL_Base64Size(INT cbInput) {
  if (cbInput < 0) return -10;
  return (cbInput + 2) / 3 * 4 + 1;
}

INT CODEC_ScrambleEncode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity) {
  if (pIn == nullptr || pOut == nullptr || pcbWritten == nullptr) return CODEC_ERR_NULL;
  if (cbIn <= 0 || cbCapacity <= 0) return CODEC_ERR_LENGTH;
  BYTE* scrambled = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cbIn)));
  if (scrambled == nullptr) return CODEC_ERR_SPACE;
  BYTE key[CODEC_KEY_SIZE] = {};
  ReadKey(key);
  INT written = 0;
  INT result = CODEC_XorScramble(pIn, cbIn, scrambled, &written, cbIn, key);
  if (result == CODEC_OK) result = CODEC_Base64Encode(scrambled, written, pOut, pcbWritten, cbCapacity);
  GlobalFree(scrambled);
  return result;
}

INT CODEC_DecodeUnscramble(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity) {
  if (pIn == nullptr || pOut == nullptr || pcbWritten == nullptr) return CODEC_ERR_NULL;
  if (cbIn <= 0 || cbCapacity <= 0) return CODEC_ERR_LENGTH;
  INT decoded = 0;
  INT result = CODEC_Base64Decode(pIn, cbIn, pOut, &decoded, cbCapacity);
  if (result != CODEC_OK) return result;
  *pcbWritten = 0;
  if (decoded == 0) return CODEC_OK;
  BYTE key[CODEC_KEY_SIZE] = {};
  ReadKey(key);
  // Scrambling in place: each output byte depends only on the same input byte.
  return CODEC_XorScramble(pOut, decoded, pOut, pcbWritten, cbCapacity, key);
}

BOOL CODEC_TransformText(INT nMode, LPCWSTR pszText, LPWSTR* ppszOut) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pszText == nullptr || pszText[0] == 0) return FALSE;
  LPSTR ansi = nullptr;
  INT cbAnsi = 0;
  if (!UTIL_WideToBytesAlloc(pszText, &ansi, &cbAnsi, CP_ACP) || cbAnsi <= 0) {
    UTIL_FreeIfSet(ansi);
    return FALSE;
  }
  // The output buffer is zero-filled and one byte longer than the result, so
  // that the result is a terminated text.
  const INT capacity = nMode == CODEC_TRANSFORM_ENCODE ? UTIL_Base64Size(cbAnsi) : cbAnsi / 4 * 3 + 1;
  BYTE* out = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity)));
  INT written = 0;
  INT result = CODEC_ERR_SPACE;
  if (out != nullptr) {
    const BYTE* in = reinterpret_cast<const BYTE*>(ansi);
    result = nMode == CODEC_TRANSFORM_ENCODE
                 ? CODEC_ScrambleEncode(in, cbAnsi, out, &written, capacity - 1)
                 : CODEC_DecodeUnscramble(in, cbAnsi, out, &written, capacity - 1);
  }
  UTIL_FreeIfSet(ansi);
  BOOL ok = FALSE;
  if (result == CODEC_OK && written > 0 && written < capacity) {
    out[written] = 0;
    ok = UTIL_BytesToWideAlloc(reinterpret_cast<LPCSTR>(out), ppszOut, nullptr, CP_ACP);
  }
  UTIL_FreeIfSet(out);
  return ok;
}
