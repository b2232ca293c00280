// The feature escapes an application may send on its device context: 4209
// enables the family and describes its members, 4210 passes a JPEG image
// into the PCL XL stream in one or several parts, 4211 sets a page-group
// mode, 4212 queries and overrides duplex and N-up, 4216 hands over a data
// block. Each handler answers the escape's signed answer.
#pragma once

#include <windows.h>

#include <cstddef>

struct DeviceRecord;

// Features of the table.
enum : WORD {
  FEAT_CONTROL = 4353,
  FEAT_JPEG = 4354,
  FEAT_PAGE_GROUP = 4355,
  FEAT_LAYOUT = 4356,
};

// One row of the feature table as 4209 sub-function 3 describes it.
struct FeatureRow {
  WORD feature;
  WORD escape;
  DWORD lowestVersion;
  DWORD flags;
  DWORD value1;
  DWORD value2;
};

// 0 when `feature` is available to the job of `pdev` (its row copied to
// `row` when given), else -1.
INT FEAT_LookupFeature(const DeviceRecord* pdev, WORD feature, FeatureRow* row);

// 1 while the family is enabled, else 0 (0 for an invalid record).
INT FEAT_IsEnabled(const DeviceRecord* pdev);

INT FEAT_Control(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT FEAT_PageGroup(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT FEAT_Layout(DeviceRecord* pdev, ULONG cjIn, const void* pvIn, ULONG cjOut, void* pvOut);
INT FEAT_DataBlock(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);
INT FEAT_PassJpeg(DeviceRecord* pdev, ULONG cjIn, const void* pvIn);

// Completes an image whose parts stopped coming (dropped, or still open when
// the page is sent): zero bytes up to its announced length and EndImage, so
// the stream stays parseable. 0 when none was open or it was completed, -1
// when a write failed.
INT FEAT_CloseOpenImage(DeviceRecord* pdev);

// The marker scan: the number of colour components of the JPEG data
// (`length` bytes at `data`, read) into `components` (written; 0 when the
// scan ended without a frame header). 0, or -1 when the scan ran off the
// data or found a frame header cut short.
INT FEAT_ScanJpegComponents(const BYTE* data, size_t length, INT* components);
