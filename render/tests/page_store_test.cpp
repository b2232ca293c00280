// The page store: recorded pages with their records, the index, the page
// information, replay in the session code's pattern, the checks that keep a
// damaged store from being read outside a page, and the recording control of
// the job code with the page colour queries.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <fstream>
#include <memory>
#include <variant>

#include "channel_fixture.h"
#include "device_record.h"
#include "le_bytes.h"
#include "output/page_recording.h"
#include "output/page_store.h"

namespace channel_test {
namespace {

// One item of a page: output bytes, or a record with its data.
struct Item {
  SHORT record = -1;  // -1: page bytes
  Bytes data;
  bool operator==(const Item&) const = default;
};

// The bytes wrap at 256, so the pattern repeats every 256 bytes; the seed keeps neighbouring
// stretches of a page distinguishable when a replay is compared.
Item Data(std::size_t length, unsigned seed) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(i * 13 + seed);
  return Item{-1, bytes};
}
// The id is part of the data, so two records of equal length but different ids also differ in
// their bytes: a record with id 3 starts with 0xA3.
Item Record(SHORT id, std::size_t length = 0) {
  Bytes bytes(length);
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<BYTE>(0xA0 + i + id);
  return Item{id, bytes};
}

// Opens the channel on the printer and begins a store whose first page is 3, so that page number
// and array slot differ. RecordPage writes pages, Replay and HeaderWalk read them back through the
// channel, while Index, StoreBytes and Damage go past the store's own functions to the array and
// the file.
class PageStoreTest : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    ASSERT_EQ(OUT_Open(channel_, printer_), 0);
    // First page 3 and capacity 2: pages 3 and 4 take slots 0 and 1, and a third page forces the
    // arrays to grow.
    ASSERT_EQ(OUT_BeginPageStore(channel_, 3, sizeof(PageInfoEntry), 2), 0);
  }

  // Records `page` from its items; 0 or the first failure.
  INT RecordPage(WORD page, const std::vector<Item>& items) {
    if (OUT_BeginStoredPage(channel_, page) != 0) return -1;
    for (const Item& item : items) {
      const INT written =
          item.record < 0
              ? OUT_Write(channel_, static_cast<DWORD>(item.data.size()), item.data.data())
              : OUT_WriteStoredRecord(channel_, item.record, static_cast<WORD>(item.data.size()), item.data.data());
      // Only a negative answer is a failure, since OUT_Write answers the number of bytes and
      // OUT_WriteStoredRecord answers 0. Leaving here keeps the page open, so no further page can
      // begin.
      if (written < 0) return -1;
    }
    return OUT_EndStoredPage(channel_);
  }

  // Reads `page` back the way the session code replays it: page bytes in
  // chunks of at most 1,024 until a read comes short, then a record header;
  // page bytes in a row are joined. Sets `failed` at the first -1.
  std::vector<Item> Replay(WORD page, bool* failed) {
    std::vector<Item> items;
    *failed = OUT_OpenStoredPage(channel_, page) != 0;
    while (!*failed) {
      BYTE chunk[1024];
      INT read = 0;
      do {
        // A read stops at the next record or at the page's end, so a short answer tells the loop
        // that a header is due. 2,500 bytes come as 1,024, 1,024 and 452; exactly 1,024 bytes need
        // a second read that answers 0.
        read = OUT_ReadStoredData(channel_, sizeof chunk, chunk);
        if (read < 0) {
          *failed = true;
          return items;
        }
        if (read > 0) {
          // Bytes that follow a record, or open the page, start a new item; further chunks are
          // appended to it. A read of 0 bytes adds no item, so two records in a row stay
          // neighbours.
          if (items.empty() || items.back().record >= 0) items.push_back(Item{-1, {}});
          items.back().data.insert(items.back().data.end(), chunk, chunk + read);
        }
      } while (read == static_cast<INT>(sizeof chunk));
      BYTE header[OUT_RECORD_HEADER_SIZE];
      const INT answer = OUT_ReadStoredRecordHeader(channel_, header);
      // The regular way out: the page has no more records, and `failed` stays false.
      if (answer == OUT_STORE_PAGE_END) break;
      if (answer != 0) {
        *failed = true;
        break;
      }
      StoredRecordHeader decoded;
      OUT_DecodeRecordHeader(header, &decoded);
      Item record{decoded.id, Bytes(decoded.length)};
      // A record without data must answer 0 here, which equals its length and passes.
      if (OUT_ReadStoredRecordData(channel_, decoded.length, record.data.data()) != decoded.length) {
        *failed = true;
        break;
      }
      items.push_back(record);
    }
    return items;
  }

  // Walks the page's records, reading each one's data and skipping page
  // bytes: the answer of the first header read that is not 0, or 99 as soon
  // as a read went past the page's end.
  INT HeaderWalk(WORD page) {
    // The end is taken from the index before the page is opened, so the check below does not rely
    // on the cursor's own idea of the limit.
    const INT pageEnd = Index(page).end;
    // -2 keeps a refused open apart from the -1 of a refused header.
    if (OUT_OpenStoredPage(channel_, page) != 0) return -2;
    for (;;) {
      BYTE bytes[64];
      // Both 0 and -1 end this loop; the header read after it then shows whether the page can go
      // on.
      while (OUT_ReadStoredData(channel_, sizeof bytes, bytes) > 0) {
      }
      BYTE header[OUT_RECORD_HEADER_SIZE];
      const INT answer = OUT_ReadStoredRecordHeader(channel_, header);
      if (answer != 0) return answer;
      StoredRecordHeader decoded;
      OUT_DecodeRecordHeader(header, &decoded);
      Bytes data(decoded.length);
      // The answer is not looked at, because the position check below is what must hold, whether
      // the read succeeded or not.
      OUT_ReadStoredRecordData(channel_, decoded.length, data.data());
      if (channel_->cursor.position > pageEnd || channel_->cursor.nextRecord > pageEnd) return 99;
    }
  }

  // Copies the entry from slot page - firstStoredPage: with first page 3, page 4 is slot 1. There
  // is no range check, so the page must already have been stored.
  PageIndexEntry Index(WORD page) {
    PageIndexEntry entry{};
    std::memcpy(&entry, channel_->pageIndex.entries + sizeof(PageIndexEntry) * (page - channel_->firstStoredPage),
                sizeof entry);
    return entry;
  }

  // Reads the file through the host and not through the channel, so it shows only what has really
  // been written.
  Bytes StoreBytes() { return ReadHostFile(channel_->tempFile.name); }

  // Overwrites bytes of the store's file behind the channel's back.
  void Damage(std::size_t at, const Bytes& bytes) {
    // Opening for both reading and writing keeps the file's content; output alone would empty it,
    // and the undamaged bytes would be lost.
    std::fstream file(pt::LinuxPathOf(channel_->tempFile.name), std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

// Each header takes 8 bytes before its data. The page is 2 bytes, a record at 2 (8 + 52), 4 bytes
// at 62, a record at 66 (8 + 24) and a record at 98 (8 + 0), ending at 106. The distances run from
// header to header: 66 - 2 = 64 and 98 - 66 = 32, with 0 for the last.
TEST_F(PageStoreTest, RecordsCarryTheDistanceToTheirSuccessorAndTheLastOneZero) {
  ASSERT_EQ(RecordPage(3, {Data(2, 1), Record(OUT_RECORD_PAGE_BEGIN, 52), Data(4, 2), Record(OUT_RECORD_MATRIX, 24),
                           Record(OUT_RECORD_PAGE_END)}),
            0);
  const Bytes file = StoreBytes();
  ASSERT_EQ(file.size(), 2u + 60u + 4u + 32u + 8u);
  struct Expected {
    std::size_t at;
    SHORT id;
    WORD length;
    INT distance;
  };
  for (const Expected& e : {Expected{2, 0, 52, 64}, Expected{66, 3, 24, 32}, Expected{98, 1, 0, 0}}) {
    SCOPED_TRACE(e.at);
    StoredRecordHeader header;
    OUT_DecodeRecordHeader(file.data() + e.at, &header);
    EXPECT_EQ(header.id, e.id);
    EXPECT_EQ(header.length, e.length);
    EXPECT_EQ(header.distance, e.distance);
  }
  const PageIndexEntry index = Index(3);
  EXPECT_EQ(index.start, 0);
  EXPECT_EQ(index.end, 106);
  // firstRecord is where the page's first header lies, here behind the two leading bytes.
  EXPECT_EQ(index.firstRecord, 2);
  EXPECT_EQ(channel_->storedPageCount, 1u);
  EXPECT_EQ(channel_->mode, OUT_MODE_PRINTER);
}

TEST_F(PageStoreTest, APageWithoutRecordsReplaysItsBytesThenItsEnd) {
  // Page 3 is a single header without data, 8 bytes, so that page 4 starts at 8 and not at the
  // beginning of the file.
  ASSERT_EQ(RecordPage(3, {Record(OUT_RECORD_END_MARKER)}), 0);
  const Item bytes = Data(3000, 9);
  ASSERT_EQ(RecordPage(4, {bytes}), 0);
  const PageIndexEntry index = Index(4);
  EXPECT_EQ(index.start, 8);
  EXPECT_EQ(index.end, 3008);
  // -1 marks a page without records; 0 could not, since a record may lie at offset 0 of the file.
  EXPECT_EQ(index.firstRecord, -1);
  bool failed = false;
  EXPECT_EQ(Replay(4, &failed), std::vector<Item>{bytes});
  EXPECT_FALSE(failed);
  EXPECT_EQ(channel_->cursor.state, OUT_CURSOR_IDLE) << "the page end closes the cursor";
}

TEST_F(PageStoreTest, ReplayGivesBytesAndRecordsInOrderAsOftenAsAsked) {
  // This page opens with a record, has a run of exactly one chunk and ends with two records in a
  // row, so Replay must cope with reads that answer 0.
  const std::vector<Item> first = {Record(OUT_RECORD_PAGE_BEGIN, 52), Data(1024, 1), Record(OUT_RECORD_MATRIX, 24),
                                   Data(2500, 2), Record(OUT_RECORD_PAGE_END), Record(OUT_RECORD_END_MARKER)};
  // This page opens and ends with bytes; the last five follow the final record and must still be
  // delivered although no further header comes. Its run of 2,048 bytes is two full chunks.
  const std::vector<Item> second = {Data(10, 3), Record(OUT_RECORD_PAGE_BEGIN, 52), Data(2048, 4),
                                    Record(OUT_RECORD_PAGE_END), Data(5, 5)};
  ASSERT_EQ(RecordPage(3, first), 0);
  ASSERT_EQ(RecordPage(4, second), 0);
  bool failed = false;
  EXPECT_EQ(Replay(4, &failed), second);
  EXPECT_EQ(Replay(3, &failed), first);
  EXPECT_EQ(Replay(4, &failed), second) << "a page replays again (collated copies)";
  EXPECT_FALSE(failed);

  // Replayed bytes go on to the printer while the store stays intact.
  ASSERT_EQ(OUT_OpenStoredPage(channel_, 3), 0);
  BYTE header[OUT_RECORD_HEADER_SIZE];
  ASSERT_EQ(OUT_ReadStoredRecordHeader(channel_, header), 0);
  BYTE skipped[10];
  // Reads only 10 of the record's 52 bytes. The next data read must pass over the other 42 and
  // begin at the page bytes behind them.
  EXPECT_EQ(OUT_ReadStoredRecordData(channel_, 10, skipped), 10);
  BYTE chunk[1024];
  EXPECT_EQ(OUT_ReadStoredData(channel_, sizeof chunk, chunk), 1024) << "unread record data is skipped";
  EXPECT_EQ(std::memcmp(chunk, first[1].data.data(), 1024), 0);
  EXPECT_EQ(OUT_ReadStoredRecordData(channel_, 1, chunk), -1) << "no record data at page bytes";
}

// The next page to store is always firstStoredPage + storedPageCount, and a page can be read once
// it has been ended. The refused calls must leave the state alone, because the accepted calls
// between them build on it.
TEST_F(PageStoreTest, PagesAreStoredOnlyInTheirOrderAndReadOnlyOnceStored) {
  EXPECT_EQ(OUT_BeginStoredPage(channel_, 4), -1);
  ASSERT_EQ(RecordPage(3, {Data(4, 1)}), 0);
  EXPECT_EQ(OUT_BeginStoredPage(channel_, 5), -1) << "first 3, count 1: the next page is 4";
  // A stored page cannot be recorded a second time.
  EXPECT_EQ(OUT_BeginStoredPage(channel_, 3), -1);
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 2), -1);
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 4), -1);
  // Page 4 is left open without any bytes to try the calls that must be refused meanwhile.
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 4), 0);
  EXPECT_EQ(OUT_BeginStoredPage(channel_, 5), -1) << "one page at a time";
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 3), -1) << "no reading while a page is written";
  ASSERT_EQ(OUT_EndStoredPage(channel_), 0);
  EXPECT_EQ(OUT_EndStoredPage(channel_), -1);
  EXPECT_EQ(OUT_WriteStoredRecord(channel_, 0, 0, nullptr), -1) << "no record outside a page";
  EXPECT_EQ(OUT_ReadStoredData(channel_, 1, nullptr), -1) << "no page open for reading";
}

