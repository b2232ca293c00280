// Finishing positions mapped back to settings: a staple or punch position code
// to the value of the staple or punch setting, and a position of setting 325
// to a value of setting 267, for the page's orientation and edge.
#pragma once

#include <windows.h>

struct FinishPositionKey {
  WORD wOrientation;  // 1 portrait, 2 landscape
  WORD wEdge;         // the value of the edge setting (295)
  WORD wValue;        // the staple or punch setting value
  WORD wPosition;     // the position code, or the position 0-4 of setting 325
};

// Edge classes of a lookup row: 1 for the edges 1, 4, 16; 2 for 2, 8, 32.
enum : WORD { FINISH_EDGE_CLASS_1 = 1, FINISH_EDGE_CLASS_2 = 2, FINISH_TABLE_END = 99 };

struct FinishLookupRow {
  WORD wOrientation;
  WORD wEdgeClass;
  WORD wFirst;
  WORD wSecond;
};

// Walks the rows up to the end row: the first row of the key's orientation
// whose class fits the key's edge gives its second value when wWhich is 1,
// else its first. A row of the key's orientation with a class other than 1 or
// 2 ends the search. 0 found, 1 not.
INT UTIL_LookupFinishPosition(WORD wWhich, const FinishLookupRow* pRows, const FinishPositionKey* pKey,
                              WORD* pwOut);

// A position of setting 325 (0-4, in the key's position) to the value of 267.
// 0, or 1 for a null argument, a position outside 0-4 or no matching row.
INT UTIL_MapFinishPosition(const FinishPositionKey* pKey, WORD* pwOut);

// A staple (setting 320) or punch (341) position code, in the key's position,
// to that setting's value. 0, or 1 for another setting, a null argument, an
// unknown code or no matching pairing of orientation and edge.
INT UTIL_MapFinishPositionOf(WORD wSetting, const FinishPositionKey* pKey, WORD* pwOut);
