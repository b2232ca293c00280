// Bitmaps: device bitmaps (CreateBitmap, CreateCompatibleBitmap,
// CreateDIBitmap), DIB sections, and moving their bits in and out
// (SetDIBits, GetDIBits, GetBitmapBits, SetBitmapBits).
#include <algorithm>
#include <cstring>

#include "../failure_injection.h"
#include "dib_format.h"
#include "gdi_world.h"

using namespace platform::gdi;

namespace {

// Device bitmaps hand their bits out with rows padded to 2 bytes.
int DeviceRowBytes(const Surface& s) {
  // Rounds the row's bits up to whole 16-bit words: 3 pixels at 24 bits are 72 bits, (72 + 15) /
  // 16 = 5 words, so 10 bytes. The surface's own stride can be longer, so copies must step the
  // caller's buffer by this value and the surface by stride().
  return ((s.width() * s.bitCount() + 15) / 16) * 2;
}

// Wraps the surface in a Bitmap object that shares ownership of it and registers that object for a
// handle. Callers hold w.mutex, because the world's object table changes here.
HBITMAP AddBitmap(World& w, std::shared_ptr<Surface> surface) {
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Bitmap;
  object->surface = std::move(surface);
  return static_cast<HBITMAP>(AddObject(w, std::move(object)));
}

// The format a DC's compatible bitmaps have: a memory DC's current bitmap's
// (monochrome for a fresh one), otherwise the display's.
int CompatibleBitCount(World& w, Dc* dc) {
  // Without a DC, or with one that is not a memory DC, there is no bitmap to look at and the
  // display's depth is the answer.
  if (dc != nullptr && dc->memory) {
    GdiObject* bitmap = FindObjectOf(w, dc->state.bitmap, Kind::Bitmap);
    if (bitmap != nullptr) {
      const int bits = bitmap->surface->bitCount();
      // One bit is the only depth passed on from the bitmap. A memory DC holding, say, a 24-bit
      // DIB section still gets w.bitsPerPixel, not 24.
      return bits == 1 ? 1 : w.bitsPerPixel;
    }
  }
  return w.bitsPerPixel;
}

// The answer points into the palette object itself, so it may be used only while the world's lock
// is held and the palette exists. Null means that the DIB reader gets no palette.
const std::vector<PALETTEENTRY>* PaletteOf(World& w, Dc* dc) {
  if (dc == nullptr) return nullptr;
  GdiObject* palette = FindObjectOf(w, dc->state.palette, Kind::Palette);
  return palette == nullptr ? nullptr : &palette->entries;
}

// Reads a caller's BITMAPINFO; a bad one sets ERROR_INVALID_PARAMETER.
bool ReadInfo(World& w, Dc* dc, const BITMAPINFO* info, UINT usage, DibFormat* format) {
  if (info == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  // The caller's block is as long as its own header says; the reader
  // checks every field against that.
  const BYTE* data = reinterpret_cast<const BYTE*>(info);
  // A BITMAPINFO pointer comes without a length, so a huge value takes its place and the length
  // argument sets no practical limit.
  if (!ReadDibHeader(data, static_cast<std::size_t>(-1) / 2, usage, PaletteOf(w, dc), format, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  return true;
}

// Copies DIB rows [start, start + lines) (counted from the DIB's bottom
// scan line) into `to`, converting colours; answers the rows copied.
int CopyDibRowsInto(Surface& to, const DibFormat& format, UINT start, UINT lines, const BYTE* bits) {
  // This test must come before the subtraction below, which is unsigned and would wrap for a start
  // beyond the height.
  if (start >= static_cast<UINT>(format.height)) return 0;
  // Clips the request to the rows the DIB has: with height 10, start 8 and 5 lines asked for, 2
  // rows are copied.
  const UINT count = std::min<UINT>(lines, static_cast<UINT>(format.height) - start);
  // `bits` points at the first row of the band, not of the whole DIB. The band is therefore
  // described as a DIB of its own, `count` rows high, with the width, stride and colours
  // unchanged.
  DibFormat band = format;
  band.height = static_cast<int>(count);
  band.imageSize = band.stride * count;
  auto rows = SurfaceFromDib(band, bits, band.imageSize);
  if (!rows) return 0;
  for (UINT i = 0; i < count; ++i) {
    // Row i of the band (from its top) is DIB scan line start + count - 1 - i
    // when bottom-up, start + i when top-down.
    const int scan = static_cast<int>(start + (format.topDown ? i : count - 1 - i));
    // Turns the scan line into a row counted from the top of the picture. For a bottom-up DIB of
    // height 10 with start 2 and count 3, i = 0 gives scan 4 and y = 5, and i = 2 gives scan 2 and
    // y = 7.
    const int y = format.topDown ? scan : format.height - 1 - scan;
    // The DIB may be taller than the target. Rows that fall outside are skipped here but still
    // count in the answer.
    if (y < 0 || y >= to.height()) continue;
    for (int x = 0; x < to.width() && x < format.width; ++x) {
      const DWORD raw = rows->Raw(x, static_cast<int>(i));
      // A raw value means something only with its own surface's depth and table, so it goes
      // through a real colour on its way from one surface to the other.
      to.SetRaw(x, y, to.RawOf(rows->ColorOf(raw)));
    }
  }
  return static_cast<int>(count);
}

// The colour table GetDIBits reports for a format of `bits` bits when the
// bitmap's own table does not serve.
std::vector<RGBQUAD> DefaultTable(World& w, int bits) {
  // Black comes first and white second, so a 0 bit reads as black and a 1 bit as white.
  if (bits == 1) return {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  if (bits == 4) {
    std::vector<RGBQUAD> t;
    const std::vector<RGBQUAD>& s = *w.systemPalette;
    // The sixteen colours are the first eight and the last eight entries of the system palette,
    // which therefore must hold 256 entries. Entry 8, taken from 248, is then replaced by mid
    // grey.
    for (int i : {0, 1, 2, 3, 4, 5, 6, 7, 248, 249, 250, 251, 252, 253, 254, 255}) t.push_back(s[i]);
    t[8] = RGBQUAD{128, 128, 128, 0};
    return t;
  }
  // Eight bits: the table 8-bit device bitmaps of this display have.
  return *EightBitTable(w);
}

}  // namespace

extern "C" {

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT nPlanes, UINT nBitCount, const VOID* lpBits) {
  if (platform::ShouldFail("CreateBitmap")) return nullptr;
  // Negative sizes are refused here while zero passes on to the 1x1 case. The byte count is
  // multiplied in 64 bits, so that a large height exceeds kMaxDibBytes instead of wrapping below
  // it.
  if (nWidth < 0 || nHeight < 0 || nPlanes != 1 ||
      (nBitCount != 1 && nBitCount != 4 && nBitCount != 8 && nBitCount != 16 && nBitCount != 24 &&
       nBitCount != 32) ||
      static_cast<long long>(Surface::StrideOf(nWidth, static_cast<int>(nBitCount))) * nHeight >
          static_cast<long long>(kMaxDibBytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  // A zero-sized bitmap is the 1x1 monochrome one.
  const bool empty = nWidth == 0 || nHeight == 0;
  auto surface =
      MakeDeviceSurface(w, empty ? 1 : nWidth, empty ? 1 : nHeight, empty ? 1 : static_cast<int>(nBitCount));
  // For a zero-sized request the caller's bits describe no pixels, so they are not read and the
  // 1x1 bitmap keeps the content it was made with.
  if (lpBits != nullptr && !empty) {
    const BYTE* bits = static_cast<const BYTE*>(lpBits);
    // The caller's rows are packed to 2 bytes while the surface has its own stride, so the rows
    // are copied one at a time rather than as one block.
    const int rowBytes = DeviceRowBytes(*surface);
    for (int y = 0; y < nHeight; ++y)
      std::memcpy(surface->bits() + static_cast<std::size_t>(y) * surface->stride(), bits + y * rowBytes,
                  static_cast<std::size_t>(rowBytes));
  }
  return AddBitmap(w, std::move(surface));
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int cx, int cy) {
  if (platform::ShouldFail("CreateCompatibleBitmap")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  // A recording DC has no pixel format to be compatible with and is refused like an unknown
  // handle.
  if (dc == nullptr || dc->recording) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  // The limit is tested as if the bitmap had 32 bits per pixel, whatever depth it gets below, so
  // the same sizes are accepted for each DC.
  if (cx < 0 || cy < 0 ||
      static_cast<long long>(Surface::StrideOf(cx, 32)) * cy > static_cast<long long>(kMaxDibBytes)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const bool empty = cx == 0 || cy == 0;
  return AddBitmap(
      w, MakeDeviceSurface(w, empty ? 1 : cx, empty ? 1 : cy, empty ? 1 : CompatibleBitCount(w, dc)));
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, VOID** ppvBits, HANDLE hSection,
                                DWORD offset) {
  // Cleared before the first check, so that each failing path leaves the caller with null rather
  // than an old pointer.
  if (ppvBits != nullptr) *ppvBits = nullptr;
  if (platform::ShouldFail("CreateDIBSection")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  // The DC serves only to find a palette for the colour table. A null or unknown handle is
  // therefore no error here; ReadInfo then works without a palette.
  Dc* dc = hdc != nullptr ? FindDc(w, hdc) : nullptr;
  DibFormat format;
  // Sections backed by a file mapping are not used by the package.
  if (hSection != nullptr || offset != 0 || !ReadInfo(w, dc, pbmi, usage, &format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  auto surface = NewDibSurface(format);
  // The caller gets the address of the surface's own memory and draws into the bitmap directly.
  // Moving the surface into the object does not move that memory, which lasts as long as the
  // surface does.
  if (ppvBits != nullptr) *ppvBits = surface->bits();
  return AddBitmap(w, std::move(surface));
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* pbmih, DWORD flInit, const VOID* pjBits,
                              const BITMAPINFO* pbmi, UINT iUsage) {
  if (platform::ShouldFail("CreateDIBitmap")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = hdc != nullptr ? FindDc(w, hdc) : nullptr;
  DibFormat header;
  // The two descriptions have separate jobs: this one gives only the width and height of the new
  // bitmap, while pbmi describes the layout of pjBits.
  if (!ReadInfo(w, dc, reinterpret_cast<const BITMAPINFO*>(pbmih), DIB_RGB_COLORS, &header)) return nullptr;
  DibFormat format;
  // pjBits and pbmi are looked at only when CBM_INIT is set. Without the flag both may be null and
  // the bitmap is created without a copy.
  if ((flInit & CBM_INIT) && (pjBits == nullptr || !ReadInfo(w, dc, pbmi, iUsage, &format))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A device bitmap of the DC's format (monochrome for a fresh memory DC).
  auto surface = MakeDeviceSurface(w, header.width, header.height, CompatibleBitCount(w, dc));
  // The picture is laid from the top left corner. If pbmi's size differs from pbmih's, only the
  // area common to both is written.
  if (flInit & CBM_INIT)
    CopyDibRowsInto(*surface, format, 0, static_cast<UINT>(format.height), static_cast<const BYTE*>(pjBits));
  return AddBitmap(w, std::move(surface));
}

int WINAPI SetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, const VOID* lpBits,
                     const BITMAPINFO* lpbmi, UINT ColorUse) {
  if (platform::ShouldFail("SetDIBits")) return 0;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = hdc != nullptr ? FindDc(w, hdc) : nullptr;
  GdiObject* bitmap = FindObjectOf(w, hbm, Kind::Bitmap);
  // The handle is tested before the bits and the description, so a call wrong in both ways reports
  // ERROR_INVALID_HANDLE.
  if (bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  DibFormat format;
  if (lpBits == nullptr || !ReadInfo(w, dc, lpbmi, ColorUse, &format)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return CopyDibRowsInto(*bitmap->surface, format, start, cLines, static_cast<const BYTE*>(lpBits));
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbm, UINT start, UINT cLines, LPVOID lpvBits, LPBITMAPINFO lpbmi,
                     UINT usage) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  Dc* dc = FindDc(w, hdc);
  GdiObject* bitmap = FindObjectOf(w, hbm, Kind::Bitmap);
  // Unlike SetDIBits, reading requires a known DC as well as the bitmap.
  if (dc == nullptr || bitmap == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  if (lpbmi == nullptr || lpbmi->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const Surface& s = *bitmap->surface;
  BITMAPINFOHEADER& h = lpbmi->bmiHeader;
  // A zero biBitCount is a query: the header is filled in from the bitmap, and neither a colour
  // table nor pixels are written.
  if (h.biBitCount == 0) {
    // The caller asks what the bitmap is.
    if (lpvBits != nullptr) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
    h.biWidth = s.width();
    h.biHeight = s.height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(s.bitCount());
    // BI_RGB at 16 bits means five bits for each colour, so a surface with six green bits has to
    // be reported as BI_BITFIELDS.
    h.biCompression = s.bitCount() == 16 && s.green6 ? BI_BITFIELDS : BI_RGB;
    h.biSizeImage = static_cast<DWORD>(Surface::StrideOf(s.width(), s.bitCount()) * s.height());
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return 1;
  }
  // The caller names the format it wants; its size fields must be sane.
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
      (h.biCompression != BI_RGB &&
       !(h.biCompression == BI_BITFIELDS && (h.biBitCount == 16 || h.biBitCount == 32)))) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The table or the masks are written into the caller's block first, because ReadDibHeader below
  // reads them back from there as part of the format.
  if (h.biBitCount <= 8) {
    // The table: the bitmap's own when the formats match, else the default.
    std::vector<RGBQUAD> table =
        s.bitCount() == h.biBitCount && s.table ? *s.table : DefaultTable(w, h.biBitCount);
    // The full table is written whatever the source had: 4 bits give 16 entries, 64 bytes, with
    // missing ones black. The caller's block needs that much room after the header. A biClrUsed of
    // 0 then stands for this full count.
    table.resize(std::size_t{1} << h.biBitCount, RGBQUAD{0, 0, 0, 0});
    std::memcpy(lpbmi->bmiColors, table.data(), table.size() * sizeof(RGBQUAD));
    h.biClrUsed = 0;
  } else if (h.biCompression == BI_BITFIELDS) {
    DWORD* masks = reinterpret_cast<DWORD*>(lpbmi->bmiColors);
    const bool six = h.biBitCount == 16;
    // The masks are set by this function and not taken from the caller: 5-6-5 for 16 bits, eight
    // bits each for 32.
    masks[0] = six ? 0xF800 : 0xFF0000;
    masks[1] = six ? 0x07E0 : 0x00FF00;
    masks[2] = six ? 0x001F : 0x0000FF;
  }
  DibFormat format;
  if (!ReadDibHeader(reinterpret_cast<const BYTE*>(lpbmi), static_cast<std::size_t>(-1) / 2, DIB_RGB_COLORS,
                     nullptr, &format, nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  h.biSizeImage = static_cast<DWORD>(format.imageSize);
  // Without a buffer the call ends here, with the image size and the table or masks already filled
  // in.
  if (lpvBits == nullptr) return 1;
  if (start >= static_cast<UINT>(format.height)) return 0;
  const UINT count = std::min<UINT>(cLines, static_cast<UINT>(format.height) - start);
  BYTE* out = static_cast<BYTE*>(lpvBits);
  for (UINT i = 0; i < count; ++i) {
    const int scan = static_cast<int>(start + i);  // from the DIB's first stored row
    // Counts from the top of the picture: in a bottom-up format of height 10 with start 2, the
    // first row written is y = 7.
    const int y = format.topDown ? scan : format.height - 1 - scan;
    BYTE* row = out + static_cast<std::size_t>(i) * format.stride;
    // The requested format may be taller than the bitmap. Its extra rows at the bottom are zeroed,
    // so the buffer holds defined bytes for each row counted.
    if (y >= s.height()) {
      std::memset(row, 0, format.stride);
      continue;
    }
    WriteDibRow(s, y, format, row);
  }
  return static_cast<int>(count);
}

LONG WINAPI GetBitmapBits(HBITMAP hbit, LONG cb, LPVOID lpvBits) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* bitmap = FindObjectOf(w, hbit, Kind::Bitmap);
  if (bitmap == nullptr || cb < 0) {
    SetLastError(bitmap == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  const Surface& s = *bitmap->surface;
  const int rowBytes = DeviceRowBytes(s);
  const LONG total = static_cast<LONG>(rowBytes) * s.height();
  // A null buffer asks for the size needed; cb plays no part in that answer.
  if (lpvBits == nullptr) return total;
  const LONG n = std::min(cb, total);
  BYTE* out = static_cast<BYTE*>(lpvBits);
  // The loop counts bytes, not rows, so the last row may be cut short: 25 bytes with 10-byte rows
  // are copied as 10, 10 and 5.
  for (LONG done = 0, y = 0; done < n; ++y) {
    const LONG part = std::min<LONG>(rowBytes, n - done);
    // The caller gets the top row first, so a surface stored bottom-up is read from its last row
    // backwards.
    const int srcRow = s.topDown() ? static_cast<int>(y) : s.height() - 1 - static_cast<int>(y);
    std::memcpy(out + done, s.bits() + static_cast<std::size_t>(srcRow) * s.stride(),
                static_cast<std::size_t>(part));
    done += part;
  }
  return n;
}

LONG WINAPI SetBitmapBits(HBITMAP hbm, DWORD cb, const VOID* pvBits) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* bitmap = FindObjectOf(w, hbm, Kind::Bitmap);
  if (bitmap == nullptr || pvBits == nullptr) {
    SetLastError(bitmap == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  Surface& s = *bitmap->surface;
  const int rowBytes = DeviceRowBytes(s);
  const DWORD total = static_cast<DWORD>(rowBytes) * static_cast<DWORD>(s.height());
  // Surplus input is ignored, and with too little the remaining bytes of the bitmap keep their
  // values.
  const DWORD n = std::min(cb, total);
  const BYTE* in = static_cast<const BYTE*>(pvBits);
  for (DWORD done = 0, y = 0; done < n; ++y) {
    const DWORD part = std::min<DWORD>(static_cast<DWORD>(rowBytes), n - done);
    // Mirrors GetBitmapBits: input starts with the top row, so bits read there can be written back
    // here unchanged for either row order.
    const int dstRow = s.topDown() ? static_cast<int>(y) : s.height() - 1 - static_cast<int>(y);
    std::memcpy(s.bits() + static_cast<std::size_t>(dstRow) * s.stride(), in + done, part);
    done += part;
  }
  return static_cast<LONG>(n);
}

}  // extern "C"
