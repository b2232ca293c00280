// The staple and punch position tables and the forward mapping.
#include "finishing_codes.h"

#include "setting_names.h"

// clang-format off
const FinishPositionRow g_FinishPositionRows[FINISH_ROW_COUNT] = {
  // staple punch          aligned crossed
  {0,  0,               0,  0},
  {3,  2,               1,  3},
  {5,  3,               4,  1},
  {7,  4,               2,  4},
  {1,  1,               3,  2},
  {4,  FINISH_NO_VALUE, 6,  5},
  {2,  FINISH_NO_VALUE, 5,  8},
  {6,  FINISH_NO_VALUE, 7,  6},
  {8,  FINISH_NO_VALUE, 8,  7},
  {9,  5,               9,  9},
  {10, FINISH_NO_VALUE, 10, 10},
  {11, FINISH_NO_VALUE, 11, 11},
};

const WORD g_StapleCodes[FINISH_INDEX_COUNT] = {
  0, 0x0101, 0x0202, 0x0303, 0x0404, 0x0103, 0x0104, 0x0204, 0x0203, 0x0606, 0x0707, 0x0808,
};

const WORD g_PunchCodes[FINISH_INDEX_COUNT] = {
  0, 0x0101, 0x0202, 0x0303, 0x0404, FINISH_NO_VALUE, FINISH_NO_VALUE, FINISH_NO_VALUE, FINISH_NO_VALUE,
  0x0606, FINISH_NO_VALUE, FINISH_NO_VALUE,
};
// clang-format on

namespace {

// 1 for the edges 1, 4, 16; 2 for 2, 8, 32; 0 for any other value.
int EdgeClass(WORD wEdge) {
  switch (wEdge) {
    case 1:
    case 4:
    case 16:
      return 1;
    case 2:
    case 8:
    case 32:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

BOOL FINISH_PositionCode(WORD wSetting, WORD wValue, LONG lOrientation, WORD wEdge, WORD* pwCode) {
  if (pwCode == nullptr || (wSetting != SETID_STAPLE && wSetting != SETID_PUNCH) || wValue == FINISH_NO_VALUE)
    return FALSE;
  const bool punch = wSetting == SETID_PUNCH;
  for (unsigned row = 0; row < FINISH_ROW_COUNT; ++row) {
    const FinishPositionRow& r = g_FinishPositionRows[row];
    if ((punch ? r.wPunchValue : r.wStapleValue) != wValue) continue;
    unsigned index = row;
    if (row >= 1 && row <= 8) {
      const int edgeClass = EdgeClass(wEdge);
      if ((lOrientation != 1 && lOrientation != 2) || edgeClass == 0) return FALSE;
      // Portrait with class 1 and landscape with class 2 put the position on the
      // same physical edge; the other two pairings cross it over.
      const bool aligned = (lOrientation == 1) == (edgeClass == 1);
      index = aligned ? r.bAlignedIndex : r.bCrossedIndex;
    }
    const WORD code = punch ? g_PunchCodes[index] : g_StapleCodes[index];
    if (code == FINISH_NO_VALUE) return FALSE;
    *pwCode = code;
    return TRUE;
  }
  return FALSE;
}
