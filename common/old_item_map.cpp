// The translation between the setting identifiers of older settings layouts
// and the current ones. Leaf code (no data-manager call): the data manager's
// public identifiers are these old identifiers.
#include "old_item_map.h"

namespace {

// Old identifiers first..last map one by one onto current ones from target on.
struct Run {
  // Both ends are inclusive. The last current identifier is not stored but follows from the length
  // of the run.
  WORD wFirst;
  WORD wLast;
  WORD wTarget;
};

// A range of old identifiers and the runs inside it, in order.
struct OldRange {
  // The bounds only select the range. An identifier between them that no run covers has no
  // translation.
  WORD wLow;
  WORD wHigh;
  const Run* pRuns;
  int nRuns;
};

constexpr Run k1[] = {{1, 25, 1}};
// 289 and 290 become 1832 and 1833, while their neighbours on both sides keep their numbers.
constexpr Run k257[] = {{257, 288, 257}, {289, 290, 1832}, {291, 303, 291}};
constexpr Run k304[] = {
    {304, 336, 304}, {337, 337, 1829}, {338, 346, 338}, {347, 347, 1831}, {348, 351, 348}};
constexpr Run k352[] = {{352, 377, 352}, {378, 378, 1830}, {379, 399, 379}};
constexpr Run k400[] = {{400, 414, 400}, {415, 434, 1834}, {435, 447, 435}};
constexpr Run k4097[] = {{4097, 4104, 448}, {4105, 4117, 458}};
constexpr Run k449[] = {{449, 462, 1281}, {463, 463, 4129}, {464, 499, 1296}, {500, 512, 1335}};
constexpr Run k961[] = {{961, 970, 1348}};
constexpr Run k513[] = {{513, 548, 1793}, {549, 552, 1855}, {553, 557, 1861}};
constexpr Run k769[] = {
    {769, 800, 4097}, {801, 810, 4353}, {811, 812, 4366}, {813, 822, 4130}, {823, 823, 4368}};
constexpr Run k897[] = {{897, 928, 4609}};
constexpr Run k1025[] = {{1025, 1025, 5121}, {1026, 1026, 1333}, {1027, 1027, 5123}, {1028, 1028, 1332},
                         {1029, 1029, 4365}, {1030, 1031, 5126}, {1032, 1032, 1334}, {1033, 1036, 5129},
                         {1037, 1037, 456},  {1038, 1042, 5134}, {1043, 1044, 1859}, {1045, 1054, 5141},
                         {1055, 1055, 457},  {1056, 1057, 5152}, {1058, 1058, 4363}, {1059, 1061, 5155},
                         {1062, 1062, 4364}, {1063, 1108, 5159}};
// The runs leave gaps: 1282 to 1296, 1299 to 1306 and 1440 to 1535 are inside the range but are
// refused.
constexpr Run k1281[] = {{1281, 1281, 8201}, {1297, 1298, 8202}, {1307, 1310, 8204}, {1311, 1320, 5889},
                         {1321, 1330, 5909}, {1331, 1340, 5929}, {1341, 1415, 6145}, {1416, 1425, 6401},
                         {1426, 1429, 8208}, {1430, 1439, 5899}, {1536, 1545, 5919}, {1546, 1555, 5939},
                         {1556, 1556, 8212}, {1557, 1661, 6220}, {1662, 1671, 6411}};

// Takes the number of runs from the array itself, so the last argument must be an array and not a
// pointer.
#define RANGE(low, high, runs) \
  { low, high, runs, static_cast<int>(sizeof(runs) / sizeof(runs[0])) }
// The old ranges do not overlap, so their order does not affect the result. Old and current
// numbers do overlap: 769 becomes 4097, and 4097 as an old identifier becomes 448, so an
// identifier must be translated only once.
constexpr OldRange kOldRanges[] = {
    RANGE(1, 25, k1),         RANGE(257, 303, k257),    RANGE(304, 351, k304), RANGE(352, 399, k352),
    RANGE(400, 447, k400),    RANGE(4097, 4117, k4097), RANGE(449, 512, k449), RANGE(961, 970, k961),
    RANGE(513, 557, k513),    RANGE(769, 823, k769),    RANGE(897, 928, k897), RANGE(1025, 1108, k1025),
    RANGE(1281, 1671, k1281),
};
#undef RANGE
static_assert(sizeof(kOldRanges) / sizeof(kOldRanges[0]) == 13);

// Data version 0x5002 kept these identifiers as they were.
constexpr Run kKept5002[] = {{448, 450, 448}, {1281, 1330, 1281}};

// Keeps the distance from the start of the run: with {415, 434, 1834}, 420 becomes 1839. Without a
// match the output is left untouched.
BOOL LookUpRuns(const Run* pRuns, int nRuns, WORD wOld, WORD* pwCurrent) {
  for (int i = 0; i < nRuns; ++i) {
    if (wOld >= pRuns[i].wFirst && wOld <= pRuns[i].wLast) {
      *pwCurrent = static_cast<WORD>(pRuns[i].wTarget + (wOld - pRuns[i].wFirst));
      return TRUE;
    }
  }
  return FALSE;
}

}  // namespace

// For data version 0x5002 the kept runs must be tried first, since the general table would turn
// 1281 into 8201. They also accept 448, which lies in no old range. Other identifiers go on to the
// table.
BOOL UTIL_TranslateOldItemId(WORD wOld, WORD* pwCurrent, WORD wDataVersion) {
  if (pwCurrent == nullptr) return FALSE;
  if (wDataVersion == ITEM_DATA_VERSION_5002 &&
      LookUpRuns(kKept5002, sizeof(kKept5002) / sizeof(kKept5002[0]), wOld, pwCurrent))
    return TRUE;
  // The first range that holds the identifier settles the answer, even when its runs do not cover
  // it.
  for (const OldRange& range : kOldRanges) {
    if (wOld >= range.wLow && wOld <= range.wHigh)
      return LookUpRuns(range.pRuns, range.nRuns, wOld, pwCurrent);
  }
  return FALSE;
}

// Takes no data version and ignores the kept runs, so 1281 gives 449. The current identifiers of
// different runs do not overlap, and a new run has to keep that, because the first match wins.
BOOL UTIL_TranslateToOldItemId(WORD wCurrent, WORD* pwOld) {
  if (pwOld == nullptr) return FALSE;
  for (const OldRange& range : kOldRanges) {
    for (int i = 0; i < range.nRuns; ++i) {
      const Run& run = range.pRuns[i];
      // The run {415, 434, 1834} ends at 1853, so 1840 goes back to 421.
      const WORD last = static_cast<WORD>(run.wTarget + (run.wLast - run.wFirst));
      if (wCurrent >= run.wTarget && wCurrent <= last) {
        *pwOld = static_cast<WORD>(run.wFirst + (wCurrent - run.wTarget));
        return TRUE;
      }
    }
  }
  return FALSE;
}
