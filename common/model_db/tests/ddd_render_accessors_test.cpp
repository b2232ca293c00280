// The record accessors only the rendering driver calls: each reads its field
// from a record of its own type, and the fields of level 512 only from a
// record whose own database has that level, whatever was opened since.
#include <gtest/gtest.h>

#include "ddd_test_support.h"

namespace {

using namespace ddd_test;

class DddRenderAccessors : public DddTest {};

TEST_F(DddRenderAccessors, FieldsOfRangeAndPaperRecordsByTypeAndLevel) {
  // Opened high level first, so that the last database opened is the low one.
  OpenContext high(TEXT("F:\\L512\\ROUNDTRP.DDD"));
  OpenContext low(TEXT("F:\\L256\\ROUNDTRP.DDD"));
  ASSERT_NE(high.context, nullptr);
  ASSERT_NE(low.context, nullptr);
  Record range, range2, paper, font, lowRange, lowPaper;
  ASSERT_EQ(DDD_ReadRecord(TRUE, high.main(), high.companion(), DDD_REC_RANGE, 1, 0, &range.p), DDD_OK);
  ASSERT_EQ(DDD_ReadRecord(TRUE, high.main(), high.companion(), DDD_REC_RANGE2, 1, 0, &range2.p), DDD_OK);
  ASSERT_EQ(DDD_ReadRecord(TRUE, high.main(), high.companion(), DDD_REC_PAPER, 1, 0, &paper.p), DDD_OK);
  ASSERT_EQ(DDD_ReadRecord(TRUE, high.main(), high.companion(), DDD_REC_DEVICE_FONT, 1, 0, &font.p), DDD_OK);
  ASSERT_EQ(DDD_ReadRecord(TRUE, low.main(), low.companion(), DDD_REC_RANGE, 1, 0, &lowRange.p), DDD_OK);
  ASSERT_EQ(DDD_ReadRecord(TRUE, low.main(), low.companion(), DDD_REC_PAPER, 1, 0, &lowPaper.p), DDD_OK);

  // What the fixture stores, read at level 512.
  SHORT value = 0;
  EXPECT_EQ(DDD_GetRangeValue(range.p, &value), DDD_OK);
  EXPECT_EQ(value, 11);
  BYTE byte = 0;
  EXPECT_EQ(DDD_GetRangeByte(range.p, &byte), DDD_OK);
  EXPECT_EQ(byte, 4);
  byte = 0xEE;
  EXPECT_EQ(DDD_GetRangeByte(range2.p, &byte), DDD_OK) << "both range kinds have the byte";
  EXPECT_EQ(byte, 0);
  EXPECT_EQ(DDD_GetPaperSizeValue(paper.p), 9);
  WORD extra = 0;
  const DddPair* first = nullptr;
  const DddPair* second = nullptr;
  EXPECT_EQ(DDD_GetPaperExtra(paper.p, &extra, &first, &second), DDD_OK);
  EXPECT_EQ(extra, 1);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first->wFirst, 11);
  EXPECT_EQ(first->wSecond, 12);
  EXPECT_EQ(second->wFirst, 13);
  EXPECT_EQ(second->wSecond, 14);
  EXPECT_EQ(DDD_GetFontRecordSize(font.p), 4u);
  EXPECT_EQ(DDD_GetRangeValue(lowRange.p, &value), DDD_OK) << "the value has no level";

  // Refusals: status 1 (the size readers 0) and the outputs as they were.
  struct Refusal {
    const char* what;
    const ModelRecord* record;
  };
  const Refusal ranges[] = {{"null", nullptr}, {"a paper record", paper.p}, {"level 256", lowRange.p}};
  for (const Refusal& r : ranges) {
    SCOPED_TRACE(r.what);
    byte = 0xEE;
    EXPECT_EQ(DDD_GetRangeByte(r.record, &byte), DDD_ERROR);
    EXPECT_EQ(byte, 0xEE);
  }
  const Refusal values[] = {{"null", nullptr}, {"a second-kind range", range2.p}, {"a paper record", paper.p}};
  for (const Refusal& r : values) {
    SCOPED_TRACE(r.what);
    value = 0x5A5A;
    EXPECT_EQ(DDD_GetRangeValue(r.record, &value), DDD_ERROR);
    EXPECT_EQ(value, 0x5A5A);
  }
  const Refusal papers[] = {{"null", nullptr}, {"a range record", range.p}, {"level 256", lowPaper.p}};
  for (const Refusal& r : papers) {
    SCOPED_TRACE(r.what);
    extra = 0xEEEE;
    const DddPair sentinel{};
    first = second = &sentinel;
    EXPECT_EQ(DDD_GetPaperExtra(r.record, &extra, &first, &second), DDD_ERROR);
    EXPECT_EQ(extra, 0xEEEE);
    EXPECT_EQ(first, &sentinel);
    EXPECT_EQ(second, &sentinel);
  }
  EXPECT_EQ(DDD_GetPaperExtra(paper.p, nullptr, &first, &second), DDD_ERROR);
  EXPECT_EQ(DDD_GetRangeValue(range.p, nullptr), DDD_ERROR);
  EXPECT_EQ(DDD_GetRangeByte(range.p, nullptr), DDD_ERROR);
  EXPECT_EQ(DDD_GetPaperSizeValue(nullptr), 0);
  EXPECT_EQ(DDD_GetPaperSizeValue(range.p), 0);
  EXPECT_EQ(DDD_GetFontRecordSize(nullptr), 0u);
  EXPECT_EQ(DDD_GetFontRecordSize(paper.p), 0u);
}

}  // namespace
