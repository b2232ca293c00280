// The stored extension block: the layouts that carry a document's 3,888-byte
// ExtensionBlock, its TMBINFO data and its fax list (in the settings exchange
// file, printer data "N_Dev"/"TMBInfo" and the per-user store), and the three
// unpacking steps shared by every reader of them. Leaf code: no client,
// spooler or registry call.
#pragma once

#include <windows.h>

#include <cstddef>

#include "stores/fax_list_layout.h"

constexpr DWORD PRND_EXTENSION_BLOCK_SIZE = 3888;
constexpr DWORD PRND_BLOCK_VERSION = 20789;  // 0x5135
// Bytes 1,568-5,455 of a SettingsBuffer are its ExtensionBlock.
constexpr DWORD PRND_EXTENSION_BLOCK_OFFSET = 1568;

struct DeviceBlockHeader {
  WCHAR szSignature[8];  // "NDEV001" and its NUL
  DWORD dwVersion;       // 20789
  DWORD dwLength;        // L, 3888
};
static_assert(sizeof(DeviceBlockHeader) == 24);
static_assert(offsetof(DeviceBlockHeader, dwVersion) == 16);
static_assert(offsetof(DeviceBlockHeader, dwLength) == 20);

struct TmbInfoBlock {
  WCHAR szSignature[8];  // "TMBINFO" and its NUL
  DWORD dwLength;        // n bytes of data follow
};
static_assert(sizeof(TmbInfoBlock) == 20);
static_assert(offsetof(TmbInfoBlock, dwLength) == 16);

constexpr DWORD PRND_DEVICE_HEADER_SIZE = sizeof(DeviceBlockHeader);
constexpr DWORD PRND_TMB_HEADER_SIZE = sizeof(TmbInfoBlock);
// Header and block: "N_Dev" without a fax list, and the exchange file's start.
constexpr DWORD PRND_DEVICE_RECORD_SIZE = PRND_DEVICE_HEADER_SIZE + PRND_EXTENSION_BLOCK_SIZE;  // 3,912
// Header, block and an empty TMBINFO header: the exchange file without data.
constexpr DWORD PRND_EXCHANGE_BASE_SIZE = PRND_DEVICE_RECORD_SIZE + PRND_TMB_HEADER_SIZE;  // 3,932

// Writes a DeviceBlockHeader (20789, 3888) or a TmbInfoBlock header (n) at p.
void PRND_WriteDeviceHeader(BYTE* p);
void PRND_WriteTmbHeader(BYTE* p, DWORD dwLength);

// Fills the 3,888-byte destination with the model defaults of the printer; a
// block of an older version is laid over them.
using PrndDefaultsProc = BOOL (*)(HANDLE hPrinter, BYTE* pBlock);

// Each step reads at *ppCursor with *pcbRemain bytes left and, on TRUE, moves
// both past what it read. On FALSE nothing is handed out and the cursor stays.

// The device block into pBlock (3,888 bytes, written). A version above 20789,
// a bad signature, a header or length running past the data, or L above 3,888
// refuses it. A version below 20789 lays the stored L bytes over the defaults
// that pfnDefaults fills for hPrinter; without a handle or a procedure such a
// block is refused. The block's first word (its version) becomes 20789.
BOOL PRND_ReadDeviceBlock(const BYTE** ppCursor, DWORD* pcbRemain, BYTE* pBlock, HANDLE hPrinter,
                          PrndDefaultsProc pfnDefaults);

// The TMBINFO block: its data in new zero-filled global memory (*ppData, null
// for n = 0) and n (*pcbData).
BOOL PRND_ReadTmbInfoBlock(const BYTE** ppCursor, DWORD* pcbRemain, BYTE** ppData, DWORD* pcbData);

// A fax list that fills the remaining bytes exactly, copied into new global
// memory (*ppList, *pcbList).
BOOL PRND_UnpackFaxList(const BYTE** ppCursor, DWORD* pcbRemain, BYTE** ppList, DWORD* pcbList);
