// The DMA_ functions of the data manager: settings by public identifier over a
// caller's DmaContext, ANSI texts, write-only scrambled texts, fonts, the user
// record, stored records and the document-property blobs. Callers outside the
// package load the library by name and bind these exports.
#pragma once

#include <windows.h>

#include <cstddef>

#include "dm_build.h"

// Results of the DMA_ functions.
enum : INT {
  DMA_RESULT_OK = 1,
  DMA_RESULT_UNKNOWN_ID = -1,     // public identifier unknown, or a fax text without a fax list
  DMA_RESULT_TEXT_KIND = -2,      // a text setting or a fax text given to a number or font function
  DMA_RESULT_WRONG_KIND = -3,     // the setting is not of the function's kind
  DMA_RESULT_BUFFER = -5,         // buffer too small or missing; the needed size is returned
  DMA_RESULT_TOO_LONG = -6,       // text or record too long
  DMA_RESULT_FONT_KIND = -7,      // a font setting given to a number or text function
  DMA_RESULT_FAILED = -10,        // missing argument, failed read, write, conversion or allocation
  DMA_RESULT_CREATE = -13,        // the settings exchange file cannot be created or opened
  DMA_RESULT_WRITE = -14,         // writing the settings exchange file failed
  DMA_RESULT_READ = -15,          // its size, memory for it or reading it failed
  DMA_RESULT_LAYOUT = -16,        // the file does not have the expected layout
  DMA_RESULT_CREATE_ONE_TIME = -17,
  DMA_RESULT_WRITE_ONE_TIME = -18,
  DMA_RESULT_TARGET = -19,        // unknown target
  DMA_RESULT_NO_FAX_ENTRY = -20,  // no usable fax entry at that position
  DMA_RESULT_NO_MARGIN = -21,     // no paper-margin record with that paper code
  DMA_RESULT_NO_RECORD = -22,     // no watermark or cover-sheet record with that name
  DMA_RESULT_MODE = -23,          // unknown store mode
};

// Targets: the kinds of stored records.
enum : INT {
  DMA_TARGET_ALL = 1,         // the whole identifier table (enumeration only)
  DMA_TARGET_WATERMARK = 2,   // DmaWatermarkRecord, found by name (setting 297)
  DMA_TARGET_FAX_COVER = 3,   // DmaFaxCoverRecord, found by name (setting 1819)
  DMA_TARGET_MARGIN = 4,      // PaperMarginEntry, found by paper code (setting 1824)
  DMA_TARGET_FAX_ENTRY = 5,   // fax recipient entry, found by 1-based position
  DMA_TARGET_FAX_HEADER = 6,  // header of the fax list (size query only)
};

// Store modes of DMA_ApplyData.
enum : INT { DMA_STORE_EXISTING = 0, DMA_STORE_LAST = 1 };

// Flag bytes of stored records.
enum : BYTE { DMA_RECORD_EMPTY = 0, DMA_RECORD_USED = 1, DMA_RECORD_DELETED = 2 };

// Public identifiers of the fax list header's two texts.
constexpr DWORD DMA_PUBLIC_FAX_TEXT1 = 0xA001;
constexpr DWORD DMA_PUBLIC_FAX_TEXT2 = 0xA002;
// Public identifiers of the write-only scrambled texts.
constexpr DWORD DMA_PUBLIC_SCRAMBLED_FIRST = 0x9001;
constexpr DWORD DMA_PUBLIC_SCRAMBLED_LAST = 0x9008;

// One list of stored records of a target.
struct DmaTargetList {
  DWORD dwCount;       // records
  DWORD dwRecordSize;  // bytes per record
  BYTE* pFlags;        // one flag byte per record: DMA_RECORD_...
  BYTE* pRecords;      // dwCount x dwRecordSize bytes
};

// The caller's record. The data manager reads it and writes only into the
// blocks and records it points to.
struct DmaContext {
  CHAR szModelName[528];  // ANSI; the user-record export takes its first 32 characters
  LPVOID pSettings;       // SettingsBuffer
  LPVOID pPrinterSettings;
  ULONG_PTR uReserved;
  BYTE* pFaxList;         // FaxAddressList of this build
  DmaTargetList faxEntries;  // target 5
  DmaTargetList margins;     // target 4
  DmaTargetList watermarks;  // target 2
  DmaTargetList coverTexts;  // target 3
};
static_assert(offsetof(DmaContext, pSettings) == 528);
static_assert(offsetof(DmaTargetList, pFlags) == 8);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DmaTargetList) == 16);
static_assert(offsetof(DmaContext, pPrinterSettings) == 532);
static_assert(offsetof(DmaContext, pFaxList) == 540);
static_assert(offsetof(DmaContext, faxEntries) == 544);
static_assert(sizeof(DmaContext) == 608);
#elif defined(_WIN64) || defined(__LP64__)
static_assert(sizeof(DmaTargetList) == 24);
static_assert(offsetof(DmaContext, pFaxList) == 552);
static_assert(offsetof(DmaContext, faxEntries) == 560);
static_assert(sizeof(DmaContext) == 656);
#endif

