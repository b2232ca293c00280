// Finishing positions back to setting values, from the same tables as the data
// manager's derived writes.
#include "finish_positions.h"

#include "finishing_codes.h"
#include "setting_names.h"

namespace {

// Zero stands for an edge value outside both classes. No lookup row that can match carries class
// 0, so such an edge ends as not found rather than falling into a class.
WORD EdgeClassOf(WORD wEdge) {
  switch (wEdge) {
    case 1:
    case 4:
    case 16:
      return FINISH_EDGE_CLASS_1;
    case 2:
    case 8:
    case 32:
      return FINISH_EDGE_CLASS_2;
    default:
      return 0;
  }
}

// Values of setting 267 for positions 1-4 of setting 325: portrait class 1,
// portrait class 2, landscape class 1, landscape class 2.
constexpr WORD kPositionValues[4][4] = {
    {6, 5, 5, 6},
    {8, 4, 4, 8},
    {1, 3, 3, 1},
    {2, 7, 7, 2},
};

}  // namespace

// The rows must close with a FINISH_TABLE_END row, as nothing else bounds the walk. On every
// failure *pwOut keeps what it held.
INT UTIL_LookupFinishPosition(WORD wWhich, const FinishLookupRow* pRows, const FinishPositionKey* pKey,
                              WORD* pwOut) {
  if (pRows == nullptr || pKey == nullptr || pwOut == nullptr) return 1;
  const WORD keyClass = EdgeClassOf(pKey->wEdge);
  for (const FinishLookupRow* row = pRows; row->wEdgeClass != FINISH_TABLE_END; ++row) {
    if (row->wOrientation != pKey->wOrientation) continue;
    // Checked before the comparison with the key, so a malformed row stops the search even when a
    // later row would fit.
    if (row->wEdgeClass != FINISH_EDGE_CLASS_1 && row->wEdgeClass != FINISH_EDGE_CLASS_2) return 1;
    if (row->wEdgeClass != keyClass) continue;
    *pwOut = wWhich == 1 ? row->wSecond : row->wFirst;
    return 0;
  }
  return 1;
}

INT UTIL_MapFinishPosition(const FinishPositionKey* pKey, WORD* pwOut) {
  if (pKey == nullptr || pwOut == nullptr || pKey->wPosition > 4) return 1;
  // Position 0 maps to 0 whatever the orientation and edge are; neither is checked here.
  if (pKey->wPosition == 0) {
    *pwOut = 0;
    return 0;
  }
  const WORD* values = kPositionValues[pKey->wPosition - 1];
  // The second values stay 0 because the lookup below passes 0 for wWhich and so reads the first.
  // Example: position 2, landscape, edge 8 takes the row {8, 4, 4, 8}, class 2, and gives 8.
  const FinishLookupRow rows[] = {
      {DMORIENT_PORTRAIT, FINISH_EDGE_CLASS_1, values[0], 0},
      {DMORIENT_PORTRAIT, FINISH_EDGE_CLASS_2, values[1], 0},
      {DMORIENT_LANDSCAPE, FINISH_EDGE_CLASS_1, values[2], 0},
      {DMORIENT_LANDSCAPE, FINISH_EDGE_CLASS_2, values[3], 0},
      {0, FINISH_TABLE_END, 0, 0},
  };
  return UTIL_LookupFinishPosition(0, rows, pKey, pwOut);
}

INT UTIL_MapFinishPositionOf(WORD wSetting, const FinishPositionKey* pKey, WORD* pwOut) {
  if ((wSetting != SETID_STAPLE && wSetting != SETID_PUNCH) || pKey == nullptr || pwOut == nullptr) return 1;
  const bool punch = wSetting == SETID_PUNCH;
  const WORD* codes = punch ? g_PunchCodes : g_StapleCodes;
  unsigned codeRow = FINISH_INDEX_COUNT;
  for (unsigned i = 0; i < FINISH_INDEX_COUNT; ++i) {
    // The gaps of the punch table hold FINISH_NO_VALUE, so without the first test a position of
    // 0xFFFF would match one of them.
    if (codes[i] != FINISH_NO_VALUE && codes[i] == pKey->wPosition) {
      codeRow = i;
      break;
    }
  }
  if (codeRow == FINISH_INDEX_COUNT) return 1;

  unsigned index = codeRow;
  // Only indexes 1 to 8 depend on orientation and edge. Index 0 and 9 to 11 name their own row in
  // both columns, so they need no inverse.
  if (codeRow >= 1 && codeRow <= 8) {
    const WORD edgeClass = EdgeClassOf(pKey->wEdge);
    if ((pKey->wOrientation != DMORIENT_PORTRAIT && pKey->wOrientation != DMORIENT_LANDSCAPE) ||
        edgeClass == 0)
      return 1;
    const bool aligned = (pKey->wOrientation == DMORIENT_PORTRAIT) == (edgeClass == FINISH_EDGE_CLASS_1);
    // The forward tables give the code index of each value row; the inverse
    // is the value row whose index names this code.
    index = FINISH_ROW_COUNT;
    // Each column holds 1 to 8 once, so at most one row fits. Example: staple code 0x0103 has
    // index 5; portrait with edge 1 is aligned and finds row 6, value 2, while landscape with edge
    // 1 is crossed and finds row 5, value 4.
    for (unsigned row = 1; row <= 8; ++row) {
      const BYTE forward =
          aligned ? g_FinishPositionRows[row].bAlignedIndex : g_FinishPositionRows[row].bCrossedIndex;
      if (forward == codeRow) {
        index = row;
        break;
      }
    }
    if (index == FINISH_ROW_COUNT) return 1;
  }
  const FinishPositionRow& row = g_FinishPositionRows[index];
  const WORD value = punch ? row.wPunchValue : row.wStapleValue;
  if (value == FINISH_NO_VALUE) return 1;
  *pwOut = value;
  return 0;
}
