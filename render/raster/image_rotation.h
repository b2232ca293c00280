// Turning an image by 90 degrees for pages whose paper runs across the
// printer: the job keeps one buffer that grows to the largest image turned
// and is reused for every later one.
#pragma once

#include <windows.h>

#include <cstddef>

// The job's rotation buffer: `capacity` bytes at `data` (none while the
// capacity is 0).
struct RotateBuffer {
  size_t capacity;
  BYTE* data;
};

// Answers of RAS_RotateImage90.
enum : INT {
  RAS_ROTATE_DONE = 0,
  RAS_ROTATE_REFUSED = 1,  // no buffer, a depth other than 8, 16, 24 or 32 bits, or no memory
};

// A zero-filled rotation buffer, or null without memory.
RotateBuffer* RAS_CreateRotateBuffer();
// Frees the buffer's data and the record (null is accepted). 0.
INT RAS_FreeRotateBuffer(RotateBuffer* buffer);

// Turns `height` rows of `width` pixels at `pixels` (read; rows `stride`
// bytes apart, `bitsPerPixel` 8, 16, 24 or 32) by 90 degrees into `buffer`
// (read and written): `width` rows of `height` pixels, each row rounded up to
// a multiple of `alignment` bytes (0 counts as 1). Source pixel (x, y) lands
// in row x, column height - 1 - y. *out (written) addresses the turned rows
// inside the buffer, valid until the next rotation.
INT RAS_RotateImage90(RotateBuffer* buffer, DWORD width, DWORD height, size_t stride, DWORD bitsPerPixel,
                      const BYTE* pixels, DWORD alignment, BYTE** out);

// The bytes of one turned row: height pixels of bitsPerPixel / 8 bytes,
// rounded up to `alignment`.
size_t RAS_RotatedRowBytes(DWORD height, DWORD bitsPerPixel, DWORD alignment);
