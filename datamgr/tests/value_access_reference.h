// A reference reading and writing of settings that walks the identifier table
// the slow way (identifier to range to row, then the row's type decides), for
// any of the three builds at run time. The data manager's own access answers
// from per-identifier records built at compile time; the tests hold both to the
// same answers and the same bytes.
#pragma once

#include <windows.h>

#include <cstring>

#include "dma_api.h"
#include "dma_builds.h"
#include "finishing_codes.h"
#include "le_bytes.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace dma_test {

// Reads and writes one setting in caller-owned blocks, with widths and offsets taken from the
// build given at construction. Get runs GetSetting on clean locals and then merges the answer into
// the caller's words; Set goes straight to SetSetting. Both find the field through Locate, which
// turns an identifier into a table row, a block and an address. A write stores its own field first
// and then updates what depends on it: some neighbours directly, others by reading further
// settings with GetSetting and re-entering SetSetting through SetWord. The object keeps no state
// between calls besides the build.
class ReferenceAccess {
 public:
  explicit ReferenceAccess(const Build& build) : build_(build) {}

  // What a read answers, as the caller sees it.
  struct Answer {
    WORD result;
    WORD type;
    DWORD size;      // the caller's size word, read in the build's width
    ULONGLONG area;  // the caller's value area, read in the build's width
    WORD block;
  };

  // dma_GetValue, starting from the caller's words as given.
  Answer Get(WORD id, BYTE* settings, BYTE* printer, Answer start) const {
    // Starting from the caller's words lets a test compare the bytes that a read must leave alone,
    // not just those it delivers.
    Answer a = start;
    WORD type = 0;
    DWORD size = 0;
    ULONGLONG value = 0;
    a.result = GetSetting(id, settings, printer, &type, &size, &value, &a.block);
    // On failure type, size and area keep the caller's values; the block alone may have changed,
    // because GetSetting writes it directly.
    if (a.result != DMA_OK) return a;
    const DWORD width = TypeWidth(type);
    // Marks the bytes above the delivered width, which keep the caller's content. A 2-byte type
    // gives 0xFFFFFFFFFFFF0000, so an area of all 0xAA bytes that receives 0x00F0 ends as
    // 0xAAAAAAAAAAAA00F0. The comparison also avoids a shift by 64 for an 8-byte type, which C++
    // leaves undefined.
    const ULONGLONG kept = width >= build_.valueArea ? 0 : ~ULONGLONG{0} << (8 * width);
    // The value area is one word of the build, the size word 16 bits in the
    // ANSI build: bytes beyond them stay as the caller left them.
    const ULONGLONG areaMask = build_.valueArea == 8 ? ~ULONGLONG{0} : 0xFFFFFFFFull;
    a.area = (a.area & ~areaMask) | (((a.area & kept) | (value & ~kept)) & areaMask);
    a.type = type;
    a.size = build_.ansi ? ((a.size & 0xFFFF0000u) | (size & 0xFFFFu)) : size;
    return a;
  }

  // dma_SetValue.
  WORD Set(WORD id, BYTE* settings, BYTE* printer, WORD type, INT size, const BYTE* value) const {
    return SetSetting(id, settings, printer, type, size, value);
  }

  // Width of a type in the build: what a write demands and a read clears.
  DWORD TypeWidth(WORD type) const {
    // Flags and integers follow the build's int, and texts and fonts count as one value area
    // because a pointer or an offset is handed over instead of the content. Locate treats a width
    // of 0 as a type that cannot be accessed.
    switch (type) {
      case DMA_TYPE_FLAG:
      case DMA_TYPE_INT:
        return build_.ansi ? 2 : 4;
      case DMA_TYPE_TEXT:
      case DMA_TYPE_FONT:
        return build_.valueArea;
      default:
        return SETID_TypeWidth(type);
    }
  }

