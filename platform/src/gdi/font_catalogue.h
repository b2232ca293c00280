// The faces the layer draws text with: the DejaVu files found through
// fontconfig, the Windows family names mapped onto them, families tests add,
// and logical fonts realized as FreeType faces at a pixel size.
#pragma once

#include <windows.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>
#include <vector>

#include "gdi_world.h"

namespace platform::gdi {

// A logical font made ready to measure and draw: the face, its pixel sizes
// and the Windows metrics.
struct RealizedFont {
  FT_Face face = nullptr;
  int emPixels = 0;     // vertical pixels per em
  int widthPixels = 0;  // horizontal pixels per em (lfWidth)
  double angle = 0;     // escapement in radians, counter-clockwise
  TEXTMETRICW metrics{};
  std::u16string family;  // the family name the caller asked for or got
};

// Realizes a logical font (a face of the catalogue or its fallback, DejaVu
// Sans). False when no face file can be opened.
bool RealizeFont(World& w, const LOGFONTW& lf, RealizedFont* out);

// The face file a logical font is drawn with (the catalogue's choice).
std::string FontFileOf(const LOGFONTW& lf);

// The hinted advance of one character in pixels (x along the baseline).
int AdvanceOf(RealizedFont& font, WCHAR c);
// The advances of a run of characters, appended to *out: the same values as
// AdvanceOf, with the table looked up once for the run.
void AdvancesOf(RealizedFont& font, const WCHAR* text, std::size_t n, std::vector<LONG>* out);

// Renders one character without anti-aliasing: a 1-bit bitmap and its
// offset from the pen position (y down). False for an unknown character.
struct Glyph {
  int left = 0;
  int top = 0;  // rows above the pen position
  int width = 0;
  int rows = 0;
  int pitch = 0;
  std::vector<BYTE> bits;
  double advanceX = 0;  // pen movement in device pixels (y down)
  double advanceY = 0;
};
bool RenderGlyph(RealizedFont& font, WCHAR c, Glyph* out);

}  // namespace platform::gdi
