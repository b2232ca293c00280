// Command records built in memory: the repeat filter, the condition walk with
// its connectors and codes, and how one record is written with and without
// the attribute syntax.
#include <gtest/gtest.h>

#include <deque>
#include <vector>

#include "pjl_test_env.h"

namespace pjl_test {
namespace {

// One condition element: operator, setting, connector, value type and values
// (numbers of the type's width, or one text).
struct Condition {
  BYTE op;
  WORD setting;
  BYTE connector;
  WORD type;
  std::vector<DWORD> values;
  std::u16string text = u"";
};

class PjlRecords : public PjlEnv {
 protected:
  std::deque<DddCommandRecord> records;
  std::deque<std::vector<DddCell>> cellLists;
  std::deque<std::vector<BYTE>> storage;
  std::deque<WText> texts;

  void SetUp() override {
    PjlEnv::SetUp();
    OpenModel();
  }

  LPWSTR Keep(const char16_t* text) {
    if (text == nullptr) return nullptr;
    texts.emplace_back(W(text));
    return texts.back().data();
  }

  ModelRecord* Record(const char16_t* command, const char16_t* valueText, WORD setting,
                      const std::vector<Condition>& conditions = {}, WORD extra = 0) {
    DddCommandRecord record = {};
    record.head.wType = DDD_REC_COMMAND;
    record.head.pDatabase = context->main;
    record.pszCommand = Keep(command);
    record.pszValueText = Keep(valueText);
    record.wValue = setting;
    record.wExtra = extra;
    std::vector<DddCell> cells;
    for (const Condition& c : conditions) {
      DddCell cell = {};
      cell.head.wKind = DDD_CELL_CONDITION;
      cell.head.pDatabase = context->main;
      cell.bByte = c.op;
      cell.wSecond = c.setting;
      cell.bTrail = c.connector;
      cell.value.wType = c.type;
      std::vector<BYTE> bytes;
      WORD stride = 0;
      if (c.type == DMA_TYPE_TEXT) {
        for (char16_t unit : c.text + u'\0') {
          bytes.push_back(static_cast<BYTE>(unit & 0xFF));
          bytes.push_back(static_cast<BYTE>(unit >> 8));
        }
        stride = static_cast<WORD>(bytes.size());
        cell.fHasValue = 1;
      } else {
        stride = c.type == DMA_TYPE_SHORT || c.type == DMA_TYPE_WORD ? 2 : c.type == DMA_TYPE_BYTE ? 1 : 4;
        for (DWORD v : c.values)
          for (WORD b = 0; b < stride; ++b) bytes.push_back(static_cast<BYTE>(v >> (8 * b)));
        cell.fHasValue = static_cast<INT>(c.values.size());
      }
      storage.push_back(bytes);
      cell.value.wLength = bytes.empty() ? 0 : stride;
      cell.value.u.pValue = storage.back().data();
      cells.push_back(cell);
    }
    cellLists.push_back(cells);
    record.conditions.wKind = DDD_CELL_CONDITION;
    record.conditions.wCount = static_cast<WORD>(cellLists.back().size());
    record.conditions.pCells = cellLists.back().empty() ? nullptr : cellLists.back().data();
    records.push_back(record);
    return &records.back().head;
  }

  INT Evaluate(const std::vector<Condition>& conditions) {
    PjlHeaderContext job = Job();
    return PJL_EvaluateConditions(Record(u"@PJL X=", u"1", 0, conditions), &job);
  }

