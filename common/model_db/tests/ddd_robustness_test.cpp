// Bad input: every truncation of a database and thousands of bit flips each
// get a status, with no crash, no leak and no handle left open.
#include <random>

#include "ddd_test_support.h"
#include "ddd_walk.h"

using namespace ddd_test;

namespace {

class DddRobustness : public DddTest {
 protected:
  // Opens the pair from the given bytes (companion as compiled) and reads
  // everything it offers.
  void OpenAndWalk(const Bytes& main, const Bytes& companion) {
    WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DDD"), main);
    WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DAT"), companion);
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\damaged\\ROUNDTRP.DDD"));
    if (context != nullptr) {
      DddWalkEverything(context->main, context->companion);
      DDD_CloseModelContext(context);
    }
  }

  void SetUp() override {
    DddTest::SetUp();
    CreateDirectoryW(TEXT("C:\\damaged"), nullptr);
    main = ReadLinuxFile(FixtureFile("L5632/ROUNDTRP.DDD"));
    companion = ReadLinuxFile(FixtureFile("L5632/ROUNDTRP.DAT"));
    ASSERT_GT(main.size(), 1000u);
    handles = pt::LiveHandleCount();
  }

  Bytes main, companion;
  std::size_t handles = 0;
};

TEST_F(DddRobustness, TheIntactFixtureReadsEveryRecord) {
  OpenContext db(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(db.context, nullptr);
  // 28 records, every one read light and full.
  EXPECT_EQ(DddWalkEverything(db.main(), db.companion()), 56u);
}

TEST_F(DddRobustness, EveryTruncationOfEitherFile) {
  for (std::size_t size = 0; size < main.size(); ++size) {
    OpenAndWalk(Bytes(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(size)), companion);
    ASSERT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "main cut at " << size;
  }
  for (std::size_t size = 0; size < companion.size(); ++size) {
    OpenAndWalk(main, Bytes(companion.begin(), companion.begin() + static_cast<std::ptrdiff_t>(size)));
    ASSERT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "companion cut at " << size;
  }
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
}

TEST_F(DddRobustness, SeededBitFlips) {
  std::mt19937 random(20240915);
  for (int round = 0; round < 2000; ++round) {
    Bytes damagedMain = main;
    Bytes damagedCompanion = companion;
    Bytes& target = round % 4 == 3 ? damagedCompanion : damagedMain;
    const int flips = 1 + static_cast<int>(random() % 3);
    for (int i = 0; i < flips; ++i) {
      const std::size_t at = random() % target.size();
      target[at] = static_cast<BYTE>(target[at] ^ (1u << (random() % 8)));
    }
    OpenAndWalk(damagedMain, damagedCompanion);
    ASSERT_EQ(pt::LiveHeapBlockCount(), blocksAtStart) << "round " << round;
  }
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
}

}  // namespace
