// Validation of typed text against the character rules of the resource file.
#include "page_engine/text_rules.h"

#include <string>
#include <vector>

#include "page_engine/text_services.h"
#include "utilities.h"

namespace {

using RuleText = std::basic_string<WCHAR>;

constexpr INT kRuleStringChars = 256;
constexpr INT kCharacterStringChars = 6;
constexpr UINT kIdsDoubleByteSpace = 9236;
constexpr UINT kIdsMinusSign = 9239;
constexpr UINT kIdsPlusSign = 9240;
constexpr UINT kIdsDecimalPoint = 9241;

bool IsHexDigit(WCHAR c) {
  return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Valid only for characters IsHexDigit accepts. The tests rely on the code order of digits,
// capitals, small letters.
DWORD HexValue(WCHAR c) {
  if (c <= u'9') return static_cast<DWORD>(c - u'0');
  if (c >= u'a') return static_cast<DWORD>(c - u'a' + 10);
  return static_cast<DWORD>(c - u'A' + 10);
}

// The first ANSI byte of a one-character resource string; -1 when missing.
INT ResourceCharacter(UINT uId) {
  WCHAR text[kCharacterStringChars + 1] = {};
  // The -1 for a missing string lies outside the byte range, so comparing it with a text byte
  // never matches.
  if (LoadStringW(UTIL_ResourceModule(), uId, text, kCharacterStringChars + 1) <= 0) return -1;
  CHAR bytes[4] = {};
  if (WideCharToMultiByte(CP_ACP, 0, text, 1, bytes, sizeof(bytes), nullptr, nullptr) <= 0) return -1;
  return static_cast<BYTE>(bytes[0]);
}

bool IsLeadByte(BYTE b) {
  return IsDBCSLeadByteEx(CP_ACP, b) != FALSE;
}

// A loaded rule list: null means no rule.
struct RuleList {
  BYTE* pbBytes = nullptr;
  INT cBytes = 0;
  explicit RuleList(const UINT* puIds) { pbBytes = CTL_LoadHexByteList(puIds, &cBytes); }
  ~RuleList() {
    if (pbBytes != nullptr) GlobalFree(pbBytes);
  }
  // The destructor frees the bytes, so a copy would free them twice.
  RuleList(const RuleList&) = delete;
  RuleList& operator=(const RuleList&) = delete;
  // Reading past the end, or from a null list, gives the 0 that stops the scans below.
  BYTE At(INT i) const { return i < cBytes ? pbBytes[i] : 0; }
};

// Single-byte ranges {low, high} ended by a 0 byte.
bool InSingleRanges(const RuleList& ranges, BYTE b) {
  // The bytes 30 39 41 5A 00 in hex admit 0 to 9 and A to Z. Only the low byte is tested for the
  // end, so entries must stay in pairs.
  for (INT i = 0; ranges.At(i) != 0; i += 2)
    if (b >= ranges.At(i) && b <= ranges.At(i + 1)) return true;
  return false;
}

bool InSingleList(const RuleList& list, BYTE b) {
  for (INT i = 0; list.At(i) != 0; ++i)
    if (list.At(i) == b) return true;
  return false;
}

// Double-byte ranges {low lead, low trail, high lead, high trail} ended by
// a 0 byte.
bool InDoubleRanges(const RuleList& ranges, WORD code) {
  for (INT i = 0; ranges.At(i) != 0; i += 4) {
    // Lead and trail are compared as one 16-bit number: 81 40 9F FC covers every code from 0x8140
    // to 0x9FFC, whatever its trail byte.
    const WORD low = static_cast<WORD>(ranges.At(i) << 8 | ranges.At(i + 1));
    const WORD high = static_cast<WORD>(ranges.At(i + 2) << 8 | ranges.At(i + 3));
    if (code >= low && code <= high) return true;
  }
  return false;
}

bool InDoubleList(const RuleList& list, WORD code) {
  for (INT i = 0; list.At(i) != 0; i += 2)
    if (static_cast<WORD>(list.At(i) << 8 | list.At(i + 1)) == code) return true;
  return false;
}

bool IsWhiteByte(BYTE b) {
  return b == ' ' || (b >= '\t' && b <= '\r');
}

}  // namespace

// Run once with a null pbOut to get the count, then again with a buffer of that size. "20, 7E,"
// gives the two bytes 0x20 and 0x7E. An empty field, or an empty text, gives a 0 byte, and a
// number wider than a byte keeps its low 8 bits.
INT CTL_ParseHexBytes(LPCWSTR pszText, BYTE* pbOut) {
  if (pszText == nullptr) return 0;
  INT count = 0;
  INT at = 0;
  for (;;) {
    while (pszText[at] == u' ' || pszText[at] == u'\t') ++at;
    DWORD value = 0;
    while (IsHexDigit(pszText[at])) value = value << 4 | HexValue(pszText[at++]);
    if (pbOut != nullptr) pbOut[count] = static_cast<BYTE>(value);
    ++count;
    while (pszText[at] == u' ' || pszText[at] == u'\t') ++at;
    if (pszText[at] == 0 || (pszText[at] == u',' && pszText[at + 1] == 0)) break;
    // Whatever character follows a number is passed as its separator, not just a comma.
    ++at;  // one separator
    if (pszText[at] == 0) break;
  }
  return count;
}

BYTE* CTL_LoadHexByteList(const UINT* puIds, INT* pcBytes) {
  if (pcBytes != nullptr) *pcBytes = 0;
  if (puIds == nullptr) return nullptr;
  RuleText joined;
  // The id list itself ends with a 0 id.
  for (const UINT* id = puIds; *id != 0; ++id) {
    WCHAR text[kRuleStringChars + 1] = {};
    const INT n = LoadStringW(UTIL_ResourceModule(), *id, text, kRuleStringChars + 1);
    joined.append(text, n > 0 ? static_cast<std::size_t>(n) : 0);
    joined.push_back(u',');
  }
  // Four zero bytes close the joined list, enough for an entry of the widest form, the double-byte
  // range. The loop also visits the literal's terminator, which must not be appended.
  for (const char16_t c : u"0,0,0,0") {
    if (c != 0) joined.push_back(c);
  }
  const INT count = CTL_ParseHexBytes(joined.c_str(), nullptr);
  auto* bytes = static_cast<BYTE*>(GlobalAlloc(GPTR, static_cast<SIZE_T>(count)));
  if (bytes == nullptr) return nullptr;
  CTL_ParseHexBytes(joined.c_str(), bytes);
  if (pcBytes != nullptr) *pcBytes = count;
  return bytes;
}

// Turns typed number text into the bytes that the character rules are to judge. With the sign,
// strip and decimal flags and a limit of 2, "-12.50" loses its sign and its point, counts 2 digits
// behind the point and comes out as "1250" with length 4. The caller frees the result with
// GlobalFree.
BOOL CTL_PrepareNumberText(DWORD dwFlags, INT nMaxDigits, LPCSTR pszText, INT* pcbLength, LPSTR* ppszOut) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pszText == nullptr) return FALSE;
  std::string text(pszText);
  if ((dwFlags & CTL_TEXT_SIGN) != 0 && !text.empty()) {
    const INT first = static_cast<BYTE>(text[0]);
    if (first == ResourceCharacter(kIdsMinusSign) || first == ResourceCharacter(kIdsPlusSign)) {
      // Stripping wins when both flags are set; with neither, the sign stays in the text and has
      // to pass the character rules.
      if ((dwFlags & CTL_TEXT_STRIP_SIGN) != 0)
        text.erase(0, 1);
      else if ((dwFlags & CTL_TEXT_REFUSE_SIGN) != 0)
        return FALSE;
    }
  }
  if ((dwFlags & CTL_TEXT_DECIMAL) != 0) {
    const INT point = ResourceCharacter(kIdsDecimalPoint);
    std::string kept;
    INT points = 0;
    INT after = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const BYTE b = static_cast<BYTE>(text[i]);
      // A double-byte character is taken whole, so that its trail byte is not mistaken for the
      // point or a digit. Behind the point it counts as one place.
      if (IsLeadByte(b) && i + 1 < text.size()) {
        kept.append(text, i, 2);
        if (points > 0) ++after;
        ++i;
        continue;
      }
      if (b == point) {
        if (++points > 1) return FALSE;
        continue;
      }
      if (points > 0 && b >= '0' && b <= '9') ++after;
      kept.push_back(static_cast<CHAR>(b));
    }
    if (after > nMaxDigits && (dwFlags & CTL_TEXT_EMPTY_OK) == 0) return FALSE;
    text = kept;
  }
  // Nothing may be left after the removals, as with a lone point; that is refused here whatever
  // the flags say.
  if (text.empty()) return FALSE;
  auto* out = static_cast<LPSTR>(GlobalAlloc(GPTR, text.size() + 1));
  if (out == nullptr) return FALSE;
  // std::string::copy writes no terminator; the zeroed allocation of one byte more supplies it.
  text.copy(out, text.size());
  *ppszOut = out;
  if (pcbLength != nullptr) *pcbLength = static_cast<INT>(text.size());
  return TRUE;
}