TEST_F(PageStoreTest, AReadExactlyAtARecordAnswersZeroAndTheHeaderFollows) {
  // The file is 6 bytes, a bare header and 3 bytes, so the cursor meets a record boundary and a
  // page end within a few reads.
  ASSERT_EQ(RecordPage(3, {Data(6, 1), Record(OUT_RECORD_END_MARKER), Data(3, 2)}), 0);
  ASSERT_EQ(OUT_OpenStoredPage(channel_, 3), 0);
  BYTE bytes[64];
  ASSERT_EQ(OUT_ReadStoredData(channel_, 64, bytes), 6);
  // 0 means that a record or the page's end stands at the cursor; only the header read tells
  // which.
  EXPECT_EQ(OUT_ReadStoredData(channel_, 64, bytes), 0);
  BYTE header[OUT_RECORD_HEADER_SIZE];
  ASSERT_EQ(OUT_ReadStoredRecordHeader(channel_, header), 0);
  EXPECT_EQ(LE_ReadWord(header), OUT_RECORD_END_MARKER);
  EXPECT_EQ(OUT_ReadStoredRecordHeader(channel_, header), -1) << "page bytes come first";
  EXPECT_EQ(OUT_ReadStoredData(channel_, 64, bytes), 3);
  // The three bytes above ended the page, so the same 0-or-header question is now answered with
  // the page end.
  EXPECT_EQ(OUT_ReadStoredRecordHeader(channel_, header), OUT_STORE_PAGE_END);
}

