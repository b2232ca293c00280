// Bad input: every truncation of a database and thousands of bit flips each
// get a status, with no crash, no leak and no handle left open.
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ddd_internal.h"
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

// Every record lookup of a pair through the section index built at open,
// against the same lookup walking the sections (a copy of the main file
// without its index): the same status, file, record position and main-file
// position, intact or damaged.
void ExpectIndexAnswersAsTheWalk(ModelDatabase* pMain, ModelDatabase* pCompanion, const std::string& what) {
  if (pMain->recordIndex == nullptr) return;  // nothing to compare: the walk is all there is
  std::vector<WORD> types(std::begin(DDD_SECTION_ORDER), std::end(DDD_SECTION_ORDER));
  for (WORD other : {0, 1, 2, 24, 99}) types.push_back(other);
  for (WORD type : types) {
    for (BOOL byId : {TRUE, FALSE}) {
      for (DWORD key = 0; key <= 70; ++key) {
        const WORD k = key == 70 ? WORD{0xFFFF} : static_cast<WORD>(key);
        ModelDatabase walkedMain = *pMain;
        walkedMain.recordIndex = nullptr;
        ModelDatabase walkedCompanion = *pCompanion;
        ModelDatabase* indexedDb = nullptr;
        ModelDatabase* walkedDb = nullptr;
        BYTE indexedFile = 0xEE, walkedFile = 0xEE;
        const WORD indexed = DddLocateRecord(DddFiles{pMain, pCompanion}, type, byId, k, &indexedDb, &indexedFile);
        const WORD walked =
            DddLocateRecord(DddFiles{&walkedMain, &walkedCompanion}, type, byId, k, &walkedDb, &walkedFile);
        const std::string where = what + " type " + std::to_string(type) + (byId ? " id " : " position ") +
                                  std::to_string(k);
        ASSERT_EQ(indexed, walked) << where;
        if (indexed == DDD_ERROR) continue;  // where a failed walk stopped is no answer
        ASSERT_EQ(pMain->position, walkedMain.position) << where;
        if (indexed != DDD_OK) continue;
        ASSERT_EQ(indexedFile, walkedFile) << where;
        ASSERT_EQ(indexedDb == pMain, walkedDb == &walkedMain) << where;
        ASSERT_EQ(indexedDb->position, walkedDb->position) << where;
      }
    }
  }
}

TEST_F(DddRobustness, IndexedLookupsAnswerAsTheWalkIntactCutAndFlipped) {
  auto check = [&](const Bytes& damagedMain, const std::string& what) {
    WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DDD"), damagedMain);
    WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DAT"), companion);
    ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\damaged\\ROUNDTRP.DDD"));
    if (context == nullptr) return;
    EXPECT_NE(context->main->recordIndex, nullptr) << what;
    ExpectIndexAnswersAsTheWalk(context->main, context->companion, what);
    DDD_CloseModelContext(context);
  };
  check(main, "intact");
  for (std::size_t size = 0; size < main.size(); size += 9)
    check(Bytes(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(size)), "cut at " + std::to_string(size));
  std::mt19937 random(20261215);
  for (int round = 0; round < 200; ++round) {
    Bytes damaged = main;
    const std::size_t at = random() % damaged.size();
    damaged[at] = static_cast<BYTE>(damaged[at] ^ (1u << (random() % 8)));
    check(damaged, "flip at " + std::to_string(at));
  }
  OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
  ASSERT_NE(db.context, nullptr);
  ExpectIndexAnswersAsTheWalk(db.main(), db.companion(), "default database");
}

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
