// DrvResetPDEV: a document under way moves to the new record; inside a begun
// job the page keeps the job's settings, before it the extension block (and
// a fax device's settings) come over; every block the job owns is released
// once, by the record that holds it at the end.
#include <gtest/gtest.h>

#include <cstring>

#include "entry/driver_entry.h"
#include "kestgr_world.h"
#include "pclxl/xl_page_transform.h"

namespace kestgr_test {
namespace {

class ResetTest : public KestgrWorld {
 protected:
  Enabled oldRecord;
  Enabled newRecord;
  // Heap blocks in use before either record was enabled.
  std::size_t heapBaseline = 0;

  void TearDown() override {
    DisableDirect(newRecord);
    DisableDirect(oldRecord);
    KestgrWorld::TearDown();
  }

  DeviceRecord* Old() { return reinterpret_cast<DeviceRecord*>(oldRecord.pdev); }
  DeviceRecord* New() { return reinterpret_cast<DeviceRecord*>(newRecord.pdev); }

  // Two records: the old one with its page settings, the new one asking for
  // Letter landscape, two copies, another source, duplex and colour.
  void EnableBoth(std::vector<std::pair<WORD, DWORD>> oldSettings = {}) {
    LoadDriver();
    std::vector<BYTE> oldBlock = Block(Page(oldSettings));
    Enabled warm = EnableDirect(oldBlock);
    ASSERT_NE(warm.pdev, nullptr);
    DisableDirect(warm);
    heapBaseline = pt::LiveHeapBlockCount();
    std::vector<BYTE> newBlock =
        Block(Page({{kSetOrientation, 2}, {kSetPaperSize, 1}, {13, 4}, {16, 2}, {kSetCopies, 3}, {kSetColor, 1}}));
    oldRecord = EnableDirect(oldBlock);
    newRecord = EnableDirect(newBlock);
    ASSERT_NE(oldRecord.pdev, nullptr);
    ASSERT_NE(newRecord.pdev, nullptr);
  }

  // A running document on the old record: started, with a page-transform
  // context and job blocks in global memory.
  void StartDocument(DWORD jobFlags) {
    DeviceRecord* old = Old();
    // Started, failed, a job to finish and a bit the reset does not carry.
    old->documentFlags |= PDEV_DOC_STARTED | PDEV_DOC_FAILED | PDEV_DOC_JOB_TO_FINISH | 0x1000;
    old->jobState.jobFlags = jobFlags;
    old->pageTransform = XL_CreatePageTransform(old, 1);
    ASSERT_NE(old->pageTransform, nullptr);
    for (LPVOID* block : {&old->annotation, &old->jobHeaders, &old->featureBlock, &old->paperBlock,
                          &old->faxData, &old->jobBlock, &old->ownerTable}) {
      *block = GlobalAlloc(GPTR, 64);
    }
    old->featureBlockLength = 64;
    old->paperBlockLength = 64;
    old->jobSettings.copies = 7;
    old->jobId = 42;
  }

  BOOL Reset() { return Fn<PFN_DrvResetPDEV>("DrvResetPDEV")(oldRecord.pdev, newRecord.pdev); }
};

TEST_F(ResetTest, BegunJobKeepsItsSettingsButTakesThePage) {
  EnableBoth({{1350, 1}, {262, 0}});
  StartDocument(RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN);
  const PaperRecord oldOutput = Old()->outputPaper;
  ASSERT_TRUE(Reset());
  // Page settings from the new device mode, the rest from the job.
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetOrientation), 2u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetPaperSize), 1u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, 13), 4u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, 16), 2u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetCopies), 1u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetColor), 2u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, 1350), 1u);
  // The job prints on the old output paper.
  EXPECT_EQ(WText(New()->outputPaper.name), WText(oldOutput.name));
  EXPECT_EQ(New()->outputPaper.modelPaper, oldOutput.modelPaper);
  EXPECT_EQ(New()->documentFlags, PDEV_DOC_CONTINUED | PDEV_DOC_STARTED | PDEV_DOC_JOB_TO_FINISH);
  EXPECT_EQ(New()->jobState.jobFlags & RJOB_FLAG_LAYOUT_STALE, RJOB_FLAG_LAYOUT_STALE);
  EXPECT_EQ(New()->jobSettings.copies, 7);
  EXPECT_EQ(New()->jobId, 42u);
  EXPECT_NE(New()->pageTransform, nullptr);
  EXPECT_EQ(Old()->pageTransform, nullptr);
  EXPECT_NE(New()->jobHeaders, nullptr);
  EXPECT_EQ(Old()->jobHeaders, nullptr);
  EXPECT_EQ(Old()->annotation, nullptr);
  EXPECT_NE(Old()->ownerTable, nullptr);  // not the job's to carry
  // Each moved block is released once, by the record that holds it.
  DisableDirect(oldRecord);
  DisableDirect(newRecord);
  EXPECT_TRUE(pt::TakeHeapMisuse().empty());
  EXPECT_EQ(pt::LiveHeapBlockCount(), heapBaseline);
}

