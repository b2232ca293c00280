// The pending-image queue's record and list operations.
#include "raster/image_queue.h"

#include <cstring>

namespace {

// A non-null pixels pointer means the entry holds one lock on its memory, so a single unlock
// before the free balances it. Both fields are cleared, so a second call does nothing.
void FreeEntryPixels(ImageQueueEntry* entry) {
  if (entry->pixelMemory != nullptr) {
    if (entry->pixels != nullptr) {
      GlobalUnlock(entry->pixelMemory);
    }
    GlobalFree(entry->pixelMemory);
  }
  entry->pixelMemory = nullptr;
  entry->pixels = nullptr;
}

// Resets the whole record, so length and batchCount never outlive the block they describe.
void FreeEntryClipPath(ImageQueueEntry* entry) {
  if (entry->clip.path.path != nullptr) {
    GlobalFree(entry->clip.path.path);
  }
  entry->clip.path = StoredClipPath{};
}

}  // namespace

INT RAS_CreateImageQueue(ImageQueue** queue) {
  if (queue == nullptr) {
    return -1;
  }
  *queue = static_cast<ImageQueue*>(GlobalAlloc(GPTR, sizeof(ImageQueue)));
  return *queue != nullptr ? 0 : -2;
}

void RAS_DestroyImageQueue(ImageQueue** holder) {
  if (holder == nullptr || *holder == nullptr) {
    return;
  }
  // Entries are reachable only through the head, so they must go before it is freed.
  RAS_DropImageQueue(*holder);
  GlobalFree(*holder);
  *holder = nullptr;
}

ImageQueueEntry* RAS_AppendImageEntry(ImageQueue* queue) {
  if (queue == nullptr) {
    return nullptr;
  }
  auto* entry = static_cast<ImageQueueEntry*>(GlobalAlloc(GPTR, sizeof(ImageQueueEntry)));
  if (entry == nullptr) {
    return nullptr;
  }
  // The block is zero-filled, so next is already null and ends the list; previous is null too when
  // the queue was empty.
  entry->previous = queue->last;
  if (queue->last != nullptr) {
    queue->last->next = entry;
  } else {
    queue->first = entry;
  }
  queue->last = entry;
  ++queue->count;
  return entry;
}

INT RAS_RemoveImageEntry(ImageQueue* queue, ImageQueueEntry* entry, BOOL freePixels, BOOL freeClipPath) {
  if (queue == nullptr || entry == nullptr) {
    return -1;
  }
  // An empty queue counts as success, and the entry passed in is neither read nor freed.
  if (queue->first == nullptr) {
    return 0;
  }
  if (entry != queue->first && entry != queue->last) {
    return -1;
  }
  // The two end checks are independent because a sole entry is both first and last: its null links
  // then leave both ends null. With entries A and B, removing A makes B first and clears B's
  // previous link.
  if (entry == queue->first) {
    queue->first = entry->next;
  }
  if (entry == queue->last) {
    queue->last = entry->previous;
  }
  if (entry->next != nullptr) {
    entry->next->previous = entry->previous;
  }
  if (entry->previous != nullptr) {
    entry->previous->next = entry->next;
  }
  --queue->count;
  // With freePixels or freeClipPath FALSE the block survives the entry, so the caller must already
  // hold its handle or pointer.
  if (freePixels) {
    FreeEntryPixels(entry);
  }
  if (freeClipPath) {
    FreeEntryClipPath(entry);
  }
  GlobalFree(entry);
  return 0;
}

INT RAS_PeekImageEntry(ImageQueue* queue, INT first, ImageQueueEntry** entry) {
  if (queue == nullptr || entry == nullptr) {
    return -1;
  }
  *entry = first == 1 ? queue->first : queue->last;
  return *entry != nullptr ? 0 : 1;
}

INT RAS_NextImageEntry(ImageQueue* queue, ImageQueueEntry* entry, ImageQueueEntry** next) {
  if (queue == nullptr || entry == nullptr || next == nullptr) {
    return -1;
  }
  *next = entry->next;
  return *next != nullptr ? 0 : 1;
}

// Copies the path pointer, not the path: the copy must not be used after the entry is removed with
// freeClipPath set.
INT RAS_GetEntryClip(const ImageQueueEntry* entry, ImageClipSnapshot* clip) {
  if (entry == nullptr || clip == nullptr) {
    return -1;
  }
  *clip = entry->clip;
  return 0;
}

INT RAS_SetEntryClip(ImageQueueEntry* entry, const ImageClipSnapshot* clip) {
  if (entry == nullptr || clip == nullptr) {
    return -1;
  }
  entry->clip = *clip;
  return 0;
}

INT RAS_GetEntryImage(const ImageQueueEntry* entry, ImageDescription* image) {
  if (entry == nullptr || image == nullptr) {
    return -1;
  }
  std::memcpy(image, &entry->image, sizeof(ImageDescription));
  return 0;
}

INT RAS_SetEntryImage(ImageQueueEntry* entry, const ImageDescription* image) {
  if (entry == nullptr || image == nullptr) {
    return -1;
  }
  std::memcpy(&entry->image, image, sizeof(ImageDescription));
  return 0;
}

INT RAS_LockEntryPixels(ImageQueueEntry* entry, BYTE** pixels, HGLOBAL* handle) {
  if (entry == nullptr || pixels == nullptr || handle == nullptr || entry->pixelMemory == nullptr) {
    return -1;
  }
  // Locks only when no pointer is kept, so repeated calls still leave one lock for the one unlock
  // made on release.
  if (entry->pixels == nullptr) {
    entry->pixels = static_cast<BYTE*>(GlobalLock(entry->pixelMemory));
    if (entry->pixels == nullptr) {
      return -1;
    }
  }
  *pixels = entry->pixels;
  *handle = entry->pixelMemory;
  return 0;
}

INT RAS_AttachEntryPixels(ImageQueueEntry* entry, BYTE* pixels, HGLOBAL handle) {
  // The entry's own handle is accepted again, so passing back what RAS_LockEntryPixels gave ends
  // that lock.
  if (entry == nullptr || (entry->pixelMemory != nullptr && entry->pixelMemory != handle)) {
    return -1;
  }
  if (handle != nullptr && pixels != nullptr) {
    GlobalUnlock(handle);
  }
  entry->pixelMemory = handle;
  entry->pixels = nullptr;
  return 0;
}

INT RAS_DropImageQueue(ImageQueue* queue) {
  if (queue == nullptr) {
    return -1;
  }
  // Removal frees the entry, so first is read afresh each pass; the first entry is always
  // removable, so the loop ends.
  while (queue->first != nullptr) {
    RAS_RemoveImageEntry(queue, queue->first, TRUE, TRUE);
  }
  return 0;
}
