// Compile-time checks of the base types and structure layouts. The same file is
// compiled against the real Windows headers in the mingw build, so each line
// holds for both.
#include <windows.h>

#include <cstddef>

// Pins sizes, member offsets and constant values at compile time; nothing here runs, and a line
// that does not hold stops the build. Scalar types come first because the structures are built
// from them, then the structures, then the numbers stored in their fields or returned as errors. A
// mismatch would otherwise compile quietly and misread records exchanged as raw bytes.
static_assert(sizeof(WCHAR) == 2);
static_assert(sizeof(TCHAR) == 2, "the package builds with UNICODE");
static_assert(sizeof(BYTE) == 1 && sizeof(WORD) == 2);
// These stay at 32 bits even where the compiler's own long has 64, as on 64-bit Linux.
static_assert(sizeof(DWORD) == 4 && sizeof(LONG) == 4 && sizeof(ULONG) == 4);
static_assert(sizeof(INT) == 4 && sizeof(UINT) == 4 && sizeof(BOOL) == 4);
static_assert(sizeof(SHORT) == 2 && sizeof(USHORT) == 2);
static_assert(sizeof(LONGLONG) == 8 && sizeof(ULONGLONG) == 8);
static_assert(sizeof(HANDLE) == sizeof(void*));
// Message parameters and results often carry pointers, so they must grow with the pointer size,
// unlike LONG and DWORD.
static_assert(sizeof(LPARAM) == sizeof(void*) && sizeof(WPARAM) == sizeof(void*));
static_assert(sizeof(LRESULT) == sizeof(void*) && sizeof(ULONG_PTR) == sizeof(void*));
static_assert(sizeof(INT_PTR) == sizeof(void*) && sizeof(DWORD_PTR) == sizeof(void*));
static_assert(sizeof(SIZE_T) == sizeof(void*));
static_assert(sizeof(HRESULT) == 4 && sizeof(COLORREF) == 4 && sizeof(LCID) == 4 && sizeof(LANGID) == 2);
// Size alone does not show the sign: -1 must stay negative as a LONG but become 4294967295 as a
// DWORD.
static_assert(static_cast<LONG>(-1) < 0 && static_cast<DWORD>(-1) > 0);

static_assert(sizeof(POINT) == 8 && sizeof(POINTL) == 8 && sizeof(POINTS) == 4);
static_assert(sizeof(RECT) == 16 && sizeof(RECTL) == 16);
static_assert(sizeof(SIZE) == 8 && sizeof(SIZEL) == 8);
// Eight WORDs without padding: 8 x 2 = 16 bytes, the last one starting at 14.
static_assert(sizeof(SYSTEMTIME) == 16 && offsetof(SYSTEMTIME, wMilliseconds) == 14);
static_assert(sizeof(FILETIME) == 8 && offsetof(FILETIME, dwHighDateTime) == 4);
// Data4 follows one 4-byte and two 2-byte members: 4 + 2 + 2 = 8.
static_assert(sizeof(GUID) == 16 && offsetof(GUID, Data4) == 8);
static_assert(sizeof(LARGE_INTEGER) == 8 && sizeof(ULARGE_INTEGER) == 8);
// The bytes run blue, green, red, so red sits at 2, not 0.
static_assert(sizeof(RGBQUAD) == 4 && offsetof(RGBQUAD, rgbRed) == 2);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biCompression) == 16);
// The 40-byte header and one 4-byte colour entry.
static_assert(sizeof(BITMAPINFO) == 44);

static_assert(sizeof(DEVMODEW) == 220);
// The device name before it holds 32 WCHARs, 64 bytes.
static_assert(offsetof(DEVMODEW, dmSpecVersion) == 64);
static_assert(offsetof(DEVMODEW, dmSize) == 68);
static_assert(offsetof(DEVMODEW, dmDriverExtra) == 70);
static_assert(offsetof(DEVMODEW, dmFields) == 72);
static_assert(offsetof(DEVMODEW, dmOrientation) == 76);
static_assert(offsetof(DEVMODEW, dmPaperSize) == 78);
// Paper length, paper width and scale, 2 bytes each, lie between the paper size at 78 and this
// field: 80, 82, 84, then 86.
static_assert(offsetof(DEVMODEW, dmCopies) == 86);
static_assert(offsetof(DEVMODEW, dmDefaultSource) == 88);
static_assert(offsetof(DEVMODEW, dmPrintQuality) == 90);
static_assert(offsetof(DEVMODEW, dmColor) == 92);
static_assert(offsetof(DEVMODEW, dmDuplex) == 94);
static_assert(offsetof(DEVMODEW, dmYResolution) == 96);
static_assert(offsetof(DEVMODEW, dmCollate) == 100);
static_assert(offsetof(DEVMODEW, dmFormName) == 102);
// The form name starts at 102 and takes 32 WCHARs: 102 + 64 = 166.
static_assert(offsetof(DEVMODEW, dmLogPixels) == 166);
static_assert(offsetof(DEVMODEW, dmBitsPerPel) == 168);
static_assert(offsetof(DEVMODEW, dmNup) == 180);
static_assert(offsetof(DEVMODEW, dmICMMethod) == 188);
static_assert(offsetof(DEVMODEW, dmICMIntent) == 192);
static_assert(offsetof(DEVMODEW, dmMediaType) == 196);
static_assert(offsetof(DEVMODEW, dmDitherType) == 200);
// The last member: 216 + 4 bytes gives the full 220.
static_assert(offsetof(DEVMODEW, dmPanningHeight) == 216);

