// Tray rules: conditions on the installed options tested one by one (every
// operator over every number type, flag words and texts), chained into
// terms, and the device index the first holding rule assigns to each tray.
#include <cstring>
#include <string>
#include <vector>

#include "installed_options_env.h"

namespace {

using options_env::Installed;
using options_env::OptionEnv;

// A condition on a setting: operator, value type, the reference's bytes and
// the chain code.
DddCell Condition(BYTE op, WORD setting, WORD type, ULONGLONG reference, WORD length, BYTE chain = 0) {
  DddCell cell{};
  cell.head.wKind = 521;
  cell.bByte = op;
  cell.wSecond = setting;
  cell.bTrail = chain;
  cell.fHasValue = 1;
  cell.value.wType = type;
  cell.value.wLength = length;
  cell.value.fInline = 1;
  for (WORD i = 0; i < length && i < 8; ++i) cell.value.u.abInline[i] = static_cast<BYTE>(reference >> (8 * i));
  return cell;
}

OptionValueRecord Number(WORD setting, WORD type, DWORD size, ULONGLONG value) {
  OptionValueRecord record{};
  record.wSettingId = setting;
  record.wValueType = type;
  record.cbValue = size;
  record.qwValue = value;
  return record;
}

TEST(TrayConditionTest, OperatorsOverEveryNumberType) {
  struct Shape {
    WORD type;
    WORD size;
    ULONGLONG small;  // as stored: a negative number in its own width
    ULONGLONG large;
  };
  // Signed types: -2 < 3; unsigned types: 3 < 0xFFFE / 0xFFFFFFFE / 0xFE
  // (so a signed comparison of an unsigned type, or the other way round, fails).
  const Shape shapes[] = {
      {2, 2, 0xFFFE, 3},           {4, 4, 0xFFFFFFFE, 3},      {10, 4, 0xFFFFFFFE, 3},
      {3, 2, 3, 0xFFFE},           {5, 4, 3, 0xFFFFFFFE},      {8, 1, 3, 0xFE},
  };
  struct Op {
    BYTE op;
    INT lessThan;  // R small, V large
    INT equal;
    INT greater;
  };
  const Op ops[] = {
      {0, -1, -1, -1}, {1, 0, 1, 0},  {2, 1, 0, 1},  {3, 1, 0, 0},  {4, 1, 1, 0},  {5, 0, 0, 1},  {6, 0, 1, 1},
      {7, 0, 1, 0},    {8, 0, 1, 0},  {9, -1, -1, -1}, {10, 0, 1, 0}, {11, 0, 1, 0}, {12, 0, 1, 0}, {13, -1, -1, -1},
  };
  for (const Shape& s : shapes) {
    for (const Op& o : ops) {
      SCOPED_TRACE("type " + std::to_string(s.type) + " operator " + std::to_string(o.op));
      const DddCell small = Condition(o.op, 100, s.type, s.small, s.size);
      const DddCell large = Condition(o.op, 100, s.type, s.large, s.size);
      const OptionValueRecord r = Number(100, s.type, s.size, s.small);
      const OptionValueRecord rLarge = Number(100, s.type, s.size, s.large);
      EXPECT_EQ(DEVOPT_TestCondition(&large, &r), o.lessThan);
      EXPECT_EQ(DEVOPT_TestCondition(&small, &r), o.equal);
      EXPECT_EQ(DEVOPT_TestCondition(&small, &rLarge), o.greater);
    }
  }
}

TEST(TrayConditionTest, FlagWordsTextsAndUntestableConditions) {
  const OptionValueRecord flag = Number(7, 1, 4, 1);
  WCHAR text[] = u"Finisher";
  OptionValueRecord named{};
  named.wSettingId = 7;
  named.wValueType = 6;
  named.cbValue = sizeof text;
  named.pszText = text;
  WCHAR same[] = u"Finisher";
  WCHAR other[] = u"Stapler";
  auto textCondition = [](BYTE op, LPWSTR reference) {
    DddCell cell = Condition(op, 7, 6, 0, 0);
    cell.value.wLength = static_cast<WORD>((lstrlenW(reference) + 1) * sizeof(WCHAR));
    cell.value.fInline = 0;
    cell.value.u.pValue = reference;
    return cell;
  };
  struct Row {
    const char* what;
    DddCell condition;
    const OptionValueRecord* record;
    INT expected;
  };
  const OptionValueRecord wrongSize = Number(7, 3, 4, 1);
  const Row rows[] = {
      {"flag equal", Condition(1, 7, 1, 1, 4), &flag, 1},
      {"flag not equal", Condition(2, 7, 1, 1, 4), &flag, 0},
      {"flag other word", Condition(1, 7, 1, 0, 4), &flag, 0},
      {"flag greater: unknown", Condition(5, 7, 1, 0, 4), &flag, -1},
      {"text equal", textCondition(1, same), &named, 1},
      {"text not equal", textCondition(2, other), &named, 1},
      {"text differs", textCondition(1, other), &named, 0},
      {"text less: unknown", textCondition(3, same), &named, -1},
      {"types differ", Condition(1, 7, 3, 1, 2), &flag, -1},
      {"u16 record of 4 bytes", Condition(1, 7, 3, 1, 2), &wrongSize, -1},
      {"reference shorter than its type", Condition(1, 7, 1, 1, 2), &flag, -1},
      {"type without an order", Condition(1, 7, 9, 1, 4), &flag, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(DEVOPT_TestCondition(&row.condition, row.record), row.expected);
  }
}

TEST(TrayConditionTest, ChainsOfConditions) {
  // Settings 1, 2, 3 hold 1 each; a condition with value 1 is met, 0 not.
  const std::vector<OptionValueRecord> installed = Installed({{1, 1}, {2, 1}, {3, 1}});
  auto c = [](WORD setting, bool met, BYTE chain) { return Condition(1, setting, 3, met ? 1 : 0, 2, chain); };
  struct Row {
    const char* what;
    std::vector<DddCell> conditions;
    INT expected;
  };
  DddCell noReference = c(1, true, 3);
  noReference.fHasValue = 0;
  const Row rows[] = {
      {"(A or B) and C: all met", {c(1, true, 2), c(2, true, 0), c(3, true, 3)}, 2},
      {"(A or B) and C: A only", {c(1, true, 2), c(2, false, 0), c(3, true, 3)}, 2},
      {"(A or B) and C: B only", {c(1, false, 2), c(2, true, 0), c(3, true, 3)}, 2},
      {"(A or B) and C: C not met", {c(1, true, 2), c(2, true, 0), c(3, false, 3)}, 0},
      {"(A or B) and C: neither A nor B", {c(1, false, 2), c(2, false, 0), c(3, true, 3)}, 0},
      {"A alone ending with code 3", {c(1, true, 3)}, 1},
      {"A alone not met", {c(1, false, 3)}, 0},
      {"A met ends the evaluation at code 4", {c(1, true, 4), c(2, false, 3)}, 1},
      {"A not met then B met through code 2", {c(1, false, 2), c(2, true, 3)}, 1},
      {"A or B met ending the term", {c(1, true, 2), c(2, false, 3), c(3, false, 3)}, 1},
      {"first term fails, second holds", {c(1, false, 0), c(2, true, 3), c(3, true, 3)}, 1},
      // Kept as written: A not met with no later term end restarts the count
      // and B alone decides.
      {"A not met, B met, no term end", {c(1, false, 0), c(2, true, 0)}, 1},
      {"a condition without a reference is not met", {noReference}, 0},
      {"no conditions", {}, 0},
      {"a setting without an installed record", {c(9, true, 3)}, -1},
      {"an operator that cannot be tested", {Condition(13, 1, 3, 1, 2, 3)}, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    DddList list{521, static_cast<WORD>(row.conditions.size()), const_cast<DddCell*>(row.conditions.data())};
    EXPECT_EQ(DEVOPT_EvaluateConditions(&list, static_cast<WORD>(installed.size()), installed.data()), row.expected);
  }
}

class TrayMappingTest : public OptionEnv {};

TEST_F(TrayMappingTest, TheFirstHoldingRuleAssignsEachTray) {
  struct Row {
    const char* what;
    std::vector<OptionValueRecord> installed;
    std::vector<WORD> indexes;  // trays 1, 3, 2 of the fixture, in order
  };
  const Row rows[] = {
      {"memory, the tray unit", Installed({{4097, 2}, {4359, 1}}), {1, 2, 3}},
      {"memory, no tray unit", Installed({{4097, 2}, {4359, 0}}), {1, 2, 0}},
      // The second rule's setting has no record: its test fails, so the
      // optional tray's search ends there.
      {"memory only", Installed({{4097, 2}}), {1, 2, 0}},
      // No memory record: the first rule cannot be tested and ends every search.
      {"tray unit only", Installed({{4359, 1}}), {0, 0, 0}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    WORD count = 0;
    TrayMapping* mappings = nullptr;
    ASSERT_TRUE(DEVOPT_ReadTrayMappings(optPlain, static_cast<WORD>(row.installed.size()), row.installed.data(),
                                        &count, &mappings));
    ASSERT_EQ(count, 3);
    std::vector<WORD> codes, indexes;
    for (WORD i = 0; i < count; ++i) {
      codes.push_back(mappings[i].wTrayCode);
      indexes.push_back(mappings[i].wDeviceIndex);
    }
    EXPECT_EQ(codes, (std::vector<WORD>{1, 3, 2}));
    EXPECT_EQ(indexes, row.indexes);
    // Tray 1's range and allowed papers come from its record.
    EXPECT_EQ(mappings[0].minimum.wFirst, 1480);
    EXPECT_EQ(mappings[0].maximum.wSecond, 3556);
    ASSERT_EQ(mappings[0].cAllowed, 3);
    EXPECT_EQ(mappings[0].pAllowed[0], 9);
    DEVOPT_FreeTrayMappings(count, mappings);
  }
}

}  // namespace
