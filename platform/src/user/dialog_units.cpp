// Dialog fonts and base units.
#include "dialog_units.h"

#include <algorithm>

#include "thread_state.h"

namespace platform::user {

namespace {
// Makes a dialog's font and converts dialog units to pixels. MakeDialogFont creates the template's
// font and measures it with MeasureBaseUnits; MapX and MapY scale by the result. Whoever gets a
// DialogFont must release it, as TemplateClientSize does after measuring.
constexpr BYTE kDefaultCharset = 1;  // DEFAULT_CHARSET
}  // namespace

SIZE MeasureBaseUnits(HFONT font) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (dc == nullptr) return SIZE{8, 16};
  HGDIOBJ old = SelectObject(dc, font != nullptr ? font : GetStockObject(SYSTEM_FONT));
  TEXTMETRICW tm{};
  SIZE extent{0, 0};
  static const WCHAR kAlphabet[] = TEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // A width of 364 pixels for the 52 letters gives 364 / 26 = 14 and (14 + 1) / 2 = 7.
  const bool ok = GetTextMetricsW(dc, &tm) && GetTextExtentPoint32W(dc, kAlphabet, 52, &extent);
  SelectObject(dc, old);
  DeleteDC(dc);
  if (!ok || tm.tmHeight <= 0) return SIZE{8, 16};
  // The average width of the letters, rounded to the nearest pixel.
  return SIZE{(extent.cx / 26 + 1) / 2, tm.tmHeight};
}

SIZE SystemFontBaseUnits() {
  return MeasureBaseUnits(nullptr);
}

int MapX(int v, const SIZE& units) {
  return MulDiv(v, units.cx, 4);
}
int MapY(int v, const SIZE& units) {
  return MulDiv(v, units.cy, 8);
}

SIZE TemplateClientSize(const DialogTemplate& t) {
  DialogFont font = MakeDialogFont(t);
  const SIZE size{MapX(t.cx, font.baseUnits), MapY(t.cy, font.baseUnits)};
  FreeDialogFont(font);
  return size;
}

DialogFont MakeDialogFont(const DialogTemplate& t) {
  DialogFont out;
  // These units stay in place when the font cannot be created.
  out.baseUnits = SystemFontBaseUnits();
  if (!t.hasFont) return out;
  LOGFONTW lf{};
  // A negative height asks for character height without internal leading: 8 points at 96 dpi give
  // -11.
  lf.lfHeight = -MulDiv(t.pointSize, CurrentDpi(), 72);
  lf.lfWeight = t.extended ? t.weight : FW_NORMAL;
  lf.lfItalic = t.extended ? t.italic : 0;
  lf.lfCharSet = t.extended ? t.charset : kDefaultCharset;
  // A longer face name is cut to 31 characters, which leaves the zeroed terminator.
  const std::size_t n = std::min<std::size_t>(t.face.size(), LF_FACESIZE - 1);
  std::copy_n(t.face.begin(), n, lf.lfFaceName);
  out.font = CreateFontIndirectW(&lf);
  out.owned = out.font != nullptr;
  if (out.font != nullptr) out.baseUnits = MeasureBaseUnits(out.font);
  return out;
}

void FreeDialogFont(DialogFont& font) {
  if (font.owned && font.font != nullptr) DeleteObject(font.font);
  font.font = nullptr;
  font.owned = false;
}

}  // namespace platform::user
