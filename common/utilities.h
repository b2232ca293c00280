// Small helpers of the settings core that nearly every part of the drivers
// calls: the user's name, numbers, the message formatter, code-page and UTF-8
// conversions, the text transform, locale units, resource strings and shared
// folders, the model's capability test, the Windows version, an optional COM
// component, temporary names, file and spooler helpers. Every buffer they hand
// out is zero-filled global memory that the receiver frees (UTIL_FreeIfSet).
#pragma once

#include <windows.h>

#include <cstdarg>

struct ModelDatabase;

// ---- memory ------------------------------------------------------------------

// Frees a block handed out by these helpers; null is ignored.
void UTIL_FreeIfSet(LPVOID pMemory);

// The size of the global memory block behind a pointer, 0 when unknown.
SIZE_T UTIL_GetBufferSize(LPCVOID pMemory);

// ---- user and numbers ------------------------------------------------------------

// The user's name into a buffer of *pcchName characters (written back like
// GetUserNameW). "SYSTEM" and "System" are replaced by Winlogon's
// "DefaultUserName"; "UnknownUser" when that cannot be read either.
BOOL UTIL_GetUserName(LPWSTR pszName, LPDWORD pcchName);

// Winlogon's "DefaultUserName" under HKEY_LOCAL_MACHINE: the user a service
// account prints for.
enum : INT {
  UTIL_DEFAULT_USER_READ = 0,
  UTIL_DEFAULT_USER_MISSING = -1,    // no key, no text value, or one above cbLimit bytes
  UTIL_DEFAULT_USER_NO_MEMORY = -2,  // the read buffer could not be allocated
};

// Reads the value into pszName of cchName characters (written). Without
// fKeepFirst the value must fit there with its terminator. With it, the value
// is read through a buffer of the size the registry reports, and its first
// cchName - 1 characters are kept; a cbLimit other than 0 refuses a value
// whose reported size is larger, before anything is allocated. pszName is
// empty unless the value was read.
INT UTIL_ReadDefaultUserName(LPWSTR pszName, DWORD cchName, BOOL fKeepFirst, DWORD cbLimit = 0);

// "0x"/"0X" and at least one hexadecimal digit, or at least one decimal digit;
// anything else is refused. The value wraps at 32 bits.
BOOL UTIL_ParseNumber(LPCWSTR pszText, DWORD* pdwValue);

// a >= b as unsigned numbers.
BOOL UTIL_IsNotLess(DWORD a, DWORD b);

// whole = value / 100; decimals = (value mod 100) / 10 with fOneDigit, else
// value mod 100 (value taken as 16 bits).
void UTIL_SplitHundredths(BOOL fOneDigit, DWORD dwValue, WORD* pwWhole, WORD* pwDecimals);

// ---- units and locale --------------------------------------------------------------

// Tenths of a millimetre to hundredths of an inch and back, rounded half away
// from zero.
INT UTIL_MmToInch(INT nTenthsMm);
INT UTIL_InchToMm(INT nHundredthsInch);

enum : WORD { UTIL_UNITS_INCH = 1, UTIL_UNITS_METRIC = 2 };
constexpr BYTE UTIL_REGION_UNKNOWN = 254;

// 1 for the countries of Letter paper, else 2. Flag 0 answers 2 at once; the
// first other answer is kept for the life of the process.
WORD UTIL_GetLocaleUnitSystem(BOOL fFlag);

// The region class of the user's country (0-4); with the flag class 2 is
// answered as 1 and class 3 as 0. 254 when the locale cannot be read. The
// first answer is kept.
BYTE UTIL_GetRegionClass(BOOL fFlag);

// The region flag of the user's country (1 for 86 and 852); 254 when the
// locale cannot be read. The first answer is kept.
BYTE UTIL_GetRegionFlag();

// Forgets the kept answers of the locale and version helpers. Tests only: the
// drivers keep the first answers for the life of the process.
void UTIL_ResetProcessCaches();

// ---- message formatter ---------------------------------------------------------------

constexpr int UTIL_TEMPLATE_PARTS = 20;

enum : BYTE { UTIL_PART_LITERAL = 0, UTIL_PART_TEXT = 1, UTIL_PART_NUMBER = 2 };

// One part of a template: a literal run (its text in the literal buffer) or a
// placeholder with its argument index (its text in the template).
struct UtilTemplatePart {
  BYTE bKind;
  BYTE fPrinted;  // lower-case placeholders print, upper-case ones only consume
  WORD wArgument;
  INT nStart;
  INT nLength;
};

// Splits a template into at most UTIL_TEMPLATE_PARTS parts, writing the text of
// the literal runs into pszLiterals (the template's length plus one); answers
// the number of parts and, in *pnPlaceholders, how many are placeholders.
INT UTIL_ParseTemplate(LPCWSTR pszTemplate, UtilTemplatePart* pParts, LPWSTR pszLiterals,
                       INT* pnPlaceholders);

