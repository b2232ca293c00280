// How a text run is sent: which of the three methods prints it, the resident
// record it uses, whether the record has every character of the run, and
// the PCL XL name the run's SetFont carries.
#include <windows.h>

#include <winddi.h>

#include <cstddef>
#include <cstring>

#include "device_record.h"
#include "fonts/device_font_block.h"
#include "fonts/device_fonts.h"
#include "fonts/font_substitution.h"
#include "fonts/text_out.h"
#include "model_db/model_db.h"
#include "setting_names.h"

// One record's widths, read from the model database on first use.
struct TextRecordSlot {
  BYTE* block;  // copy of the attribute block, on the device record's heap
  WidthTable table;
  BYTE state;  // kTmUnread, kTmReady or kTmUnreadable
};

// The widths of the device-font records, one slot per record.
struct TextRecordWidths {
  const FontRecordEntry* records;  // the list the slots belong to
  DWORD count;
  TextRecordSlot slots[1];
};

namespace {

constexpr BYTE kTmUnread = 0;
constexpr BYTE kTmReady = 1;
constexpr BYTE kTmUnreadable = 2;

// Bytes of a record's PCL XL name.
constexpr WORD kTmRecordNameBytes = 16;

bool TmIsTrueType(const FONTOBJ* pfo) {
  return (pfo->flFontType & TRUETYPE_FONTTYPE) != 0;
}

// TrueType text goes as outlines unless the job asks for bitmap glyphs.
BYTE TmDownloadMethod(DeviceRecord* pdev, const FONTOBJ* pfo) {
  return TmIsTrueType(pfo) && PDEV_GetSettingShort(pdev, FONT_SETTING_BITMAP_TRUETYPE) == 0 ? FONT_METHOD_TRUETYPE
                                                                                            : FONT_METHOD_BITMAP;
}

// The slot table of the current lists, made on first use; null without a
// heap or memory.
TextRecordWidths* TmWidths(DeviceRecord* pdev) {
  TextRecordWidths* widths = pdev->recordWidths;
  if (widths != nullptr && widths->records == pdev->fontRecords && widths->count == pdev->fontRecordCount) {
    return widths;
  }
  FONT_FreeRecordWidths(pdev);
  if (pdev->heap == nullptr || pdev->fontRecordCount == 0) return nullptr;
  const SIZE_T size = offsetof(TextRecordWidths, slots) + sizeof(TextRecordSlot) * pdev->fontRecordCount;
  widths = static_cast<TextRecordWidths*>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, size));
  if (widths == nullptr) return nullptr;
  widths->records = pdev->fontRecords;
  widths->count = pdev->fontRecordCount;
  pdev->recordWidths = widths;
  return widths;
}

// The width table of a record, read in on first use; null when the record
// cannot be read.
WidthTable* TmRecordTable(DeviceRecord* pdev, WORD record) {
  TextRecordWidths* widths = TmWidths(pdev);
  if (widths == nullptr || record >= widths->count) return nullptr;
  TextRecordSlot& slot = widths->slots[record];
  if (slot.state == kTmUnread) {
    slot.state = kTmUnreadable;
    ModelRecord* read = nullptr;
    FontBlock fb{};
    if (pdev->mainDatabase != nullptr &&
        DDD_ReadRecordByIndex(TRUE, pdev->mainDatabase, pdev->companionDatabase, DDD_REC_DEVICE_FONT,
                              static_cast<WORD>(record + 1), &read) == DDD_OK &&
        FONT_ReadBlock(DDD_GetFontAttributes(read), DDD_GetFontRecordSize(read), &fb)) {
      slot.block = static_cast<BYTE*>(HeapAlloc(pdev->heap, 0, fb.size));
      if (slot.block != nullptr) {
        std::memcpy(slot.block, fb.block, fb.size);
        if (FONT_OpenWidthTable(slot.block, &slot.table, fb.size - FONT_BLOCK_BASE) == 0) slot.state = kTmReady;
      }
    }
    DDD_FreeRecord(&read, -1);
  }
  return slot.state == kTmReady ? &slot.table : nullptr;
}

}  // namespace

void FONT_FreeRecordWidths(DeviceRecord* pdev) {
  if (pdev == nullptr || pdev->recordWidths == nullptr) return;
  TextRecordWidths* widths = pdev->recordWidths;
  pdev->recordWidths = nullptr;
  if (pdev->heap == nullptr) return;
  for (DWORD i = 0; i < widths->count; ++i) {
    if (widths->slots[i].block != nullptr) HeapFree(pdev->heap, 0, widths->slots[i].block);
  }
  HeapFree(pdev->heap, 0, widths);
}

