// Images of the page: an engine bitmap written as a PCL XL image (or queued
// for an image-enhancement run), two-colour sources written as 1-bit masks,
// and the one-band JPEG form of a photograph.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DeviceRecord;
struct DownscaleHolder;
struct ImageBlock;
struct ImageDescription;

// PCL XL colour spaces of an image.
enum : BYTE {
  RAS_SPACE_GRAY = 1,
  RAS_SPACE_RGB = 2,
};

// Writes `size` pixels of `source` (read) from `sourcePoint` into
// `destination` (right < left or bottom < top flips the image) as an image,
// its rows translated by `xlate`, reduced by `downscale` (null: none),
// detected for page colour and converted; `matrix` (six floats: scale x, 0,
// 0, scale y, 0, 0) is the image-to-destination scale kept with a queued
// image, `clip` the clip it keeps. While an enhancement run is active the
// image is queued instead. `plainCopy` is set for class-2 copies with ROP3
// 0xCC. 1 written or queued (also with no source), 0 on a failure.
INT RAS_WriteImage(DeviceRecord* pdev, SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint,
                   const RECTL* destination, XLATEOBJ* xlate, const FLOAT* matrix, CLIPOBJ* clip,
                   DownscaleHolder* downscale, BOOL plainCopy);

// Writes a two-colour source as a 1-bit image with a black and white RGB
// palette, so that the ROP3 and brush in force paint the brush through it.
// 1, or 0 on a failure.
INT RAS_WriteMaskImage(DeviceRecord* pdev, SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint,
                       const RECTL* destination, XLATEOBJ* xlate, DownscaleHolder* downscale);

// Sends the whole image of `image` (read; its compression code becomes
// RAS_CODE_JPEG when sent) as one JPEG band when the job asks for JPEG and
// the band pays: SetCursor, SetColorSpace, BeginImage and one ReadImage; the
// caller ends the image. `pixels` (read) are the image's kept pixels, blue,
// green, red for RGB; `block` (written) carries the band's raw size to the
// choice. 1 when sent or when nothing was written (the code unchanged), 0
// when a write failed midway.
INT RAS_WriteImageJpeg(DeviceRecord* pdev, ImageDescription* image, ImageBlock* block, const BYTE* pixels);

// 1 when a class-2 transfer with ROP3 0xB8 or 0xE2 and a solid brush copies
// a source of 1 to 32 bits whose pixels (through `xlate`) are all black or
// white, so that it can go out as a 1-bit mask; else 0.
INT RAS_IsTwoColorImage(SURFOBJ* source, const SIZEL* size, const POINTL* sourcePoint, XLATEOBJ* xlate,
                        BRUSHOBJ* brush, DWORD blitClass, BYTE rop3);

// Sends an image whose pixels are final (`image` read and written, `pixels`
// read and written: RGB rows are turned red first in place): turned by 90
// degrees when the page asks and both sides exceed 64 pixels (the cursor
// then measured with `cursorHeight`, the destination's unturned height),
// then as one JPEG band when `tryJpeg` allows, else SetCursor, the colour
// space or palette, BeginImage, ReadImage blocks and EndImage. `bits` are
// the bits per kept pixel (1, 4, 8 or 24). 1, or 0 when a write failed.
INT RAS_SendImage(DeviceRecord* pdev, ImageDescription* image, BYTE* pixels, BYTE colorSpace, DWORD bits,
                  BOOL tryJpeg, LONG cursorHeight);
