// Locked movable global memory for the bridges' records and buffers.
#include "global_block.h"

LPVOID GBLK_Alloc(SIZE_T bytes) {
  HGLOBAL handle = GlobalAlloc(GHND, bytes);
  if (handle == nullptr) return nullptr;
  LPVOID block = GlobalLock(handle);
  if (block == nullptr) GlobalFree(handle);
  return block;
}

void GBLK_Free(LPVOID block) {
  if (block == nullptr) return;
  HGLOBAL handle = GlobalHandle(block);
  if (handle == nullptr) return;
  GlobalUnlock(handle);
  GlobalFree(handle);
}
