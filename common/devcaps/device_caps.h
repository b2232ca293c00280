// Device capabilities: what an application learns through DeviceCapabilities
// (a DC_ index, an optional output array, an optional device mode). Each
// query answers from the model database, the working device mode or the
// printer settings, or with a fixed value when its source is missing. The
// application sizes its output from the count it asks for first (null
// output), so a query with an output writes exactly that many elements.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"

// Sources the caller could prepare (the u16 flags of every query).
enum : WORD {
  DCAP_SOURCE_CONTEXT = 0x0001,  // the model context is open
  DCAP_SOURCE_DEVMODE =
      0x0002,  // the working device mode (the printer's default, the application's merged in)
  DCAP_SOURCE_PRINTER = 0x0004,  // the printer settings were loaded
};

// Characters of a paper name (DC_PAPERNAMES, DC_MEDIAREADY) and of a source
// name (DC_BINNAMES) in the output arrays.
constexpr int DCAP_PAPER_NAME_CHARS = 64;
constexpr int DCAP_BIN_NAME_CHARS = 24;

// The failure answer of every query.
constexpr INT DCAP_FAILED = -1;

// One paper of the enumeration: its dmPaperSize code, name (terminated only
// when shorter than the field) and size in tenths of a millimetre.
struct DcapPaperEntry {
  SHORT nPaperCode;
  WCHAR szName[DCAP_PAPER_NAME_CHARS];
  INT nWidth;
  INT nLength;
};

// One available paper source: its dmDefaultSource value and its name (at most
// 23 characters, always terminated).
struct DcapSourceEntry {
  WORD wValue;
  WCHAR szName[DCAP_BIN_NAME_CHARS];
};

// Answers query wIndex. pOutput (written, may be null) is the application's
// array; wSources says which of pDevmode (the working device mode, read),
// pPrinterSettings (read) and pContext are usable. Answers the query's 32-bit
// value, DCAP_FAILED for an unknown index or a failure.
INT DCAP_Dispatch(HANDLE hPrinter, WORD wIndex, LPVOID pOutput, WORD wSources, LPVOID pDevmode,
                  LPVOID pPrinterSettings, ModelContext* pContext);

// The papers of the model's paper-size choices, in choice order, without the
// user-defined size unless fIncludeUserSize. Without pEntries the count; with
// it the entries written into pEntries (as many as the count). DCAP_FAILED
// when the database, the forms or memory fail.
INT DCAP_EnumPapers(HANDLE hPrinter, LPVOID pDevmode, LPVOID pPrinterSettings, ModelContext* pContext,
                    DcapPaperEntry* pEntries, BOOL fIncludeUserSize);

// The paper sources whose constraint check lets them be chosen, in choice
// order: *pwCount and a new array *ppEntries (GlobalAlloc, the caller frees
// it; null when the count is 0). 1, or 0 on failure (outputs 0 and null).
INT DCAP_ListAvailableBins(HANDLE hPrinter, ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings,
                           WORD* pwCount, DcapSourceEntry** ppEntries);

// The resolution choices (setting 14): the count, and with pdwPairs (written,
// two per choice) each value split into {low 16 bits, high 16 bits}. 0
// without the feature, DCAP_FAILED when the database fails.
INT DCAP_ReadResolutions(ModelContext* pContext, DWORD* pdwPairs);

// A device-mode setting as 16 bits; 0 when it cannot be read.
WORD DCAP_GetItemWord(LPVOID pDevmode, WORD wSettingId);
