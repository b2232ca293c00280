// Saved job files sent to the printer again, as one table of small byte
// fixtures over a model whose jobs end with a job-information block (the
// default database) and one whose jobs end with a plain trailer: what reaches
// the spooler, and what is refused with the spooler job aborted.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "devmode/devmode_internal.h"
#include "item_table.h"
#include "pjl/pjl_header.h"
#include "saved_job/saved_job.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

inline constexpr const char16_t* kPlainEndVariant = u"F:\\UIEND1.DDD";
inline constexpr const char16_t* kSavedPath = u"C:\\Stored jobs\\Monthly form.prn";

const std::string kExit = "\x1b%-12345X";
// A stored body: the stream's start, binary bytes with zeros among them, and
// lines that only look like header or ending lines.
const std::string kBody = std::string(") HP-PCL XL;2;0\n\x01\x00\x7f\xc0\x00", 21) +
                          "@PL> not a header here\n" + std::string(600, '\x55') + "\n";
const std::string kLanguageHeader = kExit + "@PJL JOB NAME=\"form\"\n@PJL ENTER LANGUAGE=PCLXL\n";
const std::string kPlHeader = kExit + "@PJL JOB NAME=\"form\"\n@PL> PCLXL\n";
const std::string kJobInfoEnding =
    kExit + "@PJL COMMENT ZQJOBINFO VERSION=1\n@PJL COMMENT ZQJOBINFO END\n@PJL EOJ\n";
const std::string kPlainEnding = kExit + "@EOJO\n";

// The trailers the two models give a job cut at its last exit.
const std::string kFreshPlainTrailer = kExit + "@EOJO\n";
const std::string kFreshJobInfoTrailer = kExit +
                                         "@PJL COMMENT ZQJOBINFO VERSION=1.1.0\n"
                                         "@PJL COMMENT ZQJOBINFO BEGIN\n"
                                         "@PJL COMMENT ZQJOBINFO PDLTYPE=PDL[MORAV]:VERSION[1.8.2]\n"
                                         "@PJL COMMENT ZQJOBINFO JOBTYPE=FORMREGISTRATION\n"
                                         "@PJL COMMENT ZQJOBINFO END\n"
                                         "@PJL EOJ\n";

// A header line of exactly the bound, and the same line ended otherwise.
std::string BoundLine(const std::string& ending) {
  std::string line = "@PJL ENTER LANGUAGE=PCLXL";
  line.resize(DOCEV_SAVED_LINE_MAX, ' ');
  return line + ending;
}

class SavedJobFiles : public UiEntryEnv {
 protected:
  void SetUp() override {
    UiEntryEnv::SetUp();
    // The header's date and time comments stay the same for the expectation.
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
    World(kDefaultDatabase);
    UseModel(kDefaultDatabase);
    std::filesystem::create_directories(driver_env::Linux(W(u"C:\\Stored jobs")));
  }
  void TearDown() override {
    pt::ShortenNthWrite(0, 0);
    UiEntryEnv::TearDown();
  }

  void UseModel(const char16_t* database) {
    Open(database);
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
  }

  static void WriteFile(const std::string& bytes) {
    std::ofstream out(driver_env::Linux(W(kSavedPath)), std::ios::binary | std::ios::trunc);
    out << bytes;
  }

  INT Print() {
    return DOCEV_PrintSavedJobFile(context, settings.data(), printer.data(), W(kSavedPath), W(kPrinterName),
                                   TEXT("LPT1:"));
  }

  // The header the job must begin with: made from a copy of the settings
  // marked as a saved job of one sheet, one page a side.
  std::string ExpectedHeader() {
    std::vector<BYTE> copy = settings;
    EXPECT_TRUE(DEVM_WriteNumber(336, copy.data(), printer.data(), 1));
    EXPECT_TRUE(DEVM_WriteNumber(321, copy.data(), printer.data(), 0));
    EXPECT_TRUE(DEVM_WriteNumber(295, copy.data(), printer.data(), 1));
    HANDLE handle = OpenPrinter(PRINTER_ACCESS_USE);
    PjlHeaderContext job = {};
    job.pSettings = copy.data();
    job.pPrinterSettings = printer.data();
    job.fAttributeLines = 1;
    job.hPrinter = handle;
    std::vector<char> text(static_cast<size_t>(PJL_GetHeaderSize(context->main, context->companion)), 0);
    const INT length = PJL_WriteJobHeader(context->main, context->companion, &job, text.data());
    ClosePrinter(handle);
    EXPECT_GT(length, 0);
    return std::string(text.data(), length > 0 ? static_cast<size_t>(length) : 0);
  }

