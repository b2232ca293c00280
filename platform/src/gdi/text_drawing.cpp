// Text on pixel DCs: metrics, extents, TextOutW/ExtTextOutW and DrawTextW,
// glyphs rendered by FreeType without anti-aliasing.
#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "../failure_injection.h"
#include "font_catalogue.h"
#include "pixel_drawing.h"
#include "raster_ops.h"
#include "printer_dc.h"

namespace platform::gdi {

namespace {

// Fails when the DC's font handle finds no font object or when the font cannot be realized; the
// callers report both as ERROR_INVALID_HANDLE.
bool RealizeSelected(World& w, Dc& dc, RealizedFont* font) {
  const GdiObject* object = FindObjectOf(w, dc.state.font, Kind::Font);
  return object != nullptr && RealizeFont(w, object->font, font);
}

// Adds up the advance of each UTF-16 unit on its own. With n = 0 the text is not read, so a null
// pointer is fine then.
int Width(RealizedFont& font, const WCHAR* text, std::size_t n) {
  int width = 0;
  for (std::size_t i = 0; i < n; ++i) width += AdvanceOf(font, text[i]);
  return width;
}

// Draws a run of text whose baseline starts at device point `origin`;
// `limit` (device) cuts it further when set. Answers the run's width.
int DrawRun(World& w, Dc& dc, RealizedFont& font, double ox, double oy, const WCHAR* text, std::size_t n,
            const INT* dx, bool opaque, const std::optional<RECT>& limit, int underlineIndex) {
  // Used below without a null check: callers must first make sure that TargetOf finds a surface,
  // as TextOutPixels and DrawTextPixels do.
  Surface* target = TargetOf(w, dc);
  std::vector<RECT> areas;
  // `areas` holds the parts of the surface that may receive ink; a rectangle wholly outside
  // `limit` is dropped.
  for (const RECT& r : DrawableRects(w, dc)) {
    RECT cut = r;
    if (limit && !IntersectRects(r, *limit, &cut)) continue;
    areas.push_back(cut);
  }
  std::vector<int> advances;
  int width = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A caller's dx replaces the font's own advance, and the same values later move the pen, so
    // the width answered matches the pen's travel.
    advances.push_back(dx != nullptr ? dx[i] : AdvanceOf(font, text[i]));
    width += advances.back();
  }
  // Device y grows downwards, so moving along the baseline adds c to x and subtracts s from y: at
  // a quarter turn the text runs up the surface.
  const double c = std::cos(font.angle), s = std::sin(font.angle);
  const TEXTMETRICW& tm = font.metrics;
  if (opaque) {
    // The cell behind level or quarter-turned text is a rectangle.
    const double corners[4][2] = {{ox + s * -tm.tmAscent, oy + c * -tm.tmAscent},
                                  {ox + s * -tm.tmAscent + c * width, oy + c * -tm.tmAscent - s * width},
                                  {ox + s * tm.tmDescent, oy + c * tm.tmDescent},
                                  {ox + s * tm.tmDescent + c * width, oy + c * tm.tmDescent - s * width}};
    // The product is near zero only at multiples of 90 degrees; at 45 degrees it is 0.5 and no
    // background is filled.
    const bool square = std::fabs(c * s) < 1e-9;
    if (square) {
      // The box starts inside out, so the first corner sets all four sides and the others only
      // widen it.
      RECT box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
      for (const auto& p : corners) {
        box.left = std::min<LONG>(box.left, std::lround(p[0]));
        box.top = std::min<LONG>(box.top, std::lround(p[1]));
        box.right = std::max<LONG>(box.right, std::lround(p[0]));
        box.bottom = std::max<LONG>(box.bottom, std::lround(p[1]));
      }
      if (limit) IntersectRects(box, *limit, &box);
      // `areas` stands in as the DC's clip so that FillRop stays within `limit` too. The real clip
      // must be put back afterwards, or later drawing on this DC would keep the narrowed one.
      const std::vector<RECT> saved = dc.state.clip;
      const bool wasClipped = dc.state.clipped;
      dc.state.clip = areas;
      dc.state.clipped = true;
      FillRop(w, dc, box, 0xF0, BrushPixels(w, dc, *target, dc.state.bkColor));
      dc.state.clip = saved;
      dc.state.clipped = wasClipped;
    }
  }
  const DWORD ink = RawForColor(w, dc, *target, dc.state.textColor);
  auto put = [&](LONG x, LONG y) {
    // Stops at the first rectangle that holds the point; a point in none of them is dropped.
    for (const RECT& r : areas)
      if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
        target->SetRaw(x, y, ink);
        return;
      }
  };
  // The bounds may span gaps between separate areas. They only narrow the loops below, and `put`
  // still tests each pixel.
  const RECT bounds = BoundsOfRects(areas);
  double penX = ox, penY = oy;
  for (std::size_t i = 0; i < n; ++i) {
    Glyph glyph;
    if (RenderGlyph(font, text[i], &glyph)) {
      // The pen stays fractional and is rounded afresh for each glyph, so rounding errors do not
      // add up along turned text. `top` counts upwards from the baseline and is therefore
      // subtracted.
      const LONG gx = std::lround(penX) + glyph.left, gy = std::lround(penY) - glyph.top;
      // Only the glyph's rows and columns inside the drawable bounds are
      // visited: a glyph far larger than its surface costs what it shows.
      const int y0 = static_cast<int>(std::clamp<LONG>(bounds.top - gy, 0, glyph.rows));
      // Using y0 as the lower limit turns a glyph outside the bounds into an empty range, not a
      // reversed one. With gy = -10, 30 rows and bounds from 0 to 15, rows 10 to 24 are visited.
      const int y1 = static_cast<int>(std::clamp<LONG>(bounds.bottom - gy, y0, glyph.rows));
      const int x0 = static_cast<int>(std::clamp<LONG>(bounds.left - gx, 0, glyph.width));
      const int x1 = static_cast<int>(std::clamp<LONG>(bounds.right - gx, x0, glyph.width));
      // Each row takes `pitch` bytes with the leftmost pixel in the highest bit: x = 10 is byte 1,
      // mask 0x80 >> 2 = 0x20.
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (glyph.bits[static_cast<std::size_t>(y) * glyph.pitch + (x >> 3)] & (0x80 >> (x & 7)))
            put(gx + x, gy + y);
    }
    const bool underline = font.metrics.tmUnderlined || static_cast<int>(i) == underlineIndex;
    if (underline && font.angle == 0) {
      // The line lies half the descent below the baseline but at least one pixel: a descent of 4
      // gives 2, a descent of 1 gives 1.
      const LONG y = std::lround(penY) + std::max<LONG>(1, tm.tmDescent / 2);
      if (y >= bounds.top && y < bounds.bottom) {
        const LONG from = std::max<LONG>(std::lround(penX), bounds.left);
        const LONG to = std::min<LONG>(std::lround(penX) + advances[i], bounds.right);
        for (LONG x = from; x < to; ++x) put(x, y);
      }
    }
    // The pen moves on even when no glyph could be rendered, so the characters after it keep their
    // places.
    penX += advances[i] * c;
    penY -= advances[i] * s;
  }
  return width;
}

