// kestrcv: the handle's life, the target size proposal, the weight tables and
// the line-by-line feed that hands back each reduced line when it is ready.
#include <cstring>

#include "global_block.h"
#include "kestrcv.h"
#include "reso_state.h"

namespace {

// Frees every line buffer and forgets the image in progress, so that the next
// line starts a new image with buffers sized by it.
void RESO_ReleaseLines(ResoConvState* state) {
  for (int k = 0; k < RESO_MAX_LINES; ++k) {
    GBLK_Free(state->lines[k]);
    GBLK_Free(state->reduced[k]);
    state->lines[k] = nullptr;
    state->reduced[k] = nullptr;
  }
  GBLK_Free(state->output);
  state->output = nullptr;
  state->bufferedLines = 0;
  state->outputRow = 0;
  state->rowsReceived = 0;
  state->lineBytes = 0;
  state->bitsPerPixel = 0;
  state->readyBytes = 0;
}

void RESO_ReleaseTables(ResoConvState* state) {
  GBLK_Free(state->horizontal);
  GBLK_Free(state->vertical);
  state->horizontal = nullptr;
  state->vertical = nullptr;
}

// One axis of ResoConv_GetNewSize32: the caller's size B at the target
// resolution, but never reduced by more than the tables allow, nor enlarged.
WORD RESO_ProposeSize(WORD sizeA, WORD sizeB, WORD sourceDpi, WORD targetDpi) {
  DWORD size = static_cast<DWORD>(sizeB) * targetDpi / sourceDpi;
  if (size == 0) size = 1;
  if (sizeA / size > RESO_MAX_RATIO) size = sizeA / RESO_MAX_RATIO + 1;
  if (size > sizeB) size = sizeB;
  return static_cast<WORD>(size);
}

// Whether a line may join the image: it must cover the source width at its
// depth, fit the buffers the first line sized, keep the first line's depth,
// and lie within the source height. Depths other than 8 and 24 bits are
// passed through only when nothing is reduced.
bool RESO_LineFits(const ResoConvState* state, WORD lineSize, WORD bitsPerPixel) {
  if (state->rowsReceived >= state->sourceHeight) return false;
  const bool reduces = state->sourceWidth > state->targetWidth || state->sourceHeight > state->targetHeight;
  if (reduces && bitsPerPixel != 8 && bitsPerPixel != 24) return false;
  const DWORD bytesPerPixel = bitsPerPixel / 8;
  if (bytesPerPixel == 0) return false;
  if (lineSize < bytesPerPixel * state->sourceWidth) return false;
  if (state->lineBytes != 0 && (lineSize > state->lineBytes || bitsPerPixel != state->bitsPerPixel))
    return false;
  return true;
}

// Makes sure buffers [0, count) of a set exist with the given size.
bool RESO_EnsureBuffers(LPBYTE* buffers, int count, DWORD bytes) {
  for (int k = 0; k < count; ++k) {
    if (buffers[k] == nullptr) buffers[k] = static_cast<LPBYTE>(GBLK_Alloc(bytes));
    if (buffers[k] == nullptr) return false;
  }
  return true;
}

// Builds the output row the buffered lines complete; answers its size, or -1
// when its buffers cannot be had.
LONG RESO_CompleteRow(ResoConvState* state) {
  const WORD bytesPerPixel = static_cast<WORD>(state->bitsPerPixel / 8);
  const DWORD outputBytes = static_cast<DWORD>(bytesPerPixel) * state->targetWidth;
  const int count = state->bufferedLines;
  if (!RESO_EnsureBuffers(state->reduced, count, outputBytes) ||
      !RESO_EnsureBuffers(&state->output, 1, outputBytes)) {
    return -1;
  }
  for (int k = 0; k < count; ++k) {
    if (state->sourceWidth > state->targetWidth) {
      RESO_ReduceLine(state->horizontal, state->targetWidth, bytesPerPixel, state->lines[k],
                      state->reduced[k]);
    } else {
      std::memcpy(state->reduced[k], state->lines[k], outputBytes);
    }
  }
  const ResoWeight& entry = state->vertical[state->outputRow];
  if (state->sourceHeight > state->targetHeight) {
    // The tables tie each output row to exactly the rows buffered for it.
    if (entry.last - entry.first + 1 != count) return -1;
    RESO_ReduceRows(entry, state->reduced, outputBytes, state->output);
    if (entry.lastWeight != RESO_FULL_WEIGHT) {
      // The next output row starts inside the last source row: keep it.
      std::memcpy(state->lines[0], state->lines[count - 1], state->lineBytes);
      state->bufferedLines = 1;
    } else {
      state->bufferedLines = 0;
    }
  } else {
    std::memcpy(state->output, state->reduced[0], outputBytes);
    state->bufferedLines = 0;
  }
  ++state->outputRow;
  state->readyBytes = static_cast<WORD>(outputBytes);
  return static_cast<LONG>(outputBytes);
}

}  // namespace

