// The warnings a custom paper size gets when its width and length do not
// go together, offered to every dialog that edits a custom size.
#pragma once

#include <windows.h>

// Strings of the warnings: the caption, the length and the width refused.
enum : UINT { CPAPER_IDS_CAPTION = 265, CPAPER_IDS_LENGTH_ERROR = 377, CPAPER_IDS_WIDTH_ERROR = 379 };

// A warning box (OK) with string 379 and caption 265 of hResource. The box's
// answer; 0 when a string is missing.
INT CPAPER_ShowWidthError(HWND hOwner, HMODULE hResource);
// The same with string 377.
INT CPAPER_ShowLengthError(HWND hOwner, HMODULE hResource);
