// Area-averaging reduction of 24-bit rows through one scale table per axis.
#include "raster/downscale.h"

#include <cstring>
#include <utility>

#include "dm_client.h"
#include "raster/pixel_fetch.h"

namespace {

// Settings the reduction reads.
constexpr WORD kDownscaleSettingResolutionX = 20;
constexpr WORD kDownscaleSettingResolutionY = 21;
constexpr WORD kDownscaleSettingTarget = 350;
constexpr WORD kDownscaleSettingOn = 1302;

// Weights are fixed-point fractions of a source pixel or row: 256 is a whole one, 128 a half.
constexpr DWORD kWholeWeight = 256;
constexpr DWORD kDownscaleClass = 2;
constexpr BYTE kDownscaleRop = 0xCC;

// Allocates zero-filled and locks once; a block that already has data is kept, so the row buffers
// serve one target row after another. On failure the block stays empty, so FreeBlock can still be
// called on it.
bool LockNewBlock(LockedBlock* block, size_t bytes) {
  if (block->data != nullptr) {
    return true;
  }
  block->handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (block->handle == nullptr) {
    return false;
  }
  block->data = static_cast<BYTE*>(GlobalLock(block->handle));
  if (block->data == nullptr) {
    GlobalFree(block->handle);
    block->handle = nullptr;
    return false;
  }
  return true;
}

// Accepts a block that was never filled, and empties the struct afterwards so that a second call
// does nothing.
void FreeBlock(LockedBlock* block) {
  if (block->handle != nullptr) {
    if (block->data != nullptr) {
      GlobalUnlock(block->handle);
    }
    GlobalFree(block->handle);
  }
  *block = LockedBlock{};
}

// The reduced target extent of one axis.
WORD TargetExtent(WORD source, WORD destination, WORD targetResolution, WORD resolution) {
  // The product is taken in 64 bits because two large WORDs overflow 32. 2400 destination pixels
  // at resolution 600 with a target of 300 give 1200.
  ULONGLONG target = static_cast<ULONGLONG>(destination) * targetResolution / resolution;
  if (target == 0) {
    target = 1;
  }
  // The + 1 keeps the ratio within the limit when the division leaves a remainder. It also cannot
  // push the target past what the last line allows: the result never exceeds the source, so an
  // axis is reduced or kept, not enlarged.
  if (source / target > RAS_DOWNSCALE_MAX_RATIO) {
    target = source / RAS_DOWNSCALE_MAX_RATIO + 1;
  }
  return static_cast<WORD>(target < source ? target : source);
}

// Averages the 3-byte pixels of `row` into `out` through `table`.
void ScaleRow(const BYTE* row, BYTE* out, const ScaleEntry* table, DWORD targetWidth) {
  for (DWORD t = 0; t < targetWidth; ++t) {
    const ScaleEntry& e = table[t];
    // The span runs from e.first to e.last inclusive: the two end pixels count by their own
    // weights, the ones between in full.
    const BYTE* first = row + static_cast<size_t>(e.first) * 3;
    DWORD b = first[0] * static_cast<DWORD>(e.firstWeight);
    DWORD g = first[1] * static_cast<DWORD>(e.firstWeight);
    DWORD r = first[2] * static_cast<DWORD>(e.firstWeight);
    DWORD total = e.firstWeight;
    for (DWORD k = e.first + 1u; k < e.last; ++k) {
      const BYTE* p = row + static_cast<size_t>(k) * 3;
      b += p[0] * kWholeWeight;
      g += p[1] * kWholeWeight;
      r += p[2] * kWholeWeight;
      total += kWholeWeight;
    }
    // A span of a single pixel is already counted by its first weight; adding the last weight too
    // would count it twice.
    if (e.last != e.first) {
      const BYTE* last = row + static_cast<size_t>(e.last) * 3;
      b += last[0] * static_cast<DWORD>(e.lastWeight);
      g += last[1] * static_cast<DWORD>(e.lastWeight);
      r += last[2] * static_cast<DWORD>(e.lastWeight);
      total += e.lastWeight;
    }
    BYTE* o = out + static_cast<size_t>(t) * 3;
    // Adding half the total rounds to the nearest value. The total cannot be 0, since a first
    // weight is at least 1.
    o[0] = static_cast<BYTE>((b + total / 2) / total);
    o[1] = static_cast<BYTE>((g + total / 2) / total);
    o[2] = static_cast<BYTE>((r + total / 2) / total);
  }
}

// Averages the buffered rows column by column with one vertical entry.
void AverageRows(const DownscaleRecord* record, const ScaleEntry& e, BYTE* out, size_t bytes) {
  // Buffered row 0 is source row e.first and row `span` is e.last, so the buffer must hold exactly
  // the rows of this entry.
  const DWORD span = static_cast<DWORD>(e.last - e.first);
  for (size_t i = 0; i < bytes; ++i) {
    DWORD sum = record->scaledRows[0].data[i] * static_cast<DWORD>(e.firstWeight);
    DWORD total = e.firstWeight;
    for (DWORD k = 1; k < span; ++k) {
      sum += record->scaledRows[k].data[i] * kWholeWeight;
      total += kWholeWeight;
    }
    if (span != 0) {
      sum += record->scaledRows[span].data[i] * static_cast<DWORD>(e.lastWeight);
      total += e.lastWeight;
    }
    out[i] = static_cast<BYTE>((sum + total / 2) / total);
  }
}

}  // namespace

