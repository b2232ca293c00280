// The scrambler and the Base64 codec of stored texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "codec.h"

namespace {

const BYTE* Bytes(const char* s) {
  return reinterpret_cast<const BYTE*>(s);
}

std::string Encode(const std::string& in) {
  std::vector<BYTE> out(4 * ((in.size() + 2) / 3) + 1, 0);
  INT written = -1;
  EXPECT_EQ(CODEC_Base64Encode(Bytes(in.data()), static_cast<INT>(in.size()), out.data(), &written,
                               static_cast<INT>(out.size())),
            CODEC_OK);
  return std::string(reinterpret_cast<const char*>(out.data()), written);
}

// Decodes from a heap copy of exactly the given characters, so that a read past
// them is caught.
std::string Decode(const std::string& in, INT capacity = 64, INT* result = nullptr) {
  std::unique_ptr<BYTE[]> text(new BYTE[in.size()]);
  std::memcpy(text.get(), in.data(), in.size());
  std::vector<BYTE> out(capacity > 0 ? capacity : 1, 0xEE);
  INT written = -1;
  const INT r = CODEC_Base64Decode(text.get(), static_cast<INT>(in.size()), out.data(), &written, capacity);
  if (result != nullptr) *result = r;
  if (r != CODEC_OK) return "<" + std::to_string(r) + ">";
  return std::string(reinterpret_cast<const char*>(out.data()), written);
}

TEST(Base64, Rfc4648VectorsRoundTrip) {
  const std::pair<std::string, std::string> vectors[] = {
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xff\xfe\x00\x80", 4), "//4AgA=="},
  };
  for (const auto& [plain, text] : vectors) {
    EXPECT_EQ(Encode(plain), text);
    EXPECT_EQ(Decode(text), plain) << text;
  }
}

TEST(Base64, EncoderChecksArgumentsAndSpaceFirst) {
  BYTE out[8] = {};
  INT written = 77;
  EXPECT_EQ(CODEC_Base64Encode(nullptr, 1, out, &written, 8), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 1, nullptr, &written, 8), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 1, out, nullptr, 8), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 0, out, &written, 8), CODEC_ERR_LENGTH);
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 1, out, &written, 0), CODEC_ERR_LENGTH);
  // One byte needs four characters; with three nothing is written.
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 1, out, &written, 3), CODEC_ERR_SPACE);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(written, 77);
  EXPECT_EQ(CODEC_Base64Encode(Bytes("a"), 1, out, &written, 4), CODEC_OK);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "YQ==");
}

TEST(Base64, DecoderCases) {
  struct Case {
    std::string text;
    std::string plain;
  };
  const Case cases[] = {
      {" \tZm9v\r\nYmFy\v\f", "foobar"},  // whitespace anywhere is skipped
      {"Z m 9 v", "foo"},
      {"Zg==", "f"},  // padded groups give one or two bytes
      {"Zm8=", "fo"},
      {"Zm9vYmE", "foob"},    // a last group of three gives its first byte
      {"Zm9vYm", "foo"},      // two characters give nothing
      {"Zm9v\0Zm9v", "foo"},  // a terminator ends the text early
      {"QU", ""},             // too short for a byte
      {"Zg==Zm9v", "f"},      // padding ends the text
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.plain) << c.text;
}

TEST(Base64, DecoderStaysInsideItsInput) {
  // Unterminated inputs of every short length, each in an allocation of exactly
  // its size: the decoder must neither read past it nor fail on it.
  EXPECT_EQ(Decode(std::string("Zm", 2)), "");
  EXPECT_EQ(Decode(std::string("Zm9", 3)), "f");
  EXPECT_EQ(Decode(std::string("Zm9v", 4)), "foo");
  EXPECT_EQ(Decode(std::string("Zm9v ", 5)), "foo");
  EXPECT_EQ(Decode(std::string("    ", 4)), "");
}

