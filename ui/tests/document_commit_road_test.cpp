// The document commit on the whole road: kestui's events on a device context
// whose escapes reach the real kestgr (played as the graphics engine plays
// it), every escape recorded on the way. The renderer ends the job holding
// what kestui pushed, begins the job with the pre-built header, takes the
// push again after a reset between two pages, and the job passes the check.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document_events_env.h"
#include "fax_list_builder.h"
#include "pclxl_decoder.h"
#include "stores/chunked_data.h"

namespace ui_entry_test {
namespace {

constexpr WORD kRoadPrebuiltHeaders = 1333;
inline constexpr const char16_t* kBookletVariant = u"F:\\UIBOOK.DDD";

struct RoadEscape {
  int code;
  std::vector<BYTE> input;
};

std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, size_t at, size_t n) {
  return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

class DocumentCommitRoad : public DocumentEvents {
 protected:
  std::unique_ptr<pt::EnginePlayer> player = std::make_unique<pt::EnginePlayer>();
  std::vector<RoadEscape> sent;

  void TearDown() override {
    player.reset();
    DocumentEvents::TearDown();
  }

  // The escapes of a device context that reach the played kestgr, recorded.
  pt::EscapeHandler ThroughRenderer() {
    pt::EscapeHandler forward =
        pt::EscapeThroughDriver(player->FunctionAs<PFN_DrvEscape>(INDEX_DrvEscape), player->Surface());
    return [this, forward](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
      sent.push_back({code, input});
      return forward(code, input, output, outputSize);
    };
  }

  // The last input of an escape, empty when it was not sent.
  std::vector<BYTE> LastSent(int code) const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it)
      if (it->code == code) return it->input;
    return {};
  }
  size_t Count(int code) const {
    size_t n = 0;
    for (const RoadEscape& e : sent) n += e.code == code ? 1 : 0;
    return n;
  }

  // Prints a two-page document with a reset between the pages on the
  // printer of `database` whose stored settings carry the overrides (over
  // the defaults of the open model); `prepare` runs once the printer is
  // installed. Keeps the spooled jobs' bytes.
  void Road(const char16_t* database, std::initializer_list<std::pair<WORD, DWORD>> overrides,
            size_t expectedJobs = 1, const std::function<void()>& prepare = {}) {
    pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
    Install(database, OwnDevmode(overrides));
    if (prepare) prepare();
    int result = 0;
    PDEVMODEW block = CreatePre(nullptr, &result);
    ASSERT_EQ(result, 1);
    ASSERT_NE(block, nullptr);
    const auto* blockBytes = reinterpret_cast<const BYTE*>(block);
    const std::vector<BYTE> devmode(blockBytes, blockBytes + PDEV_EVENT_BLOCK_SIZE);
    Event(DOCUMENTEVENT_CREATEDCPOST, sizeof block, &block, 0, nullptr, Dc());
    ASSERT_TRUE(player->LoadDriver(u"kestgr.dll")) << player->Error();
    ASSERT_TRUE(player->EnableDevice(kPrinterName, devmode)) << player->Error();
    {
      kest::testing::RecordingDc dc(ThroughRenderer());
      DOCINFOW info{sizeof(DOCINFOW), TEXT("Quarterly report"), nullptr, nullptr, 0};
      const DOCINFOW* infoPointer = &info;
      ASSERT_EQ(Event(DOCUMENTEVENT_STARTDOCPRE, sizeof infoPointer, &infoPointer, 0, nullptr, dc.get()), 1);
      ASSERT_TRUE(player->StartDoc(u"Quarterly report")) << player->Error();
      DWORD jobId = player->JobId();
      ASSERT_EQ(Event(DOCUMENTEVENT_STARTDOCPOST, sizeof jobId, &jobId, 0, nullptr, dc.get()), 1);
      ASSERT_EQ(Count(DRVESC_SETTINGS_TRANSFER), 2u);
      ASSERT_EQ(Count(DRVESC_SET_JOB_HEADERS), 1u);

      // Two pages with a reset between them: the reset pushes the record again.
      ASSERT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, dc.get()), 1);
      ASSERT_TRUE(player->StartPage()) << player->Error();
      ASSERT_TRUE(player->SendPage()) << player->Error();
      PDEVMODEW resetBlock = nullptr;
      std::vector<BYTE> given = ForeignDevmode(DMPAPER_A4);
      PDEVMODEW in = reinterpret_cast<PDEVMODEW>(given.data());
      ASSERT_EQ(Event(DOCUMENTEVENT_RESETDCPRE, sizeof in, &in, sizeof resetBlock, &resetBlock, dc.get()), 1);
      ASSERT_EQ(Event(DOCUMENTEVENT_RESETDCPOST, sizeof resetBlock, &resetBlock, 0, nullptr, dc.get()), 1);
      EXPECT_EQ(Count(DRVESC_SETTINGS_TRANSFER), 4u) << "a second push";
      ASSERT_EQ(Event(DOCUMENTEVENT_STARTPAGE, 0, nullptr, 0, nullptr, dc.get()), 1);
      ASSERT_TRUE(player->StartPage()) << player->Error();
      ASSERT_TRUE(player->SendPage()) << player->Error();

