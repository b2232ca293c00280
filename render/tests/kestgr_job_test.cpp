// Whole jobs through the engine player: the framing of a job around its
// pages, as the printer receives it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "job/job_framing.h"
#include "job/job_sequence.h"
#include "output/page_recording.h"
#include "job_world.h"

namespace kestgr_test {
namespace {

using JobTest = JobWorld;

// The file is opened in binary so that its line ends are compared as they stand. A file that
// cannot be opened gives an empty string, so the comparison fails at the caller and not here.
std::string ReadGolden(const char* name) {
  std::ifstream file(std::string(KEST_JOB_GOLDEN_DIR) + "/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Makes the engine's calls one by one for a single undrawn page and checks the result three ways:
// the decoded listing against a golden file, the job check on the raw bytes, and the comments and
// closing bytes spelled out here.
TEST_F(JobTest, OnePageJobIsFramedAsThePrinterExpects) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  // Printer values go in between enabling the device and StartDoc, because StartDoc already judges
  // them: a bad one makes it fail, as the settings test further down shows.
  SetPrinterValues(player, {{kSetPclXlVersion, 0x02000000}});
  ASSERT_TRUE(player.StartDoc(u"Report")) << player.Error();
  ASSERT_TRUE(player.StartPage()) << player.Error();
  ASSERT_TRUE(player.SendPage()) << player.Error();
  ASSERT_TRUE(player.EndDoc()) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  const pclxl::Job job = Decode(bytes);
  ASSERT_TRUE(job.ok) << job.error;
  const std::string listing = pclxl::FormatJob(job);
  // The listing is streamed into the failure message, so a mismatch prints the whole decoded job,
  // ready to be held against the golden file.
  EXPECT_EQ(listing, ReadGolden("one_page_job.txt")) << listing;
  ExpectValidJob(bytes);
  // The times all read 0ms because nothing here moves the test clock. The log lines carry their
  // own quotation marks inside the comment; the two ZQ comments have none.
  EXPECT_EQ(Comments(job), (std::vector<std::string>{"\"[2024,01/03,09:05:07][Report][LPT1:]\"", "ZQPC=01",
                                                      "\"[0ms]StartPage\"", "ZQSR=00", "\"[0ms]EndPage of Logical\"",
                                                      "\"[0ms]EndPage of Physical\"", "\"[0ms]EndJob\""}));
  // The job ends with the universal exit and the end-of-job line, nothing after them.
  const std::string tail = "\x1b%-12345X@EOJO\n";
  // The tail is 15 bytes, 9 for the exit sequence and 6 for the line after it. Without this check
  // a shorter job would put the start of the range below before the first byte.
  ASSERT_GE(bytes.size(), tail.size());
  EXPECT_EQ(std::string(bytes.end() - static_cast<std::ptrdiff_t>(tail.size()), bytes.end()), tail);
}

// Colour mode 0 leaves it open whether the page is colour, so its BeginPage can be written only
// when the page is over. The full operator list is compared, which fixes both the order and the
// number of operators.
TEST_F(JobTest, AutomaticColourPageGetsItsBeginPageFromItsRecord) {
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayPages(player, MonoPage({{kSetColorMode, 0}}), 1)) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::vector<std::string> names = Names(Decode(bytes));
  // The page is held back until its end, then replayed behind its BeginPage;
  // the record left a PushGS where the page began.
  const std::vector<std::string> expected = {"BeginSession", "OpenDataSource", "Comment", "Comment", "BeginPage",
                                             "PushGS",       "Comment",        "SetPageRotation", "SetPageDefaultCTM",
                                             "SetPageOrigin", "SetPageScale",  "SetPageRotation", "Comment",
                                             "Comment",      "EndPage",        "Comment", "Comment",
                                             "CloseDataSource", "EndSession"};
  EXPECT_EQ(names, expected);
  // Comment 0 is the line with date and names, so the page's colour comment is at 1. A page that
  // nothing marked as colour gets 01; one that was marked gets 03, as in the colour page test
  // below.
  EXPECT_EQ(Comments(Decode(bytes))[1], "ZQPC=01");
}

// Covers two ways to end with no output: a document of zero pages, and one whose single page is
// blank and skipped. PlayPages must succeed in both, so the empty job is a normal result and not
// the trace of a failure.
TEST_F(JobTest, DocumentsWithoutAPrintedPageWriteNothing) {
  {
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayPages(player, MonoPage(), 0)) << player.Error();
    EXPECT_TRUE(JobBytes().empty());
  }
  // The first player is gone by now, destroyed at the end of its block, so the second case starts
  // with a fresh spooler and a newly set up model.
  pt::ResetSpooler();
  UseModel(Model::kPlainTrailer);
  {
    // Blank pages are skipped: the only page, never drawn on, begins no job.
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayPages(player, MonoPage({{kSetSkipBlank, 1}}), 1)) << player.Error();
    EXPECT_TRUE(JobBytes().empty());
  }
}

