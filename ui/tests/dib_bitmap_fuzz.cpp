// Packed DIB bytes (model-database pictures) from libFuzzer, with their length,
// into device bitmaps; a BMP file's 14-byte header is skipped first, so the
// generated pictures seed it in both forms.
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "illustrations/picture_layers.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size >= 14 && data[0] == 'B' && data[1] == 'M') {
    data += 14;
    size -= 14;
  }
  HPALETTE palette = nullptr;
  HBITMAP bitmap = nullptr;
  ILL_CreateBitmapFromDib(nullptr, nullptr, data, static_cast<DWORD>(size), &palette, &bitmap);
  if (bitmap != nullptr) DeleteObject(bitmap);
  if (palette != nullptr) DeleteObject(palette);
  return 0;
}
