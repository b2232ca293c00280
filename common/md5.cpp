// MD5 (RFC 1321): four rounds of sixteen steps over 64-byte blocks, words and
// the length little-endian.
#include "md5.h"

#include <cstring>

#include "le_bytes.h"

namespace {

// Per-step shift amounts, by round and step modulo 4.
constexpr int kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// floor(abs(sin(i + 1)) * 2^32).
constexpr DWORD kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391,
};

// n must lie between 1 and 31, because a shift by 32 is undefined for a DWORD; the shift table
// holds 4 to 23.
DWORD RotateLeft(DWORD x, int n) {
  return (x << n) | (x >> (32 - n));
}

// Folds one full 64-byte block into the four state words. The caller must have gathered all 64
// bytes.
void Md5Block(DWORD* state, const BYTE* block) {
  DWORD m[16];
  for (int i = 0; i < 16; ++i) m[i] = LE_ReadDword(block + 4 * i);
  DWORD a = state[0], b = state[1], c = state[2], d = state[3];
  for (int i = 0; i < 64; ++i) {
    DWORD f = 0;
    int g = 0;
    switch (i / 16) {
      case 0:
        f = (b & c) | (~b & d);
        g = i;
        break;
      case 1:
        f = (d & b) | (~d & c);
        // Each round visits the sixteen words in its own order: here step 16 takes word 81 % 16 =
        // 1 and step 17 takes word 86 % 16 = 6.
        g = (5 * i + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        g = (3 * i + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        g = (7 * i) % 16;
        break;
    }
    // Worked out before the four variables move along, since it needs the old a and the f made
    // from the old b, c and d.
    const DWORD rotated = RotateLeft(a + f + kMd5Sines[i] + m[g], kMd5Shifts[i / 16][i % 4]);
    a = d;
    d = c;
    c = b;
    b = b + rotated;
  }
  // The block's result is added to the earlier state, not stored over it, which chains the blocks
  // together.
  state[0] += a;
  state[1] += b;
  state[2] += c;
  state[3] += d;
}

}  // namespace

void MD5_Init(Md5State* pState) {
  if (pState == nullptr) return;
  std::memset(pState, 0, sizeof(*pState));
  pState->adwState[0] = 0x67452301;
  pState->adwState[1] = 0xefcdab89;
  pState->adwState[2] = 0x98badcfe;
  pState->adwState[3] = 0x10325476;
}

void MD5_Update(Md5State* pState, const BYTE* pData, DWORD cbData) {
  if (pState == nullptr || (pData == nullptr && cbData > 0)) return;
  // Widened before the multiplication, so a cbData of 512 MB or more does not overflow 32 bits.
  pState->qwBits += static_cast<ULONGLONG>(cbData) * 8;
  while (cbData > 0) {
    const DWORD take = cbData < 64 - pState->cbBlock ? cbData : 64 - pState->cbBlock;
    std::memcpy(pState->abBlock + pState->cbBlock, pData, take);
    pState->cbBlock += take;
    pData += take;
    cbData -= take;
    // A full block is consumed at once, so cbBlock is below 64 between calls; MD5_Final relies on
    // that for its padding length.
    if (pState->cbBlock == 64) {
      Md5Block(pState->adwState, pState->abBlock);
      pState->cbBlock = 0;
    }
  }
}

void MD5_Final(Md5State* pState, BYTE* pDigest) {
  if (pState == nullptr || pDigest == nullptr) return;
  // Saved first, because the padding goes through MD5_Update and would be counted as message.
  const ULONGLONG bits = pState->qwBits;
  static const BYTE kPadding[64] = {0x80};
  const DWORD used = pState->cbBlock;
  // Fills up to 56 bytes modulo 64, leaving room for the length. With 3 bytes waiting it adds 53;
  // with 60 it adds 60, ending at 56 in the next block. At least one byte, the 0x80, is added in
  // either case.
  MD5_Update(pState, kPadding, used < 56 ? 56 - used : 120 - used);
  BYTE length[8];
  for (int i = 0; i < 8; ++i) length[i] = static_cast<BYTE>(bits >> (8 * i));
  // These eight bytes complete the last block, so MD5_Update processes it before the digest is
  // written.
  MD5_Update(pState, length, 8);
  for (int i = 0; i < 4; ++i) LE_WriteDword(pDigest + 4 * i, pState->adwState[i]);
  // The state needs a new MD5_Init before it can take another message.
  std::memset(pState, 0, sizeof(*pState));
}
