// Bands of an A4 page at 600 dpi as the renderer sees them, made by code: a
// photograph (smooth light and colour fields with fine detail and sensor
// noise) and text (black strokes of 12-point glyphs on white paper), as
// 24-bit blue-green-red or 8-bit gray rows. The benchmarks measure on them and
// the tests compare old and new routines over them.
#pragma once

#include <windows.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace page_bands {

constexpr DWORD kA4Width = 4960;   // pixels across an A4 page at 600 dpi
constexpr DWORD kA4Height = 7016;  // rows down it

enum Content { kPhoto = 0, kText = 1 };
enum Pixels { kRgb = 0, kGray = 1 };

struct Band {
  DWORD width;
  DWORD rows;
  DWORD rowBytes;
  std::vector<BYTE> bytes;
  const BYTE* Row(DWORD y) const { return bytes.data() + static_cast<std::size_t>(y) * rowBytes; }
};

inline std::uint32_t NextNoise(std::uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}

// Rows firstRow to firstRow + rows - 1 of the page; the noise follows `seed`.
inline Band MakeBand(Content content, Pixels pixels, DWORD width, DWORD rows, DWORD firstRow = 0,
                     std::uint32_t seed = 12345) {
  const DWORD components = pixels == kRgb ? 3 : 1;
  Band band{width, rows, width * components,
            std::vector<BYTE>(static_cast<std::size_t>(width) * components * rows)};
  std::uint32_t state = seed;
  for (DWORD y = 0; y < rows; ++y) {
    const DWORD pageY = firstRow + y;
    for (DWORD x = 0; x < width; ++x) {
      BYTE bgr[3];
      if (content == kPhoto) {
        const double light = 128 + 60 * std::sin(x / 300.0) * std::cos(pageY / 90.0) +
                             20 * std::sin(x / 23.0 + pageY / 17.0);
        for (int c = 0; c < 3; ++c) {
          const double v = light + 30 * std::sin((x + 700 * c) / (500.0 + 80 * c)) +
                           static_cast<int>(NextNoise(state) % 25) - 12;
          bgr[c] = static_cast<BYTE>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
      } else {
        // Glyph cells of 50 x 100 pixels; each glyph a few 6-pixel strokes.
        const DWORD cell = x / 50;
        const DWORD cx = x % 50;
        const DWORD cy = (pageY + 20) % 100;
        const std::uint32_t glyph = cell * 2654435761u;
        const bool inLine = cy >= 20 && cy < 90 && cell % 9 != 8;  // a space every ninth cell
        const bool stem = (glyph & 1) != 0 && cx >= 8 && cx < 14;
        const bool bar = (glyph & 2) != 0 && cy >= 50 && cy < 56 && cx >= 8 && cx < 40;
        const bool bowl = (glyph & 4) != 0 && cx >= 34 && cx < 40 && cy >= 50;
        const BYTE v = inLine && (stem || bar || bowl) ? 0 : 255;
        bgr[0] = bgr[1] = bgr[2] = v;
      }
      BYTE* p = &band.bytes[static_cast<std::size_t>(y) * band.rowBytes + x * components];
      if (pixels == kRgb) {
        std::memcpy(p, bgr, 3);
      } else {
        *p = static_cast<BYTE>((bgr[0] * 29 + bgr[1] * 150 + bgr[2] * 77) >> 8);
      }
    }
  }
  return band;
}

}  // namespace page_bands
