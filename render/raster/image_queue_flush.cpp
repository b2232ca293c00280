// Queueing an image with the clip it had, and flushing the queue: every
// image converted for the enhancement run, then written in order under its
// own clip.
#include <cmath>

#include "color/color_convert.h"
#include "device_record.h"
#include "output/temp_print_file.h"
#include "pclxl/xl_operators.h"
#include "raster/image_queue.h"
#include "raster/image_write.h"
#include "vector/clip_cache.h"

namespace {

// ROP3 0xCC is the plain source copy, so a queued image replaces what lies under it whatever ROP
// was in force before the flush.
constexpr BYTE kQueuedRop = 0xCC;

ImageQueue* QueueOf(DeviceRecord* pdev) {
  return static_cast<ImageQueue*>(pdev->imageQueue);
}

// The engine's clip object rebuilt from a snapshot's fields.
CLIPOBJ ClipOfSnapshot(const ClipObjectCopy& copy) {
  // The remaining members stay zero, and the object carries no path of its own. The outline of a
  // complex clip travels beside it as a StoredClipPath.
  CLIPOBJ clip{};
  clip.iUniq = copy.identity;
  clip.rclBounds = copy.bounds;
  clip.iDComplexity = copy.complexity;
  clip.iFComplexity = copy.figureComplexity;
  clip.iMode = copy.mode;
  clip.fjOptions = copy.options;
  return clip;
}

// The destination height a queued image is turned with: its height over its
// y scale, or the kept destination height when there is no scale.
LONG QueuedCursorHeight(const ImageDescription& image) {
  const FLOAT scale = image.matrix[3];
  // A zero scale cannot divide, and an infinite or NaN one gives no usable height. An image queued
  // without a matrix has zeros here and takes this branch.
  if (scale == 0.0f || !std::isfinite(scale)) {
    return image.destHeight < 0 ? -image.destHeight : image.destHeight;
  }
  // A height of 100 rows with a scale of 0.5 gives 200; the fraction is cut off.
  return static_cast<LONG>(static_cast<FLOAT>(image.height) / scale);
}

}  // namespace

// Returns 0 with a complete snapshot and -1 otherwise. The engine's clip object is copied field by
// field, so the flush can rebuild it without the original.
INT RAS_SnapshotClip(const RECTL* destination, CLIPOBJ* clip, ImageClipSnapshot* snapshot) {
  if (clip == nullptr || snapshot == nullptr) {
    return -1;
  }
  *snapshot = ImageClipSnapshot{};
  if (destination != nullptr) {
    snapshot->destination = *destination;
  }
  snapshot->clip.identity = clip->iUniq;
  snapshot->clip.bounds = clip->rclBounds;
  snapshot->clip.complexity = clip->iDComplexity;
  snapshot->clip.figureComplexity = clip->iFComplexity;
  snapshot->clip.mode = clip->iMode;
  snapshot->clip.options = clip->fjOptions;
  // These two kinds are fully described by the bounds, so no path is fetched.
  if (clip->iDComplexity == DC_TRIVIAL || clip->iDComplexity == DC_RECT) {
    return 0;
  }
  if (clip->iDComplexity != DC_COMPLEX) {
    return -1;
  }
  PATHOBJ* path = CLIPOBJ_ppoGetPath(clip);
  if (path == nullptr) {
    return -1;
  }
  StoredClipPath& stored = snapshot->path;
  const INT answer = PATH_SnapshotClipPath(path, &stored.path, &stored.length, &stored.batchCount);
  // The path from CLIPOBJ_ppoGetPath is the driver's to delete, so it goes before the answer is
  // looked at and both outcomes release it.
  EngDeletePath(path);
  if (answer != PATH_SNAPSHOT_DONE) {
    stored = StoredClipPath{};
    return -1;
  }
  return 0;
}

