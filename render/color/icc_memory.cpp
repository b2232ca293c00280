// Memory of the converter: zero-filled movable global memory kept locked for
// as long as it is used, and the release of a conversion's grid.
#include <windows.h>

#include "color/icc_internal.h"

void* ICC_AllocLocked(DWORD size) {
  HGLOBAL handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
  if (handle == nullptr) {
    return nullptr;
  }
  void* block = GlobalLock(handle);
  if (block == nullptr) {
    GlobalFree(handle);
  }
  return block;
}

void ICC_FreeLocked(void* block) {
  if (block == nullptr) {
    return;
  }
  HGLOBAL handle = GlobalHandle(block);
  if (handle != nullptr) {
    GlobalUnlock(handle);
    GlobalFree(handle);
  }
}

int ICC_ReleaseConversion(ColorConversion* conversion) {
  if (conversion == nullptr) {
    return ICC_ERR_NULL;
  }
  ICC_FreeLocked(conversion->grid);
  conversion->grid = nullptr;
  conversion->mode = ICC_MODE_NONE;
  conversion->whitePreserving = 0;
  return ICC_OK;
}