TEST_F(PageStoreTest, TheArraysGrowKeepingTheirEntriesAndPageInformationStaysInRange) {
  PageInfoEntry entry{};
  entry.value = 0x1234;
  entry.pageColorMode = 2;
  // Page information is accepted for a page not recorded yet, as long as its slot lies within the
  // capacity.
  ASSERT_EQ(OUT_PutPageInfo(channel_, 4, sizeof entry, &entry), 0);
  EXPECT_EQ(OUT_PutPageInfo(channel_, 5, sizeof entry, &entry), -1) << "first 3, capacity 2";
  EXPECT_EQ(OUT_PutPageInfo(channel_, 2, sizeof entry, &entry), -1);
  // An entry one byte shorter than the size given to OUT_BeginPageStore is refused.
  EXPECT_EQ(OUT_PutPageInfo(channel_, 4, sizeof entry - 1, &entry), -1);
  EXPECT_EQ(OUT_GetPageInfo(channel_, 5, sizeof entry, &entry), -1);

  ASSERT_EQ(RecordPage(3, {Data(5, 1)}), 0);
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 4), 0);
  ASSERT_EQ(OUT_EndStoredPage(channel_), 0);
  // The third page needs slot 2, which capacity 2 lacks, so both arrays grow to 4 and now cover
  // pages 3 to 6. The replays below show that the old entries survived the growth.
  ASSERT_EQ(RecordPage(5, {Data(7, 2)}), 0);
  EXPECT_EQ(channel_->pageIndex.capacity, 4u);
  EXPECT_EQ(channel_->pageInfo.capacity, 4u);
  PageInfoEntry back{};
  ASSERT_EQ(OUT_GetPageInfo(channel_, 4, sizeof back, &back), 0);
  EXPECT_EQ(back.value, 0u) << "beginning page 4 zeroed its entry";
  ASSERT_EQ(OUT_PutPageInfo(channel_, 6, sizeof entry, &entry), 0) << "page 6 is in range after the growth";
  bool failed = false;
  EXPECT_EQ(Replay(3, &failed), std::vector<Item>{Data(5, 1)});
  EXPECT_EQ(Replay(5, &failed), std::vector<Item>{Data(7, 2)});
  EXPECT_FALSE(failed);
}

