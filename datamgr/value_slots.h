// One record per setting identifier, for this build of the data manager: where
// the setting's bytes are, how its value is taken out of them and what a read
// reports. Built at compile time from the identifier table's runs, so a read or
// a write finds everything it needs in one 8-byte load instead of following
// identifier, range and row.
#pragma once

#include <windows.h>

#include <array>
#include <cstddef>

#include "dm_build.h"
#include "setting_names.h"
#include "settings_id_runs.h"
#include "settings_ids.h"

// How a setting's value is taken out of its block.
enum : BYTE {
  DMS_KIND_VALUE = 0,      // a fixed-size value: bits of the 32-bit word at the field
  DMS_KIND_FLAG = 1,       // one bit of a flag word: bits of the 32-bit word too
  DMS_KIND_TEXT = 2,       // terminated text; the read delivers its offset
  DMS_KIND_FONT = 3,       // a whole font record; the read delivers its offset
  DMS_KIND_SHARED_BYTE = 4,
  DMS_KIND_RESOLUTION = 5,
  DMS_KIND_INVERTED_FLAG = 6,
  DMS_KIND_ANGLE = 7,       // read only while escapement and orientation agree
  DMS_KIND_BLOCK_END = 8,   // a fixed-size value in the last three bytes of its block
  DMS_KIND_NO_SETTING = 9,  // a range encloses the identifier, but no setting has it
  DMS_KIND_NO_RANGE = 10,
};

struct DmValueSlot {
  WORD wField;  // from the start of the settings buffer (blocks 0 and 1) or the printer record (block 2)
  WORD wSize;   // the size a read reports; a text field's capacity
  BYTE bTypes;  // stored type in the low four bits, delivered type in the high four
  BYTE bPlace;  // block in bits 0-1, kind in bits 2-5, DMS_FOLLOW_UP
  BYTE bUp;     // the value is (DWORD)(word << bUp) >> bDown; a shared byte's index in bUp
  BYTE bDown;
};
static_assert(sizeof(DmValueSlot) == 8, "one load per identifier");

constexpr BYTE DMS_Block(const DmValueSlot& slot) {
  return slot.bPlace & 3;
}
constexpr BYTE DMS_Kind(const DmValueSlot& slot) {
  return (slot.bPlace >> 2) & 15;
}
// A write of the setting changes another setting too: a mirrored or derived one.
constexpr BYTE DMS_FOLLOW_UP = 0x80;
constexpr WORD DMS_StoredType(const DmValueSlot& slot) {
  return slot.bTypes & 15;
}
constexpr WORD DMS_DeliveredType(const DmValueSlot& slot) {
  return slot.bTypes >> 4;
}

// The width of each type in this build, by type, for the checks of a write.
constexpr std::array<BYTE, 16> DMS_BuildTypeWidths() {
  std::array<BYTE, 16> widths{};
  for (WORD type = 0; type < 16; ++type) widths[type] = static_cast<BYTE>(DM_TypeWidth(type));
  return widths;
}

constexpr WORD DMS_LAST_ID = SETID_LAST_RANGE_ID;

// Where a block starts and ends, counted from the pointer the caller passes.
constexpr DWORD DMS_BlockStart(WORD wBlock) {
  return wBlock == DMA_BLOCK_EXTENSION ? DM_DEVMODE_SIZE : 0;
}
constexpr DWORD DMS_BlockEnd(WORD wBlock) {
  switch (wBlock) {
    case DMA_BLOCK_DEVMODE:
      return DM_DEVMODE_SIZE;
    case DMA_BLOCK_EXTENSION:
      return DM_DEVMODE_SIZE + DM_EXTENSION_SIZE;
    default:
      return DM_PRINTER_SETTINGS_SIZE;
  }
}

constexpr BYTE DMS_Place(WORD wBlock, BYTE bKind) {
  return static_cast<BYTE>(wBlock | (bKind << 2));
}

