// BMP bytes from libFuzzer into the watermark bitmap reader, grey off and on,
// and every block it answers drawn into a memory DC.
#include <platform/testing.h>
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "illustrations/bitmap_file.h"

namespace {

const WCHAR kPath[] = {'C', ':', '\\', 'f', 'u', 'z', 'z', '.', 'b', 'm', 'p', 0};

void DrawBlock(HGLOBAL block) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 48, 32);
  ReleaseDC(nullptr, screen);
  HGDIOBJ previous = SelectObject(dc, bitmap);
  BITMAPINFOHEADER header{};
  if (STAMP_ReadDibHeader(block, &header)) {
    const INT rows = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    STAMP_DrawDib(dc, 0, 0, 48, 32, block, 0, 0, header.biWidth, rows, SRCCOPY);
  }
  SelectObject(dc, previous);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = [] {
    platform::testing::ResetFileSystem();
    // Failures of a file are reported in a box; here every box answers at once.
    platform::testing::SetUnexpectedMessageBoxHandler([](const platform::testing::MessageBoxRecord&) {});
    return true;
  }();
  (void)ready;
  {
    std::ofstream out(platform::testing::LinuxPathOf(kPath), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  for (BOOL grey : {FALSE, TRUE}) {
    HGLOBAL block = STAMP_LoadBitmapFile(kPath, nullptr, grey);
    if (block == nullptr) continue;
    DrawBlock(block);
    GlobalFree(block);
  }
  return 0;
}
