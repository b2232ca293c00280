// The per-user settings record: its field list and the conversion of older
// stored versions.
#include "stores/user_record.h"

#include <cstring>

#include "le_bytes.h"

// Drives the handling of the settings record from tables instead of per-field code. One table ties
// each setting number to its offset, size, storage kind and part, and callers that fill, clear or
// apply a record walk it or ask for the slice of one part. A second, smaller table maps the oldest
// stored layout to the current one. The conversion picks its path from the version word at the
// start of the stored bytes, then stamps the current version and part lengths on the result.
#define USTORE_FIELD(setting, member, kind, part)                                                 \
  UserRecordField {                                                                               \
    setting, static_cast<WORD>(offsetof(UserSettingRecord, member)),                              \
        static_cast<WORD>(sizeof(UserSettingRecord::member)), kind, part                          \
  }

// Entries of one part must stay next to each other, because the part lookup below returns a single
// pointer and count. A new entry placed among those of another part would cut its own part short.
const UserRecordField g_UserRecordFields[] = {
    USTORE_FIELD(8203, wSetting8203, USTORE_FIELD_WORD, USTORE_FIELD_HEADER),
    USTORE_FIELD(8204, wSetting8204, USTORE_FIELD_WORD, USTORE_FIELD_HEADER),
    USTORE_FIELD(5137, wSetting5137, USTORE_FIELD_WORD, USTORE_FIELD_HEADER),
    USTORE_FIELD(5129, szSetting5129, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A),
    USTORE_FIELD(5130, szSetting5130, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A),
    USTORE_FIELD(5146, wSetting5146, USTORE_FIELD_WORD, USTORE_FIELD_PART_A),
    USTORE_FIELD(5147, szSetting5147, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A),
    USTORE_FIELD(5159, szSetting5159, USTORE_FIELD_TEXT, USTORE_FIELD_PART_A),
    USTORE_FIELD(5150, szSetting5150, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5148, szSetting5148, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5161, szSetting5161, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5167, szSetting5167, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5165, bSetting5165, USTORE_FIELD_BYTE, USTORE_FIELD_PART_B),
    USTORE_FIELD(5169, dwSetting5169, USTORE_FIELD_DWORD, USTORE_FIELD_PART_B),
    USTORE_FIELD(5171, dwSetting5171, USTORE_FIELD_DWORD, USTORE_FIELD_PART_B),
    USTORE_FIELD(5173, dwSetting5173, USTORE_FIELD_DWORD, USTORE_FIELD_PART_B),
    USTORE_FIELD(5178, wSetting5178, USTORE_FIELD_WORD, USTORE_FIELD_PART_B),
    USTORE_FIELD(5174, szSetting5174, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5175, szSetting5175, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5176, szSetting5176, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5180, szSetting5180, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5182, szSetting5182, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5183, bSetting5183, USTORE_FIELD_BYTE, USTORE_FIELD_PART_B),
    USTORE_FIELD(5184, szSetting5184, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
    USTORE_FIELD(5185, szSetting5185, USTORE_FIELD_TEXT, USTORE_FIELD_PART_B),
};

#undef USTORE_FIELD

const DWORD g_UserRecordFieldCount = sizeof(g_UserRecordFields) / sizeof(g_UserRecordFields[0]);

// Finds the run by scanning to the first entry of the part and on to the first entry of another.
// For part A this gives first = 3 and end = 8, so five fields starting at setting 5129.
BOOL USTORE_GetUserRecordFields(BYTE bPart, const UserRecordField** ppFields, DWORD* pdwCount) {
  if (ppFields == nullptr || pdwCount == nullptr || bPart > USTORE_FIELD_PART_B) return FALSE;
  DWORD first = 0;
  while (first < g_UserRecordFieldCount && g_UserRecordFields[first].bPart != bPart) ++first;
  DWORD end = first;
  while (end < g_UserRecordFieldCount && g_UserRecordFields[end].bPart == bPart) ++end;
  *ppFields = g_UserRecordFields + first;
  *pdwCount = end - first;
  return TRUE;
}

namespace {

// Where the six fields of a version-1 record sit.
struct V1Field {
  WORD wFrom;
  WORD wTo;
  WORD cbSize;
};

// The old offsets follow each other without gaps: 72 + 66 = 138, 138 + 26 = 164, 164 + 50 = 214,
// and so on. Sizes are taken from the current record, so resizing one of these members would also
// change how many old bytes are read.
constexpr V1Field kVersion1Fields[] = {
    {72, offsetof(UserSettingRecord, szSetting5150), sizeof(UserSettingRecord::szSetting5150)},
    {138, offsetof(UserSettingRecord, szSetting5148), sizeof(UserSettingRecord::szSetting5148)},
    {164, offsetof(UserSettingRecord, szSetting5129), sizeof(UserSettingRecord::szSetting5129)},
    {214, offsetof(UserSettingRecord, szSetting5130), sizeof(UserSettingRecord::szSetting5130)},
    {224, offsetof(UserSettingRecord, wSetting5146), sizeof(UserSettingRecord::wSetting5146)},
    {226, offsetof(UserSettingRecord, szSetting5147), sizeof(UserSettingRecord::szSetting5147)},
};
// Ties the end of the last old field, 226 + 258 = 484, to the size checked before the copy, so
// that the loop cannot read past a record that passed the check.
static_assert(226 + sizeof(UserSettingRecord::szSetting5147) == USTORE_USER_RECORD_V1_SIZE);

constexpr WORD kConvertedLayoutValue = 7;  // setting 5178 of a record made before version 3

}  // namespace

BOOL USTORE_ConvertUserRecord(const BYTE* pStored, DWORD cbStored, UserSettingRecord* pOut, BOOL fConversion) {
  // The version word takes two bytes, so anything shorter is refused before it is read.
  if (pStored == nullptr || pOut == nullptr || cbStored < sizeof(WORD)) return FALSE;
  BYTE* out = reinterpret_cast<BYTE*>(pOut);
  const WORD version = LE_ReadWord(pStored);
  switch (version) {
    case 3:
      if (cbStored < USTORE_USER_RECORD_SIZE) return FALSE;
      std::memcpy(out, pStored, USTORE_USER_RECORD_SIZE);
      break;
    case 2:
      if (cbStored < USTORE_USER_RECORD_V2_SIZE) return FALSE;
      // The copy ends at byte 556, inside szSetting5161 (bytes 524 to 557). The last code unit of
      // that text therefore stays as the caller had it, and a caller that prepares the record with
      // zeros there keeps it terminated.
      std::memcpy(out, pStored, USTORE_USER_RECORD_V2_SIZE);
      break;
    case 1:
      if (cbStored < USTORE_USER_RECORD_V1_SIZE) return FALSE;
      for (const V1Field& f : kVersion1Fields) std::memcpy(out + f.wTo, pStored + f.wFrom, f.cbSize);
      break;
    default:
      return FALSE;
  }
  // Stamped after the copy, since the copies for versions 2 and 3 bring the stored header words
  // along.
  pOut->wVersion = USTORE_USER_RECORD_VERSION;
  pOut->cbPartA = USTORE_PART_A_LENGTH;
  pOut->cbPartB = USTORE_PART_B_LENGTH;
  if (version != USTORE_USER_RECORD_VERSION && fConversion) pOut->wSetting5178 = kConvertedLayoutValue;
  return TRUE;
}
