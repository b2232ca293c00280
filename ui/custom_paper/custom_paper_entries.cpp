// The custom paper dialog's lengths: reading what the user typed, showing a
// kept value, and the numbers of the slot list.
#include "custom_paper/custom_paper_entries.h"

#include "utilities.h"

namespace {

// Larger typed values cannot be kept in the 16-bit fields of a slot.
constexpr INT kLargestLength = 0xFFFF;

BOOL IsDigit(WCHAR c) { return c >= TEXT('0') && c <= TEXT('9'); }

}  // namespace

INT CPAPER_ParseLength(LPCWSTR pszText, WORD wUnit) {
  if (pszText == nullptr) return -1;
  const INT places = wUnit == CPAPER_UNIT_INCH ? 2 : 1;
  const INT scale = wUnit == CPAPER_UNIT_INCH ? 100 : 10;
  INT whole = 0;
  LPCWSTR p = pszText;
  for (; IsDigit(*p); ++p) {
    whole = whole * 10 + (*p - TEXT('0'));
    if (whole > kLargestLength) return -1;
  }
  INT fraction = 0;
  if (*p == TEXT('.')) {
    ++p;
    INT digits = 0;
    for (; IsDigit(*p); ++p) {
      if (++digits > places) return -1;
      fraction = fraction * 10 + (*p - TEXT('0'));
    }
    // "8.5" in inches is 8.50.
    for (; digits < places; ++digits) fraction *= 10;
  }
  if (*p != 0) return -1;
  const INT value = whole * scale + fraction;
  return value > kLargestLength ? -1 : value;
}

void CPAPER_FormatLength(INT nValue, WORD wUnit, LPWSTR pszText) {
  if (pszText == nullptr) return;
  if (nValue < 0) nValue = 0;
  if (wUnit == CPAPER_UNIT_INCH)
    wsprintfW(pszText, TEXT("%d.%02d"), nValue / 100, nValue % 100);
  else
    wsprintfW(pszText, TEXT("%d.%d"), nValue / 10, nValue % 10);
}

INT CPAPER_DisplayLimit(WORD wTenthsMm, WORD wUnit, BOOL fOneDecimal) {
  if (wUnit != CPAPER_UNIT_INCH) return wTenthsMm;
  const INT inches = UTIL_MmToInch(wTenthsMm);
  return fOneDecimal ? (inches + 5) / 10 * 10 : inches;
}

void CPAPER_FormatListSize(WORD wWidth, WORD wLength, WORD wUnit, BOOL fOneDecimal, LPWSTR pszWidth,
                           LPWSTR pszLength) {
  if (pszWidth == nullptr || pszLength == nullptr) return;
  if (wUnit != CPAPER_UNIT_INCH) {
    wsprintfW(pszWidth, TEXT("%3d"), wWidth / 10);
    wsprintfW(pszLength, wLength >= 1000 ? TEXT("%3d") : TEXT("%2d"), wLength / 10);
    return;
  }
  const WORD values[2] = {wWidth, wLength};
  LPWSTR texts[2] = {pszWidth, pszLength};
  for (INT i = 0; i < 2; ++i) {
    WORD whole = 0;
    WORD decimals = 0;
    UTIL_SplitHundredths(fOneDecimal, static_cast<DWORD>(UTIL_MmToInch(values[i])), &whole, &decimals);
    wsprintfW(texts[i], fOneDecimal ? TEXT("%2d.%d") : TEXT("%2d.%02d"), whole, decimals);
  }
}
