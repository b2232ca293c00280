// Steps the DMA_ functions share: public identifiers, locating a setting in
// the caller's blocks, and reading and writing record fields.
#pragma once

#include <windows.h>

#include "dm_build.h"
#include "dma_functions.h"
#include "dma_records.h"

// The setting of a public identifier: 1, or -1 when it has none.
INT DMX_TranslatePublicId(DWORD dwPublicId, WORD* pwSetting);
// The public identifier of a setting: the first pair in range order, then the
// scrambled texts. false when it has none.
bool DMX_PublicIdOf(WORD wSetting, DWORD* pdwPublicId);
// The setting is one of the write-only scrambled texts.
bool DMX_IsScrambledSetting(WORD wSetting);

// Where a setting lives in the caller's blocks: its row and its bytes. false
// when the lookup fails or its block is missing.
bool DMX_Locate(const DmaContext* pContext, WORD wSetting, const DmaIdEntry** ppRow, BYTE** ppField);

// Reads a number setting with dma_GetValue, in the width of its delivered type.
bool DMX_ReadNumber(const DmaContext* pContext, WORD wSetting, DWORD* pdwValue);
// Writes a number setting with dma_SetValue from cbSize little-endian bytes,
// under the stored type when its width is cbSize, else the reported type.
bool DMX_WriteNumber(const DmaContext* pContext, WORD wSetting, const BYTE* pValue, DWORD cbSize);
// Writes a text setting with dma_SetValue from a record field of cbField bytes
// (this build's characters; a field without a terminator is cut at its end).
bool DMX_WriteTextField(const DmaContext* pContext, WORD wSetting, const BYTE* pField, DWORD cbField);
// Writes a font setting from a record field of this build's font size.
bool DMX_WriteFontField(const DmaContext* pContext, WORD wSetting, const BYTE* pField);

// Copies one record field from the settings (texts and fonts whole, numbers
// through dma_GetValue), or into them. false on a failed read or write.
bool DMX_LoadField(const DmaContext* pContext, const DmaRecordField& field, BYTE* pRecord);
bool DMX_StoreField(const DmaContext* pContext, const DmaRecordField& field, const BYTE* pRecord);

// Characters of this build in a text of at most cbMax bytes, to its terminator.
DWORD DMX_TextUnits(const BYTE* pText, DWORD cbMax);
// ANSI bytes (without terminator) of the wide text of cchText characters;
// -1 when it cannot be converted.
INT DMX_WideToAnsi(const WCHAR* pText, INT cchText, LPSTR pszOut, INT cbOut);
// Wide characters of the ANSI text of cbText bytes; -1 when it cannot be converted.
INT DMX_AnsiToWide(LPCSTR pText, INT cbText, WCHAR* pOut, INT cchOut);