// Every row must be refused by StartDoc, not earlier: loading the driver and enabling the device
// still succeed with the bad setting in place.
TEST_F(JobTest, SettingsTheDriverCannotPrintWithFailTheDocument) {
  struct SnapshotCase {
    const char* what;
    // Overrides go into the device mode handed to EnableDevice; printerValues are set on the
    // enabled device afterwards. A row uses one of the two and leaves the other empty.
    std::vector<std::pair<WORD, DWORD>> overrides;
    std::vector<std::pair<WORD, DWORD>> printerValues;
  };
  // Rows with two overrides first choose the mode in which the second value counts: poster is 1
  // and booklet is 2, so a poster size of 600 is tried under 1 and a booklet split of 3 under 2.
  const std::vector<SnapshotCase> cases = {
      {"N-up 3", {{kSetNup, 3}}, {}},
      {"duplex 0", {{kSetDuplex, 0}}, {}},
      {"setting 321 = 3", {{kSetPosterBooklet, 3}}, {}},
      {"poster of size 600", {{kSetPosterBooklet, 1}, {kSetPosterSize, 600}}, {}},
      {"booklet split 3", {{kSetPosterBooklet, 2}, {kSetBookletSplit, 3}}, {}},
      {"cover mode 3", {{kSetCoverMode, 3}}, {}},
      {"colour mode 4", {{kSetColorMode, 4}}, {}},
      {"colour count mode 2", {}, {{kSetColorCountSetup, 0x0200}}},
      {"no page transformation", {{kSetNoTransform, 1}}, {}},
  };
  // Each row gets a reset spooler, a fresh model and its own player, so the check for an empty job
  // cannot see bytes or flags left by the row before.
  for (const auto& [what, overrides, printerValues] : cases) {
    SCOPED_TRACE(what);
    pt::ResetSpooler();
    UseModel(Model::kPlainTrailer);
    pt::EnginePlayer player;
    ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
    ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage(overrides))) << player.Error();
    SetPrinterValues(player, printerValues);
    EXPECT_FALSE(player.StartDoc(u"Report"));
    auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
    // The failure has to last: a later attempt to start a page returns -1, the document flag stays
    // set and StartPage is refused. The result of EndDoc is left unchecked, since what counts is
    // that it writes nothing.
    EXPECT_EQ(RJOB_EnsurePageStarted(pdev), -1);
    EXPECT_NE(pdev->documentFlags & PDEV_DOC_FAILED, 0u);
    EXPECT_FALSE(player.StartPage());
    player.EndDoc();
    EXPECT_TRUE(JobBytes().empty());
  }
}