  std::pair<INT, std::string> Write(ModelRecord* record, DWORD firstWord) {
    PjlHeaderContext job = Job(W(u"Doc"));
    PjlBuildContext build = Build(&job);
    build.adwCapabilityWords[0] = build.dwCapabilities = firstWord;
    std::vector<char> out(256, kGuard);
    const INT result = PJL_WriteCommandRecord(context->main, context->companion, record, &job, &build, out.data(),
                                              static_cast<INT>(out.size()));
    return {result, result > 0 ? std::string(out.data(), static_cast<size_t>(result)) : std::string()};
  }
};

constexpr DWORD kAttributeSyntax = 0x40000;

TEST_F(PjlRecords, ConditionValuesAndOperators) {
  Set(16, 3);  // dmDuplex, a signed 16-bit setting
  EXPECT_EQ(Evaluate({}), 1);
  EXPECT_EQ(Evaluate({{2, 16, 4, DMA_TYPE_SHORT, {1, 2}}}), 1);
  EXPECT_EQ(Evaluate({{1, 16, 4, DMA_TYPE_SHORT, {1, 2}}}), 0);
  Set(16, 1);
  EXPECT_EQ(Evaluate({{2, 16, 4, DMA_TYPE_SHORT, {1, 2}}}), 0);
  Set(16, 2);
  EXPECT_EQ(Evaluate({{2, 16, 4, DMA_TYPE_SHORT, {1, 2}}}), 0);
  EXPECT_EQ(Evaluate({{1, 16, 4, DMA_TYPE_SHORT, {1, 2}}}), 1);

  // The ordering operators, and those that compare as equal.
  const struct {
    BYTE op;
    DWORD value;
    INT expected;
  } orders[] = {{3, 3, 1}, {3, 2, 0}, {4, 2, 1}, {5, 1, 1}, {5, 2, 0}, {6, 2, 1}, {7, 2, 1}, {12, 3, 0}};
  for (const auto& o : orders) EXPECT_EQ(Evaluate({{o.op, 16, 4, DMA_TYPE_SHORT, {o.value}}}), o.expected) << int(o.op);

  // Connector 5 and 6 negate; an element without values is false.
  EXPECT_EQ(Evaluate({{1, 16, 6, DMA_TYPE_SHORT, {2}}}), 0);
  EXPECT_EQ(Evaluate({{1, 16, 4, DMA_TYPE_SHORT, {}}}), 0);
  EXPECT_EQ(Evaluate({{1, 16, 6, DMA_TYPE_SHORT, {}}}), 1);
}

TEST_F(PjlRecords, ConnectorsSkipWithoutEvaluating) {
  Set(16, 2);
  Set(15, 1);
  // The third element names a setting no range holds: evaluating it would fail.
  const Condition unknown = {1, 3000, 3, DMA_TYPE_SHORT, {1}};
  EXPECT_EQ(Evaluate({{1, 16, 1, DMA_TYPE_SHORT, {2}}, {1, 15, 1, DMA_TYPE_SHORT, {2}}, unknown}), 0);
  EXPECT_EQ(Evaluate({{1, 16, 1, DMA_TYPE_SHORT, {2}}, {1, 15, 1, DMA_TYPE_SHORT, {1}},
                      {1, 16, 3, DMA_TYPE_SHORT, {2}}}),
            1);
  EXPECT_EQ(Evaluate({{1, 16, 1, DMA_TYPE_SHORT, {2}}, {1, 15, 1, DMA_TYPE_SHORT, {1}}, unknown}),
            PJL_ERR_UNKNOWN_SETTING);
  // An "or" whose first element holds answers at once.
  EXPECT_EQ(Evaluate({{1, 16, 2, DMA_TYPE_SHORT, {2}}, unknown}), 1);
  // A false "and" group moves on to the next "or" group.
  EXPECT_EQ(Evaluate({{1, 16, 1, DMA_TYPE_SHORT, {9}}, {1, 15, 3, DMA_TYPE_SHORT, {1}},
                      {1, 15, 4, DMA_TYPE_SHORT, {1}}}),
            1);
  // Connector 5 ("and not") that fails skips to the end of its group.
  EXPECT_EQ(Evaluate({{1, 16, 5, DMA_TYPE_SHORT, {2}}, unknown, {1, 15, 4, DMA_TYPE_SHORT, {1}}}), 1);
}

TEST_F(PjlRecords, ConditionCodes) {
  Set(16, 2);
  SetText(1806, W(u"abc"));
  const struct {
    Condition condition;
    INT expected;
  } cases[] = {
      {{0, 16, 4, DMA_TYPE_SHORT, {2}}, PJL_ERR_OPERATOR},
      {{13, 16, 4, DMA_TYPE_SHORT, {2}}, PJL_ERR_OPERATOR},
      {{3, 1806, 4, DMA_TYPE_TEXT, {}, u"abc"}, PJL_ERR_ORDERED_COMPARE},
      {{1, 1806, 4, DMA_TYPE_TEXT, {}, u"abc"}, 1},
      {{2, 1806, 4, DMA_TYPE_TEXT, {}, u"abd"}, 1},
      {{1, 304, 4, DMA_TYPE_FONT, {1}}, PJL_ERR_VALUE_TYPE},
      {{1, 16, 4, DMA_TYPE_WORD, {2}}, PJL_ERR_CONDITION_TYPE},
      {{1, 3000, 4, DMA_TYPE_SHORT, {2}}, PJL_ERR_UNKNOWN_SETTING},
      {{1, 16, 7, DMA_TYPE_SHORT, {2}}, PJL_ERR_CONNECTOR},
  };
  for (const auto& c : cases) EXPECT_EQ(Evaluate({c.condition}), c.expected) << int(c.condition.op) << " " << c.condition.setting;
}

// Setting 329 is single-byte text at an odd offset: a text condition compares
// its bytes, within its field, against the record's wide text.
TEST_F(PjlRecords, ConditionOnSingleByteText) {
  SetStoredText("Note 1");
  const struct {
    BYTE op;
    std::u16string text;
    INT expected;
  } cases[] = {{1, u"Note 1", 1}, {1, u"Note", 0}, {1, u"Note 12", 0}, {2, u"Note 2", 1}, {2, u"Note 1", 0}};
  for (const auto& c : cases)
    EXPECT_EQ(Evaluate({{c.op, 329, 4, DMA_TYPE_TEXT, {}, c.text}}), c.expected) << int(c.op);
  // A field without a terminator ends at its size.
  SetStoredText(std::string(48, 'n').c_str());
  WORD type = 0;
  INT size = 0;
  ULONG_PTR field = 0;
  ASSERT_EQ(DMAC_GetValue(329, settings.data(), printer.data(), &type, &size, &field), DMA_OK);
  reinterpret_cast<char*>(field)[48] = 'n';
  EXPECT_EQ(Evaluate({{1, 329, 4, DMA_TYPE_TEXT, {}, std::u16string(49, u'n')}}), 1);
  EXPECT_EQ(Evaluate({{1, 329, 4, DMA_TYPE_TEXT, {}, std::u16string(48, u'n')}}), 0);

  // A value shorter than its type.
  ModelRecord* record = Record(u"@PJL X=", u"1", 0, {{1, 16, 4, DMA_TYPE_SHORT, {2}}});
  reinterpret_cast<DddCommandRecord*>(record)->conditions.pCells[0].value.wLength = 1;
  PjlHeaderContext job = Job();
  EXPECT_EQ(PJL_EvaluateConditions(record, &job), PJL_ERR_VALUE_SIZE);
}

TEST_F(PjlRecords, RepeatFilter) {
  PjlHeaderContext job = Job();
  const auto filtered = [&](PjlRecordFilter& filter, ModelRecord* record, DWORD words) {
    return PJL_IsRecordFiltered(record, &job, &filter, words);
  };
  // Without the saved-job mode nothing is skipped or remembered.
  PjlRecordFilter open = {};
  EXPECT_EQ(filtered(open, Record(u"@PJL SET A=", nullptr, 12), 0), 0);
  EXPECT_EQ(filtered(open, Record(u"@PJL SET A=", nullptr, 12), 0), 0);
  EXPECT_EQ(open.fRemembered, 0u);

  // Saved-job mode: marked records are written, others remembered and skipped;
  // a repeat of the remembered text is skipped too, even when marked.
  PjlRecordFilter saved = {};
  saved.dwMode = PJL_FILTER_SAVED_JOB;
  EXPECT_EQ(filtered(saved, Record(u"@PJL SET A=", nullptr, 12, {}, 1), 0), 0);
  EXPECT_EQ(filtered(saved, Record(u"@PJL SET A=", nullptr, 12, {}, 0), 0), 1);
  EXPECT_EQ(filtered(saved, Record(u"@PJL SET A=", nullptr, 12, {}, 1), 0), 1);
  EXPECT_EQ(filtered(saved, Record(u"@PJL SET B=", nullptr, 12, {}, 1), 0), 0);

  // Attribute syntax: a setting's value text is compared; a generic job
  // attribute by its key anywhere in the last attribute text.
  PjlRecordFilter attributes = {};
  attributes.dwMode = PJL_FILTER_SAVED_JOB;
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"@A=", 12), kAttributeSyntax), 1);
  EXPECT_EQ(WText(attributes.szAttribute), WText(W(u"@A=")));
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"@A=", 12, {}, 1), kAttributeSyntax), 1);
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"\"@K=1\"", 0), kAttributeSyntax), 1);
  EXPECT_EQ(WText(attributes.szAttribute), WText(W(u"@K=")));
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"@K=2", 0, {}, 1), kAttributeSyntax), 1);
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"@L=2", 0, {}, 1), kAttributeSyntax), 0);
  // A generic attribute without "=" is written at once and remembers nothing.
  EXPECT_EQ(filtered(attributes, Record(u"@PJL SET JOBATTR=", u"NOKEY", 0), kAttributeSyntax), 0);
  EXPECT_EQ(WText(attributes.szAttribute), WText(W(u"@K=")));
}

