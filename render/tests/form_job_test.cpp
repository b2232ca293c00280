// Form jobs as the printer and the form folder receive them: a form-creation
// job that writes its first page into the form file (or, with escape
// 0x502B's value, to the printer), and form-overlay jobs that send the form
// once as the stream "MACRO" and run it on every page.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "form/form_file.h"
#include "form/form_paths.h"
#include "form_fixture.h"
#include "job/session_framing.h"
#include "sequencing_world.h"
#include "utilities.h"

namespace kestgr_test {
namespace {

using form_test::FormBytes;

constexpr WORD kSetFormRole = 339;
constexpr WORD kSetFormFile = 1829;
constexpr DWORD kFormTarget = 0x502B;

using Bytes = std::vector<BYTE>;

Bytes ReadWindowsFile(const WCHAR* path) {
  std::ifstream file(pt::LinuxPathOf(path), std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

bool Exists(const WCHAR* path) {
  return std::filesystem::exists(pt::LinuxPathOf(path));
}

class FormJobTest : public SequencingWorld {
 protected:
  // The usual monochrome page at `dpi`; setting 1829 (a printer setting)
  // will name `form` once the device is enabled.
  std::vector<BYTE> FormPage(const std::u16string& form, std::vector<std::pair<WORD, DWORD>> overrides, WORD dpi = 600) {
    formName_ = form;
    std::vector<std::pair<WORD, DWORD>> all = {{kSetColorMode, 1},         {kSetNup, 1},
                                               {kSetDuplex, 1},            {kSetPaperSource, kSourceAutomatic},
                                               {kSetPrintQuality, dpi},    {kSetYResolution, dpi}};
    all.insert(all.end(), overrides.begin(), overrides.end());
    return Block(Page(all));
  }

  // Writes `text` as setting 1829 of the enabled record.
  static void SetFormName(DeviceRecord* pdev, const std::u16string& text) {
    const WCHAR* p = text.c_str();
    const INT size = static_cast<INT>((text.size() + 1) * sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(kSetFormFile, pdev->settings, pdev->printerSettings, DMA_TYPE_TEXT, size, &p), DMA_OK);
  }

  // Plays `pages` empty pages; `afterStart` runs right after DrvStartDoc and
  // `beforeEnd` before DrvEndDoc. The answer of DrvEndDoc.
  template <class AfterStart, class BeforeEnd>
  bool PlayForm(pt::EnginePlayer& player, const std::vector<BYTE>& devmode, int pages,
                const std::vector<std::pair<WORD, DWORD>>& values, AfterStart afterStart, BeforeEnd beforeEnd) {
    EXPECT_TRUE(player.LoadDriver(u"kestgr.dll") && player.EnableDevice(kPrinterName, devmode)) << player.Error();
    SetPrinterValues(player, values);
    SetFormName(reinterpret_cast<DeviceRecord*>(player.Pdev()), formName_);
    EXPECT_TRUE(player.StartDoc(u"Report")) << player.Error();
    afterStart();
    for (int i = 0; i < pages; ++i) {
      pt::AdvanceClock(10);
      EXPECT_TRUE(player.StartPage() && player.SendPage()) << player.Error();
    }
    beforeEnd();
    return player.EndDoc();
  }
  bool PlayForm(pt::EnginePlayer& player, const std::vector<BYTE>& devmode, int pages,
                const std::vector<std::pair<WORD, DWORD>>& values = {}) {
    return PlayForm(player, devmode, pages, values, [] {}, [] {});
  }

  // The stream of a form file or job after its stream header line.
  static pclxl::DecodeResult DecodeAfterHeader(const Bytes& bytes) {
    const auto lf = std::find(bytes.begin(), bytes.end(), BYTE{'\n'});
    const std::size_t start = lf == bytes.end() ? bytes.size() : static_cast<std::size_t>(lf - bytes.begin()) + 1;
    return pclxl::Decode(std::span<const std::uint8_t>(bytes.data() + start, bytes.size() - start));
  }

  std::u16string formName_;
};

// Form creation: the first page goes into <folder>\<name>.kfm behind the
// stream header and the form's comments, with no PJL, session or page
// framing, and the printer gets nothing. With escape 0x502B's value the same
// bytes go to the printer and no file is made.
TEST_F(FormJobTest, FormCreationWritesTheFirstPageIntoTheFormFileOrWithTheTargetValueToThePrinter) {
  const WCHAR* file = TEXT("C:\\Forms\\Letter.kfm");
  Bytes form;
  {
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 1}}), 2));
    EXPECT_TRUE(JobBytes().empty());
    form = ReadWindowsFile(file);
  }
  const std::string header = ") HP-PCL XL;2;1;";
  ASSERT_GT(form.size(), header.size());
  EXPECT_EQ(std::string(form.begin(), form.begin() + static_cast<std::ptrdiff_t>(header.size())), header);
  const pclxl::DecodeResult stream = DecodeAfterHeader(form);
  ASSERT_TRUE(stream.ok) << stream.error;
  std::vector<std::string> comments;
  std::vector<std::string> names;
  for (const pclxl::Operator& op : stream.operators) {
    names.emplace_back(op.name);
    if (op.name == "Comment") comments.push_back(op.At("CommentData").Text());
  }
  ASSERT_GE(comments.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(comments.begin(), comments.begin() + 3),
            (std::vector<std::string>{"FormResoX=600", "FormResoY=600", "ColorMode=1"}));
  for (const char* framing : {"BeginSession", "OpenDataSource", "BeginPage", "EndPage", "CloseDataSource", "EndSession"})
    EXPECT_EQ(CountOf(names, framing), 0u) << framing;
  // The first page only: one "StartPage" of the two drawn; its page matrix is there.
  EXPECT_EQ(std::count_if(comments.begin(), comments.end(),
                          [](const std::string& c) { return c.find("StartPage") != std::string::npos; }),
            1);
  EXPECT_GE(CountOf(names, "SetPageOrigin"), 1u);
  // The reader takes the driver's own form: its facts and its whole size.
  FormFacts facts{};
  EXPECT_EQ(FORM_ReadFacts(nullptr, file, &facts, 0, 0), 1);
  EXPECT_EQ(facts.size, form.size());
  EXPECT_EQ(facts.resolutionX, 600u);
  EXPECT_EQ(facts.resolutionY, 600u);
  EXPECT_EQ(facts.colorMode, 1u);

  ASSERT_TRUE(DeleteFileW(file));
  pt::ResetSpooler();
  UseSequencingModel();
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 1}}), 2, {},
                       [&] { EXPECT_EQ(player.Escape(kFormTarget, {1, 0, 0, 0}, nullptr), 1u); }, [] {}));
  EXPECT_EQ(JobBytes(), form);
  EXPECT_FALSE(Exists(file));
}

