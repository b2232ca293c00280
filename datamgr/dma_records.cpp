// The record layouts of the DMA_ functions in the wide and the ANSI form.
#include "dma_records.h"

#include <cstring>

#include "dma_functions.h"
#include "le_bytes.h"
#include "stores/fax_list_layout.h"
#include "stores/paper_margin_entry.h"

namespace {

// Works on a real array only; for a pointer the division would give a meaningless count. That is
// why the record layouts carry dwFieldCount beside their pFields pointer.
#define DMX_COUNT(table) static_cast<DWORD>(sizeof(table) / sizeof(table[0]))

// Each table ends where its record ends: the last field's end is the size.
constexpr DWORD LayoutEnd(const DmaRecordField* fields, DWORD count) {
  // Relies on the last row of the table being the field that ends the record, and on count being
  // at least 1. For the wide watermark table the last row gives 216 + 92 = 308.
  return fields[count - 1].wOffset + fields[count - 1].cbSize;
}

#ifndef KEST_DM_ANSI

// The wide offsets leave gaps that no row covers: setting 300 takes one byte at 200 while the next
// field starts at 204, and 302 takes the byte at 208 before 303 at 210. Code that walks the rows
// therefore does not touch the gap bytes.
constexpr DmaRecordField kWatermarkFields[] = {
    {297, 0, 66},    {299, 66, 130}, {301, 196, 4}, {300, 200, 1}, {1287, 204, 4},
    {302, 208, 1},   {303, 210, 2},  {1288, 212, 4}, {304, 216, 92},
};
constexpr DmaRecordField kCoverFields[] = {
    {1819, 0, 82}, {1820, 82, 82}, {1821, 164, 418}, {1822, 582, 62}, {1823, 644, 62},
};
// Just the paper code is a row here. The margins are found through wMarginsOffset, so the record
// size must be given separately; LayoutEnd of this table would be 2.
constexpr DmaRecordField kMarginFields[] = {{1824, 0, 2}};
constexpr WORD kMarginsAt = offsetof(PaperMarginEntry, alMargins);
constexpr DWORD kMarginRecordSize = sizeof(PaperMarginEntry);
constexpr DmaRecordField kFaxEntryFields[] = {
    {1794, offsetof(FaxListEntry, wKind), 2},
    {1795, offsetof(FaxListEntry, szNumber), sizeof(FaxListEntry::szNumber)},
    {1796, offsetof(FaxListEntry, wPrefix), 2},
    {1797, offsetof(FaxListEntry, szName), sizeof(FaxListEntry::szName)},
    {1798, offsetof(FaxListEntry, szCompany), sizeof(FaxListEntry::szCompany)},
    {1810, offsetof(FaxListEntry, wField3), 2},
    {1811, offsetof(FaxListEntry, wFieldChoice), 2},
    {1812, offsetof(FaxListEntry, wField4Number), 2},
    {1813, offsetof(FaxListEntry, szField4Text), sizeof(FaxListEntry::szField4Text)},
    {1814, offsetof(FaxListEntry, wField1Number), 2},
    {1815, offsetof(FaxListEntry, wField1Switch), 2},
    {1816, offsetof(FaxListEntry, szField1List), sizeof(FaxListEntry::szField1List)},
    {1817, offsetof(FaxListEntry, szField5Text), sizeof(FaxListEntry::szField5Text)},
    {1818, offsetof(FaxListEntry, szField6Text), sizeof(FaxListEntry::szField6Text)},
};
// These sizes are fixed by the exchanged record format. A changed field width or structure member
// stops the build here instead of silently shifting the data callers pass.
static_assert(LayoutEnd(kWatermarkFields, DMX_COUNT(kWatermarkFields)) == 308);
static_assert(LayoutEnd(kCoverFields, DMX_COUNT(kCoverFields)) == 706);
static_assert(LayoutEnd(kFaxEntryFields, DMX_COUNT(kFaxEntryFields)) == 742);
static_assert(kMarginRecordSize == 20 && kMarginsAt == 4);

constexpr DmaFaxHeaderLayout kFaxHeader = {
    sizeof(FaxListHeader), offsetof(FaxListHeader, wCount), offsetof(FaxListHeader, szFirstText),
    offsetof(FaxListHeader, szSecondText), sizeof(FaxListHeader::szSignature)};
static_assert(kFaxHeader.cbHeader == 1442);

// The field pointer and count stay empty in this constant. DMX_UserRecordLayout combines it with
// g_UserRecordFields, so code must take the layout from there and not from kUserRecord.
constexpr DmaUserRecordLayout kUserRecord = {
    USTORE_USER_RECORD_SIZE, USTORE_USER_RECORD_V2_SIZE, USTORE_USER_RECORD_V1_SIZE,
    offsetof(UserSettingRecord, szModelName), sizeof(UserSettingRecord::szModelName),
    nullptr, 0};

#else  // the ANSI build

// Fields follow one another without gaps (the ANSI layouts are packed).
constexpr bool Packed(const DmaRecordField* fields, DWORD count, WORD start) {
  // Runs a cursor through the table: each offset must equal the sum of the sizes before it. In the
  // ANSI watermark table 0 + 33 = 33, 33 + 65 = 98 and 98 + 4 = 102 match the next offsets; a gap
  // or an overlap makes the result false and fails the static_assert.
  WORD at = start;
  for (DWORD i = 0; i < count; ++i) {
    if (fields[i].wOffset != at) return false;
    at = static_cast<WORD>(at + fields[i].cbSize);
  }
  return true;
}

// The settings and their order match the wide table, but not each width is simply halved: 300 and
// 302 grow from one byte to two, 1287 and 1288 shrink from four to two, and 301 keeps its four
// bytes.
constexpr DmaRecordField kWatermarkFields[] = {
    {297, 0, 33},   {299, 33, 65},  {301, 98, 4},   {300, 102, 2}, {1287, 104, 2},
    {302, 106, 2},  {303, 108, 2},  {1288, 110, 2}, {304, 112, 50},
};
constexpr DmaRecordField kCoverFields[] = {
    {1819, 0, 41}, {1820, 41, 41}, {1821, 82, 209}, {1822, 291, 31}, {1823, 322, 31},
};
constexpr DmaRecordField kMarginFields[] = {{1824, 0, 2}};
// The margins follow the two-byte paper code directly, without the wide layout's padding: 2 + 4 *
// 4 = 18 bytes. They therefore start at an address that may not be aligned for a LONG.
constexpr WORD kMarginsAt = 2;
constexpr DWORD kMarginRecordSize = 18;
constexpr DmaRecordField kFaxEntryFields[] = {
    {1794, 0, 2},    {1795, 2, 129},  {1796, 131, 2},  {1797, 133, 41}, {1798, 174, 83},
    {1810, 257, 2},  {1811, 259, 2},  {1812, 261, 2},  {1813, 263, 9},  {1814, 272, 2},
    {1815, 274, 2},  {1816, 276, 60}, {1817, 336, 21}, {1818, 357, 21},
};
static_assert(Packed(kWatermarkFields, DMX_COUNT(kWatermarkFields), 0));
static_assert(Packed(kCoverFields, DMX_COUNT(kCoverFields), 0));
static_assert(Packed(kFaxEntryFields, DMX_COUNT(kFaxEntryFields), 0));
static_assert(LayoutEnd(kWatermarkFields, DMX_COUNT(kWatermarkFields)) == 162);
static_assert(LayoutEnd(kCoverFields, DMX_COUNT(kCoverFields)) == 353);
static_assert(LayoutEnd(kFaxEntryFields, DMX_COUNT(kFaxEntryFields)) == 378);
static_assert(kMarginsAt + 4 * sizeof(LONG) == kMarginRecordSize);

// Signature 8 bytes, count, the two texts of 41 and 671 bytes.
constexpr DmaFaxHeaderLayout kFaxHeader = {722, 8, 10, 51, 8};
// The positions add up as 8 + 2 = 10 for the first text, 10 + 41 = 51 for the second and 51 + 671
// = 722 for the end.
static_assert(kFaxHeader.dwText2Offset + 671 == kFaxHeader.cbHeader);

// Version word, the three header settings, the 32-byte model name, the part-A
// length, part A, the part-B length, part B.
constexpr UserRecordField kAnsiUserFields[] = {
    {8203, 2, 2, USTORE_FIELD_WORD, USTORE_FIELD_HEADER},
    {8204, 4, 2, USTORE_FIELD_WORD, USTORE_FIELD_HEADER},
    {5137, 6, 2, USTORE_FIELD_WORD, USTORE_FIELD_HEADER},
    {5129, 42, 25, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A},
    {5130, 67, 5, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A},
    {5146, 72, 2, USTORE_FIELD_WORD, USTORE_FIELD_PART_A},
    {5147, 74, 129, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A},
    {5159, 203, 17, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A},
    {5150, 222, 33, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5148, 255, 13, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5161, 268, 17, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5167, 285, 33, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5165, 318, 1, USTORE_FIELD_BYTE, USTORE_FIELD_PART_B},
    {5169, 319, 2, USTORE_FIELD_WORD, USTORE_FIELD_PART_B},
    {5171, 321, 2, USTORE_FIELD_WORD, USTORE_FIELD_PART_B},
    {5173, 323, 2, USTORE_FIELD_WORD, USTORE_FIELD_PART_B},
    {5178, 325, 2, USTORE_FIELD_WORD, USTORE_FIELD_PART_B},
    {5174, 327, 33, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5175, 360, 17, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5176, 377, 33, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5180, 410, 25, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5182, 435, 17, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5183, 452, 1, USTORE_FIELD_BYTE, USTORE_FIELD_PART_B},
    {5184, 453, 25, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
    {5185, 478, 17, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B},
};
// The length word of part A follows the model name, 8 + 32 = 40, and part A runs from 42 to 220,
// giving 178 bytes. Part B's length word is at 220 and its data runs from 222 to 495, giving 273.
// Moving a field means adjusting these constants as well as the table.
constexpr WORD kAnsiPartALengthAt = 40;
constexpr WORD kAnsiPartBLengthAt = 220;
constexpr WORD kAnsiPartALength = 220 - 42;
constexpr WORD kAnsiPartBLength = 495 - 222;
static_assert(478 + 17 == 495);

constexpr DmaUserRecordLayout kUserRecord = {495, 284, 247, 8, 32, kAnsiUserFields, DMX_COUNT(kAnsiUserFields)};

// A version-1 record: the header and model name, then six fields of parts A
// and B in an older order.
struct AnsiV1Field {
  WORD wFrom;
  WORD wTo;
  WORD cbSize;
};
// Source offsets run without gaps from 40 to 247, while the targets jump between the parts: the 33
// bytes at 40 go to part B at 222, and the 25 bytes at 86 go to part A at 42. Each target and size
// must match a row of kAnsiUserFields.
constexpr AnsiV1Field kAnsiVersion1Fields[] = {
    {40, 222, 33}, {73, 255, 13}, {86, 42, 25}, {111, 67, 5}, {116, 72, 2}, {118, 74, 129},
};
static_assert(118 + 129 == 247);
// Repeats the offset of the 5178 row in kAnsiUserFields; the two must change together.
constexpr WORD kAnsi5178At = 325;

#endif

// The order of the rows is the order of the target numbers, because DMX_RecordLayout indexes this
// array by the distance from DMA_TARGET_WATERMARK. A new target needs its row in the same place
// and a wider range check there.
constexpr DmaRecordLayout kLayouts[] = {
    {kWatermarkFields, DMX_COUNT(kWatermarkFields), LayoutEnd(kWatermarkFields, DMX_COUNT(kWatermarkFields)), 0},
    {kCoverFields, DMX_COUNT(kCoverFields), LayoutEnd(kCoverFields, DMX_COUNT(kCoverFields)), 0},
    {kMarginFields, DMX_COUNT(kMarginFields), kMarginRecordSize, kMarginsAt},
    {kFaxEntryFields, DMX_COUNT(kFaxEntryFields), LayoutEnd(kFaxEntryFields, DMX_COUNT(kFaxEntryFields)), 0},
};

// "QRLN001" in the characters of this build.
constexpr char kFaxSignature[] = "QRLN001";

}  // namespace

const DmaRecordLayout* DMX_RecordLayout(INT nTarget) {
  if (nTarget < DMA_TARGET_WATERMARK || nTarget > DMA_TARGET_FAX_ENTRY) return nullptr;
  return &kLayouts[nTarget - DMA_TARGET_WATERMARK];
}

const DmaFaxHeaderLayout& DMX_FaxHeaderLayout() { return kFaxHeader; }

bool DMX_HasFaxSignature(const BYTE* pList) {
  constexpr DWORD kUnit = sizeof(DM_TCHAR);
  // The loop covers eight characters, the seven visible ones and the terminator, so a longer text
  // that merely begins with the signature is refused. Each character is compared in its full
  // width, which means that in a wide build its high byte must be zero. The list must have at
  // least 8 * kUnit readable bytes.
  for (DWORD i = 0; i < sizeof(kFaxSignature); ++i) {
    if (LE_ReadBytes(pList + kUnit * i, kUnit) != static_cast<BYTE>(kFaxSignature[i])) return false;
  }
  return true;
}

void DMX_WriteFaxSignature(BYTE* pList) {
  constexpr DWORD kUnit = sizeof(DM_TCHAR);
  // Writes the same eight characters that DMX_HasFaxSignature compares, terminator included, and
  // leaves the rest of the header alone.
  for (DWORD i = 0; i < sizeof(kFaxSignature); ++i) {
    LE_WriteBytes(pList + kUnit * i, static_cast<BYTE>(kFaxSignature[i]), kUnit);
  }
}

const DmaUserRecordLayout& DMX_UserRecordLayout() {
#ifndef KEST_DM_ANSI
  // Built on the first call and kept for the life of the module, so the returned reference stays
  // valid for callers.
  static const DmaUserRecordLayout kWide = {kUserRecord.cbRecord,       kUserRecord.cbVersion2,
                                            kUserRecord.cbVersion1,     kUserRecord.dwModelNameOffset,
                                            kUserRecord.cbModelName,    g_UserRecordFields,
                                            g_UserRecordFieldCount};
  return kWide;
#else
  return kUserRecord;
#endif
}

bool DMX_ConvertUserRecord(const BYTE* pStored, BYTE* pOut, bool fConversion) {
  const DmaUserRecordLayout& layout = DMX_UserRecordLayout();
  // The output is cleared before the version is read from the input, so the two buffers must not
  // overlap. The clearing also gives zero to fields an older record does not have.
  std::memset(pOut, 0, layout.cbRecord);
  const WORD version = LE_ReadWord(pStored);
#ifndef KEST_DM_ANSI
  // The stored size follows from the version word alone. An unlisted version is passed on with the
  // current size, and USTORE_ConvertUserRecord decides the result.
  const DWORD stored = version == 1   ? layout.cbVersion1
                       : version == 2 ? layout.cbVersion2
                                      : layout.cbRecord;
  return USTORE_ConvertUserRecord(pStored, stored, reinterpret_cast<UserSettingRecord*>(pOut),
                                  fConversion ? TRUE : FALSE) != FALSE;
#else
  switch (version) {
    case 3:
      std::memcpy(pOut, pStored, layout.cbRecord);
      break;
    case 2:
      // A version-2 record is copied as a prefix: its 284 bytes keep their offsets, and the bytes
      // after them stay zero from the clearing above.
      std::memcpy(pOut, pStored, layout.cbVersion2);
      break;
    case 1:
      for (const AnsiV1Field& f : kAnsiVersion1Fields) std::memcpy(pOut + f.wTo, pStored + f.wFrom, f.cbSize);
      break;
    default:
      return false;
  }
  // These words are written after the copy because an older record brings its own version word,
  // and version 1 has no length words among the copied fields. Done earlier, a copy would
  // overwrite them.
  LE_WriteWord(pOut, USTORE_USER_RECORD_VERSION);
  LE_WriteWord(pOut + kAnsiPartALengthAt, kAnsiPartALength);
  LE_WriteWord(pOut + kAnsiPartBLengthAt, kAnsiPartBLength);
  // A record that was already current keeps its own 5178 value, even with fConversion set.
  if (version != USTORE_USER_RECORD_VERSION && fConversion) LE_WriteWord(pOut + kAnsi5178At, 7);
  return true;
#endif
}
