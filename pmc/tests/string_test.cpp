// CPmcString: bucketed buffers, content changes, byte order and searches that
// respect the double-byte characters of the ANSI code page.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>

#include "base/pmc_string.h"

namespace {

// The capacity is the exported layout's second field (length, capacity, text).
std::uint32_t Capacity(const CPmcString& s) {
  // Capacity reads at offset 4, which holds only while two 4-byte fields precede the pointer. Only
  // the size is checked here, so swapping those fields needs a matching change below.
  static_assert(sizeof(CPmcString) == 8 + sizeof(char*));
  std::uint32_t capacity = 0;
  std::memcpy(&capacity, reinterpret_cast<const char*>(&s) + 4, sizeof capacity);
  return capacity;
}

CPmcString Bytes(std::uint32_t n, char fill = 'x') {
  std::string text(n, fill);
  return CPmcString(text.data(), n);
}

// Takes the stored length, so bytes after an embedded zero are compared too; EXPECT_STREQ would
// stop at the first zero.
std::string Text(const CPmcString& s) {
  return std::string(s.c_str(), s.length());
}

TEST(PmcString, BufferSizesComeInBuckets) {
  const struct {
    std::uint32_t length;
    // The capacity counts the terminator: 63 characters fill the 64 bucket, while 64 need 65 bytes
    // and get 128. From 1024 characters on it is length + 1.
    std::uint32_t capacity;
  } cases[] = {{1, 64},    {63, 64},     {64, 128},    {127, 128},  {128, 256},
               {511, 512}, {1023, 1024}, {1024, 1025}, {3000, 3001}};
  for (const auto& c : cases) {
    const CPmcString s = Bytes(c.length);
    EXPECT_EQ(s.length(), c.length);
    EXPECT_EQ(Capacity(s), c.capacity) << c.length;
    EXPECT_EQ(s.c_str()[c.length], 0);
  }
}

TEST(PmcString, GrowingPastTheBucketMovesToTheNextOne) {
  CPmcString s = Bytes(63);
  const char* before = s.c_str();
  s += 'y';
  EXPECT_EQ(Capacity(s), 128u);
  // The old pointer is compared as an address only, never read, because the text has moved.
  EXPECT_NE(s.c_str(), before);
  EXPECT_EQ(Text(s), std::string(63, 'x') + "y");
}

TEST(PmcString, AssigningKeepsABufferThatFitsAndEmptyReleasesIt) {
  CPmcString s = Bytes(40);
  const char* buffer = s.c_str();
  // Ten characters and a terminator fit in 64 bytes, so neither pointer nor capacity changes; a
  // shorter text does not shrink the buffer.
  s.assign("0123456789", 10);
  EXPECT_EQ(s.c_str(), buffer);
  EXPECT_EQ(Capacity(s), 64u);
  EXPECT_STREQ(s.c_str(), "0123456789");
  // An empty text owns no buffer: the pointer goes back to the shared m_pNullString, as in a
  // default-constructed string.
  s = "";
  EXPECT_EQ(Capacity(s), 0u);
  EXPECT_EQ(s.c_str(), CPmcString::m_pNullString);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(CPmcString().c_str(), CPmcString::m_pNullString);
}

TEST(PmcString, EmbeddedZeroBytesAreKept) {
  CPmcString s("a\0b", 3);
  s.append('\0');
  s.append("c\0d", 3);
  EXPECT_EQ(s.size(), 7u);
  EXPECT_EQ(Text(s), std::string("a\0b\0c\0d", 7));
}

TEST(PmcString, OverlappingSourcesAreCopiedSafely) {
  CPmcString s("abcdef");
  // Source bytes 2 to 5 move to 0 to 3 in the same buffer, so the ranges overlap and the copy must
  // allow for that.
  s.assign(s.c_str() + 2);
  EXPECT_STREQ(s.c_str(), "cdef");
  s.assign(s.c_str());  // its own text: nothing changes
  EXPECT_STREQ(s.c_str(), "cdef");
  // All 8 characters stay in the 64 bucket, so the first appended byte overwrites the source's
  // terminator. The length has to be taken beforehand; a copy that runs until a zero would not end
  // there.
  s.append(s);
  EXPECT_STREQ(s.c_str(), "cdefcdef");
  const CPmcString& same = s;
  s = same;
  EXPECT_STREQ(s.c_str(), "cdefcdef");
  // Appending itself across a bucket change reads the old buffer first.
  CPmcString big = Bytes(40, 'q');
  // 40 + 40 characters and the terminator need 81 bytes, which forces the move from the 64 to the
  // 128 bucket.
  big.append(big.c_str(), big.length());
  EXPECT_EQ(Text(big), std::string(80, 'q'));
  // Source and result are the same object; npos takes all that is left, 80 - 70 = 10 characters.
  big.substr(big, 70, CPmcString::npos);
  EXPECT_EQ(Text(big), std::string(10, 'q'));
}

// A count past the end is cut to what is left, so {2, 100} removes "cd". A position at or behind
// the end, 4 or 9 here, changes nothing.
TEST(PmcString, Erase) {
  const struct {
    std::uint32_t pos;
    std::uint32_t n;
    const char* expected;
  } cases[] = {{2, 1, "abd"},  {2, 100, "ab"}, {4, 1, "abcd"},
               {9, 1, "abcd"}, {0, 1, "bcd"},  {1, CPmcString::npos, "a"},
               {3, 1, "abc"},  {1, 2, "ad"}};
  for (const auto& c : cases) {
    CPmcString s("abcd");
    s.erase(c.pos, c.n);
    EXPECT_STREQ(s.c_str(), c.expected) << c.pos << "," << c.n;
    EXPECT_EQ(s.length(), std::strlen(c.expected));
  }
  CPmcString whole("abcd");
  whole.erase(0, CPmcString::npos);
  EXPECT_EQ(Capacity(whole), 0u);
  EXPECT_EQ(whole.c_str(), CPmcString::m_pNullString);
}

TEST(PmcString, Substr) {
  const CPmcString s("abc");
  CPmcString out("old");
  s.substr(out, 1, CPmcString::npos);
  EXPECT_STREQ(out.c_str(), "bc");
  s.substr(out, 0, 2);
  EXPECT_STREQ(out.c_str(), "ab");
  // A start equal to the length is allowed and replaces the earlier "ab" with an empty text.
  s.substr(out, 3, 1);
  EXPECT_TRUE(out.empty());
}

TEST(PmcString, Find) {
  const CPmcString abc("abc");
  // An empty needle matches at the start position only while that is below the length.
  // std::string::find would return 3 for the next case, not npos.
  EXPECT_EQ(abc.find("", 2), 2u);
  EXPECT_EQ(abc.find("", 3), CPmcString::npos);
  EXPECT_EQ(abc.find("x", 3), CPmcString::npos);
  // The terminator at index 3 is not part of the searched text.
  EXPECT_EQ(abc.find('\0', 0), CPmcString::npos);
  EXPECT_EQ(abc.find("bc", 0), 1u);
  EXPECT_EQ(abc.find("bc", 2), CPmcString::npos);
  EXPECT_EQ(abc.find("abcd", 0), CPmcString::npos);
  EXPECT_EQ(abc.find('c', 1), 2u);
  EXPECT_EQ(CPmcString("abab").find('b', 2), 3u);
}

TEST(PmcString, Rfind) {
  const CPmcString abab("abab");
  EXPECT_EQ(abab.rfind("b", CPmcString::npos), 3u);
  EXPECT_EQ(abab.rfind("ab", CPmcString::npos), 2u);
  // The position is the highest index at which a match may begin: the search tries 1, then finds
  // "ab" at 0.
  EXPECT_EQ(abab.rfind("ab", 1), 0u);
  EXPECT_EQ(abab.rfind("ba", 0), CPmcString::npos);
  // Unlike std::string::rfind, a start behind the end is not pulled back, except for npos, which
  // means from the end.
  EXPECT_EQ(abab.rfind("b", 5), CPmcString::npos);
  EXPECT_EQ(abab.rfind('a'), 2u);
  EXPECT_EQ(abab.rfind('z'), CPmcString::npos);
  EXPECT_EQ(CPmcString("ab").rfind("abc", CPmcString::npos), CPmcString::npos);
}

TEST(PmcString, RfindFromNearTheEndOfALongStringStaysInside) {
  // From 1,024 bytes the buffer is exactly length + 1: a start near the end
  // must not compare bytes behind the terminator.
  CPmcString s = Bytes(1030, 'a');
  s.append("xyz");
  EXPECT_EQ(s.rfind("xyz", 1031), 1030u);
  // "xyz" matches at 1030, but the needle's fourth byte meets the terminator at 1033.
  EXPECT_EQ(s.rfind("xyzw", 1032), CPmcString::npos);
  EXPECT_EQ(s.rfind("yz", 1033), 1031u);
  EXPECT_EQ(s.rfind("q", 1032), CPmcString::npos);
}

// 0xE9 sorts after 'z' (0x7A), so bytes compare as unsigned; as a signed char it would be negative
// and come first.
TEST(PmcString, CompareIsAPlainByteOrderUpToTheFirstZero) {
  const struct {
    CPmcString a;
    CPmcString b;
    int expected;
  } cases[] = {
      {CPmcString("abc"), CPmcString("abd"), -1},
      {CPmcString("ab"), CPmcString("abc"), -1},
      {CPmcString("b"), CPmcString("a"), 1},
      {CPmcString("abc"), CPmcString("abc"), 0},
      {CPmcString("a\0x", 3), CPmcString("a\0y", 3), 0},
      {CPmcString("\xe9"), CPmcString("z"), 1},
      {CPmcString("A"), CPmcString("a"), -1},
      {CPmcString(), CPmcString(""), 0},
  };
  for (const auto& c : cases) {
    // The result must be exactly -1, 0 or 1, whereas strcmp promises only a sign.
    EXPECT_EQ(c.a.compare(c.b), c.expected) << Text(c.a) << " / " << Text(c.b);
    EXPECT_EQ(c.a.compare(c.b.c_str()), c.expected);
    EXPECT_EQ(c.b.compare(c.a), -c.expected);
  }
}

TEST(PmcString, OperatorsAgreeWithCompare) {
  const char* texts[] = {"", "a", "ab", "b", "\x90"};
  for (const char* x : texts) {
    for (const char* y : texts) {
      const CPmcString a(x);
      const CPmcString b(y);
      const int order = a.compare(b);
      // The three arrays below keep this operator order, so the index i printed on failure names
      // the operator: 0 is ==, 5 is >=.
      const bool expected[6] = {order == 0, order != 0, order<0, order <= 0, order> 0, order >= 0};
      const bool asStrings[6] = {a == b, a != b, a<b, a <= b, a> b, a >= b};
      const bool stringText[6] = {a == y, a != y, a<y, a <= y, a> y, a >= y};
      const bool textString[6] = {x == b, x != b, x<b, x <= b, x> b, x >= b};
      for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(asStrings[i], expected[i]) << i << " '" << x << "' '" << y << "'";
        EXPECT_EQ(stringText[i], expected[i]) << i << " '" << x << "' '" << y << "'";
        EXPECT_EQ(textString[i], expected[i]) << i << " '" << x << "' '" << y << "'";
      }
    }
  }
}

