// Typed numbers with decimal places. The whole part and the fraction are
// read by the integer parser, then put together in 64 bits: a typed number
// too large for the setting's 32-bit value is refused, never wrapped into a
// small one.
#include "page_engine/decimal_parse.h"

#include <cstdint>
#include <cstring>

#include "page_engine/text_services.h"

namespace {

constexpr DWORD kDropSurplusDigits = 0x0200;
constexpr DWORD kHalfSteps = 0x1000;
// 10^9 times the largest whole part the integer parser takes still fits 64
// bits; more places than that no box shows.
constexpr INT kMostDecimals = 9;
constexpr INT kTextLimit = 64;

std::int64_t PowerOfTen(INT n) {
  std::int64_t p = 1;
  for (INT i = 0; i < n; ++i) p *= 10;
  return p;
}

BOOL AllDigits(const char* pText, std::size_t cch) {
  for (std::size_t i = 0; i < cch; ++i)
    if (pText[i] < '0' || pText[i] > '9') return FALSE;
  return TRUE;
}

// Digits only (1 to 10 of them, within the integer parser's range).
BOOL ParseDigits(const char* pText, std::size_t cch, std::int64_t* pnValue) {
  if (cch == 0 || cch >= static_cast<std::size_t>(kTextLimit) || !AllDigits(pText, cch)) return FALSE;
  char copy[kTextLimit] = {};
  std::memcpy(copy, pText, cch);
  DWORD value = 0;
  if (!CTL_ParseInteger(copy, &value)) return FALSE;
  *pnValue = static_cast<std::int64_t>(value);
  return TRUE;
}

}  // namespace

BOOL CTL_ParseDecimal(LPCSTR pszText, INT* pnValue, INT nDecimals, DWORD dwFlags) {
  if (pszText == nullptr || pnValue == nullptr || nDecimals < 0 || nDecimals > kMostDecimals) return FALSE;
  const std::size_t length = std::strlen(pszText);
  const char* point = std::strchr(pszText, '.');
  if (point != nullptr && std::strchr(point + 1, '.') != nullptr) return FALSE;

  // The whole part after an optional sign; the sign belongs to the whole
  // text, so the fraction takes digits only.
  const char* whole = pszText;
  const BOOL negative = *whole == '-';
  if (negative || *whole == '+') ++whole;
  const std::size_t wholeLength = (point != nullptr ? point : pszText + length) - whole;
  std::int64_t wholeValue = 0;
  if (!ParseDigits(whole, wholeLength, &wholeValue)) return FALSE;

  std::int64_t fraction = 0;
  INT digits = nDecimals;
  const std::size_t fractionLength = point != nullptr ? std::strlen(point + 1) : 0;
  if (fractionLength > 0) {
    if (!ParseDigits(point + 1, fractionLength, &fraction)) return FALSE;
    digits = static_cast<INT>(fractionLength);
  }
  if (digits > nDecimals) {
    if ((dwFlags & kDropSurplusDigits) == 0) return FALSE;
    fraction /= PowerOfTen(digits - nDecimals);
    digits = nDecimals;
  }
  // Scaled to the box's places before the first of them is lowered: with two
  // places "3.7" is 370, whose first decimal digit is the 7.
  fraction *= PowerOfTen(nDecimals - digits);
  if ((dwFlags & kHalfSteps) != 0 && nDecimals >= 1) {
    const std::int64_t step = PowerOfTen(nDecimals - 1);
    const std::int64_t first = fraction / step;
    if (first >= 1 && first <= 4) fraction -= first * step;
    if (first >= 6 && first <= 9) fraction += (5 - first) * step;
  }
  std::int64_t value = fraction + PowerOfTen(nDecimals) * wholeValue;
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return FALSE;
  *pnValue = static_cast<INT>(value);
  return TRUE;
}
