// Whole fax jobs on the fax model: escape 0x5024, the cover page, a job per
// recipient, cover-only jobs, the cover file and the files a fax job names.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_kernel.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fax_world.h"
#include "job/fax_job.h"
#include "job/job_sequence.h"
#include "pclxl/xl_operators.h"
#include "special_files.h"

namespace kestgr_test {
namespace {

using FaxJobText = std::basic_string<WCHAR>;

class FaxJobTest : public FaxWorld {
 protected:
  const std::vector<FaxRecipient> three = {{0, TEXT("5550101"), TEXT("Ada"), TEXT("Analytic")},
                                           {0, TEXT("5550202"), TEXT("Brian"), TEXT("Bell")},
                                           {0, TEXT("5550303"), TEXT("Cleo"), TEXT("Cable")}};

  static std::string AsText(const std::vector<BYTE>& bytes) { return std::string(bytes.begin(), bytes.end()); }

  // The operators of a job up to its first cover record, which the PCL XL
  // decoder does not read.
  static std::vector<const pclxl::Operator*> OperatorsBefore(const pclxl::Job& job, size_t end) {
    std::vector<const pclxl::Operator*> out;
    for (const pclxl::Operator* op : job.Operators())
      if (op->offset < end) out.push_back(op);
    return out;
  }

