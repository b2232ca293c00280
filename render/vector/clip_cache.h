// The clip the PCL XL stream has in force, kept per device record so that a
// page of drawing calls under one clip writes it once; and the flat copies of
// paths the cache and the pending-image queue keep.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>
#include <cstdint>

struct DeviceRecord;
struct StoredClipPath;

// One batch of a flattened path. A FlatPath block is a run of these, one per
// batch in enumeration order, followed by every batch's points (POINTFIX,
// 28.4) in the same block; `points` addresses the batch's first point there.
struct FlatPath {
  DWORD flags;       // PD_*
  DWORD pointCount;
  POINTFIX* points;
};
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(FlatPath) == 16);
static_assert(offsetof(FlatPath, pointCount) == 4);
static_assert(offsetof(FlatPath, points) == 8);
#endif

// Clip states of the cache.
enum : LONG {
  PATH_CLIP_PAGE = 0,
  PATH_CLIP_RECTANGLE = 1,
  PATH_CLIP_PATH = 2,
  PATH_CLIP_PAGE_STARTED = 3,  // the printer's clip is what the graphics-state cache says
};

struct ClipCache {
  LONG state;           // PATH_CLIP_*
  RECTL rectangle;      // normalised; meaningful in PATH_CLIP_RECTANGLE
  FlatPath* path;       // on the record's heap, or null; meaningful in PATH_CLIP_PATH
  DWORD pathLength;     // bytes
  DWORD pathBatches;
};

// Snapshot answers.
enum : INT {
  PATH_SNAPSHOT_NO_MEMORY = 3,
  PATH_SNAPSHOT_DONE = 4,
};

// Forgets the clip at page start: state PATH_CLIP_PAGE_STARTED, no rectangle,
// the cached path freed.
void PATH_ResetClipCache(DeviceRecord* pdev);

// Puts the clip of `clip` (null: the page) in force for a drawing whose
// device-unit `bounds` (null: unknown) are given, unless the cache shows it is
// already; `stored` (null: none) stands in for a complex clip's path. 1, or 0
// when a write failed, the clip's path could not be had or the clip's
// complexity is unknown.
INT PATH_SetClip(DeviceRecord* pdev, CLIPOBJ* clip, const RECTL* bounds, const StoredClipPath* stored);
// PATH_SetClip without a stored path.
INT PATH_ApplyClip(DeviceRecord* pdev, CLIPOBJ* clip, const RECTL* bounds);

// Flattens `path` (read) into a new zero-filled global block: the block, its
// length and batch count written. PATH_SNAPSHOT_DONE, or
// PATH_SNAPSHOT_NO_MEMORY (nothing written) without memory or a path too
// long to keep.
INT PATH_SnapshotClipPath(PATHOBJ* path, FlatPath** block, DWORD* length, DWORD* batches);
