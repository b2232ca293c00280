// Icons: CreateIcon, CreateIconIndirect, GetIconInfo, DrawIconEx,
// DestroyIcon, and icons from resource images and groups.
#include "icons.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "../failure_injection.h"
#include "dib_format.h"
#include "gdi_world.h"
#include "raster_ops.h"

namespace platform::gdi {

namespace {

// Wraps a mask and a colour surface in a GdiObject and hands it to the world. The three callers
// hold w.mutex when they call this, and they move their surface pointers in, so those pointers are
// empty afterwards.
HICON AddIcon(World& w, std::shared_ptr<Surface> mask, std::shared_ptr<Surface> color, BOOL isIcon,
              POINT hotspot) {
  auto object = std::make_unique<GdiObject>();
  object->kind = Kind::Icon;
  object->iconMask = std::move(mask);
  object->iconColor = std::move(color);
  object->isIcon = isIcon != FALSE;
  object->hotspot = hotspot;
  return static_cast<HICON>(AddObject(w, std::move(object)));
}

// Copies raw pixel values instead of colours, so the bit depth survives. The colour table and
// green6 come along because a raw value means nothing without them. The dib flag is not carried
// over.
std::shared_ptr<Surface> CopyOf(const Surface& from) {
  auto copy = std::make_shared<Surface>(from.width(), from.height(), from.bitCount(), true);
  copy->table = from.table;
  copy->green6 = from.green6;
  for (int y = 0; y < from.height(); ++y)
    for (int x = 0; x < from.width(); ++x) copy->SetRaw(x, y, from.Raw(x, y));
  return copy;
}

// Device bitmap bits (rows padded to 2 bytes, top-down) into a surface.
void LoadDeviceBits(Surface& s, const BYTE* bits) {
  // Rounds the row up to whole 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 = 2 words, so
  // 4 bytes, and 16 pixels give 2 bytes. The surface's own stride may be larger, which is why rows
  // are copied one by one. It must not be smaller than this.
  const int rowBytes = ((s.width() * s.bitCount() + 15) / 16) * 2;
  for (int y = 0; y < s.height(); ++y)
    std::memcpy(s.bits() + static_cast<std::size_t>(y) * s.stride(),
                bits + static_cast<std::size_t>(y) * rowBytes, static_cast<std::size_t>(rowBytes));
}

}  // namespace

// Scores each directory entry and returns the id of the highest score. The group must start with a
// zero word, then type 1 or 2, then the entry count, followed by 14 bytes for each entry.
int PickIconFromGroup(const BYTE* group, std::size_t size, int cx, int cy, int displayBits) {
  if (group == nullptr || size < 6 || ReadLe16(group) != 0 ||
      (ReadLe16(group + 2) != 1 && ReadLe16(group + 2) != 2))
    return 0;
  const std::size_t count = ReadLe16(group + 4);
  // Checks the whole table once, so the loop can read every entry without a further bounds test.
  // Two entries need 6 + 2 * 14 = 34 bytes.
  if (count == 0 || size < 6 + count * 14) return 0;
  int best = 0;
  // Scores of plausible sizes lie far above -1, so the first such entry replaces this.
  long long bestScore = -1;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* e = group + 6 + i * 14;
    // A size byte cannot hold 256, so 0 stands for it.
    const int width = e[0] == 0 ? 256 : e[0], height = e[1] == 0 ? 256 : e[1];
    int bits = ReadLe16(e + 6);
    // An entry without a bit count is judged by its colour count: up to 2 colours is 1 bit, up to
    // 16 is 4 bits, and more, or 0, is 8 bits.
    if (bits == 0) bits = e[2] == 0 ? 8 : (e[2] <= 2 ? 1 : e[2] <= 16 ? 4 : 8);
    const int id = ReadLe16(e + 12);
    // Size matters most, then the deepest colour the display can show.
    const long long sizeMiss = std::abs(width - cx) + std::abs(height - cy);
    // A depth beyond the display's counts as negative, so it loses to one that can be shown. At 8
    // bits per pixel, a 32-bit image adds -32 and a 4-bit one adds 4.
    const long long depth = bits <= displayBits ? bits : -bits;
    // One pixel of size difference costs 1000, more than the usual depths can make up. Asking for
    // 32 x 32 on a 32-bit display, a 32 x 32 image of 8 bits scores 100000108, the same size at 32
    // bits 100000132, and a 48 x 48 one at 32 bits 99968132.
    const long long score = (100000 - sizeMiss) * 1000 + depth + 100;
    // With a strict comparison, the earlier of two equal entries wins.
    if (score > bestScore) {
      bestScore = score;
      best = id;
    }
  }
  return best;
}

