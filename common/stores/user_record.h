// The per-user settings record ("UserSettingInfo"): its 980-byte layout, the
// list of its fields with the printer settings they hold, and the conversion
// of older stored versions. Leaf code: no data-manager, spooler or registry
// call, so that the data manager can link it.
#pragma once

#include <windows.h>

#include <cstddef>

constexpr WORD USTORE_USER_RECORD_VERSION = 3;
constexpr DWORD USTORE_USER_RECORD_SIZE = 980;
constexpr DWORD USTORE_USER_RECORD_V2_SIZE = 556;
constexpr DWORD USTORE_USER_RECORD_V1_SIZE = 484;
constexpr WORD USTORE_PART_A_LENGTH = 354;
constexpr WORD USTORE_PART_B_LENGTH = 548;

// Version 3, little-endian; texts are UTF-16 and NUL-terminated in their field.
struct UserSettingRecord {
  WORD wVersion;
  WORD wSetting8203;
  WORD wSetting8204;
  WORD wSetting5137;
  WCHAR szModelName[32];
  WORD cbPartA;
  // part A: settings that may be shared by all users
  WCHAR szSetting5129[25];
  WCHAR szSetting5130[5];
  WORD wSetting5146;
  WCHAR szSetting5147[129];
  WCHAR szSetting5159[17];
  WORD cbPartB;
  WORD wReserved1;
  // part B: settings only ever taken from the user's own copy
  WCHAR szSetting5150[33];
  WCHAR szSetting5148[13];
  WCHAR szSetting5161[17];
  WCHAR szSetting5167[33];
  BYTE bSetting5165;
  BYTE abReserved2[3];
  DWORD dwSetting5169;
  DWORD dwSetting5171;
  DWORD dwSetting5173;
  WORD wSetting5178;
  WCHAR szSetting5174[33];
  WCHAR szSetting5175[17];
  WCHAR szSetting5176[33];
  WCHAR szSetting5180[25];
  WCHAR szSetting5182[17];
  BYTE bSetting5183;
  BYTE bReserved3;
  WCHAR szSetting5184[25];
  WCHAR szSetting5185[17];
  WORD wReserved4;
};

static_assert(sizeof(UserSettingRecord) == USTORE_USER_RECORD_SIZE);
static_assert(offsetof(UserSettingRecord, szModelName) == 8);
static_assert(offsetof(UserSettingRecord, cbPartA) == 72);
static_assert(offsetof(UserSettingRecord, szSetting5129) == 74);
static_assert(offsetof(UserSettingRecord, szSetting5130) == 124);
static_assert(offsetof(UserSettingRecord, wSetting5146) == 134);
static_assert(offsetof(UserSettingRecord, szSetting5147) == 136);
static_assert(offsetof(UserSettingRecord, szSetting5159) == 394);
static_assert(offsetof(UserSettingRecord, cbPartB) == 428);
static_assert(offsetof(UserSettingRecord, szSetting5150) == 432);
static_assert(offsetof(UserSettingRecord, szSetting5148) == 498);
static_assert(offsetof(UserSettingRecord, szSetting5161) == 524);
static_assert(offsetof(UserSettingRecord, szSetting5167) == 558);
static_assert(offsetof(UserSettingRecord, bSetting5165) == 624);
static_assert(offsetof(UserSettingRecord, dwSetting5169) == 628);
static_assert(offsetof(UserSettingRecord, dwSetting5171) == 632);
static_assert(offsetof(UserSettingRecord, dwSetting5173) == 636);
static_assert(offsetof(UserSettingRecord, wSetting5178) == 640);
static_assert(offsetof(UserSettingRecord, szSetting5174) == 642);
static_assert(offsetof(UserSettingRecord, szSetting5175) == 708);
static_assert(offsetof(UserSettingRecord, szSetting5176) == 742);
static_assert(offsetof(UserSettingRecord, szSetting5180) == 808);
static_assert(offsetof(UserSettingRecord, szSetting5182) == 858);
static_assert(offsetof(UserSettingRecord, bSetting5183) == 892);
static_assert(offsetof(UserSettingRecord, szSetting5184) == 894);
static_assert(offsetof(UserSettingRecord, szSetting5185) == 944);

// The two parts as byte ranges of the record.
constexpr DWORD USTORE_PART_A_OFFSET = offsetof(UserSettingRecord, szSetting5129);
constexpr DWORD USTORE_PART_B_OFFSET = offsetof(UserSettingRecord, szSetting5150);
static_assert(USTORE_PART_A_OFFSET + USTORE_PART_A_LENGTH == offsetof(UserSettingRecord, cbPartB));
static_assert(USTORE_PART_B_OFFSET + USTORE_PART_B_LENGTH == USTORE_USER_RECORD_SIZE);

// Which part of the record a field belongs to.
enum : BYTE { USTORE_FIELD_HEADER = 0, USTORE_FIELD_PART_A = 1, USTORE_FIELD_PART_B = 2 };

// How a field stores its setting's value.
enum : BYTE {
  USTORE_FIELD_WORD = 1,   // u16
  USTORE_FIELD_DWORD = 2,  // u32 (a flag)
  USTORE_FIELD_BYTE = 3,
  USTORE_FIELD_TEXT = 4,   // UTF-16, NUL-terminated within the field
};

struct UserRecordField {
  WORD wSetting;  // the printer setting the field holds
  WORD wOffset;   // from the start of the record
  WORD cbSize;
  BYTE bKind;     // USTORE_FIELD_WORD...
  BYTE bPart;     // USTORE_FIELD_HEADER...
};

// Every field that holds a setting, in record order and so part by part (the
// model name, the part lengths and the zero fields are not among them).
extern const UserRecordField g_UserRecordFields[];
extern const DWORD g_UserRecordFieldCount;

// The fields of one part (USTORE_FIELD_HEADER, _PART_A or _PART_B), which
// stand together in the list: FALSE for another part.
BOOL USTORE_GetUserRecordFields(BYTE bPart, const UserRecordField** ppFields, DWORD* pdwCount);

// Converts a stored record of cbStored bytes over the caller's record (whose
// other bytes stay): version 3 copies 980 bytes, version 2 its 556 bytes,
// version 1 its six fields into their version-3 places. The result carries
// version 3 and the part lengths 354 and 548; with fConversion set, a record of
// version 1 or 2 gets setting 5178 = 7. FALSE (nothing changed) for another
// version, or when cbStored is below the stored version's size (980, 556 or
// 484 bytes).
BOOL USTORE_ConvertUserRecord(const BYTE* pStored, DWORD cbStored, UserSettingRecord* pOut,
                              BOOL fConversion);
