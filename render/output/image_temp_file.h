// The document's image file pair: the standalone temporary file that collects
// compressed image data, with the compression capability the image code
// reads, and the pending-image queue made and freed together with it.
#pragma once

#include <windows.h>

#include "output/temp_print_file.h"

struct ImageQueue;

// The compression capability of a job compression mode (setting 330):
// 0 -> OUT_COMPRESS_NONE, 2 -> OUT_COMPRESS_JPEG, anything else OUT_COMPRESS_ROWS.
DWORD OUT_ImageCompressionOf(INT compressionMode);

// Allocates the image file (reset, no file yet, its texts from `module`)
// with the capability of `compressionMode` into *file and the pending-image
// queue into *queue. 0; -2 (nothing left allocated, both outputs null) when
// either cannot be made; -1 for a missing output.
INT OUT_CreateImageTempFile(TempPrintFile** file, ImageQueue** queue, INT compressionMode, HMODULE module);
// Deletes the file when it is usable, frees the object and destroys the
// queue; both pointers are cleared (either may already be null). 0, or -1
// when the file could not be deleted (it is freed anyway).
INT OUT_DestroyImageTempFile(TempPrintFile** file, ImageQueue** queue);