// A model without the page transformation cannot print: the document fails
// at its start and writes nothing.
TEST_F(JobTest, AModelWithoutPageTransformationFailsTheDocument) {
  // The drive has to be mapped before the next two lines, which name the model's file by its path
  // on N:.
  pt::MapDrive('N', KEST_NO_TRANSFORM_DIR);
  Open(u"N:\\ZQM5530P.DDD");
  World(TEXT("N:\\ZQM5530P.DDD"));
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  EXPECT_FALSE(player.StartDoc(u"Report"));
  EXPECT_EQ(RJOB_EnsurePageStarted(reinterpret_cast<DeviceRecord*>(player.Pdev())), -1);
  EXPECT_FALSE(player.StartPage());
  player.EndDoc();
  EXPECT_TRUE(JobBytes().empty());
}

// The stream header line names the protocol version the model's setting asks
// for and the system the driver runs on.
TEST_F(JobTest, StreamHeaderNamesProtocolAndSystem) {
  struct Case {
    const char* what;
    DWORD version;
    int windows;  // 0 XP, 1 Windows 10, 2 GetVersionExW failing
    const char* line;
  };
  // The version moves only the first number after ZQRPL2: 0x02010000 and above give 1.0.0, while
  // 0x02000000, 0x01FFFFFF and 0 give 0.0.0. The system's major version is written in hexadecimal,
  // so Windows 10 appears as a.0. When the version query fails the line says 5.0, not the 5.1 of
  // the XP set up for that row.
  const Case cases[] = {
      {"2.1", 0x02010000, 0, ") HP-PCL XL;2;1;ZQRPL2-1.0.0,WINNT-5.1,RPL2DRV-2.6.6.0"},
      {"above 2.1", 0x02010001, 0, ") HP-PCL XL;2;1;ZQRPL2-1.0.0,WINNT-5.1,RPL2DRV-2.6.6.0"},
      {"below 2.0", 0x01FFFFFF, 0, ") HP-PCL XL;2;1;ZQRPL2-0.0.0,WINNT-5.1,RPL2DRV-2.6.6.0"},
      {"zero", 0, 0, ") HP-PCL XL;2;1;ZQRPL2-0.0.0,WINNT-5.1,RPL2DRV-2.6.6.0"},
      {"Windows 10", 0x02000000, 1, ") HP-PCL XL;2;1;ZQRPL2-0.0.0,WINNT-a.0,RPL2DRV-2.6.6.0"},
      {"no version", 0x02000000, 2, ") HP-PCL XL;2;1;ZQRPL2-0.0.0,WINNT-5.0,RPL2DRV-2.6.6.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseModel(Model::kPlainTrailer);
    // The version is set on every pass, also for the failing query, so that no row inherits
    // Windows 10 from the one before it.
    if (c.windows == 1) {
      pt::SetWindowsVersion(10, 0, 19045, VER_PLATFORM_WIN32_NT, u"", 0, VER_NT_WORKSTATION);
    } else {
      pt::SetWindowsVersion(pt::WindowsVersion::XP);
    }
    // The failure starts with the first query and lasts until ClearFailures below, so it covers
    // loading the driver as well as the whole document.
    if (c.windows == 2) pt::FailNthCall("GetVersionExW", 1, true);
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayPages(player, MonoPage(), 1, {{kSetPclXlVersion, c.version}})) << player.Error();
    pt::ClearFailures();
    const std::vector<BYTE> bytes = JobBytes();
    const pclxl::Job job = Decode(bytes);
    ASSERT_EQ(job.streams.size(), 1u);
    EXPECT_EQ(job.streams[0].header.text, c.line);
    // With every version query failing the device mode's defaults stop at
    // its field mask and leave the copies at 0; the header still asks for
    // one copy.
    std::size_t copyLines = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. The count is checked after the loop because a job without any copies line would
    // otherwise pass unnoticed.
    for (const pclxl::TextLine& l : job.pjl) {
      if (l.text.rfind("@PJL SET COPIES=", 0) != 0) continue;
      ++copyLines;
      EXPECT_EQ(l.text, "@PJL SET COPIES=1");
    }
    EXPECT_EQ(copyLines, 1u);
    ExpectValidJob(bytes);
  }
}

