// Icons of choice-list entries from the pictures of the model database: a
// packed icon DIB (header, colour table, colour rows, mask rows; the height
// counts the colour and the mask part) becomes an icon, and an 8-bit picture
// also gets a palette. Every length is checked against the bytes given before
// it is read.
#include <cstring>
#include <vector>

#include "choice_list.h"

namespace {

constexpr DWORD kIconCoreHeaderBytes = 12;   // BITMAPCOREHEADER
constexpr DWORD kIconInfoHeaderBytes = 40;   // BITMAPINFOHEADER
constexpr DWORD kIconLargestHeaderBytes = 124;  // BITMAPV5HEADER
constexpr LONG kIconLargestSide = 256;
constexpr WORD kIconPaletteVersion = 0x300;
constexpr DWORD kIconPaletteImageColors = 256;

// What the header of a packed DIB says, checked.
struct IconDibLayout {
  LONG width = 0;
  LONG height = 0;  // of the colour part
  WORD bitCount = 0;
  DWORD colors = 0;      // entries of the colour table
  bool core = false;     // 12-byte header, 3-byte table entries
  DWORD headerBytes = 0;
  DWORD tableBytes = 0;
  DWORD colorStride = 0;
  DWORD maskStride = 0;
};

WORD ReadIconU16(const BYTE* p) {
  WORD v = 0;
  std::memcpy(&v, p, sizeof(v));
  return v;
}
DWORD ReadIconU32(const BYTE* p) {
  DWORD v = 0;
  std::memcpy(&v, p, sizeof(v));
  return v;
}

DWORD IconColorsOfBitCount(WORD wBitCount) {
  switch (wBitCount) {
    case 1:
      return 2;
    case 4:
      return 16;
    case 8:
      return 256;
    default:
      return 0;
  }
}

// Reads and checks the header, and that the table, the colour rows and the
// mask rows all lie inside the bytes given.
bool ReadIconLayout(const BYTE* pDib, DWORD cbDib, IconDibLayout* pLayout) {
  if (pDib == nullptr || cbDib < sizeof(DWORD)) return false;
  IconDibLayout layout;
  layout.headerBytes = ReadIconU32(pDib);
  LONG fullHeight = 0;
  WORD planes = 0;
  if (layout.headerBytes == kIconCoreHeaderBytes) {
    if (cbDib < kIconCoreHeaderBytes) return false;
    layout.core = true;
    layout.width = ReadIconU16(pDib + 4);
    fullHeight = ReadIconU16(pDib + 6);
    planes = ReadIconU16(pDib + 8);
    layout.bitCount = ReadIconU16(pDib + 10);
    layout.colors = IconColorsOfBitCount(layout.bitCount);
  } else if (layout.headerBytes >= kIconInfoHeaderBytes && layout.headerBytes <= kIconLargestHeaderBytes) {
    if (cbDib < layout.headerBytes) return false;
    layout.width = static_cast<LONG>(ReadIconU32(pDib + 4));
    fullHeight = static_cast<LONG>(ReadIconU32(pDib + 8));
    planes = ReadIconU16(pDib + 12);
    layout.bitCount = ReadIconU16(pDib + 14);
    const DWORD compression = ReadIconU32(pDib + 16);
    if (compression != BI_RGB) return false;
    const DWORD used = ReadIconU32(pDib + 32);
    const DWORD most = IconColorsOfBitCount(layout.bitCount);
    if (used > most && !(most == 0 && used <= kIconPaletteImageColors)) return false;
    layout.colors = used != 0 ? used : most;
  } else {
    return false;
  }
  const WORD bits = layout.bitCount;
  if (planes != 1 || (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) return false;
  // The colour and the mask part have the same height: the whole is even.
  if (layout.width <= 0 || layout.width > kIconLargestSide || fullHeight <= 0 || fullHeight > 2 * kIconLargestSide ||
      fullHeight % 2 != 0)
    return false;
  layout.height = fullHeight / 2;
  layout.tableBytes = layout.colors * (layout.core ? 3 : 4);
  layout.colorStride = ((static_cast<DWORD>(layout.width) * bits + 31) / 32) * 4;
  layout.maskStride = ((static_cast<DWORD>(layout.width) + 31) / 32) * 4;
  const DWORD needed = layout.headerBytes + layout.tableBytes +
                       (layout.colorStride + layout.maskStride) * static_cast<DWORD>(layout.height);
  if (needed > cbDib) return false;
  *pLayout = layout;
  return true;
}

// A BITMAPINFO of the colour part (halved height) with an RGBQUAD table.
std::vector<BYTE> IconColorInfo(const BYTE* pDib, const IconDibLayout& layout) {
  std::vector<BYTE> info(kIconInfoHeaderBytes + layout.colors * sizeof(RGBQUAD), 0);
  BITMAPINFOHEADER header{};
  header.biSize = kIconInfoHeaderBytes;
  header.biWidth = layout.width;
  header.biHeight = layout.height;
  header.biPlanes = 1;
  header.biBitCount = layout.bitCount;
  header.biCompression = BI_RGB;
  header.biClrUsed = layout.colors;
  std::memcpy(info.data(), &header, sizeof(header));
  const BYTE* table = pDib + layout.headerBytes;
  for (DWORD i = 0; i < layout.colors; ++i) {
    RGBQUAD quad{};
    const BYTE* entry = table + i * (layout.core ? 3 : 4);
    quad.rgbBlue = entry[0];
    quad.rgbGreen = entry[1];
    quad.rgbRed = entry[2];
    std::memcpy(info.data() + kIconInfoHeaderBytes + i * sizeof(RGBQUAD), &quad, sizeof(quad));
  }
  return info;
}

HPALETTE IconPaletteOfLayout(const BYTE* pDib, const IconDibLayout& layout) {
  if (layout.colors == 0) return nullptr;
  std::vector<BYTE> block(sizeof(LOGPALETTE) + layout.colors * sizeof(PALETTEENTRY), 0);
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = kIconPaletteVersion;
  palette->palNumEntries = static_cast<WORD>(layout.colors);
  const BYTE* table = pDib + layout.headerBytes;
  for (DWORD i = 0; i < layout.colors; ++i) {
    // The table holds blue, green, red; a palette entry red, green, blue.
    const BYTE* entry = table + i * (layout.core ? 3 : 4);
    palette->palPalEntry[i].peRed = entry[2];
    palette->palPalEntry[i].peGreen = entry[1];
    palette->palPalEntry[i].peBlue = entry[0];
    palette->palPalEntry[i].peFlags = 0;
  }
  return CreatePalette(palette);
}

}  // namespace

HPALETTE CTL_CreateDibPalette(LPCVOID pDib, DWORD cbDib) {
  IconDibLayout layout;
  if (!ReadIconLayout(static_cast<const BYTE*>(pDib), cbDib, &layout)) return nullptr;
  return IconPaletteOfLayout(static_cast<const BYTE*>(pDib), layout);
}

INT CTL_CreateIconFromDib(HINSTANCE hInstance, LPCVOID pDib, DWORD cbDib, HICON* phIcon, HPALETTE* phPalette) {
  if (phIcon == nullptr) return 0;
  *phIcon = nullptr;
  if (phPalette != nullptr) *phPalette = nullptr;
  const auto* dib = static_cast<const BYTE*>(pDib);
  IconDibLayout layout;
  if (!ReadIconLayout(dib, cbDib, &layout)) return 0;
  const std::vector<BYTE> info = IconColorInfo(dib, layout);
  const BYTE* colorBits = dib + layout.headerBytes + layout.tableBytes;
  const BYTE* maskBits = colorBits + layout.colorStride * static_cast<DWORD>(layout.height);

  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 0;
  HPALETTE palette = nullptr;
  HPALETTE previous = nullptr;
  if (layout.colors == kIconPaletteImageColors) {
    palette = IconPaletteOfLayout(dib, layout);
    if (palette == nullptr) {
      ReleaseDC(nullptr, screen);
      return 0;
    }
    previous = SelectPalette(screen, palette, FALSE);
    RealizePalette(screen);
  }
  const auto* header = reinterpret_cast<const BITMAPINFOHEADER*>(info.data());
  const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(info.data());
  HBITMAP bitmap = CreateDIBitmap(screen, header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  HICON icon = nullptr;
  BITMAP shape{};
  if (bitmap != nullptr &&
      SetDIBits(screen, bitmap, 0, static_cast<UINT>(layout.height), colorBits, bitmapInfo, DIB_RGB_COLORS) ==
          layout.height &&
      GetObjectW(bitmap, sizeof(shape), &shape) == sizeof(shape) && shape.bmWidthBytes > 0) {
    const LONG colorBytes = shape.bmWidthBytes * shape.bmHeight;
    std::vector<BYTE> deviceBits(static_cast<std::size_t>(colorBytes), 0);
    // The mask in the device's row layout (16-bit aligned), top row first.
    const DWORD deviceMaskStride = ((static_cast<DWORD>(layout.width) + 15) / 16) * 2;
    std::vector<BYTE> mask(deviceMaskStride * static_cast<DWORD>(layout.height), 0);
    for (LONG row = 0; row < layout.height; ++row)
      std::memcpy(mask.data() + static_cast<DWORD>(row) * deviceMaskStride,
                  maskBits + static_cast<DWORD>(layout.height - 1 - row) * layout.maskStride, deviceMaskStride);
    if (GetBitmapBits(bitmap, colorBytes, deviceBits.data()) == colorBytes)
      icon = CreateIcon(hInstance, shape.bmWidth, shape.bmHeight, static_cast<BYTE>(shape.bmPlanes),
                        static_cast<BYTE>(shape.bmBitsPixel), mask.data(), deviceBits.data());
  }
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (palette != nullptr) SelectPalette(screen, previous, FALSE);
  ReleaseDC(nullptr, screen);
  if (icon == nullptr) {
    if (palette != nullptr) DeleteObject(palette);
    return 0;
  }
  *phIcon = icon;
  // The caller keeps the palette with the entry; without a place for it the
  // picture still shows with the display's colours.
  if (phPalette != nullptr)
    *phPalette = palette;
  else if (palette != nullptr)
    DeleteObject(palette);
  return 1;
}