  // The cover page at the start of a job: BeginPage with media source 0 and
  // the "ZQSR" comment before the text block.
  void ExpectCoverPageFirst(const std::vector<BYTE>& bytes) {
    const std::vector<size_t> blocks = FaxFind(bytes, "ARAK");
    ASSERT_EQ(blocks.size(), 1u);
    const pclxl::Job job = Decode(bytes);
    const std::vector<const pclxl::Operator*> ops = OperatorsBefore(job, blocks[0]);
    std::vector<std::string> names;
    for (const pclxl::Operator* op : ops) names.emplace_back(op->name);
    ASSERT_EQ(CountOf(names, "BeginPage"), 1u);
    for (const pclxl::Operator* op : ops) {
      if (op->name == "BeginPage") {
        EXPECT_EQ(op->At("MediaSource").Integer(), 0);
      }
    }
    // Colour code 1 goes out as the page's colour comment before its BeginPage.
    const std::vector<std::string> comments = Comments(job);
    EXPECT_NE(std::find(comments.begin(), comments.end(), "ZQPC=01"), comments.end());
    EXPECT_NE(std::find(comments.begin(), comments.end(), "ZQSR=00"), comments.end());
  }
};

TEST_F(FaxJobTest, FaxDataEscapeKeepsOnlyAWellFormedList) {
  StartDocument();
  // A null block answers 0 and keeps nothing.
  EXPECT_EQ(Raw(DRVESC_SET_FAX_DATA, nullptr, 100, nullptr, 0), 0);
  EXPECT_EQ(Pdev()->faxData, nullptr);
  EXPECT_EQ(Esc(DRVESC_SET_FAX_DATA, FaxListBlock(three)), 1);
  ASSERT_NE(Pdev()->faxData, nullptr);
  EXPECT_EQ(FAX_GetRecipientCount(Pdev()), 3);
  FaxRecipientRecord recipient{};
  EXPECT_EQ(FAX_GetRecipient(Pdev(), 2, &recipient), 0);
  EXPECT_EQ(FaxJobText(recipient.entry.szNumber), TEXT("5550303"));
  EXPECT_EQ(FAX_GetRecipient(Pdev(), 3, &recipient), -1);
  // A wrong signature, a count the length does not carry and a cut list are
  // refused, and the earlier list is gone too.
  std::vector<BYTE> wrong = FaxListBlock(three);
  std::vector<BYTE> cut = FaxListBlock(three);
  cut.pop_back();
  wrong[2] = 'X';
  const std::vector<std::vector<BYTE>> refused = {
      wrong, FaxListBlock(three, TEXT(""), TEXT(""), 4), FaxListBlock(three, TEXT(""), TEXT(""), 2),
      cut, std::vector<BYTE>(15, 0)};
  for (const std::vector<BYTE>& block : refused) {
    ASSERT_EQ(Esc(DRVESC_SET_FAX_DATA, FaxListBlock(three)), 1);
    EXPECT_EQ(Esc(DRVESC_SET_FAX_DATA, block), -1) << block.size();
    EXPECT_EQ(Pdev()->faxData, nullptr);
    EXPECT_EQ(FAX_GetRecipient(Pdev(), 0, &recipient), -1);
  }
  // Inside a bracket opened out of its moment the list is ignored.
  ASSERT_TRUE(Player().StartPage());
  ASSERT_EQ(RJOB_EnsurePageStarted(Pdev()), 0);
  ASSERT_EQ(Transfer(0), 1);
  EXPECT_EQ(Esc(DRVESC_SET_FAX_DATA, FaxListBlock(three)), 1);
  EXPECT_EQ(Pdev()->faxData, nullptr);
  ASSERT_EQ(Transfer(1), 1);
  ASSERT_EQ(Esc(DRVESC_SET_FAX_DATA, FaxListBlock(three)), 1);
  ASSERT_TRUE(Player().SendPage());
  ASSERT_TRUE(Player().EndDoc());
  // The job's end frees the kept list.
  EXPECT_EQ(Pdev()->faxData, nullptr);
}

TEST_F(FaxJobTest, ThreeRecipientsGetAJobEachStartingWithItsCover) {
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 3}}, {{kFaxSetSenderName, TEXT("Sender Desk")}},
           FaxListBlock(three, TEXT("Quarterly"), TEXT("See the figures")));
  ASSERT_NE(Pdev()->faxOptions.perRecipient, 0);
  FinishFax(2);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
  ASSERT_EQ(jobs.size(), 3u);
  for (size_t i = 0; i < jobs.size(); ++i) {
    SCOPED_TRACE(i);
    const std::vector<BYTE> bytes = jobs[i].Bytes();
    const std::string text = AsText(bytes);
    EXPECT_TRUE(jobs[i].ended);
    EXPECT_FALSE(jobs[i].aborted);
    if (i > 0) {
      EXPECT_EQ(FaxJobText(jobs[i].datatype.c_str()), TEXT("RAW"));
    }
    // Each header names its own recipient only.
    for (size_t r = 0; r < three.size(); ++r) {
      const std::string number = r == 0 ? "5550101" : r == 1 ? "5550202" : "5550303";
      const size_t cover = text.find("ARAK");
      ASSERT_NE(cover, std::string::npos);
      EXPECT_EQ(text.substr(0, cover).find(number) != std::string::npos, r == i) << number;
    }
    ExpectCoverPageFirst(bytes);
    // The cover names the recipient; the two recorded pages follow it.
    const std::string name = i == 0 ? "Ada" : i == 1 ? "Brian" : "Cleo";
    EXPECT_NE(text.find(name), std::string::npos);
    EXPECT_NE(text.find("Sender Desk"), std::string::npos);
    EXPECT_NE(text.find("See the figures"), std::string::npos);
  }
}

TEST_F(FaxJobTest, OneCoverForAllRecipientsNamesThemAllInOneHeader) {
  // With the sender's own recipient text (379) the job has one cover and one header.
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 3}, {kFaxSetSenderAsRecipient, 1}}, {}, FaxListBlock(three));
  EXPECT_EQ(Pdev()->faxOptions.perRecipient, 0);
  FinishFax(1);
  const std::vector<BYTE> bytes = JobBytes();
  const std::string text = AsText(bytes);
  const size_t cover = text.find("ARAK");
  ASSERT_NE(cover, std::string::npos);
  for (const char* number : {"5550101", "5550202", "5550303"})
    EXPECT_NE(text.substr(0, cover).find(number), std::string::npos) << number;
  ExpectCoverPageFirst(bytes);
}

