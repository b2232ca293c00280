// The codec of write-only text settings: a cyclic XOR with a 4-byte key,
// followed by standard Base64. Stored texts are scrambled, then encoded; reading
// them back decodes, then scrambles again.
#pragma once

#include <windows.h>

// Results of the codec functions.
constexpr INT CODEC_OK = 0;
constexpr INT CODEC_ERR_NULL = -1;    // a null input, output, written-count or key pointer
constexpr INT CODEC_ERR_LENGTH = -2;  // an input length or capacity of 0 or less
constexpr INT CODEC_ERR_SPACE = -3;   // the output is too small

constexpr DWORD CODEC_KEY_SIZE = 4;

// The key used when kestdrv.cfg names none (or a malformed one): 0x6B 0x1D 0xC4
// 0x37, written in the file as "6B1DC437". Texts stored with it by earlier
// versions of the package stay readable because the value never changes.
extern const BYTE g_CodecDefaultKey[CODEC_KEY_SIZE];

// XORs byte i of the input with key byte i mod 4. Scrambling the output again
// gives the input back. On -3 the bytes written so far stay in the output.
INT CODEC_XorScramble(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity,
                      const BYTE* pKey);

// Base64 text of the input (4 x ceil(n / 3) characters, "=" padding, no
// terminator written). Nothing is written when the capacity is too small.
INT CODEC_Base64Encode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity);

// The bytes of a Base64 text. Whitespace between characters is skipped; a zero
// byte ends the text early. Never reads at or past cbIn.
INT CODEC_Base64Decode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity);

// TRUE for the characters the decoder skips: 9 to 13 and the blank.
BOOL CODEC_IsBase64Space(INT ch);

// The value of a hexadecimal digit (0-9, a-f, A-F), -1 for any other character.
INT CODEC_HexDigitValue(WCHAR ch);

// Reads the scramble key from kestdrv.cfg in the given folder (section "CODEC",
// key "ScrambleKey", eight hexadecimal digits k0 k1 k2 k3). Answers TRUE with the
// configured key, FALSE with the default key when the file, the key or a valid
// value is missing. The folder may end in a backslash or not.
BOOL CODEC_ReadScrambleKey(LPCWSTR pszFolder, BYTE* pKey);
