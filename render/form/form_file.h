// Reading a form file: the PCL XL page content of a stored form, walked token
// by token, measured, its three facts (resolution and colour mode) read from
// its comments, and, when it goes to the printer, copied with its page
// origins and scales brought to the job's resolution.
#pragma once

#include <windows.h>

struct DeviceRecord;

// What a form file says of itself: its size in bytes and the numbers of its
// "FormResoX=", "FormResoY=" and "ColorMode=" comments (0 where a comment is
// missing or does not hold a plain decimal number up to 65,535).
struct FormFacts {
  DWORD size;
  DWORD colorMode;
  DWORD resolutionX;
  DWORD resolutionY;
};

// Form colour modes of the "ColorMode=" comment.
constexpr DWORD FORM_COLOR_MONO = 1;
constexpr DWORD FORM_COLOR_COLOR = 2;

// Reads the form file at `path` (read) in blocks of 4,096 bytes to its end.
// With `pdev` every byte also goes to the record's output channel, each
// PageOrigin (sint16_xy) and PageScale (real32_xy) rewritten from the form's
// resolution to `targetX` by `targetY` where both numbers of an axis are not
// 0; every rewrite keeps its length, so the bytes written equal the size.
// Without `pdev` the file is only measured. The facts go to `size`,
// `colorMode`, `resolutionX` and `resolutionY` (written, each may be null).
// 1 when the file was read to its end; 0 when it cannot be opened, a token is
// unknown or breaks off, a value has no attribute behind it, the file passes
// 4 GiB or a write is lost.
INT FORM_ProcessFile(DeviceRecord* pdev, LPCWSTR path, DWORD* size, DWORD* colorMode, DWORD* resolutionX,
                     DWORD* resolutionY, DWORD targetX, DWORD targetY);

// FORM_ProcessFile with the facts gathered in `facts` (written, zeroed first).
INT FORM_ReadFacts(DeviceRecord* pdev, LPCWSTR path, FormFacts* facts, DWORD targetX, DWORD targetY);
