// Whether the user-interface driver is drawing a page overlay (a watermark
// or the annotation) into the device context: such drawing keeps its colours.
#pragma once

#include <windows.h>

struct DeviceRecord;

// In watermark mode: 1 when the job has a watermark of either kind;
// otherwise the annotation mode. 0 for a null record.
INT RJOB_IsOverlayDrawing(const DeviceRecord* pdev);

// While a watermark is drawn, the job's watermark overlay mode (non-zero makes
// paths and text paint a second pass); else 0, and 0 for a null record.
LONG RJOB_GetWatermarkOverlayMode(const DeviceRecord* pdev);
