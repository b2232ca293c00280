// PCL XL delta-row compression: each row as the commands that turn the
// previous row (the seed row) into it, behind a 2-byte length.
#pragma once

#include <windows.h>

// The longest row delta row takes. The worst row (every byte changed) costs a
// command byte per 8 bytes: n + ceil(n / 8), which must fit the 16-bit length
// field. 58,252 is the longest multiple of 4 (rows are padded) that does.
constexpr DWORD RAS_DELTA_ROW_MAX_LENGTH = 58252;

// Writes one replacement command for `count` (1 to 8) bytes at `bytes` (read)
// that start `offset` bytes after the end of the previous command's bytes.
// Answers the bytes written to `destination`, 0 for a bad count.
DWORD RAS_WriteDeltaCommand(BYTE* destination, const BYTE* bytes, DWORD offset, DWORD count);

// Compresses `length` bytes of `row` (read) against `seed` (read, same length)
// into `destination` (written; room for length + length / 8 + 3 bytes).
// Answers the bytes produced including the 2-byte length (2 for a row equal to
// its seed), or 0 for a missing argument or a row longer than
// RAS_DELTA_ROW_MAX_LENGTH.
DWORD RAS_CompressDeltaRow(BYTE* destination, const BYTE* row, const BYTE* seed, DWORD length);