// Judges the strict ANSI form byte by byte, so a text that has none is refused at once. A null id
// list means its rule is not applied.
BOOL CTL_ValidateText(LPCWSTR pszText, const UINT* puAllowedSingle, const UINT* puAllowedDouble,
                      const UINT* puForbiddenSingle, const UINT* puForbiddenDouble, DWORD dwFlags, INT nMaxDigits) {
  LPSTR ansi = nullptr;
  INT cb = 0;
  if (!PG_WideToAnsiStrict(pszText, &ansi, &cb)) return FALSE;
  if (cb == 0) {
    GlobalFree(ansi);
    return (dwFlags & CTL_TEXT_EMPTY_OK) != 0;
  }
  if ((dwFlags & (CTL_TEXT_SIGN | CTL_TEXT_DECIMAL)) != 0) {
    LPSTR prepared = nullptr;
    const BOOL ok = CTL_PrepareNumberText(dwFlags, nMaxDigits, ansi, &cb, &prepared);
    GlobalFree(ansi);
    if (!ok) return FALSE;
    // From here on the rules see the prepared text, without its decimal point and any stripped
    // sign.
    ansi = prepared;
  }
  const RuleList allowedSingle(puAllowedSingle);
  const RuleList allowedDouble(puAllowedDouble);
  const RuleList forbiddenSingle(puForbiddenSingle);
  const RuleList forbiddenDouble(puForbiddenDouble);
  static const UINT kSpaceIds[] = {kIdsDoubleByteSpace, 0};
  const RuleList space(kSpaceIds);
  // The code is 0 when the resource string is missing, and the comparison in the loop is then
  // skipped.
  const WORD doubleSpace = static_cast<WORD>(space.At(0) << 8 | space.At(1));

  BOOL ok = TRUE;
  INT spaces = 0;
  INT length = 0;
  for (INT i = 0; ansi[i] != 0 && ok; ++i) {
    const BYTE b = static_cast<BYTE>(ansi[i]);
    // A lead byte right before the terminator has no partner and is judged as a single byte.
    if (IsLeadByte(b) && ansi[i + 1] != 0) {
      const WORD code = static_cast<WORD>(b << 8 | static_cast<BYTE>(ansi[i + 1]));
      if (allowedDouble.pbBytes != nullptr && !InDoubleRanges(allowedDouble, code)) ok = FALSE;
      // Both rules are applied, so a forbidden entry takes a character out of an allowed range.
      if (forbiddenDouble.pbBytes != nullptr && InDoubleList(forbiddenDouble, code)) ok = FALSE;
      // Spaces are counted in bytes, like length: one blank and one double-byte space give 3 and
      // 3, which the blank test at the end refuses.
      if (doubleSpace != 0 && code == doubleSpace) spaces += 2;
      length += 2;
      ++i;
      continue;
    }
    if (allowedSingle.pbBytes != nullptr && !InSingleRanges(allowedSingle, b)) ok = FALSE;
    if (forbiddenSingle.pbBytes != nullptr && InSingleList(forbiddenSingle, b)) ok = FALSE;
    if (IsWhiteByte(b)) ++spaces;
    ++length;
  }
  GlobalFree(ansi);
  if (ok && (dwFlags & CTL_TEXT_NOT_BLANK) != 0 && spaces == length) ok = FALSE;
  return ok;
}
