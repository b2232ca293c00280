// Page sequencing: when physical pages (sheet sides) begin and end around the
// application's logical pages, what each page's BeginPage says, the counts of
// pages, sides and sheets, and which pages are held back in the page store
// until their colour is known.
#pragma once

#include <windows.h>

struct DeviceRecord;
struct PaperGeometry;

// Pages of a recording group that holds only the page being drawn, and of
// one that may hold many.
constexpr WORD RJOB_GROUP_SINGLE = 1;
constexpr WORD RJOB_GROUP_MANY = 80;

// The page kind recorded with a document page's BeginPage, and a blank one's.
constexpr LONG RJOB_PAGE_KIND_DOCUMENT = 2;
constexpr LONG RJOB_PAGE_KIND_BLANK = 0;

// The value the sequencing keeps with each stored page (beside its paper):
// the page's landscape flag, and whether the page is a blank one it added.
constexpr DWORD RJOB_PAGE_VALUE_LANDSCAPE = 0x1;
constexpr DWORD RJOB_PAGE_VALUE_BLANK = 0x100;

// 1 when the job's pages stay in the page store until the end of the job
// (a page store is needed, or the job is a booklet), so that the blank
// pages the sequencing adds are recorded with them, else 0.
INT RJOB_RecordsPagesInStore(const DeviceRecord* pdev);

// Stores the current paper and landscape flag, with `flags`
// (RJOB_PAGE_VALUE_*), as the page information of stored page `page`. 0 or -1.
INT RJOB_PutSequencedPageInfo(DeviceRecord* pdev, WORD page, DWORD flags);

// Forgets the printer's graphics state and the cached page matrix so that
// both are written again on the next page. 0.
INT RJOB_ResetPageGraphics(DeviceRecord* pdev);

// The physical and logical page steps of RJOB_BeginPage, RJOB_EndPage and
// RJOB_EndJob. 0 or -1.
INT RJOB_BeginPhysicalPage(DeviceRecord* pdev);
INT RJOB_EndPhysicalPage(DeviceRecord* pdev);
INT RJOB_BeginLogicalPage(DeviceRecord* pdev);
INT RJOB_EndLogicalPage(DeviceRecord* pdev);

// The PCL XL MediaSource code of media source value `source` (the tray's
// option record) into `code` (written). 0, or -1 when the model has no tray
// of that value.
INT RJOB_GetMediaSourceCode(DeviceRecord* pdev, WORD source, BYTE* code);

// The media size of `paper` (read) for the BeginPage: the code into `code`,
// and for the custom code 0x51 the width and length in millimetres. -1 when
// a paper that allows a size range names a code of its own.
INT RJOB_GetMediaSize(DeviceRecord* pdev, const PaperGeometry* paper, BYTE* code, FLOAT* width, FLOAT* length);

// After a device reset: re-reads the page geometry (and, for a paper without
// a media-size code of its own that follows the page size, the current
// paper). -1 while a logical page is open.
INT RJOB_RefreshLayout(DeviceRecord* pdev);