// "%1s".."%9d" numbered, "%s"/"%d" sequential, "%S"/"%D" consume without
// printing, "%%" a percent sign. One argument per placeholder index, read as
// a text pointer or a 32-bit number by its placeholder's kind. With a non-zero
// size (characters, terminator included) a part that does not fit is skipped.
// Answers the length of the result.
INT UTIL_FormatMessageArgs(LPWSTR pszOut, INT cchSize, LPCWSTR pszTemplate, va_list args);
INT UTIL_FormatMessage(LPWSTR pszOut, INT cchSize, LPCWSTR pszTemplate, ...);

// ---- code pages --------------------------------------------------------------------

// 0 or a page the system does not know means the ANSI page; CP_UTF8 is kept.
UINT UTIL_ResolveCodePage(UINT uCodePage);

// Whole-text conversions into new buffers. *pcbLength is the byte count
// without the terminator, *pcchLength the character count with it.
BOOL UTIL_WideToBytesAlloc(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength, UINT uCodePage);
BOOL UTIL_BytesToWideAlloc(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength, UINT uCodePage);

// Converts into a buffer of cbSize bytes. Size 0 answers the bytes needed with
// the terminator; a negative size, a positive size without a buffer, or a
// buffer too small answers 0. Otherwise the bytes written with the terminator.
INT UTIL_WideToCodePage(UINT uCodePage, LPCWSTR pszText, LPSTR pszOut, INT cbSize);
LPSTR UTIL_WideToCodePageAlloc(UINT uCodePage, LPCWSTR pszText);
INT UTIL_WideToUtf8(LPCWSTR pszText, LPSTR pszOut, INT cbSize);
// *pcbSize: the UTF-8 bytes without the terminator.
LPSTR UTIL_WideToUtf8Alloc(LPCWSTR pszText, INT* pcbSize);
LPSTR UTIL_AnsiToUtf8Alloc(LPCSTR pszText, INT* pcbSize);

// Counts the characters of a byte text (a lead byte and its follower are one),
// and with a capacity above that count converts them into the buffer with a
// terminator. Answers the count (0 when a given buffer is too small).
INT UTIL_CodePageToWide(UINT uCodePage, LPWSTR pszOut, LPCSTR pszText, INT cchCapacity);
LPWSTR UTIL_CodePageToWideAlloc(UINT uCodePage, LPCSTR pszText, INT* pcchCount);

// ---- text transform ------------------------------------------------------------------

// (n + 2) / 3 * 4 + 1 bytes for the Base64 text of n bytes; -10 for a negative n.
INT UTIL_Base64Size(INT cbInput);

// Scrambles bytes and encodes them in Base64, and the reverse, with the scramble
// key of the driver folder's configuration.
INT CODEC_ScrambleEncode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity);
INT CODEC_DecodeUnscramble(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity);

enum : INT { CODEC_TRANSFORM_ENCODE = 1, CODEC_TRANSFORM_DECODE = 0 };
// Mode 1 scrambles and encodes a text, any other mode decodes and unscrambles
// one; the text passes through the ANSI code page. FALSE for an empty text.
BOOL CODEC_TransformText(INT nMode, LPCWSTR pszText, LPWSTR* ppszOut);

// ---- resources and folders ---------------------------------------------------------------

// The resource file, loaded as a data file on first use (UTIL_GetResourceModule
// of the module paths); null when it cannot be.
HMODULE UTIL_ResourceModule();

// Resource strings of the resource file that these helpers read.
constexpr UINT UTIL_IDS_CUSTOM_PAPER = 16;
constexpr UINT UTIL_IDS_UI_LANGUAGE = 5146;
constexpr UINT UTIL_IDS_SHARED_FOLDER = 9374;
constexpr UINT UTIL_IDS_SHARED_FORMS = 9377;
constexpr UINT UTIL_IDS_SHARED_JOBS = 9378;
constexpr UINT UTIL_IDS_SHARED_EXPORTS = 9379;

// The name of custom paper slot i: string 16 without its trailing digits,
// followed by i + 1. pszName holds at least 40 characters.
BOOL PAPER_GetCustomPaperName(WORD wSlot, LPWSTR pszName);

// The language identifier in string 5146; FALSE when it cannot be read.
BOOL UTIL_GetUiLanguageId(DWORD* pdwId);

// Appends a backslash and resource string uId to a path of at most 260
// characters in all; FALSE (the path unchanged) when it cannot.
BOOL UTIL_AppendResourcePath(LPWSTR pszPath, UINT uId);

// The shared folder of a kind (0 the package's folder in the common documents,
// 1-3 its forms, jobs and exports folders) into a buffer of cchCapacity.
BOOL UTIL_GetSharedFolder(INT nKind, LPWSTR pszPath, INT cchCapacity);

// Kind 1 with a trailing backslash in a new buffer; null on failure.
LPWSTR UTIL_GetDefaultFolder();

// ---- capabilities ----------------------------------------------------------------------

// A test value naming capability bit n.
constexpr DWORD UTIL_CAPABILITY_BIT(DWORD n) {
  return 0xFFFF0000u + n;
}

// Bit n of the first word for n below 32, bit n - 32 of the second for n up to
// 63, when the test's upper half is all ones; otherwise the test is a mask on
// the first word.
BOOL UTIL_TestCapability(const DWORD* pdwWords, DWORD dwTest);
BOOL DDD_GetCapabilityWords(ModelDatabase* pDatabase, DWORD* pdwWords);
BOOL DDD_HasCapability(ModelDatabase* pDatabase, DWORD dwTest);

