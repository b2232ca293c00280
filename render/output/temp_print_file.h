// The job's temporary print files: a file of its own in the system's temporary
// folder with a tracked size (the high-water mark of everything written) and
// position, a box that lets the user free disk space and retry a write that
// fell short, and a registry record under HKEY_LOCAL_MACHINE per file, so that
// a later job removes the files of a job that died. The JPEG band compressor
// spools its output through one; the page store keeps recorded pages in the
// output channel's own one.
#pragma once

#include <windows.h>

// Raster compression modes of a job, kept with its image file.
enum : DWORD {
  OUT_COMPRESS_NONE = 1,
  OUT_COMPRESS_JPEG = 4,  // JPEG where possible, else as OUT_COMPRESS_ROWS
  OUT_COMPRESS_ROWS = 7,  // RLE for gray images, delta row for RGB images
};

// The registry base: at most this many characters.
constexpr DWORD OUT_REGISTRY_BASE_MAX = 127;

// The built-in registry base, used until a model database names its own.
#define OUT_DEFAULT_REGISTRY_BASE TEXT("Software\\Corvane\\ZQ KBN Printer Driver\\")

// The subkey of the registry base that holds one key per temporary file.
#define OUT_TEMP_FILE_SUBKEY TEXT("TempFile\\")

// Resource strings of the disk-space box.
constexpr UINT OUT_IDS_DISK_FULL_TEXT = 5;  // formatted with the drive letter (%c)
constexpr UINT OUT_IDS_DISK_FULL_CAPTION = 6;

// Zero-filled: a zero-filled record is a reset one (no file, not usable).
struct TempPrintFile {
  HMODULE module;         // supplies the texts of the disk-space box; may be null
  HANDLE file;            // null or INVALID_HANDLE_VALUE when no file is open
  WCHAR name[MAX_PATH];   // full path, empty when none
  INT size;               // high-water mark of everything written
  INT position;           // where the next read or write starts
  DWORD usable;           // 1 after a successful creation; 0 after a cancelled write
  DWORD compressionMode;  // OUT_COMPRESS_*; read by the image code of the job's image file
  // The registry base the file's record was written under, empty when it has
  // none: the record is removed from there even after the base changed.
  WCHAR registryBase[OUT_REGISTRY_BASE_MAX + 1];
};

// Runs the stale clean-up first when `cleanUp` is not 0, then forgets any file
// (no handle, empty name, size and position 0, not usable) and records
// `module` (read) for the box's texts. The compression mode stays. 0, or -1
// for a null record.
INT OUT_ResetTempFile(TempPrintFile* file, INT cleanUp, HMODULE module);

// Deletes the record's previous file, makes a fresh temporary name with the
// prefix "ZQP" (UTIL_MakeTempFileName), creates that file (read and write, not
// shared) and writes its registry record; a record that cannot be written is
// only missed by the clean-up. Size and position start at 0 and the file is
// usable. 0, or -1 with an empty name when neither the name nor the file could
// be made.
INT OUT_CreateTempFile(TempPrintFile* file);

// Closes the handle, deletes the file and, when that worked, removes its
// registry record; then resets the record without clean-up (the module and
// compression mode stay). 0, or -1 when closing or deleting failed.
INT OUT_DeleteTempFile(TempPrintFile* file);

// 1 when a file is open and usable, else -1.
INT OUT_IsTempFileUsable(const TempPrintFile* file);

// Writes `length` bytes from `bytes` (read) at the position, advances the
// position by what was written and raises the size to it. A write that falls
// short asks the user to free space on the file's drive: OK writes the rest,
// any other answer leaves the file unusable. The length (0 for an empty
// write), or -1 when the file is unusable, the user cancelled, or the size
// would pass 2,147,483,647.
INT OUT_WriteTempFile(TempPrintFile* file, const void* bytes, DWORD length);

// Reads `length` bytes into `buffer` (written) from the position and advances
// it. Refused (-1) when the file is unusable or the read would pass the size;
// otherwise the bytes read (fewer than asked when the file came up short).
INT OUT_ReadTempFile(TempPrintFile* file, void* buffer, DWORD length);

// Moves to `position`, between 0 and the size. The new position, or -1.
INT OUT_SeekTempFile(TempPrintFile* file, INT position);

// Moves to the end (the size). The new position, or -1 when not usable.
INT OUT_SeekTempFileEnd(TempPrintFile* file);

// The size (high-water mark), or -1 when the file is not usable.
INT OUT_GetTempFileSize(const TempPrintFile* file);

// Replaces the process-wide registry base with `base` (read). -1, the base
// unchanged, for a null text or one of more than 127 characters; else 0.
INT OUT_SetRegistryBase(LPCWSTR base);

// Creates the registry record of the file at `path` (read) under the current
// base: the key base + "TempFile\" + the path with "\" written as "/", whose
// default value is the local time as "[yyyy,mm/dd,hh:mm:ss]". 0 or -1.
INT OUT_RegisterTempFile(LPCWSTR path);

// Deletes the registry record of the file at `path` (read) under the current
// base. 0 or -1.
INT OUT_UnregisterTempFile(LPCWSTR path);

// Walks the records under the current base: a record whose file is gone or is
// held by another process loses its key; a file nobody holds is deleted with
// its key; a file that cannot be deleted keeps its key. Only a name that
// GetTempFileNameW makes with the prefix "ZQP" ("ZQP", hex digits, ".tmp") in
// an absolute drive path is ever deleted; the key of any other name is removed
// and its path left alone. 0 when the whole list was walked, -1 when there is
// no list or the walk failed.
INT OUT_CleanStaleTempFiles();
