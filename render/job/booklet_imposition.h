// Booklet imposition: every physical page of a booklet job is recorded, and
// the pages are written two to a side of each sheet, side by side on the
// sheet turned by a quarter, in the order that makes the folded stack read
// from the first to the last page; whole, or split into signatures.
#pragma once

#include <windows.h>

#include "job/cell_transform.h"

struct DeviceRecord;

// The page record of a booklet's physical page about to start (the group
// opened at its first page; a model without capability mask 0x400 has its
// sheets ordered from the outside in). -1 for a poster, an
// N-up job or a page that does not follow the group's last.
INT BOOK_BeginPageRecord(DeviceRecord* pdev);

// The booklet's part of a physical page end: ends the page record, and with
// signatures collected as the job goes (split 2, no page store), imposes a
// signature as soon as it is complete. 0 or -1.
INT BOOK_EndPage(DeviceRecord* pdev);

// Imposes the group's run when it fills a signature (split 2 without a page
// store) and ends the group, so that the next page starts a new one. 0 or -1.
INT BOOK_CheckSignature(DeviceRecord* pdev);

// Writes every side of the booklet run of stored pages `first` .. `last`;
// during a manual-duplex counting pass only counts its sides. -1 before the
// job began, for an empty or reversed run, or when a page cannot be placed
// or replayed.
INT BOOK_ImposeRun(DeviceRecord* pdev, INT first, INT last);

// Imposes every run of the open group: signatures collected as the job went
// (split 2 with a page store), signatures of the split group (split 1), or
// one run. 0 for an empty group; -1 before the job began or on a failure.
INT BOOK_ImposeJob(DeviceRecord* pdev);

// The cell parameters of stored page `page` (its paper and landscape flag in
// `layout`, read) at position `position` (0 or 1) of a side: a one-cell
// layout on that half of the sheet turned by a quarter, moved off the fold
// by the gutter. 0 or -1.
INT BOOK_CellParams(const LayoutRecord* layout, INT page, INT position, CellParams* params);

// The page transformation of stored page `page` at position `position` of a
// side (the cell matrix of BOOK_CellParams, the half turn of booklet binding
// 2, the quarter turn back onto the sheet, and the device conversions). 0 or -1.
INT BOOK_PageMatrix(const LayoutRecord* layout, INT page, INT position, ImpMatrix* out);

// 1 when the job's header waits for the end of the document: a booklet
// whose header announces its side count can count them only then. Else 0.
INT BOOK_HeaderWaitsForPages(const DeviceRecord* pdev);

// At the end of such a booklet, before its imposition: the job header and,
// for a cover from its tray that no replay of copies writes, the blank
// cover behind it. 0 or -1.
INT BOOK_WriteWaitingHeader(DeviceRecord* pdev);

// The side count the job header announces: that of the pages recorded so far.
WORD BOOK_HeaderSideCount(const DeviceRecord* pdev);
