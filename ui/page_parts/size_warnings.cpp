// The width and length warnings of a custom paper size.
#include "page_parts/size_warnings.h"

namespace {

// Shows a warning box for a refused width or length: both entry points hand their string id to one
// helper, which loads caption and text and shows no box unless both load.
constexpr INT kWarningCaptionChars = 129;
constexpr INT kWarningTextChars = 257;

INT WarningShowSizeWarning(HWND hOwner, HMODULE hResource, UINT uTextId) {
  WCHAR caption[kWarningCaptionChars] = {};
  WCHAR text[kWarningTextChars] = {};
  // A null module would make LoadStringW read the program's own strings, so it is refused first.
  if (hResource == nullptr ||
      LoadStringW(hResource, CPAPER_IDS_CAPTION, caption, kWarningCaptionChars) <= 0 ||
      LoadStringW(hResource, uTextId, text, kWarningTextChars) <= 0)
    return 0;
  return MessageBoxW(hOwner, text, caption, MB_OK | MB_ICONWARNING);
}

}  // namespace

INT CPAPER_ShowWidthError(HWND hOwner, HMODULE hResource) {
  return WarningShowSizeWarning(hOwner, hResource, CPAPER_IDS_WIDTH_ERROR);
}

INT CPAPER_ShowLengthError(HWND hOwner, HMODULE hResource) {
  return WarningShowSizeWarning(hOwner, hResource, CPAPER_IDS_LENGTH_ERROR);
}