// The baseline origin of text drawn at device point p with the DC's
// alignment and a run of `width` pixels.
void Origin(const Dc& dc, const RealizedFont& font, POINT p, int width, double* ox, double* oy) {
  const double c = std::cos(font.angle), s = std::sin(font.angle);
  const UINT align = dc.state.textAlign;
  // `along` shifts the run on its baseline and `down` shifts it across. TA_CENTER contains the
  // TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider value must be compared in full
  // first. Level text 50 wide, centred and top-aligned with an ascent of 12, starts at (p.x - 25,
  // p.y + 12).
  double along = 0, down = 0;
  if ((align & TA_CENTER) == TA_CENTER)
    along = -width / 2.0;
  else if (align & TA_RIGHT)
    along = -width;
  if ((align & TA_BASELINE) == TA_BASELINE)
    down = 0;
  else if (align & TA_BOTTOM)
    down = -font.metrics.tmDescent;
  else
    down = font.metrics.tmAscent;
  *ox = p.x + along * c + down * s;
  *oy = p.y - along * s + down * c;
}

}  // namespace

// Drops the "&" marks and answers the index, in the stripped text, of the character to underline,
// or -1. "&File" gives "File" and 0, "A&&B" gives "A&B" and -1. With several marks the last one
// wins, and an "&" at the very end disappears.
std::u16string StripPrefixes(const std::u16string& text, int* underline) {
  std::u16string out;
  *underline = -1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == u'&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != u'&') *underline = static_cast<int>(out.size());
    } else if (text[i] == u'&') {
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

std::vector<std::u16string> SplitAtLineFeeds(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // Running one step past the last character emits the final line as well: "a\r\nb" gives "a" and
  // "b", "a\n" gives "a" and an empty line, and empty text gives one empty line.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == u'\n') {
      std::u16string line = text.substr(start, i - start);
      if (!line.empty() && line.back() == u'\r') line.pop_back();
      lines.push_back(line);
      start = i + 1;
    }
  }
  return lines;
}