// Decodes the colour rows and the mask rows as two separate DIBs that share one header, then
// copies both into device surfaces. Decoding happens before the world is locked; the lock covers
// creating the surfaces and adding the icon.
HICON IconFromImage(const BYTE* image, std::size_t size, BOOL isIcon) {
  DibFormat format;
  if (!ReadDibHeader(image, size, DIB_RGB_COLORS, nullptr, &format, nullptr)) return nullptr;
  // The header's height counts the colour rows and the mask rows.
  if (format.height < 2 || format.height % 2 != 0) return nullptr;
  const int height = format.height / 2;
  DibFormat colorPart = format;
  colorPart.height = height;
  colorPart.imageSize = colorPart.stride * static_cast<std::size_t>(height);
  const std::size_t maskStride = static_cast<std::size_t>(Surface::StrideOf(format.width, 1));
  // For a 32 x 32 image of 4 bits, the header says height 64, the colour rows take 16 * 32 = 512
  // bytes and the mask rows 4 * 32 = 128, so 640 bytes must follow the header. This test must come
  // before the pointers into the image are formed.
  const std::size_t needed = format.headerSize + colorPart.imageSize + maskStride * height;
  if (needed > size) return nullptr;
  auto color = SurfaceFromDib(colorPart, image + format.headerSize, colorPart.imageSize);
  // Starting from the colour part keeps width, halved height and row order the same for the mask;
  // the fields that differ are replaced below.
  DibFormat maskPart = colorPart;
  maskPart.bitCount = 1;
  maskPart.green6 = false;
  maskPart.stride = maskStride;
  maskPart.imageSize = maskStride * height;
  maskPart.colors = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  auto maskDib =
      SurfaceFromDib(maskPart, image + format.headerSize + colorPart.imageSize, maskPart.imageSize);
  if (!color || !maskDib) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  // Kept in the display's format, as a device bitmap would be.
  auto deviceColor = MakeDeviceSurface(w, format.width, height, w.bitsPerPixel);
  auto mask = MakeDeviceSurface(w, format.width, height, 1);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < format.width; ++x) {
      // The colour goes through Pixel and RawOf because the two surfaces may differ in depth. The
      // mask is 1 bit on both sides, so its raw bits are copied directly.
      deviceColor->SetRaw(x, y, deviceColor->RawOf(color->Pixel(x, y)));
      mask->SetRaw(x, y, maskDib->Raw(x, y));
    }
  }
  return AddIcon(w, std::move(mask), std::move(deviceColor), isIcon, POINT{format.width / 2, height / 2});
}

}  // namespace platform::gdi

using namespace platform::gdi;