INT RAS_QueueImage(ImageQueue* queue, CLIPOBJ* clip, const RECTL* destination, const ImageDescription* image,
                   BYTE** pixels, HGLOBAL* handle) {
  if (queue == nullptr || image == nullptr || pixels == nullptr || handle == nullptr) {
    return -1;
  }
  ImageClipSnapshot snapshot{};
  if (clip != nullptr) {
    if (RAS_SnapshotClip(destination, clip, &snapshot) != 0) {
      return -1;
    }
  } else {
    // The engine leaves the clip out when nothing is clipped: the page's.
    if (destination != nullptr) {
      snapshot.destination = *destination;
    }
    snapshot.clip.complexity = DC_TRIVIAL;
  }
  ImageQueueEntry* entry = RAS_AppendImageEntry(queue);
  // The separate code -2 tells RAS_WriteImage that only the entry was missing: it flushes the
  // queue and sends the image directly. No entry has taken the path copy yet, so it is freed here.
  if (entry == nullptr) {
    if (snapshot.path.path != nullptr) {
      GlobalFree(snapshot.path.path);
    }
    return -2;
  }
  RAS_SetEntryClip(entry, &snapshot);
  RAS_SetEntryImage(entry, image);
  // The caller's pointers are cleared only after this succeeds. On failure they still hold the
  // pixels, and the caller remains the one to release them.
  if (RAS_AttachEntryPixels(entry, *pixels, *handle) != 0) {
    RAS_RemoveImageEntry(queue, entry, FALSE, TRUE);
    return -1;
  }
  *pixels = nullptr;
  *handle = nullptr;
  return 0;
}

INT RAS_FlushImageQueue(DeviceRecord* pdev, INT keepEnhancement) {
  if (pdev == nullptr) {
    return -1;
  }
  ImageQueue* queue = QueueOf(pdev);
  if (queue == nullptr || queue->first == nullptr) {
    return 0;
  }
  // The whole queue is converted before the first image is written. The two calls report success
  // differently, 0 for the conversion and 1 for the writing.
  if (CLR_ConvertQueuedImages(pdev->colorObject, queue, keepEnhancement) == 0 &&
      RAS_WriteQueuedImages(pdev) == 1) {
    return 0;
  }
  // Images already written have left the queue, so this discards the one that failed and those
  // behind it.
  RAS_DropImageQueue(queue);
  return -1;
}

INT RAS_WriteQueuedImages(DeviceRecord* pdev) {
  if (pdev == nullptr) {
    return 0;
  }
  ImageQueue* queue = QueueOf(pdev);
  if (queue == nullptr) {
    return 1;
  }
  ImageQueueEntry* entry = nullptr;
  // Each pass asks for position 1 again, because the entry just sent is removed at the end of the
  // pass.
  while (RAS_PeekImageEntry(queue, 1, &entry) == 0) {
    ImageClipSnapshot snapshot;
    ImageDescription image;
    BYTE* pixels = nullptr;
    HGLOBAL handle = nullptr;
    if (RAS_GetEntryClip(entry, &snapshot) != 0 || RAS_GetEntryImage(entry, &image) != 0 ||
        RAS_LockEntryPixels(entry, &pixels, &handle) != 0) {
      return 0;
    }
    // Queued images are direct RGB: every pixel must be there.
    if (static_cast<size_t>(image.width) * image.height * 3 > GlobalSize(handle) || image.width == 0 ||
        image.height == 0) {
      return 0;
    }
    image.format = RAS_FORMAT_RGB;
    image.paletteEntries = 0;
    image.paletteBytes = 0;
    CLIPOBJ clip = ClipOfSnapshot(snapshot.clip);
    const StoredClipPath* stored = snapshot.path.path != nullptr ? &snapshot.path : nullptr;
    if (XL_SetRop(pdev, kQueuedRop) != 0 || PATH_SetClip(pdev, &clip, &snapshot.destination, stored) != 1) {
      return 0;
    }
    if (RAS_SendImage(pdev, &image, pixels, RAS_SPACE_RGB, 24, TRUE, QueuedCursorHeight(image)) != 1) {
      return 0;
    }
    // Removal waits until the image is sent, so a failed one is still in the queue for
    // RAS_FlushImageQueue to drop.
    RAS_RemoveImageEntry(queue, entry, TRUE, TRUE);
  }
  return 1;
}
