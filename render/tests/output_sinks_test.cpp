// The output channel's sinks: the spooler's job in pieces of at most
// 1,000,000 bytes, a raw job of the channel's own, a file with the retry box,
// and the switches between them and the page store.
#include <gtest/gtest.h>

#include <cstring>

#include <filesystem>
#include <fstream>
#include <memory>

#include "channel_fixture.h"
#include "device_record.h"
#include "output/job_output.h"
#include "output/page_store.h"

namespace channel_test {
namespace {

// Sends marked bytes through the channel and looks for them in the simulated spooler's job
// records, in host files and in the page store. One buffer serves whichever sink is current, so a
// switch has to empty it into the old sink before the mode changes. OUT_Open borrows the caller's
// printer handle and leaves it open, while OUT_OpenOwnJob opens a second handle that the channel
// must end or abort and then close. The last fixture takes the same paths through the RJOB calls,
// which find the channel in the device record and let a write pass once the job has begun.
constexpr const WCHAR* kFormFile = TEXT("C:\\Windows\\Temp\\form.bin");

// The style the retry box must be shown with. OK writes the rest again, Cancel fails the write.
UINT RetryStyle() {
  return MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND;
}

// LoadStringW returns the number of characters, or 0 when the string does not exist, which gives
// an empty text here.
Text LoadText(HMODULE module, UINT id) {
  WCHAR text[512];
  const int length = LoadStringW(module, id, text, 512);
  return Text(text, length > 0 ? static_cast<std::size_t>(length) : 0);
}

class OutputSinks : public ChannelFixture {};

TEST_F(OutputSinks, TheSpoolerTakesALargeWriteInMillionBytePiecesAndKeepsItsHandle) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_PRINTER);
  const Bytes block = Pattern(2048);
  ASSERT_EQ(OUT_Write(channel_, 2048, block.data()), 2048);
  EXPECT_TRUE(Jobs()[0].pieces.empty()) << "2,048 bytes in one call stay in the buffer";

  const Bytes large = Pattern(3000000, 5);
  ASSERT_EQ(OUT_Write(channel_, 3000000, large.data()), 3000000);
  auto pieces = Jobs()[0].pieces;
  ASSERT_EQ(pieces.size(), 4u) << "the buffer, then the write itself, not copied";
  EXPECT_EQ(Bytes(pieces[0]), block);
  // Piece 0 is the flushed buffer, so piece i of the large write starts at (i - 1) * 1,000,000;
  // piece 3 starts at 2,000,000.
  for (std::size_t i = 1; i < 4; ++i) {
    EXPECT_EQ(pieces[i].size(), 1000000u);
    EXPECT_TRUE(std::equal(pieces[i].begin(), pieces[i].end(), large.begin() + (i - 1) * 1000000));
  }

  // The spooler's handle is not the channel's to close.
  ASSERT_EQ(OUT_Write(channel_, 3, "end"), 3);
  ASSERT_EQ(OUT_Close(channel_), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
  EXPECT_EQ(OUT_IsOpen(channel_), 0);
  // This byte goes to the spooler past the channel. It proves the handle is still open and must
  // land right behind "end", as the last byte of the job.
  BYTE after = 0x5A;
  DWORD written = 0;
  EXPECT_TRUE(WritePrinter(printer_, &after, 1, &written)) << "the handle still works";
  const Bytes all = JobBytes(0);
  ASSERT_EQ(all.size(), 2048u + 3000000u + 3u + 1u);
  EXPECT_EQ(Bytes(all.end() - 4, all.end()), (Bytes{'e', 'n', 'd', 0x5A}));
}

TEST_F(OutputSinks, AShortOrFailedSpoolerPieceFailsTheFlushAndEmptiesTheBuffer) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  const Bytes block = Pattern(1500);
  ASSERT_EQ(OUT_Write(channel_, 1500, block.data()), 1500);
  // The spooler takes 700 of the 1,500 bytes. The flush fails and the remaining 800 are dropped
  // with the buffer.
  pt::ShortenNthWrite(1, 700);
  EXPECT_EQ(OUT_Flush(channel_), -1);
  EXPECT_EQ(channel_->buffered, 0u);

