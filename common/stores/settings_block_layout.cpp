// The unpacking steps of the stored extension block and the signature checks
// of its three layouts.
#include "stores/settings_block_layout.h"

#include <cstring>

#include "le_bytes.h"

namespace {

// Compares 8 code units at p, the terminator included, with a signature.
BOOL SblMatchesSignature(const BYTE* p, const char* pszSignature) {
  // Up to 16 bytes are read with no length to check against, so the caller must know that they are
  // there.
  for (int i = 0; i < 8; ++i) {
    const WORD wExpected = static_cast<BYTE>(pszSignature[i]);  // i == 7 is the NUL
    if (LE_ReadWord(p + 2 * i) != wExpected) return FALSE;
    // The terminator has to match as well: stored text that goes on after the seventh character is
    // refused in the line above.
    if (wExpected == 0) return i == 7;
  }
  return TRUE;
}

void SblWriteSignature(BYTE* p, const char* pszSignature) {
  // Each character is widened to a little-endian code unit, so 'N' becomes the bytes 4E 00. The
  // eighth unit written is the NUL.
  for (int i = 0; i < 8; ++i) LE_WriteWord(p + 2 * i, static_cast<BYTE>(pszSignature[i]));
}

// Seven characters and the NUL fill each array exactly, which the eight-step loops above rely on.
constexpr const char kSblDeviceSignature[8] = "NDEV001";
constexpr const char kSblTmbSignature[8] = "TMBINFO";
constexpr const char kSblFaxSignature[8] = "QRLN001";

// New zero-filled global memory holding a copy of cb bytes.
BYTE* SblCopyOut(const BYTE* p, DWORD cb) {
  // The copy belongs to whoever receives it and is released with GlobalFree.
  BYTE* pCopy = static_cast<BYTE*>(GlobalAlloc(GPTR, cb));
  if (pCopy != nullptr) memcpy(pCopy, p, cb);
  return pCopy;
}

}  // namespace

BOOL FAXR_HasListSignature(const BYTE* p) { return SblMatchesSignature(p, kSblFaxSignature); }

WORD FAXR_ListCount(const BYTE* p) { return LE_ReadWord(p + offsetof(FaxListHeader, wCount)); }

void PRND_WriteDeviceHeader(BYTE* p) {
  SblWriteSignature(p, kSblDeviceSignature);
  LE_WriteDword(p + offsetof(DeviceBlockHeader, dwVersion), PRND_BLOCK_VERSION);
  LE_WriteDword(p + offsetof(DeviceBlockHeader, dwLength), PRND_EXTENSION_BLOCK_SIZE);
}

void PRND_WriteTmbHeader(BYTE* p, DWORD dwLength) {
  SblWriteSignature(p, kSblTmbSignature);
  LE_WriteDword(p + offsetof(TmbInfoBlock, dwLength), dwLength);
}

