// Wide and ANSI text of the pages, DBCS-aware, and small text helpers.
#include "page_engine/text_services.h"
#include "utilities.h"

namespace {

// Bytes of one character's strict ANSI form; 0 when it has none.
INT AnsiBytesOf(UINT uCodePage, WCHAR ch) {
  CHAR bytes[4] = {};
  // Best-fit mapping is switched off so that a merely similar character counts as unconvertible
  // instead of being replaced silently.
  BOOL usedDefault = FALSE;
  const INT n = WideCharToMultiByte(uCodePage, WC_NO_BEST_FIT_CHARS, &ch, 1, bytes, sizeof(bytes), nullptr,
                                    &usedDefault);
  return usedDefault ? 0 : n;
}

// The strict conversion and the per-character helpers all take their page from here, so their byte
// counts agree.
UINT AnsiPage() {
  return UTIL_ResolveCodePage(CP_ACP);
}

// The single byte of a character's ANSI form; -1 for a double-byte or
// unconvertible character.
INT SingleAnsiByte(UINT uCodePage, WCHAR ch) {
  CHAR bytes[4] = {};
  BOOL usedDefault = FALSE;
  const INT n = WideCharToMultiByte(uCodePage, WC_NO_BEST_FIT_CHARS, &ch, 1, bytes, sizeof(bytes), nullptr,
                                    &usedDefault);
  return !usedDefault && n == 1 ? static_cast<BYTE>(bytes[0]) : -1;
}

}  // namespace

BOOL PG_WideToAnsi(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength) {
  return UTIL_WideToBytesAlloc(pszText, ppszOut, pcbLength, CP_ACP);
}

BOOL PG_AnsiToWide(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength) {
  return UTIL_BytesToWideAlloc(pszText, ppszOut, pcchLength, CP_ACP);
}

BOOL PG_WideToAnsiStrict(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pcbLength != nullptr) *pcbLength = 0;
  if (pszText == nullptr) return FALSE;
  const UINT page = AnsiPage();
  BOOL usedDefault = FALSE;
  // The length -1 makes the count include the terminator, so an empty text gives 1 here and
  // succeeds with a length of 0.
  const INT cb = WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, pszText, -1, nullptr, 0, nullptr, &usedDefault);
  if (cb <= 0 || usedDefault) return FALSE;
  auto* out = static_cast<LPSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cb)));
  if (out == nullptr) return FALSE;
  if (WideCharToMultiByte(page, WC_NO_BEST_FIT_CHARS, pszText, -1, out, cb, nullptr, &usedDefault) != cb ||
      usedDefault) {
    GlobalFree(out);
    return FALSE;
  }
  *ppszOut = out;
  if (pcbLength != nullptr) *pcbLength = cb - 1;
  return TRUE;
}

// Returns 0 for an empty text and also for one without a strict ANSI form; callers tell the two
// apart by testing the first character themselves.
INT PG_GetAnsiLength(LPCWSTR pszText) {
  LPSTR ansi = nullptr;
  INT cb = 0;
  if (!PG_WideToAnsiStrict(pszText, &ansi, &cb)) return 0;
  GlobalFree(ansi);
  return cb;
}

// Cuts in place and never splits a double-byte character. With a limit of 5 and character sizes 1,
// 1, 2, 2 the sum reaches 4, the last character would make 6, and the text ends before it. A limit
// of 0 empties the text.
BOOL PG_TruncateAnsiBytes(INT cbLimit, LPWSTR pszText) {
  if (pszText == nullptr || cbLimit < 0) return FALSE;
  if (pszText[0] != 0 && PG_GetAnsiLength(pszText) == 0) return FALSE;
  const UINT page = AnsiPage();
  INT bytes = 0;
  for (INT i = 0; pszText[i] != 0; ++i) {
    const INT n = AnsiBytesOf(page, pszText[i]);
    if (bytes + n > cbLimit) {
      pszText[i] = 0;  // the whole character goes
      break;
    }
    bytes += n;
  }
  return TRUE;
}

BOOL PG_RemoveCharacters(LPWSTR pszText, LPCWSTR pszSet) {
  if (pszText == nullptr || pszSet == nullptr) return FALSE;
  // Both texts are checked before anything is written, so a refusal leaves pszText unchanged.
  if ((pszText[0] != 0 && PG_GetAnsiLength(pszText) == 0) || (pszSet[0] != 0 && PG_GetAnsiLength(pszSet) == 0))
    return FALSE;
  const UINT page = AnsiPage();
  bool remove[256] = {};
  for (LPCWSTR s = pszSet; *s != 0; ++s) {
    // Double-byte characters give -1: in the set they are ignored, and in the text they are kept.
    const INT b = SingleAnsiByte(page, *s);
    if (b >= 0) remove[b] = true;
  }
  // The text is compacted in place; the write index never passes the read index, so no unread
  // character is overwritten.
  INT to = 0;
  for (INT from = 0; pszText[from] != 0; ++from) {
    const INT b = SingleAnsiByte(page, pszText[from]);
    if (b >= 0 && remove[b]) continue;
    pszText[to++] = pszText[from];
  }
  pszText[to] = 0;
  return TRUE;
}

// Takes the text between the first chStart and the last chEnd behind it: "a(b(c)d)e" has start 1
// and end 7, giving the 5 characters "b(c)d". With equal delimiters a second occurrence is needed.
// "()" succeeds with an empty string. The caller frees the result with GlobalFree.
BOOL PG_ExtractDelimitedText(LPWSTR* ppszOut, INT* pcchOut, LPCWSTR pszText, WCHAR chStart, WCHAR chEnd) {
  if (ppszOut == nullptr || pcchOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  *pcchOut = 0;
  if (pszText == nullptr) return FALSE;
  const INT length = lstrlenW(pszText);
  if (length <= 1) return FALSE;
  INT start = -1;
  for (INT i = 0; i < length && start < 0; ++i)
    if (pszText[i] == chStart) start = i;
  INT end = -1;
  for (INT i = length - 1; i > start && end < 0; --i)
    if (pszText[i] == chEnd) end = i;
  if (start < 0 || end < 0) return FALSE;
  const INT count = end - start - 1;
  auto* out = static_cast<LPWSTR>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(count) + 1) * sizeof(WCHAR)));
  if (out == nullptr) return FALSE;
  for (INT i = 0; i < count; ++i) out[i] = pszText[start + 1 + i];
  *ppszOut = out;
  *pcchOut = count;
  return TRUE;
}

void PG_AppendTextBounded(LPWSTR pszBuffer, LPCWSTR pszText, INT cchCapacity) {
  if (pszBuffer == nullptr || pszText == nullptr || cchCapacity <= 0) return;
  const INT used = lstrlenW(pszBuffer);
  // The capacity counts the terminator. With 8 and 5 characters used, lstrcpynW gets 3 and adds at
  // most two characters; a full buffer is left alone.
  if (used >= cchCapacity - 1) return;
  lstrcpynW(pszBuffer + used, pszText, cchCapacity - used);
}

// Returns a pointer into pszPath: the whole text when it has no backslash, an empty string when it
// ends in one.
LPCWSTR PG_GetFileNamePart(LPCWSTR pszPath) {
  if (pszPath == nullptr) return nullptr;
  LPCWSTR part = pszPath;
  for (LPCWSTR p = pszPath; *p != 0; ++p)
    if (*p == u'\\') part = p + 1;
  return part;
}
