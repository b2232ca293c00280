// Blank pages the page sequencing adds to a job: the back of a sheet left
// half printed, covers, back covers and inserts, and whether a tray can feed
// the back side of a sheet at all.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Why a blank back is asked for (RJOB_NeedsBlankBack).
enum : INT {
  RJOB_BLANK_FOR_SETUP_CHANGE = 0,  // a page-setup change closes the sheet
  RJOB_BLANK_FOR_JOB_END = 1,       // the end of the job, or between copies
  RJOB_BLANK_FOR_COVER = 2,         // a cover or an insert
};

// The automatic tray and the manual feed among the media source values.
constexpr WORD RJOB_SOURCE_MANUAL = 4;
constexpr WORD RJOB_SOURCE_AUTOMATIC = 7;

// 1 when media source value `tray` can feed a back side with the job's paper
// and media type (the model's option records of items 32770, 32771 and
// 32779), else 0. Tray 0 is not asked about; a tray without a record allows it.
INT RJOB_TrayAllowsBackSide(DeviceRecord* pdev, WORD tray);

// 1 when a blank back must be written for `purpose` (RJOB_BLANK_FOR_*), else
// 0; always 0 for a one-sided job.
INT RJOB_NeedsBlankBack(DeviceRecord* pdev, INT purpose);

// Closes a sheet of which one side was printed: with `writeBlank` (forced on
// for reverse order and manual duplex) a blank page from the current source;
// in a job that needs the page store the side is recorded as a page of its
// own. The side counts as a physical page. 0 when there is nothing to close
// (no side printed, or a one-sided job); -1 on a failure.
INT RJOB_SkipBackFace(DeviceRecord* pdev, INT writeBlank);

// A complete empty physical page from media source value `source`: colour
// code 3 (1 in an automatic-colour job), page kind 0, the current paper, the
// identity page matrix, "ZQCC=00" and EndPage. No counter changes. 0 or -1.
INT RJOB_WriteBlankPage(DeviceRecord* pdev, WORD source);

// A blank page from `source` recorded as a stored page of its own at the end
// of the open recording group (kept as a blank one with the page
// information). 0, or -1 without an open group or on a failure.
INT RJOB_RecordBlankPage(DeviceRecord* pdev, WORD source);

// A cover or insert sheet: the page graphics restarted, a blank page from
// `tray` and, when the cover tray feeds back sides, its blank back; the
// pages written go to `pages` (may be null). 0 or -1.
INT RJOB_WriteCoverSheet(DeviceRecord* pdev, WORD tray, WORD* pages);

// The back cover after the last page: first a blank back that closes the
// last sheet when the back-cover tray is the current one and that sheet has
// one side printed, then the blank back-cover page. `sideIndex` is the side
// the output stands at (1: one side of the last sheet printed); the pages
// written go to `pages` (may be null). 0 or -1.
INT RJOB_WriteBackCover(DeviceRecord* pdev, WORD sideIndex, WORD* pages);
