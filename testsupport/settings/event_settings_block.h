// Builds the converted device mode the user-interface driver hands the
// renderer at print time: the model's default settings buffer with chosen
// settings overridden, dmDriverExtra 5,260, then the marker 24, the
// paper-margin trailer, the paper-list mode and the model default colour
// mode. The data manager must be loaded (DMAC_LoadDataManager) by the caller.
#pragma once

#include <windows.h>

#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "dm_client.h"
#include "escape_protocol.h"
#include "item_table.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "settings_ids.h"

namespace kest_test {

struct EventSettingsSpec {
  // Settings written over the defaults, each in its own type and size.
  std::vector<std::pair<WORD, DWORD>> overrides;
  // Texts written over the defaults.
  std::vector<std::pair<WORD, std::basic_string<WCHAR>>> texts;
  WORD paperCode = 0;
  WORD paperIndex = 0;
  SHORT margins[4] = {0, 0, 0, 0};  // m1 left, m2 right, m3 top, m4 bottom, 0.1 mm
  DWORD paperListMode = 0;
  // The model default of setting 270; without one, the default settings' value.
  bool hasModelColorMode = false;
  DWORD modelColorMode = 0;
  WORD marker = 24;
  // The printer the defaults are built for (some defaults name it).
  const WCHAR* printerName = nullptr;
};

constexpr DWORD kEventBlockSize = PDEV_EVENT_BLOCK_SIZE;
constexpr WORD kEventPublicSize = PDEV_PUBLIC_DEVMODE_SIZE;
constexpr WORD kEventDriverExtra = PDEV_EVENT_DRIVER_EXTRA;
constexpr WORD kEventColorMode = 270;

// Writes a number in the setting's own type and size; false when the setting
// cannot be read or written.
inline bool SetSettingNumber(LPVOID settings, LPVOID printer, WORD id, DWORD value) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR current = 0;
  if (DMAC_GetValue(id, settings, printer, &type, &size, &current) != DMA_OK) return false;
  return DMAC_SetValue(id, settings, printer, type, size, &value) == DMA_OK;
}

inline bool SetSettingText(std::vector<BYTE>& settings, std::vector<BYTE>& printer, WORD id,
                           const std::basic_string<WCHAR>& text) {
  const WCHAR* p = text.c_str();
  const INT size = static_cast<INT>((text.size() + 1) * sizeof(WCHAR));
  return DMAC_SetValue(id, settings.data(), printer.data(), DMA_TYPE_TEXT, size, &p) == DMA_OK;
}

// Writes the given overrides and texts into a settings buffer and its
// printer settings; false at the first one that cannot be written.
inline bool ApplyEventSettings(std::vector<BYTE>& settings, std::vector<BYTE>& printer, const EventSettingsSpec& spec) {
  for (const auto& [id, value] : spec.overrides) {
    if (!SetSettingNumber(settings.data(), printer.data(), id, value)) return false;
  }
  for (const auto& [id, text] : spec.texts) {
    if (!SetSettingText(settings, printer, id, text)) return false;
  }
  return true;
}

// The 5,480-byte block around a complete settings buffer (read) and its
// printer settings (read): the device mode's sizes, then the trailer
// values; empty when the buffer is short or setting 270 cannot be read.
inline std::vector<BYTE> WrapEventSettingsBlock(const std::vector<BYTE>& settings, const std::vector<BYTE>& printer,
                                                const EventSettingsSpec& spec) {
  if (settings.size() < DMA_SETTINGS_BUFFER_SIZE || printer.size() < DMA_PRINTER_SETTINGS_SIZE) return {};
  std::vector<BYTE> block(kEventBlockSize, 0);
  std::memcpy(block.data(), settings.data(), DMA_SETTINGS_BUFFER_SIZE);
  LE_WriteWord(block.data() + offsetof(DEVMODEW, dmSize), kEventPublicSize);
  LE_WriteWord(block.data() + offsetof(DEVMODEW, dmDriverExtra), kEventDriverExtra);
  LE_WriteWord(block.data() + PDEV_MARKER_OFFSET, spec.marker);
  BYTE* trailer = block.data() + PDEV_TRAILER_OFFSET;
  LE_WriteWord(trailer + offsetof(EscPaperTrailer, paperCode), spec.paperCode);
  LE_WriteWord(trailer + offsetof(EscPaperTrailer, paperIndex), spec.paperIndex);
  for (int i = 0; i < 4; ++i)
    LE_WriteWord(trailer + offsetof(EscPaperTrailer, margins) + 2 * i, static_cast<WORD>(spec.margins[i]));
  LE_WriteDword(block.data() + PDEV_LIST_MODE_OFFSET, spec.paperListMode);
  DWORD colorMode = spec.modelColorMode;
  if (!spec.hasModelColorMode) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(kEventColorMode, const_cast<BYTE*>(settings.data()), const_cast<BYTE*>(printer.data()), &type,
                      &size, &value) != DMA_OK)
      return {};
    colorMode = static_cast<DWORD>(value);
  }
  LE_WriteDword(block.data() + PDEV_COLOR_MODE_OFFSET, colorMode);
  return block;
}

// The whole 5,480-byte block over the model's defaults; empty when the
// defaults or an override fail.
inline std::vector<BYTE> BuildEventSettingsBlock(ModelContext* context, const EventSettingsSpec& spec = {}) {
  std::vector<BYTE> settings(DMA_SETTINGS_BUFFER_SIZE, 0);
  std::vector<BYTE> printer(DMA_PRINTER_SETTINGS_SIZE, 0);
  if (context == nullptr || !ITEM_BuildDefaults(context, settings.data(), printer.data(), spec.printerName)) return {};
  if (!ApplyEventSettings(settings, printer, spec)) return {};
  return WrapEventSettingsBlock(settings, printer, spec);
}

}  // namespace kest_test
