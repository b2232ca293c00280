// Dialog fonts and base units.
#include "dialog_units.h"

#include <algorithm>

#include "thread_state.h"

namespace platform::user {

namespace {
constexpr BYTE kDefaultCharset = 1;  // DEFAULT_CHARSET
}  // namespace

SIZE SystemFontBaseUnits() {
  const int dpi = CurrentDpi();
  return SIZE{MulDiv(8, dpi, 96), MulDiv(16, dpi, 96)};
}

DialogFont MakeDialogFont(const DialogTemplate& t) {
  DialogFont out;
  out.baseUnits = SystemFontBaseUnits();
  if (!t.hasFont) return out;
  LOGFONTW lf{};
  lf.lfHeight = -MulDiv(t.pointSize, CurrentDpi(), 72);
  lf.lfWeight = t.extended ? t.weight : FW_NORMAL;
  lf.lfItalic = t.extended ? t.italic : 0;
  lf.lfCharSet = t.extended ? t.charset : kDefaultCharset;
  const std::size_t n = std::min<std::size_t>(t.face.size(), LF_FACESIZE - 1);
  std::copy_n(t.face.begin(), n, lf.lfFaceName);
  out.font = CreateFontIndirectW(&lf);
  out.owned = out.font != nullptr;
  return out;
}

void FreeDialogFont(DialogFont& font) {
  if (font.owned && font.font != nullptr) DeleteObject(font.font);
  font.font = nullptr;
  font.owned = false;
}

}  // namespace platform::user
