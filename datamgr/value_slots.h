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

// One identifier's record, packed into 64 bits so that it is read in one load
// and its fields are taken out by shifts:
//   bits  0-15  the field's offset from the start of the settings buffer
//               (blocks 0 and 1) or the printer record (block 2)
//   bits 16-31  the size a read reports; a text field's capacity
//   bits 32-35  the stored type, 36-39 the delivered type
//   bits 40-41  the block, 42-45 the kind, 47 DMS_FOLLOW_UP
//   bits 48-55  and 56-63: the value is (DWORD)(word << up) >> down; a shared
//               byte's index in the up shift
typedef ULONGLONG DmValueSlot;

constexpr WORD DMS_Field(DmValueSlot slot) {
  return static_cast<WORD>(slot);
}
constexpr WORD DMS_Size(DmValueSlot slot) {
  return static_cast<WORD>(slot >> 16);
}
constexpr WORD DMS_StoredType(DmValueSlot slot) {
  return static_cast<WORD>((slot >> 32) & 15);
}
constexpr WORD DMS_DeliveredType(DmValueSlot slot) {
  return static_cast<WORD>((slot >> 36) & 15);
}
constexpr WORD DMS_Block(DmValueSlot slot) {
  return static_cast<WORD>((slot >> 40) & 3);
}
constexpr BYTE DMS_Kind(DmValueSlot slot) {
  return static_cast<BYTE>((slot >> 42) & 15);
}
// A write of the setting changes another setting too: a mirrored or derived one.
constexpr bool DMS_FollowsUp(DmValueSlot slot) {
  return ((slot >> 47) & 1) != 0;
}
constexpr unsigned DMS_UpShift(DmValueSlot slot) {
  return static_cast<unsigned>((slot >> 48) & 0xFF);
}
constexpr unsigned DMS_DownShift(DmValueSlot slot) {
  return static_cast<unsigned>(slot >> 56);
}

constexpr DmValueSlot DMS_Pack(DWORD dwField, DWORD dwSize, WORD wStored, WORD wDelivered, WORD wBlock, BYTE bKind,
                               bool followUp, unsigned up, unsigned down) {
  return DmValueSlot{dwField & 0xFFFF} | (DmValueSlot{dwSize & 0xFFFF} << 16) | (DmValueSlot{wStored & 15u} << 32) |
         (DmValueSlot{wDelivered & 15u} << 36) | (DmValueSlot{wBlock & 3u} << 40) |
         (DmValueSlot{bKind & 15u} << 42) | (DmValueSlot{followUp} << 47) | (DmValueSlot{up & 0xFF} << 48) |
         (DmValueSlot{down & 0xFF} << 56);
}

