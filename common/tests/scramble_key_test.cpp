// The scramble key setting in kestdrv.cfg, and round trips with a configured key.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "codec.h"

namespace pt = platform::testing;

namespace {

// Writes small configuration files into the driver folder of the test drive and reads the scramble
// key back from them. A key that cannot be used gives FALSE and the default key, so a caller
// always has four bytes to work with. The second test takes a configured key through the full
// storage path: scramble, Base64, decode and scramble again.
constexpr const WCHAR* kFolder = TEXT("C:\\Drivers\\x64\\3\\");

// Writes kestdrv.cfg into the driver folder, making the folder first: a fresh
// drive C: has only the system's own folders.
void WriteConfig(const std::string& text) {
  std::filesystem::create_directories(pt::LinuxPathOf(kFolder));
  std::ofstream file(pt::LinuxPathOf(TEXT("C:\\Drivers\\x64\\3\\kestdrv.cfg")),
                     std::ios::binary | std::ios::trunc);
  // The file is opened truncated, so each configuration replaces the one before it.
  file << text;
  ASSERT_TRUE(file.good());
}

TEST(ScrambleKey, ReadFromTheConfigurationOrDefault) {
  // The first case needs a drive without a configuration file; the later ones each write their
  // own, so that case has to stay first.
  pt::ResetFileSystem();
  struct Case {
    const char* config;  // nullptr: no file
    BOOL configured;
    BYTE key[4];
  };
  // A key counts only in the CODEC section and only as exactly eight hex digits of either case;
  // seven digits, nine, a G or an empty text all lead to the default.
  const Case cases[] = {
      {nullptr, FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
      {"[CODEC]\r\nScrambleKey=0102a0FF\r\n", TRUE, {0x01, 0x02, 0xA0, 0xFF}},
      {"[LOG]\r\nScrambleKey=01020304\r\n", FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
      {"[CODEC]\r\nScrambleKey=0102030\r\n", FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
      {"[CODEC]\r\nScrambleKey=010203040\r\n", FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
      {"[CODEC]\r\nScrambleKey=0102030G\r\n", FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
      {"[CODEC]\r\nScrambleKey=\r\n", FALSE, {0x6B, 0x1D, 0xC4, 0x37}},
  };
  for (const Case& c : cases) {
    if (c.config != nullptr) WriteConfig(c.config);
    // The filler shows that the default key is really written when FALSE comes back.
    BYTE key[4] = {0xEE, 0xEE, 0xEE, 0xEE};
    EXPECT_EQ(CODEC_ReadScrambleKey(kFolder, key), c.configured) << (c.config ? c.config : "no file");
    EXPECT_EQ(std::memcmp(key, c.key, 4), 0) << (c.config ? c.config : "no file");
  }
  // The folder may come without its trailing backslash.
  WriteConfig("[CODEC]\r\nScrambleKey=A1B2C3D4\r\n");
  BYTE key[4] = {};
  EXPECT_TRUE(CODEC_ReadScrambleKey(TEXT("C:\\Drivers\\x64\\3"), key));
  EXPECT_EQ(key[0], 0xA1);
  // Without a folder the default replaces the configured key that the buffer still held.
  EXPECT_FALSE(CODEC_ReadScrambleKey(nullptr, key));
  EXPECT_EQ(key[0], 0x6B);
}

TEST(ScrambleKey, AConfiguredKeyChangesTheBytesAndStillRoundTrips) {
  pt::ResetFileSystem();
  WriteConfig("[CODEC]\r\nScrambleKey=10203040\r\n");
  BYTE key[4] = {};
  ASSERT_TRUE(CODEC_ReadScrambleKey(kFolder, key));

  const std::string plain = "job owner's password";
  const INT n = static_cast<INT>(plain.size());
  std::vector<BYTE> withDefault(n), withConfigured(n);
  INT written = 0;
  ASSERT_EQ(CODEC_XorScramble(reinterpret_cast<const BYTE*>(plain.data()), n, withDefault.data(), &written, n,
                              g_CodecDefaultKey),
            CODEC_OK);
  ASSERT_EQ(CODEC_XorScramble(reinterpret_cast<const BYTE*>(plain.data()), n, withConfigured.data(), &written,
                              n, key),
            CODEC_OK);
  // Both buffers hold the same text, so a difference can only come from the keys.
  EXPECT_NE(withDefault, withConfigured);

  // Store: scramble, then Base64 into a zero-filled buffer that ends terminated.
  std::vector<BYTE> stored(4 * ((n + 2) / 3) + 1, 0);
  // The 20 bytes become 28 characters in a buffer of 29, so the last byte keeps its zero and ends
  // the text.
  ASSERT_EQ(
      CODEC_Base64Encode(withConfigured.data(), n, stored.data(), &written, static_cast<INT>(stored.size())),
      CODEC_OK);
  EXPECT_EQ(stored.back(), 0);
  // Read back: decode, then scramble again with the same key.
  std::vector<BYTE> decoded(3 * ((written + 3) / 4));
  INT decodedLength = 0;
  // The buffer is sized for 21 bytes from the 28 characters; padding brings the decoded length
  // back to 20.
  ASSERT_EQ(CODEC_Base64Decode(stored.data(), written, decoded.data(), &decodedLength,
                               static_cast<INT>(decoded.size())),
            CODEC_OK);
  // Must hold before the next step, which reads n bytes from the decoded buffer.
  ASSERT_EQ(decodedLength, n);
  std::vector<BYTE> back(n);
  // XOR with the same key undoes itself, so there is no separate call to unscramble.
  ASSERT_EQ(CODEC_XorScramble(decoded.data(), n, back.data(), &written, n, key), CODEC_OK);
  EXPECT_EQ(std::string(back.begin(), back.end()), plain);
}

}  // namespace
