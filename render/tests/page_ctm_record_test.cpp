// The page matrix while the page record captures matrices: stored as record
// 3 in the recorded page and cached, never written among the page's bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "channel_fixture.h"
#include "device_record.h"
#include "job/cell_transform.h"
#include "job/page_ctm.h"
#include "output/page_store.h"
#include "pclxl/xl_page_transform.h"

namespace {

class PageCtmRecordTest : public channel_test::ChannelFixture {
 protected:
  std::unique_ptr<DeviceRecord> record = std::make_unique<DeviceRecord>();

  void SetUp() override {
    ChannelFixture::SetUp();
    ASSERT_EQ(OUT_Open(channel_, printer_), 0);
    ASSERT_EQ(OUT_BeginPageStore(channel_, 1, sizeof(PageInfoEntry), 2), 0);
    record->signature = PDEV_SIGNATURE;
    record->signatureTail = PDEV_SIGNATURE;
    record->outputChannel = channel_;
    record->pageTransform = XL_CreatePageTransform(record.get(), 1);
    ASSERT_NE(record->pageTransform, nullptr);
    record->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN | RJOB_FLAG_PHYSICAL_PAGE;
    record->jobState.recordingState = RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_MATRIX;
  }

  void TearDown() override {
    XL_FreePageTransform(record->pageTransform);
    ChannelFixture::TearDown();
  }

  // The cached matrix of the record's page-transform context.
  ImpMatrix Cached() {
    ImpMatrix m{};
    XL_GetPageCtm(record->pageTransform, m.m);
    return m;
  }

  // Page 1's only item: a record whose id and bytes are returned.
  std::vector<BYTE> OnlyRecord(SHORT* id) {
    EXPECT_EQ(OUT_OpenStoredPage(channel_, 1), 0);
    BYTE chunk[64];
    EXPECT_EQ(OUT_ReadStoredData(channel_, sizeof chunk, chunk), 0);  // no page bytes
    BYTE header[OUT_RECORD_HEADER_SIZE];
    EXPECT_EQ(OUT_ReadStoredRecordHeader(channel_, header), 0);
    StoredRecordHeader decoded{};
    OUT_DecodeRecordHeader(header, &decoded);
    *id = decoded.id;
    std::vector<BYTE> data(decoded.length);
    EXPECT_EQ(OUT_ReadStoredRecordData(channel_, decoded.length, data.data()), static_cast<INT>(decoded.length));
    EXPECT_EQ(OUT_ReadStoredRecordHeader(channel_, header), OUT_STORE_PAGE_END);
    return data;
  }
};

TEST_F(PageCtmRecordTest, ACapturedMatrixIsStoredAsRecord3AndCachedUnwritten) {
  const ImpMatrix matrix{{0.5f, 0, 0, -0.5f, 10.25f, 20}};
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 1), 0);
  ASSERT_EQ(RJOB_ApplyPageCtm(record.get(), matrix.m), 0);
  EXPECT_EQ(std::memcmp(Cached().m, matrix.m, sizeof matrix.m), 0);
  ASSERT_EQ(OUT_EndStoredPage(channel_), 0);
  SHORT id = 0;
  const std::vector<BYTE> data = OnlyRecord(&id);
  EXPECT_EQ(id, RJOB_RECORD_PAGE_CTM);
  ASSERT_EQ(data.size(), RJOB_PAGE_CTM_BYTES);
  EXPECT_EQ(std::memcmp(data.data(), matrix.m, data.size()), 0);  // little-endian floats

  // Without a page being recorded the matrix cannot be stored: a failure.
  EXPECT_EQ(RJOB_ApplyPageCtm(record.get(), matrix.m), -1);
}

TEST_F(PageCtmRecordTest, AtALogicalPageStartACapturingRecordTakesTheIdentity) {
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 1), 0);
  record->layout.nup = 1;  // a layout that could not be placed: never looked at
  ASSERT_EQ(IMP_ApplyCellCtm(record.get()), 0);
  ASSERT_EQ(OUT_EndStoredPage(channel_), 0);
  const ImpMatrix identity = IMP_Identity();
  EXPECT_EQ(std::memcmp(Cached().m, identity.m, sizeof identity.m), 0);
  SHORT id = 0;
  const std::vector<BYTE> data = OnlyRecord(&id);
  EXPECT_EQ(id, RJOB_RECORD_PAGE_CTM);
  ASSERT_EQ(data.size(), RJOB_PAGE_CTM_BYTES);
  EXPECT_EQ(std::memcmp(data.data(), identity.m, data.size()), 0);
}

}  // namespace