  // A large direct write whose second piece fails: the write is lost and the
  // channel refuses what would follow the hole until it is told.
  const Bytes large = Pattern(2500000);
  // 2,500,000 bytes split into 1,000,000, 1,000,000 and 500,000. The second piece fails and the
  // third is not tried, which is why the job ends with one full piece and then the "y".
  pt::FailNthCall("WritePrinter", 2);
  EXPECT_EQ(OUT_Write(channel_, 2500000, large.data()), -1);
  EXPECT_EQ(OUT_Write(channel_, 1, "x"), -1);
  // Reports the loss with -1 and clears it, so the next write is accepted again. Without this call
  // the channel would go on refusing, as it did with "x".
  EXPECT_EQ(OUT_CheckWrites(channel_), -1);
  ASSERT_EQ(OUT_Write(channel_, 1, "y"), 1);
  EXPECT_EQ(OUT_Flush(channel_), 0);
  const auto pieces = Jobs()[0].pieces;
  ASSERT_EQ(pieces.size(), 3u);
  EXPECT_EQ(pieces[0].size(), 700u);
  EXPECT_EQ(pieces[1].size(), 1000000u);
  EXPECT_EQ(Bytes(pieces[2]), (Bytes{'y'}));
}

TEST_F(OutputSinks, EveryModeChangeFlushesIntoTheSinkThatWasCurrent) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  // No flush is called by hand between the switches below; each marker has to reach its own sink
  // through the switch alone. A late flush would put "P1:" into the file or "file:" into the job.
  ASSERT_EQ(OUT_Write(channel_, 3, "P1:"), 3);
  ASSERT_EQ(OUT_SwitchToFile(channel_, kFormFile), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_FILE);
  EXPECT_EQ(OUT_SwitchToFile(channel_, kFormFile), -1) << "only from the printer";
  ASSERT_EQ(OUT_Write(channel_, 5, "file:"), 5);
  ASSERT_EQ(OUT_SwitchToPrinter(channel_), 0);
  EXPECT_EQ(channel_->file, INVALID_HANDLE_VALUE);
  ASSERT_EQ(OUT_Write(channel_, 3, "P2:"), 3);
  ASSERT_EQ(OUT_BeginPageStore(channel_, 0, sizeof(PageInfoEntry), 4), 0);
  ASSERT_EQ(OUT_BeginStoredPage(channel_, 0), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_PAGE_STORE);
  ASSERT_EQ(OUT_Write(channel_, 6, "store:"), 6);
  ASSERT_EQ(OUT_EndStoredPage(channel_), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_PRINTER);
  ASSERT_EQ(OUT_Write(channel_, 3, "P3:"), 3);
  ASSERT_EQ(OUT_Flush(channel_), 0);

  EXPECT_EQ(JobBytes(0), (Bytes{'P', '1', ':', 'P', '2', ':', 'P', '3', ':'}));
  EXPECT_EQ(ReadHostFile(kFormFile), (Bytes{'f', 'i', 'l', 'e', ':'}));
  ASSERT_EQ(OUT_OpenStoredPage(channel_, 0), 0);
  BYTE stored[16] = {};
  // Up to 16 bytes are asked for; the return value is the number the page held, here 6.
  ASSERT_EQ(OUT_ReadStoredData(channel_, sizeof stored, stored), 6);
  EXPECT_EQ(std::memcmp(stored, "store:", 6), 0);
  EXPECT_EQ(OUT_EndPageStore(channel_), 0);
}

TEST_F(OutputSinks, SetModeFlushesFirstAndRefusesUnknownModes) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  ASSERT_EQ(OUT_Write(channel_, 2, "ab"), 2);
  // Setting the mode that is already current still sends the buffered bytes.
  ASSERT_EQ(OUT_SetMode(channel_, OUT_MODE_PRINTER), 0);
  EXPECT_EQ(channel_->buffered, 0u);
  EXPECT_EQ(JobBytes(0), (Bytes{'a', 'b'}));
  EXPECT_EQ(OUT_SetMode(channel_, 4), -1);
  EXPECT_EQ(OUT_SetMode(nullptr, OUT_MODE_PRINTER), -1);
  // With an unknown current mode the change is refused and the field stays at 9. The test puts the
  // real mode back by hand before it goes on.
  channel_->mode = 9;
  EXPECT_EQ(OUT_SetMode(channel_, OUT_MODE_PRINTER), -1);
  EXPECT_EQ(channel_->mode, 9);
  channel_->mode = OUT_MODE_PRINTER;
  ASSERT_EQ(OUT_SetMode(channel_, OUT_MODE_CLOSED), 0);
  EXPECT_EQ(OUT_Write(channel_, 1, "x"), -1);
}