TEST_F(FaxJobTest, CoverOnlyJobIsItsCoverPage) {
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 1}, {kFaxSetCoverOnly, 1}}, {}, FaxListBlock({three[0]}));
  ASSERT_TRUE(Player().StartPage());
  // Drawing finds no page to draw on, and the document does not fail.
  EXPECT_EQ(RJOB_EnsurePageStarted(Pdev()), -1);
  EXPECT_EQ(Pdev()->documentFlags & PDEV_DOC_FAILED, 0u);
  EXPECT_EQ(RJOB_EnsurePageStarted(Pdev()), -1);
  ASSERT_TRUE(Player().SendPage());
  FinishFax(1);
  const std::vector<BYTE> bytes = JobBytes();
  ExpectCoverPageFirst(bytes);
  // No document page, and the job ends with its trailer.
  const std::string text = AsText(bytes);
  EXPECT_EQ(FaxFind(bytes, "ARAK").size(), 1u);
  EXPECT_EQ(FaxFind(bytes, "\x1b%-12345X").size(), 2u);
  // Cover only: the header names no recipient.
  EXPECT_EQ(text.substr(0, text.find("ARAK")).find("5550101"), std::string::npos);
}

TEST_F(FaxJobTest, CoverPaperIsRecordNineWithItsCodeAndNoCustomSize) {
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 1}, {kFaxSetCoverOnly, 1}}, {}, FaxListBlock({three[0]}));
  PaperGeometry paper{};
  WORD value = 0xBEEF;
  FLOAT custom[2] = {99.0f, 99.0f};
  ASSERT_EQ(FAX_GetCoverPaper(Pdev(), &paper, &value, custom), 0);
  EXPECT_EQ(paper.paperValue, 9);
  EXPECT_EQ(paper.width, 2100);
  EXPECT_EQ(paper.height, 2970);
  EXPECT_EQ(value, 2) << "A4's media size code";
  EXPECT_EQ(custom[0], 0.0f);
  EXPECT_EQ(custom[1], 0.0f);
  ASSERT_EQ(FAX_GetCoverPaper(Pdev(), &paper, nullptr, nullptr), 0) << "both are optional";
  FinishFax(1);
  // The cover page goes out as A4 by its code, without a custom size.
  const std::vector<BYTE> bytes = JobBytes();
  const std::vector<size_t> blocks = FaxFind(bytes, "ARAK");
  ASSERT_EQ(blocks.size(), 1u);
  const pclxl::Job job = Decode(bytes);
  const pclxl::Operator* begin = nullptr;
  for (const pclxl::Operator* op : OperatorsBefore(job, blocks[0]))
    if (begin == nullptr && op->name == "BeginPage") begin = op;
  ASSERT_NE(begin, nullptr);
  EXPECT_EQ(begin->At("MediaSize").Integer(), 2);
  EXPECT_FALSE(begin->Has("CustomMediaSize"));
}

// The stored-job type the job information gives a one-page fax sent with
// setting 1800 (a timed send) at `timed`.
class FaxStoredJobType : public FaxJobTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(FaxStoredJobType, ATimedFaxIsADelayedJob) {
  const DWORD timed = GetParam();
  StartFax({{kFaxSetRecipients, 1}, {kFaxSetTimedSend, timed}}, {}, FaxListBlock({three[0]}));
  EXPECT_EQ(Pdev()->faxOptions.timedSend, timed == 1 ? 1 : 0);
  FinishFax(1);
  const std::string text = AsText(JobBytes());
  EXPECT_NE(text.find(timed == 1 ? "STOREDJOBTYPE=DELAY" : "STOREDJOBTYPE=IMMEDIATE"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(TimedSend, FaxStoredJobType, ::testing::Values(0u, 1u, 2u));

TEST_F(FaxJobTest, CoverSheetOnlyWithoutAPageDrawnStillSendsTheCover) {
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 1}, {kFaxSetCoverOnly, 1}}, {}, FaxListBlock({three[0]}));
  FinishFax(1);
  EXPECT_EQ(FaxFind(JobBytes(), "ARAK").size(), 1u);
}

