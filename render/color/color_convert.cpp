// Conversion of text and graphics colours and of images and palettes at
// once, and the run of image blits the enhancement library treats as one.
#include "color/color_convert.h"

#include <cstring>

#include "color/color_detect.h"
#include "color/color_settings.h"
#include "job/overlay_modes.h"
#include "model_db/model_queries.h"
#include "raster/image_queue.h"
#include "utilities.h"

namespace {

// Sides of 65,536 pixels or more are refused.
constexpr DWORD kConvertSideLimit = 65536;

// Small objects (a brush or text colour) convert on the stack.
constexpr size_t kObjectStackBytes = 768;

// Blits a run of enhanced images may take.
constexpr DWORD kRunRop = 0xCC;
constexpr DWORD kRunBlitClass = 2;

constexpr WORD kImageConversionFlags =
    CLR_IMAGE_FLAG_MATRIX | CLR_IMAGE_FLAG_PRESET | CLR_IMAGE_FLAG_SECOND_PROFILE | CLR_IMAGE_FLAG_GRAY;

// Whether a kinds setting (1 text, 2 graphics, 3 both) names `kind`.
bool NamesKind(DWORD value, INT kind) {
  return kind == CLR_KIND_TEXT ? (value == 1 || value == 3) : (value == 2 || value == 3);
}

// Gray of a blue, green, red pixel as images are made gray.
inline BYTE ImageGray(const BYTE* p) {
  return static_cast<BYTE>((p[1] * 151 + p[0] * 28 + p[2] * 77) >> 8);
}

}  // namespace

INT CLR_ConvertObjectColors(ColorObject* object, const INT* cell, DeviceRecord* pdev, LPVOID settings,
                            const BYTE* src, BYTE* dst, DWORD width, DWORD rows, INT kind, INT trustColor) {
  if (object == nullptr || cell == nullptr || pdev == nullptr || settings == nullptr || src == nullptr ||
      dst == nullptr || (kind != CLR_KIND_TEXT && kind != CLR_KIND_GRAPHICS)) {
    return -1;
  }
  ObjectColorPlan plan{};
  if (!CLR_ReadSettingNumber(settings, CLRSET_COLOR_MODE, &plan.colorMode)) {
    return -1;
  }
  plan.preset = object->preset;
  plan.firstProfile = object->firstProfile;
  DWORD trueGray = 0;
  if (!CLR_ReadSettingNumber(settings, CLRSET_TRUE_GRAY_KINDS, &trueGray)) {
    return -1;
  }
  // A value above 3 names no kind.
  plan.grayWanted = NamesKind(trueGray, kind) && plan.colorMode != 1 ? 1 : 0;
  const bool text = kind == CLR_KIND_TEXT;
  plan.pathFlags = text ? &object->textPathFlags : &object->graphicsPathFlags;
  DWORD black = 0;
  if (!CLR_ReadSettingNumber(settings, CLRSET_BLACK_KINDS, &black)) {
    // Without knowing whether the kind prints in black nothing is converted.
    *plan.pathFlags = 0;
    return CLR_ApplyObjectPath(&plan, src, dst, width, rows);
  }
  plan.matrix = text ? object->textMatrix : object->graphicsMatrix;
  plan.grayRecord = text ? object->textGray : object->graphicsGray;
  plan.blackWhiteWanted = NamesKind(black, kind) ? 1 : 0;
  const INT selected = CLR_SelectObjectPath(&plan, cell, pdev, src, width, rows, trustColor);
  if (selected != 0) {
    return selected;
  }
  return CLR_ApplyObjectPath(&plan, src, dst, width, rows);
}