 private:
  DWORD FontSize() const { return build_.ansi ? 50 : DMA_FONT_RECORD_SIZE; }
  DWORD QualityOffset() const { return build_.ansi ? 58 : 90; }
  DWORD YResolutionOffset() const { return build_.ansi ? 64 : 96; }
  DWORD EscapementOffset() const { return build_.ansi ? 380 : 596; }
  DWORD OrientationOffset() const { return build_.ansi ? 382 : 600; }
  DWORD SecondOrientationOffset() const { return build_.ansi ? 545 : 828; }
  DWORD AngleWidth() const { return TypeWidth(DMA_TYPE_INT); }

  // Both conditions matter: a flag outside the flag ranges occupies a whole word and is read and
  // written like a number, while a flag inside them is a single bit of a shared 32-bit word.
  static bool IsRangeFlag(const DmaIdEntry* row) {
    return row->wType == DMA_TYPE_FLAG && SETID_IsFlagRangeId(row->wId);
  }

  WORD Locate(WORD id, BYTE* settings, BYTE* printer, const DmaIdEntry** row, BYTE** field, WORD* block) const {
    WORD found = SETID_FindSetting(build_.table, id, row, block);
    // The lookup's own error code is passed on, so an identifier without a range stays
    // distinguishable from a block that is missing.
    if (found != DMA_OK) return found;
    // The extension follows the devmode in the same settings buffer, so its base is the buffer
    // plus the build's devmode size. The null test comes before the addition, since an offset from
    // null would look like a usable address below.
    BYTE* base = *block == DMA_BLOCK_DEVMODE    ? settings
                 : *block == DMA_BLOCK_EXTENSION ? (settings != nullptr ? settings + build_.devmodeSize : nullptr)
                                                 : printer;
    if (base == nullptr || TypeWidth((*row)->wType) == 0) return DMA_ERR_FAILED;
    *field = base + (*row)->uOffset;
    return DMA_OK;
  }

  // Returns the length in bytes including the terminator, or 0 when none lies within the capacity.
  // An empty text therefore gives one unit and cannot be confused with the failure. The division
  // drops an odd last byte: a capacity of 49 with 2-byte units examines 24 units.
  DWORD TerminatedTextBytes(const BYTE* text, DWORD capacity) const {
    const DWORD unit = build_.textUnit;
    for (DWORD i = 0; i < capacity / unit; ++i) {
      if (LE_ReadBytes(text + unit * i, unit) == 0) return unit * (i + 1);
    }
    return 0;
  }

  WORD GetSetting(WORD id, BYTE* settings, BYTE* printer, WORD* type, DWORD* size, ULONGLONG* value,
                  WORD* callerBlock) const {
    const DmaIdEntry* row = nullptr;
    BYTE* field = nullptr;
    WORD block = 0;
    const WORD located = Locate(id, settings, printer, &row, &field, &block);
    // The block is reported as soon as a range is known, even if the row, the buffer or the type
    // then makes the read fail.
    if (located != DMA_ERR_NO_RANGE) *callerBlock = block;
    if (located != DMA_OK) return located;
    // This angle is kept twice, as escapement and as orientation, and has one answer only while
    // both agree. After a write to just one of them the read fails.
    if (id == SETID_WATERMARK_ANGLE && LE_ReadBytes(settings + EscapementOffset(), AngleWidth()) !=
                                           LE_ReadBytes(settings + OrientationOffset(), AngleWidth()))
      return DMA_ERR_FAILED;
    ULONGLONG v = 0;
    if (id == SETID_RESOLUTION) {
      // Both halves are sign-extended and then added, not combined with OR, so a negative low half
      // borrows from the high one: 600 and -1 give 0x02580000 - 1 = 0x0257FFFF.
      const LONG quality = static_cast<SHORT>(LE_ReadWord(settings + QualityOffset()));
      const LONG yResolution = static_cast<SHORT>(LE_ReadWord(settings + YResolutionOffset()));
      v = static_cast<DWORD>((static_cast<DWORD>(quality) << 16) + static_cast<DWORD>(yResolution));
    } else if (id >= SETID_SHARED_BYTES_FIRST && id <= SETID_SHARED_BYTES_LAST) {
      // Three consecutive identifiers share one 32-bit word, and the remainder picks byte 0, 1 or
      // 2. The byte stays in its position: the second identifier of a group reads 0x3400 from
      // 0x78563412.
      v = LE_ReadDword(field) & (0xFFu << (8 * ((id - SETID_SHARED_BYTES_FIRST) % 3)));
    } else if (IsRangeFlag(row)) {
      const bool set = (LE_ReadDword(field) & SETID_FlagBit(id)) != 0;
      v = id == SETID_INVERTED_FLAG ? !set : set;
    } else if (row->wType == DMA_TYPE_TEXT || row->wType == DMA_TYPE_FONT) {
      // Texts and fonts are answered with their offset from the start of the reported block, not
      // with an address.
      v = row->uOffset;
    } else {
      v = LE_ReadBytes(field, TypeWidth(row->wType));
    }
    *type = row->wReportedType != DMA_TYPE_NONE ? row->wReportedType : row->wType;
    *value = v;
    // The size of a text is measured up to and including its terminator and falls back to the
    // capacity if there is none. Numbers use the delivered type, so a byte reported as a word has
    // size 2.
    if (row->wType == DMA_TYPE_TEXT) {
      const DWORD bytes = TerminatedTextBytes(field, row->dwCapacity);
      *size = bytes != 0 ? bytes : row->dwCapacity;
    } else if (row->wType == DMA_TYPE_FONT) {
      *size = FontSize();
    } else {
      *size = TypeWidth(*type);
    }
    return DMA_OK;
  }

