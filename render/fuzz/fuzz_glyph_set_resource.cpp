// Glyph-set resources of any bytes and size through the set builder; every
// handle of a built set is read back.
#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/device_fonts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0x100000) return 0;
  std::vector<BYTE> resource(data, data + size);
  resource.shrink_to_fit();
  FD_GLYPHSET* set = FONT_BuildGlyphSetFromResource(resource.data(), static_cast<ULONG>(size));
  if (set == nullptr) return 0;
  volatile HGLYPH sum = 0;
  for (ULONG r = 0; r < set->cRuns; ++r) {
    for (USHORT g = 0; g < set->awcrun[r].cGlyphs; ++g) sum = sum + set->awcrun[r].phg[g];
  }
  EngFreeMem(set);
  return 0;
}
