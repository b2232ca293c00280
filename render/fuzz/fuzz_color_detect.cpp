// Direct and indexed pixels of any shape through the page colour detection
// and the colour collector: random palettes, entry counts, bit depths,
// widths and rows, each buffer sized exactly so that a read past it shows.
#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "color/color_collector.h"
#include "color/color_detect.h"
#include "device_record.h"

namespace {

constexpr DWORD kFuzzBits[4] = {1, 4, 8, 24};

// Takes bytes from the input, zeros once it is used up.
class FuzzBytes {
 public:
  FuzzBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  BYTE Next() { return at_ < size_ ? data_[at_++] : 0; }
  std::vector<BYTE> Take(std::size_t count) {
    std::vector<BYTE> out(count);
    for (BYTE& b : out) b = Next();
    return out;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzBytes in(data, size);
  const BYTE shape = in.Next();
  const DWORD bits = kFuzzBits[shape & 3];
  const INT colorFlag = (shape >> 2) & 1;
  const bool nearGray = ((shape >> 3) & 1) != 0;
  const DWORD mode = (shape >> 4) % 3;
  const DWORD width = in.Next() + 1u;
  const DWORD rows = in.Next() % 33u;
  const DWORD entries = in.Next();
  const INT capacity = in.Next() % 16;

  // Exactly the palette's entries, then exactly the rows of pixels.
  std::unique_ptr<BYTE[]> palette(new BYTE[static_cast<std::size_t>(entries) * 3 + 1]);
  const std::vector<BYTE> paletteBytes = in.Take(static_cast<std::size_t>(entries) * 3);
  if (!paletteBytes.empty()) std::memcpy(palette.get(), paletteBytes.data(), paletteBytes.size());
  const std::size_t rowBytes = bits == 24 ? static_cast<std::size_t>(width) * 3
                                          : (static_cast<std::size_t>(width) * bits + 7) / 8;
  const std::vector<BYTE> pixels = in.Take(rowBytes * rows + (rows == 0 ? 1 : 0));

  auto pdev = std::make_unique<DeviceRecord>();
  pdev->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
  pdev->jobSettings.nearGray = nearGray ? 1 : 0;
  ColorCollector collector;
  CLR_InitColorCollector(&collector, 1, capacity, mode);
  INT cell = 0;
  const INT type = bits == 24 ? CLR_IMAGE_DIRECT : CLR_IMAGE_INDEXED;
  CLR_DetectImageColor(&cell, &collector, pdev.get(), pixels.data(), width, rows, palette.get(), entries, type, bits);
  if (cell < 0 || cell > CLR_DETECT_UNTESTED || collector.count > 16) {
    __builtin_trap();
  }
  // The gray-byte form of the collector reads one byte per entry and pixel.
  if (colorFlag == 0) {
    const std::size_t grayRow = bits == 24 ? width : rowBytes;
    const std::vector<BYTE> grayPixels(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(
                                                                            std::min(pixels.size(), grayRow * rows)));
    std::unique_ptr<BYTE[]> grayPalette(new BYTE[entries + 1]);
    std::memcpy(grayPalette.get(), palette.get(), entries);
    CLR_InitColorCollector(&collector, 1, capacity, mode);
    if (!grayPixels.empty()) {
      CLR_CollectImageColors(&collector, grayPixels.data(), width, rows, bits, 0, grayPalette.get(), entries);
    }
  }
  if (bits != 24) {
    CLR_TestIndexedPixels(pixels.data(), width, rows, palette.get(), entries, bits, CLR_TEST_NEAR_GRAY);
  }
  return 0;
}