class PmcStringDoubleByte : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(platform::testing::SetAnsiCodePage(932)); }
  // The single-byte test further down sets no code page itself and needs 1252 in force, so the
  // change must not outlive this fixture.
  void TearDown() override { platform::testing::SetAnsiCodePage(1252); }
};

TEST_F(PmcStringDoubleByte, ATrailByteIsNeverTakenForASingleByte) {
  // 0x95 0x5C is one character whose trail byte equals the backslash.
  const CPmcString s(
      "a\x95\x5c"
      "b");
  EXPECT_EQ(s.find('\\', 0), CPmcString::npos);
  EXPECT_EQ(s.find("\\", 0), CPmcString::npos);
  EXPECT_EQ(s.rfind('\\'), CPmcString::npos);
  EXPECT_EQ(s.rfind("\\", CPmcString::npos), CPmcString::npos);
  // Results are byte offsets, not character counts: 'b' is the third character but sits at byte 3.
  EXPECT_EQ(s.find('b', 0), 3u);
  EXPECT_EQ(s.rfind("\x95\x5c", CPmcString::npos), 1u);
  EXPECT_TRUE(s.is_mbblead(1));
  EXPECT_FALSE(s.is_mbblead(2));
  EXPECT_FALSE(s.is_mbblead(0));
  // Index 4 is the length, which answers false like any byte that starts no pair.
  EXPECT_FALSE(s.is_mbblead(4));
}

TEST_F(PmcStringDoubleByte, LeadRangeBytesPairUpFromTheLeft) {
  const CPmcString s(
      "\x81\x81\x81\x81"
      "a");
  // 0x81 can be a lead or a trail byte, so only counting from the start decides: bytes 0 and 2
  // lead, 1 and 3 trail.
  const bool expected[] = {true, false, true, false, false};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(s.is_mbblead(i), expected[i]) << i;
}

TEST(PmcStringSingleByte, TheSameBytesAreSingleCharactersInWindows1252) {
  // The literal is split because \x5cb would be read as one hex escape.
  const CPmcString s(
      "a\x95\x5c"
      "b");
  EXPECT_EQ(s.find('\\', 0), 2u);
  EXPECT_EQ(s.rfind('\\'), 2u);
  EXPECT_FALSE(s.is_mbblead(1));
}

}  // namespace
