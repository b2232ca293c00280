// The job state operations the device record's enable and reset need: whether
// a PCL XL job has begun, the layout re-read after a reset, the feature
// record's start values and the fax settings a continued document keeps.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Lowest and highest PCL XL protocol versions the renderer writes.
constexpr DWORD RJOB_PCLXL_VERSION_LOWEST = 0x02000000;
constexpr DWORD RJOB_PCLXL_VERSION_HIGHEST = 0x02010000;

// Setting 8205 brought into the versions the renderer writes.
DWORD RJOB_GetPclXlVersion(DeviceRecord* pdev);

// 1 when job flags 0x1 and 0x2 are both set, else 0.
INT RJOB_IsJobBegun(const DeviceRecord* pdev);

// While a document continues on `newPdev` after a reset: sets its layout-stale
// flag. -1 when either record is aborted or missing, or the new record has a
// logical page open.
INT RJOB_MarkLayoutStale(DeviceRecord* newPdev, const DeviceRecord* oldPdev);

// The feature record's protocol version (setting 1332 on: the PCL XL version,
// else the lowest), option flag (setting 4103) and device flag (model
// property 5 is 2). -1, nothing changed, when the property reads 255.
INT RJOB_InitFeatureRecord(DeviceRecord* pdev);

// Copies the fax settings of a continued document (374, 375, 376, 377, 379,
// 380, 381) from the old record's settings to the new one's. 0, or -1 when a
// setting cannot be read or written.
INT RJOB_CopyFaxSettings(DeviceRecord* newPdev, DeviceRecord* oldPdev);