TEST_F(ResetTest, DuplexFollowsTheNewDeviceModeOnlyWhenTheJobAllowsIt) {
  EnableBoth({{1350, 0}, {262, 267}});
  StartDocument(RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN);
  const PaperRecord newOutput = New()->outputPaper;
  ASSERT_TRUE(Reset());
  EXPECT_EQ(RecordSetting(newRecord.pdev, 16), RecordSetting(oldRecord.pdev, 16));
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetPaperSize), 1u);
  // Output size 267 follows the document: the new record keeps its own paper.
  EXPECT_EQ(New()->outputPaper.modelPaper, newOutput.modelPaper);
}

TEST_F(ResetTest, DocumentNotBegunTakesTheExtensionBlock) {
  EnableBoth();
  StartDocument(RJOB_FLAG_DOC_SET_UP);
  for (DWORD i = 0; i < 3888; ++i) Old()->settings[1568 + i] = static_cast<BYTE>(i * 7);
  ASSERT_TRUE(Reset());
  EXPECT_EQ(std::memcmp(New()->settings + 1568, Old()->settings + 1568, 3888), 0);
  // Its own device mode stays.
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetCopies), 3u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetOrientation), 2u);
  EXPECT_EQ(New()->documentFlags, PDEV_DOC_CONTINUED | PDEV_DOC_STARTED | PDEV_DOC_JOB_TO_FINISH);
}

TEST_F(ResetTest, FaxDeviceTakesTheFaxSettings) {
  EnableBoth();
  StartDocument(RJOB_FLAG_DOC_SET_UP);
  New()->faxDevice = 1;
  SetRecordSetting(oldRecord.pdev, 380, 5);
  SetRecordSetting(oldRecord.pdev, 381, 1);
  const WCHAR* path = TEXT("C:\\Temp\\ZQF1.tmp");
  ASSERT_EQ(DMAC_SetValue(375, Old()->settings, Old()->printerSettings, DMA_TYPE_TEXT,
                          (lstrlenW(path) + 1) * static_cast<INT>(sizeof(WCHAR)), &path),
            DMA_OK);
  ASSERT_TRUE(Reset());
  EXPECT_EQ(RecordSetting(newRecord.pdev, 380), 5u);
  EXPECT_EQ(RecordSetting(newRecord.pdev, 381), 1u);
  EXPECT_EQ(WText(PDEV_GetSettingString(New(), 375)), WText(path));
}

TEST_F(ResetTest, NoDocumentMovesOnlyTheSavedSettings) {
  EnableBoth();
  std::memset(Old()->savedSettings, 0x5A, sizeof Old()->savedSettings);
  const DWORD flags = New()->documentFlags;
  ASSERT_TRUE(Reset());
  EXPECT_EQ(New()->savedSettings[0], 0x5A);
  EXPECT_EQ(New()->savedSettings[sizeof New()->savedSettings - 1], 0x5A);
  EXPECT_EQ(New()->documentFlags, flags);
  EXPECT_EQ(RecordSetting(newRecord.pdev, kSetCopies), 3u);
}

TEST_F(ResetTest, StateThatCannotMoveFailsTheReset) {
  EnableBoth();
  // A started document without its page-transform context.
  Old()->documentFlags |= PDEV_DOC_STARTED;
  SetLastError(0);
  EXPECT_FALSE(Reset());
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  Old()->documentFlags = 0;
  // An aborted job cannot continue.
  Old()->uiStartedDoc = 1;
  Old()->jobState.jobFlags = RJOB_FLAG_ABORTED;
  EXPECT_FALSE(Reset());
}

}  // namespace
}  // namespace kestgr_test
