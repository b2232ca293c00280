// kestnie, the image-enhancement bridge: the exports that 16-bit driver code
// reaches through its flat thunk. Handles are flat 32-bit values to the 16-bit
// side; results are 16-bit unless a function says otherwise.
#pragma once

#include <windows.h>

struct NieContext;
struct NieImageBlock;

// Enhancement modes: 2 runs the library's "CB" functions, 1 and 3 to 6 its "YC"
// functions; 3 to 6 also select engine modes 0 to 3.
#define NIE_MODE_FIRST 1
#define NIE_MODE_CB 2
#define NIE_MODE_ENGINE_FIRST 3
#define NIE_MODE_LAST 6

// Results besides the library's own answers.
#define NIE_ERROR (-1)
#define NIE_BAD_MODE (-3)

// Kinds of data an image block stores.
#define NIE_DATA_COPY1 1
#define NIE_DATA_COPY2 2
#define NIE_DATA_PIXELS 3

extern "C" {
NieContext* WINAPI NIE_LoadNIE32(LPCSTR libraryPath);
SHORT WINAPI NIE_FreeNIE32(NieContext* context);
SHORT WINAPI NIE_CreateParam_Begin32(NieContext* context, BYTE mode);
SHORT WINAPI NIE_CreateParam32(NieContext* context, LPVOID data, WORD value1, WORD value2);
SHORT WINAPI NIE_CreateParam_End32(NieContext* context);
SHORT WINAPI NIE_DeleteParam32(NieContext* context);
SHORT WINAPI NIE_ColorConvert32(NieContext* context, LPVOID data1, LPVOID data2, WORD value1, WORD value2);

NieImageBlock* WINAPI NIE_CreateImgBlock32(NieContext* context, WORD width, WORD height);
NieImageBlock* WINAPI NIE_GetHeadImgBlock32(NieContext* context);
NieImageBlock* WINAPI NIE_GetNextImgBlock32(NieImageBlock* block);
SHORT WINAPI NIE_StoreData32(NieImageBlock* block, SHORT type, LPCVOID source, DWORD length);
// 32-bit result: 0 or a read position for the pixels, -1 on error.
LONG WINAPI NIE_GetStoredData32(NieImageBlock* block, SHORT type, LPVOID destination, DWORD size,
                                LPDWORD copied, DWORD position);
SHORT WINAPI NIE_ClearStoredData32(NieContext* context);
}
