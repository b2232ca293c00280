// Placing a rotated object (a watermark or stamp text box) on a page area,
// once at an alignment or repeated as a grid.
#pragma once

#include <windows.h>

struct PlacementTransform {
  FLOAT m11, m12, m21, m22;  // rotation
  FLOAT tx, ty;              // offset
  FLOAT cellWidth, cellHeight;
  WORD wColumns, wRows;  // both 0 for a single placement
};

struct PlacementSize {
  FLOAT width;
  FLOAT height;
};

struct PlacementPoint {
  FLOAT x;
  FLOAT y;
};

// Modes and alignments.
enum : WORD { PLACE_MODE_TURN_ABOUT_CENTRE = 2 };
enum : WORD {
  PLACE_ALIGN_GRID = 0,
  PLACE_ALIGN_LEFT = 0x100,
  PLACE_ALIGN_HCENTRE = 0x200,
  PLACE_ALIGN_RIGHT = 0x300,
  PLACE_ALIGN_TOP = 0x1,
  PLACE_ALIGN_VCENTRE = 0x2,
  PLACE_ALIGN_BOTTOM = 0x3,
};
constexpr INT PLACE_MAX_CELLS = 0x7FFFFFF;

// -1 for a null pointer, and for a grid whose rotated box has no positive,
// finite width and height; for a grid the number of cells (at most
// PLACE_MAX_CELLS); otherwise 1.
INT UTIL_BuildPlacement(const PlacementSize* pArea, const PlacementSize* pObject, SHORT nAngle, WORD wMode,
                        WORD wAlignment, PlacementTransform* pOut);

// Maps a point of the object into the area, in grid cell nCell. 0, or -1 for a
// null pointer or a cell beyond the grid.
INT UTIL_PlacePoint(const PlacementTransform* pTransform, const PlacementPoint* pPoint, INT nCell,
                    PlacementPoint* pOut);