TEST_F(PageStoreTest, PageNumbersEndBeforeTheNoneBit) {
  // The new store replaces the one begun in SetUp. 0x7FFF is the highest page number, so the store
  // can take just one page.
  ASSERT_EQ(OUT_BeginPageStore(channel_, 0x7FFF, sizeof(PageInfoEntry), 1), 0);
  ASSERT_EQ(RecordPage(0x7FFF, {Data(3, 1)}), 0);
  EXPECT_EQ(OUT_BeginStoredPage(channel_, 0x8000), -1) << "page 32,768 would read as none";
  // The first page is held to the same limit as the pages that follow.
  EXPECT_EQ(OUT_BeginPageStore(channel_, 0x8000, sizeof(PageInfoEntry), 1), -1);
  EXPECT_EQ(channel_->storedPageCount, 1u) << "a refused begin leaves the store as it was";
}

// Leaves room for 20 bytes before INT_MAX. A record with 52 bytes of data needs 60 and one with 13
// needs 21, a single byte too many, so both must be refused before their header is written.
TEST_F(PageStoreTest, NothingIsWrittenThatWouldEndPastTheLargestOffset) {
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 3), 0);
  // A store this large is seeded, not written.
  channel_->tempFile.size = INT_MAX - 20;
  channel_->tempFile.position = INT_MAX - 20;
  const Item begin = Record(OUT_RECORD_PAGE_BEGIN, 52);
  EXPECT_EQ(OUT_WriteStoredRecord(channel_, 0, 52, begin.data.data()), -1);
  EXPECT_EQ(OUT_WriteStoredRecord(channel_, 3, 13, begin.data.data()), -1) << "8 + 13 bytes end past it";
  const Bytes page = Pattern(30);
  // The write is accepted because the bytes are only buffered; the limit strikes when OUT_Flush
  // moves them to the file.
  ASSERT_EQ(OUT_Write(channel_, 30, page.data()), 30);
  EXPECT_EQ(OUT_Flush(channel_), -1);
  EXPECT_TRUE(StoreBytes().empty()) << "not a byte written";
  // Puts the seeded numbers back to what the empty file really holds before the fixture takes the
  // channel down.
  channel_->tempFile.size = 0;
  channel_->tempFile.position = 0;
}

