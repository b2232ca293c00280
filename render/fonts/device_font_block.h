// A device-font attribute block read and checked once: the record comes from
// outside, so every offset it gives is checked against its size before the
// builders touch a byte it points at.
#pragma once

#include <windows.h>

struct FontBlock {
  const BYTE* block;
  const BYTE* base;  // block byte FONT_BLOCK_BASE
  DWORD size;
  DWORD limit;       // size - FONT_BLOCK_BASE
  const CHAR* faceName;
  DWORD faceLength;  // bytes before the NUL
  const CHAR* familyName;
  DWORD familyLength;
  DWORD metricsOffset;
  DWORD kerningOffset;  // 0: none
  WORD kerningCount;
  DWORD fontId;
  BYTE charset;
  WORD weight;  // 0 and values above 1000 read as 400
};

// Fills `out` and answers true when the block holds at least its fixed part,
// both names end inside it, and the metrics block, the kerning table and the
// font identifier text lie inside it.
bool FONT_ReadBlock(const BYTE* block, DWORD size, FontBlock* out);