// Uses a 300-character document name and a clock moved by hand to check two things about the log:
// the times it states, and how it shortens names that do not fit.
TEST_F(JobTest, JobLogTellsElapsedTimeAndKeepsLongNamesWithinTheirBytes) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  const std::u16string longName(300, u'n');
  ASSERT_TRUE(player.StartDoc(longName)) << player.Error();
  ASSERT_TRUE(player.StartPage());
  // The clock moves after StartPage has returned, yet the StartPage line is expected to read
  // 1500ms: the step is logged when the page is really begun, not when the engine announces it.
  pt::AdvanceClock(1500);
  ASSERT_TRUE(player.SendPage());
  // A step outside the table writes nothing.
  EXPECT_EQ(RJOB_LogStep(reinterpret_cast<DeviceRecord*>(player.Pdev()), 5), -1);
  ASSERT_TRUE(player.EndDoc());
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::vector<std::string> comments = Comments(Decode(bytes));
  // Seven is the same number as in the one-page job above, so the refused step 5 added no comment
  // and the indexes used below point at the same steps as there.
  ASSERT_EQ(comments.size(), 7u);
  const std::string& first = comments[0];
  const std::string date = "\"[2024,01/03,09:05:07]";
  ASSERT_EQ(first.rfind(date, 0), 0u) << first;
  // Cuts off the date in front and the closing quotation mark at the end, which is the extra 1,
  // leaving the two bracketed parts for name and port.
  const std::string names = first.substr(date.size(), first.size() - date.size() - 1);
  // The document name takes the part's bytes first; no room is left for the port.
  EXPECT_EQ(names, "[" + std::string(257, 'n') + "][]");
  EXPECT_EQ(comments[2], "\"[1500ms]StartPage\"");
  EXPECT_EQ(comments[4], "\"[1500ms]EndPage of Logical\"");
}

// Under a double-byte code page the document name is cut before a character
// whose two bytes would not both fit, never between them.
TEST_F(JobTest, JobLogNeverSplitsADoubleByteCharacter) {
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  pt::EnginePlayer player;
  const std::u16string name = u"nn" + std::u16string(300, u'\u3042');
  // The result is kept and asserted only after the code page is back at 1252. An assertion that
  // failed before that would leave the test at once, with 932 still set for the tests that follow.
  const bool played = PlayPages(player, MonoPage(), 1, {}, name);
  pt::SetAnsiCodePage(1252);
  ASSERT_TRUE(played) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::string first = Comments(Decode(bytes))[0];
  const std::string date = "\"[2024,01/03,09:05:07]";
  ASSERT_EQ(first.rfind(date, 0), 0u) << first;
  // Name and port share 257 bytes. The two letters n take 2 and 127 characters of two bytes take
  // 254, together 256; the one byte left cannot hold another character, so the name stops there.
  std::string expected = "[nn";
  for (int i = 0; i < 127; ++i) expected += "\x82\xA0";
  // The byte the name could not use goes to the port ("LPT1:").
  EXPECT_EQ(first.substr(date.size(), first.size() - date.size() - 1), expected + "][L]");
}

// The two settings travel by different ways, error reporting in the device mode and the
// orientation note as a printer value. An error report setting of 1 comes out as 3 in
// BeginSession.
TEST_F(JobTest, SessionAndPageFollowTheirSettings) {
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayPages(player, MonoPage({{kSetErrorReport, 1}}), 1, {{kSetInformOrientation, 1}})) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  const pclxl::Operator* session = job.streams[0].body.First("BeginSession");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->At("ErrorReport").Integer(), 3);
  const std::vector<std::string> comments = Comments(job);
  const auto orientation = std::find(comments.begin(), comments.end(), "InformOrientation");
  ASSERT_NE(orientation, comments.end());
  // The orientation note comes straight before the page's colour comment and BeginPage.
  EXPECT_EQ(*(orientation + 1), "ZQPC=01");
}

