// The data manager's value access exports.
#pragma once

#include <windows.h>

#include "dm_build.h"
#include "dma_api.h"

// A failed read leaves type, size and value untouched.
EXTERN_C WORD WINAPI dma_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                  DM_SIZE_WORD* pdwSize, DM_VALUE_WORD* pValue, WORD* pwBlock);

// For texts and font records, pValue points to a pointer to the data.
EXTERN_C WORD WINAPI dma_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType,
                                  INT nSize, LPCVOID pValue);
