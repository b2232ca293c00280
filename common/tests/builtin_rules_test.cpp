// The built-in rules of the fixed settings, through the check: watermarks
// against paper sizes and booklets, the stamp store, the platform level and
// the enforced job type.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "constraint_env.h"
#include "stores/stamp_store.h"
#include "utilities.h"

namespace {

using constraint_env::ConstraintEnv;
using constraint_env::Entries;
using constraint_env::HeldResult;
using constraint_env::TakeList;
using constraint_env::W;
using V = std::vector<WORD>;
namespace pt = platform::testing;

// Runs the built-in rules through CNF_CheckSetting and compares the call's answer, the conflict
// code and the list of settings involved. Tests first arrange stored settings, watermarks, a
// configuration file or the Windows version, then check a stored or a proposed value. Run seeds
// the code with 99, so 0 means the check set a result and 99 means nothing touched it. The Windows
// version and the process caches outlive a test, so TearDown restores both.
class BuiltinRules : public ConstraintEnv {
 protected:
  void TearDown() override {
    // The version is restored before the caches are reset, so nothing remembered under a simulated
    // version reaches the next test.
    pt::SetWindowsVersion(pt::WindowsVersion::Win10);
    UTIL_ResetProcessCaches();
    ConstraintEnv::TearDown();
  }

  // Stores a watermark of one's own; the word at offset 310 as given.
  void StoreStamp(const std::u16string& name, WORD word310 = 0) {
    // The limits 33 and 65 include the terminator, leaving 32 and 64 characters. A failed ASSERT
    // here leaves this helper, not the calling test.
    StampRecord record{};
    lstrcpynW(record.szName, W(name.c_str()), 33);
    lstrcpynW(record.szText, W(u"Text"), 65);
    record.wSetting308 = 1000;
    record.wSetting310 = word310;
    ASSERT_EQ(USTORE_WriteStamp(hPrinter, &record, model), USTORE_STAMP_OK);
  }

  // Stores own watermarks until the store holds this many.
  void FillStampStore(DWORD total) {
    // Counting starts from what the store already holds, built-in watermarks included. The index
    // also makes the name, so a second call continues with new letters: going from 31 to 32 adds
    // one watermark, for n = 31.
    DWORD count = 0;
    ASSERT_EQ(USTORE_CountStamps(hPrinter, &count, model), USTORE_STAMP_OK);
    for (DWORD n = count; n < total; ++n) StoreStamp(u"Own " + std::u16string(1, static_cast<char16_t>(u'A' + n)));
  }

  struct Outcome {
    WORD answer;
    WORD code;
    V out;
  };