// Six pages at four to a sheet fill one sheet and leave two pages on a second. There are therefore
// two BeginPage operators but six StartPage log lines, one for each logical page.
TEST_F(JobTest, NupFourOfSixPagesPrintsTwoSheets) {
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayPages(player, MonoPage({{kSetNup, 4}}), 6)) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  const std::vector<std::string> names = Names(job);
  EXPECT_EQ(CountOf(names, "BeginPage"), 2u);
  EXPECT_EQ(CountOf(names, "EndPage"), 2u);
  const std::vector<std::string> comments = Comments(job);
  EXPECT_EQ(std::count(comments.begin(), comments.end(), "\"[0ms]StartPage\""), 6);
  // The second sheet is still open when the document ends, so ending the job has to finish it: the
  // note about the left pages comes first, then the end of the sheet, then the end of the job.
  const std::vector<std::string> tail(comments.end() - 3, comments.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"\"[0ms]EndJob with left Nup\"", "\"[0ms]EndPage of Physical\"",
                                            "\"[0ms]EndJob\""}));
}

TEST_F(JobTest, JobInformationGoesBetweenTheUniversalExitAndTheEndOfJob) {
  UseModel(Model::kJobInfo);
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayPages(player, MonoPage({{kSetCopies, 3}}), 1)) << player.Error();
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  // Calling back() on an empty vector is undefined, so this has to be checked before the next
  // line.
  ASSERT_FALSE(job.order.empty());
  ASSERT_EQ(job.order.back().kind, pclxl::JobItem::Kind::kPjl);
  std::vector<std::string> trailer;
  bool afterStream = false;
  // Items come in the order in which they stand in the job. The flag turns on at the first stream
  // and stays on, so the PJL lines of the header are left out and those after the stream are
  // collected.
  for (const pclxl::JobItem& item : job.order) {
    if (item.kind == pclxl::JobItem::Kind::kStream) afterStream = true;
    if (afterStream && item.kind == pclxl::JobItem::Kind::kPjl) trailer.push_back(job.pjl[item.index].text);
  }
  ASSERT_GE(trailer.size(), 3u);
  EXPECT_EQ(trailer.front().rfind("\x1b%-12345X@PJL COMMENT ZQJOBINFO ", 0), 0u) << trailer.front();
  EXPECT_EQ(trailer.back(), "@PJL EOJ");
  // Looks for a piece of text inside any trailer line, so the checks do not depend on how the
  // fields are spread over the lines.
  const auto has = [&](const std::string& text) {
    return std::any_of(trailer.begin(), trailer.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has("PDLTYPE=PDL[PCLXL]")) ;
  EXPECT_TRUE(has("JOBCOPIES=1"));
  // The three copies are reported as copies of the page, while the count of job copies stays at 1.
  EXPECT_TRUE(has("PAGECOPIES=3"));
  EXPECT_TRUE(has("SIZE[210.0X297.0]"));
  EXPECT_TRUE(has("INTRAY[0]"));
}

// Every call succeeds up to and including the aborting EndDoc, so the empty output comes from the
// abort alone. The spooler still lists the job, which is why the test counts jobs before looking
// at the bytes.
TEST_F(JobTest, AbortedDocumentWritesNoTrailer) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report"));
  ASSERT_TRUE(player.StartPage());
  ASSERT_TRUE(player.SendPage());
  ASSERT_TRUE(player.EndDoc(ED_ABORTDOC)) << player.Error();
  // The page was still in the channel's buffer: it is dropped with the job.
  const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_TRUE(jobs[0].Bytes().empty());
}