// ---- system --------------------------------------------------------------------------------

enum : WORD {
  UTIL_PLATFORM_WIN95 = 0x100,
  UTIL_PLATFORM_WIN95_4 = 0x101,
  UTIL_PLATFORM_WIN98 = 0x102,
  UTIL_PLATFORM_NT = 0x200,
  UTIL_PLATFORM_NT4 = 0x201,
  UTIL_PLATFORM_NT5 = 0x202,
};

// 1 with the platform code, -1 when the version cannot be read.
INT UTIL_GetPlatformCode(WORD* pwCode);
// -1 on error; 0 on Windows 95 and NT 4 and before (output untouched); else
// the output is 512 and the answer 1.
INT UTIL_CheckPlatformLevel(SHORT* pnLevel);
BOOL UTIL_IsOsAtLeast(DWORD dwMajor, DWORD dwMinor);
BOOL UTIL_IsWinXPOrLater();
BOOL UTIL_IsVistaOrLater();
// Whether the process runs in the browser's protected mode ("ieframe.dll").
BOOL UTIL_IsProtectedModeProcess();
// With capability bit 43, whether the optional COM component can be created.
BOOL UTIL_ProbeComComponent(ModelDatabase* pDatabase, BOOL* pfPresent);

// ---- files -------------------------------------------------------------------------------

// Creates a temporary file named with the prefix ("ZQP" without one) in the
// temporary, Windows, system or current folder, the first that works, and
// writes its path (260 characters). FALSE with an empty path when none does.
BOOL UTIL_MakeTempFileName(LPWSTR pszPath, LPCWSTR pszPrefix);
DWORD UTIL_GetFileSize(LPCWSTR pszFile);
// The file was last written at least dwSeconds before now.
BOOL UTIL_IsFileOlderThan(LPCWSTR pszFile, DWORD dwSeconds);
DWORD UTIL_SeekFileEnd(HANDLE hFile, LONG lDistance);

// ---- spooler -------------------------------------------------------------------------------

// GetPrinterW / GetPrinterDriverW at a level into a new buffer; null on failure.
LPBYTE UTIL_GetPrinterInfo(HANDLE hPrinter, DWORD dwLevel);
LPBYTE UTIL_GetPrinterDriverInfo(HANDLE hPrinter, DWORD dwLevel);

// The driver file's folder from the printer's level-2 driver information: its
// path up to and with the last backslash before ".DLL" (any case), in new
// global memory; null when there is none.
LPWSTR UTIL_GetDriverDllFolder(HANDLE hPrinter);

// That folder followed by the model database's string of a selector (23 names
// the job-owner tool), in new global memory; null on failure.
LPWSTR UTIL_BuildDriverFilePath(HANDLE hPrinter, WORD wSelector);
// The same, null unless the string is a plain file name (no folder, drive or
// parent parts), for names of libraries the driver loads.
LPWSTR UTIL_BuildDriverPlainFilePath(HANDLE hPrinter, WORD wSelector);

// ---- helpers only the rendering driver calls -----------------------------------------------

// Copies at most cchCount - 1 characters of pszSource, stops after its
// terminator and zero-fills the rest of the cchCount characters, so that the
// destination is always terminated. Count 0 writes nothing.
void UTIL_CopyWideBounded(LPWSTR pszDest, LPCWSTR pszSource, INT cchCount);

// MultiByteToWideChar of cbLength bytes of ANSI text (-1: up to and with its
// terminator) into at most cbSize / 2 characters. Answers the bytes written,
// also reported in *pcbWritten when given; 0 when the text does not fit.
INT UTIL_AnsiToWide(LPWSTR pszDest, INT cbSize, INT* pcbWritten, LPCSTR pszText, INT cbLength);

// Converts ANSI text with its terminator into cchLength characters (below 1:
// the text's byte length + 1), whole characters only, and always stores a
// terminator at the last of them. Answers pszDest.
LPWSTR UTIL_AnsiToWideFixed(LPWSTR pszDest, LPCSTR pszText, INT cchLength);

// A new zero-filled block of cbNew bytes holding the first bytes of pBlock
// (the smaller of the two sizes); the old block is freed. On failure null,
// and the old block is kept.
LPVOID UTIL_ReallocZeroed(LPVOID pBlock, SIZE_T cbOld, SIZE_T cbNew);

// Turns rows of 24-bit pixels (three bytes each, rows without padding) black
// and white: a pixel of three 255 bytes stays white, every other pixel becomes
// (0, 0, 0). Source and destination may be the same. FALSE for null buffers.
BOOL UTIL_RgbRowsToBlackWhite(const BYTE* pSource, BYTE* pDest, DWORD dwPixelsPerRow, DWORD dwRows);

// Makes 1 (inch) or 2 (metric) the unit system UTIL_GetLocaleUnitSystem keeps
// and answers 1; any other value answers 0 and changes nothing.
INT UTIL_SetUnitSystem(WORD wUnitSystem);
