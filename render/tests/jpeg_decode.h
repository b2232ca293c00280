// libjpeg's own decompressor for the tests that check what the renderer's
// JPEG bands decode to.
#pragma once

#include <windows.h>

#include <csetjmp>
#include <cstddef>
#include <cstdio>

#if !defined(_BASETSD_H_) && !defined(_BASETSD_H)
#define _BASETSD_H_  // windows.h names INT32 already
#endif
#include <jpeglib.h>

namespace jpeg_test {

struct DecodedInfo {
  JDIMENSION width;
  JDIMENSION height;
  int components;
};

struct DecodeError {
  jpeg_error_mgr manager;
  jmp_buf resume;
};

inline void DecodeErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<DecodeError*>(info->err)->resume, 1);
}

// Decodes a JPEG into `out` (at most `capacity` bytes). Kept free of objects
// with destructors: a libjpeg error jumps back into it.
inline bool DecodeInto(const BYTE* jpeg, std::size_t length, BYTE* out, std::size_t capacity, DecodedInfo* info) {
  jpeg_decompress_struct d;
  DecodeError error;
  d.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = DecodeErrorExit;
  if (setjmp(error.resume) != 0) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg, static_cast<unsigned long>(length));
  jpeg_read_header(&d, TRUE);
  jpeg_start_decompress(&d);
  info->width = d.output_width;
  info->height = d.output_height;
  info->components = d.output_components;
  const std::size_t rowBytes = static_cast<std::size_t>(d.output_width) * d.output_components;
  if (rowBytes * d.output_height > capacity) {
    jpeg_destroy_decompress(&d);
    return false;
  }
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = out + static_cast<std::size_t>(d.output_scanline) * rowBytes;
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return true;
}

}  // namespace jpeg_test