// A folder the user is warned about, whichever the answer, ends the job with
// nothing sent and no form file.
TEST_F(FormJobTest, AFolderThatCannotBeMadeFailsTheJobWhateverTheAnswer) {
  for (int answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    pt::ResetSpooler();
    UseSequencingModel();
    pt::ResetMessageBoxes();
    pt::ExpectMessageBox({answer, std::nullopt, std::nullopt, std::nullopt});
    pt::EnginePlayer player;
    EXPECT_FALSE(PlayForm(player, FormPage(u"C:\\Refused\\Letter", {{kSetFormRole, 1}}), 1, {}, [] {},
                          [] { pt::FailNthCall("CreateDirectoryW", 1); }));
    pt::ClearFailures();
    EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
    EXPECT_TRUE(JobBytes().empty());
    EXPECT_FALSE(Exists(TEXT("C:\\Refused\\Letter.kfm")));
  }
  pt::ResetMessageBoxes();
}

// A form-creation job that fails while the form is written leaves no half
// form behind.
TEST_F(FormJobTest, AFailedFormCreationDeletesItsPartialFormFile) {
  pt::EnginePlayer player;
  // The write into the form file fails; the user cancels the retry.
  pt::ResetMessageBoxes();
  pt::ExpectMessageBox({IDCANCEL, std::nullopt, std::nullopt, std::nullopt});
  EXPECT_FALSE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 1}}), 1, {}, [] {},
                        [] { pt::FailNthCall("WriteFile", 1); }));
  EXPECT_EQ(pt::PendingMessageBoxes(), 0u);
  pt::ResetMessageBoxes();
  pt::ClearFailures();
  EXPECT_TRUE(Exists(TEXT("C:\\Forms")));
  EXPECT_FALSE(Exists(TEXT("C:\\Forms\\Letter.kfm")));
  EXPECT_TRUE(JobBytes().empty());
}