BOOL PRND_ReadDeviceBlock(const BYTE** ppCursor, DWORD* pcbRemain, BYTE* pBlock, HANDLE hPrinter,
                          PrndDefaultsProc pfnDefaults) {
  if (ppCursor == nullptr || *ppCursor == nullptr || pcbRemain == nullptr || pBlock == nullptr) return FALSE;
  const BYTE* p = *ppCursor;
  const DWORD cbRemain = *pcbRemain;
  // The size test must come first: it covers the signature and both header fields, and keeps the
  // subtraction below from wrapping.
  if (cbRemain < PRND_DEVICE_HEADER_SIZE || !SblMatchesSignature(p, kSblDeviceSignature)) return FALSE;
  const DWORD dwVersion = LE_ReadDword(p + offsetof(DeviceBlockHeader, dwVersion));
  if (dwVersion > PRND_BLOCK_VERSION) return FALSE;
  // L is a 16-bit count; a length beyond the destination is refused, not cut.
  const DWORD dwStored = LE_ReadDword(p + offsetof(DeviceBlockHeader, dwLength));
  const DWORD cbLength = dwStored & 0xFFFF;
  // The whole stored value is tested, not its low word: 0x10F30 would otherwise pass as 0x0F30,
  // which is 3,888. Subtracting the header from what remains avoids a sum that could overflow.
  if (dwStored > PRND_EXTENSION_BLOCK_SIZE || cbRemain - PRND_DEVICE_HEADER_SIZE < cbLength) return FALSE;
  if (dwVersion < PRND_BLOCK_VERSION) {
    // The defaults have to be in place before the copy below. With L = 3,000, bytes 0 to 2,999
    // come from the record and bytes 3,000 to 3,887 keep their defaults.
    if (hPrinter == nullptr || pfnDefaults == nullptr || !pfnDefaults(hPrinter, pBlock)) return FALSE;
  }
  memcpy(pBlock, p + PRND_DEVICE_HEADER_SIZE, cbLength);
  // The copy may have brought in an older version number, so the word is set after it.
  LE_WriteWord(pBlock, static_cast<WORD>(PRND_BLOCK_VERSION));
  *ppCursor = p + PRND_DEVICE_HEADER_SIZE + cbLength;
  *pcbRemain = cbRemain - PRND_DEVICE_HEADER_SIZE - cbLength;
  return TRUE;
}

BOOL PRND_ReadTmbInfoBlock(const BYTE** ppCursor, DWORD* pcbRemain, BYTE** ppData, DWORD* pcbData) {
  if (ppCursor == nullptr || *ppCursor == nullptr || pcbRemain == nullptr || ppData == nullptr ||
      pcbData == nullptr)
    return FALSE;
  *ppData = nullptr;
  *pcbData = 0;
  const BYTE* p = *ppCursor;
  const DWORD cbRemain = *pcbRemain;
  if (cbRemain < PRND_TMB_HEADER_SIZE || !SblMatchesSignature(p, kSblTmbSignature)) return FALSE;
  const DWORD cbLength = LE_ReadDword(p + offsetof(TmbInfoBlock, dwLength));
  // The length is compared with what is left after the header, so a huge n cannot wrap around and
  // pass.
  if (cbRemain - PRND_TMB_HEADER_SIZE < cbLength) return FALSE;
  BYTE* pData = nullptr;
  if (cbLength > 0) {
    pData = SblCopyOut(p + PRND_TMB_HEADER_SIZE, cbLength);
    // The cursor and the outputs are still untouched here, so a failed allocation looks like any
    // other refusal.
    if (pData == nullptr) return FALSE;
  }
  *ppData = pData;
  *pcbData = cbLength;
  *ppCursor = p + PRND_TMB_HEADER_SIZE + cbLength;
  *pcbRemain = cbRemain - PRND_TMB_HEADER_SIZE - cbLength;
  return TRUE;
}

BOOL PRND_UnpackFaxList(const BYTE** ppCursor, DWORD* pcbRemain, BYTE** ppList, DWORD* pcbList) {
  if (ppCursor == nullptr || *ppCursor == nullptr || pcbRemain == nullptr || ppList == nullptr ||
      pcbList == nullptr)
    return FALSE;
  *ppList = nullptr;
  *pcbList = 0;
  const BYTE* p = *ppCursor;
  const DWORD cbRemain = *pcbRemain;
  if (cbRemain < FAXR_HEADER_SIZE || !FAXR_HasListSignature(p)) return FALSE;
  // The list carries no byte length of its own; its count gives the expected size. Both a cut list
  // and extra bytes behind it are refused.
  if (cbRemain != FAXR_ListSize(FAXR_ListCount(p))) return FALSE;
  BYTE* pList = SblCopyOut(p, cbRemain);
  if (pList == nullptr) return FALSE;
  *ppList = pList;
  *pcbList = cbRemain;
  *ppCursor = p + cbRemain;
  *pcbRemain = 0;
  return TRUE;
}
