// What the resident-font tests share: a device record with a private heap and
// both signatures, blocks from the testsupport writer, and a font object whose
// transform the test chooses.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <memory>
#include <vector>

#include "fonts/device_fonts.h"
#include "device_record.h"
#include "fonts/device_font_block_writer.h"

namespace font_test {

namespace pt = platform::testing;

// A block for a variable-pitch font: codes 32..126, widths 500 + code, a
// default character of 'A' - 32 (33 + 500 = 565 at 65), and named metrics.
inline font_block::Spec BasicSpec() {
  font_block::Spec s;
  s.faceName = "F1 Roman";
  s.familyName = "F1";
  s.ascender = 750;
  s.descenderBase = 200;  // D = 200 - 750 + 1000 = 450
  s.lineGapBase = 260;    // G = 60
  s.defaultChar = 33;
  for (int code = 32; code <= 126; ++code) s.directWidths.push_back(static_cast<std::uint16_t>(500 + code));
  s.metrics = {{FONT_M_LOWEST_SIZE, 3},     {FONT_M_CAP_HEIGHT, 700},     {FONT_M_X_HEIGHT, 480},
               {FONT_M_STRIKEOUT_BASE, 600}, {FONT_M_SUPERSCRIPT_Y, 340},  {FONT_M_SUBSCRIPT_Y, 90},
               {FONT_M_SUPERSCRIPT_SIZE, 610}, {FONT_M_SUBSCRIPT_SIZE, 620}, {FONT_M_UNDERSCORE_SIZE, 51},
               {FONT_M_STRIKEOUT_SIZE, 44}};
  s.fontId = "1A2B";
  return s;
}

// A device record with its own heap, valid signatures and no model database.
class PdevHolder {
 public:
  PdevHolder() : pdev_(std::make_unique<DeviceRecord>()) {
    pdev_->signature = PDEV_SIGNATURE;
    pdev_->signatureTail = PDEV_SIGNATURE;
    pdev_->heap = HeapCreate(0, 8192, 0);
  }
  ~PdevHolder() {
    FONT_FreeDeviceFontList(pdev_.get());
    HeapDestroy(pdev_->heap);
  }
  PdevHolder(const PdevHolder&) = delete;
  PdevHolder& operator=(const PdevHolder&) = delete;

  DeviceRecord* pdev() { return pdev_.get(); }

  // Adds a device font made from a block; false when the builder refuses it.
  bool AddFont(const std::vector<BYTE>& block) {
    DeviceFontEntry* entry =
        FONT_BuildDeviceFontEntry(pdev_->heap, block.data(), static_cast<DWORD>(block.size()));
    if (entry == nullptr) return false;
    const DWORD n = pdev_->deviceFontCount;
    auto** grown = static_cast<DeviceFontEntry**>(
        pdev_->deviceFonts == nullptr
            ? HeapAlloc(pdev_->heap, HEAP_ZERO_MEMORY, sizeof(DeviceFontEntry*) * (n + 1))
            : HeapReAlloc(pdev_->heap, HEAP_ZERO_MEMORY, pdev_->deviceFonts, sizeof(DeviceFontEntry*) * (n + 1)));
    grown[n] = entry;
    pdev_->deviceFonts = grown;
    pdev_->deviceFontCount = n + 1;
    return true;
  }

 private:
  std::unique_ptr<DeviceRecord> pdev_;
};

// A font object of a face index whose transform maps design units to device
// units by `scale` on both axes (the font's glyph bitmaps come from DejaVu
// Sans; the queries read only its face index and transform).
inline FONTOBJ* DeviceFontObject(ULONG iFace, XFORML transform) {
  pt::FontSpec spec;
  spec.path = pt::DejaVuSansPath();
  spec.flFontType = FO_TYPE_DEVICE;
  spec.iFace = iFace;
  spec.transform = transform;
  return pt::BuildFont(spec);
}

inline std::vector<BYTE> Bytes(const std::vector<std::uint8_t>& v) {
  return std::vector<BYTE>(v.begin(), v.end());
}

}  // namespace font_test