TEST_F(PageStoreTest, ADamagedStoreIsNeverReadOutsideThePage) {
  // Page 3 has a header at 2 with data from 10 to 62, four bytes, and a last header at 66, ending
  // at 74. Page 4 fills 74 to 174, so a read that leaves page 3 would find real bytes there and
  // not simply hit the end of the file.
  ASSERT_EQ(RecordPage(3, {Data(2, 1), Record(OUT_RECORD_PAGE_BEGIN, 52), Data(4, 2), Record(OUT_RECORD_PAGE_END)}),
            0);
  ASSERT_EQ(RecordPage(4, {Data(100, 3)}), 0);
  const Bytes intact = StoreBytes();
  struct Case {
    const char* what;
    std::size_t at;
    Bytes bytes;
  };
  auto dword = [](INT v) {
    Bytes b(4);
    LE_WriteDword(b.data(), static_cast<DWORD>(v));
    return b;
  };
  auto word = [](WORD v) {
    Bytes b(2);
    LE_WriteWord(b.data(), v);
    return b;
  };
  // In a header the id is at 0, the length at 2 and the distance at 4, so the header at 2 has its
  // length at 4 and its distance at 6. Length 200 would end at 210, distance -2 leads back to 0,
  // distance 20 to 22 inside the data, and distance 69 to 71, where 8 more bytes would end at 79,
  // past 74. The last header's length is at 68; 40 bytes from 74 would reach into page 4.
  const Case cases[] = {
      {"data longer than the page", 4, word(200)},
      {"a distance back into the page", 6, dword(-2)},
      {"a distance into its own data", 6, dword(20)},
      {"a distance past the page end", 6, dword(64 + 4 + 1)},
      {"a last record whose data runs into the next page", 68, word(40)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores the whole file first, so that each case carries just its own damage.
    Damage(0, intact);
    Damage(c.at, c.bytes);
    bool failed = false;
    Replay(3, &failed);
    EXPECT_TRUE(failed);
    // The header that leaves the page is refused itself, before anything
    // behind it is read.
    EXPECT_EQ(HeaderWalk(3), -1);
  }
  // The counter-check: with the intact bytes back, both walks must succeed, so the refusals above
  // came from the damage.
  Damage(0, intact);
  bool failed = false;
  Replay(3, &failed);
  EXPECT_FALSE(failed);
  EXPECT_EQ(HeaderWalk(3), OUT_STORE_PAGE_END);

  // An index entry that leaves the file is refused before anything is read.
  PageIndexEntry* index = reinterpret_cast<PageIndexEntry*>(channel_->pageIndex.entries);
  // Slot 1 is page 4. One byte more than the file's size is already too much.
  index[1].end = static_cast<INT>(intact.size()) + 1;
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 4), -1);
  // The end is put right again, so that only firstRecord, now 4 past the page's end, can cause the
  // refusal.
  index[1].end = static_cast<INT>(intact.size());
  index[1].firstRecord = index[1].end + 4;
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 4), -1);
}

TEST_F(PageStoreTest, EndingTheStoreOrTheChannelDeletesItsFile) {
  ASSERT_EQ(RecordPage(3, {Data(10, 1)}), 0);
  // The path is taken while the store exists, because it is needed after the end to look for the
  // file.
  const std::string path = pt::LinuxPathOf(channel_->tempFile.name);
  EXPECT_EQ(OUT_IsPageStoreUsable(channel_), 1);
  ASSERT_EQ(OUT_EndPageStore(channel_), 0);
  EXPECT_FALSE(std::ifstream(path).good());
  EXPECT_EQ(OUT_IsPageStoreUsable(channel_), 0);
  EXPECT_EQ(OUT_OpenStoredPage(channel_, 3), -1);

  ASSERT_EQ(OUT_BeginPageStore(channel_, 0, sizeof(PageInfoEntry), 1), 0);
  // The second store is destroyed in the middle of a page, with three bytes written and no
  // OUT_EndStoredPage, which must still remove the file.
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 0), 0);
  ASSERT_EQ(OUT_Write(channel_, 3, "abc"), 3);
  const std::string second = pt::LinuxPathOf(channel_->tempFile.name);
  EXPECT_EQ(OUT_Destroy(channel_), 0);
  // The channel no longer exists, so the fixture must not be left holding its address.
  channel_ = nullptr;
  EXPECT_FALSE(std::ifstream(second).good());
  EXPECT_TRUE(JobBytes(0).empty()) << "the recorded bytes never reach the printer";
}

