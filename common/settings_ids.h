// The setting identifier table: for every 16-bit setting identifier, the block
// that holds it, its offset there, its value type and the capacity of a text
// field. The data manager (kestdm) uses it for every access; the drivers' common
// library holds the same table to walk all identifiers of a block.
#pragma once

#include <windows.h>

#include <cstddef>

// Value types of a setting.
enum : WORD {
  DMA_TYPE_NONE = 0,   // no reported type
  DMA_TYPE_FLAG = 1,   // one bit of a flag word, or a whole 32-bit word
  DMA_TYPE_SHORT = 2,  // signed 16-bit
  DMA_TYPE_WORD = 3,   // unsigned 16-bit
  DMA_TYPE_LONG = 4,   // signed 32-bit
  DMA_TYPE_DWORD = 5,  // unsigned 32-bit
  DMA_TYPE_TEXT = 6,   // terminated wide text in a field of fixed capacity
  DMA_TYPE_BYTE = 8,   // unsigned byte
  DMA_TYPE_FONT = 9,   // 92-byte LOGFONTW record
  DMA_TYPE_INT = 10,   // signed platform integer
};

// The three caller-owned blocks.
enum : WORD {
  DMA_BLOCK_DEVMODE = 0,    // DriverDevMode, the first bytes of the settings buffer
  DMA_BLOCK_EXTENSION = 1,  // ExtensionBlock, behind the device mode in the settings buffer
  DMA_BLOCK_PRINTER = 2,    // PrinterSettings, a separate record
};

// Sizes of the blocks in the wide-character builds.
constexpr DWORD DMA_DEVMODE_SIZE = 1568;
constexpr DWORD DMA_EXTENSION_SIZE = 3888;
constexpr DWORD DMA_SETTINGS_BUFFER_SIZE = DMA_DEVMODE_SIZE + DMA_EXTENSION_SIZE;  // 5,456
constexpr DWORD DMA_PRINTER_SETTINGS_SIZE = 5312;
constexpr DWORD DMA_FONT_RECORD_SIZE = 92;

// One row of a range: identifier 0 ends the rows.
struct DmaIdEntry {
  WORD wId;
  WORD wType;
  WORD wReportedType;  // DMA_TYPE_NONE when the setting is delivered under its stored type
  ULONG_PTR uOffset;   // from the start of the setting's own block
  DWORD dwCapacity;    // bytes of a text field, 92 for a font record, else 0
};

// One range of identifiers; a range whose rows are null ends the table.
struct DmaIdRange {
  WORD wBlock;
  WORD wFirst;
  WORD wLast;
  const DmaIdEntry* pEntries;
};

constexpr std::size_t DMA_ID_RANGE_COUNT = 12;
constexpr std::size_t DMA_ID_SETTING_COUNT = 863;

// The table of the wide-character builds (kestdm, kestdm32), 12 ranges and the end row.
extern const DmaIdRange g_DmaIdRanges[DMA_ID_RANGE_COUNT + 1];

// The same settings laid out byte-packed with single-byte texts, as the ANSI
// build (kestdma) stores them. Offsets and capacities differ; identifiers,
// types and order are the same.
extern const DmaIdRange g_DmaIdRangesAnsi[DMA_ID_RANGE_COUNT + 1];

// The three flag ranges: inside them a type-1 setting is one bit of a 32-bit
// word, bit (identifier - first) modulo 32.
constexpr bool SETID_IsFlagRangeId(WORD wId) {
  return (wId >= 1281 && wId <= 1376) || (wId >= 4097 && wId <= 4160) || (wId >= 4609 && wId <= 4640);
}

// The bit a flag of the flag ranges occupies in its word; 0 outside them.
constexpr DWORD SETID_FlagBit(WORD wId) {
  if (wId >= 1281 && wId <= 1376) return 1u << ((wId - 1281) & 31);
  if (wId >= 4097 && wId <= 4160) return 1u << ((wId - 4097) & 31);
  if (wId >= 4609 && wId <= 4640) return 1u << ((wId - 4609) & 31);
  return 0;
}

// Width of a value of the given type in the wide builds: what dma_SetValue
// demands as the size of a fixed-size value and what dma_GetValue clears in
// the caller's value word. Texts and font records travel as a pointer-width
// offset or pointer. 0 for a type without a width.
constexpr DWORD SETID_TypeWidth(WORD wType) {
  switch (wType) {
    case DMA_TYPE_FLAG:
    case DMA_TYPE_LONG:
    case DMA_TYPE_DWORD:
    case DMA_TYPE_INT:
      return 4;
    case DMA_TYPE_SHORT:
    case DMA_TYPE_WORD:
      return 2;
    case DMA_TYPE_BYTE:
      return 1;
    case DMA_TYPE_TEXT:
    case DMA_TYPE_FONT:
      return sizeof(ULONG_PTR);
    default:
      return 0;
  }
}

// Finds a setting in a table. Answers 0 with the row and the range's block,
// 1 when no range encloses the identifier, 16 when the range has no such row
// (the block is still reported then).
WORD SETID_FindSetting(const DmaIdRange* pTable, WORD wId, const DmaIdEntry** ppEntry, WORD* pwBlock);
