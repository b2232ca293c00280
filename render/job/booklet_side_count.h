// How many sides a booklet run of pages takes.
#pragma once

#include <windows.h>

// Sides of the booklet run of pages `first` to `last` (from 0; `last` may be
// first - 1 for an empty run): with a single-sided cover and first = 0,
// ((last + 6) / 4) x 2 - 1; otherwise ((last - first + 4) / 4) x 2: two sides
// a sheet, four pages a sheet.
INT BOOK_SideCount(INT first, INT last, BOOL singleSidedCover);