INT CLR_SelectObjectPath(ObjectColorPlan* plan, const INT* cell, DeviceRecord* pdev, const BYTE* pixels,
                         DWORD width, DWORD rows, INT trustColor) {
  if (plan == nullptr || plan->pathFlags == nullptr) {
    return -1;
  }
  *plan->pathFlags = 0;
  // Watermark and annotation colours are never converted.
  if (RJOB_IsOverlayDrawing(pdev) != 0) {
    return 0;
  }
  WORD flags = 0;
  const auto isGray = [&] {
    return CLR_QuickGrayTest(cell, pixels, width, rows, CLR_IMAGE_DIRECT, 24, trustColor) == CLR_DETECT_GRAY;
  };
  // Black-and-white printing makes every text and graphics colour one gray
  // byte, so that the page carries no colour the user turned off; in colour
  // printing only the kinds printed in true gray turn gray, and only when
  // they are gray already.
  const bool monochrome = plan->colorMode == 1;
  if (monochrome || (plan->grayWanted != 0 && isGray())) {
    flags |= CLR_PATH_TO_GRAY;
    if (plan->grayRecord != nullptr) flags |= CLR_PATH_GRAY_ADJUST;
  }
  const bool colorStepsAllowed = !monochrome && (plan->grayWanted == 0 || !isGray());
  if (colorStepsAllowed) {
    if (plan->matrix != nullptr) flags |= CLR_PATH_MATRIX;
    if (plan->preset != nullptr) flags |= CLR_PATH_PRESET;
    if (plan->firstProfile != nullptr) flags |= CLR_PATH_FIRST_PROFILE;
  }
  if (plan->blackWhiteWanted != 0) {
    flags |= CLR_PATH_BLACK_WHITE;
  }
  *plan->pathFlags = flags;
  return 0;
}

INT CLR_ApplyObjectPath(const ObjectColorPlan* plan, const BYTE* src, BYTE* dst, DWORD width, DWORD rows) {
  if (width >= kConvertSideLimit || rows >= kConvertSideLimit) {
    return CLR_ERR_DIMENSIONS;
  }
  if (plan == nullptr || plan->pathFlags == nullptr || src == nullptr || dst == nullptr) {
    return -1;
  }
  const WORD flags = *plan->pathFlags;
  const size_t pixels = static_cast<size_t>(width) * rows;
  const size_t bytes = pixels * 3;
  if (flags == 0) {
    if (src != dst) std::memmove(dst, src, bytes);
    return CLR_RESULT_COLOR;
  }
  BYTE stackWork[kObjectStackBytes];
  BYTE* work = bytes <= sizeof stackWork ? stackWork : static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, bytes));
  if (work == nullptr) {
    if (src != dst) std::memmove(dst, src, bytes);
    return CLR_ERR_DIMENSIONS;
  }
  const DWORD count = static_cast<DWORD>(pixels);
  const BYTE* current = src;
  bool gray = false;
  if ((flags & CLR_PATH_TO_GRAY) != 0) {
    UTIL_RgbToGray(current, work, count, 1);
    current = work;
    gray = true;
  }
  if ((flags & CLR_PATH_GRAY_ADJUST) != 0) {
    ICM_ApplyGrayAdjust(plan->grayRecord, current, work, static_cast<DWORD>(gray ? pixels : bytes));
    current = work;
  }
  // The colour steps work on three bytes per pixel; a gray result keeps its
  // one byte.
  if (!gray) {
    if ((flags & CLR_PATH_PRESET) != 0) {
      ICC_ApplyConversion(plan->preset, current, work, count);
      current = work;
    }
    if ((flags & CLR_PATH_FIRST_PROFILE) != 0) {
      ICC_ApplyConversion(plan->firstProfile, current, work, count);
      current = work;
    }
    if ((flags & CLR_PATH_MATRIX) != 0) {
      ICM_ApplyAdjustMatrix(plan->matrix, current, work, count);
      current = work;
    }
  }
  if ((flags & CLR_PATH_BLACK_WHITE) != 0) {
    if (gray) {
      // Gray pixels: white stays white, every other level becomes black.
      for (size_t i = 0; i < pixels; ++i) work[i] = current[i] == 255 ? 255 : 0;
    } else {
      UTIL_RgbRowsToBlackWhite(current, work, count, 1);
    }
    current = work;
  }
  if (current != dst) {
    std::memmove(dst, current, gray ? pixels : bytes);
  }
  if (work != stackWork) {
    GlobalFree(work);
  }
  return gray ? CLR_RESULT_GRAY : CLR_RESULT_COLOR;
}