TEST_F(FormJobTest, FormPathsKeepFullPathsPutNamesBehindTheDefaultFolderAndRefuseClimbing) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll") && player.EnableDevice(kPrinterName, FormPage(u"a", {})));
  auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
  LPWSTR folder = UTIL_GetDefaultFolder();
  ASSERT_NE(folder, nullptr);
  const std::u16string defaultFolder(folder);
  UTIL_FreeIfSet(folder);
  ASSERT_EQ(defaultFolder.back(), u'\\');
  struct Case {
    std::u16string name;
    std::u16string path;  // empty: refused
  };
  const Case cases[] = {
      {u"\\\\srv\\forms\\a", u"\\\\srv\\forms\\a"},
      {u"C:\\forms\\a", u"C:\\forms\\a"},
      {u"C:\\forms\\..\\a", u"C:\\forms\\..\\a"},  // a full path is the user's own choice
      {u"a", defaultFolder + u"a"},
      {u"sub\\a", defaultFolder + u"sub\\a"},
      {u"a..b", defaultFolder + u"a..b"},
      {u"a\\..\\b", u""},
      {u"..\\a", u""},
      {u".\\a", u""},
      {u"a/../b", u""},
      {u"a\\..", u""},
      {u"", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name.begin(), c.name.end()));
    SetFormName(pdev, c.name);
    WCHAR path[MAX_PATH];
    const BOOL resolved = FORM_ResolvePath(pdev, path);
    EXPECT_EQ(resolved, c.path.empty() ? FALSE : TRUE);
    EXPECT_EQ(std::u16string(path), c.path);
  }
  // The overlay path adds the extension; a form that does not exist has an empty one.
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
  ASSERT_TRUE(form_test::WriteForm(TEXT("C:\\Forms\\Letter.kfm"), {}));
  for (const auto& [name, expected] : {std::pair<std::u16string, std::u16string>{u"C:\\Forms\\Letter", u"C:\\Forms\\Letter.kfm"},
                                       {u"C:\\Forms\\Other", u""}}) {
    SetFormName(pdev, name);
    LPWSTR overlay = FORM_GetOverlayPath(pdev);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(std::u16string(overlay), expected);
    GlobalFree(overlay);
  }
}

