// The cyclic XOR scrambler.
#include "codec.h"

const BYTE g_CodecDefaultKey[CODEC_KEY_SIZE] = {0x6B, 0x1D, 0xC4, 0x37};

INT CODEC_XorScramble(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity,
                      const BYTE* pKey) {
  if (pIn == nullptr || pOut == nullptr || pcbWritten == nullptr || pKey == nullptr) return CODEC_ERR_NULL;
  if (cbIn <= 0 || cbCapacity <= 0) return CODEC_ERR_LENGTH;

  // Whole key cycles first, then the last one to three bytes; a step that would
  // pass the capacity is not taken and the bytes before it stay written.
  INT written = 0;
  while (written < cbIn) {
    const INT step = (cbIn - written) >= static_cast<INT>(CODEC_KEY_SIZE) ? static_cast<INT>(CODEC_KEY_SIZE)
                                                                          : cbIn - written;
    if (step > cbCapacity - written) {
      *pcbWritten = written;
      return CODEC_ERR_SPACE;
    }
    for (INT i = 0; i < step; ++i) pOut[written + i] = static_cast<BYTE>(pIn[written + i] ^ pKey[i]);
    written += step;
  }
  *pcbWritten = written;
  return CODEC_OK;
}
