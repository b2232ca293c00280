// Bad input: every truncation of a database and thousands of bit flips each
// get a status, with no crash, no leak and no handle left open.
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ddd_internal.h"
#include "ddd_test_support.h"
#include "ddd_walk.h"
#include "model_queries.h"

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

  // Opens the pair with the main file intact, cut every 9 bytes and with 200
  // seeded bit flips, and runs a check on each context that opens.
  template <class Check>
  void ForIntactCutAndFlipped(Check check) {
    auto openAndCheck = [&](const Bytes& damagedMain, const std::string& what) {
      WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DDD"), damagedMain);
      WriteWindowsFile(TEXT("C:\\damaged\\ROUNDTRP.DAT"), companion);
      ModelContext* context = DDD_OpenModelContextFromPath(TEXT("C:\\damaged\\ROUNDTRP.DDD"));
      if (context == nullptr) return;
      check(context, what);
      DDD_CloseModelContext(context);
    };
    openAndCheck(main, "intact");
    for (std::size_t size = 0; size < main.size(); size += 9)
      openAndCheck(Bytes(main.begin(), main.begin() + static_cast<std::ptrdiff_t>(size)),
                   "cut at " + std::to_string(size));
    std::mt19937 random(20261215);
    for (int round = 0; round < 200; ++round) {
      Bytes damaged = main;
      const std::size_t at = random() % damaged.size();
      damaged[at] = static_cast<BYTE>(damaged[at] ^ (1u << (random() % 8)));
      openAndCheck(damaged, "flip at " + std::to_string(at));
    }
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
  ForIntactCutAndFlipped([](ModelContext* context, const std::string& what) {
    EXPECT_NE(context->main->recordIndex, nullptr) << what;
    ExpectIndexAnswersAsTheWalk(context->main, context->companion, what);
  });
  OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
  ASSERT_NE(db.context, nullptr);
  ExpectIndexAnswersAsTheWalk(db.main(), db.companion(), "default database");
}

// What a choice lookup answered, in terms that do not depend on which copy of
// the files it ran on.
struct ChoiceAnswer {
  WORD status = 0;
  WORD type = 0;
  bool inCompanion = false;
  DWORD mainPosition = 0;
  DWORD companionPosition = 0;
  std::vector<WORD> fields;  // identifiers, source, references, lists
  WText name;
  Bytes value;  // type, length, flags and bytes of the typed value

  bool operator==(const ChoiceAnswer&) const = default;
};

ChoiceAnswer FindChoice(BOOL fFull, ModelDatabase* pMain, ModelDatabase* pCompanion, WORD wSetting,
                        const Bytes& probe) {
  ChoiceAnswer answer;
  ModelRecord* record = nullptr;
  answer.status = DDD_FindItemRecord(fFull, pMain, pCompanion, wSetting, probe.data(), &answer.type, &record);
  // Where a failed read stopped is no answer (as for the section walk).
  if (answer.status != DDD_ERROR) {
    answer.mainPosition = pMain->position;
    answer.companionPosition = pCompanion->position;
  }
  if (record == nullptr) return answer;
  if (answer.type == 0) {  // identifiers 1 and 259: the model name
    answer.name = reinterpret_cast<LPCWSTR>(record);
    DDD_FreeMemory(record);
    return answer;
  }
  const auto* option = reinterpret_cast<const DddOptionRecord*>(record);
  answer.inCompanion = record->pDatabase == pCompanion;
  answer.fields = {record->wId,      record->wType,         record->wSource,     option->wValue,
                   option->wRefType, option->wRefId,        option->wPicture,    option->forward.wKind,
                   option->forward.wCount, option->reverse.wKind, option->reverse.wCount};
  for (const DddList* list : {&option->forward, &option->reverse}) {
    for (WORD i = 0; i < list->wCount; ++i) answer.fields.push_back(list->pCells[i].wFirst);
  }
  if (option->pszName != nullptr) answer.name = option->pszName;
  const DddTypedValue& value = option->value;
  answer.value = {static_cast<BYTE>(value.wType), static_cast<BYTE>(value.wLength), value.fInline,
                  static_cast<BYTE>(value.fOwned)};
  const BYTE* bytes = static_cast<const BYTE*>(DDD_TypedValueData(&value));
  if (bytes != nullptr) answer.value.insert(answer.value.end(), bytes, bytes + value.wLength);
  DDD_ReleaseRecord(record);
  return answer;
}

