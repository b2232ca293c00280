// The chunked printer-data store: a block larger than one small printer-data
// value kept as numbered values of at most 768 bytes ("B1", "B2", ... "B99")
// beside a REG_DWORD size value, through the spooler's printer-data calls on
// an open printer handle. Five value sets are addressed by index; others
// ("N_Dev", "TMBInfo", "FaxSendList") by name.
#pragma once

#include <windows.h>

constexpr DWORD PRND_CHUNK_SIZE = 768;
constexpr DWORD PRND_MAX_CHUNKS = 99;
constexpr DWORD PRND_MAX_BLOCK = PRND_CHUNK_SIZE * PRND_MAX_CHUNKS;  // 76,032 bytes

// The indexed value sets (ChunkedValueIndex).
enum ChunkedValueIndex : INT {
  PRND_FONT_SUBSTITUTION = 0,  // "FontSubTable": the font substitution list
  PRND_SYSTEM_FONTS = 1,       // "SysTTFontList": reserved, never read or written by the drivers
  PRND_PRINTER_SETTINGS = 2,   // "PrinterData": the printer settings
  PRND_USER_SETTINGS = 3,      // "UserSettingInfo": the user record kept for all users
  PRND_PAPER_MARGINS = 4,      // "PaperMarginArray": the paper-margin entries
};
constexpr INT PRND_INDEX_COUNT = 5;

// The base and size-value names of an indexed set; null outside 0-4.
LPCWSTR PRND_IndexedBaseName(INT nIndex);
LPCWSTR PRND_IndexedSizeName(INT nIndex);

// Writes cbData bytes as the value set: the size value first, then the chunks
// in order. FALSE, with nothing written, for a block over 76,032 bytes; a
// failed write stops there and leaves what it had written. Size 0 writes a
// size value of 0 and no chunk.
BOOL PRND_WriteChunkedData(HANDLE hPrinter, const BYTE* pData, DWORD cbData, LPCWSTR pszBase,
                           LPCWSTR pszSizeName);

// Reads the whole value set into a new zero-filled block (*ppData, *pcbData;
// the caller frees it with GlobalFree). FALSE, handing nothing out, when the
// size value is missing, longer than 4 bytes, 0 or over 99 chunks, or when a
// chunk is missing or longer than its slot. A shorter chunk leaves the rest of
// its slot zero.
BOOL PRND_ReadChunkedData(HANDLE hPrinter, BYTE** ppData, DWORD* pcbData, LPCWSTR pszBase,
                          LPCWSTR pszSizeName);

// The write of an indexed set; FALSE for a null handle, an index outside 0-4
// or size 0.
BOOL PRND_WriteIndexedData(HANDLE hPrinter, const BYTE* pData, DWORD cbData, INT nIndex);

// With a null buffer a size query: TRUE with the stored size in *pcbData, or
// FALSE with 0 when the size value is missing, 0 or over 99 chunks. With a buffer, *pcbData is
// its capacity on entry and the bytes read on return; FALSE (nothing read)
// when the stored block is larger than the capacity, or the read fails.
BOOL PRND_ReadIndexedData(HANDLE hPrinter, INT nIndex, BYTE* pBuffer, DWORD* pcbData);

// Deletes chunks 1 to k, then the size value. TRUE when the set is absent
// (no readable size value); FALSE, keeping the size value, when a chunk
// cannot be deleted, and for a size of 0 or over 99 chunks.
BOOL PRND_DeleteIndexedData(HANDLE hPrinter, INT nIndex);