TEST_F(FaxJobTest, CoverTextWithoutAWidthFailsTheCoverAndTheJob) {
  // The cover fonts have no width for the accented letter of the name.
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetRecipients, 1}}, {},
           FaxListBlock({{0, TEXT("5550101"), TEXT("Ren\u00e9e"), TEXT("")}}));
  ASSERT_TRUE(Player().StartPage());
  EXPECT_EQ(RJOB_EnsurePageStarted(Pdev()), -1);
  EXPECT_NE(Pdev()->jobState.jobFlags & RJOB_FLAG_ABORTED, 0u);
  EXPECT_NE(Pdev()->documentFlags & PDEV_DOC_FAILED, 0u);
  EXPECT_FALSE(Player().SendPage());
  EXPECT_TRUE(Player().EndDoc());
  EXPECT_TRUE(FaxFind(JobBytes(), "ARAK").empty());
}

TEST_F(FaxJobTest, CoverFileIsCopiedWholeWithTheDocumentName) {
  // The model's cover file in the driver's folder: 40 KB of varied bytes.
  std::vector<BYTE> cover(40 * 1024);
  for (size_t i = 0; i < cover.size(); ++i) cover[i] = static_cast<BYTE>((i * 131 + i / 256) & 0xFF);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Drivers"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Drivers\\x64"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Drivers\\x64\\3"), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
  HANDLE file = CreateFileW(TEXT("C:\\Drivers\\x64\\3\\FAXCOVER.BIN"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ASSERT_TRUE(WriteFile(file, cover.data(), static_cast<DWORD>(cover.size()), &written, nullptr));
  CloseHandle(file);
  const std::size_t handles = pt::LiveHandleCount();
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetCoverKind, 1}, {kFaxSetRecipients, 1}}, {{kFaxSetDocPath, TEXT("C:\\Docs\\Report.doc")}},
           FaxListBlock({three[0]}));
  FinishFax(1);
  const std::vector<BYTE> bytes = JobBytes();
  // The file, then the document-name record, inside the cover page.
  const auto at = std::search(bytes.begin(), bytes.end(), cover.begin(), cover.end());
  ASSERT_NE(at, bytes.end());
  const std::string name = std::string("Eg") + '\0' + '\x06' + "Report";
  EXPECT_EQ(std::string(at + static_cast<std::ptrdiff_t>(cover.size()),
                        at + static_cast<std::ptrdiff_t>(cover.size() + name.size())),
            name);
  EXPECT_TRUE(FaxFind(bytes, "ARAK").empty());
  // Copied in blocks of at most 16,384 bytes, each going to the spooler whole.
  std::vector<size_t> blocks;
  const std::vector<pt::SpoolerJob> spooled = pt::SpoolerJobs(W(kPrinterName));
  for (const std::vector<BYTE>& piece : spooled[0].pieces)
    if (piece.size() > 4096) blocks.push_back(piece.size());
  EXPECT_EQ(blocks, (std::vector<size_t>{16384, 16384, 8192}));
  playerHolder.reset();
  EXPECT_EQ(pt::LiveHandleCount(), handles);

  // Without the file the page has the document name alone.
  pt::ResetSpooler();
  World(TEXT("X:\\ZQM5530P.DDD"));
  ASSERT_TRUE(DeleteFileW(TEXT("C:\\Drivers\\x64\\3\\FAXCOVER.BIN")));
  playerHolder = std::make_unique<pt::EnginePlayer>();
  StartFax({{kFaxSetCoverOn, 1}, {kFaxSetCoverKind, 1}, {kFaxSetRecipients, 1}}, {{kFaxSetDocPath, TEXT("C:\\Docs\\Report.doc")}},
           FaxListBlock({three[0]}));
  FinishFax(1);
  const std::vector<BYTE> plain = JobBytes();
  EXPECT_EQ(FaxFind(plain, name).size(), 1u);
  EXPECT_EQ(std::search(plain.begin(), plain.end(), cover.begin(), cover.begin() + 512), plain.end());
}

