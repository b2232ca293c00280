// The data manager's value access exports.
#pragma once

#include <windows.h>

#include "dma_api.h"

EXTERN_C WORD WINAPI dma_GetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                  DWORD* pdwSize, ULONG_PTR* pValue, WORD* pwBlock);

EXTERN_C WORD WINAPI dma_SetValue(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType,
                                  INT nSize, LPCVOID pValue);
