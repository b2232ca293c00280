// Conversion of the queued images of an enhancement run in two passes: the
// profiles and the enhancement library's analysis of every band first, then
// the library's correction and the image matrix.
#include <cstring>

#include "color/color_convert.h"
#include "raster/image_queue.h"

namespace {

// One queued image's pixels, locked, with their count checked against the
// memory that holds them.
struct QueuedPixels {
  BYTE* pixels = nullptr;
  DWORD count = 0;
  WORD width = 0;
  WORD height = 0;
};

// Fails when the entry cannot be locked or its block is too small for three bytes per pixel with
// no row padding: 100 x 50 pixels need 15000 bytes. The block may be larger than that.
bool TakeQueuedPixels(ImageQueueEntry* entry, QueuedPixels* out) {
  HGLOBAL handle = nullptr;
  if (RAS_LockEntryPixels(entry, &out->pixels, &handle) != 0) {
    return false;
  }
  out->width = entry->image.width;
  out->height = entry->image.height;
  out->count = static_cast<DWORD>(out->width) * out->height;
  return static_cast<size_t>(out->count) * 3 <= GlobalSize(handle);
}

// The two passes over the queue; the caller owns the library's analysis.
class QueuedConversion {
 public:
  QueuedConversion(ColorObject* object, ImageQueue* queue, bool enhance)
      : object_(object), queue_(queue), enhance_(enhance) {}

  INT Run() {
    // The library must have seen every image before endParam closes the analysis, so no image is
    // corrected inside this first pass.
    INT result = ForEachImage([this](QueuedPixels& image, BYTE* work) { return Analyse(image, work); });
    if (result != 0) {
      return result;
    }
    if (enhance_) {
      const SHORT end = object_->enhancement.endParam(object_->enhancementHandle);
      if (end == 1) {
        // The library declines this run: the images go out without it.
        enhance_ = false;
      } else if (end != 0) {
        return CLR_ERR_ENHANCEMENT;
      }
    }
    return ForEachImage([this](QueuedPixels& image, BYTE* work) { return Correct(image, work); });
  }

 private:
  template <typename Step>
  INT ForEachImage(Step step) {
    for (ImageQueueEntry* entry = queue_->first; entry != nullptr; entry = entry->next) {
      QueuedPixels image;
      if (!TakeQueuedPixels(entry, &image)) {
        return -1;
      }
      // The extra byte keeps the request above zero for an image without pixels.
      BYTE* work = static_cast<BYTE*>(GlobalAlloc(GMEM_FIXED, static_cast<size_t>(image.count) * 3 + 1));
      if (work == nullptr) {
        return CLR_ERR_NO_MEMORY;
      }
      const INT result = step(image, work);
      GlobalFree(work);
      if (result != 0) {
        return result;
      }
    }
    return 0;
  }

  // Runs the preset and then the second profile in place on the work copy, so the second works on
  // the first one's result.
  INT Analyse(QueuedPixels& image, BYTE* work) {
    const size_t bytes = static_cast<size_t>(image.count) * 3;
    std::memcpy(work, image.pixels, bytes);
    if ((object_->imageFlags & CLR_IMAGE_FLAG_PRESET) != 0) {
      ICC_ApplyConversion(object_->preset, work, work, image.count);
    }
    if ((object_->imageFlags & CLR_IMAGE_FLAG_SECOND_PROFILE) != 0) {
      ICC_ApplyConversion(object_->secondProfile, work, work, image.count);
    }
    // The library analyses the profiled pixels, the same ones Correct later hands to convert. They
    // are written back only afterwards, so a failure here leaves this image's pixels as they were.
    if (enhance_ &&
        object_->enhancement.addParam(object_->enhancementHandle, work, image.width, image.height) != 0) {
      return CLR_ERR_ENHANCEMENT;
    }
    std::memcpy(image.pixels, work, bytes);
    return 0;
  }

  INT Correct(QueuedPixels& image, BYTE* work) {
    const size_t bytes = static_cast<size_t>(image.count) * 3;
    // Tracks where the latest result lies: the image itself, or the work buffer once the library
    // has converted into it. The matrix reads from there and writes to the image; without a
    // matrix, a plain copy brings the work buffer back.
    BYTE* current = image.pixels;
    if (enhance_) {
      if (object_->enhancement.convert(object_->enhancementHandle, image.pixels, work, image.width,
                                       image.height) != 0) {
        return CLR_ERR_ENHANCEMENT;
      }
      current = work;
    }
    if ((object_->imageFlags & CLR_IMAGE_FLAG_MATRIX) != 0) {
      ICM_ApplyAdjustMatrix(object_->imageMatrix, current, image.pixels, image.count);
    } else if (current != image.pixels) {
      std::memcpy(image.pixels, current, bytes);
    }
    return 0;
  }

  ColorObject* object_;
  ImageQueue* queue_;
  // Starts as the caller's choice and turns false when endParam returns 1; the caller's own copy
  // stays true, so deleteParam still runs.
  bool enhance_;
};

}  // namespace

// Returns 0 for an empty queue before touching the flags. A zero keepEnhancement clears the
// enhancement bit on the object itself, so it stays cleared after the call.
INT CLR_ConvertQueuedImages(ColorObject* object, ImageQueue* queue, INT keepEnhancement) {
  if (object == nullptr || queue == nullptr) {
    return -1;
  }
  if (queue->first == nullptr) {
    return 0;
  }
  if (keepEnhancement == 0) {
    object->imageFlags &= static_cast<WORD>(~CLR_IMAGE_FLAG_ENHANCE);
  }
  const bool enhance = (object->imageFlags & CLR_IMAGE_FLAG_ENHANCE) != 0;
  const EnhancementLibrary& lib = object->enhancement;
  if (enhance) {
    if (object->enhancementHandle == 0 || lib.beginParam == nullptr || lib.addParam == nullptr ||
        lib.endParam == nullptr || lib.deleteParam == nullptr || lib.convert == nullptr) {
      return CLR_ERR_ENHANCEMENT;
    }
    if (lib.beginParam(object->enhancementHandle, static_cast<BYTE>(object->enhancementMode)) != 0) {
      return CLR_ERR_ENHANCEMENT;
    }
  }
  // This exit cannot skip deleteParam: a begun analysis means the enhancement bit is set, so the
  // flags are not zero.
  if (object->imageFlags == 0) {
    return 0;
  }
  const INT result = QueuedConversion(object, queue, enhance).Run();
  // Every exit after a successful begin deletes the analysis once.
  if (enhance) {
    lib.deleteParam(object->enhancementHandle);
  }
  return result;
}