// The job code's recording control over a zero-filled device record.
class PageRecordingTest : public PageStoreTest {
 protected:
  void SetUp() override {
    PageStoreTest::SetUp();
    // The base class has begun a store at page 3; it is ended so that RJOB_BeginRecording creates
    // the store of each test itself.
    ASSERT_EQ(OUT_EndPageStore(channel_), 0);
    pdev_ = std::make_unique<DeviceRecord>();
    // The record only borrows the fixture's channel, so a test can watch the store through
    // channel_ while it drives the RJOB functions through pdev_.
    pdev_->outputChannel = channel_;
    pdev_->printer = printer_;
    pdev_->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
  }
  RenderJobState& State() { return pdev_->jobState; }
  std::unique_ptr<DeviceRecord> pdev_;
};

TEST_F(PageRecordingTest, RecordingNeedsABegunJobAndOneGroupAtATime) {
  // A document that is set up is not enough; the job must have begun too.
  pdev_->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP;
  EXPECT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), -1);
  pdev_->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
  ASSERT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), 0);
  EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE);
  EXPECT_EQ(State().groupFirstPage, 1u);
  EXPECT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), -1);
  EXPECT_EQ(RJOB_EndRecording(pdev_.get()), 0);
  EXPECT_EQ(State().recordingState, 0u);
  EXPECT_EQ(RJOB_EndRecording(pdev_.get()), 0) << "nothing to do";

  // Makes the second GlobalAlloc call fail, so the begin breaks off after one allocation has
  // succeeded. Neither a recording state nor an index array may be left behind.
  pt::FailNthCall("GlobalAlloc", 2);
  EXPECT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), -1);
  EXPECT_EQ(State().recordingState, 0u) << "no group without a store";
  EXPECT_EQ(channel_->pageIndex.entries, nullptr);
}

// The refused calls must leave RJOB_REC_ACTIVE as the only bit, since a leftover page bit would
// block the valid begin further down. That begin then shows that the group is still usable.
TEST_F(PageRecordingTest, APageRecordTakesANonEmptySubsetOfItsKinds) {
  ASSERT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), 0);
  for (DWORD kinds : {0x0u, 0x40u, 0x41u, 0x3Fu}) {
    SCOPED_TRACE(kinds);
    EXPECT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 1, 0, kinds, 0, 0, 0), -1);
    EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE);
  }
  EXPECT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 1, 0, RJOB_REC_PAGE_END, 1, 16, 0), -1) << "capacity above 15";
  EXPECT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 2, 0, RJOB_REC_PAGE_END, 0, 0, 0), -1) << "not the next page";
  EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE);

  ASSERT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 1, 0, RJOB_REC_PAGE_END, 0, 0, 0), 0);
  EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_PAGE_END);
  EXPECT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 2, 0, RJOB_REC_PAGE_END, 0, 0, 0), -1) << "one page at a time";
  ASSERT_EQ(RJOB_EndRecordedPage(pdev_.get(), 1), 0);
  EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE);
  EXPECT_EQ(State().groupPageCount, 1u);

  // With pageStoreNeeded set, the same arguments as for page 1 also raise the RJOB_REC_STORE_KINDS
  // bits.
  pdev_->jobSettings.pageStoreNeeded = 1;
  ASSERT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 2, 0, RJOB_REC_PAGE_END, 0, 0, 0), 0);
  EXPECT_EQ(State().recordingState, RJOB_REC_ACTIVE | RJOB_REC_PAGE | RJOB_REC_PAGE_END | RJOB_REC_STORE_KINDS);
  // The plain number pins the bit values themselves; the line above would follow a changed
  // constant unnoticed.
  EXPECT_EQ(State().recordingState, 0x803Fu);
}

