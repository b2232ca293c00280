// The end-of-job replay of a job whose pages were recorded into the page
// store: driver-made collated copies, reverse order and manual two-sided
// printing with its two passes, and the counting pass that tells the job
// header where the second sides start.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Replays the open recording group for every copy the driver makes, with
// the covers and blank backs around each copy, the page-matrix cache off
// throughout. -1 without an open group; otherwise the OR of the steps.
INT RJOB_ReplayCopies(DeviceRecord* pdev);

// Replays the group's pages once, in the order the job needs: reverse, the
// current manual-duplex pass, or as drawn; during the counting pass it only
// adds the group's sides to the counted sides. 0 or -1.
INT RJOB_ReplayGroup(DeviceRecord* pdev);

// The counting pass before a manual-duplex job's header: the counted sides
// become the sheets the first pass prints (over every copy). Nothing without
// manual duplex. 0 or -1.
INT RJOB_CountManualDuplexSides(DeviceRecord* pdev);

// The page the job header names as the second sides' start: the counted
// sides + 1, or 0xFFFF (-1) when a paper change cancelled manual duplex.
WORD RJOB_GetSide2Start(const DeviceRecord* pdev);

// Replays stored page `page` as side `side` of its sheet, with its BeginPage,
// its matrices placed in the cells of that side and its EndPage. 0 or -1.
INT RJOB_ReplaySide(DeviceRecord* pdev, WORD page, WORD side);
