// TranslateCharsetInfo: the one table that ties a Windows character set to
// its ANSI code page and to its bit in a font signature's code-page field.
#include <windows.h>

namespace platform::gdi {
namespace {

struct CharsetRow {
  UINT charset;
  UINT codePage;
  DWORD csbBit;  // bit of FONTSIGNATURE.fsCsb[0]
};

constexpr CharsetRow kCharsets[] = {
    {ANSI_CHARSET, 1252, 0},         {EASTEUROPE_CHARSET, 1250, 1}, {RUSSIAN_CHARSET, 1251, 2},
    {GREEK_CHARSET, 1253, 3},        {TURKISH_CHARSET, 1254, 4},    {HEBREW_CHARSET, 1255, 5},
    {ARABIC_CHARSET, 1256, 6},       {BALTIC_CHARSET, 1257, 7},     {VIETNAMESE_CHARSET, 1258, 8},
    {THAI_CHARSET, 874, 16},         {SHIFTJIS_CHARSET, 932, 17},   {GB2312_CHARSET, 936, 18},
    {HANGUL_CHARSET, 949, 19},       {CHINESEBIG5_CHARSET, 950, 20}, {JOHAB_CHARSET, 1361, 21},
    {SYMBOL_CHARSET, 42, 31},
};

void Describe(const CharsetRow& row, LPCHARSETINFO info) {
  *info = CHARSETINFO{};
  info->ciCharset = row.charset;
  info->ciACP = row.codePage;
  info->fs.fsCsb[0] = 1u << row.csbBit;
}

}  // namespace
}  // namespace platform::gdi

extern "C" {

BOOL WINAPI TranslateCharsetInfo(DWORD* lpSrc, LPCHARSETINFO lpCs, DWORD dwFlags) {
  using platform::gdi::kCharsets;
  if (lpCs == nullptr) return FALSE;
  // For the first two forms the value travels in the pointer itself.
  const auto value = static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(lpSrc));
  for (const auto& row : kCharsets) {
    bool match = false;
    switch (dwFlags) {
      case TCI_SRCCHARSET:
        match = value == row.charset;
        break;
      case TCI_SRCCODEPAGE:
        match = value == row.codePage;
        break;
      case TCI_SRCFONTSIG:
        // The lowest code-page bit set in the signature names the set.
        if (lpSrc == nullptr) return FALSE;
        for (DWORD bit = 0; bit < 32; ++bit) {
          if ((lpSrc[0] & (1u << bit)) != 0) {
            match = bit == row.csbBit;
            break;
          }
        }
        break;
      default:
        return FALSE;
    }
    if (match) {
      platform::gdi::Describe(row, lpCs);
      return TRUE;
    }
  }
  return FALSE;
}

}  // extern "C"