TEST_F(PageRecordingTest, EndingTheGroupWhileAPageIsRecordedIsRefusedAndKeepsTheStore) {
  ASSERT_EQ(RJOB_BeginRecording(pdev_.get(), 1, 4), 0);
  ASSERT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 1, 0, RJOB_REC_PAGE_BEGIN, 0, 0, 0), 0);
  ASSERT_EQ(OUT_Write(channel_, 4, "page"), 4);
  // The open page blocks the end of the group: the channel stays in page-store mode, and the four
  // bytes remain part of the page.
  EXPECT_EQ(RJOB_EndRecording(pdev_.get()), -1);
  EXPECT_EQ(OUT_IsPageStoreUsable(channel_), 1);
  EXPECT_EQ(channel_->mode, OUT_MODE_PAGE_STORE);

  // Bits set by other code that are still up at the page end fail it.
  State().recordingState |= 0x40;
  // The answer is -1, yet the page has been closed and counted, so a second call finds no open
  // page and answers 0. The replay below confirms that its bytes are complete.
  EXPECT_EQ(RJOB_EndRecordedPage(pdev_.get(), 1), -1);
  State().recordingState &= ~0x40u;
  EXPECT_EQ(channel_->storedPageCount, 1u) << "the page itself was finished";
  EXPECT_EQ(RJOB_EndRecordedPage(pdev_.get(), 1), 0) << "no page open: nothing to do";
  bool failed = false;
  EXPECT_EQ(Replay(1, &failed), (std::vector<Item>{Item{-1, Bytes{'p', 'a', 'g', 'e'}}}));
  EXPECT_EQ(RJOB_EndRecording(pdev_.get()), 0);
  EXPECT_EQ(OUT_IsPageStoreUsable(channel_), 0);
}

TEST_F(PageRecordingTest, APagesInformationRoundTripsWithItsColourCollector) {
  ASSERT_EQ(RJOB_BeginRecording(pdev_.get(), 7, 2), 0);
  // The last three arguments reach the colour collector as enabled 1, capacity 5 and mode 2.
  ASSERT_EQ(RJOB_BeginRecordedPage(pdev_.get(), 7, RJOB_PAGE_COLOR_AUTO, RJOB_REC_MATRIX, 1, 5, 2), 0);
  ColorCollector& collector = State().colorCollector;
  EXPECT_EQ(collector.enabled, 1u);
  EXPECT_EQ(collector.capacity, 5u);
  EXPECT_EQ(collector.mode, 2u);
  collector.count = 2;
  collector.slots[0] = 0xFF0000;
  collector.slots[1] = 0x00FF00;
  // RJOB_PutPageInfo is not handed the collector or the colour mode; it takes both from the job
  // state, so they must be filled in before the call.
  State().pageColorMode = RJOB_PAGE_COLOR_COLOR;
  BYTE params[RJOB_PAGE_PARAMS_SIZE];
  // The BYTE counter needs RJOB_PAGE_PARAMS_SIZE below 256; otherwise the loop would never end.
  for (BYTE i = 0; i < sizeof params; ++i) params[i] = static_cast<BYTE>(i * 3 + 1);
  ASSERT_EQ(RJOB_PutPageInfo(pdev_.get(), params, 0xCAFE, 7), 0);
  // Copied before the page ends, so the comparison holds whatever happens to the live collector
  // afterwards.
  const ColorCollector expected = collector;
  ASSERT_EQ(RJOB_EndRecordedPage(pdev_.get(), 7), 0);

  PageInfoEntry entry{};
  ASSERT_EQ(OUT_GetPageInfo(channel_, 7, 116, &entry), 0);
  EXPECT_EQ(std::memcmp(&entry.colorCollector, &expected, sizeof expected), 0);
  EXPECT_EQ(entry.pageColorMode, RJOB_PAGE_COLOR_COLOR);
  EXPECT_EQ(std::memcmp(entry.pageParams, params, sizeof params), 0);
  BYTE back[RJOB_PAGE_PARAMS_SIZE] = {};
  DWORD value = 0;
  ASSERT_EQ(RJOB_GetPageInfo(pdev_.get(), back, &value, 7), 0);
  EXPECT_EQ(std::memcmp(back, params, sizeof params), 0);
  EXPECT_EQ(value, 0xCAFEu);
  // First page 7 with capacity 2 covers 7 and 8, so 9 is the first page out of range.
  EXPECT_EQ(RJOB_GetPageInfo(pdev_.get(), back, &value, 9), -1) << "first 7, capacity 2";
  EXPECT_EQ(RJOB_EndRecording(pdev_.get()), 0);
}

