// Splits a settings exchange file read back by DMA_ReplaceDocProp into its
// blocks: the device block, the TMBINFO block and the optional fax list.
// Every length is compared with the bytes that remain before it is used.
#pragma once

#include <windows.h>

// Sizes of the three blocks, headers included; 0 for an absent block. The
// blocks follow one another from the start of the file.
struct DocPropBlocks {
  DWORD cbDevice;
  DWORD cbTmbInfo;
  DWORD cbFaxList;
};

// 1 with the sizes, or -16 when the file does not have the expected layout.
INT DMX_SplitDocProp(const BYTE* pFile, DWORD cbFile, DocPropBlocks* pBlocks);