// Decides whether a blit is worth reducing and, if so, hands the holder a configured record with
// its target size. On 1 the holder owns the record; on 0 the holder is untouched. The scale tables
// are not built here: RAS_InitDownscale must follow before rows can be fed.
INT RAS_SetUpDownscale(LPVOID settings, LPVOID printerSettings, DownscaleHolder* holder, SURFOBJ* source,
                       const SIZEL* size, const RECTL* destination, DWORD blitClass, BYTE rop3) {
  if (holder == nullptr || source == nullptr || size == nullptr || destination == nullptr ||
      settings == nullptr) {
    return 0;
  }
  const DWORD bits = RAS_BitsOfFormat(source->iBitmapFormat);
  // Only a plain source copy qualifies. RAS_DownscaleFeed takes 24-bit rows alone, so 16- and
  // 32-bit sources have to be converted before they reach it.
  if (blitClass != kDownscaleClass || rop3 != kDownscaleRop || (bits != 16 && bits != 24 && bits != 32)) {
    return 0;
  }
  // Sizes travel as WORDs from here on; a larger one would be cut off by the casts below.
  if (size->cx <= 0 || size->cy <= 0 || size->cx > 0xFFFF || size->cy > 0xFFFF) {
    return 0;
  }
  const BYTE on = static_cast<BYTE>(DMAC_GetEffectiveInt(settings, printerSettings, kDownscaleSettingOn));
  const WORD target = static_cast<WORD>(DMAC_GetEffectiveInt(settings, printerSettings, kDownscaleSettingTarget));
  if (on == 0 || target == 0) {
    return 0;
  }
  DownscaleRecord* record = RAS_CreateDownscale();
  if (record == nullptr) {
    return 0;
  }
  const WORD xResolution = static_cast<WORD>(DMAC_GetEffectiveInt(settings, printerSettings, kDownscaleSettingResolutionX));
  const WORD yResolution = static_cast<WORD>(DMAC_GetEffectiveInt(settings, printerSettings, kDownscaleSettingResolutionY));
  const WORD sourceWidth = static_cast<WORD>(size->cx);
  const WORD sourceHeight = static_cast<WORD>(size->cy);
  WORD targetWidth = 0;
  WORD targetHeight = 0;
  // A flipped destination's negative extent reads as a large one: that axis
  // keeps its size.
  if (RAS_ConfigureDownscale(record, 1, xResolution, yResolution, target) == 1 &&
      RAS_ComputeDownscaleSize(record, sourceWidth, sourceHeight,
                               static_cast<WORD>(destination->right - destination->left),
                               static_cast<WORD>(destination->bottom - destination->top), &targetWidth,
                               &targetHeight) == 1 &&
      (targetWidth < sourceWidth || targetHeight < sourceHeight)) {
    holder->record = record;
    holder->targetWidth = targetWidth;
    holder->targetHeight = targetHeight;
    return 1;
  }
  RAS_FreeDownscale(record);
  return 0;
}

// The record lives in its own movable block, which stays locked until RAS_FreeDownscale. Zero
// filling matters: null tables and empty blocks mean "not yet allocated" to the other functions.
DownscaleRecord* RAS_CreateDownscale() {
  HGLOBAL self = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DownscaleRecord));
  if (self == nullptr) {
    return nullptr;
  }
  auto* record = static_cast<DownscaleRecord*>(GlobalLock(self));
  if (record == nullptr) {
    GlobalFree(self);
    return nullptr;
  }
  record->self = self;
  return record;
}

// Must succeed before RAS_ComputeDownscaleSize, which checks the mode stored here. Zero
// resolutions are refused because TargetExtent divides by them; a refusal leaves the record
// unchanged.
INT RAS_ConfigureDownscale(DownscaleRecord* record, WORD mode, WORD xResolution, WORD yResolution,
                           WORD targetResolution) {
  if (record == nullptr || mode != 1 || xResolution == 0 || yResolution == 0 || targetResolution == 0) {
    return 0;
  }
  record->mode = mode;
  record->xResolution = xResolution;
  record->yResolution = yResolution;
  record->targetResolution = targetResolution;
  return 1;
}