  static std::string Sent(const pt::SpoolerJob& job) {
    const std::vector<BYTE> bytes = job.Bytes();
    return std::string(bytes.begin(), bytes.end());
  }
};

struct SavedJobRow {
  const char* name;
  std::string file;
  const char16_t* model;
  INT result;
  std::string afterHeader;  // what follows the fresh header when printed
};

TEST_F(SavedJobFiles, TableOfStoredJobs) {
  const std::vector<SavedJobRow> rows = {
      {"job-information ending on its own kind of model: copied to its end",
       kLanguageHeader + kBody + kJobInfoEnding, kDefaultDatabase, 0, kBody + kJobInfoEnding},
      {"job-information ending on a plain model: cut at its last exit, fresh trailer",
       kLanguageHeader + kBody + kJobInfoEnding, kPlainEndVariant, 0, kBody + kFreshPlainTrailer},
      {"@PL> header on a plain model: copied whole", kPlHeader + kBody + kPlainEnding, kPlainEndVariant, 0,
       kBody + kPlainEnding},
      {"@PL> header on a job-information model: cut, job-information trailer", kPlHeader + kBody + kPlainEnding,
       kDefaultDatabase, 0, kBody + kFreshJobInfoTrailer},
      {"language header with a plain ending on a plain model: cut, fresh trailer",
       kLanguageHeader + kBody + kExit + "@PJL EOJ\n", kPlainEndVariant, 0, kBody + kFreshPlainTrailer},
      {"header line of exactly the bound with LF", BoundLine("\n") + kBody + kJobInfoEnding, kDefaultDatabase, 0,
       kBody + kJobInfoEnding},
      {"header line of exactly the bound with CR LF", BoundLine("\r\n") + kBody + kJobInfoEnding,
       kDefaultDatabase, 0, kBody + kJobInfoEnding},
      {"header line of the bound without a line end", BoundLine("X\n") + kBody + kJobInfoEnding, kDefaultDatabase,
       -1, ""},
      {"header line of the bound, CR without LF", BoundLine("\rX") + kBody + kJobInfoEnding, kDefaultDatabase, -1,
       ""},
      {"no header-end line", kExit + "@PJL JOB\n" + kBody + kJobInfoEnding, kDefaultDatabase, -1, ""},
      {"no exit in the last 1,024 bytes",
       kLanguageHeader + kBody + kJobInfoEnding + std::string(DOCEV_SAVED_TAIL_MAX, 'x'), kDefaultDatabase, -1, ""},
      {"a zero byte behind the last exit", kLanguageHeader + kBody + kExit + std::string("@PJL EOJ\n\0\n", 11),
       kDefaultDatabase, -1, ""},
      {"the only exit before the body start", kLanguageHeader + kBody, kDefaultDatabase, -1, ""},
      {"the only exit before the body start, plain model", kLanguageHeader + kBody, kPlainEndVariant, -1, ""},
      {"an empty file", "", kDefaultDatabase, -1, ""},
  };
  for (const SavedJobRow& row : rows) {
    SCOPED_TRACE(row.name);
    World(kDefaultDatabase);
    UseModel(row.model);
    WriteFile(row.file);
    const std::vector<BYTE> before = settings;
    ASSERT_EQ(Print(), row.result);
    EXPECT_EQ(settings, before) << "the caller's settings stay as they were";
    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs();
    ASSERT_EQ(jobs.size(), 1u);
    const pt::SpoolerJob& job = jobs[0];
    EXPECT_EQ(job.document, WText(TEXT("Monthly form.prn")));
    EXPECT_EQ(job.datatype, WText(TEXT("RAW")));
    for (const std::vector<BYTE>& piece : job.pieces) EXPECT_LE(piece.size(), 512u);
    if (row.result == 0) {
      EXPECT_FALSE(job.aborted);
      EXPECT_EQ(Sent(job), ExpectedHeader() + row.afterHeader);
    } else {
      EXPECT_TRUE(job.aborted);
    }
  }
}

