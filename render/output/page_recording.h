// Recording of pages into the page store, as the document code drives it, and
// the page colour queries that the colour detection asks while a page is
// drawn. The state lives in the device record's RenderJobState.
#pragma once

#include <windows.h>

struct DeviceRecord;

// Bytes of the page parameters kept with each stored page.
constexpr WORD RJOB_PAGE_PARAMS_SIZE = 32;

// Opens a recording group whose pages start at `firstPage`, with arrays of
// `initialCapacity` entries. Needs the PCL XL job begun and no recording.
// Recording state 0x8000, page counter 0. 0, or -1 (recording state 0).
INT RJOB_BeginRecording(DeviceRecord* pdev, WORD firstPage, WORD initialCapacity);

// Begins recording page `page` (the group's next) with the page colour mode
// `pageColorMode`. `kinds` (a non-empty subset of 0x3E) names the framing
// items captured as records; a job that needs the page store gets 0x36 added.
// The page colour collector restarts with `collectorOn`, `collectorCapacity`
// (0..15) and `collectorMode`. Needs the recording state exactly 0x8000. 0,
// or -1 with the state as it was.
INT RJOB_BeginRecordedPage(DeviceRecord* pdev, WORD page, LONG pageColorMode, DWORD kinds, INT collectorOn,
                           INT collectorCapacity, DWORD collectorMode);

// Finishes the page being recorded: its colour mode and collector go into the
// information entry of `page`, the store ends the page, kind bits 0x3F are
// cleared and the page counter grows. 0 when no page is being recorded; -1
// when a step failed or flags other than 0x8000 remain.
INT RJOB_EndRecordedPage(DeviceRecord* pdev, WORD page);

// Closes the recording group and deletes the store. 0 when there is nothing
// to close; -1 (the store kept) while a page is being recorded.
INT RJOB_EndRecording(DeviceRecord* pdev);

// Replace or read the page parameters (RJOB_PAGE_PARAMS_SIZE bytes at
// `params`) and the value kept with them in the information entry of `page`.
INT RJOB_PutPageInfo(DeviceRecord* pdev, const void* params, DWORD value, WORD page);
INT RJOB_GetPageInfo(DeviceRecord* pdev, void* params, DWORD* value, WORD page);

// 0 only while a physical page is open in a begun job (job flags 0x1, 0x2 and
// 0x4) and its colour mode is still automatic; 1 otherwise, and for null.
INT RJOB_IsPageColorDecided(const DeviceRecord* pdev);

// While the page colour is undecided: 1 when the job's near-gray option is off
// (gray means three equal components), else 0. 0 once decided.
INT RJOB_UseStrictGrayTest(const DeviceRecord* pdev);

// While the page colour is undecided: makes the page a colour page and
// answers 0. -1 once decided.
INT RJOB_MarkPageColor(DeviceRecord* pdev);