// Every choice of every feature looked for by its value (and by values no
// choice holds), light and full: through the records the index keeps, on
// first use and again, against the same lookup on copies of the files without
// an index.
struct ChoiceProbe {
  WORD setting;
  Bytes bytes;
};

// Each feature's choices' values (read without the index), a value no choice
// holds, and a feature that does not exist.
std::vector<ChoiceProbe> ChoiceProbes(ModelDatabase* pMain, ModelDatabase* pCompanion) {
  ModelDatabase plainMain = *pMain;
  plainMain.recordIndex = nullptr;
  std::vector<ChoiceProbe> probes;
  for (WORD type : {WORD{DDD_REC_PRINTER_FEATURE}, WORD{DDD_REC_DOCUMENT_FEATURE}}) {
    for (WORD position = 1; position <= 40; ++position) {
      Record feature;
      if (DDD_ReadRecordByIndex(TRUE, &plainMain, pCompanion, type, position, &feature.p) != DDD_OK) continue;
      const WORD setting = feature.p->wId;
      probes.push_back({setting, Bytes(8, 0xEE)});
      for (WORD choice = 1; choice <= 12; ++choice) {
        WORD optionType = 0;
        Record option;
        if (DDD_ReadItemRecordByIndex(FALSE, &plainMain, pCompanion, setting, choice, &optionType, &option.p) !=
            DDD_OK)
          continue;
        const DddTypedValue& value = reinterpret_cast<const DddOptionRecord*>(option.p)->value;
        const BYTE* bytes = static_cast<const BYTE*>(DDD_TypedValueData(&value));
        Bytes probe(8, 0);  // numbers are read as up to four bytes whatever the option's length
        if (bytes != nullptr) probe.assign(bytes, bytes + value.wLength);
        probe.resize(probe.size() + 8, 0);
        probes.push_back({setting, probe});
      }
    }
  }
  probes.push_back({4999, Bytes(8, 0)});
  return probes;
}

void ExpectKeptChoicesAnswerAsReads(ModelDatabase* pMain, ModelDatabase* pCompanion,
                                    const std::vector<ChoiceProbe>& probes, const std::string& what) {
  if (pMain->recordIndex == nullptr) return;
  for (const ChoiceProbe& probe : probes) {
    for (BOOL full : {FALSE, TRUE}) {
      for (int round = 0; round < 2; ++round) {
        ModelDatabase readMain = *pMain;
        readMain.recordIndex = nullptr;
        ModelDatabase readCompanion = *pCompanion;
        const ChoiceAnswer read = FindChoice(full, &readMain, &readCompanion, probe.setting, probe.bytes);
        const ChoiceAnswer kept = FindChoice(full, pMain, pCompanion, probe.setting, probe.bytes);
        ASSERT_EQ(kept, read) << what << " setting " << probe.setting << (full ? " full" : " light")
                              << (round == 0 ? " first" : " again");
      }
    }
  }
}

TEST_F(DddRobustness, KeptChoicesAnswerAsReadsIntactCutAndFlipped) {
  auto check = [](ModelDatabase* pMain, ModelDatabase* pCompanion, const std::string& what) {
    ExpectKeptChoicesAnswerAsReads(pMain, pCompanion, ChoiceProbes(pMain, pCompanion), what);
  };
  ForIntactCutAndFlipped(
      [&](ModelContext* context, const std::string& what) { check(context->main, context->companion, what); });
  OpenContext db(TEXT("L:\\ZQM5530P.DDD"));
  ASSERT_NE(db.context, nullptr);
  check(db.main(), db.companion(), "default database");
  // With the companion closed, nothing kept from it answers any more.
  OpenContext pair(TEXT("F:\\L5632\\ROUNDTRP.DDD"));
  ASSERT_NE(pair.context, nullptr);
  const std::vector<ChoiceProbe> probes = ChoiceProbes(pair.main(), pair.companion());
  ExpectKeptChoicesAnswerAsReads(pair.main(), pair.companion(), probes, "fixture");
  EXPECT_EQ(DDD_CloseDatabase(pair.companion()), DDD_OK);
  ExpectKeptChoicesAnswerAsReads(pair.main(), pair.companion(), probes, "companion closed");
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