// The record of one setting of a run.
constexpr DmValueSlot DMS_SlotOf(const SetIdRun& run, WORD wId) {
  const unsigned index = wId - run.first;
  const DWORD offset = DM_ANSI_BUILD ? run.ansiOffset + index * run.ansiStep : run.offset + index * run.step;
  const DWORD capacity = DM_ANSI_BUILD ? run.ansiCapacity : run.capacity;
  const WORD stored = run.type;
  const WORD delivered = run.reported != DMA_TYPE_NONE ? run.reported : run.type;
  const DWORD width = DM_TypeWidth(stored);

  DmValueSlot slot{};
  slot.wField = static_cast<WORD>(DMS_BlockStart(run.block) + offset);
  slot.wSize = static_cast<WORD>(DM_TypeWidth(delivered));
  slot.bTypes = static_cast<BYTE>(stored | (delivered << 4));
  BYTE kind = DMS_KIND_VALUE;
  if (width == 0) {
    kind = DMS_KIND_NO_SETTING;
  } else if (wId == SETID_RESOLUTION) {
    kind = DMS_KIND_RESOLUTION;
  } else if (wId >= SETID_SHARED_BYTES_FIRST && wId <= SETID_SHARED_BYTES_LAST) {
    kind = DMS_KIND_SHARED_BYTE;
    slot.bUp = static_cast<BYTE>((wId - SETID_SHARED_BYTES_FIRST) % 3);
  } else if (stored == DMA_TYPE_TEXT) {
    kind = DMS_KIND_TEXT;
    slot.wSize = static_cast<WORD>(capacity);
  } else if (stored == DMA_TYPE_FONT) {
    kind = DMS_KIND_FONT;
    slot.wSize = static_cast<WORD>(DM_FONT_SIZE);
  } else if (stored == DMA_TYPE_FLAG && SETID_IsFlagRangeId(wId)) {
    kind = wId == SETID_INVERTED_FLAG ? DMS_KIND_INVERTED_FLAG : DMS_KIND_FLAG;
    unsigned bit = 0;
    while ((SETID_FlagBit(wId) >> bit) != 1) ++bit;
    slot.bUp = static_cast<BYTE>(31 - bit);
    slot.bDown = 31;
  } else {
    const bool wordFits = DMS_BlockStart(run.block) + offset + 4 <= DMS_BlockEnd(run.block);
    kind = !wordFits ? DMS_KIND_BLOCK_END : wId == SETID_WATERMARK_ANGLE ? DMS_KIND_ANGLE : DMS_KIND_VALUE;
    slot.bUp = static_cast<BYTE>(32 - 8 * width);
    slot.bDown = slot.bUp;
  }
  slot.bPlace = DMS_Place(run.block, kind);
  switch (wId) {
    case SETID_WATERMARK_ANGLE:
    case SETID_SECOND_FONT_ANGLE:
    case SETID_FINISH_CHOICE:
    case SETID_STAPLE:
    case SETID_PUNCH:
      slot.bPlace |= DMS_FOLLOW_UP;
      break;
    default:
      break;
  }
  return slot;
}

constexpr std::array<DmValueSlot, DMS_LAST_ID + 1u> DMS_BuildSlots() {
  std::array<DmValueSlot, DMS_LAST_ID + 1u> slots{};
  for (DmValueSlot& slot : slots) slot.bPlace = DMS_Place(0, DMS_KIND_NO_RANGE);
  // Walked backwards so that the first range enclosing an identifier wins.
  for (std::size_t r = DMA_ID_RANGE_COUNT; r-- > 0;) {
    for (unsigned id = kSetIdRanges[r].first; id <= kSetIdRanges[r].last; ++id)
      slots[id].bPlace = DMS_Place(kSetIdRanges[r].block, DMS_KIND_NO_SETTING);
  }
  for (const SetIdRun& run : kSetIdRuns) {
    for (unsigned id = run.first; id <= run.last; ++id) slots[id] = DMS_SlotOf(run, static_cast<WORD>(id));
  }
  return slots;
}

// Every flag word and every field read as a 32-bit word lies inside its block,
// and the flag bits are the table's.
constexpr bool DMS_SlotsStayInBlocks(const std::array<DmValueSlot, DMS_LAST_ID + 1u>& slots) {
  for (unsigned id = 0; id <= DMS_LAST_ID; ++id) {
    const DmValueSlot& slot = slots[id];
    const BYTE kind = DMS_Kind(slot);
    if (kind >= DMS_KIND_NO_SETTING) continue;
    const DWORD end = DMS_BlockEnd(DMS_Block(slot));
    if (slot.wField < DMS_BlockStart(DMS_Block(slot))) return false;
    const bool word = kind != DMS_KIND_TEXT && kind != DMS_KIND_FONT && kind != DMS_KIND_BLOCK_END;
    if (word && slot.wField + 4u > end) return false;
    if ((kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT) && slot.wField + slot.wSize > end) return false;
    // Only texts and font records travel by address, under their own type.
    const bool byAddress = kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT;
    const WORD delivered = DMS_DeliveredType(slot);
    if (byAddress != (delivered == DMA_TYPE_TEXT || delivered == DMA_TYPE_FONT)) return false;
    if (byAddress && delivered != DMS_StoredType(slot)) return false;
    if ((kind == DMS_KIND_FLAG || kind == DMS_KIND_INVERTED_FLAG) &&
        (0x80000000u >> slot.bUp) != SETID_FlagBit(static_cast<WORD>(id)))
      return false;
  }
  return true;
}