TEST_F(PjlRecords, WritingOneRecord) {
  Set(12, 2);
  SetText(1806, W(u"memo"));
  SetText(435, W(u"0012"));
  const struct {
    const char16_t* command;
    const char16_t* valueText;
    WORD setting;
    DWORD words;
    INT expectedResult;
    const char* expectedText;
  } cases[] = {
      {u"@PJL ENTER LANGUAGE=", u"PCLXL", 0, 0, 25, "@PJL ENTER LANGUAGE=PCLXL"},
      {u"@PJL SET X=", nullptr, 0, 0, PJL_ERR_NO_VALUE, ""},
      {nullptr, u"1", 12, 0, PJL_ERR_NO_COMMAND, ""},
      {u"@PJL SET COPIES=", u"ignored", 12, 0, 17, "@PJL SET COPIES=2"},
      {u"@PJL SET JOBATTR=", u"@CP=", 12, kAttributeSyntax, 24, "@PJL SET JOBATTR=\"@CP=2\""},
      {u"@PJL SET MEMO=", nullptr, 1806, kAttributeSyntax, 20, "@PJL SET MEMO=\"memo\""},
      {u"@PJL SET ACCOUNT=", nullptr, 435, kAttributeSyntax, 19, "@PJL SET ACCOUNT=12"},
      {u"@PJL SET COPIES=", nullptr, 12, kAttributeSyntax, 17, "@PJL SET COPIES=2"},
      // A failing item writes nothing under the attribute syntax, fails without it.
      {u"@PJL SET X=", nullptr, 3000, kAttributeSyntax, 0, ""},
      {u"@PJL SET JOBATTR=", u"@X=", 3000, kAttributeSyntax, 0, ""},
      {u"@PJL SET X=", nullptr, 3000, 0, PJL_ERR_UNKNOWN_SETTING, ""},
  };
  for (const auto& c : cases) {
    const auto written = Write(Record(c.command, c.valueText, c.setting), c.words);
    EXPECT_EQ(written, std::make_pair(c.expectedResult, std::string(c.expectedText)))
        << (c.command ? std::u16string(c.command) : std::u16string()).size() << " " << c.setting;
  }
}

}  // namespace
}  // namespace pjl_test