TEST(Base64, DecoderChecksArgumentsAndSpace) {
  BYTE out[4];
  INT written = 0;
  EXPECT_EQ(CODEC_Base64Decode(nullptr, 4, out, &written, 4), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_Base64Decode(Bytes("Zm9v"), 4, out, nullptr, 4), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_Base64Decode(Bytes("Zm9v"), -1, out, &written, 4), CODEC_ERR_LENGTH);
  INT result = 0;
  EXPECT_EQ(Decode("Zm9v", 2, &result), "<-3>");
  EXPECT_EQ(Decode("Zm9v", 3), "foo");
  // Five characters make two groups, which need room for six bytes.
  EXPECT_EQ(Decode("Zm9vY", 5, &result), "<-3>");
}

TEST(Base64, SpaceIsNineToThirteenAndBlank) {
  for (int ch = 0; ch < 256; ++ch) {
    EXPECT_EQ(CODEC_IsBase64Space(ch) != FALSE, (ch >= 9 && ch <= 13) || ch == 32) << ch;
  }
}

TEST(Scrambler, ArgumentsAndCapacity) {
  BYTE out[8];
  std::memset(out, 0xEE, sizeof(out));
  INT written = -1;
  const BYTE* in = Bytes("abcdef");
  EXPECT_EQ(CODEC_XorScramble(in, 0, out, &written, 8, g_CodecDefaultKey), CODEC_ERR_LENGTH);
  EXPECT_EQ(CODEC_XorScramble(in, 6, out, &written, -4, g_CodecDefaultKey), CODEC_ERR_LENGTH);
  EXPECT_EQ(CODEC_XorScramble(nullptr, 6, out, &written, 8, g_CodecDefaultKey), CODEC_ERR_NULL);
  EXPECT_EQ(CODEC_XorScramble(in, 6, out, &written, 8, nullptr), CODEC_ERR_NULL);
  // Six bytes into five: the first cycle of four is written, the rest is not.
  EXPECT_EQ(CODEC_XorScramble(in, 6, out, &written, 5, g_CodecDefaultKey), CODEC_ERR_SPACE);
  EXPECT_EQ(written, 4);
  EXPECT_EQ(out[3], 'd' ^ g_CodecDefaultKey[3]);
  EXPECT_EQ(out[4], 0xEE);
  // Seven bytes into six: the cycle is written, the last three do not fit.
  EXPECT_EQ(CODEC_XorScramble(Bytes("abcdefg"), 7, out, &written, 6, g_CodecDefaultKey), CODEC_ERR_SPACE);
  EXPECT_EQ(written, 4);
}

TEST(Scrambler, TwiceIsTheIdentityForEveryLengthAndKey) {
  const BYTE otherKey[CODEC_KEY_SIZE] = {0x01, 0x80, 0xFF, 0x5A};
  for (const BYTE* key : {g_CodecDefaultKey, otherKey}) {
    for (INT n = 1; n <= 9; ++n) {
      const BYTE* in = Bytes("123456789");
      BYTE once[9];
      BYTE twice[9];
      INT written = 0;
      ASSERT_EQ(CODEC_XorScramble(in, n, once, &written, n, key), CODEC_OK);
      ASSERT_EQ(written, n);
      ASSERT_EQ(CODEC_XorScramble(once, n, twice, &written, n, key), CODEC_OK);
      EXPECT_EQ(std::memcmp(in, twice, n), 0) << n;
      EXPECT_NE(std::memcmp(in, once, n), 0) << n;
    }
  }
}

TEST(Scrambler, DefaultKeyGoldenVector) {
  // Texts stored by earlier versions hold exactly these bytes: the default key
  // must never change.
  const char* plain = "Secret text";
  BYTE scrambled[11];
  INT written = 0;
  ASSERT_EQ(CODEC_XorScramble(Bytes(plain), 11, scrambled, &written, 11, g_CodecDefaultKey), CODEC_OK);
  EXPECT_EQ(Encode(std::string(reinterpret_cast<char*>(scrambled), 11)), "OHinRQ5p5EMOZbA=");
}

}  // namespace
