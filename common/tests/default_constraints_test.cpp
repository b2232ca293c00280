// The constraint records of the package's default database: envelopes are
// printed on one side, stapling needs the finisher and neither envelopes nor
// transparencies are stapled, the manual feed takes papers within its range.
#include <gtest/gtest.h>

#include <vector>

#include "constraint_env.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::Entries;
using constraint_env::HeldResult;
using constraint_env::TakeList;
using V = std::vector<WORD>;

class DefaultConstraints : public ConstraintEnv {
 protected:
  void SetUp() override {
    ConstraintEnv::SetUp();
    platform::testing::MapDrive('L', KEST_DM_LIBRARY_DIR);
    UseDatabase(u"L:\\ZQM5530P.DDD");
  }
};

TEST_F(DefaultConstraints, EnvelopesArePrintedOnOneSide) {
  Set(16, 2);  // long edge
  struct Case {
    WORD id;
    DWORD value;
    WORD code;
  } cases[] = {
      {8, 27, 10}, {8, 28, 10}, {8, 9, 0},  // envelope DL and C5, A4
  };
  for (const Case& c : cases) {
    HeldResult result;
    WORD* out = nullptr;
    EXPECT_EQ(CheckProposed(CNF_MODE_RESOLVE, c.id, DMA_TYPE_SHORT, c.value, result.p, &out), 0);
    EXPECT_EQ(result->wConflictCode, c.code) << c.value;
    EXPECT_EQ(TakeList(out), c.code != 0 ? (V{16, 8, 0}) : V{}) << c.value;
  }
  // From the other side: 2-sided printing over a stored envelope size.
  Set(16, 1);
  Set(8, 28);
  HeldResult result;
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 16, DMA_TYPE_SHORT, 3, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 10);
  EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), V{2});
  EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), V{8});
}

TEST_F(DefaultConstraints, StaplingNeedsTheFinisher) {
  HeldResult result;
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 320, DMA_TYPE_WORD, 1, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 2);
  Set(4359, 1);
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 320, DMA_TYPE_WORD, 1, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 0);
}

// With the finisher there, only the paper can refuse a staple: an envelope
// size or transparencies, from either side of the pair, each naming the
// record that fired; A4 on plain paper, or no staple, is left alone.
TEST_F(DefaultConstraints, EnvelopesAndTransparenciesAreNotStapled) {
  Set(4359, 1);
  Set(7, 1);    // portrait and one page a sheet: a stored staple takes its
  Set(295, 1);  // position code from them
  Set(16, 1);  // one-sided, so envelopes meet no other rule
  struct Case {
    const char* what;
    DWORD paper, media, staple;  // stored
    WORD id;                     // proposed
    DWORD value;
    WORD code, record;  // 0: none fired
  } cases[] = {
      {"a staple over envelope DL", 27, 1, 0, 320, 1, 2, 6},
      {"two on the left over envelope C5", 28, 1, 0, 320, 9, 2, 6},
      {"envelope C5 under a staple", 9, 1, 1, 8, 28, 2, 5},
      {"a staple over transparencies", 9, 2, 0, 320, 3, 2, 8},
      {"transparencies under a staple", 9, 1, 5, 24, 2, 2, 7},
      {"a staple over A4 plain paper", 9, 1, 0, 320, 1, 0, 0},
      {"no staple over envelope DL", 27, 2, 1, 320, 0, 0, 0},
      {"envelope DL without a staple", 9, 1, 0, 8, 27, 0, 0},
      {"thick paper under a staple", 9, 1, 1, 24, 257, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(8, c.paper);
    Set(24, c.media);
    Set(320, c.staple);
    const WORD type = c.id == 320 ? DMA_TYPE_WORD : c.id == 8 ? DMA_TYPE_SHORT : DMA_TYPE_DWORD;
    HeldResult result;
    EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, c.id, type, c.value, result.p), 0);
    EXPECT_EQ(result->wConflictCode, c.code);
    EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), c.record != 0 ? V{c.record} : V{});
  }
}

// A transparency takes no print on its back: refused for the manual feed
// while 2-sided pages are fed from it, by either source setting; taken for a
// banner from the manual feed in front of 2-sided pages from another tray,
// and for one-sided pages.
TEST_F(DefaultConstraints, TransparenciesInTheManualFeedAreNotFedTwoSided) {
  struct Case {
    const char* what;
    DWORD duplex, source, tray;  // stored 16, 13 and 265
    DWORD media;                 // proposed 388
    WORD code;
  } cases[] = {
      {"2-sided from the manual feed", 2, 4, 4, 2, 10},
      {"short edge, the paper tray the manual feed", 3, 7, 4, 2, 10},
      {"long edge, the paper source the manual feed", 2, 4, 7, 2, 10},
      {"2-sided from the automatic tray", 2, 7, 7, 2, 0},
      {"2-sided from tray 1", 3, 1, 1, 2, 0},
      {"one-sided from the manual feed", 1, 4, 4, 2, 0},
      {"thick paper 2-sided from the manual feed", 2, 4, 4, 257, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(16, c.duplex);
    Set(13, c.source);
    Set(265, c.tray);
    HeldResult result;
    EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 388, DMA_TYPE_WORD, c.media, result.p), 0);
    EXPECT_EQ(result->wConflictCode, c.code);
    EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), c.code != 0 ? V{9} : V{});
  }
}

TEST_F(DefaultConstraints, TheManualFeedTakesPapersWithinItsRange) {
  Set(265, 258);  // the source of the device mode
  Set(262, 267);  // the paper of the device mode
  Set(8, 256);    // a user size
  Set(1863, 2500);
  Set(1864, 3000);
  HeldResult result;
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 13, DMA_TYPE_SHORT, 4, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 10);
  EXPECT_EQ(result->wDetailBits, 0x000F);
  EXPECT_EQ(Entries(result->pwForward, result->wForwardCount), V{4});

  Set(1863, 2000);
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 13, DMA_TYPE_SHORT, 4, result.p), 0);
  EXPECT_EQ(result->wConflictCode, 0);
  EXPECT_EQ(CheckProposed(CNF_MODE_PLAIN, 13, DMA_TYPE_SHORT, 1, result.p), 0) << "tray 1 has no such rule";
  EXPECT_EQ(result->wConflictCode, 0);
}

}  // namespace
