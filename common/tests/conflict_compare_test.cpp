// The comparison operators over every comparable value type, and the answers
// for missing values, differing types and types that cannot be compared.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <cstring>

#include "constraints/conflict_result.h"

namespace {

// One value of any type, as a condition or a setting holds it.
struct ComparedValue {
  WORD wType;
  alignas(8) BYTE abBytes[8];
};

// T has to have the width that wType stands for and at most eight bytes, as nothing here checks
// either. Bytes beyond the value stay zero.
template <typename T>
ComparedValue MakeCompared(WORD wType, T value) {
  ComparedValue v{wType, {}};
  std::memcpy(v.abBytes, &value, sizeof(value));
  return v;
}

constexpr WORD H = CNF_CMP_HOLDS;
constexpr WORD F = CNF_CMP_FAILS;
constexpr WORD U = CNF_CMP_UNDEFINED;

struct CompareCase {
  const char* what;
  ComparedValue a;  // the listed value
  ComparedValue b;  // the setting's value
  // Answers for operators 0 .. 13.
  WORD answers[14];
};

// Numbers with an order answer operators 3 to 6: with 0xFFFF listed and 5 stored, 3 (greater) and
// 4 (greater or equal) hold while 5 (less) and 6 (less or equal) fail. Operators 0, 1, 7, 8, 10,
// 11 and 12 test equality, 2 tests inequality, and 9 and 13 are undefined.
TEST(ConflictCompare, OperatorsByType) {
  // A wrong width or sign would change an answer: 0x80000000 read as signed would be below 1, and
  // the two differing values of type 1 agree in their low 16 bits.
  const CompareCase cases[] = {
      // signed 16-bit: -1 listed, 5 stored: B > A
      {"type 2 signed", MakeCompared<int16_t>(2, -1), MakeCompared<int16_t>(2, 5), {F, F, H, F, F, H, H, F, F, U, F, F, F, U}},
      // unsigned 16-bit: 0xFFFF listed, 5 stored: B < A
      {"type 3 unsigned", MakeCompared<uint16_t>(3, 0xFFFF), MakeCompared<uint16_t>(3, 5), {F, F, H, H, H, F, F, F, F, U, F, F, F, U}},
      {"type 3 equal", MakeCompared<uint16_t>(3, 262), MakeCompared<uint16_t>(3, 262), {H, H, F, F, H, F, H, H, H, U, H, H, H, U}},
      {"type 4 signed", MakeCompared<int32_t>(4, -70000), MakeCompared<int32_t>(4, 70000), {F, F, H, F, F, H, H, F, F, U, F, F, F, U}},
      {"type 10 signed", MakeCompared<int32_t>(10, 3), MakeCompared<int32_t>(10, -3), {F, F, H, H, H, F, F, F, F, U, F, F, F, U}},
      {"type 5 unsigned", MakeCompared<uint32_t>(5, 0x80000000u), MakeCompared<uint32_t>(5, 1), {F, F, H, H, H, F, F, F, F, U, F, F, F, U}},
      {"type 8 byte", MakeCompared<uint8_t>(8, 200), MakeCompared<uint8_t>(8, 201), {F, F, H, F, F, H, H, F, F, U, F, F, F, U}},
      {"type 1 equal", MakeCompared<uint32_t>(1, 0x00010002u), MakeCompared<uint32_t>(1, 0x00010002u), {H, H, F, U, U, U, U, H, H, U, H, H, H, U}},
      {"type 1 differs", MakeCompared<uint32_t>(1, 1), MakeCompared<uint32_t>(1, 0x80000001u), {F, F, H, U, U, U, U, F, F, U, F, F, F, U}},
  };
  for (const CompareCase& c : cases) {
    for (BYTE op = 0; op < 14; ++op) {
      EXPECT_EQ(CNF_CompareValues(op, c.a.wType, c.a.abBytes, c.b.wType, c.b.abBytes), c.answers[op])
          << c.what << ", operator " << int(op);
    }
    // An operator number beyond the table is undefined too, for each row's type.
    EXPECT_EQ(CNF_CompareValues(255, c.a.wType, c.a.abBytes, c.b.wType, c.b.abBytes), U) << c.what;
  }
}

TEST(ConflictCompare, StringsCompareThroughTheTerminatorCaseSensitively) {
  const WCHAR szStamp[] = TEXT("Draft");
  const WCHAR szSame[] = TEXT("Draft");
  const WCHAR szLonger[] = TEXT("Drafts");
  const WCHAR szUpper[] = TEXT("DRAFT");
  // A value of type 6 is a pointer to the text, so the address of this pointer is what gets
  // passed.
  const WCHAR* pszA = szStamp;
  struct StringCase { const WCHAR* b; WORD eq; WORD ne; };
  // szSame is another array with equal text, so comparing addresses would not find it equal;
  // szLonger differs only where szStamp has its terminator.
  const StringCase cases[] = {{szSame, H, F}, {szLonger, F, H}, {szUpper, F, H}};
  for (const StringCase& c : cases) {
    const WCHAR* pszB = c.b;
    for (BYTE op : {0, 1, 7, 8, 10, 11, 12}) EXPECT_EQ(CNF_CompareValues(op, 6, &pszA, 6, &pszB), c.eq) << int(op);
    EXPECT_EQ(CNF_CompareValues(2, 6, &pszA, 6, &pszB), c.ne);
    for (BYTE op : {3, 4, 5, 6, 9, 13}) EXPECT_EQ(CNF_CompareValues(op, 6, &pszA, 6, &pszB), U) << int(op);
  }
}

TEST(ConflictCompare, MissingValuesDifferingAndUncomparableTypes) {
  const ComparedValue word = MakeCompared<uint16_t>(3, 1);
  const ComparedValue sword = MakeCompared<int16_t>(2, 1);
  const WCHAR* pszNull = nullptr;
  const WCHAR szText[] = TEXT("x");
  const WCHAR* pszText = szText;
  EXPECT_EQ(CNF_CompareValues(0, 3, nullptr, 3, word.abBytes), CNF_CMP_NULL_VALUE);
  EXPECT_EQ(CNF_CompareValues(0, 3, word.abBytes, 3, nullptr), CNF_CMP_NULL_VALUE);
  // Here the value is present but the text pointer in it is null, which gives the same answer.
  EXPECT_EQ(CNF_CompareValues(0, 6, &pszNull, 6, &pszText), CNF_CMP_NULL_VALUE);
  EXPECT_EQ(CNF_CompareValues(0, 6, &pszText, 6, &pszNull), CNF_CMP_NULL_VALUE);
  // Both hold 1, so only the types can cause this answer: nothing is converted.
  EXPECT_EQ(CNF_CompareValues(0, 2, sword.abBytes, 3, word.abBytes), CNF_CMP_TYPES_DIFFER);
  // The same type and bytes on both sides rule out the answers for missing values and differing
  // types.
  for (WORD type : {0, 7, 9, 11, 128}) {
    EXPECT_EQ(CNF_CompareValues(0, type, word.abBytes, type, word.abBytes), CNF_CMP_NOT_COMPARABLE) << type;
  }
}

}  // namespace