TEST_F(FaxJobTest, OneTimeFileIsDeletedOnlyInsideATemporaryFolder) {
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const FaxJobText oneTime = FaxJobText(temp) + TEXT("fax1.dat");
  for (const FaxJobText& path : {oneTime, FaxJobText(TEXT("C:\\Windows\\win.ini"))}) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    CreateDirectoryW(TEXT("C:\\Windows"), nullptr);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    playerHolder = std::make_unique<pt::EnginePlayer>();
    StartFax({{kFaxSetRecipients, 1}}, {{kFaxSetOneTime, path}}, FaxListBlock({three[0]}));
    FinishFax(1);
    const bool kept = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(kept, path != oneTime);
    pt::ResetSpooler();
    World(TEXT("X:\\ZQM5530P.DDD"));
  }
}

// Inside a temporary folder too, only a regular file is deleted: a link, a
// FIFO, a device or a folder named by setting 375 stays.
TEST_F(FaxJobTest, OneTimeNameThatIsNotARegularFileIsLeftAlone) {
  WCHAR temp[MAX_PATH] = {};
  ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
  const FaxJobText path = FaxJobText(temp) + TEXT("fax2.dat");
  const std::string linuxPath = pt::LinuxPathOf(path.c_str());
  for (const special_files::Kind kind : special_files::kAll) {
    SCOPED_TRACE(special_files::NameOf(kind));
    std::string reason;
    if (!special_files::Make(kind, linuxPath, "kept", &reason)) {
      ASSERT_EQ(kind, special_files::Kind::Device) << reason;
      continue;  // making a device needs a right this run lacks
    }
    playerHolder = std::make_unique<pt::EnginePlayer>();
    StartFax({{kFaxSetRecipients, 1}}, {{kFaxSetOneTime, path}}, FaxListBlock({three[0]}));
    FinishFax(1);
    EXPECT_TRUE(special_files::Present(linuxPath));
    std::error_code ec;
    std::filesystem::remove_all(linuxPath, ec);
    pt::ResetSpooler();
    World(TEXT("X:\\ZQM5530P.DDD"));
  }
}

TEST_F(FaxJobTest, MissingFaxInformationFileAbortsTheJobAfterItsHeader) {
  const std::size_t handles = pt::LiveHandleCount();
  StartFax({{kFaxSetRecipients, 1}, {kFaxSetJobType, 5}}, {{kFaxSetInfoFile, TEXT("C:\\Fax\\missing.txt")}},
           FaxListBlock({three[0]}));
  SetValues({{kFaxSetInfoKit, 1}});
  ASSERT_TRUE(Player().StartPage());
  EXPECT_EQ(RJOB_EnsurePageStarted(Pdev()), -1);
  EXPECT_NE(Pdev()->jobState.jobFlags & RJOB_FLAG_ABORTED, 0u);
  EXPECT_FALSE(Player().SendPage());
  EXPECT_TRUE(Player().EndDoc());
  EXPECT_EQ(CountOf(Names(Decode(JobBytes())), "BeginPage"), 0u);
  playerHolder.reset();
  EXPECT_EQ(pt::LiveHandleCount(), handles);

  // With the file there the job prints.
  pt::ResetSpooler();
  World(TEXT("X:\\ZQM5530P.DDD"));
  CreateDirectoryW(TEXT("C:\\Fax"), nullptr);
  HANDLE file = CreateFileW(TEXT("C:\\Fax\\info.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
  playerHolder = std::make_unique<pt::EnginePlayer>();
  StartFax({{kFaxSetRecipients, 1}, {kFaxSetJobType, 5}}, {{kFaxSetInfoFile, TEXT("C:\\Fax\\info.txt")}},
           FaxListBlock({three[0]}));
  SetValues({{kFaxSetInfoKit, 1}});
  FinishFax(1);
  ExpectValidJob(JobBytes());
}

}  // namespace
}  // namespace kestgr_test