// A form made at 600 dpi under a 300 dpi job: "MACRO" goes out once before
// the first page with the form's size, its origins and scales halved, and
// runs right after every BeginPage.
TEST_F(FormJobTest, OverlayJobSendsTheMacroOnceAndRunsItOnEveryPage) {
  FormBytes form;
  form.Header().Facts(600, 600, 1).Origin(1000, -2000).Scale(2.0f, 4.0f).Box(10, 20, 300, 400).Origin(12, 14);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
  ASSERT_TRUE(form_test::WriteForm(TEXT("C:\\Forms\\Letter.kfm"), form.bytes));
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 2}}, 300), 3));
  const Bytes bytes = JobBytes();
  ExpectValidJob(bytes);
  const pclxl::Job job = Decode(bytes);
  const std::vector<std::string> names = Names(job);
  EXPECT_EQ(CountOf(names, "BeginStream"), 1u);
  EXPECT_EQ(CountOf(names, "ExecStream"), 3u);
  const auto stream = std::find(names.begin(), names.end(), "BeginStream");
  const auto firstPage = std::find(names.begin(), names.end(), "BeginPage");
  ASSERT_LT(stream, firstPage);
  EXPECT_EQ(std::vector<std::string>(stream, stream + 3),
            (std::vector<std::string>{"BeginStream", "ReadStream", "EndStream"}));
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] != "BeginPage") continue;
    ASSERT_LT(i + 3, names.size());
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                       names.begin() + static_cast<std::ptrdiff_t>(i) + 4),
              (std::vector<std::string>{"PushGS", "ExecStream", "PopGS"}));
  }
  const pclxl::Operator* read = nullptr;
  for (const pclxl::Operator* op : job.Operators()) {
    if (op->name == "BeginStream" || op->name == "ExecStream") {
      EXPECT_EQ(op->At("StreamName").Text(), "MACRO");
    }
    if (op->name == "ReadStream") read = op;
  }
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->At("StreamDataLength").Integer(), static_cast<std::int64_t>(form.bytes.size()));
  Bytes halved = form.bytes;
  const BYTE origins[2][4] = {{0xF4, 0x01, 0x18, 0xFC}, {6, 0, 7, 0}};  // 500, -1000; 6, 7
  for (int i = 0; i < 2; ++i) std::memcpy(halved.data() + form.origins[static_cast<std::size_t>(i)], origins[i], 4);
  const FLOAT scale[2] = {1.0f, 2.0f};
  std::memcpy(halved.data() + form.scales[0], scale, sizeof scale);
  EXPECT_EQ(read->data, halved);
}

TEST_F(FormJobTest, OverlayJobWithoutItsFormPrintsThePagesAlone) {
  pt::EnginePlayer player;
  ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Missing", {{kSetFormRole, 2}}), 2));
  const Bytes bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::vector<std::string> names = Names(Decode(bytes));
  EXPECT_EQ(CountOf(names, "BeginPage"), 2u);
  EXPECT_EQ(CountOf(names, "BeginStream"), 0u);
  EXPECT_EQ(CountOf(names, "ExecStream"), 0u);
}

// Blank pages (a cover from the cover tray) get no form; pages that wait in
// the page store (reverse order) find the form sent before the first of them
// that goes out.
TEST_F(FormJobTest, BlankPagesGoWithoutTheFormAndReplayedPagesFindItSentFirst) {
  FormBytes form;
  form.Header().Facts(600, 600, 1).Box(10, 20, 300, 400);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
  ASSERT_TRUE(form_test::WriteForm(TEXT("C:\\Forms\\Letter.kfm"), form.bytes));
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> values;
    std::vector<std::string> order;
  };
  const std::vector<Case> cases = {
      {"a blank cover first", {{kSetCoverMode, 2}, {kSetCoverTray, kTray1}}, {"blank", "p0", "p1"}},
      {"reverse order", {{kSetReverseOrder, 1}}, {"p1", "p0"}},
      {"reverse order: the cover goes last", {{kSetReverseOrder, 1}, {kSetCoverMode, 2}, {kSetCoverTray, kTray1}},
       {"p1", "p0", "blank"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    UseSequencingModel();
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 2}}), 2, c.values));
    const Bytes bytes = JobBytes();
    ExpectValidJob(bytes);
    const pclxl::Job job = Decode(bytes);
    const std::vector<SeqPage> pages = PagesOf(job);
    EXPECT_EQ(Labels(pages), c.order);
    for (const SeqPage& page : pages) {
      const std::size_t runs = CountOf(page.operators, "ExecStream");
      EXPECT_EQ(runs, page.label == "blank" ? 0u : 1u) << page.label;
    }
    // The form is defined before any page goes out.
    const std::vector<std::string> names = Names(job);
    EXPECT_GE(CountOf(names, "BeginStream"), 1u);
    EXPECT_LT(std::find(names.begin(), names.end(), "BeginStream"), std::find(names.begin(), names.end(), "BeginPage"));
  }
}

