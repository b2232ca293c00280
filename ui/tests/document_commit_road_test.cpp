// The document commit on the whole road: kestui's events on a device context
// whose escapes reach the real kestgr (played as the graphics engine plays
// it), every escape recorded on the way. The renderer ends the job holding
// what kestui pushed, begins the job with the pre-built header, takes the
// push again after a reset between two pages, and the job passes the check.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "document_events_env.h"
#include "pclxl_decoder.h"

namespace ui_entry_test {
namespace {

constexpr WORD kRoadPrebuiltHeaders = 1333;

struct RoadEscape {
  int code;
  std::vector<BYTE> input;
};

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

  std::vector<BYTE> RendererAnswer(ULONG code, size_t size) {
    std::vector<BYTE> out(size, 0);
    EXPECT_GT(static_cast<INT>(player->Escape(code, {}, &out)), 0) << code;
    return out;
  }
};

std::vector<BYTE> Slice(const std::vector<BYTE>& bytes, size_t at, size_t n) {
  return std::vector<BYTE>(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                           bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
}

TEST_F(DocumentCommitRoad, TheRendererEndsWithWhatKestuiPushed) {
  pt::SetLocalTime(SYSTEMTIME{2026, 3, 2, 10, 9, 30, 0, 0});
  Install(kDefaultDatabase, OwnDevmode({{kRoadPrebuiltHeaders, 1}}));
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
  ASSERT_EQ(jobs.size(), 1u);
  const std::vector<BYTE> job = jobs[0].Bytes();
  // The job begins with the pre-built header of the first copy, unpatched (no
  // manual duplex, no booklet sheets in the header).
  const std::vector<BYTE> table = LastSent(DRVESC_SET_JOB_HEADERS);
  ASSERT_GE(table.size(), 24u);
  ASSERT_EQ(LE_ReadDword(table.data()), 1u);
  const DWORD length = LE_ReadDword(table.data() + 20);
  ASSERT_GT(length, 0u);
  ASSERT_GE(job.size(), length);
  EXPECT_EQ(Slice(job, 0, length), Slice(table, 24, length));
  const std::string header(job.begin(), job.begin() + length);
  EXPECT_NE(header.find("Quarterly report"), std::string::npos);
  // The job details reach the job's information block.
  const std::vector<BYTE> details = LastSent(DRVESC_SET_JOB_DETAILS);
  ASSERT_EQ(details.size(), 2112u);
  const pclxl::JobCheck check = pclxl::CheckJob(job);
  EXPECT_TRUE(check.ok) << check.error << " at " << check.offset;
}

}  // namespace
}  // namespace ui_entry_test