TEST_F(OutputSinks, AnOwnJobIsASecondRawJobWithOnePageEndedAndClosedByTheChannel) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  ASSERT_EQ(OUT_Write(channel_, 4, "app:"), 4);
  const std::size_t handles = pt::LiveHandleCount();
  // Opening the own job flushes "app:" into the application's job first; otherwise those four
  // bytes would end up in the second job.
  ASSERT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("Quarterly report")), 0);
  EXPECT_EQ(pt::LiveHandleCount(), handles + 1) << "a second handle on the printer";
  EXPECT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("again")), -1) << "one job of its own at a time";
  ASSERT_EQ(OUT_Write(channel_, 4, "own!"), 4);

  auto jobs = Jobs();
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(Bytes(jobs[0].Bytes()), (Bytes{'a', 'p', 'p', ':'})) << "the earlier sink got its bytes first";
  EXPECT_EQ(jobs[1].document, TEXT("Quarterly report"));
  EXPECT_TRUE(jobs[1].outputFile.empty());
  EXPECT_EQ(jobs[1].datatype, TEXT("RAW"));
  EXPECT_EQ(jobs[1].pages, 1u);
  EXPECT_FALSE(jobs[1].ended);

  ASSERT_EQ(OUT_CloseOwnJob(channel_), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  jobs = Jobs();
  EXPECT_EQ(Bytes(jobs[1].Bytes()), (Bytes{'o', 'w', 'n', '!'}));
  EXPECT_TRUE(jobs[1].ended);
  EXPECT_FALSE(jobs[1].aborted);
  EXPECT_FALSE(jobs[0].ended) << "the application's job is not the channel's";
  EXPECT_EQ(OUT_CloseOwnJob(channel_), -1) << "nothing of its own left";
}

TEST_F(OutputSinks, ClosingAnOwnJobCallsAllThreeAndAlwaysClosesTheHandle) {
  struct Case {
    const char* failing;
  };
  for (const Case c : {Case{"EndPagePrinter"}, Case{"EndDocPrinter"}}) {
    SCOPED_TRACE(c.failing);
    // OUT_CloseOwnJob leaves the channel closed, so each round has to open the printer again.
    ASSERT_EQ(OUT_Open(channel_, printer_), 0);
    const std::size_t handles = pt::LiveHandleCount();
    ASSERT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("doc")), 0);
    ASSERT_EQ(OUT_Write(channel_, 2, "ok"), 2);
    // The failure is set after the write, so it hits the closing sequence. The close has to report
    // -1, yet still deliver "ok" and close the handle; stopping at the failed call would leave one
    // handle open per job.
    pt::FailNthCall(c.failing, 1);
    EXPECT_EQ(OUT_CloseOwnJob(channel_), -1);
    pt::ClearFailures();
    EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
    EXPECT_EQ(pt::LiveHandleCount(), handles) << "the live-handle count is back at its start";
    EXPECT_TRUE(Jobs().back().ended) << "closing the handle ended what was left";
    EXPECT_EQ(Bytes(Jobs().back().Bytes()), (Bytes{'o', 'k'}));
  }
}

TEST_F(OutputSinks, AnOwnJobThatCannotStartLeavesNothingOpen) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  const std::size_t handles = pt::LiveHandleCount();
  // The two failures leave different amounts to undo. When OpenPrinterW fails there is no second
  // handle yet; when StartDocPrinterW fails the handle is already open and must be closed again.
  // In both cases the application's printer stays the sink.
  for (const char* failing : {"OpenPrinterW", "StartDocPrinterW"}) {
    SCOPED_TRACE(failing);
    pt::FailNthCall(failing, 1);
    EXPECT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("doc")), -1);
    pt::ClearFailures();
    EXPECT_EQ(pt::LiveHandleCount(), handles);
    EXPECT_EQ(channel_->sink, printer_);
    EXPECT_EQ(Jobs().size(), 1u);
  }
  EXPECT_EQ(OUT_OpenOwnJob(channel_, nullptr, TEXT("doc")), -1);
}

