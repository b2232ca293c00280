// The message formatter: templates with numbered (%1s, %2d) and sequential
// (%s, %d) placeholders, of which the upper-case forms consume their argument
// without printing it.
#include <windows.h>

#include <cstdarg>

#include "../utilities.h"

namespace {

// Placeholders are parsed while fewer parts than this exist; the rest of the
// template is then one literal run, so a template never has more than 20.
constexpr INT kPlaceholderParts = UTIL_TEMPLATE_PARTS - 1;

BOOL IsPlaceholderLetter(WCHAR c) {
  return c == TEXT('d') || c == TEXT('s') || c == TEXT('D') || c == TEXT('S');
}

// Adds one literal character, joining the last literal run when the template
// character before it went into that run too.
void AddLiteral(UtilTemplatePart* pParts, INT* pnParts, LPWSTR pszLiterals, INT* pnLiterals, BOOL fJoin,
                WCHAR c) {
  pszLiterals[*pnLiterals] = c;
  if (fJoin && *pnParts > 0 && pParts[*pnParts - 1].bKind == UTIL_PART_LITERAL) {
    ++pParts[*pnParts - 1].nLength;
  } else {
    pParts[(*pnParts)++] = UtilTemplatePart{UTIL_PART_LITERAL, TRUE, 0, *pnLiterals, 1};
  }
  ++*pnLiterals;
}

// One argument of a placeholder index, read by the kind of its placeholders.
struct Argument {
  BYTE bKind;  // UTIL_PART_TEXT or UTIL_PART_NUMBER
  LPCWSTR pszText;
  INT nNumber;
};

// Appends text when the result, it and a terminator fit in the size (0: no
// bound); a part that does not fit is skipped.
void Append(LPWSTR pszOut, INT cchSize, INT* pnLength, LPCWSTR pszText, INT nLength) {
  if (cchSize != 0 && *pnLength + nLength + 1 > cchSize) return;
  for (INT i = 0; i < nLength; ++i) pszOut[*pnLength + i] = pszText[i];
  *pnLength += nLength;
}

}  // namespace

INT UTIL_ParseTemplate(LPCWSTR pszTemplate, UtilTemplatePart* pParts, LPWSTR pszLiterals,
                       INT* pnPlaceholders) {
  if (pnPlaceholders != nullptr) *pnPlaceholders = 0;
  if (pszTemplate == nullptr || pParts == nullptr || pszLiterals == nullptr) return 0;
  INT parts = 0;
  INT placeholders = 0;
  INT literals = 0;
  BOOL afterLiteral = FALSE;  // the previous template character went into a literal run
  INT i = 0;
  while (pszTemplate[i] != 0) {
    if (parts < kPlaceholderParts && pszTemplate[i] == TEXT('%')) {
      const WCHAR next = pszTemplate[i + 1];
      const BOOL numbered = next >= TEXT('1') && next <= TEXT('9') && IsPlaceholderLetter(pszTemplate[i + 2]);
      if (numbered || IsPlaceholderLetter(next)) {
        const WCHAR letter = numbered ? pszTemplate[i + 2] : next;
        const BOOL text = letter == TEXT('s') || letter == TEXT('S');
        const WORD index = numbered ? static_cast<WORD>(next - TEXT('1')) : static_cast<WORD>(placeholders);
        const INT length = numbered ? 3 : 2;
        pParts[parts++] = UtilTemplatePart{static_cast<BYTE>(text ? UTIL_PART_TEXT : UTIL_PART_NUMBER),
                                           letter == TEXT('s') || letter == TEXT('d'), index, i, length};
        ++placeholders;
        i += length;
        afterLiteral = FALSE;
        continue;
      }
      if (next == TEXT('%')) {
        AddLiteral(pParts, &parts, pszLiterals, &literals, afterLiteral, TEXT('%'));
        i += 2;
        afterLiteral = TRUE;
        continue;
      }
    }
    AddLiteral(pParts, &parts, pszLiterals, &literals, afterLiteral, pszTemplate[i]);
    ++i;
    afterLiteral = TRUE;
  }
  pszLiterals[literals] = 0;
  if (pnPlaceholders != nullptr) *pnPlaceholders = placeholders;
  return parts;
}

INT UTIL_FormatMessageArgs(LPWSTR pszOut, INT cchSize, LPCWSTR pszTemplate, va_list args) {
  if (pszOut == nullptr || pszTemplate == nullptr || cchSize < 0) return 0;
  // The literal runs need at most the template's own length.
  LPWSTR literals = static_cast<LPWSTR>(
      GlobalAlloc(GPTR, (static_cast<SIZE_T>(lstrlenW(pszTemplate)) + 1) * sizeof(WCHAR)));
  if (literals == nullptr) {
    if (cchSize != 0) pszOut[0] = 0;
    return 0;
  }
  UtilTemplatePart parts[UTIL_TEMPLATE_PARTS] = {};
  INT placeholders = 0;
  const INT count = UTIL_ParseTemplate(pszTemplate, parts, literals, &placeholders);

  // One argument per index below the number of placeholders, read as the kind
  // its first placeholder says; an index no placeholder uses is read as a
  // number, which is what its slot holds at most.
  Argument arguments[UTIL_TEMPLATE_PARTS] = {};
  va_list list;
  va_copy(list, args);
  for (INT index = 0; index < placeholders && index < UTIL_TEMPLATE_PARTS; ++index) {
    BYTE kind = UTIL_PART_NUMBER;
    for (INT p = 0; p < count; ++p) {
      if (parts[p].bKind != UTIL_PART_LITERAL && parts[p].wArgument == index) {
        kind = parts[p].bKind;
        break;
      }
    }
    arguments[index].bKind = kind;
    if (kind == UTIL_PART_TEXT) {
      arguments[index].pszText = va_arg(list, LPCWSTR);
    } else {
      arguments[index].nNumber = va_arg(list, INT);
    }
  }
  va_end(list);

  INT length = 0;
  for (INT p = 0; p < count; ++p) {
    const UtilTemplatePart& part = parts[p];
    if (part.bKind == UTIL_PART_LITERAL) {
      Append(pszOut, cchSize, &length, literals + part.nStart, part.nLength);
      continue;
    }
    // An index without an argument, or a placeholder of the other kind than
    // its argument was read as, stands for itself.
    if (part.wArgument >= placeholders || arguments[part.wArgument].bKind != part.bKind) {
      Append(pszOut, cchSize, &length, pszTemplate + part.nStart, part.nLength);
      continue;
    }
    if (!part.fPrinted) continue;
    const Argument& argument = arguments[part.wArgument];
    if (part.bKind == UTIL_PART_TEXT) {
      if (argument.pszText != nullptr)
        Append(pszOut, cchSize, &length, argument.pszText, lstrlenW(argument.pszText));
    } else {
      WCHAR number[16] = {};
      const INT digits = wsprintfW(number, TEXT("%d"), argument.nNumber);
      Append(pszOut, cchSize, &length, number, digits);
    }
  }
  GlobalFree(literals);
  pszOut[length] = 0;
  return length;
}

INT UTIL_FormatMessage(LPWSTR pszOut, INT cchSize, LPCWSTR pszTemplate, ...) {
  va_list args;
  va_start(args, pszTemplate);
  const INT length = UTIL_FormatMessageArgs(pszOut, cchSize, pszTemplate, args);
  va_end(args);
  return length;
}
