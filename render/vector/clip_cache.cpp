// The clip cache: writes SetClipToPage, SetClipRectangle or a clip path only
// when the wanted clip differs from the one the printer holds.
#include "vector/clip_cache.h"

#include <cstring>

#include "device_record.h"
#include "pclxl/xl_operators.h"
#include "raster/image_queue.h"
#include "vector/path_write.h"

namespace {

// Results of bringing the cached clip path up to date.
enum ClipPathUpdate : INT {
  // No usable path was obtained, so SetPathClip writes nothing and the clip in force stays.
  kClipPathError = 0,
  kClipPathUnchanged = 1,
  // The cache already holds the new path, but the printer does not until WriteClipPath succeeds.
  kClipPathChanged = 2,
  // The cache is empty, so the path has to be written from its source, and the next request will
  // write it again.
  kClipPathNotKept = 3,
};

// Length and batches of a path's flat copy; false when it would not fit in 32 bits.
bool MeasurePath(PATHOBJ* path, DWORD* length, DWORD* batches) {
  // Summed in 64 bits and checked after each batch, so the total cannot wrap before the
  // comparison. With 16-byte records, batches of 3 and 5 points need 2 * 16 + 8 * 8 = 96 bytes.
  ULONGLONG bytes = 0;
  DWORD count = 0;
  const bool fits = PATH_ForEachBatch(path, [&](const PATHDATA& data) {
    bytes += sizeof(FlatPath) + static_cast<ULONGLONG>(data.count) * sizeof(POINTFIX);
    ++count;
    return bytes <= 0xFFFFFFFFull;
  });
  if (!fits) return false;
  *length = static_cast<DWORD>(bytes);
  *batches = count;
  return true;
}

// Flattens `path` into `block` (`length` bytes, `batches` records), as
// measured. False when the path no longer fits what was measured.
bool FlattenPath(PATHOBJ* path, FlatPath* block, DWORD length, DWORD batches) {
  BYTE* const base = reinterpret_cast<BYTE*>(block);
  // Points start behind the whole run of records, which is why the batch count must be known
  // before the first point is copied.
  std::size_t offset = static_cast<std::size_t>(batches) * sizeof(FlatPath);
  DWORD index = 0;
  const bool copied = PATH_ForEachBatch(path, [&](const PATHDATA& data) {
    const std::size_t bytes = static_cast<std::size_t>(data.count) * sizeof(POINTFIX);
    // The path is enumerated a second time here, so each batch is checked against the measured
    // sizes before anything is stored for it.
    if (index == batches || offset + bytes > length || (data.count != 0 && data.pptfx == nullptr)) return false;
    block[index].flags = static_cast<DWORD>(data.flags);
    block[index].pointCount = static_cast<DWORD>(data.count);
    block[index].points = reinterpret_cast<POINTFIX*>(base + offset);
    if (bytes != 0) std::memcpy(base + offset, data.pptfx, bytes);
    offset += bytes;
    ++index;
    return true;
  });
  // Fewer batches or points than measured also fail: a partly filled block would break the
  // comparisons that rely on its length and count.
  return copied && index == batches && offset == length;
}

// Whether two flat copies of equal length and batch count hold the same path.
bool SameFlatPath(const FlatPath* a, const FlatPath* b, DWORD length, DWORD batches) {
  // The point addresses are left out, as they differ between blocks even for equal paths.
  // Comparing the counts batch by batch tells a 3 + 5 split from a 4 + 4 one, although both have
  // the same length.
  for (DWORD i = 0; i < batches; ++i) {
    if (a[i].flags != b[i].flags || a[i].pointCount != b[i].pointCount) return false;
  }
  const std::size_t head = static_cast<std::size_t>(batches) * sizeof(FlatPath);
  return std::memcmp(reinterpret_cast<const BYTE*>(a) + head, reinterpret_cast<const BYTE*>(b) + head,
                     length - head) == 0;
}

// Copies a flat path to `target`, its point pointers moved with it.
void CopyFlatPath(FlatPath* target, const FlatPath* source, DWORD length, DWORD batches) {
  std::memcpy(target, source, length);
  const BYTE* from = reinterpret_cast<const BYTE*>(source);
  BYTE* to = reinterpret_cast<BYTE*>(target);
  for (DWORD i = 0; i < batches; ++i) {
    // After the memcpy the pointers still lead into the source block. Each one is turned into an
    // offset from the source's start and applied to the target, so the copy stays valid once the
    // source is freed.
    target[i].points = reinterpret_cast<POINTFIX*>(to + (reinterpret_cast<const BYTE*>(source[i].points) - from));
  }
}

// Whether a stored copy is whole: its records fit, and every batch's points lie
// inside the block.
bool StoredPathIsWhole(const StoredClipPath& stored) {
  // This has to hold before SameFlatPath or CopyFlatPath may read the block, since both trust the
  // record count and the length. A copy without batches is refused too.
  if (stored.path == nullptr || stored.batchCount == 0 ||
      static_cast<ULONGLONG>(stored.batchCount) * sizeof(FlatPath) > stored.length) {
    return false;
  }
  const BYTE* base = reinterpret_cast<const BYTE*>(stored.path);
  for (DWORD i = 0; i < stored.batchCount; ++i) {
    const BYTE* points = reinterpret_cast<const BYTE*>(stored.path[i].points);
    const ULONGLONG bytes = static_cast<ULONGLONG>(stored.path[i].pointCount) * sizeof(POINTFIX);
    if (bytes != 0 && (points < base || static_cast<ULONGLONG>(points - base) + bytes > stored.length)) {
      return false;
    }
  }
  return true;
}

// Leaves the state alone, so PATH_CLIP_PATH can stand with a null path. The update functions
// therefore test both and treat that case as a clip that has to be written.
void FreeCachedPath(DeviceRecord* pdev) {
  ClipCache& cache = pdev->clipCache;
  if (cache.path != nullptr) HeapFree(pdev->heap, 0, cache.path);
  cache.path = nullptr;
  cache.pathLength = 0;
  cache.pathBatches = 0;
}

// A new cached block of `length` bytes in place of the old one, or null (the
// cache emptied).
FlatPath* ReplaceCachedPath(DeviceRecord* pdev, DWORD length, DWORD batches) {
  // The old copy goes first, so it is lost even when the allocation fails. That is intended by the
  // callers' logic: a copy of the previous path must not outlive the writing of a new one.
  FreeCachedPath(pdev);
  // The memory is not zeroed, and length and batches are recorded before it is filled; the caller
  // must fill it completely or free it.
  auto* block = static_cast<FlatPath*>(HeapAlloc(pdev->heap, 0, length));
  if (block == nullptr) return nullptr;
  ClipCache& cache = pdev->clipCache;
  cache.path = block;
  cache.pathLength = length;
  cache.pathBatches = batches;
  return block;
}

INT UpdateFromStored(DeviceRecord* pdev, const StoredClipPath& stored) {
  ClipCache& cache = pdev->clipCache;
  // The cached copy describes the printer's clip only in state PATH_CLIP_PATH. After a rectangle
  // or page clip the block may still be there, but an equal path must be written again.
  if (cache.state == PATH_CLIP_PATH && cache.path != nullptr && cache.pathLength == stored.length &&
      cache.pathBatches == stored.batchCount &&
      SameFlatPath(cache.path, stored.path, stored.length, stored.batchCount)) {
    return kClipPathUnchanged;
  }
  FlatPath* block = ReplaceCachedPath(pdev, stored.length, stored.batchCount);
  if (block == nullptr) return kClipPathNotKept;
  CopyFlatPath(block, stored.path, stored.length, stored.batchCount);
  return kClipPathChanged;
}

INT UpdateFromPath(DeviceRecord* pdev, PATHOBJ* path) {
  ClipCache& cache = pdev->clipCache;
  DWORD length = 0;
  DWORD batches = 0;
  if (!MeasurePath(path, &length, &batches)) {
    // The new path will still be written, so a copy of the earlier one would give a false match
    // later.
    FreeCachedPath(pdev);
    return kClipPathNotKept;
  }
  if (cache.state == PATH_CLIP_PATH && cache.path != nullptr && cache.pathLength == length &&
      cache.pathBatches == batches) {
    // With equal sizes only the contents can decide, so the path is flattened beside the cached
    // copy. If they differ, the result is copied into the existing block, which already has the
    // right length.
    auto* probe = static_cast<FlatPath*>(GlobalAlloc(GPTR, length));
    if (probe == nullptr) {
      FreeCachedPath(pdev);
      return kClipPathNotKept;
    }
    // This answer stands when flattening fails; the cached copy is then untouched and still
    // describes the clip in force.
    INT answer = kClipPathError;
    if (FlattenPath(path, probe, length, batches)) {
      if (SameFlatPath(cache.path, probe, length, batches)) {
        answer = kClipPathUnchanged;
      } else {
        CopyFlatPath(cache.path, probe, length, batches);
        answer = kClipPathChanged;
      }
    }
    GlobalFree(probe);
    return answer;
  }
  FlatPath* block = ReplaceCachedPath(pdev, length, batches);
  if (block == nullptr) return kClipPathNotKept;
  if (!FlattenPath(path, block, length, batches)) {
    // The block may be only partly filled, and must not be compared with a later path.
    FreeCachedPath(pdev);
    return kClipPathError;
  }
  return kClipPathChanged;
}

// Puts the page clip back when another is in force. 1, or 0 on a failed write.
INT RestorePageClip(DeviceRecord* pdev) {
  ClipCache& cache = pdev->clipCache;
  if (cache.state != PATH_CLIP_PAGE) {
    // The XL_ calls used here answer 0 on success. The state changes only after the write, so a
    // failure leaves the cache describing the earlier clip.
    if (XL_SetClipToPagePending(pdev) != 0) return 0;
    cache.state = PATH_CLIP_PAGE;
  }
  return 1;
}

// Shared edges count as inside, so a rectangle is inside itself.
bool RectInside(const RECTL& inner, const RECTL& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

INT SetRectangleClip(DeviceRecord* pdev, const RECTL& wanted, const RECTL* bounds) {
  ClipCache& cache = pdev->clipCache;
  // A drawing that lies wholly within the wanted rectangle cannot be cut by it, so the page clip
  // serves. Bounds of 10..20 in a clip of 0..100 write no rectangle, and successive drawings of
  // this kind write nothing at all.
  if (bounds != nullptr && RectInside(*bounds, wanted)) return RestorePageClip(pdev);
  if (cache.state == PATH_CLIP_RECTANGLE && std::memcmp(&wanted, &cache.rectangle, sizeof wanted) == 0) return 1;
  RECTL normal;
  PATH_NormalizeRect(&normal, wanted.left, wanted.top, wanted.right, wanted.bottom);
  // Each rectangle is written with either the page or an enclosing rectangle in force. Going from
  // 0..100 to 10..50 takes one write, while going to 50..150 puts the page clip back first.
  const bool narrows = cache.state == PATH_CLIP_RECTANGLE && RectInside(normal, cache.rectangle);
  if (!narrows && RestorePageClip(pdev) == 0) return 0;
  if (XL_SetClipRectangle(pdev, 0, normal.left, normal.top, normal.right, normal.bottom) != 0) return 0;
  cache.state = PATH_CLIP_RECTANGLE;
  cache.rectangle = normal;
  return 1;
}

// Writes the clip path from the cache or its source and replaces the clip.
INT WriteClipPath(DeviceRecord* pdev, INT update, PATHOBJ* path, const StoredClipPath* stored) {
  ClipCache& cache = pdev->clipCache;
  // The path is written under the page clip, not under an earlier rectangle or path. If a later
  // step fails, the state is left at PATH_CLIP_PAGE.
  if (RestorePageClip(pdev) == 0) return 0;
  INT written;
  // Only kClipPathChanged guarantees a filled cache. For kClipPathNotKept the stored copy is used,
  // or else the engine's path is enumerated once more.
  if (update == kClipPathChanged) {
    written = PATH_WritePath(pdev, nullptr, cache.path, cache.pathBatches);
  } else if (stored != nullptr) {
    written = PATH_WritePath(pdev, nullptr, stored->path, stored->batchCount);
  } else {
    written = PATH_WritePath(pdev, path, nullptr, 0);
  }
  // The two conventions are opposite: PATH_WritePath answers 0 on failure, the XL_ calls on
  // success.
  if (written == 0 || XL_SetClipMode(pdev, 1) != 0) return 0;
  if (XL_SetClipReplace(pdev, 0) != 0) return 0;
  cache.state = PATH_CLIP_PATH;
  return 1;
}

INT SetPathClip(DeviceRecord* pdev, CLIPOBJ* clip, const StoredClipPath* stored) {
  PATHOBJ* path = nullptr;
  INT update;
  if (stored != nullptr) {
    // A stored copy takes precedence, and the clip object is then not asked for its path.
    update = StoredPathIsWhole(*stored) ? UpdateFromStored(pdev, *stored) : kClipPathError;
  } else {
    path = CLIPOBJ_ppoGetPath(clip);
    update = path != nullptr ? UpdateFromPath(pdev, path) : kClipPathError;
  }
  INT answer = 0;
  if (update == kClipPathUnchanged) {
    answer = 1;
  } else if (update != kClipPathError) {
    answer = WriteClipPath(pdev, update, path, stored);
    // The copy now describes a clip the printer may not hold: forget it, so
    // the next request writes the clip again.
    if (answer == 0) FreeCachedPath(pdev);
  }
  // Deleted only here, because WriteClipPath may still enumerate it. With a stored copy it is null
  // and there is nothing to delete.
  if (path != nullptr) EngDeletePath(path);
  return answer;
}

}  // namespace

void PATH_ResetClipCache(DeviceRecord* pdev) {
  if (pdev == nullptr) return;
  FreeCachedPath(pdev);
  // This state makes the next PATH_SetClip write the page clip even if the page is what it wants.
  // The old path is freed through the cache, so its pointer must be null or valid on entry.
  pdev->clipCache.state = PATH_CLIP_PAGE_STARTED;
  pdev->clipCache.rectangle = RECTL{0, 0, 0, 0};
}

INT PATH_SetClip(DeviceRecord* pdev, CLIPOBJ* clip, const RECTL* bounds, const StoredClipPath* stored) {
  if (pdev == nullptr) return 0;
  ClipCache& cache = pdev->clipCache;
  // Settled before the clip is looked at, so the functions below meet only the page, rectangle and
  // path states.
  if (cache.state == PATH_CLIP_PAGE_STARTED) {
    if (XL_SetClipToPagePending(pdev) != 0) return 0;
    cache.state = PATH_CLIP_PAGE;
  }
  if (clip == nullptr || clip->iDComplexity == DC_TRIVIAL) return RestorePageClip(pdev);
  // The bounds matter only for a rectangle and the stored path only for a complex clip.
  switch (clip->iDComplexity) {
    case DC_RECT: return SetRectangleClip(pdev, clip->rclBounds, bounds);
    case DC_COMPLEX: return SetPathClip(pdev, clip, stored);
    default: return 0;
  }
}

INT PATH_ApplyClip(DeviceRecord* pdev, CLIPOBJ* clip, const RECTL* bounds) {
  return PATH_SetClip(pdev, clip, bounds, nullptr);
}

INT PATH_SnapshotClipPath(PATHOBJ* path, FlatPath** block, DWORD* length, DWORD* batches) {
  // Shares its answer with a lack of memory; the last error set here marks the bad argument.
  if (path == nullptr || block == nullptr || length == nullptr || batches == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return PATH_SNAPSHOT_NO_MEMORY;
  }
  DWORD needed = 0;
  DWORD count = 0;
  if (!MeasurePath(path, &needed, &count)) return PATH_SNAPSHOT_NO_MEMORY;
  // Taken from global memory, not the record's heap, so the block is independent of the clip cache
  // and the caller must release it with GlobalFree.
  auto* copy = static_cast<FlatPath*>(GlobalAlloc(GPTR, needed));
  if (copy == nullptr) return PATH_SNAPSHOT_NO_MEMORY;
  // A path that no longer matches its measurement is reported like missing memory. The outputs are
  // assigned only after this succeeds, so a failed call leaves them as they were.
  if (!FlattenPath(path, copy, needed, count)) {
    GlobalFree(copy);
    return PATH_SNAPSHOT_NO_MEMORY;
  }
  *block = copy;
  *length = needed;
  *batches = count;
  return PATH_SNAPSHOT_DONE;
}