TEST(PageColorQueries, FollowTheOpenPageAndItsColourMode) {
  struct Case {
    DWORD jobFlags;
    LONG pageColorMode;
    DWORD nearGray;
    INT decided;
    INT strict;
    INT mark;  // answer of RJOB_MarkPageColor
  };
  // A page is undecided only while the three low job flags are all set and its mode is
  // RJOB_PAGE_COLOR_AUTO; 0x3, 0x5 and 0x6 each lack one flag, and the further bit in 0xF changes
  // nothing. The strict gray test also needs nearGray 0. Marking succeeds just for undecided
  // pages. Mode 3 stands for any other value and counts as decided.
  const Case cases[] = {
      {0x7, RJOB_PAGE_COLOR_AUTO, 0, 0, 1, 0},  {0x7, RJOB_PAGE_COLOR_AUTO, 1, 0, 0, 0},
      {0xF, RJOB_PAGE_COLOR_AUTO, 0, 0, 1, 0},  {0x7, RJOB_PAGE_COLOR_MONO, 0, 1, 0, -1},
      {0x7, RJOB_PAGE_COLOR_COLOR, 1, 1, 0, -1}, {0x7, 3, 0, 1, 0, -1},
      {0x3, RJOB_PAGE_COLOR_AUTO, 0, 1, 0, -1}, {0x5, RJOB_PAGE_COLOR_AUTO, 0, 1, 0, -1},
      {0x6, RJOB_PAGE_COLOR_AUTO, 1, 1, 0, -1}, {0x0, RJOB_PAGE_COLOR_AUTO, 0, 1, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.jobFlags << " mode " << c.pageColorMode << " near gray "
                                    << c.nearGray);
    auto pdev = std::make_unique<DeviceRecord>();
    pdev->jobState.jobFlags = c.jobFlags;
    pdev->jobState.pageColorMode = c.pageColorMode;
    pdev->jobSettings.nearGray = c.nearGray;
    EXPECT_EQ(RJOB_IsPageColorDecided(pdev.get()), c.decided);
    EXPECT_EQ(RJOB_UseStrictGrayTest(pdev.get()), c.strict);
    EXPECT_EQ(RJOB_MarkPageColor(pdev.get()), c.mark);
    // A successful mark turns the mode to colour; a refused one leaves it as it was.
    EXPECT_EQ(pdev->jobState.pageColorMode, c.mark == 0 ? RJOB_PAGE_COLOR_COLOR : c.pageColorMode);
    EXPECT_EQ(RJOB_IsPageColorDecided(pdev.get()), 1) << "decided afterwards either way";
  }
  // Without a device record the page counts as decided, so a caller has nothing left to find out.
  EXPECT_EQ(RJOB_IsPageColorDecided(nullptr), 1);
  EXPECT_EQ(RJOB_UseStrictGrayTest(nullptr), 0);
  EXPECT_EQ(RJOB_MarkPageColor(nullptr), -1);
}

TEST(ColorCollectorRecord, InitResetsEverySlotAndDisableKeepsTheCount) {
  ColorCollector collector;
  // Fills the record with a pattern, so that a field the reset forgets shows up as 0x5A bytes and
  // not as a chance zero.
  std::memset(&collector, 0x5A, sizeof collector);
  // Any non-zero enable value is stored as 1, here 7. 15 is the largest capacity accepted.
  ASSERT_EQ(CLR_InitColorCollector(&collector, 7, 15, CLR_COLLECT_ALL), 0);
  EXPECT_EQ(collector.enabled, 1u);
  EXPECT_EQ(collector.count, 0u);
  EXPECT_EQ(collector.capacity, 15u);
  EXPECT_EQ(collector.mode, CLR_COLLECT_ALL);
  for (DWORD slot : collector.slots) EXPECT_EQ(slot, CLR_COLLECTOR_FREE_SLOT);
  collector.count = 3;
  ASSERT_EQ(CLR_DisableColorCollector(&collector), 0);
  EXPECT_EQ(collector.enabled, 0u);
  EXPECT_EQ(collector.count, 3u);

  const ColorCollector before = collector;
  // 16 and -1 lie just outside the range 0 to 15; the comparison below shows that the arguments
  // are checked before anything is written.
  EXPECT_EQ(CLR_InitColorCollector(&collector, 1, 16, 0), -1);
  EXPECT_EQ(CLR_InitColorCollector(&collector, 1, -1, 0), -1);
  EXPECT_EQ(std::memcmp(&collector, &before, sizeof before), 0) << "a refused reset changes nothing";
  ASSERT_EQ(CLR_InitColorCollector(&collector, 0, 0, 0), 0);
  EXPECT_EQ(collector.enabled, 0u);
  EXPECT_EQ(CLR_InitColorCollector(nullptr, 1, 1, 0), -1);
  EXPECT_EQ(CLR_DisableColorCollector(nullptr), -1);
}

}  // namespace
}  // namespace channel_test
