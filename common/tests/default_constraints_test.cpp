// The constraint records of the package's default database: envelopes are
// printed on one side, stapling needs the finisher, the manual feed takes
// papers within its range.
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
