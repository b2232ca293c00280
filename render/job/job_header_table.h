// The pre-built PJL job headers the user-interface driver sends with escape
// 0x5025: checked whole when they arrive, then one entry per copy (or fax
// recipient) patched in place with the second-side start and the booklet
// count and written as the job's header.
#pragma once

#include <windows.h>

struct DeviceRecord;

// 1 when `size` bytes at `block` (read) form a table the renderer can use:
// the head, n entries of s bytes behind it and both patch tables inside the
// block (sizes computed in 64 bits), and every entry's stored text length
// within s - 4. A table of count 0 is usable (it has no entries). Else 0.
INT RJOB_CheckJobHeaderTable(const BYTE* block, SIZE_T size);

// 1 when the record keeps a table with an entry for `copyIndex`, else 0.
INT RJOB_HasPrebuiltHeader(const DeviceRecord* pdev, WORD copyIndex);

// Patches the entry of `copyIndex` (the second-side start for manual duplex:
// counted sides + 1, or 65535 when cancelled; the booklet count when the job
// puts booklet sheets in its header) and writes its text at its stored
// length. A patch that does not fit the entry's text is skipped. 0 or -1.
INT RJOB_WritePrebuiltHeader(DeviceRecord* pdev, WORD copyIndex);
