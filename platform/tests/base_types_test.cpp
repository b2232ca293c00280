// The base macros behave as on Windows.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// Pins the values and widths that the Windows packing, integer-resource and TEXT macros yield, in
// independent tests that share no state.
TEST(BaseMacros, WordAndLongPacking) {
  EXPECT_EQ(MAKEWORD(0x34, 0x12), 0x1234);
  EXPECT_EQ(MAKELONG(0x5678, 0x1234), 0x12345678);
  EXPECT_EQ(MAKELONG(0xFFFF, 0xFFFF), -1);  // LONG is signed and 32-bit
  EXPECT_EQ(LOWORD(0x12345678u), 0x5678);
  EXPECT_EQ(HIWORD(0x12345678u), 0x1234);
  EXPECT_EQ(HIWORD(static_cast<LPARAM>(-1)), 0xFFFF);  // only the low 32 bits count
  EXPECT_EQ(LOBYTE(0x1234), 0x34);
  EXPECT_EQ(HIBYTE(0x1234), 0x12);
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(GetBValue(RGB(1, 2, 3)), 3);
}

TEST(BaseMacros, IntegerResourcesAreSmallPointers) {
  LPWSTR id = MAKEINTRESOURCEW(32766);
  // A resource number is a pointer with nothing set above its low 16 bits; 32766 is 0x7FFE and
  // fits.
  EXPECT_TRUE(IS_INTRESOURCE(id));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(id), 32766u);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(MAKEINTRESOURCEA(0x12345)), 0x2345u);  // WORD only
  static WCHAR name[] = u"BITMAP";
  EXPECT_FALSE(IS_INTRESOURCE(name));
}

TEST(BaseMacros, TextIsSixteenBitUnderUnicode) {
  const TCHAR* t = TEXT("Ab\u00e9");
  std::basic_string<WCHAR> s(t);
  // The é is one 16-bit unit, so three in all; UTF-8 would need four.
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[2], 0xE9);
  EXPECT_EQ(sizeof(TEXT("x")[0]), 2u);
}

}  // namespace
