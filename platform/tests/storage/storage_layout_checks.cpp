// The storage records keep their Windows layouts (64-bit); this file also
// compiles against the real Windows headers in the mingw build.
#include <windows.h>

#include <cstddef>

static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);
static_assert(sizeof(OVERLAPPED) == 32);
static_assert(offsetof(OVERLAPPED, hEvent) == 24);
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);
static_assert(sizeof(ACTCTXW) == 56);
static_assert(offsetof(ACTCTXW, hModule) == 48);
static_assert(REG_MULTI_SZ == 7 && REG_DWORD == 4 && KEY_ALL_ACCESS == 0xF003F);
static_assert(FILE_FLAG_DELETE_ON_CLOSE == 0x04000000 && LOAD_LIBRARY_AS_DATAFILE == 2);