TEST_F(OutputSinks, AFailedDocumentSendsNoTailAndAbortsItsOwnJob) {
  // The spooler's own job: bytes already written stay, the buffer does not.
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  // 3,000 bytes exceed the buffer and go straight to the job, while the five that follow stay
  // buffered. Ending the document with 0 drops those five, so the job holds exactly the head.
  const Bytes head = Pattern(3000);
  ASSERT_EQ(OUT_Write(channel_, 3000, head.data()), 3000);
  ASSERT_EQ(OUT_Write(channel_, 5, "tail!"), 5);
  ASSERT_EQ(OUT_EndDocument(channel_, 0), 0);
  EXPECT_EQ(channel_->mode, OUT_MODE_CLOSED);
  EXPECT_EQ(JobBytes(0), head);

  // A job of its own is aborted.
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  const std::size_t handles = pt::LiveHandleCount();
  ASSERT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("own")), 0);
  ASSERT_EQ(OUT_Write(channel_, 4, "lost"), 4);
  // The 0 passed in marks the document as failed. The call itself still returns 0, because closing
  // the sink worked.
  ASSERT_EQ(OUT_EndDocument(channel_, 0), 0);
  EXPECT_EQ(pt::LiveHandleCount(), handles);
  EXPECT_TRUE(Jobs().back().aborted);
  EXPECT_TRUE(Jobs().back().Bytes().empty());

  // Destroying a channel whose document was not ended is a failed end.
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  ASSERT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("destroyed")), 0);
  ASSERT_EQ(OUT_Write(channel_, 4, "gone"), 4);
  EXPECT_EQ(OUT_Destroy(channel_), 0);
  // The channel no longer exists, so the fixture must not keep its address.
  channel_ = nullptr;
  EXPECT_TRUE(Jobs().back().aborted);
  EXPECT_TRUE(Jobs().back().Bytes().empty());
}

TEST_F(OutputSinks, ASuccessfulDocumentEndClosesTheSinkInOrder) {
  ASSERT_EQ(OUT_Open(channel_, printer_), 0);
  ASSERT_EQ(OUT_OpenOwnJob(channel_, printer_, TEXT("own")), 0);
  ASSERT_EQ(OUT_Write(channel_, 4, "kept"), 4);
  // With 1 the buffered "kept" is sent before the job is ended; compare the aborted and empty jobs
  // of the failed documents above.
  ASSERT_EQ(OUT_EndDocument(channel_, 1), 0);
  EXPECT_TRUE(Jobs().back().ended);
  EXPECT_FALSE(Jobs().back().aborted);
  EXPECT_EQ(Bytes(Jobs().back().Bytes()), (Bytes{'k', 'e', 'p', 't'}));
  EXPECT_EQ(OUT_EndDocument(channel_, 1), 0) << "a closed channel has nothing to end";
  EXPECT_EQ(OUT_EndDocument(nullptr, 1), -1);
}

// The file sink's retry box: 10,000 bytes where 4,000 fit.
class FileRetryBox : public ChannelFixture {
 protected:
  void SetUp() override {
    ChannelFixture::SetUp();
    // OUT_SwitchToFile works only from printer mode, so the printer is opened first. It is also
    // the mode the channel returns to when the file is closed.
    ASSERT_EQ(OUT_Open(channel_, printer_), 0);
    ASSERT_EQ(OUT_SwitchToFile(channel_, kFormFile), 0);
    pt::SetFreeSpaceCap(4000);
  }
  const Bytes data_ = Pattern(10000, 3);
};