INT RAS_ComputeDownscaleSize(const DownscaleRecord* record, WORD sourceWidth, WORD sourceHeight,
                             WORD destWidth, WORD destHeight, WORD* targetWidth, WORD* targetHeight) {
  if (record == nullptr || record->mode != 1 || targetWidth == nullptr || targetHeight == nullptr ||
      sourceWidth == 0 || sourceHeight == 0 || destWidth == 0 || destHeight == 0) {
    return 0;
  }
  *targetWidth = TargetExtent(sourceWidth, destWidth, record->targetResolution, record->xResolution);
  *targetHeight = TargetExtent(sourceHeight, destHeight, record->targetResolution, record->yResolution);
  return 1;
}

// Splits `source` pixels or rows evenly over `target` entries, dividing a shared one between its
// neighbours. For 5 into 2, entry 0 takes 0 and 1 whole and half of 2 (weight 128); entry 1 takes
// the other half of 2, then 3 and 4 whole. Null for a bad size or failed allocation.
ScaleEntry* RAS_BuildScaleTable(DWORD source, DWORD target) {
  if (source == 0 || target == 0 || target > source || source > 0xFFFF) {
    return nullptr;
  }
  // Fixed memory, so the pointer is itself the handle and GlobalFree takes it directly.
  auto* table = static_cast<ScaleEntry*>(GlobalAlloc(GMEM_FIXED, sizeof(ScaleEntry) * target));
  if (table == nullptr) {
    return nullptr;
  }
  // Products of an index and the source count pass 32 bits near 65,535 each.
  for (DWORD i = 0; i < target; ++i) {
    const ULONGLONG at = static_cast<ULONGLONG>(i) * source;
    table[i].first = static_cast<WORD>(at / target);
    table[i].firstWeight = static_cast<WORD>(kWholeWeight - (at % target) * kWholeWeight / target);
  }
  for (DWORD i = 0; i + 1 < target; ++i) {
    const ScaleEntry& next = table[i + 1];
    // A next entry that starts with a whole pixel shares nothing, so this one ends just before it:
    // 4 into 2 gives 0 to 1 and 2 to 3. Otherwise both use the same pixel, and their two weights
    // add up to 256.
    if (next.firstWeight == kWholeWeight) {
      table[i].last = static_cast<WORD>(next.first - 1);
      table[i].lastWeight = static_cast<WORD>(kWholeWeight);
    } else {
      table[i].last = next.first;
      table[i].lastWeight = static_cast<WORD>(kWholeWeight - next.firstWeight);
    }
  }
  // The last entry has no successor to derive its end from; it closes on the final source pixel,
  // taken whole.
  table[target - 1].last = static_cast<WORD>(source - 1);
  table[target - 1].lastWeight = static_cast<WORD>(kWholeWeight);
  return table;
}

INT RAS_InitDownscale(DownscaleRecord* record, WORD sourceWidth, WORD sourceHeight, WORD targetWidth,
                      WORD targetHeight) {
  if (record == nullptr || sourceWidth == 0 || sourceHeight == 0 || targetWidth == 0 || targetHeight == 0 ||
      targetWidth > sourceWidth || targetHeight > sourceHeight ||
      sourceWidth / targetWidth > RAS_DOWNSCALE_MAX_RATIO || sourceHeight / targetHeight > RAS_DOWNSCALE_MAX_RATIO) {
    return 0;
  }
  // Both tables are built before the old ones are released, so a failed allocation leaves the
  // record as it was.
  ScaleEntry* horizontal = RAS_BuildScaleTable(sourceWidth, targetWidth);
  ScaleEntry* vertical = RAS_BuildScaleTable(sourceHeight, targetHeight);
  if (horizontal == nullptr || vertical == nullptr) {
    if (horizontal != nullptr) GlobalFree(horizontal);
    if (vertical != nullptr) GlobalFree(vertical);
    return 0;
  }
  if (record->horizontal != nullptr) GlobalFree(record->horizontal);
  if (record->vertical != nullptr) GlobalFree(record->vertical);
  record->horizontal = horizontal;
  record->vertical = vertical;
  record->sourceWidth = sourceWidth;
  record->sourceHeight = sourceHeight;
  record->targetWidth = targetWidth;
  record->targetHeight = targetHeight;
  // Feeding starts over at the first source row.
  record->bufferedRows = 0;
  record->nextTargetRow = 0;
  record->nextSourceRow = 0;
  return 1;
}

