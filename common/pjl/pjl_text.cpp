// The PJL text output: conversion into the text mode and bounded copies.
#include "pjl/pjl_text.h"

#include <cstring>

namespace {

// Process-wide and unlocked: both drivers build PJL on the calling thread
// only, and the word only ever goes from unset to on.
enum : WORD { kModeUnset = 0, kModeAnsi = 1, kModeUtf8 = 2 };
WORD g_wPjlTextMode = kModeUnset;

// Copies a byte text with its terminator when both fit the room.
INT TextCopyBytes(const char* pText, INT cbText, char* pOut, INT cbRoom) {
  if (cbText < 0) return PJL_ERR_LENGTH;
  if (cbRoom <= cbText) return PJL_ERR_CONVERT;
  std::memcpy(pOut, pText, static_cast<size_t>(cbText));
  pOut[cbText] = 0;
  return cbText;
}

// Converts wide text with its terminator straight into the room; the room is
// never passed, so a text that does not fit fails the conversion.
INT TextConvertWide(UINT uCodePage, LPCWSTR pszText, char* pOut, INT cbRoom) {
  if (pszText[0] == 0) return TextCopyBytes("", 0, pOut, cbRoom);
  const INT written = WideCharToMultiByte(uCodePage, 0, pszText, -1, pOut, cbRoom, nullptr, nullptr);
  if (written <= 0) return PJL_ERR_CONVERT;
  return written - 1;
}

}  // namespace

INT PJL_GetUelSize() {
  return 14;
}

BOOL PJL_IsUtf8Mode() {
  if (g_wPjlTextMode == kModeUnset) g_wPjlTextMode = kModeAnsi;
  return g_wPjlTextMode == kModeUtf8;
}

void PJL_SetUtf8Mode() {
  g_wPjlTextMode = kModeUtf8;
}

void PJL_ResetTextMode() {
  g_wPjlTextMode = kModeUnset;
}

INT PJL_AppendWide(LPCWSTR pszText, char* pOut, INT cbRoom) {
  if (pOut == nullptr) return PJL_ERR_COPY;
  if (cbRoom <= 0) return PJL_ERR_CONVERT;
  if (pszText == nullptr) return TextCopyBytes("", 0, pOut, cbRoom);
  return TextConvertWide(PJL_IsUtf8Mode() ? CP_UTF8 : CP_ACP, pszText, pOut, cbRoom);
}

INT PJL_AppendAnsi(LPCSTR pszText, char* pOut, INT cbRoom) {
  if (pOut == nullptr) return PJL_ERR_COPY;
  if (cbRoom <= 0) return PJL_ERR_CONVERT;
  if (pszText == nullptr) return TextCopyBytes("", 0, pOut, cbRoom);
  const size_t length = std::strlen(pszText);
  if (length > 0x7FFFFFFE) return PJL_ERR_LENGTH;
  if (!PJL_IsUtf8Mode()) return TextCopyBytes(pszText, static_cast<INT>(length), pOut, cbRoom);
  if (length == 0) return TextCopyBytes("", 0, pOut, cbRoom);

  // ANSI to wide in the system code page, then the wide text to UTF-8.
  const INT cchWide = MultiByteToWideChar(CP_ACP, 0, pszText, -1, nullptr, 0);
  if (cchWide <= 0) return PJL_ERR_CONVERT;
  HGLOBAL block = GlobalAlloc(GPTR, static_cast<SIZE_T>(cchWide) * sizeof(WCHAR));
  if (block == nullptr) return PJL_ERR_CONVERT;
  auto* wide = static_cast<LPWSTR>(static_cast<void*>(block));
  INT result = PJL_ERR_CONVERT;
  if (MultiByteToWideChar(CP_ACP, 0, pszText, -1, wide, cchWide) == cchWide)
    result = TextConvertWide(CP_UTF8, wide, pOut, cbRoom);
  GlobalFree(block);
  return result;
}

INT PJL_AppendWidePair(LPCWSTR pszFirst, LPCWSTR pszSecond, char* pOut, INT cbRoom) {
  const INT first = PJL_AppendWide(pszFirst, pOut, cbRoom);
  if (first < 0) return first;
  const INT second = PJL_AppendWide(pszSecond, pOut + first, cbRoom - first);
  if (second < 0) return second;
  return first + second;
}

INT PJL_WriteUel(char* pOut, INT cbRoom) {
  return PJL_AppendAnsi("\x1B%-12345X", pOut, cbRoom);
}
