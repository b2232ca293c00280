// Reducing a photograph copied at a resolution far above the printer's by
// area averaging, while its rows are taken from the engine's surface: one
// scale table per axis says which source pixels, with which weights in
// 1/256 of a pixel, make each target pixel.
#pragma once

#include <windows.h>
#include <winddi.h>

// Source rows one target row may take at most; a ratio of 14 needs 16.
constexpr DWORD RAS_DOWNSCALE_ROWS = 16;
// The largest reduction per axis.
constexpr DWORD RAS_DOWNSCALE_MAX_RATIO = 14;

// One target pixel (or row): the first and last source pixel it covers and
// their weights; the pixels between count whole (256).
struct ScaleEntry {
  WORD first;
  WORD firstWeight;
  WORD last;
  WORD lastWeight;
};

// A locked block of movable global memory.
struct LockedBlock {
  HGLOBAL handle;
  BYTE* data;
};

struct DownscaleRecord {
  WORD mode;  // 1 once configured
  WORD sourceWidth;
  WORD sourceHeight;
  WORD targetWidth;
  WORD targetHeight;
  WORD xResolution;
  WORD yResolution;
  WORD targetResolution;
  LockedBlock sourceRows[RAS_DOWNSCALE_ROWS];  // buffered source rows, 24-bit
  LockedBlock scaledRows[RAS_DOWNSCALE_ROWS];  // the same rows reduced horizontally
  LockedBlock outputRow;
  DWORD bufferedRows;
  DWORD nextTargetRow;
  DWORD nextSourceRow;
  ScaleEntry* horizontal;
  ScaleEntry* vertical;
  HGLOBAL self;  // the record's own movable block, locked while it lives
};

// What the transfer decided: the record and the size it reduces to.
struct DownscaleHolder {
  DownscaleRecord* record;
  WORD targetWidth;
  WORD targetHeight;
};

// Decides whether a transfer is reduced: class 2 with ROP3 0xCC from a 16-,
// 24- or 32-bit `source`, setting 1302 on and setting 350 (the target
// resolution) not 0 in `settings` / `printerSettings` (read), and a target
// smaller than the `size` on some axis for the `destination` (read). 1 with
// the configured record and target size in `holder` (written), else 0.
INT RAS_SetUpDownscale(LPVOID settings, LPVOID printerSettings, DownscaleHolder* holder, SURFOBJ* source,
                       const SIZEL* size, const RECTL* destination, DWORD blitClass, BYTE rop3);

// A zero-filled record, or null without memory.
DownscaleRecord* RAS_CreateDownscale();
// Mode 1 with the device's resolutions and the target resolution. 1; 0 for
// a zero value or another mode.
INT RAS_ConfigureDownscale(DownscaleRecord* record, WORD mode, WORD xResolution, WORD yResolution,
                           WORD targetResolution);
// The target size of a source drawn into a destination of the given extent
// (device units, taken as unsigned 16-bit): at the target resolution, the
// reduction at most 14, never larger than the source. 1; 0 for a zero value
// or an unconfigured record.
INT RAS_ComputeDownscaleSize(const DownscaleRecord* record, WORD sourceWidth, WORD sourceHeight,
                             WORD destWidth, WORD destHeight, WORD* targetWidth, WORD* targetHeight);
// Builds both tables. 1; 0 when a size is 0, a target is larger than its
// source or a ratio exceeds 14.
INT RAS_InitDownscale(DownscaleRecord* record, WORD sourceWidth, WORD sourceHeight, WORD targetWidth,
                      WORD targetHeight);
// A table of `target` entries for `source` pixels (global memory the caller
// frees), or null when the target exceeds the source, either is 0 or
// memory runs out.
ScaleEntry* RAS_BuildScaleTable(DWORD source, DWORD target);
// Takes the next source row (read, `rowBytes` bytes of 24-bit pixels, top to
// bottom). The bytes of a finished output row, 0 when more rows are needed,
// -1 on an error (no memory, too many rows for one target row, other bits).
INT RAS_DownscaleFeed(DownscaleRecord* record, const BYTE* row, DWORD rowBytes, DWORD bitsPerPixel);
// Copies the output row (at most `size` bytes) to `out` (written). 1; 0 for
// a missing argument.
INT RAS_GetDownscaledRow(const DownscaleRecord* record, BYTE* out, DWORD size);
// Frees every buffer, both tables and the record (null accepted).
void RAS_FreeDownscale(DownscaleRecord* record);

// 1 when the holder's record has its tables: the rows are to be reduced.
INT RAS_IsDownscaleActive(const DownscaleHolder* holder);
