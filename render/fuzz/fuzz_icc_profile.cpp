// Fuzzes the ICC profile reader over memory, then runs the result over a few
// pixels and releases it, so that a bad grid or matrix would show too.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "color/icc_conversion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) {
    return 0;
  }
  ColorConversion conversion;
  std::memset(&conversion, 0, sizeof(conversion));
  if (ICC_LoadProfileFromMemory(&conversion, data, static_cast<DWORD>(size)) == ICC_OK) {
    BYTE pixels[3 * 6] = {0, 0, 0, 255, 255, 255, 12, 200, 99, 255, 0, 0, 0, 255, 0, 240, 250, 255};
    BYTE out[sizeof(pixels)];
    ICC_ApplyConversion(&conversion, pixels, out, 6);
  }
  ICC_ReleaseConversion(&conversion);
  return 0;
}
