// Number parsing, unsigned comparison and the unit conversions of paper sizes.
#include <windows.h>

#include "../codec.h"
#include "../utilities.h"

namespace {

// |x| * multiplier / divisor, then + 5 and / 10, with the sign of x. Worked in
// 64 bits so that no value of an INT overflows on the way.
INT ScaleRounded(INT x, LONGLONG multiplier, LONGLONG divisor) {
  const LONGLONG magnitude = x < 0 ? -static_cast<LONGLONG>(x) : static_cast<LONGLONG>(x);
  const LONGLONG scaled = (magnitude * multiplier / divisor + 5) / 10;
  return static_cast<INT>(x < 0 ? -scaled : scaled);
}

}  // namespace

BOOL UTIL_ParseNumber(LPCWSTR pszText, DWORD* pdwValue) {
  if (pszText == nullptr || pdwValue == nullptr) return FALSE;
  DWORD value = 0;
  const BOOL hex = pszText[0] == TEXT('0') && (pszText[1] == TEXT('x') || pszText[1] == TEXT('X'));
  const WCHAR* p = hex ? pszText + 2 : pszText;
  if (*p == 0) return FALSE;  // no digit at all
  for (; *p != 0; ++p) {
    const int digit = CODEC_HexDigitValue(*p);
    if (digit < 0 || (!hex && digit > 9)) return FALSE;
    value = value * (hex ? 16u : 10u) + static_cast<DWORD>(digit);
  }
  *pdwValue = value;
  return TRUE;
}

BOOL UTIL_IsNotLess(DWORD a, DWORD b) {
  return a >= b;
}

void UTIL_SplitHundredths(BOOL fOneDigit, DWORD dwValue, WORD* pwWhole, WORD* pwDecimals) {
  const WORD value = static_cast<WORD>(dwValue);
  if (pwWhole != nullptr) *pwWhole = static_cast<WORD>(value / 100);
  if (pwDecimals != nullptr) *pwDecimals = static_cast<WORD>(fOneDigit ? (value % 100) / 10 : value % 100);
}

INT UTIL_MmToInch(INT nTenthsMm) {
  return ScaleRounded(nTenthsMm, 1000, 254);
}

INT UTIL_InchToMm(INT nHundredthsInch) {
  return ScaleRounded(nHundredthsInch, 254, 10);
}
