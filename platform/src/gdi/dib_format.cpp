// Reading DIB headers and rows, and writing rows in a DIB format.
#include "dib_format.h"

#include <algorithm>
#include <cstring>

#include "gdi_world.h"

namespace platform::gdi {

namespace {

// Turns a caller's DIB header into a checked DibFormat and moves pixels between raw DIB rows and
// Surface objects. ReadDibHeader comes first, because the other functions take sizes, row order
// and colours from its DibFormat without checking them again. NewDibSurface makes a surface of
// that format, and SurfaceFromDib fills one with the caller's bits. WriteDibRow goes the other
// way, packing one surface row at a time into the DIB's layout.
bool SameColors(const std::vector<RGBQUAD>& a, const std::vector<RGBQUAD>& b) {
  // The sizes are compared first because this form of std::equal reads as many entries from b as a
  // holds.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const RGBQUAD& x, const RGBQUAD& y) {
           // The reserved byte is ignored, so tables differing only there count as equal.
           return x.rgbRed == y.rgbRed && x.rgbGreen == y.rgbGreen && x.rgbBlue == y.rgbBlue;
         });
}

// Returns false so that a check can record its reason and leave in one statement; a null reason is
// allowed.
bool Fail(std::string* reason, const char* text) {
  if (reason != nullptr) *reason = text;
  return false;
}

}  // namespace

// Everything is gathered in a local DibFormat and moved to out at the end, so a failed read leaves
// out untouched.
bool ReadDibHeader(const BYTE* data, std::size_t available, UINT usage,
                   const std::vector<PALETTEENTRY>* palette, DibFormat* out, std::string* reason) {
  // Four bytes are enough to read the size field, which selects the header layout.
  if (data == nullptr || available < 4) return Fail(reason, "no header");
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return Fail(reason, "bad colour use");
  const DWORD size = ReadLe32(data);
  DibFormat f;
  DWORD compression = BI_RGB;
  DWORD colorsUsed = 0;
  long long width = 0, height = 0;
  WORD planes = 0;
  std::size_t tableEntrySize = 4;
  if (size == sizeof(BITMAPCOREHEADER)) {
    if (available < size) return Fail(reason, "short core header");
    width = ReadLe16(data + 4);
    height = ReadLe16(data + 6);
    planes = ReadLe16(data + 8);
    f.bitCount = ReadLe16(data + 10);
    // Core headers store three-byte colours and carry no compression or colour count, so the
    // defaults above stand.
    tableEntrySize = 3;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 1024) {
    if (available < size) return Fail(reason, "short header");
    width = static_cast<LONG>(ReadLe32(data + 4));
    height = static_cast<LONG>(ReadLe32(data + 8));
    planes = ReadLe16(data + 12);
    f.bitCount = ReadLe16(data + 14);
    compression = ReadLe32(data + 16);
    colorsUsed = ReadLe32(data + 32);
  } else {
    return Fail(reason, "bad header size");
  }
  if (planes != 1) return Fail(reason, "bad plane count");
  if (f.bitCount != 1 && f.bitCount != 4 && f.bitCount != 8 && f.bitCount != 16 && f.bitCount != 24 &&
      f.bitCount != 32)
    return Fail(reason, "bad bit count");
  if (width <= 0 || height == 0 || height == -2147483648LL) return Fail(reason, "bad extent");
  f.topDown = height < 0;
  height = height < 0 ? -height : height;
  // Rows are padded to whole 32-bit words: 3 pixels at 24 bits give (72 + 31) / 32 = 3 words, or
  // 12 bytes.
  const long long stride = ((width * f.bitCount + 31) / 32) * 4;
  // Testing the stride alone first bounds it, so the product with the height cannot overflow 64
  // bits.
  if (stride > static_cast<long long>(kMaxDibBytes) || stride * height > static_cast<long long>(kMaxDibBytes))
    return Fail(reason, "extent too large");
  f.width = static_cast<int>(width);
  f.height = static_cast<int>(height);
  f.stride = static_cast<std::size_t>(stride);
  f.imageSize = f.stride * static_cast<std::size_t>(height);
  std::size_t offset = size;
  if (compression == BI_BITFIELDS) {
    if (f.bitCount != 16 && f.bitCount != 32) return Fail(reason, "bit fields need 16 or 32 bits");
    // The masks follow a 40-byte header; larger headers hold them inside.
    const std::size_t masksAt = size == sizeof(BITMAPINFOHEADER) ? size : 40;
    if (available < masksAt + 12) return Fail(reason, "short bit fields");
    const DWORD r = ReadLe32(data + masksAt), g = ReadLe32(data + masksAt + 4),
                b = ReadLe32(data + masksAt + 8);
    if (f.bitCount == 16 && r == 0xF800 && g == 0x07E0 && b == 0x001F)
      f.green6 = true;
    else if (!(f.bitCount == 16 && r == 0x7C00 && g == 0x03E0 && b == 0x001F) &&
             !(f.bitCount == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF))
      return Fail(reason, "unsupported bit fields");
    // Only masks placed after the header push the colour table or pixels further on, here from 40
    // to 52.
    if (size == sizeof(BITMAPINFOHEADER)) offset += 12;
  } else if (compression != BI_RGB) {
    return Fail(reason, "unsupported compression");
  }
  if (f.bitCount <= 8) {
    const DWORD most = 1u << f.bitCount;
    if (colorsUsed > most) return Fail(reason, "too many colours");
    // A count of zero means a full table, 16 entries at 4 bits.
    const DWORD count = colorsUsed == 0 ? most : colorsUsed;
    const std::size_t entry = usage == DIB_PAL_COLORS ? 2 : tableEntrySize;
    if (available < offset + count * entry) return Fail(reason, "short colour table");
    for (DWORD i = 0; i < count; ++i) {
      const BYTE* e = data + offset + i * entry;
      if (usage == DIB_PAL_COLORS) {
        const WORD index = ReadLe16(e);
        f.paletteIndexes.push_back(index);
        PALETTEENTRY pe{0, 0, 0, 0};
        // An index outside the palette, or no palette at all, gives black.
        if (palette != nullptr && index < palette->size()) pe = (*palette)[index];
        f.colors.push_back(RGBQUAD{pe.peBlue, pe.peGreen, pe.peRed, 0});
      } else {
        // Blue, green and red come first in both three-byte and four-byte entries, so one read
        // serves both.
        f.colors.push_back(RGBQUAD{e[0], e[1], e[2], 0});
      }
    }
    offset += count * entry;
  }
  f.headerSize = offset;
  *out = std::move(f);
  return true;
}

