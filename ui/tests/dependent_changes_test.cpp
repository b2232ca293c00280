// The changes a setting drags along: the watermark that must go, and the job
// header that a watermark of its own turns off.
#include "page_conflict_env.h"
#include "stores/stamp_store.h"

namespace {

using page_conflict_env::PageConflictEnv;
using page_conflict_env::W;
using page_conflict_env::WText;
namespace pt = platform::testing;

// Each test stores some settings, offers one changed setting through Propose or ProposeNumber,
// then checks the returned code and what was built into the shared proposal member. The offered
// change is never stored, so successive calls in a test all start from the same settings until Set
// or SetText alters them.
class DependentChanges : public PageConflictEnv {
 protected:
  DependentChangeProposal proposal{};

  void TearDown() override {
    CNF_FreeDependentProposal(&proposal);
    PageConflictEnv::TearDown();
  }

  // Frees the previous proposal first, so pointers read from it must not be kept across calls.
  // pValue is the address of the value: for text that means the address of an LPCWSTR, not the
  // string itself.
  WORD Propose(WORD wSetting, WORD wType, LPCVOID pValue) {
    CNF_FreeDependentProposal(&proposal);
    const ChangedSetting changed{wSetting, wType, pValue};
    return CNF_BuildDependentItemMessage(hPrinter, &context, &changed, &proposal);
  }
  WORD ProposeNumber(WORD wSetting, DWORD dwValue) { return Propose(wSetting, DMA_TYPE_WORD, &dwValue); }

  bool Empty() const {
    return proposal.pszCurrent == nullptr && proposal.pszNew == nullptr && proposal.wChangeCount == 0 &&
           proposal.pChanges == nullptr;
  }

  // Dropping the watermark means three text changes in this order, each holding an empty string
  // rather than a null pointer. The ASSERTs here leave only this helper, and the calling test runs
  // on.
  void ExpectWatermarkGoes() {
    ASSERT_NE(proposal.pszCurrent, nullptr);
    EXPECT_EQ(WText(proposal.pszCurrent), WText(W(u"Watermark: Secret")));
    EXPECT_EQ(WText(proposal.pszNew), WText(W(u"Watermark: (no watermark)")));
    ASSERT_EQ(proposal.wChangeCount, 3);
    const WORD ids[] = {SETID_WATERMARK_NAME, 299, 1857};
    for (WORD n = 0; n < 3; ++n) {
      EXPECT_EQ(proposal.pChanges[n].wSettingId, ids[n]);
      EXPECT_EQ(proposal.pChanges[n].wValueType, DMA_TYPE_TEXT);
      ASSERT_NE(proposal.pChanges[n].value.pszValue, nullptr);
      EXPECT_EQ(proposal.pChanges[n].value.pszValue[0], 0);
    }
  }

