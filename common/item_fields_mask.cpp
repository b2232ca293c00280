// The device-mode field mask of the running system.
#include <iterator>

#include "item_table.h"
#include "model_db/model_queries.h"
#include "utilities.h"

namespace {

// Bits of a column word: the uses, and the model-dependent bit.
constexpr BYTE kNeedsModelFlag = 4;

// A word of 0 in abColumns leaves the field out on that platform, and 7 is the 3 of the plain
// fields plus the model-dependent bit 4. The column order must match the indexes ColumnOf returns.
struct FieldRow {
  DWORD dwField;
  BYTE abColumns[4];  // Windows 95, later Windows 9x, NT 4, 2000 and later
};

// clang-format off
constexpr FieldRow kFieldRows[] = {
  {DM_ORIENTATION,   {3, 3, 3, 3}},  // 7
  {DM_PAPERSIZE,     {3, 3, 3, 3}},  // 8
  {DM_SCALE,         {3, 3, 3, 3}},  // 11
  {DM_COPIES,        {3, 3, 3, 3}},  // 12
  {DM_DEFAULTSOURCE, {3, 3, 3, 3}},  // 13
  {DM_PRINTQUALITY,  {3, 3, 3, 3}},  // 20
  {DM_COLOR,         {3, 3, 3, 3}},  // 15
  {DM_DUPLEX,        {3, 3, 3, 3}},  // 16
  {DM_YRESOLUTION,   {3, 3, 3, 3}},  // 21
  {DM_TTOPTION,      {3, 3, 3, 3}},  // 17
  {DM_COLLATE,       {3, 3, 3, 3}},  // 18
  {DM_FORMNAME,      {0, 0, 3, 3}},  // 19
  {DM_ICMMETHOD,     {7, 7, 7, 7}},  // 22
  {DM_ICMINTENT,     {7, 7, 7, 7}},  // 23
  {DM_MEDIATYPE,     {7, 7, 7, 7}},  // 24
  {DM_DITHERTYPE,    {7, 7, 7, 7}},  // 25
};
// clang-format on

int ColumnOf(WORD wPlatform) {
  switch (wPlatform) {
    case UTIL_PLATFORM_WIN95_4:
      return 0;
    case UTIL_PLATFORM_WIN98:
      return 1;
    case UTIL_PLATFORM_NT4:
      return 2;
    case UTIL_PLATFORM_NT5:
      return 3;
    default:
      // An unknown platform has no column; ITEM_BuildFieldsMask then answers 0 with an empty mask.
      return -1;
  }
}

}  // namespace

INT ITEM_BuildFieldsMask(ModelContext* pContext, DWORD* pdwMask, WORD wUse) {
  if (pdwMask == nullptr) return 0;
  *pdwMask = 0;
  // The mask is already cleared here, so a rejected use, like the failures below, leaves the
  // caller with 0 rather than stale bits.
  if (wUse != ITEM_FIELDS_NEW && wUse != ITEM_FIELDS_SUPPORTED) return 0;
  WORD platform = 0;
  if (UTIL_GetPlatformCode(&platform) != 1) return 0;
  const int column = ColumnOf(platform);
  if (column < 0) return 0;
  SHORT level = 0;
  // A negative answer is a failure, and only 1 can open the model-dependent fields; level itself
  // is not read.
  const INT levelCheck = UTIL_CheckPlatformLevel(&level);
  if (levelCheck < 0) return 0;
  // Windows 95 and NT 4 and older never carry the model-dependent fields.
  const bool modelFieldsAllowed = levelCheck == 1 && DDD_GetModelFlagByte(pContext) > 0;

  DWORD mask = 0;
  // With column 0, DM_FORMNAME has word 0 and is skipped by the use test; DM_ICMMETHOD has 7,
  // passes it, and then still needs modelFieldsAllowed.
  for (const FieldRow& row : kFieldRows) {
    const BYTE word = row.abColumns[column];
    if ((word & wUse) == 0) continue;
    if ((word & kNeedsModelFlag) != 0 && !modelFieldsAllowed) continue;
    mask |= row.dwField;
  }
  *pdwMask = mask;
  return 1;
}
