// The setting functions of the three builds by public identifier: numbers,
// texts (plain, scrambled and the fax header's), fonts and their kinds.
#include "codec.h"
#include "dma_builds.h"
#include "old_item_map.h"

namespace dma_test {
namespace {

class SettingFunctions : public DmaBuildTest {
 protected:
  static DWORD Pub(WORD setting) {
    WORD old = 0;
    EXPECT_TRUE(UTIL_TranslateToOldItemId(setting, &old)) << setting;
    return old;
  }
  // The plain bytes of a scrambled text as stored in a field.
  std::string Unscramble(WORD setting) {
    const std::string encoded = FieldText(setting);
    BYTE scrambled[64] = {};
    BYTE plain[64] = {};
    INT n = 0;
    INT m = 0;
    EXPECT_EQ(CODEC_Base64Decode(reinterpret_cast<const BYTE*>(encoded.data()), static_cast<INT>(encoded.size()),
                                 scrambled, &n, sizeof(scrambled)),
              CODEC_OK);
    if (n == 0) return "";
    EXPECT_EQ(CODEC_XorScramble(scrambled, n, plain, &m, sizeof(plain), g_CodecDefaultKey), CODEC_OK);
    return std::string(reinterpret_cast<char*>(plain), static_cast<size_t>(m));
  }
};

TEST_P(SettingFunctions, IdentifiersAndKindsByFunction) {
  struct Case {
    DWORD publicId;
    INT number;  // DMA_GetValue
    INT text;    // DMA_GetStringData_StrLength with a size query
    INT font;    // DMA_GetLogFontData with a size query
  };
  const Case cases[] = {
      {0xA001, -2, -5, -2},   // a fax text
      {0x0502, -1, -1, -1},   // inside a range, without a pair
      {0x05A0, -1, -1, -1},
      {0x20000, -1, -1, -1},  // beyond 16 bits
      {0x0001, -2, -5, -2},   // the device name, a text
      {0x0007, 1, -3, -3},    // orientation, a number
      {304, -7, -7, -5},      // the watermark font
      {0x9001, -2, -5, -2},   // scrambled text of 5159
  };
  for (const Case& c : cases) {
    DWORD value = 0x12345678;
    EXPECT_EQ(fn.get(&context, c.publicId, &value), c.number) << std::hex << c.publicId;
    DWORD length = 0;
    EXPECT_EQ(fn.getStringStrLength(&context, c.publicId, nullptr, &length), c.text) << std::hex << c.publicId;
    length = 0;
    EXPECT_EQ(fn.getFont(&context, c.publicId, nullptr, &length), c.font) << std::hex << c.publicId;
    if (c.font == -5) {
      EXPECT_EQ(length, 60u);
    }
  }
  EXPECT_EQ(fn.get(&context, 7, nullptr), -10);
  EXPECT_EQ(fn.get(nullptr, 7, nullptr), -10);
  // A missing block is a failed lookup.
  context.pPrinterSettings = nullptr;
  DWORD value = 0;
  EXPECT_EQ(fn.get(&context, Pub(4097), &value), -10);
}

TEST_P(SettingFunctions, NumbersGoThroughTheValueAccess) {
  LE_WriteWord(Field(7), 2);
  DWORD value = 0xFFFFFFFF;
  ASSERT_EQ(fn.get(&context, 7, &value), 1);
  EXPECT_EQ(value, 2u) << "cleared above the delivered width";
  ASSERT_EQ(fn.set(&context, 7, 0xAAAA0001), 1);
  EXPECT_EQ(LE_ReadWord(Field(7)), 1);
  // 267 is written under its stored byte type and derives 325.
  ASSERT_EQ(fn.set(&context, 267, 7), 1);
  EXPECT_EQ(Field(325)[0], 4);
  EXPECT_EQ(fn.set(&context, 267, 9), -10);
  // A flag of a flag word.
  ASSERT_EQ(fn.set(&context, Pub(1283), 1), 1);
  EXPECT_EQ(LE_ReadDword(Field(1283)) & 4u, 4u);
  EXPECT_EQ(fn.set(&context, 0xA002, 1), -2);
}

TEST_P(SettingFunctions, PlainTextsInAndOut) {
  ASSERT_EQ(fn.setString(&context, 297, "Draft", 6), 1);
  EXPECT_EQ(FieldText(297), "Draft");
  // The size query names the field's characters.
  DWORD length = 0;
  EXPECT_EQ(fn.getString(&context, 297, nullptr, &length), -5);
  EXPECT_EQ(length, 33u);
  char out[64];
  std::memset(out, 'x', sizeof(out));
  length = 32;
  EXPECT_EQ(fn.getString(&context, 297, out, &length), -5);
  length = 33;
  ASSERT_EQ(fn.getString(&context, 297, out, &length), 1);
  EXPECT_STREQ(out, "Draft");
  // Sized by the text.
  length = 0;
  EXPECT_EQ(fn.getStringStrLength(&context, 297, nullptr, &length), -5);
  EXPECT_EQ(length, 6u);
  length = 5;
  EXPECT_EQ(fn.getStringStrLength(&context, 297, out, &length), -5);
  EXPECT_EQ(length, 6u);
  EXPECT_EQ(fn.getStringStrLength(&context, 297, nullptr, &length), -10);
  length = 6;
  std::memset(out, 'x', sizeof(out));
  ASSERT_EQ(fn.getStringStrLength(&context, 297, out, &length), 1);
  EXPECT_STREQ(out, "Draft");

  // Too long: 34 bytes with the terminator for a field of 33 characters.
  const std::string longest(32, 'w');
  EXPECT_EQ(fn.setString(&context, 297, (longest + "w").c_str(), 34), -6);
  EXPECT_EQ(FieldText(297), "Draft");
  ASSERT_EQ(fn.setString(&context, 297, longest.c_str(), 33), 1);
  EXPECT_EQ(FieldText(297), longest);
  EXPECT_EQ(fn.setStringStrLength(&context, 297, (longest + "w").c_str()), -6);
  ASSERT_EQ(fn.setStringStrLength(&context, 297, "Conf"), 1);
  EXPECT_EQ(FieldText(297), "Conf");
  // The whole field was cleared before the short text went in.
  EXPECT_EQ(LE_ReadBytes(Field(297) + 10 * B().textUnit, B().textUnit), 0u);
  EXPECT_EQ(fn.setString(&context, 297, nullptr, 4), -10);
  EXPECT_EQ(fn.setStringStrLength(&context, 297, nullptr), -10);
}

TEST_P(SettingFunctions, ByteTextCopiesOnlyTheCallersLength) {
  // A 10-byte caller buffer: nothing past it is read, the rest of the field is cleared.
  std::memset(Field(329), 0x55, 49);
  const char ten[10] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j'};
  ASSERT_EQ(fn.setString(&context, 329, ten, sizeof(ten)), 1);
  EXPECT_EQ(std::memcmp(Field(329), ten, sizeof(ten)), 0);
  for (int i = 10; i < 49; ++i) EXPECT_EQ(Field(329)[i], 0) << i;
  DWORD length = 0;
  EXPECT_EQ(fn.getString(&context, 329, nullptr, &length), -5);
  EXPECT_EQ(length, 49u);
  char out[49];
  ASSERT_EQ(fn.getString(&context, 329, out, &length), 1);
  EXPECT_EQ(std::memcmp(out, ten, sizeof(ten)), 0);
  const std::string fifty(50, 'z');
  EXPECT_EQ(fn.setString(&context, 329, fifty.c_str(), 50), -6);
  EXPECT_EQ(fn.setStringStrLength(&context, 329, fifty.substr(0, 49).c_str()), -6);
  ASSERT_EQ(fn.setStringStrLength(&context, 329, fifty.substr(0, 48).c_str()), 1);
  length = 49;
  ASSERT_EQ(fn.getStringStrLength(&context, 329, out, &length), 1);
  EXPECT_EQ(std::string(out), fifty.substr(0, 48));
}

TEST_P(SettingFunctions, ScrambledTextsAreWriteOnly) {
  DWORD length = 0;
  EXPECT_EQ(fn.getString(&context, 0x9001, nullptr, &length), -5);
  EXPECT_EQ(length, 13u);
  length = 0;
  EXPECT_EQ(fn.getString(&context, 0x9005, nullptr, &length), -5);
  EXPECT_EQ(length, 21u);
  char out[64] = {};
  length = sizeof(out);
  EXPECT_EQ(fn.getString(&context, 0x9001, out, &length), -10);

  ASSERT_EQ(fn.setString(&context, 0x9001, "abc", 4), 1);
  EXPECT_EQ(FieldText(5159).size(), 4u);
  EXPECT_EQ(Unscramble(5159), "abc");
  // The stored (encoded) form comes back sized by the text.
  length = sizeof(out);
  ASSERT_EQ(fn.getStringStrLength(&context, 0x9001, out, &length), 1);
  EXPECT_EQ(std::string(out), FieldText(5159));

  // Limits: 13 bytes (21 for 1858) with the terminator.
  EXPECT_EQ(fn.setString(&context, 0x9002, "0123456789abc", 14), -6);
  const std::string forty(40, 'k');
  // A declared length of 13 takes 12 bytes of a longer text.
  ASSERT_EQ(fn.setString(&context, 0x9002, forty.c_str(), 13), 1);
  EXPECT_EQ(Unscramble(5160), forty.substr(0, 12));
  EXPECT_EQ(FieldText(5160).size(), 16u);
  ASSERT_EQ(fn.setString(&context, 0x9005, forty.c_str(), 21), 1);
  EXPECT_EQ(Unscramble(1858), forty.substr(0, 20));
  EXPECT_EQ(fn.setString(&context, 0x9005, forty.c_str(), 22), -6);
  // The text's own end comes first when it is shorter than the length.
  ASSERT_EQ(fn.setString(&context, 0x9003, "xy", 13), 1);
  EXPECT_EQ(Unscramble(5161), "xy");
  // An empty text stores an empty text.
  ASSERT_EQ(fn.setString(&context, 0x9003, "", 1), 1);
  EXPECT_EQ(FieldText(5161), "");
  // Writing through the old identifier of the same setting scrambles too.
  ASSERT_EQ(fn.setStringStrLength(&context, Pub(5159), "secret"), 1);
  EXPECT_EQ(Unscramble(5159), "secret");
  EXPECT_EQ(fn.setStringStrLength(&context, Pub(5159), "0123456789abc"), -6);
}

TEST_P(SettingFunctions, ScrambledTextsUseTheKeyBesideTheLibrary) {
  for (const WCHAR* folder : {TEXT("C:\\Drivers"), TEXT("C:\\Drivers\\x64"), TEXT("C:\\Drivers\\x64\\3")}) {
    ASSERT_TRUE(CreateDirectoryW(folder, nullptr));
  }
  ASSERT_TRUE(WritePrivateProfileStringW(TEXT("CODEC"), TEXT("ScrambleKey"), TEXT("01020304"),
                                         TEXT("C:\\Drivers\\x64\\3\\kestdrv.cfg")));
  ASSERT_EQ(fn.setString(&context, 0x9001, "abc", 4), 1);
  // 'a' ^ 1, 'b' ^ 2, 'c' ^ 3 = "``" and 'c' ^ 3 = '`': Base64 of 60 60 60.
  EXPECT_EQ(FieldText(5159), "YGBg");
}

TEST_P(SettingFunctions, FaxHeaderTexts) {
  const std::string forty(40, 'f');
  EXPECT_EQ(fn.setString(&context, 0xA001, (forty + "f").c_str(), 42), -6);
  EXPECT_EQ(faxList[0], 0) << "nothing written";
  ASSERT_EQ(fn.setString(&context, 0xA001, forty.c_str(), 41), 1);
  WORD count = 0;
  EXPECT_EQ(fn.getFaxNum(faxList.data(), &count), 1) << "the signature was written";
  const DWORD text1 = B().ansi ? 10 : 18;
  EXPECT_EQ(StoredText(faxList.data() + text1, 82), forty);
  char out[64];
  DWORD length = 10;
  EXPECT_EQ(fn.getString(&context, 0xA001, out, &length), -5);
  EXPECT_EQ(length, 41u);
  ASSERT_EQ(fn.getString(&context, 0xA001, out, &length), 1);
  EXPECT_EQ(std::string(out), forty);
  const std::string long2(671, 'g');
  EXPECT_EQ(fn.setStringStrLength(&context, 0xA002, long2.c_str()), -6);
  ASSERT_EQ(fn.setStringStrLength(&context, 0xA002, long2.substr(0, 670).c_str()), 1);
  EXPECT_EQ(StoredText(faxList.data() + (B().ansi ? 51 : 100), 1342), long2.substr(0, 670));
  // Without a fax list the fax texts are unknown.
  context.pFaxList = nullptr;
  EXPECT_EQ(fn.setString(&context, 0xA001, "x", 2), -1);
  EXPECT_EQ(fn.getString(&context, 0xA001, out, &length), -1);
}

TEST_P(SettingFunctions, FontsAsTheCallersSixtyByteRecord) {
  DmaAnsiFont font{};
  font.lHeight = 0x1FFFF;  // low 16 bits 0xFFFF: -1
  font.lWidth = 12;
  font.lEscapement = -450;
  font.lOrientation = 0x00018000;  // low 16 bits 0x8000: -32768
  font.lWeight = 700;
  for (int i = 0; i < 8; ++i) font.abBytes[i] = static_cast<BYTE>(i + 1);
  std::strcpy(font.szFaceName, "Arial");
  EXPECT_EQ(fn.setFont(&context, 304, &font, 61), -6);
  EXPECT_EQ(fn.setFont(&context, 304, nullptr, 60), -10);
  ASSERT_EQ(fn.setFont(&context, 304, &font, 60), 1);

  DmaAnsiFont back{};
  DWORD length = 59;
  EXPECT_EQ(fn.getFont(&context, 304, &back, &length), -5);
  length = 60;
  ASSERT_EQ(fn.getFont(&context, 304, &back, &length), 1);
  EXPECT_EQ(back.lHeight, -1);
  EXPECT_EQ(back.lWidth, 12);
  EXPECT_EQ(back.lEscapement, -450);
  EXPECT_EQ(back.lOrientation, -32768);
  EXPECT_EQ(back.lWeight, 700);
  EXPECT_EQ(std::memcmp(back.abBytes, font.abBytes, 8), 0);
  EXPECT_STREQ(back.szFaceName, "Arial");
  // The stored record of the build: 92-byte LOGFONTW or the 50-byte ANSI record.
  EXPECT_EQ(FieldText(305), "Arial");
  EXPECT_EQ(LE_ReadWord(Field(306)), 0xFFFF);
  if (!B().ansi) {
    EXPECT_EQ(LE_ReadDword(Field(306)), 0xFFFFFFFFu);
  }
  // A face filling the 32 bytes is cut to its field.
  std::memset(font.szFaceName, 'N', sizeof(font.szFaceName));
  ASSERT_EQ(fn.setFont(&context, 357, &font, 60), 1);
  ASSERT_EQ(fn.getFont(&context, 357, &back, &length), 1);
  EXPECT_EQ(std::string(back.szFaceName, 32), std::string(32, 'N'));
}

TEST_P(SettingFunctions, DoubleByteNamesUnderCodePage932) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  // Twenty double-byte characters: 40 bytes in ANSI, 20 wide characters.
  std::string name;
  for (int i = 0; i < 10; ++i) name += "\x93\xFA\x96\x7B";
  if (B().ansi) {
    // The ANSI build copies bytes: the 40 bytes fit the 33-byte field only cut.
    EXPECT_EQ(fn.setStringStrLength(&context, 297, name.c_str()), -6);
    ASSERT_EQ(fn.setStringStrLength(&context, 297, name.substr(0, 32).c_str()), 1);
    char out[64] = {};
    DWORD length = 33;
    ASSERT_EQ(fn.getString(&context, 297, out, &length), 1);
    EXPECT_EQ(std::string(out), name.substr(0, 32));
    return;
  }
  ASSERT_EQ(fn.setStringStrLength(&context, 297, name.c_str()), 1);
  EXPECT_EQ(LE_ReadWord(Field(297)), 0x65E5);  // U+65E5
  char out[64] = {};
  DWORD length = 33;
  EXPECT_EQ(fn.getString(&context, 297, out, &length), -10) << "41 bytes over a field of 33 characters";
  length = 0;
  EXPECT_EQ(fn.getStringStrLength(&context, 297, nullptr, &length), -5);
  EXPECT_EQ(length, 41u);
  ASSERT_EQ(fn.getStringStrLength(&context, 297, out, &length), 1);
  EXPECT_EQ(std::string(out), name);
}

INSTANTIATE_TEST_SUITE_P(Builds, SettingFunctions, ::testing::ValuesIn(kBuilds), BuildName);

}  // namespace
}  // namespace dma_test
