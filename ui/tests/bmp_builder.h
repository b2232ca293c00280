// BMP files and packed DIBs made by test code, field by field, so that each
// case shows exactly which bytes a reader meets.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace bmp_builder {

struct BmpSpec {
  WORD magic = 0x4D42;
  DWORD headerSize = 40;  // 12 writes a core header
  LONG width = 1;
  LONG height = 1;
  WORD planes = 1;
  WORD bitCount = 24;
  DWORD compression = BI_RGB;
  DWORD sizeImage = 0;
  LONG ppmX = 3780;
  LONG ppmY = 3780;
  DWORD clrUsed = 0;
  std::vector<DWORD> masks;     // written behind the header
  std::vector<RGBQUAD> table;   // triples behind a core header
  std::vector<BYTE> gap;        // bytes between table and pixels (bfOffBits points past them)
  bool zeroOffBits = false;     // bfOffBits 0: pixels follow the table
  DWORD offBits = 0;            // when not 0, bfOffBits as given
  std::vector<BYTE> pixels;
};

inline void Le16(std::vector<BYTE>& out, DWORD v) {
  out.push_back(static_cast<BYTE>(v));
  out.push_back(static_cast<BYTE>(v >> 8));
}

inline void Le32(std::vector<BYTE>& out, DWORD v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

// The header, masks and table of a spec, without the file header.
inline std::vector<BYTE> HeaderBytes(const BmpSpec& s) {
  std::vector<BYTE> out;
  Le32(out, s.headerSize);
  if (s.headerSize == 12) {
    Le16(out, static_cast<DWORD>(s.width));
    Le16(out, static_cast<DWORD>(s.height));
    Le16(out, s.planes);
    Le16(out, s.bitCount);
  } else {
    Le32(out, static_cast<DWORD>(s.width));
    Le32(out, static_cast<DWORD>(s.height));
    Le16(out, s.planes);
    Le16(out, s.bitCount);
    Le32(out, s.compression);
    Le32(out, s.sizeImage);
    Le32(out, static_cast<DWORD>(s.ppmX));
    Le32(out, static_cast<DWORD>(s.ppmY));
    Le32(out, s.clrUsed);
    Le32(out, 0);
    out.resize(s.headerSize, 0);
  }
  for (DWORD m : s.masks) Le32(out, m);
  for (const RGBQUAD& q : s.table) {
    out.push_back(q.rgbBlue);
    out.push_back(q.rgbGreen);
    out.push_back(q.rgbRed);
    if (s.headerSize != 12) out.push_back(q.rgbReserved);
  }
  return out;
}

// A whole BMP file.
inline std::vector<BYTE> BuildBmp(const BmpSpec& s) {
  const std::vector<BYTE> header = HeaderBytes(s);
  std::vector<BYTE> out;
  Le16(out, s.magic);
  Le32(out, static_cast<DWORD>(14 + header.size() + s.gap.size() + s.pixels.size()));
  Le32(out, 0);
  Le32(out, s.offBits != 0   ? s.offBits
            : s.zeroOffBits ? 0
                            : static_cast<DWORD>(14 + header.size() + s.gap.size()));
  out.insert(out.end(), header.begin(), header.end());
  out.insert(out.end(), s.gap.begin(), s.gap.end());
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

// A packed DIB: header, masks, table, pixels.
inline std::vector<BYTE> BuildDib(const BmpSpec& s) {
  std::vector<BYTE> out = HeaderBytes(s);
  out.insert(out.end(), s.pixels.begin(), s.pixels.end());
  return out;
}

inline RGBQUAD Quad(BYTE red, BYTE green, BYTE blue) {
  return RGBQUAD{blue, green, red, 0};
}

}  // namespace bmp_builder
