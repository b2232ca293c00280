// The page overlays at print time, drawn into a recording device context
// whose escapes a scripted renderer answers.
#include <cmath>

#include "page_overlays_env.h"

namespace ui_entry_test {
namespace {

using OverlaySteps = std::vector<std::string>;

struct OverlayFlagsRow {
  const char* name;
  DWORD phase;
  DWORD sheetWatermark, pageWatermark, annotation;
  int queryAnswer, settingsAnswer;
  OverlaySteps steps;
  size_t texts;  // TextOutW calls
};

TEST_F(PageOverlays, FlagsDecideWhatIsDrawnAndWhetherAPageIsAdded) {
  const OverlaySteps watermark = {"0x5003", "0x5003"};
  // The annotation line sits on the paper: its point is sent before it is drawn.
  const OverlaySteps annotation = {"0x5006", "0x5008", "0x5004", "0x5008"};
  auto join = [](std::initializer_list<OverlaySteps> parts) {
    OverlaySteps all;
    for (const OverlaySteps& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  };
  const OverlaySteps head = {"0x5001", "0x5002"};
  const OverlayFlagsRow rows[] = {
      {"none", 0, 0, 0, 0, 1, 1, {"0x5001"}, 0},
      {"page watermark", 0, 0, 1, 0, 1, 1, join({head, watermark}), 1},
      {"sheet watermark at a page end", 0, 1, 0, 0, 1, 1, join({head, watermark}), 1},
      {"sheet watermark at the end", 1, 1, 0, 0, 1, 1, join({head, {"StartPage"}, watermark, {"EndPage"}}), 1},
      {"annotation at the end", 1, 0, 0, 1, 1, 1, join({head, {"StartPage"}, annotation, {"EndPage"}}), 1},
      {"both at the end", 1, 1, 0, 1, 1, 1,
       join({head, {"StartPage"}, watermark, annotation, {"EndPage"}}), 2},
      {"page watermark before the added page", 1, 1, 1, 0, 1, 1,
       join({head, watermark, {"StartPage"}, watermark, {"EndPage"}}), 2},
      {"annotation at a page end", 0, 0, 0, 1, 1, 1, join({head, annotation}), 1},
      {"query refused", 1, 1, 1, 1, 0, 1, {"0x5001"}, 0},
      {"query failing", 1, 1, 1, 1, -1, 1, {"0x5001"}, 0},
      {"settings refused", 1, 1, 1, 1, 1, 0, head, 0},
  };
  Set(OVERLAY_SET_WATERMARK_ON_PAGE, 0);
  Set(OVERLAY_SET_WATERMARK_POSITION, 0x202);
  Publish();
  renderer.annotation.switches[3] = 0x103;  // the page number, bottom left
  renderer.annotation.pageNumber = 4;
  for (const OverlayFlagsRow& row : rows) {
    SCOPED_TRACE(row.name);
    renderer.flags.sheetWatermark = row.sheetWatermark;
    renderer.flags.pageWatermark = row.pageWatermark;
    renderer.flags.annotation = row.annotation;
    renderer.answers = {{DRVESC_QUERY_PAGE_OVERLAY, row.queryAnswer}, {DRVESC_GET_SETTINGS, row.settingsAnswer}};
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawPageOverlays(dc.get(), row.phase), 1);
    const std::vector<std::string> record = dc.TakeRecord();
    EXPECT_EQ(PageSteps(record), row.steps);
    EXPECT_EQ(LinesOf(record, {"TextOutW"}).size(), row.texts);
    EXPECT_EQ(renderer.Inputs(DRVESC_QUERY_PAGE_OVERLAY), std::vector<DWORD>{row.phase});
  }
  EXPECT_EQ(DOCEV_DrawPageOverlays(nullptr, 0), -1);
}

TEST_F(PageOverlays, TheDispatcherDrawsAtPageEndAndDocumentEnd) {
  Publish();
  renderer.flags.pageWatermark = 1;
  const auto event = Fn<int(WINAPI*)(HANDLE, HDC, int, ULONG, PVOID, ULONG, PVOID)>("DrvDocumentEvent");
  // The overlays need no job record: any printer handle will do.
  const HANDLE printerHandle = reinterpret_cast<HANDLE>(static_cast<ULONG_PTR>(0x3000));
  for (const auto& [iEvent, phase] : {std::pair{DOCUMENTEVENT_ENDPAGE, 0u}, std::pair{DOCUMENTEVENT_ENDDOCPRE, 1u}}) {
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(event(printerHandle, dc.get(), iEvent, 0, nullptr, 0, nullptr), 1) << iEvent;
    EXPECT_EQ(renderer.Inputs(DRVESC_QUERY_PAGE_OVERLAY), std::vector<DWORD>{phase}) << iEvent;
    EXPECT_EQ(renderer.Inputs(DRVESC_WATERMARK_DRAWING), (std::vector<DWORD>{1, 0})) << iEvent;
    EXPECT_EQ(event(printerHandle, nullptr, iEvent, 0, nullptr, 0, nullptr), -1) << iEvent;
  }
}

struct OverlayWatermarkRow {
  const char* name;
  std::u16string text, path;
  int onPage;  // setting 1288
  std::map<int, int> answers;
  INT result;
  std::vector<DWORD> modes;  // inputs of 0x5003
  size_t offsets;            // 0x5004 escapes
};

TEST_F(PageOverlays, WatermarkIsBracketedAndPlacedBySettings) {
  const OverlayWatermarkRow rows[] = {
      {"nothing to draw", u"", u"", 0, {}, 1, {}, 0},
      {"placed in the drawing area", u"DRAFT", u"", 0, {}, 1, {1, 0}, 0},
      {"repeated over the paper", u"DRAFT", u"", 1, {}, 1, {1, 0}, 0 /* counted below */},
      {"mode refused", u"DRAFT", u"", 0, {{DRVESC_WATERMARK_DRAWING, 0}}, -1, {1}, 0},
      {"mode failing", u"DRAFT", u"", 1, {{DRVESC_WATERMARK_DRAWING, -1}}, -1, {1}, 0},
      {"offset failing still closes", u"DRAFT", u"", 1, {{DRVESC_BITMAP_WATERMARK, 0}}, -1, {1, 0}, 1},
  };
  Set(OVERLAY_SET_WATERMARK_POSITION, 0x101);
  for (const OverlayWatermarkRow& row : rows) {
    SCOPED_TRACE(row.name);
    SetText(OVERLAY_SET_WATERMARK_TEXT, row.text);
    SetText(OVERLAY_SET_BITMAP_PATH, row.path);
    Set(OVERLAY_SET_WATERMARK_ON_PAGE, static_cast<DWORD>(row.onPage));
    renderer.answers = row.answers;
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawWatermark(dc.get(), settings.data(), &renderer.flags), row.result);
    EXPECT_EQ(renderer.Inputs(DRVESC_WATERMARK_DRAWING), row.modes);
    const size_t offsets = renderer.Offsets().size();
    if (row.onPage == 0 || row.result == -1) {
      EXPECT_EQ(offsets, row.offsets);
    } else {  // a grid over the whole paper: many placements, the first at offset 0
      EXPECT_GT(offsets, 4u);
      EXPECT_EQ(renderer.Offsets()[0], (std::pair<LONG, LONG>{0, 0}));
    }
    const std::vector<std::string> texts = LinesOf(dc.TakeRecord(), {"TextOutW"});
    if (row.onPage == 1 && row.result == 1) {
      EXPECT_EQ(texts.size(), offsets);
    }
  }
}

}  // namespace
}  // namespace ui_entry_test