// The real DEVMODEA carries the panning fields (156 bytes). The 148-byte layout
// of Windows 95 is the same record without them.
static_assert(sizeof(DEVMODEA) == 156);
// The narrow device name takes 32 bytes instead of 64, so the fields up to the form name sit 32
// lower than in DEVMODEW: 72 becomes 40.
static_assert(offsetof(DEVMODEA, dmFields) == 40);
static_assert(offsetof(DEVMODEA, dmPrintQuality) == 58);
static_assert(offsetof(DEVMODEA, dmYResolution) == 64);
static_assert(offsetof(DEVMODEA, dmFormName) == 70);
// Past the narrow form name the gap has doubled to 64 bytes: 188 - 64 = 124.
static_assert(offsetof(DEVMODEA, dmICMMethod) == 124);
// The shorter 148-byte record ends exactly where this field begins, so code must check dmSize
// before reading it.
static_assert(offsetof(DEVMODEA, dmPanningWidth) == 148);

// The face name holds 32 characters after 28 bytes of other fields: 28 + 64 = 92 wide, and 28 + 32
// = 60 narrow.
static_assert(sizeof(LOGFONTW) == 92 && offsetof(LOGFONTW, lfFaceName) == 28);
static_assert(sizeof(LOGFONTA) == 60 && offsetof(LOGFONTA, lfFaceName) == 28);

// The DM_ field flags are single bits, combined in dmFields to say which members are in use.
static_assert(DM_ORIENTATION == 0x1 && DM_PAPERSIZE == 0x2 && DM_COPIES == 0x100);
static_assert(DM_DEFAULTSOURCE == 0x200 && DM_PRINTQUALITY == 0x400 && DM_COLOR == 0x800);
static_assert(DM_DUPLEX == 0x1000 && DM_YRESOLUTION == 0x2000 && DM_TTOPTION == 0x4000);
static_assert(DM_COLLATE == 0x8000 && DM_FORMNAME == 0x10000 && DM_NUP == 0x40);
static_assert(DM_ICMMETHOD == 0x800000 && DM_ICMINTENT == 0x1000000);
static_assert(DM_MEDIATYPE == 0x2000000 && DM_DITHERTYPE == 0x4000000);
static_assert(DM_SPECVERSION == 0x0401);
static_assert(DMPAPER_LETTER == 1 && DMPAPER_A4 == 9 && DMPAPER_A3 == 8 && DMPAPER_LEGAL == 5);
// DMPAPER_USER is where a driver's own paper numbers begin, well clear of the standard ones that
// end at 118.
static_assert(DMPAPER_B5 == 13 && DMPAPER_ENV_10 == 20 && DMPAPER_A6 == 70 && DMPAPER_USER == 256);
static_assert(DMPAPER_PENV_10_ROTATED == 118 && DMPAPER_LAST == 118);
static_assert(DMBIN_UPPER == 1 && DMBIN_MANUAL == 4 && DMBIN_AUTO == 7 && DMBIN_CASSETTE == 14);
static_assert(DMBIN_FORMSOURCE == 15 && DMBIN_USER == 256);
static_assert(DMCOLOR_MONOCHROME == 1 && DMCOLOR_COLOR == 2);
static_assert(DMDUP_SIMPLEX == 1 && DMDUP_VERTICAL == 2 && DMDUP_HORIZONTAL == 3);
static_assert(DMTT_BITMAP == 1 && DMTT_DOWNLOAD == 2 && DMTT_SUBDEV == 3 && DMTT_DOWNLOAD_OUTLINE == 4);
// Negative, so that dmPrintQuality can hold either one of these levels or a positive number of
// dots per inch.
static_assert(DMRES_DRAFT == -1 && DMRES_HIGH == -4);
static_assert(DMORIENT_PORTRAIT == 1 && DMORIENT_LANDSCAPE == 2);

// Error codes are passed on as plain numbers, so a right name with a wrong value would compile and
// still mislead a caller.
static_assert(ERROR_INVALID_PARAMETER == 87 && ERROR_INSUFFICIENT_BUFFER == 122);
static_assert(ERROR_MORE_DATA == 234 && ERROR_NO_MORE_ITEMS == 259 && ERROR_ALREADY_EXISTS == 183);
static_assert(ERROR_ACCESS_DENIED == 5 && ERROR_FILE_NOT_FOUND == 2 && ERROR_BUSY == 170);
static_assert(ERROR_TIMEOUT == 1460 && ERROR_BAD_DRIVER_LEVEL == 119);
static_assert(ERROR_INVALID_PRINT_MONITOR == 3007);