      // What the renderer holds is what the last push sent.
      EXPECT_EQ(RendererAnswer(DRVESC_GET_SETTINGS, 5456), LastSent(DRVESC_SET_SETTINGS));
      EXPECT_EQ(RendererAnswer(DRVESC_GET_FEATURE_STATE, 12), LastSent(DRVESC_SET_FEATURE_STATE));
      const std::vector<BYTE> annotation = RendererAnswer(DRVESC_GET_ANNOTATION, 768);
      const std::vector<BYTE> pushed = LastSent(DRVESC_SET_ANNOTATION);
      ASSERT_EQ(pushed.size(), 768u);
      for (auto [at, n] : {std::pair<size_t, size_t>{offsetof(EscAnnotationBlock, userName), 128},
                           {offsetof(EscAnnotationBlock, documentName), 522},
                           {offsetof(EscAnnotationBlock, date), 22},
                           {offsetof(EscAnnotationBlock, time), 12}})
        EXPECT_EQ(Slice(annotation, at, n), Slice(pushed, at, n)) << at;
      const std::vector<BYTE> name = LastSent(DRVESC_SET_DOCUMENT_NAME);
      ASSERT_EQ(name.size(), 522u);
      EXPECT_EQ(WText(reinterpret_cast<const WCHAR*>(name.data())), WText(TEXT("Quarterly report")));
      ASSERT_TRUE(player->EndDoc()) << player->Error();
    }
    ASSERT_EQ(Event(DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr, Dc()), 1);

    const std::vector<pt::SpoolerJob> jobs = pt::SpoolerJobs(W(kPrinterName));
    ASSERT_EQ(jobs.size(), expectedJobs);
    for (const pt::SpoolerJob& spooledJob : jobs) spooled.push_back(spooledJob.Bytes());
    job = spooled.front();
    table = LastSent(DRVESC_SET_JOB_HEADERS);
  }

  // The job passes the check; the table's first entry, its text and its two
  // patch offsets.
  void ReadFirstEntry() {
    const pclxl::JobCheck check = pclxl::CheckJob(job);
    EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
    ASSERT_GE(table.size(), 24u);
    ASSERT_EQ(LE_ReadDword(table.data()), 1u);
    const DWORD entrySize = LE_ReadDword(table.data() + 4);
    headerLength = LE_ReadDword(table.data() + 20);
    ASSERT_GT(headerLength, 0u);
    ASSERT_LE(headerLength, entrySize - 4);
    bookletOffset = LE_ReadDword(table.data() + LE_ReadDword(table.data() + 12));
    side2Offset = LE_ReadDword(table.data() + LE_ReadDword(table.data() + 16));
    ASSERT_GE(job.size(), headerLength);
  }

  std::vector<std::vector<BYTE>> spooled;
  std::vector<BYTE> job;
  std::vector<BYTE> table;
  DWORD headerLength = 0;
  DWORD bookletOffset = 0;
  DWORD side2Offset = 0;

  std::vector<BYTE> RendererAnswer(ULONG code, size_t size) {
    std::vector<BYTE> out(size, 0);
    EXPECT_GT(static_cast<INT>(player->Escape(code, {}, &out)), 0) << code;
    return out;
  }
};