TEST_F(JobTest, SpoolerWriteFailingMidJobAbortsIt) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage())) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report"));
  // Set after StartDoc, so the document begins normally and the failure meets the first buffer
  // handed over later.
  pt::FailNthCall("WritePrinter", 1, true);
  // The channel hands the spooler its buffer once 2,048 bytes are waiting:
  // some page's step then fails and the job is aborted.
  bool failed = false;
  // StartPage has to succeed on each pass, including the one that fails, because the error shows
  // in SendPage. The limit of 40 only keeps the loop finite if no page ever fails.
  for (int i = 0; i < 40 && !failed; ++i) {
    ASSERT_TRUE(player.StartPage());
    failed = !player.SendPage();
  }
  pt::ClearFailures();
  EXPECT_TRUE(failed);
  auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
  EXPECT_NE(pdev->jobState.jobFlags & RJOB_FLAG_ABORTED, 0u);
  EXPECT_EQ(RJOB_EnsurePageStarted(pdev), -1);
  // Writing works again by now, so a SendPage that still fails shows that the abort is remembered
  // in the job and does not hang on the spooler's present state.
  player.StartPage();
  EXPECT_FALSE(player.SendPage());
  // The failure was told when it happened: the document's end succeeds.
  EXPECT_TRUE(player.EndDoc()) << player.Error();
}

// A page of an automatic-colour job marked colour by its first drawing call:
// the next drawing call sends it behind a colour BeginPage, and the rest of
// the page goes straight to the output.
TEST_F(JobTest, ColourPageIsSentAtTheNextDrawingCall) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage({{kSetColorMode, 0}}))) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report"));
  ASSERT_TRUE(player.StartPage());
  auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
  // Calls the page start directly in place of a drawing call. For an automatic-colour page this
  // first call begins the recording, which the two state bits below confirm.
  ASSERT_EQ(RJOB_EnsurePageStarted(pdev), 0);
  EXPECT_EQ(pdev->jobState.recordingState & (RJOB_REC_ACTIVE | RJOB_REC_PAGE), RJOB_REC_ACTIVE | RJOB_REC_PAGE);
  ASSERT_EQ(RJOB_MarkPageColor(pdev), 0);
  // The page is now marked as colour, so this second call replays the record behind its BeginPage
  // and ends the recording; the state drops to 0 and SendPage has nothing left to replay.
  ASSERT_EQ(RJOB_EnsurePageStarted(pdev), 0);
  EXPECT_EQ(pdev->jobState.recordingState, 0u);
  ASSERT_TRUE(player.SendPage());
  ASSERT_TRUE(player.EndDoc());
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  EXPECT_EQ(Comments(job)[1], "ZQPC=03");
  EXPECT_EQ(CountOf(Names(job), "BeginPage"), 1u);
}

TEST_F(JobTest, FailedReplayOfAPendingColourPageFailsTheDocument) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, MonoPage({{kSetColorMode, 0}}))) << player.Error();
  ASSERT_TRUE(player.StartDoc(u"Report"));
  ASSERT_TRUE(player.StartPage());
  auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
  ASSERT_EQ(RJOB_EnsurePageStarted(pdev), 0);
  ASSERT_EQ(RJOB_MarkPageColor(pdev), 0);
  // The replay reads the recorded page back through ReadFile, so failing that call breaks it after
  // the page was recorded and marked without trouble.
  pt::FailNthCall("ReadFile", 1, true);
  EXPECT_EQ(RJOB_EnsurePageStarted(pdev), -1);
  pt::ClearFailures();
  EXPECT_NE(pdev->documentFlags & PDEV_DOC_FAILED, 0u);
  EXPECT_NE(pdev->jobState.jobFlags & RJOB_FLAG_ABORTED, 0u);
  EXPECT_FALSE(player.SendPage());
  // As with a failed spooler write, the error was already reported by the calls above, so ending
  // the document succeeds although the job was aborted.
  EXPECT_TRUE(player.EndDoc()) << player.Error();
  // Only the job header had reached the spooler: no page, no trailer.
  const std::vector<BYTE> bytes = JobBytes();
  const pclxl::Job job = Decode(bytes);
  EXPECT_EQ(CountOf(Names(job), "BeginPage"), 0u);
  EXPECT_EQ(CountOf(Names(job), "EndSession"), 0u);
  // What reached the spooler is a job cut off after its header, so the job check must reject it.
  EXPECT_FALSE(pclxl::CheckJob(std::span<const std::uint8_t>(bytes.data(), bytes.size())).ok);
}

