// The job's temporary print file: a file of its own in the system's temporary
// folder with a tracked size (the high-water mark of everything written) and
// position. The JPEG band compressor spools its output through it; the page
// store keeps recorded pages in the output channel's own one.
#pragma once

#include <windows.h>

// Raster compression modes of a job, kept with its image file.
enum : DWORD {
  OUT_COMPRESS_NONE = 1,
  OUT_COMPRESS_JPEG = 4,  // JPEG where possible, else as OUT_COMPRESS_ROWS
  OUT_COMPRESS_ROWS = 7,  // RLE for gray images, delta row for RGB images
};

// Zero-filled: a zero-filled record is a reset one (no file, not usable).
struct TempPrintFile {
  HMODULE module;         // supplies the texts of the disk-space message
  HANDLE file;            // null or INVALID_HANDLE_VALUE when no file is open
  WCHAR name[MAX_PATH];   // full path, empty when none
  INT size;               // high-water mark of everything written
  INT position;           // where the next read or write starts
  DWORD usable;           // 1 after a successful creation
  DWORD compressionMode;  // OUT_COMPRESS_*; read by the image code of the job's image file
};

// Deletes the record's previous file, makes a fresh temporary name with the
// prefix "ZQP" in the temporary folder and creates that file (read and write,
// not shared). Size and position start at 0 and the file is usable. 0, or -1
// with an empty name when neither the name nor the file could be made.
INT OUT_CreateTempFile(TempPrintFile* file);

// Closes the handle and deletes the file, then resets the record (the module
// and compression mode stay). 0, or -1 when closing or deleting failed.
INT OUT_DeleteTempFile(TempPrintFile* file);

// 1 when a file is open and usable, else -1.
INT OUT_IsTempFileUsable(const TempPrintFile* file);

// Writes `length` bytes from `bytes` (read) at the position, advances the
// position by what was written and raises the size to it. The length, 0 for
// an empty write, or -1 when the file is unusable or the write fell short.
INT OUT_WriteTempFile(TempPrintFile* file, const void* bytes, DWORD length);

// Reads `length` bytes into `buffer` (written) from the position and advances
// it. Refused (-1) when the file is unusable or the read would pass the size;
// otherwise the bytes read (fewer than asked when the file came up short).
INT OUT_ReadTempFile(TempPrintFile* file, void* buffer, DWORD length);

// Moves to `position`, between 0 and the size. The new position, or -1.
INT OUT_SeekTempFile(TempPrintFile* file, INT position);
