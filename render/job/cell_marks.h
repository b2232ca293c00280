// Lines drawn at the end of a physical page: the crop marks of a poster tile
// and the borders around the N-up cells printed on the sheet.
#pragma once

#include <windows.h>

struct DeviceRecord;

// PCL XL values the marks are drawn with.
constexpr BYTE MARK_ROUND = 1;          // round line caps and joins
constexpr BYTE MARK_ROP_PEN = 0xF0;     // the pen alone
constexpr BYTE MARK_COLOR_SPACE_GRAY = 1;  // eGray
constexpr BYTE MARK_COLOR_SPACE_RGB = 2;   // eRGB

// Twelve crop marks around the printable area of the poster tile on the
// current sheet. 0, the OR of the writers' results, or -1 when the
// transformation cannot be set or put back.
INT MARK_DrawPosterMarks(DeviceRecord* pdev);

// Solid borders around the cells printed on the current side (all but the
// last when an unclipped overlay was drawn on the sheet). The caller decides
// whether the job asks for them (setting 1337). 0, the OR of the writers'
// results, or -1 as above.
INT MARK_DrawCellBorders(DeviceRecord* pdev);
