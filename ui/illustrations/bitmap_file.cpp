// Reading a watermark BMP file into a DIB block, with the optional grey
// conversion, and drawing such a block. The file comes with documents and
// imported favourites and is read inside the printing application: its header
// is checked before anything is allocated, and no byte outside the block is
// ever read or written.
#include "illustrations/bitmap_file.h"

#include <cmath>
#include <cstring>
#include <string>

#include "illustrations/dib_layout.h"
#include "utilities.h"

namespace {

constexpr WORD kBmpMagic = 0x4D42;  // "BM"
constexpr DWORD kFileHeaderSize = 14;
constexpr DWORD kCoreHeaderSize = 12;
constexpr DWORD kReadPiece = 32768;
constexpr UINT kBoxTextChars = 512;

WORD ReadLe16(const BYTE* p) {
  return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD ReadLe32(const BYTE* p) {
  return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
         (static_cast<DWORD>(p[3]) << 24);
}

void WriteLe16(BYTE* p, WORD v) {
  p[0] = static_cast<BYTE>(v);
  p[1] = static_cast<BYTE>(v >> 8);
}

void WriteLe32(BYTE* p, DWORD v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<BYTE>(v >> (8 * i));
}

// Reads exactly cb bytes; FALSE on a short file or an error.
BOOL ReadExact(HANDLE hFile, LPVOID pOut, DWORD cb) {
  DWORD read = 0;
  return ReadFile(hFile, pOut, cb, &read, nullptr) && read == cb;
}

// The grey of a colour: ((R + B) x 85 + G x 86) / 256.
BYTE GreyOf(BYTE red, BYTE green, BYTE blue) {
  return static_cast<BYTE>(((red + blue) * 85 + green * 86) / 256);
}

// ---- the last file name reported ------------------------------------------------

// Process-wide: repaints of one preview must not repeat its box, and the
// print-time load may run on another thread than a property sheet.
struct StampReportState {
  CRITICAL_SECTION lock;
  std::basic_string<WCHAR> lastName;
  StampReportState() { InitializeCriticalSection(&lock); }
};

StampReportState& TheReportState() {
  static StampReportState* state = new StampReportState;
  return *state;
}

// Shows message idText (caption 9365, warning icon) for the file, unless the
// file is the last one reported; the file then becomes the last reported.
void ReportBitmapFailure(LPCWSTR pszPath, HWND hwndOwner, UINT idText) {
  StampReportState& state = TheReportState();
  EnterCriticalSection(&state.lock);
  const BOOL repeated = state.lastName == pszPath;
  if (!repeated) state.lastName = pszPath;
  LeaveCriticalSection(&state.lock);
  if (repeated) return;
  HMODULE resources = UTIL_ResourceModule();
  WCHAR text[kBoxTextChars] = {};
  WCHAR caption[kBoxTextChars] = {};
  if (resources == nullptr || LoadStringW(resources, idText, text, kBoxTextChars) <= 0) return;
  LoadStringW(resources, STAMP_IDS_BITMAP_CAPTION, caption, kBoxTextChars);
  MessageBoxW(hwndOwner, text, caption, MB_OK | MB_ICONWARNING);
}

// ---- header -------------------------------------------------------------------------

// Reads the header behind the file header: a 12-byte core header widened to a
// BITMAPINFOHEADER (its colour count in biClrUsed), or a 40-byte one. *pfCore
// tells which. FALSE for a short file or another header size.
BOOL ReadInfoHeader(HANDLE hFile, BITMAPINFOHEADER* pHeader, BOOL* pfCore) {
  BYTE raw[sizeof(BITMAPINFOHEADER)] = {};
  if (!ReadExact(hFile, raw, 4)) return FALSE;
  const DWORD size = ReadLe32(raw);
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  if (size == kCoreHeaderSize) {
    if (!ReadExact(hFile, raw + 4, kCoreHeaderSize - 4)) return FALSE;
    h.biWidth = ReadLe16(raw + 4);
    h.biHeight = ReadLe16(raw + 6);
    h.biPlanes = ReadLe16(raw + 8);
    h.biBitCount = ReadLe16(raw + 10);
    h.biClrUsed = ILL_DibColorCount(h.biBitCount, 0);
    *pfCore = TRUE;
  } else if (size == sizeof(BITMAPINFOHEADER)) {
    if (!ReadExact(hFile, raw + 4, sizeof(BITMAPINFOHEADER) - 4)) return FALSE;
    h.biWidth = static_cast<LONG>(ReadLe32(raw + 4));
    h.biHeight = static_cast<LONG>(ReadLe32(raw + 8));
    h.biPlanes = ReadLe16(raw + 12);
    h.biBitCount = ReadLe16(raw + 14);
    h.biCompression = ReadLe32(raw + 16);
    h.biSizeImage = ReadLe32(raw + 20);
    h.biXPelsPerMeter = static_cast<LONG>(ReadLe32(raw + 24));
    h.biYPelsPerMeter = static_cast<LONG>(ReadLe32(raw + 28));
    h.biClrUsed = ReadLe32(raw + 32);
    h.biClrImportant = ReadLe32(raw + 36);
    *pfCore = FALSE;
  } else {
    return FALSE;
  }
  *pHeader = h;
  return TRUE;
}

// Reads the masks and the colour table into the block behind its header, in
// file order; core triples become {blue, green, red, 0}. A short file leaves
// zeros. With fGrey each entry whose channels differ becomes its grey.
void ReadColorTable(HANDLE hFile, BYTE* pBlock, const DibLayout& layout, BOOL fCore, BOOL fGrey) {
  DWORD read = 0;
  BYTE* table = pBlock + layout.cbHeader + layout.cbMasks;
  if (layout.cbMasks != 0) ReadFile(hFile, pBlock + layout.cbHeader, layout.cbMasks, &read, nullptr);
  if (fCore) {
    BYTE triples[256 * 3] = {};
    ReadFile(hFile, triples, layout.nColors * 3, &read, nullptr);
    for (DWORD i = 0; i < layout.nColors; ++i) {
      table[i * 4] = triples[i * 3];
      table[i * 4 + 1] = triples[i * 3 + 1];
      table[i * 4 + 2] = triples[i * 3 + 2];
      table[i * 4 + 3] = 0;
    }
  } else if (layout.cbTable != 0) {
    ReadFile(hFile, table, layout.cbTable, &read, nullptr);
  }
  if (!fGrey) return;
  for (DWORD i = 0; i < layout.nColors; ++i) {
    BYTE* entry = table + i * 4;
    if (entry[0] == entry[1] && entry[1] == entry[2]) continue;
    const BYTE grey = GreyOf(entry[2], entry[1], entry[0]);
    entry[0] = entry[1] = entry[2] = grey;
    entry[3] = 0;
  }
}

// ---- grey pixels ----------------------------------------------------------------------

// One channel of a bit-field pixel: its mask, the mask's lowest bit and the
// largest value the channel holds.
struct Channel {
  DWORD mask;
  int shift;
  double most;
};

Channel ChannelOf(DWORD dwMask) {
  Channel c{dwMask, 0, 0.0};
  if (dwMask == 0) return c;
  while (((dwMask >> c.shift) & 1) == 0) ++c.shift;
  c.most = static_cast<double>(dwMask >> c.shift);
  return c;
}

// The grey of a bit-field pixel: the mean of its three channels, each taken
// as a fraction of its largest value, written back into every channel. A
// channel without a mask counts as 0 and is not written.
DWORD GreyPixel(DWORD dwPixel, const Channel (&channels)[3]) {
  double sum = 0.0;
  for (const Channel& c : channels)
    if (c.mask != 0) sum += static_cast<double>((dwPixel & c.mask) >> c.shift) / c.most;
  const double mean = sum / 3.0;
  DWORD out = dwPixel;
  for (const Channel& c : channels) {
    if (c.mask == 0) continue;
    const DWORD value = static_cast<DWORD>(std::trunc(mean * c.most + 0.5));
    out = (out & ~c.mask) | ((value << c.shift) & c.mask);
  }
  return out;
}

// Greys the pixels of an image without a colour table, row by row over the
// block's rows; 24-bit pixels whose channels differ, 16- and 32-bit pixels by
// their masks (the block's for BI_BITFIELDS, else 5-5-5 and 8-8-8).
void GreyPixels(BYTE* pBlock, const BITMAPINFOHEADER& h, const DibLayout& layout) {
  BYTE* bits = pBlock + layout.BitsOffset();
  const DWORD width = static_cast<DWORD>(h.biWidth);
  if (h.biBitCount == 24) {
    for (DWORD y = 0; y < layout.nRows; ++y) {
      BYTE* row = bits + static_cast<SIZE_T>(y) * layout.cbRow;
      for (DWORD x = 0; x < width; ++x) {
        BYTE* p = row + x * 3;
        if (p[0] == p[1] && p[1] == p[2]) continue;
        p[0] = p[1] = p[2] = GreyOf(p[2], p[1], p[0]);
      }
    }
    return;
  }
  if (h.biBitCount != 16 && h.biBitCount != 32) return;
  const BOOL wide = h.biBitCount == 32;
  DWORD masks[3] = {wide ? 0xFF0000u : 0x7C00u, wide ? 0x00FF00u : 0x03E0u, wide ? 0x0000FFu : 0x001Fu};
  if (h.biCompression == BI_BITFIELDS)
    for (int i = 0; i < 3; ++i) masks[i] = ReadLe32(pBlock + layout.cbHeader + 4 * i);
  const Channel channels[3] = {ChannelOf(masks[0]), ChannelOf(masks[1]), ChannelOf(masks[2])};
  for (DWORD y = 0; y < layout.nRows; ++y) {
    BYTE* row = bits + static_cast<SIZE_T>(y) * layout.cbRow;
    for (DWORD x = 0; x < width; ++x) {
      if (wide) {
        BYTE* p = row + x * 4;
        WriteLe32(p, GreyPixel(ReadLe32(p), channels));
      } else {
        BYTE* p = row + x * 2;
        WriteLe16(p, static_cast<WORD>(GreyPixel(ReadLe16(p), channels)));
      }
    }
  }
}

// The reader's work on an open file; the caller closes it. *pidBox gets the
// message to show on failure, 0 for none.
HGLOBAL LoadFromOpenFile(HANDLE hFile, BOOL fGrey, UINT* pidBox) {
  *pidBox = STAMP_IDS_BITMAP_NOT_FOUND;
  BYTE fileHeader[kFileHeaderSize];
  if (!ReadExact(hFile, fileHeader, kFileHeaderSize) || ReadLe16(fileHeader) != kBmpMagic) return nullptr;
  const DWORD offBits = ReadLe32(fileHeader + 10);

  *pidBox = STAMP_IDS_BITMAP_UNREADABLE;
  BITMAPINFOHEADER h;
  BOOL fCore = FALSE;
  DibLayout layout;
  if (!ReadInfoHeader(hFile, &h, &fCore) || !ILL_CheckDibHeader(&h, &layout)) return nullptr;
  // The block's image is exactly its rows: a declared size below is raised
  // (a short read leaves zeros), one above is cut.
  h.biSizeImage = layout.cbImage;
  h.biClrUsed = layout.nColors;

  const DWORD cbFront = layout.BitsOffset();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, cbFront);
  if (block == nullptr) return nullptr;
  BYTE* p = static_cast<BYTE*>(GlobalLock(block));
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(p, &h, sizeof(h));
  ReadColorTable(hFile, p, layout, fCore, fGrey);
  GlobalUnlock(block);

  // An offset to the pixels that cannot be reached refuses the file.
  if (offBits != 0 && (offBits > 0x7FFFFFFF || SetFilePointer(hFile, static_cast<LONG>(offBits), nullptr,
                                                              FILE_BEGIN) == INVALID_SET_FILE_POINTER)) {
    GlobalFree(block);
    return nullptr;
  }
  // No memory for the pixels fails without a box.
  *pidBox = 0;
  HGLOBAL grown = GlobalReAlloc(block, static_cast<SIZE_T>(cbFront) + layout.cbImage,
                                GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (grown == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  block = grown;
  p = static_cast<BYTE*>(GlobalLock(block));
  if (p == nullptr) {
    GlobalFree(block);
    return nullptr;
  }
  STAMP_ReadDibBits(hFile, p + cbFront, layout.cbImage);
  if (fGrey && layout.nColors == 0) GreyPixels(p, h, layout);
  GlobalUnlock(block);
  return block;
}

}  // namespace

HGLOBAL STAMP_LoadBitmapFile(LPCWSTR pszPath, HWND hwndOwner, BOOL fGrey) {
  if (pszPath == nullptr) return nullptr;
  HANDLE file = CreateFileW(pszPath, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    ReportBitmapFailure(pszPath, hwndOwner, STAMP_IDS_BITMAP_NOT_FOUND);
    return nullptr;
  }
  UINT idBox = 0;
  HGLOBAL block = LoadFromOpenFile(file, fGrey, &idBox);
  CloseHandle(file);
  if (block == nullptr && idBox != 0) ReportBitmapFailure(pszPath, hwndOwner, idBox);
  return block;
}

BOOL STAMP_ReadDibBits(HANDLE hFile, LPBYTE pBits, DWORD cbBits) {
  if (hFile == nullptr || hFile == INVALID_HANDLE_VALUE || (pBits == nullptr && cbBits != 0)) return FALSE;
  DWORD done = 0;
  while (done < cbBits) {
    const DWORD piece = cbBits - done < kReadPiece ? cbBits - done : kReadPiece;
    DWORD read = 0;
    if (!ReadFile(hFile, pBits + done, piece, &read, nullptr) || read == 0) break;
    done += read;
  }
  return TRUE;
}

BOOL STAMP_ReadDibHeader(HGLOBAL hDib, BITMAPINFOHEADER* pHeader) {
  if (hDib == nullptr || pHeader == nullptr || GlobalSize(hDib) < sizeof(BITMAPINFOHEADER)) return FALSE;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(hDib));
  if (p == nullptr) return FALSE;
  std::memcpy(pHeader, p, sizeof(*pHeader));
  GlobalUnlock(hDib);
  if (pHeader->biSizeImage == 0 && pHeader->biSize != kCoreHeaderSize) {
    const ULONGLONG rows = pHeader->biHeight < 0 ? -static_cast<LONGLONG>(pHeader->biHeight) : pHeader->biHeight;
    pHeader->biSizeImage = static_cast<DWORD>(ILL_DibRowSize(pHeader->biWidth, pHeader->biBitCount) * rows);
  }
  return TRUE;
}

DWORD STAMP_GetPaletteSize(const BITMAPINFOHEADER* pHeader) {
  if (pHeader == nullptr) return 0;
  if (pHeader->biSize == kCoreHeaderSize) {
    BITMAPCOREHEADER core;
    std::memcpy(&core, pHeader, sizeof(core));
    return ILL_DibColorCount(core.bcBitCount, 0) * 3;
  }
  const DWORD table = ILL_DibColorCount(pHeader->biBitCount, pHeader->biClrUsed) * sizeof(RGBQUAD);
  return table + (pHeader->biCompression == BI_BITFIELDS ? 12 : 0);
}

BOOL STAMP_DrawDib(HDC hdc, INT xDest, INT yDest, INT cxDest, INT cyDest, HGLOBAL hDib, INT xSrc, INT ySrc,
                   INT cxSrc, INT cySrc, DWORD dwRop) {
  if (hDib == nullptr) return PatBlt(hdc, xDest, yDest, cxDest, cyDest, dwRop) ? TRUE : FALSE;
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(hDib));
  if (p == nullptr) return FALSE;
  // The block is drawn only when it holds everything its header names.
  BITMAPINFOHEADER header;
  DibLayout layout;
  int lines = 0;
  if (ILL_CheckPackedDib(p, GlobalSize(hDib), &header, &layout) && header.biSize == sizeof(BITMAPINFOHEADER)) {
    lines = StretchDIBits(hdc, xDest, yDest, cxDest, cyDest, xSrc, ySrc, cxSrc, cySrc, p + layout.BitsOffset(),
                          reinterpret_cast<const BITMAPINFO*>(p), DIB_RGB_COLORS, dwRop);
  }
  GlobalUnlock(hDib);
  return lines != 0 && lines != static_cast<int>(GDI_ERROR) ? TRUE : FALSE;
}
