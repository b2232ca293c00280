// The document's image file and pending-image queue.
#include "output/image_temp_file.h"

#include "raster/image_queue.h"

// Makes and frees the image file object and its pending-image queue as a pair, so a failed
// allocation of either leaves the caller with neither.
DWORD OUT_ImageCompressionOf(INT compressionMode) {
  if (compressionMode == 0) return OUT_COMPRESS_NONE;
  if (compressionMode == 2) return OUT_COMPRESS_JPEG;
  return OUT_COMPRESS_ROWS;
}

INT OUT_CreateImageTempFile(TempPrintFile** file, ImageQueue** queue, INT compressionMode, HMODULE module) {
  // On -1 the output that was passed keeps its old value; only the later returns set both.
  if (file == nullptr || queue == nullptr) return -1;
  *file = static_cast<TempPrintFile*>(GlobalAlloc(GPTR, sizeof(TempPrintFile)));
  *queue = nullptr;
  if (*file == nullptr) return -2;
  (*file)->compressionMode = OUT_ImageCompressionOf(compressionMode);
  OUT_ResetTempFile(*file, 0, module);
  if (RAS_CreateImageQueue(queue) != 0) {
    GlobalFree(*file);
    *file = nullptr;
    *queue = nullptr;
    return -2;
  }
  return 0;
}

INT OUT_DestroyImageTempFile(TempPrintFile** file, ImageQueue** queue) {
  INT result = 0;
  if (file != nullptr && *file != nullptr) {
    // Deleting needs the object, so it comes before GlobalFree; a failure is only remembered, and
    // the queue is still destroyed.
    if (OUT_IsTempFileUsable(*file) == 1 && OUT_DeleteTempFile(*file) != 0) result = -1;
    GlobalFree(*file);
    *file = nullptr;
  }
  if (queue != nullptr) RAS_DestroyImageQueue(queue);
  return result;
}