TEST_F(FileRetryBox, OkAfterRoomWasMadeWritesExactlyTheMissingBytes) {
  // The action passed with the expected box raises the cap to 1 MiB, so the retry finds room for
  // the 6,000 bytes still missing. String 4 is the text shown as long as textNumber has not been
  // changed.
  pt::ExpectMessageBox({IDOK, LoadText(module_, 4), LoadText(module_, 6), RetryStyle()},
                       [] { pt::SetFreeSpaceCap(1u << 20); });
  ASSERT_EQ(OUT_Write(channel_, 10000, data_.data()), 10000);
  const auto shown = pt::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].owner, GetActiveWindow());
  EXPECT_EQ(ReadHostFile(kFormFile), data_) << "the missing 6,000 follow the first 4,000, once";

  DWORD length = 0;
  ASSERT_EQ(OUT_CloseFile(channel_, &length), 0);
  EXPECT_EQ(length, 10000u);
  EXPECT_EQ(channel_->mode, OUT_MODE_PRINTER);
  EXPECT_EQ(channel_->file, INVALID_HANDLE_VALUE);
}

TEST_F(FileRetryBox, CancelFailsTheWriteWithAnEmptyBuffer) {
  // These 100 bytes are buffered and go out first, so 3,900 bytes of the large write fit before
  // the cap of 4,000 is reached.
  ASSERT_EQ(OUT_Write(channel_, 100, data_.data()), 100);
  pt::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, RetryStyle()});
  EXPECT_EQ(OUT_Write(channel_, 10000, data_.data()), -1);
  EXPECT_EQ(channel_->buffered, 0u);
  EXPECT_EQ(ReadHostFile(kFormFile).size(), 4000u);
}

TEST_F(FileRetryBox, TheFormCodesTextNumberNamesTheTextAndAMissingTextFailsWithoutABox) {
  channel_->textNumber = 2;
  pt::ExpectMessageBox({IDCANCEL, LoadText(module_, 2), LoadText(module_, 6), RetryStyle()});
  EXPECT_EQ(OUT_Write(channel_, 10000, data_.data()), -1);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
  // Takes note of the lost write. If it were left pending, the next write would be refused for
  // that reason and would not show what a missing text does.
  EXPECT_EQ(OUT_CheckWrites(channel_), -1);

  channel_->textNumber = 9999;  // no such string
  // The write fails as if the user had cancelled, and the count of boxes stays at 1.
  EXPECT_EQ(OUT_Write(channel_, 10000, data_.data()), -1);
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u) << "no second box";
}

// The document code's operations find the channel in the device record.
class JobOutputTest : public ChannelFixture {
 protected:
  // The record gets the printer but no channel; the tests create it themselves so that they can
  // check what creation does to the record.
  void SetUp() override {
    ChannelFixture::SetUp();
    pdev_ = std::make_unique<DeviceRecord>();
    pdev_->printer = printer_;
  }
  void TearDown() override {
    // The channel is destroyed before the base fixture takes the printer down, and the record's
    // pointer must be null afterwards.
    EXPECT_EQ(RJOB_DestroyOutputChannel(pdev_.get()), 0);
    EXPECT_EQ(pdev_->outputChannel, nullptr);
    ChannelFixture::TearDown();
  }
  std::unique_ptr<DeviceRecord> pdev_;
};