// Takes the source rows in order from the top. Answers 0 while the current target row needs more,
// the byte count once a row is ready for RAS_GetDownscaledRow, and -1 on failure or when all
// target rows are done. With 5 rows into 2, the third and fifth calls each finish one.
INT RAS_DownscaleFeed(DownscaleRecord* record, const BYTE* row, DWORD rowBytes, DWORD bitsPerPixel) {
  if (record == nullptr || row == nullptr || bitsPerPixel != 24 || record->horizontal == nullptr ||
      record->vertical == nullptr || record->nextTargetRow >= record->targetHeight) {
    return -1;
  }
  if (record->bufferedRows >= RAS_DOWNSCALE_ROWS) {
    return -1;
  }
  const size_t sourceBytes = static_cast<size_t>(record->sourceWidth) * 3;
  const size_t targetBytes = static_cast<size_t>(record->targetWidth) * 3;
  LockedBlock& slot = record->sourceRows[record->bufferedRows];
  if (!LockNewBlock(&slot, sourceBytes)) {
    return -1;
  }
  // Padding behind the last pixel is dropped, and a shorter row is not read past its end.
  std::memcpy(slot.data, row, rowBytes < sourceBytes ? rowBytes : sourceBytes);
  ++record->bufferedRows;
  const DWORD sourceRow = record->nextSourceRow++;

  const ScaleEntry& entry = record->vertical[record->nextTargetRow];
  if (sourceRow < entry.last) {
    return 0;
  }
  if (!LockNewBlock(&record->outputRow, targetBytes)) {
    return -1;
  }
  for (DWORD k = 0; k < record->bufferedRows; ++k) {
    if (!LockNewBlock(&record->scaledRows[k], targetBytes)) {
      return -1;
    }
    if (record->targetWidth < record->sourceWidth) {
      ScaleRow(record->sourceRows[k].data, record->scaledRows[k].data, record->horizontal, record->targetWidth);
    } else {
      std::memcpy(record->scaledRows[k].data, record->sourceRows[k].data, targetBytes);
    }
  }
  // At equal heights each entry covers one row, so buffer 0 already holds the result.
  if (record->targetHeight >= record->sourceHeight) {
    std::memcpy(record->outputRow.data, record->scaledRows[0].data, targetBytes);
  } else {
    AverageRows(record, entry, record->outputRow.data, targetBytes);
  }
  if (entry.lastWeight < kWholeWeight) {
    // The last source row also starts the next target row.
    std::swap(record->sourceRows[0], record->sourceRows[record->bufferedRows - 1]);
    // The swap exchanges the blocks' handles and pointers, so the shared row moves to slot 0
    // without copying pixels and each block keeps one owner.
    record->bufferedRows = 1;
  } else {
    record->bufferedRows = 0;
  }
  ++record->nextTargetRow;
  return static_cast<INT>(targetBytes);
}

// Copies the latest finished row, cut to `size`; the next finished row overwrites it, so fetch it
// before feeding on. 0 until a first row is finished.
INT RAS_GetDownscaledRow(const DownscaleRecord* record, BYTE* out, DWORD size) {
  if (record == nullptr || out == nullptr || record->outputRow.data == nullptr) {
    return 0;
  }
  const size_t bytes = static_cast<size_t>(record->targetWidth) * 3;
  std::memcpy(out, record->outputRow.data, bytes < size ? bytes : size);
  return 1;
}

// Frees the buffers and tables before the block that holds their pointers. The caller must drop
// its own pointer, including one in a holder.
void RAS_FreeDownscale(DownscaleRecord* record) {
  if (record == nullptr) {
    return;
  }
  for (DWORD k = 0; k < RAS_DOWNSCALE_ROWS; ++k) {
    FreeBlock(&record->sourceRows[k]);
    FreeBlock(&record->scaledRows[k]);
  }
  FreeBlock(&record->outputRow);
  if (record->horizontal != nullptr) GlobalFree(record->horizontal);
  if (record->vertical != nullptr) GlobalFree(record->vertical);
  // Copied out first, because the record may not be read once its block is unlocked.
  HGLOBAL self = record->self;
  GlobalUnlock(self);
  GlobalFree(self);
}

// A record counts as active only after RAS_InitDownscale has given it both tables;
// RAS_SetUpDownscale alone is not enough.
INT RAS_IsDownscaleActive(const DownscaleHolder* holder) {
  return holder != nullptr && holder->record != nullptr && holder->record->horizontal != nullptr &&
                 holder->record->vertical != nullptr
             ? 1
             : 0;
}
