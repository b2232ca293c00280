// The bytes a write of one setting may change: its own field (the whole word of
// a flag or a shared byte) and the fields of the settings derived from it.
#pragma once

#include <windows.h>

#include <vector>

#include "settings_ids.h"

struct FootprintSpan {
  WORD block;
  DWORD offset;
  DWORD length;
};

inline std::vector<FootprintSpan> SettingFootprint(const DmaIdEntry& row, WORD block) {
  std::vector<FootprintSpan> spans;
  switch (row.wId) {
    case 14:
      return {{0, 90, 2}, {0, 96, 2}};
    case 311:
      return {{0, 596, 8}};
    case 364:
      return {{0, 824, 8}};
    case 267:
      spans.push_back({0, 686, 1});  // 325
      break;
    case 320:
      spans.push_back({0, 688, 2});  // 326
      break;
    case 341:
      spans.push_back({0, 794, 2});  // 344
      break;
    default:
      break;
  }
  DWORD length = 0;
  switch (row.wType) {
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      length = row.dwCapacity;
      break;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      length = 2;
      break;
    case DMA_TYPE_BYTE:
      length = 1;
      break;
    default:
      length = 4;
      break;
  }
  spans.push_back({block, static_cast<DWORD>(row.uOffset), length});
  return spans;
}

// Copies the old bytes of a setting's footprint over the new blocks, so that
// the result equals the old blocks exactly when nothing else changed.
inline void RestoreFootprint(const DmaIdEntry& row, WORD block, const std::vector<BYTE>& oldSettings,
                             std::vector<BYTE>& settings, const std::vector<BYTE>& oldPrinter,
                             std::vector<BYTE>& printer) {
  for (const FootprintSpan& span : SettingFootprint(row, block)) {
    std::vector<BYTE>& target = span.block == DMA_BLOCK_PRINTER ? printer : settings;
    const std::vector<BYTE>& old = span.block == DMA_BLOCK_PRINTER ? oldPrinter : oldSettings;
    const DWORD base = span.block == DMA_BLOCK_EXTENSION ? DMA_DEVMODE_SIZE : 0;
    for (DWORD i = 0; i < span.length; ++i) target[base + span.offset + i] = old[base + span.offset + i];
  }
}
