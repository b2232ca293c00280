// libFuzzer target over the image data the pixel GDI reads from outside:
// DIB headers with their colour tables and bits, icon groups, and icon
// images. The first byte picks the reader, the rest is its input.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "../src/gdi/dib_format.h"
#include "../src/gdi/gdi_world.h"
#include "../src/gdi/icons.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const BYTE* input = data + 1;
  const std::size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: {
      platform::gdi::DibFormat format;
      if (!platform::gdi::ReadDibHeader(input, length, DIB_RGB_COLORS, nullptr, &format, nullptr)) break;
      // The pixels follow the header and table, as in a packed DIB.
      auto surface =
          platform::gdi::SurfaceFromDib(format, input + format.headerSize, length - format.headerSize);
      if (surface) {
        volatile COLORREF sink = surface->Pixel(surface->width() - 1, surface->height() - 1);
        (void)sink;
      }
      break;
    }
    case 1:
      platform::gdi::PickIconFromGroup(input, length, 32, 32, 32);
      break;
    case 2: {
      // A copy, so that the reader sees exactly `length` bytes.
      std::vector<BYTE> image(input, input + length);
      HICON icon = CreateIconFromResourceEx(image.empty() ? nullptr : image.data(),
                                            static_cast<DWORD>(image.size()), TRUE, 0x00030000, 0, 0, 0);
      if (icon != nullptr) DestroyIcon(icon);
      break;
    }
  }
  return 0;
}
