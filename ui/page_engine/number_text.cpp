// Fixed-point number texts and integer parsing of typed text.
#include "page_engine/choice_access.h"
#include "page_engine/text_services.h"

namespace {

constexpr INT kMaxPlaces = 9;  // 10^9 still fits 32 bits
constexpr INT kTypedValueChars = 24;

// cch counts characters including the terminator. The memory is zeroed, so the text starts out
// empty, and whoever receives it must release it with GlobalFree.
LPWSTR NewText(INT cch) {
  return static_cast<LPWSTR>(GlobalAlloc(GPTR, static_cast<SIZE_T>(cch) * sizeof(WCHAR)));
}

// Compares two digit strings of equal length as numbers.
bool DigitsGreater(LPCSTR pszDigits, LPCSTR pszLimit) {
  // The first differing digit decides, which is right only because both strings have the same
  // length. Equal strings give false, so the limit itself is accepted.
  for (INT i = 0; pszLimit[i] != 0; ++i)
    if (pszDigits[i] != pszLimit[i]) return pszDigits[i] > pszLimit[i];
  return false;
}

}  // namespace

BOOL CTL_FormatDecimal(LPWSTR* ppszOut, INT nPlaces, BOOL fSigned, DWORD dwFlags, INT nValue) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if ((dwFlags & CTL_NUMBER_DECIMAL) == 0 || nPlaces < 0 || nPlaces > kMaxPlaces) return FALSE;
  // Without fSigned the same bits are read as unsigned, so -1 is printed as 4294967295.
  const bool negative = fSigned && nValue < 0;
  // The magnitude as an unsigned number (-2147483648 included).
  const DWORD magnitude = negative ? 0u - static_cast<DWORD>(nValue) : static_cast<DWORD>(nValue);
  DWORD scale = 1;
  for (INT i = 0; i < nPlaces; ++i) scale *= 10;
  // With 2 places the scale is 100, so 12345 splits into whole 123 and fraction 45.
  const DWORD whole = magnitude / scale;
  const DWORD fraction = magnitude % scale;
  // Sign, ten digits, point, nine digits, terminator.
  LPWSTR out = NewText(24);
  if (out == nullptr) return FALSE;
  // With 2 places, 500 becomes "5" when the drop flag is set and "5.00" otherwise.
  if (nPlaces == 0 || (fraction == 0 && (dwFlags & CTL_NUMBER_DROP_ZERO_FRACTION) != 0)) {
    wsprintfW(out, TEXT("%s%lu"), negative ? TEXT("-") : TEXT(""), static_cast<ULONG>(whole));
  } else {
    WCHAR digits[16] = {};
    wsprintfW(digits, TEXT("%lu"), static_cast<ULONG>(fraction));
    WCHAR zeros[16] = {};
    // The division loses the fraction's leading zeros, and they are put back here. With 3 places,
    // 1005 has fraction 5, which needs "00" in front to give "1.005" and not "1.5".
    for (INT i = lstrlenW(digits); i < nPlaces; ++i) lstrcatW(zeros, TEXT("0"));
    wsprintfW(out, TEXT("%s%lu.%s%s"), negative ? TEXT("-") : TEXT(""), static_cast<ULONG>(whole), zeros, digits);
  }
  *ppszOut = out;
  return TRUE;
}

BOOL CTL_FormatNumberText(LPWSTR* ppszOut, INT nPlaces, BOOL fSigned, WORD wType, LPCVOID pValue) {
  if (ppszOut == nullptr) return FALSE;
  *ppszOut = nullptr;
  if (pValue == nullptr) return FALSE;
  // With places, pValue must point to an INT whatever wType says; the type is used only for whole
  // numbers.
  if (nPlaces > 0)
    return CTL_FormatDecimal(ppszOut, nPlaces, fSigned, CTL_NUMBER_DECIMAL, *static_cast<const INT*>(pValue));
  LPWSTR out = NewText(kTypedValueChars);
  if (out == nullptr) return FALSE;
  if (CTL_FormatTypedValue(wType, pValue, out, kTypedValueChars) == nullptr) {
    // The text has not been handed over yet, so it is released here and the caller keeps a null
    // pointer.
    GlobalFree(out);
    return FALSE;
  }
  *ppszOut = out;
  return TRUE;
}

BOOL CTL_ParseInteger(LPCSTR pszText, DWORD* pdwValue) {
  if (pszText == nullptr || pdwValue == nullptr) return FALSE;
  bool negative = false;
  LPCSTR digits = pszText;
  if (*digits == '-') {
    negative = true;
    ++digits;
  } else if (*digits == '+') {
    ++digits;
  }
  INT count = 0;
  // An eleventh digit is refused before anything is added up. Leading zeros count as digits too,
  // so eleven zeros fail.
  for (; digits[count] != 0; ++count)
    if (digits[count] < '0' || digits[count] > '9' || count == 10) return FALSE;
  if (count == 0) return FALSE;
  // Nine digits fit in 32 bits in any case, so only ten need the comparison. The lower limit for
  // negative numbers is the magnitude of the smallest signed value.
  if (count == 10 && DigitsGreater(digits, negative ? "2147483648" : "4294967295")) return FALSE;
  DWORD value = 0;
  // The checks above make sure this sum can't overflow. A minus sign is applied afterwards by
  // wrapping, so "-5" is stored as 4294967291.
  for (INT i = 0; i < count; ++i) value = value * 10 + static_cast<DWORD>(digits[i] - '0');
  *pdwValue = negative ? 0u - value : value;
  return TRUE;
}
