// Brightness and contrast of gray pixels: the gain and offset record and its
// application to one byte per pixel.
#include "color/color_object.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr double kGrayFixedOne = 65536.0;

SHORT LimitPercent(SHORT value) {
  return value < -100 ? static_cast<SHORT>(-100) : value > 100 ? static_cast<SHORT>(100) : value;
}

}  // namespace

INT ICM_BuildGrayAdjust(GrayAdjustRecord* record, SHORT brightness, SHORT contrast) {
  if (record == nullptr) {
    return -1;
  }
  const double b = LimitPercent(brightness);
  const double c = LimitPercent(contrast);
  const double gain = 1.0 + c * 0.003;
  const double offset = b * 0.5 + (1.0 - gain) * 255.0;
  // Conversions to an integer truncate toward zero.
  record->gain = static_cast<INT>(gain * kGrayFixedOne);
  record->offset = static_cast<INT>(offset * kGrayFixedOne);
  return 0;
}

void ICM_ApplyGrayAdjust(const GrayAdjustRecord* record, const BYTE* source, BYTE* destination, DWORD count) {
  if (source == nullptr || destination == nullptr) {
    return;
  }
  if (record == nullptr) {
    std::memmove(destination, source, count);
    return;
  }
  // The integer part of the 16.16 offset: its upper 16 bits, signed.
  const INT offset = static_cast<SHORT>(static_cast<DWORD>(record->offset) >> 16);
  const std::int64_t gain = record->gain >> 2;
  BYTE table[256];
  for (INT v = 0; v < 256; ++v) {
    const std::int64_t out = ((static_cast<std::int64_t>(v) * 257 * gain) >> 22) + offset;
    table[v] = static_cast<BYTE>(out < 0 ? 0 : out > 255 ? 255 : out);
  }
  for (DWORD i = 0; i < count; ++i) {
    destination[i] = table[source[i]];
  }
}
