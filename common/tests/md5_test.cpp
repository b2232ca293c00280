// Our MD5 against the test suite of RFC 1321, whole and fed in pieces.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "md5.h"

namespace {

// Two hex digits and a terminator fill the three characters. The %02x keeps leading zeros, so the
// second byte of the digest of "abc" prints as 01.
std::string DigestHex(const BYTE* digest) {
  std::string text;
  char byte[3];
  for (DWORD i = 0; i < MD5_DIGEST_SIZE; ++i) {
    std::snprintf(byte, sizeof byte, "%02x", digest[i]);
    text += byte;
  }
  return text;
}

// The piece size must not be zero, or the loop would never advance. An empty message makes no
// update call at all and goes straight from MD5_Init to MD5_Final.
std::string Digest(const std::string& message, size_t piece) {
  Md5State state;
  MD5_Init(&state);
  for (size_t at = 0; at < message.size(); at += piece) {
    const size_t n = std::min(piece, message.size() - at);
    MD5_Update(&state, reinterpret_cast<const BYTE*>(message.data() + at), static_cast<DWORD>(n));
  }
  BYTE digest[MD5_DIGEST_SIZE];
  MD5_Final(&state, digest);
  return DigestHex(digest);
}

TEST(Md5, Rfc1321TestSuite) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Digest(c.message, 1000), c.digest) << c.message;
    EXPECT_EQ(Digest(c.message, 1), c.digest) << c.message;  // byte by byte across block edges
    // MD5 works on blocks of 64 bytes. The 80-byte message arrives as 63 and 17, so the second
    // piece completes one block with its first byte and leaves 16 for the next.
    EXPECT_EQ(Digest(c.message, 63), c.digest) << c.message;
  }
}

}  // namespace
