// The arithmetic of booklets: how many sides a run of pages takes, which
// page lands on each position of each side, and how a run is split into
// signatures (sub-booklets of a fixed number of sheets). Pure functions of
// their arguments.
#pragma once

#include <windows.h>

// The page number BOOK_PageForSide gives a position that stays blank.
constexpr INT BOOK_BLANK_PAGE = -100;

// Sides of the booklet run of pages `first` to `last` (from 0; `last` may be
// first - 1 for an empty run): with a single-sided cover and first = 0,
// ((last + 6) / 4) x 2 - 1; otherwise ((last - first + 4) / 4) x 2: two sides
// a sheet, four pages a sheet.
INT BOOK_SideCount(INT first, INT last, BOOL singleSidedCover);

// The page at position `position` (0 or 1) of side `side` (from 0) of the run
// `first` .. `last` bound by `binding` (1 or 2), from the outermost sheet
// inwards when `outsideIn`, else from the innermost outwards; a page number
// past `last` is BOOK_BLANK_PAGE.
INT BOOK_PageForSide(INT first, INT last, INT side, INT binding, INT position, BOOL outsideIn, BOOL singleSidedCover);

// Answers of BOOK_SignatureFull.
constexpr INT BOOK_SIGNATURE_FULL = 1;
constexpr INT BOOK_SIGNATURE_OPEN = 2;

// BOOK_SIGNATURE_FULL when the pages `first` .. `last` fill a signature of
// `sheets` sheets (four pages each; a single-sided cover starting at page 0
// takes two pages fewer), else BOOK_SIGNATURE_OPEN; also for `sheets` below 1.
INT BOOK_SignatureFull(INT first, INT last, INT sheets, BOOL singleSidedCover);

// One signature of a split booklet: its first and last page (from 0).
struct BookSignature {
  WORD firstPage;
  WORD lastPage;
};

// Splits `pages` pages into signatures of at most `sheets` sheets, the sheets
// spread as evenly as possible with the larger signatures first. Without
// `records`, answers the number of signatures; with it (room for that many)
// fills one record per signature, from the last record backwards when
// `reverse`, and answers 0. `sheets` below 1 gives one signature of every
// page; -1 for a negative page count.
INT BOOK_SplitSignatures(INT pages, BOOL reverse, INT sheets, BookSignature* records);

// The side actually written at step `step` (from 0) of a manual-duplex
// booklet of `sides` sides: the second sides of the sheets in the first half
// of the steps (from the last sheet back for a normal tray, from the first
// onwards for the manual feed), then the first sides in order. Every side is
// written exactly once, an odd side count included.
INT BOOK_ManualDuplexSide(INT step, INT sides, BOOL manualFeed);
