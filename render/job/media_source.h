// Which tray each physical page comes from, the cover-tray rules, and the
// page-setup changes (tray, paper) that close a sheet before the next page.
#pragma once

#include <windows.h>

struct DeviceRecord;

// The media source value of the physical page about to start into `source`
// (written): from the job's settings, the first page's tray for booklets and
// N-up, the cover tray for a front cover (cover mode 1, which switches itself
// off at the first page that does not take it). 0, or -1 for a missing
// argument.
INT RJOB_SelectMediaSource(DeviceRecord* pdev, SHORT* source);

// At a physical page start: takes the page's tray and paper when the job
// follows them, and cancels manual duplex when the paper differs from the
// first page's. 1 when the tray changed, or the paper changed on the
// automatic tray (the current sheet must be closed); else 0; -1 for null.
INT RJOB_CheckPageSetupChange(DeviceRecord* pdev);