  Outcome Run(WORD wId, WORD wType, LPCVOID pValue) {
    HeldResult result;
    result->wConflictCode = 99;  // shows whether a rule touched the result
    WORD* out = nullptr;
    const WORD answer = CNF_CheckSetting(CNF_MODE_PLAIN, hPrinter, model, settings.data(), printer.data(), nullptr,
                                         wId, wType, pValue, result.p, &out, 0);
    return {answer, result->wConflictCode, TakeList(out)};
  }
  // Type 0 with a null value asks about the setting as stored.
  Outcome Stored(WORD wId) { return Run(wId, 0, nullptr); }
  // The parameter's address is good for the duration of the check. Narrower types read the low
  // bytes: 308 is 0x0134, stored as 34 01 00 00, so a 16-bit read still gives 308.
  Outcome Proposed(WORD wId, WORD wType, DWORD dwValue) { return Run(wId, wType, &dwValue); }
};

// Code 99 survives only when no rule applied and the database has none.
constexpr WORD kUntouched = 99;

TEST_F(BuiltinRules, WatermarksAgainstPaperSizesAndBooklets) {
  SetText(297, u"Confidential");
  struct Case {
    const char* what;
    WORD id;
    DWORD value;
    WORD code;
    V out;
  } cases[] = {
      {"an envelope size under a watermark", 8, 308, 3, {297, 8, 0}},
      {"the last envelope size", 8, 310, 3, {297, 8, 0}},
      {"a plain paper size", 8, 9, 0, {}},
      {"a booklet under a watermark", 321, 1, 3, {297, 321, 0}},
      {"no booklet", 321, 0, 0, {}},
  };
  for (const Case& c : cases) {
    // Setting 8 is passed as a signed 16-bit value and 321 as a word; the type must suit the
    // setting, or the call itself may fail.
    const Outcome o = Proposed(c.id, c.id == 8 ? DMA_TYPE_SHORT : DMA_TYPE_WORD, c.value);
    EXPECT_EQ(o.answer, 0) << c.what;
    EXPECT_EQ(o.code, c.code) << c.what;
    EXPECT_EQ(o.out, c.out) << c.what;
  }
  SetText(297, u"");
  EXPECT_EQ(Proposed(8, DMA_TYPE_SHORT, 308).code, 0) << "no watermark named";
  EXPECT_EQ(Proposed(321, DMA_TYPE_WORD, 1).code, 0) << "no watermark named";
  EXPECT_EQ(Stored(8).code, 0) << "nothing proposed";
}

TEST_F(BuiltinRules, ANewWatermarkNameAgainstStampsOnAllPages) {
  StoreStamp(u"Every page", 1);
  StoreStamp(u"First page", 0);
  Set(1333, 1);
  LPCWSTR every = W(u"Every page");
  LPCWSTR first = W(u"First page");
  LPCWSTR unknown = W(u"Nowhere");
  // A text value is passed as the address of the string pointer, not as the pointer itself.
  Outcome o = Run(298, DMA_TYPE_TEXT, &every);
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.out, (V{1333, 298, 0}));
  // With 1333 on, a watermark stored with word 310 at 0 raises no conflict, and neither does a
  // name the store lacks.
  EXPECT_EQ(Run(298, DMA_TYPE_TEXT, &first).code, 0);
  EXPECT_EQ(Run(298, DMA_TYPE_TEXT, &unknown).code, 0);
  Set(1333, 0);
  EXPECT_EQ(Run(298, DMA_TYPE_TEXT, &every).code, 0);
}

TEST_F(BuiltinRules, WatermarkEditingNeedsANamedWatermarkAndNoBooklet) {
  for (WORD id : {1286, 0x9002}) {
    SetText(297, u"Confidential");
    Set(321, 0);
    HeldResult result;
    ASSERT_EQ(Check(CNF_MODE_PLAIN, id, result.p), 0);
    EXPECT_EQ(result->wConflictCode, 0) << id;
    EXPECT_EQ(Entries(result->pwRefresh, result->wRefreshCount), (V{296, 297})) << id;

    Set(321, 1);
    WORD* out = nullptr;
    // The result object still holds the first check's code 0, so the 1 expected next must come
    // from this call.
    ASSERT_EQ(Check(CNF_MODE_PLAIN, id, result.p, &out), 0);
    EXPECT_EQ(result->wConflictCode, 1) << id;
    EXPECT_EQ(TakeList(out), (V{296, 297, id, 0})) << id;

    Set(321, 0);
    SetText(297, u"");
    EXPECT_EQ(Stored(id).code, 1) << id << " without a name";
    EXPECT_EQ(Proposed(id, DMA_TYPE_WORD, 1).code, 0) << id << " proposed";
  }
}

// Setting 1284 gives 6 whether stored or proposed. Setting 5138 gives 0 rather than the seeded 99,
// so the check does write its result.
TEST_F(BuiltinRules, FixedAnswersOfTheWatermarkListAndTheQuietSetting) {
  EXPECT_EQ(Stored(1284).code, 6);
  EXPECT_EQ(Proposed(1284, DMA_TYPE_FLAG, 1).code, 6);
  EXPECT_EQ(Stored(5138).code, 0);
  EXPECT_EQ(Proposed(5138, DMA_TYPE_BYTE, 1).code, 0);
}

TEST_F(BuiltinRules, AddingAWatermarkToAFullStore) {
  SetText(297, u"Confidential");
  FillStampStore(31);
  Outcome o = Stored(0x9001);
  EXPECT_EQ(o.code, 0);
  // One more watermark crosses the limit: 31 stored still allows adding, 32 gives code 8.
  FillStampStore(32);
  o = Stored(0x9001);
  EXPECT_EQ(o.code, 8);
  EXPECT_EQ(o.out, (V{297, 0x9001, 0}));
  // The store is still full, yet the booklet's code 1 replaces 8 and the list names 296 instead of
  // 297.
  Set(321, 1);
  o = Stored(0x9001);
  EXPECT_EQ(o.code, 1);
  EXPECT_EQ(o.out, (V{296, 0x9001, 0}));
}

