// The fax recipient list of a PC-fax job (its layout in
// stores/fax_list_layout.h), the PJL fax attribute line of one recipient, and
// the conversions the line uses.
#pragma once

#include <windows.h>

#include "stores/fax_list_layout.h"

// The dialling record the PJL code fills from the printer settings.
struct FaxDialSettings {
  WORD wSetting4111;          // not used by the line
  WCHAR szFirstPrefix[6];     // 5141
  WORD wFirstPrefixFlag;      // 5142
  WCHAR szSecondPrefix[6];    // 5143
  WORD wSecondPrefixFlag;     // 5144
  WORD wNoPrefixFlag;         // 5145
};

// Forms of FAXR_BuildJobAttributes.
enum : INT { FAXR_MODE_ENCODED = 2 };

// Limits of the attribute line: the recipient with fields 1-4, and fields 5
// and 6, with their braces, in ANSI bytes.
constexpr INT FAXR_MAX_MAIN_LENGTH = 128;
constexpr INT FAXR_MAX_EXTRA_LENGTH = 46;
constexpr INT FAXR_MAX_PADDED_LIST = 80;

// A new copy of the list (the first cbLength bytes of pRecord, or without a
// record the stored "FaxSendList"), or null when it is shorter than its header,
// its signature is not "QRLN001" or its length is not that of its count. The
// count goes to *pwCount when given. FAXR_FreeFaxList frees it.
BYTE* FAXR_GetFaxList(HANDLE hPrinter, DWORD cbLength, const BYTE* pRecord, WORD* pwCount);
// The printer data value set "FaxSendList" in new global memory.
BYTE* FAXR_GetFaxSendList(HANDLE hPrinter, DWORD* pcbLength);
BOOL FAXR_FreeFaxList(BYTE* pList);

// Copies the 1,442-byte header, or entry wIndex (742 bytes) when it is below
// the count.
BOOL FAXR_CopyHeader(const BYTE* pList, BYTE* pHeader);
BOOL FAXR_CopyEntry(const BYTE* pList, WORD wIndex, BYTE* pEntry);

// Builds the attribute line of one entry (742 bytes) into pszOut (cbBuffer
// bytes, with its NUL); *pnLength gets its length, 0 on failure, -1 when the
// recipient or its fields 5 and 6 are too long. nMode 2 is the encoded form;
// fJobAttr wraps the line in "@PJL SET JOBATTR"; fAlreadyEncoded takes texts
// 1813 and 1818 as stored. A text that could end the quoted attribute or start
// a new PJL line (a control character or a double quote) refuses the line.
BOOL FAXR_BuildJobAttributes(INT nMode, const BYTE* pEntry, const FaxDialSettings* pDial, INT cbBuffer,
                             BOOL fJobAttr, BOOL fAlreadyEncoded, LPSTR pszOut, INT* pnLength);

// "1,23" -> "00010023": items of one or two characters, each padded to four;
// at most 80 characters. pszOut holds cchOut code units.
BOOL FAXR_PadNumberList(LPCWSTR pszList, LPWSTR pszOut, INT cchOut);

// Conversions in the ANSI code page into new buffers (UTIL_FreeMemory /
// GlobalFree as UTIL_WideToBytesAlloc); lengths without, and with, the
// terminator.
BOOL FAXR_WideToAnsi(LPCWSTR pszText, LPSTR* ppszOut, INT* pcbLength);
BOOL FAXR_AnsiToWide(LPCSTR pszText, LPWSTR* ppszOut, INT* pcchLength);
