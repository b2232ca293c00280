// The value access of the settings data manager (kestdm), as the drivers call it
// through the addresses they bind by name.
#pragma once

#include <windows.h>

// Results of dma_GetValue and dma_SetValue.
enum : WORD {
  DMA_OK = 0,
  DMA_ERR_NO_RANGE = 1,  // the identifier lies in no range
  DMA_ERR_TYPE = 2,      // the given type is neither the stored nor the reported type
  DMA_ERR_TOO_LONG = 4,  // a text or font record too long for its field or the given size
  DMA_ERR_SIZE = 8,      // the given size differs from the width of a fixed-size type
  DMA_ERR_FAILED = 16,   // no such setting, a null pointer, or no derived value
};

// Reads one setting. The value area is one pointer-width word of the caller;
// only the width of the delivered type is written there. Texts and font records
// come back as their offset in the block named by *pwBlock.
typedef WORD(WINAPI* PFN_DMA_GETVALUE)(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType,
                                       DWORD* pdwSize, ULONG_PTR* pValue, WORD* pwBlock);

// Writes one setting and the settings derived from it. pValue points to the value
// in the width of wType; for texts and font records to a pointer to them.
typedef WORD(WINAPI* PFN_DMA_SETVALUE)(WORD wFuncID, LPVOID pSettings, LPVOID pPrinterSettings, WORD wType,
                                       INT nSize, LPCVOID pValue);