// A colour form raises a monochrome page that is replayed from its record
// (an automatic-colour job holds each page until its colour is known).
TEST_F(FormJobTest, AColourFormRaisesAMonochromeReplayedPageToColour) {
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    pt::ResetSpooler();
    UseSequencingModel();
    FormBytes form;
    form.Header().Facts(600, 600, mode).Box(10, 20, 300, 400);
    std::filesystem::create_directories(pt::LinuxPathOf(TEXT("C:\\Forms")));
    ASSERT_TRUE(form_test::WriteForm(TEXT("C:\\Forms\\Letter.kfm"), form.bytes));
    pt::EnginePlayer player;
    ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 2}, {kSetColorMode, 0}}), 1));
    const Bytes bytes = JobBytes();
    ExpectValidJob(bytes);
    const std::vector<std::string> comments = Comments(Decode(bytes));
    EXPECT_EQ(std::count(comments.begin(), comments.end(), mode == 2 ? "ZQPC=03" : "ZQPC=01"), 1)
        << ::testing::PrintToString(comments);
  }
}

// A booklet's pages are imposed from the page store: each replayed page gets
// the form sent again right before its BeginPage and run right after it.
TEST_F(FormJobTest, ABookletSendsTheFormBeforeEachReplayedPage) {
  FormBytes form;
  form.Header().Facts(600, 600, 1).Box(10, 20, 300, 400);
  ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Forms"), nullptr));
  ASSERT_TRUE(form_test::WriteForm(TEXT("C:\\Forms\\Letter.kfm"), form.bytes));
  pt::EnginePlayer player;
  // The pages are recorded as a reverse-order job's; the replay then runs as
  // a booklet's, page by page, ahead of the job's own end.
  ASSERT_TRUE(PlayForm(player, FormPage(u"C:\\Forms\\Letter", {{kSetFormRole, 2}}), 2, {{kSetReverseOrder, 1}},
                       [] {},
                       [&] {
                         auto* pdev = reinterpret_cast<DeviceRecord*>(player.Pdev());
                         pdev->jobSettings.booklet = 1;
                         const FLOAT identity[6] = {1, 0, 0, 1, 0, 0};
                         for (WORD page : {WORD{1}, WORD{0}}) {
                           EXPECT_EQ(RJOB_ReplayPage(pdev, page, RJOB_REPLAY_BEGIN_PAGE | RJOB_REPLAY_END_PAGE |
                                                                     RJOB_REPLAY_MATRICES,
                                                     identity, RJOB_REPLAY_NONE, 0, RJOB_REPLAY_NONE),
                                     0);
                         }
                         pdev->jobSettings.booklet = 0;
                         // The two sides replayed here are sheets of their
                         // own: the job information counts them too.
                         pdev->jobState.sheetCount = static_cast<WORD>(pdev->jobState.sheetCount + 2);
                       }));
  const Bytes bytes = JobBytes();
  ExpectValidJob(bytes);
  const std::vector<std::string> names = Names(Decode(bytes));
  std::vector<std::size_t> pageStarts;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == "BeginPage") pageStarts.push_back(i);
  }
  ASSERT_EQ(pageStarts.size(), 4u);
  // The two booklet pages: "MACRO" sent (then the colour comment) right
  // before, run right after.
  for (std::size_t k = 0; k < 2; ++k) {
    const std::size_t at = pageStarts[k];
    ASSERT_GE(at, 2u);
    EXPECT_EQ(names[at - 2], "EndStream");
    EXPECT_EQ(std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(at) + 1,
                                       names.begin() + static_cast<std::ptrdiff_t>(at) + 4),
              (std::vector<std::string>{"PushGS", "ExecStream", "PopGS"}));
  }
  EXPECT_EQ(CountOf(names, "BeginStream"), 3u);  // twice for the booklet, once for the job's own replay
}

}  // namespace
}  // namespace kestgr_test