INT CLR_TrackEnhancementRun(ImageQueue* queue, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD blitClass,
                            DWORD rop3, DWORD sourceKind) {
  if (queue == nullptr) {
    return -1;
  }
  EnhancementRunRecord record = queue->run;
  const bool eligible = (bitsPerPixel == 16 || bitsPerPixel == 24 || bitsPerPixel == 32) && rop3 == kRunRop &&
                        blitClass == kRunBlitClass;
  if (!eligible) {
    queue->run = EnhancementRunRecord{};
    return CLR_RUN_NOT_ELIGIBLE;
  }
  INT answer = CLR_RUN_NEW;
  if (record.sourceKind == sourceKind && record.bitsPerPixel == bitsPerPixel) {
    if (record.width != 0 && record.height != 0) {
      if (record.width == width) {
        // A different height goes on by width.
        if (record.height != height) record.height = 0;
        answer = CLR_RUN_SAME;
      } else if (record.height == height) {
        record.width = 0;
        answer = CLR_RUN_SAME;
      }
    } else if (record.width != 0) {
      if (record.width == width) answer = CLR_RUN_SAME;
    } else if (record.height != 0) {
      if (record.height == height) answer = CLR_RUN_SAME;
    }
  }
  if (answer == CLR_RUN_NEW) {
    record = EnhancementRunRecord{static_cast<WORD>(sourceKind), static_cast<WORD>(bitsPerPixel), width, height,
                                  width, height};
  }
  queue->run = record;
  return answer;
}

INT CLR_GetImageMode(const ColorObject* object) {
  if (object == nullptr) {
    return -1;
  }
  return (object->imageFlags & CLR_IMAGE_FLAG_ENHANCE) != 0 ? CLR_IMAGE_MODE_QUEUED : CLR_IMAGE_MODE_DIRECT;
}

INT CLR_ConvertImage(ColorObject* object, const BYTE* src, BYTE* dst, DWORD width, DWORD rows,
                     const BYTE* paletteSrc, BYTE* paletteDst, DWORD entries, INT type, DWORD bits,
                     INT paletteGray) {
  if (width >= kConvertSideLimit || rows >= kConvertSideLimit) {
    return CLR_ERR_DIMENSIONS;
  }
  if (object == nullptr || src == nullptr || dst == nullptr) {
    return -1;
  }
  size_t count;
  const BYTE* from;
  BYTE* to;
  if (type == CLR_IMAGE_DIRECT) {
    if (bits != 24) return -1;
    count = static_cast<size_t>(width) * rows;
    from = src;
    to = dst;
  } else if (type == CLR_IMAGE_INDEXED) {
    if ((bits != 1 && bits != 4 && bits != 8) || paletteSrc == nullptr || paletteDst == nullptr) return -1;
    count = entries;
    from = paletteSrc;
    to = paletteDst;
    if (paletteGray != 0) object->imageFlags |= CLR_IMAGE_FLAG_GRAY;
  } else {
    return -1;
  }
  const WORD flags = object->imageFlags & kImageConversionFlags;
  // The steps run in place in the destination: each reads a pixel before it
  // writes it, and gray pixel i lands at or before the colour pixel i.
  const BYTE* current = from;
  const DWORD pixels = static_cast<DWORD>(count);
  if ((flags & CLR_IMAGE_FLAG_PRESET) != 0) {
    ICC_ApplyConversion(object->preset, current, to, pixels);
    current = to;
  }
  if ((flags & CLR_IMAGE_FLAG_SECOND_PROFILE) != 0) {
    ICC_ApplyConversion(object->secondProfile, current, to, pixels);
    current = to;
  }
  if ((flags & CLR_IMAGE_FLAG_MATRIX) != 0) {
    ICM_ApplyAdjustMatrix(object->imageMatrix, current, to, pixels);
    current = to;
  }
  if ((flags & CLR_IMAGE_FLAG_GRAY) != 0) {
    for (size_t i = 0; i < count; ++i) to[i] = ImageGray(current + 3 * i);
    return CLR_RESULT_GRAY;
  }
  if (current != to) {
    std::memmove(to, current, count * 3);
  }
  return CLR_RESULT_COLOR;
}
