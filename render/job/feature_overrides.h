// The feature escapes' overrides of the job's layout settings: written into
// the settings while the job's settings are captured and put back when the
// document ends.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Restores earlier saved values first; then saves settings 16, 295, 264,
// 294, 321, 296 and 270 and writes each override that is set (270 becomes 0
// while the page-group mode is on). 0, or -1 when a setting cannot be read
// or written.
INT FEAT_ApplyOverrides(DeviceRecord* pdev);
// Writes the saved values back and clears the saved flag; nothing when none
// are saved. 0 or -1.
INT FEAT_RestoreOverrides(DeviceRecord* pdev);
// Marks every override unset (-1).
void FEAT_ClearOverrides(DeviceRecord* pdev);
