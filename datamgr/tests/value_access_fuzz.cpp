// Drives dma_GetValue and dma_SetValue with random identifiers, types, sizes,
// values and blocks. A write may change only the bytes of its setting and of the
// settings derived from it; reads never touch the blocks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "le_bytes.h"
#include "setting_footprint.h"
#include "value_access.h"

namespace {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
  uint16_t Word() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  void Fill(BYTE* out, size_t n) {
    for (size_t i = 0; i < n; ++i) out[i] = Byte();
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

// Mostly identifiers of the table, sometimes any 16-bit value.
WORD PickId(Input& in) {
  const WORD raw = in.Word();
  if (raw & 0x8000) return in.Word();
  WORD index = raw % DMA_ID_SETTING_COUNT;
  for (const DmaIdRange* range = g_DmaIdRanges; range->pEntries != nullptr; ++range) {
    for (const DmaIdEntry* row = range->pEntries; row->wId != 0; ++row) {
      if (index-- == 0) return row->wId;
    }
  }
  return 0;
}

void CheckOnlyFootprintChanged(WORD id, const std::vector<BYTE>& oldSettings,
                               const std::vector<BYTE>& settings, const std::vector<BYTE>& oldPrinter,
                               const std::vector<BYTE>& printer) {
  std::vector<BYTE> expectedSettings = settings;
  std::vector<BYTE> expectedPrinter = printer;
  const DmaIdEntry* row = nullptr;
  WORD block = 0;
  if (SETID_FindSetting(g_DmaIdRanges, id, &row, &block) == 0) {
    RestoreFootprint(*row, block, oldSettings, expectedSettings, oldPrinter, expectedPrinter);
  }
  if (expectedSettings != oldSettings || expectedPrinter != oldPrinter) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  const uint8_t mode = in.Byte();
  const WORD id = PickId(in);
  const WORD type = in.Byte() % 12;
  const INT sizeArg = static_cast<int16_t>(in.Word());

  // Exact-size blocks, so that a read or write outside them is caught.
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE);
  BYTE value[8];
  in.Fill(value, sizeof(value));
  // A text or font record the value may point to: always terminated, at most
  // one field long, and a font record is always whole.
  std::vector<BYTE> payload(600, 0);
  const size_t textBytes = in.Byte() * 2u;
  in.Fill(payload.data(), textBytes);
  in.Fill(settings.data(), settings.size());
  in.Fill(printer.data(), printer.size());

  BYTE* settingsArg = (mode & 1) ? nullptr : settings.data();
  BYTE* printerArg = (mode & 2) ? nullptr : printer.data();
  const std::vector<BYTE> oldSettings = settings;
  const std::vector<BYTE> oldPrinter = printer;

  if (mode & 4) {
    WORD outType = 0;
    DWORD outSize = 0;
    ULONG_PTR outValue = 0;
    WORD outBlock = 0;
    const WORD result = dma_GetValue(id, settingsArg, printerArg, &outType, &outSize, &outValue, &outBlock);
    if (settings != oldSettings || printer != oldPrinter) std::abort();
    if (result == 0 && (outType == DMA_TYPE_TEXT || outType == DMA_TYPE_FONT)) {
      const DWORD limit = outBlock == 0   ? DMA_DEVMODE_SIZE
                          : outBlock == 1 ? DMA_EXTENSION_SIZE
                                          : DMA_PRINTER_SETTINGS_SIZE;
      if (outValue + outSize > limit) std::abort();
    }
    return 0;
  }

  const BYTE* pointed = payload.data();
  const void* valueArg = value;
  if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) valueArg = &pointed;
  if (mode & 8) valueArg = nullptr;
  dma_SetValue(id, settingsArg, printerArg, type, sizeArg, valueArg);
  CheckOnlyFootprintChanged(id, oldSettings, settings, oldPrinter, printer);
  return 0;
}
