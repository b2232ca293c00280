// Standard Base64 with "=" padding and no line breaks.
#include "codec.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// 6-bit value of a character; characters outside the alphabet count as 0.
BYTE SextetOf(BYTE ch) {
  if (ch >= 'A' && ch <= 'Z') return static_cast<BYTE>(ch - 'A');
  if (ch >= 'a' && ch <= 'z') return static_cast<BYTE>(ch - 'a' + 26);
  if (ch >= '0' && ch <= '9') return static_cast<BYTE>(ch - '0' + 52);
  if (ch == '+') return 62;
  if (ch == '/') return 63;
  return 0;
}

// A cursor over the text to decode that never looks at or past its end: the
// end reads as a terminator.
class TextCursor {
 public:
  TextCursor(const BYTE* text, INT length) : text_(text), length_(length) {}

  INT Position() const { return pos_; }

  // Skips whitespace and answers the character there, 0 at the end.
  BYTE SkipSpaceAndPeek() {
    while (pos_ < length_ && CODEC_IsBase64Space(text_[pos_])) ++pos_;
    return pos_ < length_ ? text_[pos_] : 0;
  }

  void Advance() {
    if (pos_ < length_) ++pos_;
  }

 private:
  const BYTE* text_;
  INT length_;
  INT pos_ = 0;
};

}  // namespace

BOOL CODEC_IsBase64Space(INT ch) {
  return (ch >= 9 && ch <= 13) || ch == ' ';
}

INT CODEC_Base64Encode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity) {
  if (pIn == nullptr || pOut == nullptr || pcbWritten == nullptr) return CODEC_ERR_NULL;
  if (cbIn <= 0 || cbCapacity <= 0) return CODEC_ERR_LENGTH;
  const LONGLONG needed = 4 * ((static_cast<LONGLONG>(cbIn) + 2) / 3);
  if (needed > cbCapacity) return CODEC_ERR_SPACE;

  INT out = 0;
  for (INT i = 0; i < cbIn; i += 3) {
    const INT left = cbIn - i;
    const DWORD group = (static_cast<DWORD>(pIn[i]) << 16) |
                        (left > 1 ? static_cast<DWORD>(pIn[i + 1]) << 8 : 0) |
                        (left > 2 ? static_cast<DWORD>(pIn[i + 2]) : 0);
    pOut[out++] = static_cast<BYTE>(kAlphabet[(group >> 18) & 0x3F]);
    pOut[out++] = static_cast<BYTE>(kAlphabet[(group >> 12) & 0x3F]);
    pOut[out++] = left > 1 ? static_cast<BYTE>(kAlphabet[(group >> 6) & 0x3F]) : '=';
    pOut[out++] = left > 2 ? static_cast<BYTE>(kAlphabet[group & 0x3F]) : '=';
  }
  *pcbWritten = out;
  return CODEC_OK;
}

INT CODEC_Base64Decode(const BYTE* pIn, INT cbIn, BYTE* pOut, INT* pcbWritten, INT cbCapacity) {
  if (pIn == nullptr || pOut == nullptr || pcbWritten == nullptr) return CODEC_ERR_NULL;
  if (cbIn <= 0 || cbCapacity <= 0) return CODEC_ERR_LENGTH;
  const LONGLONG groups = (static_cast<LONGLONG>(cbIn) + 3) / 4;
  if (cbCapacity < 3 * groups) return CODEC_ERR_SPACE;

  // A group starts only within the first 4 x groups characters; with whitespace
  // in the text the last groups may thus be left out. A terminator, or the end
  // of the input, ends the text in any position.
  TextCursor cursor(pIn, cbIn);
  INT out = 0;
  BYTE c0 = cursor.SkipSpaceAndPeek();
  while (c0 != 0 && cursor.Position() < 4 * groups) {
    cursor.Advance();
    const BYTE c1 = cursor.SkipSpaceAndPeek();
    if (c1 == 0) break;
    cursor.Advance();
    const BYTE c2 = cursor.SkipSpaceAndPeek();
    if (c2 == 0) break;
    cursor.Advance();
    pOut[out++] = static_cast<BYTE>((SextetOf(c0) << 2) | (SextetOf(c1) >> 4));

    const BYTE c3 = cursor.SkipSpaceAndPeek();
    if (c3 == 0 || c2 == '=') break;
    cursor.Advance();
    pOut[out++] = static_cast<BYTE>((SextetOf(c1) << 4) | (SextetOf(c2) >> 2));

    c0 = cursor.SkipSpaceAndPeek();
    if (c3 == '=') break;
    pOut[out++] = static_cast<BYTE>((SextetOf(c2) << 6) | SextetOf(c3));
  }
  *pcbWritten = out;
  return CODEC_OK;
}
