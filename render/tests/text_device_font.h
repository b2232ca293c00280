// One device font and its record on a bare device record, for the text fuzz
// target and benchmark, which run without a model database: face 1, record
// 0, PCL XL name "Fuzz Roman", widths for codes 32-126.
#pragma once

#include <windows.h>

#include <cstring>
#include <vector>

#include "device_font_block_writer.h"
#include "device_record.h"
#include "fonts/device_fonts.h"

namespace text_device_font {

// The lists hold one entry each; `fonts` and `record` stay the caller's and
// must outlive the record's use of them. False when the entry cannot be
// built on the record's heap.
inline bool AddOne(DeviceRecord* pdev, DeviceFontEntry** fonts, FontRecordEntry* record) {
  font_block::Spec spec;
  spec.faceName = "Fuzz Roman";
  spec.familyName = "Fuzz";
  spec.fontId = "7";
  for (int code = 32; code <= 126; ++code) spec.directWidths.push_back(static_cast<std::uint16_t>(400 + code));
  const std::vector<std::uint8_t> block = font_block::Write(spec);
  DeviceFontEntry* entry = FONT_BuildDeviceFontEntry(pdev->heap, block.data(), static_cast<DWORD>(block.size()));
  if (entry == nullptr) return false;
  fonts[0] = entry;
  pdev->deviceFonts = fonts;
  pdev->deviceFontCount = 1;
  *record = FontRecordEntry{};
  std::memcpy(record->pclName, "Fuzz Roman      ", 16);
  record->symbolSet = 629;
  record->fontId = entry->fontId;
  pdev->fontRecords = record;
  pdev->fontRecordCount = 1;
  return true;
}

}  // namespace text_device_font
