// The colour steps of the next image blit, and the enhancement run it
// starts, continues or ends: a run that ends sends its queued images first.
#include "color/color_convert.h"
#include "color/color_settings.h"
#include "raster/image_queue.h"

// Rebuilds the colour object's image flags from its matrix and profiles, then lets the run tracker
// decide whether the enhancement bit is set or cleared. CLR_ConvertQueuedImages later picks its
// steps from these flags. A null argument or an unreadable setting returns -1 before the object is
// changed.
INT CLR_PrepareImageConversion(ColorObject* object, ImageQueue* queue, LPVOID settings, DeviceRecord* pdev,
                               SURFOBJ* source, DWORD width, DWORD height, DWORD bitsPerPixel, DWORD blitClass,
                               DWORD rop3, DWORD sourceKind) {
  if (object == nullptr || queue == nullptr || settings == nullptr || pdev == nullptr || source == nullptr) {
    return -1;
  }
  DWORD colorMode = 0;
  DWORD enhancementMode = 0;
  if (!CLR_ReadSettingNumber(settings, CLRSET_COLOR_MODE, &colorMode) ||
      !CLR_ReadSettingNumber(settings, CLRSET_ENHANCEMENT_MODE, &enhancementMode)) {
    return -1;
  }
  object->enhancementMode = static_cast<WORD>(enhancementMode);
  // Only the enhancement bit survives from the previous image, since its run may continue; a gray
  // bit left by that image is dropped here.
  WORD flags = object->imageFlags & CLR_IMAGE_FLAG_ENHANCE;
  if (object->imageMatrix != nullptr) flags |= CLR_IMAGE_FLAG_MATRIX;
  if (object->preset != nullptr) flags |= CLR_IMAGE_FLAG_PRESET;
  if (object->secondProfile != nullptr) flags |= CLR_IMAGE_FLAG_SECOND_PROFILE;
  object->imageFlags = flags;

  INT result = 0;
  if (object->enhancementMode != 0 && object->enhancementHandle != 0) {
    switch (CLR_TrackEnhancementRun(queue, width, height, bitsPerPixel, blitClass, rop3, sourceKind)) {
      case CLR_RUN_NOT_ELIGIBLE:
        // The flush comes before the bit is cleared, so the queued images go out while it still
        // has the value of their own run.
        if (RAS_FlushImageQueue(pdev, 1) != 0) result = -1;
        object->imageFlags &= static_cast<WORD>(~CLR_IMAGE_FLAG_ENHANCE);
        break;
      case CLR_RUN_NEW:
        if (RAS_FlushImageQueue(pdev, 1) != 0) result = -1;
        object->imageFlags |= CLR_IMAGE_FLAG_ENHANCE;
        break;
      case CLR_RUN_SAME:
        object->imageFlags |= CLR_IMAGE_FLAG_ENHANCE;
        break;
      default:
        result = -1;
        break;
    }
  }
  if (colorMode == 1) {
    object->imageFlags |= CLR_IMAGE_FLAG_GRAY;
  }
  return result;
}