// A negative count means the text ends at its first zero, so it must have one; otherwise exactly
// `count` characters are taken.
std::u16string ShownText(LPCWSTR text, int count, UINT format, int* underline) {
  std::size_t n = 0;
  if (count >= 0)
    n = static_cast<std::size_t>(count);
  else
    while (text[n] != 0) ++n;
  std::u16string shown(text, n);
  *underline = -1;
  if (!(format & DT_NOPREFIX)) shown = StripPrefixes(shown, underline);
  return shown;
}

std::vector<std::u16string> BreakLines(const std::u16string& text, bool single, int wrapWidth,
                                       const std::function<int(const std::u16string&)>& width) {
  std::vector<std::u16string> paragraphs;
  if (single) {
    // Line breaks are removed without a space in their place, so "a\r\nb" becomes "ab".
    std::u16string line;
    for (char16_t ch : text)
      if (ch != u'\r' && ch != u'\n') line.push_back(ch);
    paragraphs.push_back(line);
  } else {
    paragraphs = SplitAtLineFeeds(text);
  }
  // A width of zero means no wrapping; DrawTextPixels passes it for DT_SINGLELINE or when
  // DT_WORDBREAK is absent.
  if (wrapWidth <= 0) return paragraphs;
  std::vector<std::u16string> lines;
  for (const std::u16string& p : paragraphs) {
    std::u16string line;
    std::size_t i = 0;
    while (i < p.size()) {
      std::size_t end = i;
      while (end < p.size() && p[end] != u' ') ++end;
      const std::u16string word = p.substr(i, end - i);
      const std::u16string candidate = line.empty() ? word : line + u' ' + word;
      // A word joins the line while the result still fits. At 10 pixels a character and a width of
      // 70, "one two three" breaks into "one two", exactly 70, and "three". A word wider than the
      // limit gets a line of its own and is not split.
      if (!line.empty() && width(candidate) > wrapWidth) {
        lines.push_back(line);
        line = word;
      } else {
        line = candidate;
      }
      // Skips the one space that ended the word. At a break that space belongs to neither line,
      // which DrawTextPixels allows for when it tracks the underline.
      i = end + 1;
    }
    // Also reached for an empty paragraph, so blank lines keep their height.
    lines.push_back(line);
  }
  return lines;
}

