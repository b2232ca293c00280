// MulDiv rounding, captured debugger output and the pointer probes.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <windows.h>

#include <climits>

namespace {

TEST(MulDiv, RoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  };
  // 5 * 1 / -2 is -2.5 and rounds to -3. INT_MAX * 2 / 2 needs a product wider than 32 bits, while
  // a result that doesn't fit and a zero divisor both give -1. The row -1 * 1 / 2 also gives -1,
  // as a true result.
  const Case cases[] = {
      {10, 72, 600, 1},         {1, 1, 2, 1},        {-1, 1, 2, -1}, {3, 1, 2, 2},
      {-3, 1, 2, -2},           {5, 1, -2, -3},      {-5, 1, -2, 3}, {300, 600, 72, 2500},
      {INT_MAX, 2, 2, INT_MAX}, {INT_MAX, 2, 1, -1}, {7, 1, 0, -1},  {0, 5, 3, 0},
      {INT_MIN, 1, 1, INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
  }
}

TEST(DebugOutput, IsCapturedInOrder) {
  // Discards lines left by earlier code, so the count of two below covers this test alone.
  platform::testing::TakeDebugOutput();
  OutputDebugStringW(u"wide line\r\n");
  OutputDebugStringA("narrow \xE9");
  const auto lines = platform::testing::TakeDebugOutput();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], u"wide line\r\n");
  EXPECT_EQ(lines[1], u"narrow \u00E9");
  EXPECT_TRUE(platform::testing::TakeDebugOutput().empty());
}

TEST(PointerProbes, AnswerAsSet) {
  int value = 0;
  EXPECT_FALSE(IsBadReadPtr(&value, sizeof value));
  EXPECT_TRUE(IsBadReadPtr(nullptr, 1));
  EXPECT_FALSE(IsBadWritePtr(nullptr, 0));
  char block[64];
  // Bytes 32 to 39 become bad. A range fails when it touches one of them: 32 bytes from the start
  // pass, 33 don't.
  platform::testing::MarkBadPointer(block + 32, 8);
  EXPECT_FALSE(IsBadWritePtr(block, 32));
  EXPECT_TRUE(IsBadWritePtr(block, 33));
  EXPECT_TRUE(IsBadReadPtr(block + 39, 1));
  EXPECT_FALSE(IsBadReadPtr(block + 40, 24));
  platform::testing::SetAllPointersBad(true);
  EXPECT_TRUE(IsBadReadPtr(&value, 1));
  platform::testing::ClearBadPointers();
  EXPECT_FALSE(IsBadReadPtr(block + 32, 8));
}

}  // namespace
