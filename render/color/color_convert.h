// Colour conversion of what the renderer writes: text and graphics colours
// (brushes, pens, text, pattern pixels), images and palettes at once, and
// queued images in two passes when the outside image-enhancement library
// must see every band of an image first. Each conversion picks its steps
// from the document's colour object and answers whether the result is colour
// (3 bytes per pixel, blue, green, red) or gray (1 byte per pixel).
#pragma once

#include <windows.h>
#include <winddi.h>

#include "color/color_object.h"

struct DeviceRecord;
struct ImageQueue;

// Results.
enum : INT {
  CLR_RESULT_COLOR = 1,
  CLR_RESULT_GRAY = 2,
  CLR_ERR_DIMENSIONS = -5,  // 65,536 or more pixels a side, or no work memory for an object
  CLR_ERR_ENHANCEMENT = -6,
};

// Object kinds.
enum : INT { CLR_KIND_TEXT = 0, CLR_KIND_GRAPHICS = 1 };

// Steps of a text or graphics colour (the object's path-flags words).
enum : WORD {
  CLR_PATH_TO_GRAY = 0x1,
  CLR_PATH_MATRIX = 0x2,
  CLR_PATH_GRAY_ADJUST = 0x4,
  CLR_PATH_PRESET = 0x8,
  CLR_PATH_FIRST_PROFILE = 0x10,
  CLR_PATH_BLACK_WHITE = 0x20,
};

// Steps of an image (the object's image flags).
enum : WORD {
  CLR_IMAGE_FLAG_MATRIX = 0x2,
  CLR_IMAGE_FLAG_PRESET = 0x8,
  CLR_IMAGE_FLAG_SECOND_PROFILE = 0x10,
  CLR_IMAGE_FLAG_GRAY = 0x20,
  CLR_IMAGE_FLAG_ENHANCE = 0x100,  // enhancement active for the current run of images
};

// Answers of CLR_TrackEnhancementRun and CLR_GetImageMode.
enum : INT {
  CLR_RUN_NEW = 6,
  CLR_RUN_SAME = 7,
  CLR_RUN_NOT_ELIGIBLE = 8,
  CLR_IMAGE_MODE_DIRECT = 3,
  CLR_IMAGE_MODE_QUEUED = 4,
};

// What one text or graphics colour goes through: the kind's records and
// path-flags word, the document's conversions and the settings' wishes.
struct ObjectColorPlan {
  WORD* pathFlags;  // the kind's word in the colour object (written)
  const ColourAdjustMatrix* matrix;
  const GrayAdjustRecord* grayRecord;
  const ColorConversion* preset;
  const ColorConversion* firstProfile;
  DWORD colorMode;        // setting 270
  INT grayWanted;         // print the kind in true gray when it is gray
  INT blackWhiteWanted;   // print the kind in black
};

// Converts a text (kind 0) or graphics (kind 1) colour: `src` (read) to `dst`
// (written, same size), `width` x `rows` pixels. `cell` holds the detection
// of the same pixels. 1 colour, 2 gray; -1 for a missing argument, another
// kind or a failed settings read; -5 as CLR_ApplyObjectPath.
INT CLR_ConvertObjectColors(ColorObject* object, const INT* cell, DeviceRecord* pdev, LPVOID settings,
                            const BYTE* src, BYTE* dst, DWORD width, DWORD rows, INT kind, INT trustColor);

// Chooses the plan's steps into its path-flags word. 0, -1 for a null plan.
INT CLR_SelectObjectPath(ObjectColorPlan* plan, const INT* cell, DeviceRecord* pdev, const BYTE* pixels,
                         DWORD width, DWORD rows, INT trustColor);
// Runs the chosen steps. 1, 2 (gray, one byte per pixel at the start of
// dst), -1 for a null plan, -5 for a side of 65,536 or more or without work
// memory (then the pixels are copied unchanged).
INT CLR_ApplyObjectPath(const ObjectColorPlan* plan, const BYTE* src, BYTE* dst, DWORD width, DWORD rows);

// Prepares the image steps of the next image blit of `source` (`width` x
// `height` of the destination, the source's bits, class, ROP3 and kind) in
// `object` (read and written) from `settings` (read): the image matrix,
// preset and second-profile steps the object has, gray for black and white
// printing, and, while enhancement is on, the run in `queue` (read and
// written): a new run or a blit no run takes sends the queued images of the
// old run first (RAS_FlushImageQueue of `pdev`). 0; -1 for a missing
// argument, an unreadable setting or a failed flush.
INT CLR_PrepareImageConversion(ColorObject* object, ImageQueue* queue, LPVOID settings, DeviceRecord* pdev,
                               SURFOBJ* source, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD blitClass,
                               DWORD rop3, DWORD sourceKind);

// Follows the run of image blits in the queue's run record (read and
// written): 6 a new run, 7 the same run, 8 a blit no run takes (the record
// cleared), -1 for a null queue.
INT CLR_TrackEnhancementRun(ImageQueue* queue, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD blitClass,
                            DWORD rop3, DWORD sourceKind);

// 4 when the current image is enhanced (it must be queued), 3 otherwise, -1
// for a null object.
INT CLR_GetImageMode(const ColorObject* object);

// Converts a direct image (type 4, 24 bits: width x rows pixels from src to
// dst) or an indexed image's palette (type 11, 1, 4 or 8 bits: `entries`
// entries from paletteSrc to paletteDst; `paletteGray` makes it gray). 1, 2,
// -1 for a missing argument or an unknown type, -5 for a side of 65,536 or
// more.
INT CLR_ConvertImage(ColorObject* object, const BYTE* src, BYTE* dst, DWORD width, DWORD rows,
                     const BYTE* paletteSrc, BYTE* paletteDst, DWORD entries, INT type, DWORD bits,
                     INT paletteGray);

// Converts every queued image in two passes (profiles and the enhancement
// library's analysis, then the library's correction and the image matrix).
// `keepEnhancement` 0 ends the enhancement run first. 0, -1, -2 without
// memory, -6 when the enhancement library failed.
INT CLR_ConvertQueuedImages(ColorObject* object, ImageQueue* queue, INT keepEnhancement);
