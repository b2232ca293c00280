// Formatted strings of the resource file and the message boxes of the pages.
#include <cstdarg>

#include "page_engine/text_services.h"
#include "page_engine/window_catalogue.h"
#include "utilities.h"

namespace {

constexpr INT kDefaultCapacity = 256;
constexpr INT kTemplateChars = 1024;
constexpr INT kMessageCaptionChars = 128;
constexpr INT kMessageTextChars = 256;

// The formatted length of a template, measured in a scratch buffer of
// cchScratch characters (parts that do not fit are left out there).
INT FormattedLength(LPCWSTR pszTemplate, INT cchScratch, va_list args) {
  auto* scratch = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cchScratch) * sizeof(WCHAR)));
  if (scratch == nullptr) return -1;
  va_list copy;
  va_copy(copy, args);
  const INT length = UTIL_FormatMessageArgs(scratch, cchScratch, pszTemplate, copy);
  va_end(copy);
  GlobalFree(scratch);
  return length;
}

}  // namespace

BOOL PG_FormatResourceString(HWND, LPWSTR* ppszOut, INT cchCapacity, UINT uId, ...) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  const INT capacity = cchCapacity > 0 ? cchCapacity : kDefaultCapacity;
  WCHAR format[kTemplateChars] = {};
  if (LoadStringW(UTIL_ResourceModule(), uId, format, kTemplateChars) <= 0) return FALSE;
  va_list args;
  va_start(args, uId);
  // A part that does not fit is left out, so the text is also measured with
  // room to spare: a result that needs more than the capacity is refused,
  // never handed out shortened.
  const INT fitted = FormattedLength(format, capacity + 1, args);
  const INT roomy = FormattedLength(format, capacity * 2 + kTemplateChars, args);
  LPWSTR out = nullptr;
  if (fitted >= 0 && fitted == roomy && fitted < capacity - 1) {
    out = static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(capacity) * sizeof(WCHAR)));
    if (out != nullptr) {
      va_list copy;
      va_copy(copy, args);
      UTIL_FormatMessageArgs(out, capacity, format, copy);
      va_end(copy);
    }
  }
  va_end(args);
  *ppszOut = out;
  return out != nullptr;
}

INT PG_ShowResourceMessage(HWND hOwner, INT nCaptionId, LPCWSTR pszCaption, UINT uStyle, INT nTextId,
                           LPCWSTR pszText) {
  WCHAR caption[kMessageCaptionChars] = {};
  WCHAR text[kMessageTextChars] = {};
  if (nCaptionId != PG_NONE) {
    if (LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(nCaptionId), caption, kMessageCaptionChars) <= 0) return -1;
    pszCaption = caption;
  }
  if (nTextId != PG_NONE) {
    if (LoadStringW(UTIL_ResourceModule(), static_cast<UINT>(nTextId), text, kMessageTextChars) <= 0) return -1;
    pszText = text;
  }
  if (pszText == nullptr) return -1;
  return MessageBoxW(hOwner, pszText, pszCaption, uStyle);
}