  // The limits 33 and 65 count the terminating null, so at most 32 and 64 characters are copied.
  // word310 is what the header test varies: 1 brings the proposal, 0 does not.
  void StoreStamp(const char16_t* name, WORD word310) {
    StampRecord record{};
    lstrcpynW(record.szName, W(name), 33);
    lstrcpynW(record.szText, W(u"Text"), 65);
    record.wSetting308 = 1000;
    record.wSetting310 = word310;
    ASSERT_EQ(USTORE_WriteStamp(hPrinter, &record, model), USTORE_STAMP_OK);
  }
};

TEST_F(DependentChanges, AWatermarkGoesWithPapersTilesAndTheJobHeader) {
  SetText(SETID_WATERMARK_NAME, u"Secret");
  EXPECT_EQ(ProposeNumber(SETID_PAPER_SIZE, 308), CNF_GO_ON);
  ExpectWatermarkGoes();
  EXPECT_EQ(ProposeNumber(SETID_PAPER_SIZE, 9), CNF_GO_ON);
  EXPECT_TRUE(Empty()) << "a paper with room for a watermark";
  EXPECT_EQ(ProposeNumber(296, 0x0203), CNF_GO_ON);
  ExpectWatermarkGoes();
  EXPECT_EQ(ProposeNumber(321, 1), CNF_GO_ON);
  ExpectWatermarkGoes();
  EXPECT_EQ(ProposeNumber(321, 0), CNF_GO_ON);
  EXPECT_TRUE(Empty());

  // The watermark name is still set here, yet 1333 proposes nothing until 1857 holds a file.
  EXPECT_EQ(ProposeNumber(1333, 1), CNF_GO_ON);
  EXPECT_TRUE(Empty()) << "no watermark file";
  SetText(1857, u"C:\\Marks\\secret.bmp");
  EXPECT_EQ(ProposeNumber(1333, 1), CNF_GO_ON);
  ExpectWatermarkGoes();
  EXPECT_EQ(ProposeNumber(1333, 0), CNF_GO_ON);
  EXPECT_TRUE(Empty());

  // 1857 keeps its file, so the empty name alone leaves the paper change without a proposal.
  SetText(SETID_WATERMARK_NAME, u"");
  EXPECT_EQ(ProposeNumber(SETID_PAPER_SIZE, 307), CNF_GO_ON);
  EXPECT_TRUE(Empty()) << "no watermark to drop";
  EXPECT_EQ(ProposeNumber(263, 100), CNF_FAILED) << "a setting without proposals";
  EXPECT_TRUE(Empty());
}

TEST_F(DependentChanges, AWatermarkWithItsOwnHeaderTurnsTheJobHeaderOff) {
  StoreStamp(u"Own header", 1);
  StoreStamp(u"Plain", 0);
  Set(1333, 1);
  LPCWSTR name = W(u"Own header");
  EXPECT_EQ(Propose(SETID_WATERMARK_LIST_NAME, DMA_TYPE_TEXT, &name), CNF_GO_ON);
  ASSERT_NE(proposal.pszCurrent, nullptr);
  EXPECT_EQ(WText(proposal.pszCurrent), WText(W(u"Job header: On")));
  EXPECT_EQ(WText(proposal.pszNew), WText(W(u"Job header: Off")));
  ASSERT_EQ(proposal.wChangeCount, 1);
  EXPECT_EQ(proposal.pChanges[0].wSettingId, 1333);
  EXPECT_EQ(proposal.pChanges[0].wValueType, DMA_TYPE_FLAG);
  EXPECT_EQ(proposal.pChanges[0].wValueSize, 4);
  EXPECT_EQ(proposal.pChanges[0].value.dwValue, 0u);

  name = W(u"Plain");
  EXPECT_EQ(Propose(SETID_WATERMARK_LIST_NAME, DMA_TYPE_TEXT, &name), CNF_GO_ON);
  EXPECT_TRUE(Empty());
  Set(1333, 0);
  name = W(u"Own header");
  EXPECT_EQ(Propose(SETID_WATERMARK_LIST_NAME, DMA_TYPE_TEXT, &name), CNF_GO_ON);
  EXPECT_TRUE(Empty()) << "the header is off already";
  Set(1333, 1);
  // The header is on again, so only the unknown name differs from the first case.
  name = W(u"Nobody");
  EXPECT_EQ(Propose(SETID_WATERMARK_LIST_NAME, DMA_TYPE_TEXT, &name), CNF_FAILED) << "no such watermark";
}

TEST_F(DependentChanges, ShortMemoryReleasesEverything) {
  SetText(SETID_WATERMARK_NAME, u"Secret");
  bool outOfMemory = false;
  // Fails a later allocation on each pass; once n exceeds the number the call makes, it succeeds
  // and the full proposal is checked instead.
  for (unsigned n = 1; n <= 12; ++n) {
    const std::size_t before = pt::LiveHeapBlockCount();
    pt::FailNthCall("GlobalAlloc", n);
    const WORD answer = ProposeNumber(SETID_PAPER_SIZE, 308);
    // A planned failure that was not reached would otherwise hit a later allocation.
    pt::ClearFailures();
    if (answer == CNF_GO_ON) {
      ExpectWatermarkGoes();
      // Freed before the next pass counts live blocks; otherwise Propose would release them after
      // the count and the comparison would be off.
      CNF_FreeDependentProposal(&proposal);
      continue;
    }
    EXPECT_TRUE(answer == CNF_OUT_OF_MEMORY || answer == CNF_FAILED) << n;
    outOfMemory = outOfMemory || answer == CNF_OUT_OF_MEMORY;
    EXPECT_TRUE(Empty()) << n;
    EXPECT_EQ(pt::LiveHeapBlockCount(), before) << "allocation " << n;
  }
  // Keeps the loop from passing when no failure was ever reported as short memory.
  EXPECT_TRUE(outOfMemory);
}

}  // namespace