bool FONT_RecordCoversText(DeviceRecord* pdev, WORD record, const WCHAR* text, DWORD count) {
  WidthTable* table = TmRecordTable(pdev, record);
  if (table == nullptr) return false;
  const UINT codePage = GetACP();
  // A one-byte character takes the lead byte of the last two-byte one as
  // its high byte; it only decides whether the run prints resident.
  DWORD lastLead = 0;
  for (DWORD i = 0; i < count; ++i) {
    CHAR bytes[2] = {};
    BOOL usedDefault = FALSE;
    const INT n = WideCharToMultiByte(codePage, 0, &text[i], 1, bytes, sizeof bytes, nullptr, &usedDefault);
    if (n <= 0 || usedDefault) return false;
    if (n == 1 && bytes[0] == '?' && text[i] != '?') return false;
    DWORD code;
    if (n == 2) {
      lastLead = static_cast<BYTE>(bytes[0]);
      code = (lastLead << 8) | static_cast<BYTE>(bytes[1]);
    } else {
      code = (lastLead << 8) | static_cast<BYTE>(bytes[0]);
    }
    if (FONT_GetCharWidth(table, code) <= 0) return false;
  }
  return true;
}

INT FONT_ChooseTextMethod(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, BYTE* method, WORD* record) {
  if (pdev == nullptr || pfo == nullptr || pstro == nullptr || method == nullptr || record == nullptr) return -1;
  *method = FONT_METHOD_TRUETYPE;
  *record = FONT_NO_RECORD;
  if ((pstro->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0) {
    *method = TmDownloadMethod(pdev, pfo);
    return 0;
  }
  if ((pfo->flFontType & DEVICE_FONTTYPE) != 0) {
    if (pfo->iFace < 1 || pfo->iFace > pdev->deviceFontCount || pdev->deviceFonts == nullptr ||
        pdev->fontRecords == nullptr) {
      return -1;
    }
    const DeviceFontEntry* entry = pdev->deviceFonts[pfo->iFace - 1];
    if (entry == nullptr) return -1;
    for (DWORD i = 0; i < pdev->fontRecordCount && i < FONT_NO_RECORD; ++i) {
      if (pdev->fontRecords[i].fontId == entry->fontId) {
        *method = FONT_METHOD_DEVICE;
        *record = static_cast<WORD>(i);
        return 0;
      }
    }
    return -1;
  }
  if (PDEV_GetSettingShort(pdev, SETID_TT_OPTION) == FONT_TT_SUBSTITUTE_DEVICE) {
    INT index = -1;
    if (FONT_ChooseSubstitute(pdev, pfo, &index) != 0) return -1;
    if (index >= 0 && index < static_cast<INT>(FONT_NO_RECORD)) {
      *method = FONT_METHOD_DEVICE;
      *record = static_cast<WORD>(index);
      return 0;
    }
  }
  *method = TmDownloadMethod(pdev, pfo);
  return 0;
}

INT FONT_NameTextFont(DeviceRecord* pdev, FONTOBJ* pfo, STROBJ* pstro, BYTE method, WORD record, IFIMETRICS* ifi,
                      TextState* state) {
  (void)pstro;
  if (pdev == nullptr || pfo == nullptr || state == nullptr) return -1;
  if (method == FONT_METHOD_DEVICE) {
    if (pdev->fontRecords == nullptr || record >= pdev->fontRecordCount) return -1;
    const FontRecordEntry& entry = pdev->fontRecords[record];
    state->name = FontNameRecord{};
    std::memcpy(state->name.name, entry.pclName, kTmRecordNameBytes);
    state->name.method = FONT_METHOD_DEVICE;
    state->name.symbolSet = entry.symbolSet;
    state->nameLength = kTmRecordNameBytes;
    return 0;
  }
  if (ifi == nullptr) return -1;
  const auto* face = reinterpret_cast<LPCWSTR>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
  if (method == FONT_METHOD_TRUETYPE) {
    FONT_NameTrueTypeFont(face, ifi->fsSelection, &state->name);
  } else {
    FONT_NameBitmapFont(face, state->charSize, state->charAngle, state->xScale, pfo->flFontType, &state->name);
    // The engine renders the glyphs turned and scaled already.
    state->charAngle = 0;
    state->xScale = 1.0f;
  }
  state->nameLength = static_cast<WORD>(strnlen(state->name.name, FONT_NAME_BYTES));
  return 0;
}