extern "C" {

ResoConvState* WINAPI ResoConv_GetHandle32(void) {
  return static_cast<ResoConvState*>(GBLK_Alloc(sizeof(ResoConvState)));
}

void WINAPI ResoConv_FreeHandle32(ResoConvState* state) {
  if (state == nullptr) return;
  RESO_ReleaseLines(state);
  RESO_ReleaseTables(state);
  GBLK_Free(state);
}

SHORT WINAPI ResoConv_Init32(ResoConvState* state, WORD mode, WORD sourceDpiX, WORD sourceDpiY,
                             WORD targetDpi) {
  if (state == nullptr || mode != RESO_MODE_AREA_MEAN) return 0;
  if (sourceDpiX == 0 || sourceDpiY == 0 || targetDpi == 0) return 0;
  state->sourceDpiX = sourceDpiX;
  state->sourceDpiY = sourceDpiY;
  state->targetDpi = targetDpi;
  state->mode = RESO_MODE_AREA_MEAN;
  return 1;
}

SHORT WINAPI ResoConv_GetNewSize32(ResoConvState* state, WORD widthA, WORD heightA, WORD widthB, WORD heightB,
                                   LPWORD newWidth, LPWORD newHeight) {
  if (state == nullptr || newWidth == nullptr || newHeight == nullptr) return 0;
  if (widthA == 0 || heightA == 0 || widthB == 0 || heightB == 0) return 0;
  if (state->mode != RESO_MODE_AREA_MEAN) return 0;
  *newWidth = RESO_ProposeSize(widthA, widthB, state->sourceDpiX, state->targetDpi);
  *newHeight = RESO_ProposeSize(heightA, heightB, state->sourceDpiY, state->targetDpi);
  return 1;
}

SHORT WINAPI ResoConv_CreateConvParam32(ResoConvState* state, WORD sourceWidth, WORD sourceHeight,
                                        WORD targetWidth, WORD targetHeight) {
  if (state == nullptr) return 0;
  if (sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 || targetHeight == 0) return 0;
  if (sourceWidth < targetWidth || sourceHeight < targetHeight) return 0;
  if (sourceWidth / targetWidth > RESO_MAX_RATIO || sourceHeight / targetHeight > RESO_MAX_RATIO) return 0;
  state->sourceWidth = sourceWidth;
  state->sourceHeight = sourceHeight;
  state->targetWidth = targetWidth;
  state->targetHeight = targetHeight;
  if (state->mode != RESO_MODE_AREA_MEAN) return 0;
  // New tables start a new image: buffers sized for the last one may be too
  // small for this one.
  RESO_ReleaseLines(state);
  RESO_ReleaseTables(state);
  state->horizontal = static_cast<ResoWeight*>(GBLK_Alloc(sizeof(ResoWeight) * targetWidth));
  state->vertical = static_cast<ResoWeight*>(GBLK_Alloc(sizeof(ResoWeight) * targetHeight));
  if (state->horizontal == nullptr || state->vertical == nullptr) {
    RESO_ReleaseTables(state);
    return 0;
  }
  RESO_BuildWeights(state->horizontal, sourceWidth, targetWidth);
  RESO_BuildWeights(state->vertical, sourceHeight, targetHeight);
  return 1;
}

LONG WINAPI ResoConv_ConvertData32(ResoConvState* state, const BYTE* line, WORD lineSize, WORD /*unused*/,
                                   WORD bitsPerPixel) {
  if (state == nullptr || line == nullptr || state->mode != RESO_MODE_AREA_MEAN) return -1;
  if (state->horizontal == nullptr || state->vertical == nullptr) return -1;
  if (!RESO_LineFits(state, lineSize, bitsPerPixel)) return -1;
  if (state->bufferedLines >= RESO_MAX_LINES) return -1;
  if (state->lineBytes == 0) {
    state->lineBytes = lineSize;
    state->bitsPerPixel = bitsPerPixel;
  }
  LPBYTE* slot = &state->lines[state->bufferedLines];
  if (!RESO_EnsureBuffers(slot, 1, state->lineBytes)) return -1;
  std::memcpy(*slot, line, lineSize);
  ++state->bufferedLines;
  ++state->rowsReceived;
  if (state->rowsReceived - 1 != state->vertical[state->outputRow].last) return 0;
  return RESO_CompleteRow(state);
}

SHORT WINAPI ResoConv_GetLineData32(ResoConvState* state, LPBYTE destination, WORD maxBytes) {
  if (state == nullptr || destination == nullptr || state->readyBytes == 0) return 0;
  const WORD count = maxBytes < state->readyBytes ? maxBytes : state->readyBytes;
  std::memcpy(destination, state->output, count);
  return 1;
}

}  // extern "C"