  // Stores a derived setting through the full write path, so its row must accept DMA_TYPE_WORD as
  // stored or reported type. The recursion ends there because the derived identifiers have no case
  // in the final switch of SetSetting.
  WORD SetWord(WORD id, BYTE* settings, BYTE* printer, WORD value) const {
    BYTE bytes[2];
    LE_WriteWord(bytes, value);
    return SetSetting(id, settings, printer, DMA_TYPE_WORD, 2, bytes);
  }

  WORD SetSetting(WORD id, BYTE* settings, BYTE* printer, WORD type, INT size, const BYTE* value) const {
    if (value == nullptr) return DMA_ERR_FAILED;
    const DmaIdEntry* row = nullptr;
    BYTE* field = nullptr;
    WORD block = 0;
    const WORD located = Locate(id, settings, printer, &row, &field, &block);
    if (located != DMA_OK) return located;
    // A caller may use the stored type or, if the row has one, the reported type. Equal width is
    // not enough.
    if (type != row->wType && (row->wReportedType == DMA_TYPE_NONE || type != row->wReportedType))
      return DMA_ERR_TYPE;
    DWORD textBytes = 0;
    const BYTE* source = nullptr;
    if (type == DMA_TYPE_TEXT || type == DMA_TYPE_FONT) {
      // For texts and fonts the value holds a pointer to the data, so there are two levels that
      // can be null, and both are rejected.
      std::memcpy(&source, value, sizeof(source));
      if (source == nullptr) return DMA_ERR_FAILED;
      if (type == DMA_TYPE_TEXT) {
        if (size > static_cast<INT>(row->dwCapacity)) return DMA_ERR_TOO_LONG;
        // The text is measured against the field's capacity, not the caller's size, and must then
        // fit that size as well. The signed comparison makes a size of -1 fail even for an empty
        // text.
        textBytes = TerminatedTextBytes(source, row->dwCapacity);
        if (textBytes == 0 || static_cast<INT>(textBytes) > size) return DMA_ERR_TOO_LONG;
      } else if (size > static_cast<INT>(FontSize())) {
        return DMA_ERR_TOO_LONG;
      }
    } else if (!(IsRangeFlag(row) && row->wReportedType == DMA_TYPE_NONE) &&
               size != static_cast<INT>(TypeWidth(type))) {
      return DMA_ERR_SIZE;
    }

    if (id == SETID_RESOLUTION) {
      LE_WriteWord(settings + QualityOffset(), static_cast<WORD>(LE_ReadDword(value) >> 16));
    } else if (id >= SETID_SHARED_BYTES_FIRST && id <= SETID_SHARED_BYTES_LAST) {
      const DWORD mask = 0xFFu << (8 * ((id - SETID_SHARED_BYTES_FIRST) % 3));
      LE_WriteDword(field, (LE_ReadDword(field) & ~mask) | (LE_ReadDword(value) & mask));
    } else if (IsRangeFlag(row)) {
      const DWORD bit = SETID_FlagBit(id);
      // The inverted flag looks at bit 0 alone, whereas the others test the whole first byte. A
      // value of 2 therefore sets the bit in both cases, but the inverted flag then reads back as
      // 0.
      const bool setBit = id == SETID_INVERTED_FLAG ? (value[0] & 1) == 0 : value[0] != 0;
      const DWORD word = LE_ReadDword(field);
      LE_WriteDword(field, setBit ? (word | bit) : (word & ~bit));
    } else if (type == DMA_TYPE_TEXT) {
      std::memcpy(field, source, textBytes);
    } else if (type == DMA_TYPE_FONT) {
      // The size given was just an upper bound, so the source must hold a whole font record even
      // if the caller passed 0.
      std::memcpy(field, source, FontSize());
    } else {
      // The stored type sets the width here, so a byte setting written as a word keeps the low
      // byte: 0x1234 stores 0x34.
      const DWORD width = TypeWidth(row->wType);
      LE_WriteBytes(field, LE_ReadBytes(value, width), width);
    }

    // Dependent fields are updated after the setting's own field is stored, so a failure below
    // returns an error with the new value already in place. The choice uses all 16 bits of a word:
    // 0x0107 stores 7 in a byte field but counts as 263 here.
    const WORD choice = type == DMA_TYPE_WORD ? LE_ReadWord(value) : value[0];
    switch (id) {
      case SETID_RESOLUTION:
        LE_WriteWord(settings + YResolutionOffset(), static_cast<WORD>(LE_ReadDword(value)));
        return DMA_OK;
      case SETID_WATERMARK_ANGLE:
        LE_WriteBytes(settings + OrientationOffset(), LE_ReadBytes(value, AngleWidth()), AngleWidth());
        return DMA_OK;
      case SETID_SECOND_FONT_ANGLE:
        LE_WriteBytes(settings + SecondOrientationOffset(), LE_ReadBytes(value, AngleWidth()), AngleWidth());
        return DMA_OK;
      case SETID_FINISH_CHOICE: {
        static constexpr WORD kPositions[] = {0, 3, 4, 3, 2, 1, 1, 4, 2};
        if (choice >= sizeof(kPositions) / sizeof(kPositions[0])) return DMA_ERR_FAILED;
        return SetWord(SETID_FINISH_POSITION, settings, printer, kPositions[choice]);
      }
      case SETID_STAPLE:
      case SETID_PUNCH: {
        // The code depends on the edge and orientation held in the blocks at this moment, so both
        // must be valid before a staple or punch position is written. A failed edge read becomes
        // DMA_ERR_FAILED, while a failed orientation read returns its own code.
        WORD readType = 0;
        DWORD readSize = 0;
        ULONGLONG edge = 0;
        ULONGLONG orientation = 0;
        WORD readBlock = 0;
        if (GetSetting(SETID_FINISH_EDGE, settings, printer, &readType, &readSize, &edge, &readBlock) != DMA_OK)
          return DMA_ERR_FAILED;
        const WORD read =
            GetSetting(SETID_ORIENTATION, settings, printer, &readType, &readSize, &orientation, &readBlock);
        if (read != DMA_OK) return read;
        WORD code = 0;
        if (!FINISH_PositionCode(id, choice, static_cast<SHORT>(orientation), static_cast<WORD>(edge), &code))
          return DMA_ERR_FAILED;
        return SetWord(id == SETID_STAPLE ? SETID_STAPLE_CODE : SETID_PUNCH_CODE, settings, printer, code);
      }
      default:
        return DMA_OK;
    }
  }

  // Held by reference, so the build must outlive this object.
  const Build& build_;
};

}  // namespace dma_test
