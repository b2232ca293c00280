// The bridges keep every record and buffer in zero-filled movable global
// memory, locked for as long as it lives; these two calls pair up the steps.
#pragma once

#include <windows.h>

// Allocates and locks a zero-filled movable block; null when either fails.
LPVOID GBLK_Alloc(SIZE_T bytes);
// Unlocks and frees a block made by GBLK_Alloc; null is ignored.
void GBLK_Free(LPVOID block);
