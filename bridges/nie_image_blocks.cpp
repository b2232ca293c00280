// kestnie: the image blocks of a context. Each block keeps two whole copies of
// caller data and a pixel buffer that is filled in pieces at a write cursor
// and read back in pieces by position.
#include <cstring>

#include "global_block.h"
#include "kestnie.h"
#include "nie_context.h"

namespace {

// The widest pixel buffer a block can have: positions and lengths are 32-bit.
constexpr ULONGLONG kMaxPixelBytes = 0xFFFFFFFFull;

// A read position as the caller sees it: the flat address of the next byte
// where addresses are 32 bits wide, else its offset from the buffer start (a
// 32-bit result cannot carry a wider address). Either way 0 is never inside.
DWORD NIE_PositionOf(const NieImageBlock* block, const BYTE* next) {
  if constexpr (sizeof(void*) == sizeof(DWORD)) {
    return static_cast<DWORD>(reinterpret_cast<ULONG_PTR>(next));
  } else {
    return static_cast<DWORD>(next - block->pixels);
  }
}

// The byte a position names, or null unless it lies inside this block's
// buffer after its start (start < position <= end).
const BYTE* NIE_PixelAt(const NieImageBlock* block, DWORD position) {
  ULONG_PTR offset = position;
  if constexpr (sizeof(void*) == sizeof(DWORD)) {
    const ULONG_PTR start = reinterpret_cast<ULONG_PTR>(block->pixels);
    if (position <= start) return nullptr;
    offset = position - start;
  }
  if (offset == 0 || offset > block->pixelSize) return nullptr;
  return block->pixels + offset;
}

NieStoredCopy* NIE_CopyOfType(NieImageBlock* block, SHORT type) {
  if (type == NIE_DATA_COPY1) return &block->copies[0];
  if (type == NIE_DATA_COPY2) return &block->copies[1];
  return nullptr;
}

SHORT NIE_StoreCopy(NieStoredCopy* copy, LPCVOID source, DWORD length) {
  if (copy->data != nullptr || length == 0) return NIE_ERROR;
  copy->data = static_cast<LPBYTE>(GBLK_Alloc(length));
  if (copy->data == nullptr) return NIE_ERROR;
  std::memcpy(copy->data, source, length);
  copy->length = length;
  return 0;
}

SHORT NIE_AppendPixels(NieImageBlock* block, LPCVOID source, DWORD length) {
  if (block->pixels == nullptr) return NIE_ERROR;
  const DWORD room = static_cast<DWORD>(block->pixels + block->pixelSize - block->cursor);
  if (length > room) return NIE_ERROR;
  std::memcpy(block->cursor, source, length);
  block->cursor += length;
  return 0;
}

// Copies the pixels from a position on; the result is the position after
// them, 0 once a read started inside the buffer reaches its end.
LONG NIE_ReadPixels(const NieImageBlock* block, LPVOID destination, DWORD size, LPDWORD copied,
                    DWORD position) {
  const BYTE* end = block->pixels + block->pixelSize;
  const BYTE* from = block->pixels;
  if (position != 0) {
    from = NIE_PixelAt(block, position);
    if (from == nullptr) {
      *copied = 0;
      return NIE_ERROR;
    }
  }
  const DWORD left = static_cast<DWORD>(end - from);
  const DWORD count = size < left ? size : left;
  std::memcpy(destination, from, count);
  *copied = count;
  const BYTE* next = from + count;
  // A first read of the whole buffer still answers where it stopped; the
  // read after it copies nothing and answers 0.
  if (position != 0 && next == end) return 0;
  return static_cast<LONG>(NIE_PositionOf(block, next));
}

void NIE_FreeBlock(NieImageBlock* block) {
  GBLK_Free(block->copies[0].data);
  GBLK_Free(block->copies[1].data);
  GBLK_Free(block->pixels);
  GBLK_Free(block);
}

}  // namespace

extern "C" {

NieImageBlock* WINAPI NIE_CreateImgBlock32(NieContext* context, WORD width, WORD height) {
  if (context == nullptr) return nullptr;
  const ULONGLONG bytes = static_cast<ULONGLONG>(width) * height * 3;
  if (bytes == 0 || bytes > kMaxPixelBytes) return nullptr;
  NieImageBlock* block = static_cast<NieImageBlock*>(GBLK_Alloc(sizeof(NieImageBlock)));
  if (block == nullptr) return nullptr;
  block->pixels = static_cast<LPBYTE>(GBLK_Alloc(static_cast<SIZE_T>(bytes)));
  if (block->pixels == nullptr) {
    GBLK_Free(block);
    return nullptr;
  }
  block->pixelSize = static_cast<DWORD>(bytes);
  block->cursor = block->pixels;
  NieImageBlock** link = &context->head;
  while (*link != nullptr) link = &(*link)->next;
  *link = block;
  return block;
}

NieImageBlock* WINAPI NIE_GetHeadImgBlock32(NieContext* context) {
  return context == nullptr ? nullptr : context->head;
}

NieImageBlock* WINAPI NIE_GetNextImgBlock32(NieImageBlock* block) {
  return block == nullptr ? nullptr : block->next;
}

SHORT WINAPI NIE_StoreData32(NieImageBlock* block, SHORT type, LPCVOID source, DWORD length) {
  if (block == nullptr || source == nullptr) return NIE_ERROR;
  if (type == NIE_DATA_PIXELS) return NIE_AppendPixels(block, source, length);
  NieStoredCopy* copy = NIE_CopyOfType(block, type);
  return copy == nullptr ? NIE_ERROR : NIE_StoreCopy(copy, source, length);
}

LONG WINAPI NIE_GetStoredData32(NieImageBlock* block, SHORT type, LPVOID destination, DWORD size,
                                LPDWORD copied, DWORD position) {
  if (block == nullptr || destination == nullptr || copied == nullptr) return NIE_ERROR;
  if (type == NIE_DATA_PIXELS) {
    if (block->pixels == nullptr || block->pixelSize == 0) return NIE_ERROR;
    return NIE_ReadPixels(block, destination, size, copied, position);
  }
  const NieStoredCopy* copy = NIE_CopyOfType(block, type);
  if (copy == nullptr || copy->data == nullptr) return NIE_ERROR;
  const DWORD count = size < copy->length ? size : copy->length;
  std::memcpy(destination, copy->data, count);
  *copied = count;
  return 0;
}

SHORT WINAPI NIE_ClearStoredData32(NieContext* context) {
  if (context == nullptr) return NIE_ERROR;
  NieImageBlock* block = context->head;
  while (block != nullptr) {
    NieImageBlock* next = block->next;
    NIE_FreeBlock(block);
    block = next;
  }
  context->head = nullptr;
  return 0;
}

}  // extern "C"