TEST_F(BuiltinRules, DeletingABuiltInOrUnknownWatermarkIsRefused) {
  StoreStamp(u"Mine");
  struct Case {
    const char16_t* name;
    WORD booklet;
    WORD code;
  } cases[] = {
      {u"Mine", 0, 0},
      {u"DRAFT", 0, 1},  // one of the built-in watermarks
      {u"Gone", 0, 1},
      {u"", 0, 1},
      {u"Mine", 1, 1},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SetText(297, c.name);
    Set(321, c.booklet);
    const Outcome o = Stored(0x9003);
    EXPECT_EQ(o.code, c.code) << "case " << i;
    // A refusal lists 296 and 297 before the checked setting; a permitted deletion returns an
    // empty list.
    EXPECT_EQ(o.out, c.code == 1 ? (V{296, 297, 0x9003, 0}) : V{}) << "case " << i;
  }
  // The last case left "Mine" with a booklet, which is refused as a stored check; the same state
  // with a proposed value gives 0.
  EXPECT_EQ(Proposed(0x9003, DMA_TYPE_WORD, 1).code, 0);
}

TEST_F(BuiltinRules, StampsOnAllPagesAndTheEnforcedJobType) {
  SetText(1857, u"Stamp text");
  Outcome o = Proposed(1333, DMA_TYPE_FLAG, 1);
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(o.out, (V{298, 1333, 0}));
  EXPECT_EQ(Proposed(1333, DMA_TYPE_FLAG, 0).code, kUntouched) << "no built-in rule: the database alone decides";
  // Clearing the text switches off the stamp rule, so the checks below show the enforced job type
  // alone.
  SetText(1857, u"");
  EXPECT_EQ(Proposed(1333, DMA_TYPE_FLAG, 1).code, kUntouched);

  EXPECT_EQ(Stored(1333).code, kUntouched) << "no configuration file";
  driver_env::WriteText(driver_env::DriverFile(u"CNFTEST.cfg"), "[default]\r\nJobType.enforced=2\r\n");
  // The database is opened again after the file is written, so that its overrides are loaded.
  UseDatabase(u"F:\\CNFTEST.DDD");
  ASSERT_NE(model->overrides, nullptr);
  o = Stored(1333);
  EXPECT_EQ(o.code, 15);
  EXPECT_EQ(o.out, (V{334, 1333, 0}));
  // An enforced value of 0 counts as no enforcement, so the code stays 99 where 2 gave 15.
  driver_env::WriteText(driver_env::DriverFile(u"CNFTEST.cfg"), "[default]\r\nJobType.enforced=0\r\n");
  UseDatabase(u"F:\\CNFTEST.DDD");
  EXPECT_EQ(Stored(1333).code, kUntouched) << "enforced to 0";
}

TEST_F(BuiltinRules, ThePlatformOptionNeedsAPlatformLevel) {
  struct Case {
    pt::WindowsVersion version;
    DWORD value;
    WORD code;
  } cases[] = {
      {pt::WindowsVersion::NT4, 3, 1},
      {pt::WindowsVersion::Win2000, 3, 0},
      {pt::WindowsVersion::NT4, 2, 0},
  };
  for (const Case& c : cases) {
    pt::SetWindowsVersion(c.version);
    // The caches must be dropped after each version change, or a level remembered from the
    // previous case could decide this one.
    UTIL_ResetProcessCaches();
    const Outcome o = Proposed(293, DMA_TYPE_WORD, c.value);
    EXPECT_EQ(o.answer, 0);
    EXPECT_EQ(o.code, c.code) << c.value;
  }
  EXPECT_EQ(Stored(293).code, 0);
  // The mismatch shows in the call's own answer, 1, and not in the conflict code.
  EXPECT_EQ(Proposed(293, DMA_TYPE_SHORT, 3).answer, 1) << "a value of another type";
}

}  // namespace
