// PackBits row compression as PCL XL's RLE method takes it.
#pragma once

#include <windows.h>

// Compresses `count` bytes at `source` (read) into `destination` (written,
// room for (4 * count + 2) / 3 bytes, which may all be touched; null computes
// only the size). Answers the bytes produced, 0 for an empty or
// missing source. The count is 32-bit: a long row's RLE passes 32,767 bytes.
// A row of n bytes never takes more than (4n + 2) / 3 bytes; see rle.cpp.
DWORD RAS_CompressRle(BYTE* destination, const BYTE* source, DWORD count);