extern "C" {

HICON WINAPI CreateIcon(HINSTANCE hInstance, int nWidth, int nHeight, BYTE cPlanes, BYTE cBitsPixel,
                        const BYTE* lpbANDbits, const BYTE* lpbXORbits) {
  (void)hInstance;
  if (platform::ShouldFail("CreateIcon")) return nullptr;
  // Sizes run from 1 to 256 and there must be a single plane. The bit arrays come without a
  // length, so the caller must supply full rows for the given size and depth.
  if (nWidth <= 0 || nHeight <= 0 || nWidth > 256 || nHeight > 256 || cPlanes != 1 || lpbANDbits == nullptr ||
      lpbXORbits == nullptr ||
      (cBitsPixel != 1 && cBitsPixel != 4 && cBitsPixel != 8 && cBitsPixel != 16 && cBitsPixel != 24 &&
       cBitsPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  auto mask = MakeDeviceSurface(w, nWidth, nHeight, 1);
  LoadDeviceBits(*mask, lpbANDbits);
  auto color = MakeDeviceSurface(w, nWidth, nHeight, cBitsPixel);
  LoadDeviceBits(*color, lpbXORbits);
  return AddIcon(w, std::move(mask), std::move(color), TRUE, POINT{nWidth / 2, nHeight / 2});
}

// Builds the icon from copies of the caller's bitmaps, so they stay the caller's to change or
// delete. With a colour bitmap the mask has the icon's full height; without one it holds both
// halves.
HICON WINAPI CreateIconIndirect(PICONINFO piconinfo) {
  if (platform::ShouldFail("CreateIconIndirect")) return nullptr;
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* mask = piconinfo != nullptr ? FindObjectOf(w, piconinfo->hbmMask, Kind::Bitmap) : nullptr;
  GdiObject* color = piconinfo != nullptr && piconinfo->hbmColor != nullptr
                         ? FindObjectOf(w, piconinfo->hbmColor, Kind::Bitmap)
                         : nullptr;
  // A null piconinfo also leaves mask null, so the first test stops the second from reading
  // through it.
  if (mask == nullptr || (piconinfo->hbmColor != nullptr && color == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const Surface& m = *mask->surface;
  std::shared_ptr<Surface> maskCopy, colorCopy;
  if (color != nullptr) {
    maskCopy = MakeDeviceSurface(w, m.width(), m.height(), 1);
    // Comparing with white lets the mask bitmap have any depth: a white pixel becomes 1, which
    // keeps the destination, and any other colour becomes 0.
    for (int y = 0; y < m.height(); ++y)
      for (int x = 0; x < m.width(); ++x) maskCopy->SetRaw(x, y, m.Pixel(x, y) == RGB(255, 255, 255) ? 1 : 0);
    colorCopy = CopyOf(*color->surface);
  } else {
    // A monochrome icon: the mask bitmap holds the AND rows over the XOR rows.
    const int h = m.height() / 2;
    if (h == 0) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    maskCopy = MakeDeviceSurface(w, m.width(), h, 1);
    colorCopy = MakeDeviceSurface(w, m.width(), h, 1);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < m.width(); ++x) {
        maskCopy->SetRaw(x, y, m.Pixel(x, y) == RGB(255, 255, 255) ? 1 : 0);
        colorCopy->SetRaw(x, y, m.Pixel(x, y + h) == RGB(255, 255, 255) ? 1 : 0);
      }
  }
  // The caller's hotspot counts for cursors; an icon gets its centre. It uses maskCopy's height
  // because m may be twice as tall. This must run before maskCopy is moved away.
  const POINT hotspot = piconinfo->fIcon ? POINT{m.width() / 2, maskCopy->height() / 2}
                                         : POINT{static_cast<LONG>(piconinfo->xHotspot),
                                                 static_cast<LONG>(piconinfo->yHotspot)};
  return AddIcon(w, std::move(maskCopy), std::move(colorCopy), piconinfo->fIcon, hotspot);
}

// Both images come back as new bitmap objects, also for an icon made from a single monochrome
// mask.
BOOL WINAPI GetIconInfo(HICON hIcon, PICONINFO piconinfo) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  GdiObject* icon = FindObjectOf(w, hIcon, Kind::Icon);
  if (icon == nullptr || piconinfo == nullptr) {
    SetLastError(icon == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The caller gets copies it must delete.
  auto add = [&](std::shared_ptr<Surface> s) {
    auto object = std::make_unique<GdiObject>();
    object->kind = Kind::Bitmap;
    object->surface = std::move(s);
    return static_cast<HBITMAP>(AddObject(w, std::move(object)));
  };
  piconinfo->fIcon = icon->isIcon ? TRUE : FALSE;
  piconinfo->xHotspot = static_cast<DWORD>(icon->hotspot.x);
  piconinfo->yHotspot = static_cast<DWORD>(icon->hotspot.y);
  piconinfo->hbmMask = add(CopyOf(*icon->iconMask));
  piconinfo->hbmColor = add(CopyOf(*icon->iconColor));
  return TRUE;
}

// Draws in up to two passes over the same rectangle, mask first and then image, optionally on top
// of a brush fill.
BOOL WINAPI DrawIconEx(HDC hdc, int xLeft, int yTop, HICON hIcon, int cxWidth, int cyWidth,
                       UINT istepIfAniCur, HBRUSH hbrFlickerFreeDraw, UINT diFlags) {
  (void)istepIfAniCur;
  return WithDc(hdc, FALSE, [&](World& w, Dc& dc) -> BOOL {
    GdiObject* icon = FindObjectOf(w, hIcon, Kind::Icon);
    // DI_NORMAL is DI_MASK and DI_IMAGE together, so this refuses flags that ask for neither.
    if (icon == nullptr || TargetOf(w, dc) == nullptr || (diFlags & DI_NORMAL) == 0) {
      SetLastError(icon == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    const Surface& mask = *icon->iconMask;
    const Surface& color = *icon->iconColor;
    // A given size wins, then 32 with DI_DEFAULTSIZE, then the icon's own size.
    const int cx = cxWidth != 0 ? cxWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : mask.width();
    const int cy = cyWidth != 0 ? cyWidth : (diFlags & DI_DEFAULTSIZE) ? 32 : mask.height();
    const POINT a = ToDevice(dc, xLeft, yTop);
    const RECT dst{a.x, a.y, a.x + cx, a.y + cy};
    const RECT whole{0, 0, mask.width(), mask.height()};
    // 0xF0 copies the brush alone. It has to come first, since the mask pass combines with what is
    // already there.
    if (hbrFlickerFreeDraw != nullptr)
      FillRop(w, dc, dst, 0xF0,
              BrushPixels(w, dc, *TargetOf(w, dc), static_cast<HGDIOBJ>(hbrFlickerFreeDraw)));
    // Monochrome images draw as black and white whatever the DC's colours.
    const COLORREF text = dc.state.textColor, back = dc.state.bkColor;
    dc.state.textColor = RGB(0, 0, 0);
    dc.state.bkColor = RGB(255, 255, 255);
    const bool both = (diFlags & DI_NORMAL) == DI_NORMAL;
    // 0x88 is AND, 0x66 is XOR and 0xCC a plain copy, used when one image is drawn alone. Mask 1
    // with black keeps the destination; mask 0 blackens it, so the XOR then leaves the icon's
    // colour; mask 1 with white inverts.
    if (diFlags & DI_MASK) Transfer(w, dc, dst, false, false, mask, nullptr, whole, both ? 0x88 : 0xCC);
    if (diFlags & DI_IMAGE) Transfer(w, dc, dst, false, false, color, nullptr, whole, both ? 0x66 : 0xCC);
    // The colours belong to the DC's state, so the caller's values must be back before returning.
    dc.state.textColor = text;
    dc.state.bkColor = back;
    return TRUE;
  });
}

BOOL WINAPI DrawIcon(HDC hDC, int X, int Y, HICON hIcon) {
  return DrawIconEx(hDC, X, Y, hIcon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
}

BOOL WINAPI DestroyIcon(HICON hIcon) {
  World& w = TheWorld();
  WorldLock guard(w.mutex);
  if (FindObjectOf(w, hIcon, Kind::Icon) == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  w.objects.erase(hIcon);
  return TRUE;
}

// Picks an image id from a group in memory; the caller then loads that image and can pass it to
// CreateIconFromResourceEx.
int WINAPI LookupIconIdFromDirectoryEx(PBYTE presbits, BOOL fIcon, int cxDesired, int cyDesired, UINT Flags) {
  (void)Flags;
  if (presbits == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The directory carries its own count; its entries follow the 6-byte head.
  const std::size_t size = 6 + static_cast<std::size_t>(ReadLe16(presbits + 4)) * 14;
  // The type word is 1 for icons and 2 for cursors and must agree with fIcon.
  if (ReadLe16(presbits + 2) != (fIcon ? 1 : 2)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  int bits = 32;
  {
    // The lock is held just to read the display depth; the scan below touches nothing of the
    // world.
    World& w = TheWorld();
    WorldLock guard(w.mutex);
    bits = w.bitsPerPixel;
  }
  const int id = PickIconFromGroup(presbits, size, cxDesired == 0 ? 32 : cxDesired,
                                   cyDesired == 0 ? 32 : cyDesired, bits);
  if (id == 0) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return id;
}

HICON WINAPI CreateIconFromResourceEx(PBYTE presbits, DWORD dwResSize, BOOL fIcon, DWORD dwVer, int cxDesired,
                                      int cyDesired, UINT Flags) {
  (void)cxDesired;
  (void)cyDesired;
  (void)Flags;
  if (presbits == nullptr || dwVer != 0x00030000) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // A cursor image starts with its hotspot.
  const std::size_t skip = fIcon ? 0 : 4;
  // Without this test the unsigned subtraction below would wrap to a huge size.
  if (dwResSize < skip) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  HICON icon = IconFromImage(presbits + skip, dwResSize - skip, fIcon);
  // Gives one error code to every kind of bad image data.
  if (icon == nullptr) SetLastError(ERROR_INVALID_DATA);
  return icon;
}

}  // extern "C"