// A line too wide for `room` pixels, shortened as DT_END_ELLIPSIS,
// DT_WORD_ELLIPSIS (cut after a whole word where one fits) and
// DT_PATH_ELLIPSIS (the last "\\" part kept, the middle left out) ask; "..."
// marks the cut, and ends the line in any case with `always` (more text
// follows). `kept` answers how many leading characters stay.
std::u16string Ellipsize(const std::u16string& line, int room, UINT how, bool always,
                         const std::function<int(const std::u16string&)>& width, std::size_t* kept) {
  const std::u16string dots = u"...";
  *kept = line.size();
  if (!always && width(line) <= room) return line;
  if (always && width(line + dots) <= room) return line + dots;
  std::u16string tail;
  std::size_t headEnd = line.size();
  if ((how & DT_PATH_ELLIPSIS) != 0) {
    const std::size_t slash = line.rfind(u'\\');
    // The last part is kept only if it fits together with the dots; otherwise the cut falls at the
    // end of the line. At 10 pixels a character and a room of 150, "C:\docs\file.txt" keeps
    // "\file.txt", leaves 30 pixels for the head and becomes "C:\...\file.txt".
    if (slash != std::u16string::npos && slash > 0 && width(line.substr(slash) + dots) <= room) {
      tail = line.substr(slash);
      headEnd = slash;
    }
  }
  // Negative when not even the dots fit. No leading character is then kept and the dots alone are
  // answered.
  const int left = room - width(dots + tail);
  std::size_t n = 0;
  while (n < headEnd && width(line.substr(0, n + 1)) <= left) ++n;
  if ((how & DT_WORD_ELLIPSIS) != 0) {
    // The search includes position n itself, so a cut right after a word keeps that word: in "one
    // two three", n = 7 stays 7, while n = 6 goes back to 3. Without a space the cut stays inside
    // the word.
    const std::size_t space = line.rfind(u' ', n);
    if (space != std::u16string::npos && space > 0 && space <= n) n = space;
  }
  *kept = n;
  return line.substr(0, n) + dots + tail;
}

// The characters of `line` that fit whole in `room` pixels.
std::size_t WholeCharacters(const std::u16string& line, int room,
                            const std::function<int(const std::u16string&)>& width) {
  // Shortens from the end until the text fits, and answers 0 when not even the first character
  // does.
  std::size_t n = line.size();
  while (n > 0 && width(line.substr(0, n)) > room) --n;
  return n;
}