std::shared_ptr<Surface> NewDibSurface(const DibFormat& format) {
  auto surface = std::make_shared<Surface>(format.width, format.height, format.bitCount, format.topDown);
  surface->dib = true;
  surface->green6 = format.green6;
  if (format.bitCount <= 8) {
    auto table = std::make_shared<std::vector<RGBQUAD>>(format.colors);
    // Padding with black gives every possible pixel value an entry, even when the header declared
    // fewer colours.
    table->resize(std::size_t{1} << format.bitCount, RGBQUAD{0, 0, 0, 0});
    surface->table = std::move(table);
  }
  return surface;
}

std::shared_ptr<Surface> SurfaceFromDib(const DibFormat& format, const BYTE* bits,
                                        std::size_t bitsAvailable) {
  if (bits == nullptr || bitsAvailable < format.imageSize) return nullptr;
  auto surface = NewDibSurface(format);
  // One block copy works only while Surface keeps the same stride and row order as the format.
  std::memcpy(surface->bits(), bits, format.imageSize);
  return surface;
}

void WriteDibRow(const Surface& from, int y, const DibFormat& format, BYTE* out) {
  // A scratch one-row surface of the DIB's format does the packing.
  Surface row(format.width, 1, format.bitCount, true);
  row.green6 = format.green6;
  if (format.bitCount <= 8) row.table = std::make_shared<std::vector<RGBQUAD>>(format.colors);
  // With equal layouts and colours, raw pixel values can be copied; otherwise each pixel goes
  // through its colour and is matched to the DIB's format.
  const bool same = from.bitCount() == format.bitCount && from.green6 == format.green6 &&
                    (format.bitCount > 8 || (from.table && SameColors(*from.table, format.colors)));
  // Stops at the narrower width, so source pixels beyond the DIB are dropped.
  for (int x = 0; x < format.width && x < from.width(); ++x)
    row.SetRaw(x, 0, same ? from.Raw(x, y) : row.RawOf(from.Pixel(x, y)));
  // Copies the full stride, padding included, so out needs room for that many bytes.
  std::memcpy(out, row.bits(), format.stride);
}

}  // namespace platform::gdi
