// The user's locale as the drivers see it: the unit system (Letter countries
// use inches), the region class of the country table and its flag. Each answer
// is kept for the life of the process once found.
#include <windows.h>

#include "../utilities.h"
#include "util_internal.h"

namespace {

struct CountryRow {
  INT nCountry;
  BYTE bRegionClass;
  BYTE bFlag;
};

constexpr CountryRow kCountries[] = {
    {1, 4, 0},   {2, 4, 0},   {7, 0, 0},   {20, 0, 0},  {27, 0, 0},  {30, 0, 0},  {31, 0, 0},  {32, 0, 0},
    {33, 0, 0},  {34, 0, 0},  {36, 0, 0},  {39, 0, 0},  {40, 0, 0},  {41, 0, 0},  {43, 0, 0},  {44, 0, 0},
    {45, 0, 0},  {46, 0, 0},  {47, 0, 0},  {48, 0, 0},  {49, 0, 0},  {61, 0, 0},  {64, 0, 0},  {90, 0, 0},
    {91, 0, 0},  {212, 0, 0}, {351, 0, 0}, {353, 0, 0}, {358, 0, 0}, {359, 0, 0}, {420, 0, 0}, {51, 3, 0},
    {52, 3, 0},  {54, 3, 0},  {55, 3, 0},  {56, 3, 0},  {57, 3, 0},  {58, 3, 0},  {593, 3, 0}, {60, 2, 0},
    {62, 2, 0},  {63, 2, 0},  {65, 2, 0},  {66, 2, 0},  {82, 2, 0},  {84, 2, 0},  {886, 2, 0}, {86, 2, 1},
    {852, 2, 1}, {81, 1, 0},
};
static_assert(sizeof(kCountries) / sizeof(kCountries[0]) == 50);

// Process-wide and unlocked like the rest of the drivers' first answers: every
// thread computes the same value, so a race only repeats the work.
WORD g_wUnitSystem = 0;
BYTE g_bRegionClass = 0;
BOOL g_fRegionClassKnown = FALSE;
BYTE g_bRegionFlag = 0;
BOOL g_fRegionFlagKnown = FALSE;

// The user locale's country code; FALSE when it cannot be read.
BOOL ReadCountry(INT* pnCountry) {
  WCHAR text[16] = {};
  if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16) <= 0) return FALSE;
  DWORD value = 0;
  if (!UTIL_ParseNumber(text, &value) || value > 0xFFFF) return FALSE;
  *pnCountry = static_cast<INT>(value);
  return TRUE;
}

// A field of the user's country's row: 0 for a country without a row, 254
// when the locale cannot be read.
BYTE CountryValue(BYTE CountryRow::*field) {
  INT country = 0;
  if (!ReadCountry(&country)) return UTIL_REGION_UNKNOWN;
  for (const CountryRow& row : kCountries) {
    if (row.nCountry == country) return row.*field;
  }
  return 0;
}

BOOL UsesInches(INT c) {
  return c == 1 || c == 2 || (c >= 50 && c <= 54) || (c >= 56 && c <= 59) || (c >= 500 && c <= 592) ||
         (c >= 594 && c <= 599);
}

}  // namespace

WORD UTIL_GetLocaleUnitSystem(BOOL fFlag) {
  if (!fFlag) return UTIL_UNITS_METRIC;
  if (g_wUnitSystem == 0) {
    INT country = 0;
    g_wUnitSystem = ReadCountry(&country) && UsesInches(country) ? UTIL_UNITS_INCH : UTIL_UNITS_METRIC;
  }
  return g_wUnitSystem;
}

INT UTIL_SetUnitSystem(WORD wUnitSystem) {
  if (wUnitSystem != UTIL_UNITS_INCH && wUnitSystem != UTIL_UNITS_METRIC) return 0;
  g_wUnitSystem = wUnitSystem;
  return 1;
}

BYTE UTIL_GetRegionClass(BOOL fFlag) {
  if (!g_fRegionClassKnown) {
    BYTE region = CountryValue(&CountryRow::bRegionClass);
    if (fFlag && region == 2) {
      region = 1;
    } else if (fFlag && region == 3) {
      region = 0;
    }
    g_bRegionClass = region;
    g_fRegionClassKnown = TRUE;
  }
  return g_bRegionClass;
}

BYTE UTIL_GetRegionFlag() {
  if (!g_fRegionFlagKnown) {
    g_bRegionFlag = CountryValue(&CountryRow::bFlag);
    g_fRegionFlagKnown = TRUE;
  }
  return g_bRegionFlag;
}

void UTIL_ResetLocaleCaches() {
  g_wUnitSystem = 0;
  g_bRegionClass = 0;
  g_fRegionClassKnown = FALSE;
  g_bRegionFlag = 0;
  g_fRegionFlagKnown = FALSE;
}
