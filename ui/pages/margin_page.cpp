// The paper margin page: the side maps and the side icons.
#include "pages/margin_page.h"

namespace {

// Side j's place in the store's caller order.
constexpr INT kCallerOfSide[MARGP_SIDES] = {3, 0, 2, 1};

constexpr bool CallerMapIsAPermutation() {
  bool seen[MARGP_SIDES] = {};
  for (INT side = 0; side < MARGP_SIDES; ++side) {
    if (kCallerOfSide[side] < 0 || kCallerOfSide[side] >= MARGP_SIDES || seen[kCallerOfSide[side]]) return false;
    seen[kCallerOfSide[side]] = true;
  }
  return true;
}
static_assert(CallerMapIsAPermutation());
// Caller (c0, c1, c2, c3) is the row (c3, c0, c2, c1).
static_assert(kCallerOfSide[0] == 3 && kCallerOfSide[1] == 0 && kCallerOfSide[2] == 2 && kCallerOfSide[3] == 1);

struct SideIcons {
  INT nControlId;
  INT nPortrait;   // orientation value 1
  INT nLandscape;  // orientation value 2
};
constexpr SideIcons kSideIcons[] = {
    {1661, 876, 900},
    {1662, 882, 881},
    {1663, 884, 883},
    {1664, 880, 879},
};
static_assert(sizeof(kSideIcons) / sizeof(kSideIcons[0]) == MARGP_SIDES);

}  // namespace

const WORD MARGP_SideSettings[MARGP_SIDES] = {1825, 1827, 1826, 1828};

void PG_MarginRowFromCaller(const LONG* plCaller, INT32* pnRow) {
  if (plCaller == nullptr || pnRow == nullptr) return;
  for (INT side = 0; side < MARGP_SIDES; ++side) pnRow[side] = static_cast<INT32>(plCaller[kCallerOfSide[side]]);
}

void PG_MarginCallerFromRow(const INT32* pnRow, LONG* plCaller) {
  if (plCaller == nullptr || pnRow == nullptr) return;
  for (INT side = 0; side < MARGP_SIDES; ++side) plCaller[kCallerOfSide[side]] = pnRow[side];
}

BOOL PG_MarginSideIcon(DWORD dwOrientation, INT nOrientations, INT nControlId, INT* pnIconId) {
  if (pnIconId == nullptr || nOrientations > 2) return FALSE;
  if (dwOrientation != 1 && dwOrientation != 2) return FALSE;
  for (const SideIcons& icons : kSideIcons) {
    if (icons.nControlId != nControlId) continue;
    *pnIconId = dwOrientation == 1 ? icons.nPortrait : icons.nLandscape;
    return TRUE;
  }
  return FALSE;
}