// The caller's three blocks of a settings exchange file.
struct DmaBlobBuffers {
  BYTE* pDevice;  // device block header and extension block
  DWORD cbDevice;
  BYTE* pTmbInfo;  // TMBINFO block, header and data
  DWORD cbTmbInfo;
  BYTE* pThird;  // the fax list, or the one-time data
  DWORD cbThird;
};
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(DmaBlobBuffers) == 24);
static_assert(offsetof(DmaBlobBuffers, cbThird) == 20);
#endif

// The caller's font record: the ANSI logical font.
struct DmaAnsiFont {
  LONG lHeight;
  LONG lWidth;
  LONG lEscapement;
  LONG lOrientation;
  LONG lWeight;
  BYTE abBytes[8];  // lfItalic ... lfPitchAndFamily
  CHAR szFaceName[32];
};
static_assert(sizeof(DmaAnsiFont) == 60);
static_assert(offsetof(DmaAnsiFont, abBytes) == 20);
static_assert(offsetof(DmaAnsiFont, szFaceName) == 28);

EXTERN_C INT WINAPI DMA_QueryStructSize(INT nTarget);
EXTERN_C INT WINAPI DMA_GetValue(DmaContext* pContext, DWORD dwPublicId, DWORD* pdwValue);
EXTERN_C INT WINAPI DMA_SetValue(DmaContext* pContext, DWORD dwPublicId, DWORD dwValue);
EXTERN_C INT WINAPI DMA_GetStringData(DmaContext* pContext, DWORD dwPublicId, LPSTR pszOut, DWORD* pcbLength);
EXTERN_C INT WINAPI DMA_SetStringData(DmaContext* pContext, DWORD dwPublicId, LPCSTR pszText, DWORD cbLength);
EXTERN_C INT WINAPI DMA_GetStringData_StrLength(DmaContext* pContext, DWORD dwPublicId, LPSTR pszOut,
                                                DWORD* pcbLength);
EXTERN_C INT WINAPI DMA_SetStringData_StrLength(DmaContext* pContext, DWORD dwPublicId, LPCSTR pszText);
EXTERN_C INT WINAPI DMA_GetLogFontData(DmaContext* pContext, DWORD dwPublicId, DmaAnsiFont* pFont,
                                       DWORD* pcbLength);
EXTERN_C INT WINAPI DMA_SetLogFontData(DmaContext* pContext, DWORD dwPublicId, const DmaAnsiFont* pFont,
                                       DWORD cbLength);
EXTERN_C INT WINAPI DMA_GetUserSettingInfo(DmaContext* pContext, BYTE* pRecord, DWORD* pcbLength);
EXTERN_C INT WINAPI DMA_SetUserSettingInfo(DmaContext* pContext, const BYTE* pRecord);
EXTERN_C INT WINAPI DMA_GetFaxAddressNum(const BYTE* pFaxList, WORD* pwCount);
EXTERN_C INT WINAPI DMA_SetFaxAddressNum(DmaContext* pContext, INT nCount, BOOL fRelative);
EXTERN_C INT WINAPI DMA_EnumDMAID_ByTargetInfo(DmaContext* pContext, INT nTarget, DWORD* pdwCount,
                                               DWORD* pdwPairs);
EXTERN_C INT WINAPI DMA_GetNameFromInfo(const BYTE* pRecord, INT nTarget, DWORD* pcbLength, LPSTR pszOut);
EXTERN_C INT WINAPI DMA_AccessibleData(DmaContext* pContext, INT nTarget, LPCSTR pszKey);
EXTERN_C INT WINAPI DMA_ApplyData(DmaContext* pContext, INT nTarget, INT nMode, LPCSTR pszKey);
EXTERN_C INT WINAPI DMA_DeleteData(DmaContext* pContext, INT nTarget, LPCSTR pszKey);
EXTERN_C INT WINAPI DMA_ExtractDocProp(DmaContext* pContext, const DmaBlobBuffers* pBuffers);
EXTERN_C INT WINAPI DMA_ExtractOneTime(DmaContext* pContext, const DmaBlobBuffers* pBuffers);
EXTERN_C INT WINAPI DMA_ReplaceDocProp(DmaContext* pContext, DmaBlobBuffers* pBuffers);
