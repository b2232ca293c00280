// Setting the page matrix of the running page: written into the stream
// through the page-transform cache, or, while the page record captures
// matrices, stored in the record and cached without being written.
#pragma once

#include <windows.h>

struct DeviceRecord;

// The stored-page record that carries a page matrix: six floats.
constexpr SHORT RJOB_RECORD_PAGE_CTM = 3;
constexpr WORD RJOB_PAGE_CTM_BYTES = 24;

// 1 while a page record is open and captures matrices, else 0.
INT RJOB_IsCapturingMatrix(const DeviceRecord* pdev);

// Sets `matrix` (six floats, read) inside a page (job flags 0x1, 0x2 and 0x4);
// outside a page it does nothing. 0, or -1 when the record or the write fails.
INT RJOB_ApplyPageCtm(DeviceRecord* pdev, const FLOAT* matrix);

// Writes `matrix` at once through the page-transform cache. 0 or -1.
INT RJOB_SetPageCtmNow(DeviceRecord* pdev, const FLOAT* matrix);
