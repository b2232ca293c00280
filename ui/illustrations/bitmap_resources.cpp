// Bitmaps of the illustrations: resource bitmaps of the resource file and
// DIBs of the model database become device bitmaps of a window's DC; a
// 256-colour picture goes through a palette, which the first such picture of
// a paint creates and the later ones share.
#include <cstring>

#include "illustrations/dib_layout.h"
#include "illustrations/picture_layers.h"

namespace {

constexpr DWORD kPaletteColors = 256;

// The header of a packed DIB, which may lie at any address.
BITMAPINFOHEADER HeaderOf(const VOID* pDib) {
  BITMAPINFOHEADER header;
  std::memcpy(&header, pDib, sizeof(header));
  return header;
}

// A palette picture of a checked DIB: 256 colours in its table.
BOOL IsPalettePicture(const DibLayout& layout) {
  return layout.nColors == kPaletteColors;
}

// The header, masks and colour table of a packed DIB copied to an aligned
// BITMAPINFO: a database picture may lie at any address.
union AlignedDibInfo {
  BITMAPINFO info;
  BYTE room[1024 + 12 + kPaletteColors * sizeof(RGBQUAD)];
};

// The device bitmap of a checked packed DIB: a palette picture through the
// palette slot (the palette made from the DIB when the slot is empty), any
// other with CreateDIBitmap on hwnd's DC.
WORD MakeDibBitmap(HWND hwnd, const BYTE* pDib, const DibLayout& layout, HPALETTE* phPalette, HBITMAP* phBitmap) {
  AlignedDibInfo copy;
  std::memcpy(copy.room, pDib, layout.BitsOffset());
  const BYTE* bits = pDib + layout.BitsOffset();
  if (IsPalettePicture(layout)) {
    if (*phPalette == nullptr) {
      *phPalette = ILL_CreateDibPalette(&copy.info.bmiHeader);
      if (*phPalette == nullptr) return ILL_STATUS_NO_MEMORY;
    }
    *phBitmap = ILL_CreatePaletteBitmap(hwnd, &copy.info.bmiHeader, bits, phPalette);
    return *phBitmap != nullptr ? ILL_STATUS_OK : ILL_STATUS_FAILED;
  }
  HDC windowDc = GetDC(hwnd);
  if (windowDc == nullptr) return ILL_STATUS_FAILED;
  *phBitmap = CreateDIBitmap(windowDc, &copy.info.bmiHeader, CBM_INIT, bits, &copy.info, DIB_RGB_COLORS);
  ReleaseDC(hwnd, windowDc);
  return *phBitmap != nullptr ? ILL_STATUS_OK : ILL_STATUS_FAILED;
}

}  // namespace

const BYTE* ILL_FindBitmapResource(HMODULE hModule, DWORD dwId, HGLOBAL* phResource, DWORD* pcbResource) {
  if (phResource != nullptr) *phResource = nullptr;
  if (pcbResource != nullptr) *pcbResource = 0;
  if (hModule == nullptr || phResource == nullptr) return nullptr;
  HRSRC info = FindResourceW(hModule, MAKEINTRESOURCEW(dwId), RT_BITMAP);
  if (info == nullptr) return nullptr;
  HGLOBAL resource = LoadResource(hModule, info);
  if (resource == nullptr) return nullptr;
  const BYTE* data = static_cast<const BYTE*>(LockResource(resource));
  if (data == nullptr) return nullptr;
  *phResource = resource;
  if (pcbResource != nullptr) *pcbResource = SizeofResource(hModule, info);
  return data;
}

void ILL_ReleaseResource(HGLOBAL hResource) {
  // A Win32 resource lives as long as its module: there is nothing to free
  // (FreeResource is a no-op there), only the handle to let go of.
  (void)hResource;
}

