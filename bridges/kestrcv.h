// kestrcv, the resolution-reduction bridge: the exports that 16-bit driver
// code reaches through its flat thunk. Sizes and resolutions are 16-bit;
// results are 16-bit except ResoConv_ConvertData32's.
#pragma once

#include <windows.h>

struct ResoConvState;

// The only conversion mode.
#define RESO_MODE_AREA_MEAN 1

extern "C" {
ResoConvState* WINAPI ResoConv_GetHandle32(void);
void WINAPI ResoConv_FreeHandle32(ResoConvState* state);
SHORT WINAPI ResoConv_Init32(ResoConvState* state, WORD mode, WORD sourceDpiX, WORD sourceDpiY,
                             WORD targetDpi);
SHORT WINAPI ResoConv_GetNewSize32(ResoConvState* state, WORD widthA, WORD heightA, WORD widthB, WORD heightB,
                                   LPWORD newWidth, LPWORD newHeight);
SHORT WINAPI ResoConv_CreateConvParam32(ResoConvState* state, WORD sourceWidth, WORD sourceHeight,
                                        WORD targetWidth, WORD targetHeight);
// 0 while more source lines are needed, the ready line's byte count, or -1.
LONG WINAPI ResoConv_ConvertData32(ResoConvState* state, const BYTE* line, WORD lineSize, WORD unused,
                                   WORD bitsPerPixel);
SHORT WINAPI ResoConv_GetLineData32(ResoConvState* state, LPBYTE destination, WORD maxBytes);
}