// DrvResetPDEV between two pages: the document goes on on the new record
// (whose DrvStartDoc does nothing) and the printer gets one job.
TEST_F(JobTest, ResetBetweenPagesContinuesTheJobOnTheNewRecord) {
  // Two device records have to be alive at once here, so the test calls the driver's entry points
  // itself and does not use the player.
  LoadDriver();
  std::vector<BYTE> block = MonoPage();
  Enabled first = EnableDirect(block);
  Enabled second = EnableDirect(block);
  ASSERT_NE(first.pdev, nullptr);
  ASSERT_NE(second.pdev, nullptr);
  auto startDoc = Fn<PFN_DrvStartDoc>("DrvStartDoc");
  auto startPage = Fn<PFN_DrvStartPage>("DrvStartPage");
  auto sendPage = Fn<PFN_DrvSendPage>("DrvSendPage");
  auto endDoc = Fn<PFN_DrvEndDoc>("DrvEndDoc");
  // The document calls read only the surface's device record.
  SURFOBJ firstSurface{};
  firstSurface.dhpdev = first.pdev;
  SURFOBJ secondSurface{};
  secondSurface.dhpdev = second.pdev;
  SURFOBJ* firstObject = &firstSurface;
  SURFOBJ* secondObject = &secondSurface;
  std::u16string name = u"Report";
  std::u16string raw = u"RAW";
  DOC_INFO_1W info{reinterpret_cast<LPWSTR>(name.data()), nullptr, reinterpret_cast<LPWSTR>(raw.data())};
  // With no player, the test opens the spooler job itself, on the first record's printer handle.
  // It has to be closed through that same handle at the end, although the second record finishes
  // the document.
  const DWORD jobId = StartDocPrinterW(first.printer, 1, reinterpret_cast<LPBYTE>(&info));
  ASSERT_NE(jobId, 0u);
  ASSERT_TRUE(startDoc(firstObject, reinterpret_cast<LPWSTR>(name.data()), jobId));
  ASSERT_TRUE(startPage(firstObject));
  ASSERT_TRUE(sendPage(firstObject));
  // From here the job belongs to the second record, and the remaining document calls use its
  // surface.
  ASSERT_TRUE(Fn<PFN_DrvResetPDEV>("DrvResetPDEV")(first.pdev, second.pdev));
  auto* moved = reinterpret_cast<DeviceRecord*>(second.pdev);
  EXPECT_NE(moved->documentFlags & PDEV_DOC_CONTINUED, 0u);
  EXPECT_NE(moved->jobState.jobFlags & RJOB_FLAG_LAYOUT_STALE, 0u);
  ASSERT_TRUE(startDoc(secondObject, reinterpret_cast<LPWSTR>(name.data()), jobId));
  // The count of 1 is the page sent on the first record. It was carried over by the reset, and the
  // repeated DrvStartDoc must not set it back to 0.
  EXPECT_EQ(moved->jobState.logicalPageCount, 1u);
  ASSERT_TRUE(startPage(secondObject));
  ASSERT_TRUE(sendPage(secondObject));
  ASSERT_TRUE(endDoc(secondObject, 0));
  ASSERT_TRUE(EndDocPrinter(first.printer));
  const std::vector<BYTE> bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::vector<std::string> names = Names(Decode(bytes));
  // One session with two pages shows that the second record neither opened a job of its own nor
  // lost the page printed before the reset.
  EXPECT_EQ(CountOf(names, "BeginSession"), 1u);
  EXPECT_EQ(CountOf(names, "BeginPage"), 2u);
  DisableDirect(second);
  DisableDirect(first);
}

}  // namespace
}  // namespace kestgr_test
