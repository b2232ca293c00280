// Whether the user-interface driver is drawing a page overlay (a watermark
// or the annotation) into the device context: such drawing keeps its colours.
#pragma once

#include <windows.h>

struct DeviceRecord;

// In watermark mode: 1 when the job has a watermark of either kind;
// otherwise the annotation mode. 0 for a null record.
INT RJOB_IsOverlayDrawing(const DeviceRecord* pdev);

// Whether the overlay being drawn ignores the page's clip: the annotation
// does; in watermark mode a watermark printed unclipped does. 0 for a null record.
INT RJOB_IsOverlayUnclipped(const DeviceRecord* pdev);

// While a watermark is drawn, the job's watermark overlay mode (non-zero makes
// paths and text paint a second pass); else 0, and 0 for a null record.
LONG RJOB_GetWatermarkOverlayMode(const DeviceRecord* pdev);

// Sets the watermark and annotation modes (escapes 0x5003 and 0x5008) while
// a physical page is open in a begun job, else -1. Turning the watermark
// mode on answers -1 when the job has no watermark (the mode is set anyway);
// the annotation mode always takes `annotationOn`.
INT RJOB_SetOverlayModes(DeviceRecord* pdev, INT watermarkOn, INT annotationOn);

// Stores the page colour mode (0-3); -1 for any other code.
INT RJOB_SetPageColorMode(DeviceRecord* pdev, LONG code);
