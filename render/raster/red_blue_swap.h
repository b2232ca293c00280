// Pixel rows are kept blue, green, red; PCL XL and JPEG take red first.
#pragma once

#include <windows.h>

// Exchanges the first and third byte of every 3-byte pixel of `rows` rows of
// `width` pixels at `pixels` (read and written), rows back to back.
void RAS_SwapRedBlue(BYTE* pixels, DWORD width, DWORD rows);

// Copies `width` 3-byte pixels from `source` (read) to `destination`
// (written) with the first and third byte exchanged; the two may not overlap.
void RAS_CopySwapRedBlue(BYTE* destination, const BYTE* source, DWORD width);
