// The page records of booklet and poster jobs: every physical page is held
// in the page store until it can be placed, with the page's own paper and
// orientation kept beside it, and read back into a copy of the layout when
// the page is imposed.
#pragma once

#include <windows.h>

#include "device_record.h"

// Recording kinds of an imposed page: a poster page keeps its BeginPage and
// its matrices as records (its EndPage stays in the page's bytes); a booklet
// page keeps every framing item, so that two pages can share one side.
constexpr DWORD RJOB_KINDS_POSTER_PAGE = 0x26;
constexpr DWORD RJOB_KINDS_BOOKLET_PAGE = 0x3E;

// Begins the page record of the physical page about to start: opens a
// recording group of `capacity` pages first when none is open (a group that
// is open must end just before this page), then a record of `kinds`, with
// the page's paper and landscape flag kept in its page information. 0 or -1.
INT RJOB_BeginImposedPage(DeviceRecord* pdev, WORD capacity, DWORD kinds);

// Reads stored page `page`'s paper and landscape flag into `layout` (the
// page paper; the rest of the copy is kept) and whether the page is a blank
// one the sequencing added into `blank`. 0 or -1.
INT RJOB_ReadImposedPage(DeviceRecord* pdev, WORD page, LayoutRecord* layout, BOOL* blank);
