// Paper resolution: the four paper fields of a device mode (dmPaperSize,
// dmPaperLength, dmPaperWidth, dmFormName, each flagged or not) settle on one
// paper the printer offers: a spooler form, a custom paper or a user-defined
// size inside the model's custom range. Also the form name that follows the
// paper code, and the custom paper slots.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "model_db/model_db.h"
#include "paper/form_match.h"

// Settles the input's paper (read) into the output (written), or into the
// input itself when the output is null. 1, or 0 on failure: with an output an
// unmatched paper still answers 1 and changes nothing; in place the printer's
// stored device mode supplies the paper fields.
INT DEVM_ResolvePaper(ModelContext* pContext, LPVOID pOutput, LPVOID pInput, LPVOID pPrinterSettings,
                      HANDLE hPrinter, DWORD dwFields);
// Finds the paper of a key by code, name and size in the order the flag
// picks. The result's name is a new copy; the record's previous name is freed.
INT DEVM_MatchPaper(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings, HANDLE hPrinter,
                    const PaperSpec* pKey, PaperSpec* pResult, DWORD dwFields, BOOL fCodeFirst);
// Settings 8, 9, 10 and 19 from the printer's stored device mode. 0 without one.
INT DEVM_CopyPaperFromPrinter(ModelContext* pContext, LPVOID pDevmode, LPVOID pPrinterSettings, HANDLE hPrinter);
// dmFormName follows dmPaperSize, then the paper is resolved in place.
INT DEVM_SyncFormName(ModelContext* pContext, HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings);

// Characters of a custom paper name buffer (the terminator included).
constexpr int DEVM_CUSTOM_NAME_CHARS = 64;
// 1 when the code is one of the 20 custom paper codes: the slot's width,
// length and name settings and its default name (pszName, at least 64
// characters; any out may be null).
INT DEVM_FindCustomPaperSlot(ULONG_PTR value, WORD wType, WORD* pwWidthId, WORD* pwLengthId, WORD* pwNameId,
                             LPWSTR pszName);
// The size and name of a custom paper code from the blocks; the record's name
// points at pszName (64 characters). 0 for another code or a failed read.
INT DEVM_GetCustomPaperSize(LPVOID pSettings, LPVOID pPrinterSettings, ULONG_PTR value, WORD wType,
                            PaperSizeRecord* pRecord, LPWSTR pszName);
