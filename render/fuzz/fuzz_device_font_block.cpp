// Device-font attribute blocks of any bytes and size through the entry builder
// and the width-table reader. The block is copied to an exact-size buffer so
// that a read past its end is caught.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/device_fonts.h"

namespace {

void ReadWidths(WidthTable* table, const std::uint8_t* data, std::size_t size) {
  for (DWORD code = 0; code < 256; ++code) FONT_GetCharWidth(table, code);
  // Codes of the extended tables: the input's own 16-bit words, and a few fixed ones.
  for (std::size_t i = 0; i + 1 < size && i < 64; i += 2) FONT_GetCharWidth(table, data[i] | (data[i + 1] << 8));
  for (DWORD code : {0x8140u, 0x82A0u, 0xFFFFu, 0x10000u}) FONT_GetCharWidth(table, code);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static HANDLE heap = HeapCreate(0, 0, 0);
  if (size > 0x100000) return 0;
  std::vector<BYTE> block(data, data + size);
  block.shrink_to_fit();
  const DWORD length = static_cast<DWORD>(size);
  DeviceFontEntry* entry = FONT_BuildDeviceFontEntry(heap, block.data(), length);
  if (entry != nullptr) {
    ReadWidths(&entry->widths, data, size);
    HeapFree(heap, 0, entry);
  }
  WidthTable table{};
  if (size >= FONT_BLOCK_BASE && FONT_OpenWidthTable(block.data(), &table, length - FONT_BLOCK_BASE) == 0)
    ReadWidths(&table, data, size);
  return 0;
}