TEST_F(SavedJobFiles, BodyOffsetsAndKinds) {
  struct Row {
    std::string file;
    INT found;
    DWORD start, end, kind;
  };
  const std::string languageJob = kLanguageHeader + kBody + kJobInfoEnding;
  const std::string plJob = kPlHeader + kBody + kPlainEnding;
  const std::vector<Row> rows = {
      {languageJob, 1, static_cast<DWORD>(kLanguageHeader.size()),
       static_cast<DWORD>(kLanguageHeader.size() + kBody.size()), DOCEV_SAVED_KIND_JOB_INFO},
      {plJob, 1, static_cast<DWORD>(kPlHeader.size()), static_cast<DWORD>(kPlHeader.size() + kBody.size()),
       DOCEV_SAVED_KIND_PL},
      {kLanguageHeader + kBody + kExit, 1, static_cast<DWORD>(kLanguageHeader.size()),
       static_cast<DWORD>(kLanguageHeader.size() + kBody.size()), DOCEV_SAVED_KIND_LANGUAGE},
      // An exit right behind the header closes an empty body: not behind the start.
      {kLanguageHeader + kExit, 0, 0, 0, 0},
  };
  for (const Row& row : rows) {
    WriteFile(row.file);
    HANDLE file = CreateFileW(W(kSavedPath), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD size = 99, start = 99, end = 99, kind = 99;
    EXPECT_EQ(DOCEV_FindSavedJobBody(file, &size, &start, &end, &kind), row.found);
    CloseHandle(file);
    EXPECT_EQ(size, row.found ? row.file.size() : 0u);
    EXPECT_EQ(start, row.start);
    EXPECT_EQ(end, row.end);
    EXPECT_EQ(kind, row.kind);
  }
}

TEST_F(SavedJobFiles, AShortWriteAbortsTheJob) {
  WriteFile(kLanguageHeader + kBody + kJobInfoEnding);
  // The header is the first write; the body's first piece comes back short.
  pt::ShortenNthWrite(2, 100);
  EXPECT_EQ(Print(), -1);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].aborted);
}

TEST_F(SavedJobFiles, AMissingFileOpensNoPrinter) {
  EXPECT_EQ(DOCEV_PrintSavedJobFile(context, settings.data(), printer.data(), TEXT("C:\\Stored jobs\\none.prn"),
                                    W(kPrinterName), TEXT("LPT1:")),
            -2);
  EXPECT_TRUE(pt::SpoolerJobs().empty());
  // An unknown printer fails after the file opened, with no job either.
  WriteFile(kLanguageHeader + kBody + kJobInfoEnding);
  EXPECT_EQ(DOCEV_PrintSavedJobFile(context, settings.data(), printer.data(), W(kSavedPath), TEXT("No such printer"),
                                    TEXT("LPT1:")),
            -1);
  EXPECT_TRUE(pt::SpoolerJobs().empty());
  // The file was closed on both roads: it opens unshared again.
  HANDLE file = CreateFileW(W(kSavedPath), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  EXPECT_NE(file, INVALID_HANDLE_VALUE);
  CloseHandle(file);
}

TEST_F(SavedJobFiles, TheOwnerStepProducesNoText) {
  // Settings 8201 and 1321 on: the owner is handed to the hook, which gives
  // no text, so the header carries none.
  Set(8201, 1);
  Set(1321, 1);
  char owner[DOCEV_SAVED_OWNER_CHARS];
  std::memset(owner, 'x', sizeof owner);
  EXPECT_EQ(DOCEV_BuildSavedJobOwner(owner, settings.data(), printer.data(), W(kPrinterName), TEXT("LPT1:")),
            nullptr);
  EXPECT_EQ(owner[0], '\0');
  WriteFile(kLanguageHeader + kBody + kJobInfoEnding);
  ASSERT_EQ(Print(), 0);
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(Sent(jobs[0]), ExpectedHeader() + kBody + kJobInfoEnding);
}

}  // namespace
}  // namespace ui_entry_test