BOOL TextOutPixels(World& w, Dc& dc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, int count,
                   const INT* dx) {
  if (TargetOf(w, dc) == nullptr) return FALSE;
  RealizedFont font;
  if (!RealizeSelected(w, dc, &font)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  std::optional<RECT> limit;
  if (rect != nullptr) {
    const RECT device = ToDevice(dc, *rect);
    // ETO_OPAQUE fills the whole rectangle whatever the background mode is, and must come before
    // the glyphs or it would cover them. It also happens when count is 0.
    if (options & ETO_OPAQUE)
      FillRop(w, dc, device, 0xF0, BrushPixels(w, dc, *TargetOf(w, dc), dc.state.bkColor));
    if (options & ETO_CLIPPED) limit = device;
  }
  const bool updateCp = (dc.state.textAlign & TA_UPDATECP) != 0;
  // With TA_UPDATECP the x and y arguments are ignored and the text starts at the DC's current
  // position.
  const POINT p = updateCp ? ToDevice(dc, dc.state.position.x, dc.state.position.y) : ToDevice(dc, x, y);
  int width = 0;
  // Summed ahead of DrawRun because Origin needs the full width to centre or right-align the run.
  for (int i = 0; i < count; ++i) width += dx != nullptr ? dx[i] : AdvanceOf(font, text[i]);
  double ox = 0, oy = 0;
  Origin(dc, font, p, width, &ox, &oy);
  DrawRun(w, dc, font, ox, oy, text, static_cast<std::size_t>(count), dx, dc.state.bkMode == OPAQUE, limit,
          -1);
  if (updateCp) dc.state.position.x += width;
  return TRUE;
}

int DrawTextPixels(World& w, Dc& dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
  if (text == nullptr || rect == nullptr || TargetOf(w, dc) == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  RealizedFont font;
  if (!RealizeSelected(w, dc, &font)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  // Text is laid out level whatever the font's escapement.
  font.angle = 0;
  int underline = -1;
  const std::u16string shown = ShownText(text, count, format, &underline);
  const bool single = (format & DT_SINGLELINE) != 0;
  const int wrap = (format & DT_WORDBREAK) && !single ? static_cast<int>(rect->right - rect->left) : 0;
  const std::function<int(const std::u16string&)> measure = [&](const std::u16string& line) {
    return Width(font, line.data(), line.size());
  };
  std::vector<std::u16string> lines = BreakLines(shown, single, wrap, measure);
  const int lineHeight =
      font.metrics.tmHeight + ((format & DT_EXTERNALLEADING) ? font.metrics.tmExternalLeading : 0);
  int widest = 0;
  for (const std::u16string& line : lines) widest = std::max(widest, Width(font, line.data(), line.size()));
  const int height = lineHeight * static_cast<int>(lines.size());
  // Only measures: right and bottom are rewritten, left and top stay, and nothing is drawn.
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  // Vertical alignment applies to single lines only; several lines start at the top of the
  // rectangle.
  int top = rect->top;
  if (single && (format & DT_VCENTER))
    top = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
  else if (single && (format & DT_BOTTOM))
    top = rect->bottom - lineHeight;
  std::optional<RECT> limit;
  if (!(format & DT_NOCLIP)) limit = ToDevice(dc, *rect);
  // Text that does not fit is cut at whole characters and whole lines, not
  // through a glyph: below the first, a line shows only when all of its
  // height fits; the last line shown then ends in "..." when an ellipsis
  // style asks; a line too wide ends in "..." with one, else at the last
  // character that fits.
  const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
  const int room = static_cast<int>(rect->right - rect->left);
  std::size_t shownLines = lines.size();
  if (!single && !(format & DT_NOCLIP) && lineHeight > 0) {
    // At least one line is shown even in a rectangle lower than a line, where `limit` cuts it. A
    // height of 50 with lines of 16 gives 3.
    const int fit = std::max(1, static_cast<int>((rect->bottom - rect->top) / lineHeight));
    if (static_cast<std::size_t>(fit) < lines.size()) shownLines = static_cast<std::size_t>(fit);
  }
  // Index in `shown` at which the current line starts, needed to find the line that holds the
  // underlined character.
  int first = 0;
  for (std::size_t index = 0; index < shownLines; ++index) {
    std::u16string line = lines[index];
    const std::size_t length = line.size();
    int mark =
        underline >= first && underline < first + static_cast<int>(length) ? underline - first : -1;
    // The extra one stands for the space or line feed at which the text was broken: after "one
    // two" the next line starts at 8, so an underline at 8 becomes mark 0 in "three".
    first += static_cast<int>(length) + (single ? 0 : 1);
    if (!(format & DT_NOCLIP)) {
      std::size_t kept = length;
      if (ellipsis != 0) {
        // When the text goes on below, the last line shown says so.
        const bool more = index + 1 == shownLines && shownLines < lines.size();
        line = Ellipsize(line, room, ellipsis, more, measure, &kept);
      } else if (measure(line) > room) {
        kept = WholeCharacters(line, room, measure);
        line.resize(kept);
      }
      // The marked character was cut away, and without this the underline could land on one of the
      // dots.
      if (mark >= static_cast<int>(kept)) mark = -1;
    }
    // Measured again because the line may have been shortened, so that centring and right
    // alignment go by what is shown.
    const int width = Width(font, line.data(), line.size());
    int left = rect->left;
    if (format & DT_CENTER)
      left = rect->left + (rect->right - rect->left - width) / 2;
    else if (format & DT_RIGHT)
      left = rect->right - width;
    // The point is the top left of the line while DrawRun wants the baseline, hence the added
    // ascent. Origin is not used, so the DC's text alignment has no effect here.
    const POINT p = ToDevice(dc, left, top);
    DrawRun(w, dc, font, p.x, p.y + font.metrics.tmAscent, line.data(), line.size(), nullptr,
            dc.state.bkMode == OPAQUE, limit, mark);
    top += lineHeight;
  }
  // `top` has already moved past the line, so this is the distance from the rectangle's top to the
  // text's bottom: a 16-pixel line centred in 40 starts at 12 and gives 28.
  return single && (format & (DT_VCENTER | DT_BOTTOM)) ? top - rect->top : height;
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

BOOL WINAPI GetTextMetricsW(HDC hdc, LPTEXTMETRICW lptm) {
  const BOOL measured = WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    RealizedFont font;
    if (lptm == nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (!RealizeSelected(w, dc, &font)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    *lptm = font.metrics;
    return TRUE;
  });
  // A printer lays its own faces out by their own measures.
  if (measured && IsPrinterDc(hdc)) PrinterDeviceFaceMetrics(hdc, lptm);
  return measured;
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE psizl) {
  const BOOL measured = WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    // Null text is accepted with a count of 0 and measures 0 wide and one line high.
    if (psizl == nullptr || c < 0 || (lpString == nullptr && c > 0)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    RealizedFont font;
    if (!RealizeSelected(w, dc, &font)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    psizl->cx = Width(font, lpString, static_cast<std::size_t>(c));
    psizl->cy = font.metrics.tmHeight;
    return TRUE;
  });
  if (measured && IsPrinterDc(hdc))
    PrinterDeviceFaceExtent(hdc, c > 0 ? std::u16string(lpString, static_cast<std::size_t>(c)) : std::u16string(),
                            psizl);
  return measured;
}

int WINAPI GetTextFaceW(HDC hdc, int c, LPWSTR lpName) {
  return WithDc(hdc, 0, [&](World& w, Dc& dc) {
    RealizedFont font;
    if (!RealizeSelected(w, dc, &font)) {
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
    }
    // The size includes the closing zero, and a null buffer simply asks for it.
    const int needed = static_cast<int>(font.family.size()) + 1;
    if (lpName == nullptr) return needed;
    if (c <= 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    // Leaves room for the closing zero: "Arial" in a buffer of 4 is stored as "Ari" and answers 4.
    const int n = std::min(c - 1, needed - 1);
    std::copy_n(font.family.begin(), n, lpName);
    lpName[n] = 0;
    return n + 1;
  });
}

BOOL WINAPI ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCWSTR lpString, UINT c,
                        const INT* lpDx) {
  if (platform::ShouldFail("ExtTextOutW")) return FALSE;
  if (IsPrinterDc(hdc)) {
    // The count is unsigned but is passed on as an int, where anything above 0x7FFFFFFF would not
    // fit.
    if ((lpString == nullptr && c > 0) || c > 0x7FFFFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    return PrinterTextOut(hdc, x, y, options, lprect, lpString, static_cast<int>(c), lpDx);
  }
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    if ((lpString == nullptr && c > 0) || c > 0x7FFFFFFF) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    // A recording DC notes the call as a line of text and draws no pixels. Arguments are checked
    // first, so a rejected call leaves no entry.
    if (dc.recording) {
      dc.record.push_back("ExtTextOutW " + std::to_string(x) + "," + std::to_string(y) +
                          " options=" + std::to_string(options) + " \"" + Narrow(lpString, c) +
                          "\" font=" + NameOf(w, dc.state.font) + " color=" + Hex(dc.state.textColor));
      return TRUE;
    }
    return TextOutPixels(w, dc, x, y, options, lprect, lpString, static_cast<int>(c), lpDx);
  });
}

}  // extern "C"
