// The job's queue of deferred images: each entry keeps an image's clip, its
// description and its pixel memory until the queue is flushed. The head also
// keeps the record of the image-enhancement run the colour code tracks.
#pragma once

#include <windows.h>
#include <winddi.h>

#include <cstddef>

#include "raster/image_description.h"

struct DeviceRecord;
struct FlatPath;

// A complex clip's path kept with a queued image: a zero-filled global block
// the queue owns.
struct StoredClipPath {
  FlatPath* path;
  DWORD length;      // bytes
  DWORD batchCount;
};

// The run of blits the enhancement library treats as one image; read and
// written whole by the colour code.
struct EnhancementRunRecord {
  WORD sourceKind;
  WORD bitsPerPixel;
  DWORD width;
  DWORD height;
  DWORD firstWidth;
  DWORD firstHeight;
};
static_assert(sizeof(EnhancementRunRecord) == 20);
static_assert(offsetof(EnhancementRunRecord, bitsPerPixel) == 2);
static_assert(offsetof(EnhancementRunRecord, width) == 4);
static_assert(offsetof(EnhancementRunRecord, firstHeight) == 16);

// The engine's clip object fields a queued image keeps.
struct ClipObjectCopy {
  ULONG identity;  // iUniq
  RECTL bounds;    // rclBounds
  BYTE complexity;  // iDComplexity
  BYTE figureComplexity;  // iFComplexity
  BYTE mode;        // iMode
  BYTE options;     // fjOptions
};

// The clip an image had when it was queued.
struct ImageClipSnapshot {
  RECTL destination;
  ClipObjectCopy clip;
  StoredClipPath path;  // for a complex clip
};

struct ImageQueueEntry {
  ImageQueueEntry* next;
  ImageClipSnapshot clip;
  ImageDescription image;
  HGLOBAL pixelMemory;  // movable global memory
  BYTE* pixels;         // while locked
  ImageQueueEntry* previous;
};

struct ImageQueue {
  EnhancementRunRecord run;
  DWORD count;
  ImageQueueEntry* first;
  ImageQueueEntry* last;
};

// A zero-filled queue in *queue (written). 0, or -2 without memory (-1 for a
// null out pointer).
INT RAS_CreateImageQueue(ImageQueue** queue);
// Drops every entry, frees the queue and clears *holder.
void RAS_DestroyImageQueue(ImageQueue** holder);

// A new zero-filled entry linked at the end, or null.
ImageQueueEntry* RAS_AppendImageEntry(ImageQueue* queue);
// Unlinks the first or the last entry and frees it, its pixel memory and its
// stored clip path as the flags say. 0; -1 for any other entry of a queue
// that is not empty, or a missing argument.
INT RAS_RemoveImageEntry(ImageQueue* queue, ImageQueueEntry* entry, BOOL freePixels, BOOL freeClipPath);
// The first (first = 1) or last entry in *entry. 0; 1 for an empty queue; -1
// for a missing argument.
INT RAS_PeekImageEntry(ImageQueue* queue, INT first, ImageQueueEntry** entry);
// The entry after `entry` in *next. 0; 1 at the end; -1 for a missing argument.
INT RAS_NextImageEntry(ImageQueue* queue, ImageQueueEntry* entry, ImageQueueEntry** next);

// Copies of the clip snapshot and the description out of or into an entry.
INT RAS_GetEntryClip(const ImageQueueEntry* entry, ImageClipSnapshot* clip);
INT RAS_SetEntryClip(ImageQueueEntry* entry, const ImageClipSnapshot* clip);
INT RAS_GetEntryImage(const ImageQueueEntry* entry, ImageDescription* image);
INT RAS_SetEntryImage(ImageQueueEntry* entry, const ImageDescription* image);

// Locks the entry's pixel memory unless it is locked already. 0 with the
// pointer and handle; -1 when there is none or the lock fails.
INT RAS_LockEntryPixels(ImageQueueEntry* entry, BYTE** pixels, HGLOBAL* handle);
// Unlocks the caller's locked memory and makes it the entry's. 0, or -1 when
// the entry already holds other memory.
INT RAS_AttachEntryPixels(ImageQueueEntry* entry, BYTE* pixels, HGLOBAL handle);

// Removes every entry from the front, freeing pixels and clip paths. 0 once
// empty, -1 for a null queue.
INT RAS_DropImageQueue(ImageQueue* queue);

// Takes the clip an image is drawn with: the destination rectangle (read)
// and the clip object's fields, and for a complex clip a flat copy of its
// path that the snapshot then owns. 0; -1 for no clip, an unknown
// complexity or a path that could not be kept.
INT RAS_SnapshotClip(const RECTL* destination, CLIPOBJ* clip, ImageClipSnapshot* snapshot);

// Queues an image with its clip (no clip counts as the page's) and
// description (read); on success the queue owns the locked pixel memory
// *pixels / *handle (read, then cleared). 0 queued, -2 no memory for an
// entry, -1 any other failure (the caller keeps its pixels).
INT RAS_QueueImage(ImageQueue* queue, CLIPOBJ* clip, const RECTL* destination, const ImageDescription* image,
                   BYTE** pixels, HGLOBAL* handle);

// Converts every queued image of the record's queue for the enhancement run
// (`keepEnhancement` 0 ends the run first) and writes them in order, each
// with its own clip. 0 when all went out (also for an empty queue); -1
// otherwise, and the queue is then emptied unwritten.
INT RAS_FlushImageQueue(DeviceRecord* pdev, INT keepEnhancement);

// Writes the queued images from the first, removing each once written. 1
// when the queue was written to its end, 0 on a failure.
INT RAS_WriteQueuedImages(DeviceRecord* pdev);