TEST_F(JobOutputTest, TheRecordsChannelOpensWritesOnlyInABegunJobAndClosesByItsSink) {
  // Set to active on purpose, so that the 0 below shows creation resetting it. The same is done
  // again before RJOB_OpenOutput, where the colour collector is switched on for the same reason.
  pdev_->jobState.recordingState = RJOB_REC_ACTIVE;
  ASSERT_EQ(RJOB_CreateOutputChannel(pdev_.get()), 0);
  ASSERT_NE(pdev_->outputChannel, nullptr);
  EXPECT_EQ(pdev_->jobState.recordingState, 0u);

  pdev_->jobState.recordingState = RJOB_REC_ACTIVE;
  ASSERT_EQ(CLR_InitColorCollector(&pdev_->jobState.colorCollector, 1, 4, 0), 0);
  ASSERT_EQ(RJOB_OpenOutput(pdev_.get(), printer_), 0);
  EXPECT_EQ(pdev_->jobState.recordingState, 0u);
  EXPECT_EQ(pdev_->jobState.colorCollector.enabled, 0u) << "the collector is off until a page turns it on";

  EXPECT_EQ(RJOB_Write(pdev_.get(), 3, "pre"), -1) << "no PCL XL job yet";
  pdev_->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
  // RJOB_Write answers 0 for success, not the number of bytes as OUT_Write does.
  ASSERT_EQ(RJOB_Write(pdev_.get(), 4, "job:"), 0);
  // The record's own handle is closed as the spooler's: it stays open.
  ASSERT_EQ(RJOB_CloseJobOutput(pdev_.get()), 0);
  EXPECT_EQ(JobBytes(0), (Bytes{'j', 'o', 'b', ':'}));
  EXPECT_EQ(RJOB_CloseOutput(pdev_.get()), 0) << "nothing open: still 0";

  // A job of the channel's own is ended and closed.
  ASSERT_EQ(RJOB_OpenOutput(pdev_.get(), printer_), 0);
  ASSERT_EQ(RJOB_OpenOwnJob(pdev_.get(), printer_, TEXT("own")), 0);
  ASSERT_EQ(RJOB_Write(pdev_.get(), 3, "own"), 0);
  // The same call that left the borrowed handle open above now has to end the job, since the sink
  // is the channel's own.
  ASSERT_EQ(RJOB_CloseJobOutput(pdev_.get()), 0);
  EXPECT_TRUE(Jobs().back().ended);
  EXPECT_EQ(Bytes(Jobs().back().Bytes()), (Bytes{'o', 'w', 'n'}));
}

TEST_F(JobOutputTest, ATemporaryOutputFileIsNamedKeptAndClosed) {
  ASSERT_EQ(RJOB_CreateOutputChannel(pdev_.get()), 0);
  ASSERT_EQ(RJOB_OpenOutput(pdev_.get(), printer_), 0);
  pdev_->jobState.jobFlags = RJOB_FLAG_DOC_SET_UP | RJOB_FLAG_JOB_BEGUN;
  ASSERT_EQ(RJOB_OpenTempOutputFile(pdev_.get()), 0);
  // A copy, because the name is needed after the file is closed and the record's field is emptied
  // by the failed open further down.
  const Text name = pdev_->outputTempName;
  ASSERT_FALSE(name.empty());
  EXPECT_NE(name.find(TEXT("ZQP")), Text::npos) << "the default prefix";
  ASSERT_EQ(RJOB_Write(pdev_.get(), 4, "form"), 0);
  ASSERT_EQ(RJOB_CloseOutputFile(pdev_.get()), 0);
  EXPECT_EQ(pdev_->outputChannel->mode, OUT_MODE_PRINTER);
  EXPECT_EQ(ReadHostFile(name.c_str()), (Bytes{'f', 'o', 'r', 'm'}));
  // Closing the file has already put the channel back on the printer; asking for it once more
  // still returns 0.
  EXPECT_EQ(RJOB_SwitchToPrinter(pdev_.get()), 0);
  EXPECT_TRUE(DeleteFileW(name.c_str()));

  // A file that cannot be opened leaves no name and no file: the first
  // CreateFileW reserves the name, the second is the channel's.
  WCHAR folder[MAX_PATH];
  ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
  const std::string tempFolder = pt::LinuxPathOf(folder);
  // Counts the entries of the temporary folder. The failed open leaves no name to look for, so an
  // unchanged count is the sign that the reserved file was removed.
  auto filesInTemp = [&tempFolder] {
    return std::distance(std::filesystem::directory_iterator(tempFolder), std::filesystem::directory_iterator());
  };
  const auto before = filesInTemp();
  pt::FailNthCall("CreateFileW", 2);
  EXPECT_EQ(RJOB_OpenTempOutputFile(pdev_.get()), -1);
  EXPECT_EQ(pdev_->outputTempName[0], 0);
  EXPECT_EQ(filesInTemp(), before);
  // The failed open happens while the printer is current, and it has to stay current.
  EXPECT_EQ(pdev_->outputChannel->mode, OUT_MODE_PRINTER);
  EXPECT_EQ(RJOB_CloseOutput(pdev_.get()), 0);
}

}  // namespace
}  // namespace channel_test
