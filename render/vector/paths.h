// The bodies of the engine's path calls and the PCL XL pen made from the
// engine's line attributes.
#pragma once

#include <windows.h>
#include <winddi.h>

struct DeviceRecord;

// Shape classes of a path: drawn as one Ellipse, one Rectangle, or as a path.
enum : INT {
  PATH_SHAPE_ELLIPSE = 1,
  PATH_SHAPE_RECTANGLE = 2,
  PATH_SHAPE_GENERAL = 3,
};

// DrvStrokePath. FALSE with ERROR_INVALID_PARAMETER for a missing surface,
// path or line attributes, a geometric line without a transform or a record
// that is not valid; FALSE when nothing may be drawn or a write failed.
BOOL PATH_StrokePath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform, BRUSHOBJ* brush,
                     POINTL* brushOrigin, LINEATTRS* line, MIX mix);
// DrvFillPath. As PATH_StrokePath; fill options other than FP_ALTERNATEMODE
// and FP_WINDINGMODE fail with ERROR_INVALID_PARAMETER.
BOOL PATH_FillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL* brushOrigin,
                   MIX mix, FLONG options);
// DrvStrokeAndFillPath. As PATH_StrokePath and PATH_FillPath together.
BOOL PATH_StrokeAndFillPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* transform,
                            BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin,
                            MIX mix, FLONG options);

// Writes the pen of `line` (read): join, cap, miter limit and width of a
// geometric line, the width of a cosmetic one, and the dash of either. 1, or
// 0 when a write was lost or the dash could not be kept.
INT PATH_SetPen(DeviceRecord* pdev, const LINEATTRS* line);

// Whether `line` (may be null) draws a styled line: a style count with entries.
bool PATH_IsStyled(const LINEATTRS* line);
