// The MD5 message digest of RFC 1321, our own code: the printer identifier is
// the digest of a time and a printer name. Not for security.
#pragma once

#include <windows.h>

constexpr DWORD MD5_DIGEST_SIZE = 16;

struct Md5State {
  DWORD adwState[4];
  ULONGLONG qwBits;  // message length so far, in bits
  BYTE abBlock[64];
  DWORD cbBlock;     // bytes waiting in abBlock
};

void MD5_Init(Md5State* pState);
void MD5_Update(Md5State* pState, const BYTE* pData, DWORD cbData);
// Pads, writes the 16-byte digest and leaves the state spent.
void MD5_Final(Md5State* pState, BYTE* pDigest);
