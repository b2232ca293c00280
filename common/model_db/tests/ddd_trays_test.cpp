// The trays of item 32770 over a compiled database: a media source value's
// record, its MediaSource code and back-side byte, and the feed value it gives
// each paper.
#include "ddd_test_support.h"
#include "model_queries.h"

using namespace ddd_test;

namespace {

// Drive F: is mapped in the fixture's SetUp, so this path resolves only inside a test body.
constexpr const WCHAR* kTrayFixture = TEXT("F:\\trays\\TRAYS.DDD");

using DddTrays = DddTest;

TEST_F(DddTrays, EachSourceFindsItsTrayRecord) {
  OpenContext db(kTrayFixture);
  ASSERT_NE(db.context, nullptr);
  // Declared after db, so it is destroyed first: the record is released while its database is
  // still open. Keep that order when adding records.
  Record tray;
  ASSERT_EQ(DDD_ReadTrayRecord(db.main(), db.companion(), 1, &tray.p), DDD_OK);
  EXPECT_EQ(tray.p->wType, DDD_REC_RANGE);
  EXPECT_EQ(tray.p->wId, 1);
  EXPECT_EQ(TextOf(DDD_GetRecordName(tray.p)), W(u"Tray 1"));
  BYTE backSide = 0;
  ASSERT_EQ(DDD_GetRangeByte(tray.p, &backSide), DDD_OK);
  EXPECT_EQ(backSide, 1);

  Record companion;
  ASSERT_EQ(DDD_ReadTrayRecord(db.main(), db.companion(), 2, &companion.p), DDD_OK);
  EXPECT_EQ(companion.p->wSource, DDD_KIND_COMPANION);
  // backSide still holds 1 from tray 1, so reading 0 here shows that the call stored the byte.
  ASSERT_EQ(DDD_GetRangeByte(companion.p, &backSide), DDD_OK);
  EXPECT_EQ(backSide, 0);

  // A non-null start value, never dereferenced: the null check after the lookup passes only if a
  // lookup that finds nothing clears the output.
  ModelRecord* none = reinterpret_cast<ModelRecord*>(&db);
  EXPECT_EQ(DDD_ReadTrayRecord(db.main(), db.companion(), 3, &none), DDD_NOT_FOUND);
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(DDD_ReadTrayRecord(db.main(), db.companion(), 6, &none), DDD_NOT_FOUND)
      << "its size-limits record is missing";
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(DDD_ReadTrayRecord(db.main(), db.companion(), 1, nullptr), DDD_ERROR);
}

TEST_F(DddTrays, TheCodeIsTheTraysValue) {
  OpenContext db(kTrayFixture);
  ASSERT_NE(db.context, nullptr);
  struct Case {
    WORD source;
    WORD status;
    WORD code;
  };
  const Case cases[] = {{1, DDD_OK, 4}, {2, DDD_OK, 5}, {4, DDD_OK, 2}, {7, DDD_OK, 1},
                        {3, DDD_NOT_FOUND, 0}, {0, DDD_NOT_FOUND, 0}, {6, DDD_NOT_FOUND, 0}};
  for (const Case& c : cases) {
    // Refilled for each case, so the 0 expected for sources 3, 0 and 6 must have been written by
    // the failing call and cannot be left over from the case before.
    WORD code = 0xBEEF;
    EXPECT_EQ(DDD_GetTrayCode(db.main(), db.companion(), c.source, &code), c.status) << c.source;
    EXPECT_EQ(code, c.code) << c.source;
  }
  WORD code = 0xBEEF;
  EXPECT_EQ(DDD_GetTrayCode(nullptr, db.companion(), 1, &code), DDD_ERROR);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(DDD_GetTrayCode(db.main(), db.companion(), 1, nullptr), DDD_ERROR);
}

TEST_F(DddTrays, AFeedValueComesFromThePapersFirstEntryOrTheSource) {
  OpenContext db(kTrayFixture);
  ASSERT_NE(db.context, nullptr);
  struct Case {
    WORD source;
    WORD paper;
    WORD status;
    WORD feed;
  };
  // Whether the paper is listed decides between fallback and failure. Source 1 does not list paper
  // 13, so the feed is the source value 1 with DDD_OK; source 5 lists paper 8 without a feed
  // value, so the result is DDD_ERROR with 0, not a fallback to 5.
  const Case cases[] = {
      {1, 9, DDD_OK, 2},
      {1, 1, DDD_OK, 2},
      {1, 8, DDD_OK, 1},
      {1, 13, DDD_OK, 1},         // not listed: the source value itself
      {2, 13, DDD_OK, 3},         // a tray kept in the companion
      {2, 9, DDD_OK, 1},
      {4, 9, DDD_OK, 3},          // the first of two A4 entries
      {4, 1, DDD_OK, 3},
      {4, 11, DDD_OK, 4},
      {7, 9, DDD_OK, 7},          // a tray without papers
      {5, 9, DDD_OK, 2},
      {5, 8, DDD_ERROR, 0},       // listed without a feed value beside it
      {3, 9, DDD_NOT_FOUND, 0},   // no such tray
      {6, 9, DDD_NOT_FOUND, 0},   // unreadable tray record
  };
  for (const Case& c : cases) {
    WORD feed = 0xBEEF;
    EXPECT_EQ(DDD_GetTrayFeedValue(db.main(), db.companion(), c.source, c.paper, &feed), c.status)
        << c.source << "/" << c.paper;
    EXPECT_EQ(feed, c.feed) << c.source << "/" << c.paper;
  }
  WORD feed = 0xBEEF;
  EXPECT_EQ(DDD_GetTrayFeedValue(db.main(), nullptr, 1, 9, &feed), DDD_ERROR);
  EXPECT_EQ(feed, 0);
  EXPECT_EQ(DDD_GetTrayFeedValue(db.main(), db.companion(), 1, 9, nullptr), DDD_ERROR);
}

TEST_F(DddTrays, TheQueriesReleaseEveryRecord) {
  {
    OpenContext db(kTrayFixture);
    ASSERT_NE(db.context, nullptr);
    WORD out = 0;
    // This call comes before the baseline count because it leaves buffers allocated until the
    // database closes; counted later, they would look like a leak.
    DDD_GetTrayFeedValue(db.main(), db.companion(), 1, 9, &out);  // the string buffers stay with the file
    const std::size_t blocksOpen = pt::LiveHeapBlockCount();
    // The range takes in sources that succeed and sources 0, 3 and 6, which are not found; source
    // 5 with paper 8 adds the error exit, so early returns must release their records too.
    for (WORD source = 0; source <= 8; ++source) {
      DDD_GetTrayCode(db.main(), db.companion(), source, &out);
      for (WORD paper : {WORD{8}, WORD{9}, WORD{13}})
        DDD_GetTrayFeedValue(db.main(), db.companion(), source, paper, &out);
    }
    EXPECT_EQ(pt::LiveHeapBlockCount(), blocksOpen);
  }
  // Checked outside the inner block, once db's destructor has closed the context and given back
  // the buffers that the count above still included.
  EXPECT_EQ(pt::LiveHeapBlockCount(), blocksAtStart);
}

}  // namespace