WORD ILL_LoadResourceBitmap(HMODULE hModule, HWND hwnd, DWORD dwBitmapId, HPALETTE* phPalette,
                            HBITMAP* phBitmap) {
  if (phBitmap != nullptr) *phBitmap = nullptr;
  if (hModule == nullptr || phPalette == nullptr || phBitmap == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  HGLOBAL resource = nullptr;
  DWORD size = 0;
  const BYTE* dib = ILL_FindBitmapResource(hModule, dwBitmapId, &resource, &size);
  if (dib == nullptr) return ILL_STATUS_RESOURCE_MISSING;
  BITMAPINFOHEADER header;
  DibLayout layout;
  WORD status = ILL_STATUS_FAILED;
  if (ILL_CheckPackedDib(dib, size, &header, &layout)) {
    if (IsPalettePicture(layout)) {
      status = MakeDibBitmap(hwnd, dib, layout, phPalette, phBitmap);
    } else {
      *phBitmap = LoadBitmapW(hModule, MAKEINTRESOURCEW(dwBitmapId));
      status = *phBitmap != nullptr ? ILL_STATUS_OK : ILL_STATUS_FAILED;
    }
  }
  ILL_ReleaseResource(resource);
  return status;
}

WORD ILL_CreateBitmapFromDib(HMODULE hModule, HWND hwnd, const BYTE* pDib, DWORD cbDib, HPALETTE* phPalette,
                             HBITMAP* phBitmap) {
  (void)hModule;  // the pictures come from the database, not the resource file
  if (phBitmap != nullptr) *phBitmap = nullptr;
  if (pDib == nullptr || phPalette == nullptr || phBitmap == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  BITMAPINFOHEADER header;
  DibLayout layout;
  if (!ILL_CheckPackedDib(pDib, cbDib, &header, &layout)) return ILL_STATUS_FAILED;
  return MakeDibBitmap(hwnd, pDib, layout, phPalette, phBitmap);
}

HPALETTE ILL_CreateDibPalette(const BITMAPINFOHEADER* pHeader) {
  if (pHeader == nullptr) return nullptr;
  const BITMAPINFOHEADER header = HeaderOf(pHeader);
  if (header.biBitCount > 8 && header.biClrUsed == 0) return nullptr;
  const DWORD entries = ILL_DibColorCount(header.biBitCount, header.biClrUsed);
  if (entries == 0 || entries > kPaletteColors) return nullptr;
  const BYTE* table = reinterpret_cast<const BYTE*>(pHeader) + header.biSize +
                      (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER) ? 12 : 0);
  union {
    LOGPALETTE palette;
    BYTE room[sizeof(LOGPALETTE) + (kPaletteColors - 1) * sizeof(PALETTEENTRY)];
  } buffer;
  std::memset(&buffer, 0, sizeof(buffer));
  buffer.palette.palVersion = 0x300;
  buffer.palette.palNumEntries = static_cast<WORD>(entries);
  PALETTEENTRY* out = buffer.palette.palPalEntry;
  for (DWORD i = 0; i < entries; ++i) {
    const BYTE* quad = table + i * sizeof(RGBQUAD);
    out[i] = PALETTEENTRY{quad[2], quad[1], quad[0], 0};
  }
  return CreatePalette(&buffer.palette);
}

HBITMAP ILL_CreatePaletteBitmap(HWND hwnd, const BITMAPINFOHEADER* pHeader, const VOID* pBits,
                                HPALETTE* phPalette) {
  if (pHeader == nullptr || pBits == nullptr || phPalette == nullptr || *phPalette == nullptr) return nullptr;
  const BITMAPINFOHEADER header = HeaderOf(pHeader);
  const INT rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  HDC windowDc = GetDC(hwnd);
  if (windowDc == nullptr) return nullptr;
  HBITMAP bitmap = nullptr;
  HDC memoryDc = CreateCompatibleDC(windowDc);
  if (memoryDc != nullptr) {
    HPALETTE previous = SelectPalette(memoryDc, *phPalette, FALSE);
    RealizePalette(memoryDc);
    bitmap = CreateCompatibleBitmap(windowDc, header.biWidth, rows);
    if (bitmap != nullptr &&
        SetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(rows), pBits, reinterpret_cast<const BITMAPINFO*>(pHeader),
                  DIB_RGB_COLORS) == 0) {
      DeleteObject(bitmap);
      bitmap = nullptr;
    }
    if (previous != nullptr) SelectPalette(memoryDc, previous, FALSE);
    DeleteDC(memoryDc);
  }
  ReleaseDC(hwnd, windowDc);
  return bitmap;
}

WORD ILL_LoadSingleLayer(HMODULE hModule, HWND hwndPage, INT nControlId, DWORD dwBitmapId,
                         PictureLayer** ppLayers, HPALETTE* phPalette) {
  if (ppLayers != nullptr) *ppLayers = nullptr;
  if (hModule == nullptr || ppLayers == nullptr || phPalette == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  auto* layers = static_cast<PictureLayer*>(GlobalAlloc(GPTR, 2 * sizeof(PictureLayer)));
  if (layers == nullptr) return ILL_STATUS_NO_MEMORY;
  HWND control = hwndPage != nullptr ? GetDlgItem(hwndPage, nControlId) : nullptr;
  const WORD status = ILL_LoadResourceBitmap(hModule, control, dwBitmapId, phPalette, &layers[0].bitmap);
  if (status != ILL_STATUS_OK) {
    GlobalFree(layers);
    return status;
  }
  *ppLayers = layers;
  return ILL_STATUS_OK;
}