// The record of an identifier no range encloses, and of one a range encloses
// without a setting.
constexpr DmValueSlot DMS_NO_RANGE_SLOT = DMS_Pack(0, 0, 0, 0, 0, DMS_KIND_NO_RANGE, false, 0, 0);
constexpr DmValueSlot DMS_NoSettingSlot(WORD wBlock) {
  return DMS_Pack(0, 0, 0, 0, wBlock, DMS_KIND_NO_SETTING, false, 0, 0);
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

// The record of one setting of a run.
constexpr DmValueSlot DMS_SlotOf(const SetIdRun& run, WORD wId) {
  const unsigned index = wId - run.first;
  const DWORD offset = DM_ANSI_BUILD ? run.ansiOffset + index * run.ansiStep : run.offset + index * run.step;
  const DWORD capacity = DM_ANSI_BUILD ? run.ansiCapacity : run.capacity;
  const WORD stored = run.type;
  const WORD delivered = run.reported != DMA_TYPE_NONE ? run.reported : run.type;
  const DWORD width = DM_TypeWidth(stored);
  const DWORD field = DMS_BlockStart(run.block) + offset;

  DWORD size = DM_TypeWidth(delivered);
  BYTE kind = DMS_KIND_VALUE;
  unsigned up = 0;
  unsigned down = 0;
  if (width == 0) {
    kind = DMS_KIND_NO_SETTING;
  } else if (wId == SETID_RESOLUTION) {
    kind = DMS_KIND_RESOLUTION;
  } else if (wId >= SETID_SHARED_BYTES_FIRST && wId <= SETID_SHARED_BYTES_LAST) {
    kind = DMS_KIND_SHARED_BYTE;
    up = (wId - SETID_SHARED_BYTES_FIRST) % 3;
  } else if (stored == DMA_TYPE_TEXT) {
    kind = DMS_KIND_TEXT;
    size = capacity;
  } else if (stored == DMA_TYPE_FONT) {
    kind = DMS_KIND_FONT;
    size = DM_FONT_SIZE;
  } else if (stored == DMA_TYPE_FLAG && SETID_IsFlagRangeId(wId)) {
    kind = wId == SETID_INVERTED_FLAG ? DMS_KIND_INVERTED_FLAG : DMS_KIND_FLAG;
    unsigned bit = 0;
    while ((SETID_FlagBit(wId) >> bit) != 1) ++bit;
    up = 31 - bit;
    down = 31;
  } else {
    const bool wordFits = field + 4 <= DMS_BlockEnd(run.block);
    kind = !wordFits ? DMS_KIND_BLOCK_END : wId == SETID_WATERMARK_ANGLE ? DMS_KIND_ANGLE : DMS_KIND_VALUE;
    up = 32 - 8 * width;
    down = up;
  }
  bool followUp = false;
  switch (wId) {
    case SETID_WATERMARK_ANGLE:
    case SETID_SECOND_FONT_ANGLE:
    case SETID_FINISH_CHOICE:
    case SETID_STAPLE:
    case SETID_PUNCH:
      followUp = true;
      break;
    default:
      break;
  }
  return DMS_Pack(field, size, stored, delivered, run.block, kind, followUp, up, down);
}

constexpr std::array<DmValueSlot, DMS_LAST_ID + 1u> DMS_BuildSlots() {
  std::array<DmValueSlot, DMS_LAST_ID + 1u> slots{};
  for (DmValueSlot& slot : slots) slot = DMS_NO_RANGE_SLOT;
  // Walked backwards so that the first range enclosing an identifier wins.
  for (std::size_t r = DMA_ID_RANGE_COUNT; r-- > 0;) {
    for (unsigned id = kSetIdRanges[r].first; id <= kSetIdRanges[r].last; ++id)
      slots[id] = DMS_NoSettingSlot(kSetIdRanges[r].block);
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
    const DmValueSlot slot = slots[id];
    const BYTE kind = DMS_Kind(slot);
    if (kind >= DMS_KIND_NO_SETTING) continue;
    const DWORD end = DMS_BlockEnd(DMS_Block(slot));
    if (DMS_Field(slot) < DMS_BlockStart(DMS_Block(slot))) return false;
    const bool word = kind != DMS_KIND_TEXT && kind != DMS_KIND_FONT && kind != DMS_KIND_BLOCK_END;
    if (word && DMS_Field(slot) + 4u > end) return false;
    if ((kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT) && DMS_Field(slot) + DMS_Size(slot) > end) return false;
    // Only texts and font records travel by address, under their own type.
    const bool byAddress = kind == DMS_KIND_TEXT || kind == DMS_KIND_FONT;
    const WORD delivered = DMS_DeliveredType(slot);
    if (byAddress != (delivered == DMA_TYPE_TEXT || delivered == DMA_TYPE_FONT)) return false;
    if (byAddress && delivered != DMS_StoredType(slot)) return false;
    if ((kind == DMS_KIND_FLAG || kind == DMS_KIND_INVERTED_FLAG) &&
        (0x80000000u >> DMS_UpShift(slot)) != SETID_FlagBit(static_cast<WORD>(id)))
      return false;
  }
  return true;
}