TEST_F(DocumentCommitRoad, TheRendererEndsWithWhatKestuiPushed) {
  Road(kDefaultDatabase, {{kRoadPrebuiltHeaders, 1}});
  ASSERT_FALSE(HasFatalFailure());
  ReadFirstEntry();
  ASSERT_FALSE(HasFatalFailure());
  // The job begins with the pre-built header of the first copy, unpatched (no
  // manual duplex, no booklet sheets in the header).
  EXPECT_EQ(bookletOffset, 0u);
  EXPECT_EQ(side2Offset, 0u);
  EXPECT_EQ(Slice(job, 0, headerLength), Slice(table, 24, headerLength));
  const std::string header(job.begin(), job.begin() + headerLength);
  EXPECT_NE(header.find("DNAME=Quarterly report"), std::string::npos);
}

TEST_F(DocumentCommitRoad, ABookletJobGetsItsHeaderPatched) {
  // Booklet (321 = 2) split in signatures of one sheet (446 = 1, 4364 = 1)
  // with the sheets in the header (1328), two-sided by hand (16 = 2).
  Road(kBookletVariant, {{kRoadPrebuiltHeaders, 1}, {16, DMDUP_VERTICAL}, {321, 2}, {446, 1}, {4364, 1}, {1328, 1}});
  ASSERT_FALSE(HasFatalFailure());
  ReadFirstEntry();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(bookletOffset, 0u);
  ASSERT_NE(side2Offset, 0u);
  const std::string built(table.begin() + 24, table.begin() + 24 + headerLength);
  const std::string written(job.begin(), job.begin() + headerLength);
  // The pre-built header holds a placeholder and a zero start; the written
  // one the booklet count and the second side's first page, each on its line.
  EXPECT_EQ(built.substr(side2Offset, 28), "@PJL SET IWASIDE2START=    0");
  EXPECT_EQ(built.substr(bookletOffset, 38), std::string(38, ' '));
  EXPECT_EQ(written.substr(side2Offset, 23), "@PJL SET IWASIDE2START=");
  EXPECT_NE(written.substr(side2Offset + 23, 5), "    0");
  EXPECT_EQ(written.substr(bookletOffset, 24), "@PJL SET JOBATTR=\"@BKTP=");
  EXPECT_EQ(written[side2Offset + 28], '\n');
  // Outside the two patched lines the header is the pre-built one.
  std::string unpatched = written;
  std::string expected = built;
  for (const DWORD at : {side2Offset, bookletOffset}) {
    const size_t lineEnd = built.find('\n', at);
    unpatched.replace(at, lineEnd - at, lineEnd - at, '*');
    expected.replace(at, lineEnd - at, lineEnd - at, '*');
  }
  EXPECT_EQ(unpatched, expected);
}

TEST_F(DocumentCommitRoad, AFaxJobWithACoverPerRecipientGivesAJobEach) {
  // The renderer's fax model (device kind 2 with a cover layout); a cover
  // (376) and a job (379 clear) for each of three stored recipients.
  pt::MapDrive('X', KEST_FAX_MODEL_DIR);
  Open(u"X:\\ZQM5530P.DDD");
  const std::vector<BYTE> list = pjl_test::MakeFaxList(3);
  Road(u"X:\\ZQM5530P.DDD", {{kRoadPrebuiltHeaders, 1}, {376, 1}, {379, 0}, {380, 3}}, 3, [this, &list] {
    HANDLE admin = OpenPrinter();
    ASSERT_TRUE(PRND_WriteChunkedData(admin, list.data(), static_cast<DWORD>(list.size()), TEXT("FaxSendList"),
                                      TEXT("FaxSendListSize")));
    ClosePrinter(admin);
  });
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_EQ(LastSent(DRVESC_SET_FAX_DATA), list);
  ASSERT_GE(table.size(), 20u);
  EXPECT_EQ(LE_ReadDword(table.data()), 3u);
  // Each job begins with its recipient's pre-built header, which names that
  // recipient alone.
  const DWORD entrySize = LE_ReadDword(table.data() + 4);
  for (size_t i = 0; i < spooled.size(); ++i) {
    SCOPED_TRACE(i);
    const BYTE* entry = table.data() + 20 + i * entrySize;
    const DWORD length = LE_ReadDword(entry);
    ASSERT_GE(spooled[i].size(), length);
    EXPECT_EQ(Slice(spooled[i], 0, length), std::vector<BYTE>(entry + 4, entry + 4 + length));
    const std::string header(spooled[i].begin(), spooled[i].begin() + length);
    for (size_t r = 0; r < 3; ++r)
      EXPECT_EQ(header.find(std::to_string(5550000 + r)) != std::string::npos, r == i) << r;
  }
}

}  // namespace
}  // namespace ui_entry_test
