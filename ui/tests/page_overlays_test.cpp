// The page overlays at print time, drawn into a recording device context
// whose escapes a scripted renderer answers.
#include <cmath>
#include <regex>
#include <set>
#include <sstream>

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
      {"sheet watermark at the end", 1, 1, 0, 0, 1, 1, join({head, {"StartPage"}, watermark, {"EndPage"}}),
       1},
      {"annotation at the end", 1, 0, 0, 1, 1, 1, join({head, {"StartPage"}, annotation, {"EndPage"}}), 1},
      {"both at the end", 1, 1, 0, 1, 1, 1, join({head, {"StartPage"}, watermark, annotation, {"EndPage"}}),
       2},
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
    renderer.answers = {{DRVESC_QUERY_PAGE_OVERLAY, row.queryAnswer},
                        {DRVESC_GET_SETTINGS, row.settingsAnswer}};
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
  for (const auto& [iEvent, phase] :
       {std::pair{DOCUMENTEVENT_ENDPAGE, 0u}, std::pair{DOCUMENTEVENT_ENDDOCPRE, 1u}}) {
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

// The record's lines that carry geometry (font, pen, measuring, text and
// frames), without object names.
std::vector<std::string> GeometryLines(const std::vector<std::string>& record) {
  static const std::regex names(R"(( (font|pen|brush)=\S+)|((font|pen)#\d+ ))");
  std::vector<std::string> out;
  for (const std::string& line : LinesOf(
           record, {"CreateFontIndirectW", "CreatePen", "DrawTextW calc", "TextOutW", "Polygon", "Ellipse"}))
    out.push_back(std::regex_replace(line, names, ""));
  return out;
}

struct OverlayTextRow {
  const char* name;
  LOGFONTW font;  // points
  INT frame;
  WORD position;
  INT area;
  POINT windowOrigin;
  std::vector<std::string> lines;  // DrawTextW calc, TextOutW, Polygon, Ellipse, with their leading words
  std::vector<std::pair<LONG, LONG>> offsets;
};

// The recording DC measures "AB" in a 10-point font at 600 dpi (83 dots) as
// 84 x 83; the drawing area is 4,760 x 6,816, the paper 4,960 x 7,016.
TEST_F(PageOverlays, TextGeometryFollowsTheMeasuredText) {
  const POINT none{0, 0};
  const std::string plain = "CreateFontIndirectW height=-83 width=0 weight=400 italic=0";
  const std::string measured = "DrawTextW calc \"AB\" -> 84x83";
  const OverlayTextRow rows[] = {
      {"plain, top left",
       PointFont(10),
       OVERLAY_FRAME_NONE,
       0x101,
       OVERLAY_DRAWING_AREA,
       none,
       {plain, measured, "TextOutW 0,0"},
       {}},
      {"plain, right",
       PointFont(10),
       OVERLAY_FRAME_NONE,
       0x301,
       OVERLAY_DRAWING_AREA,
       none,
       {plain, measured, "TextOutW 4676,0"},
       {}},
      // 84 + 83 x 0.2679492 = 106.24 wide
      {"italic, right",
       PointFont(10, FW_NORMAL, 1),
       OVERLAY_FRAME_NONE,
       0x301,
       OVERLAY_DRAWING_AREA,
       none,
       {"CreateFontIndirectW height=-83 width=0 weight=400 italic=1", measured, "TextOutW 4654,0"},
       {}},
      // pen round(83 x 0.07) = 6: 84 x 1.2 + 6 = 106.8 by 83 x 1.2 + 6 = 105.6
      {"bold, rectangle",
       PointFont(10, FW_BOLD),
       OVERLAY_FRAME_RECTANGLE,
       0x101,
       OVERLAY_DRAWING_AREA,
       none,
       {"CreateFontIndirectW height=-83 width=0 weight=700", measured,
        "CreatePen style=0 width=6 color=0x000000C8", "TextOutW 11,11", "Polygon 0,0 107,0 107,106 0,106"},
       {}},
      // pen round(83 x 0.06) = 5: sqrt(84^2 + 83^2) + 10 = 128.09
      {"circle",
       PointFont(10),
       OVERLAY_FRAME_CIRCLE,
       0x101,
       OVERLAY_DRAWING_AREA,
       none,
       {plain, measured, "CreatePen style=0 width=5 color=0x000000C8", "TextOutW 22,23",
        "Ellipse (0,0)-(128,128)"},
       {}},
      {"centred on the paper",
       PointFont(10),
       OVERLAY_FRAME_NONE,
       0x202,
       OVERLAY_PAPER_AREA,
       none,
       {plain, measured, "TextOutW 0,0"},
       {{2438, 3467}}},
      {"centred on the paper, window origin",
       PointFont(10),
       OVERLAY_FRAME_NONE,
       0x202,
       OVERLAY_PAPER_AREA,
       POINT{50, 70},
       {plain, measured, "TextOutW 0,0"},
       {{2488, 3537}}},
      {"top left, window origin",
       PointFont(10),
       OVERLAY_FRAME_NONE,
       0x101,
       OVERLAY_DRAWING_AREA,
       POINT{50, 70},
       {plain, measured, "TextOutW 50,70"},
       {}},
  };
  for (const OverlayTextRow& row : rows) {
    SCOPED_TRACE(row.name);
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    SetWindowOrgEx(dc.get(), row.windowOrigin.x, row.windowOrigin.y, nullptr);
    dc.TakeRecord();
    EXPECT_EQ(DOCEV_DrawOverlayText(dc.get(), &renderer.flags, 600, row.position, &row.font, TEXT("AB"),
                                    RGB(200, 0, 0), row.frame, row.area),
              1);
    const std::vector<std::string> record = dc.TakeRecord();
    const std::vector<std::string> lines = GeometryLines(record);
    ASSERT_EQ(lines.size(), row.lines.size()) << ::testing::PrintToString(lines);
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].rfind(row.lines[i], 0), 0u) << lines[i];
    EXPECT_EQ(renderer.Offsets(), row.offsets);
    SetWindowOrgEx(dc.get(), 0, 0, nullptr);
  }
}

// Position 0 repeats the framed text over the area: each placement is one
// offset escape and the same drawing, shifted back by that offset.
TEST_F(PageOverlays, RepeatedTextSendsEachPlacementsOffset) {
  EscOverlayFlags flags = renderer.flags;
  flags.drawingArea[0] = 0;
  flags.drawingArea[1] = 0;
  flags.drawingArea[2] = 600;
  flags.drawingArea[3] = 500;
  const LOGFONTW font = PointFont(10, FW_NORMAL, 0, 450);
  {
    kest::testing::RecordingDc dc(renderer.Handler());
    ASSERT_EQ(DOCEV_DrawOverlayText(dc.get(), &flags, 600, 0, &font, TEXT("AB"), 0, OVERLAY_FRAME_RECTANGLE,
                                    OVERLAY_DRAWING_AREA),
              1);
    const std::vector<std::string> record = dc.TakeRecord();
    const std::vector<std::pair<LONG, LONG>> offsets = renderer.Offsets();
    const std::vector<std::string> texts = LinesOf(record, {"TextOutW"});
    const std::vector<std::string> frames = LinesOf(record, {"Polygon"});
    ASSERT_GT(offsets.size(), 2u);
    EXPECT_EQ(offsets[0], (std::pair<LONG, LONG>{0, 0}));
    EXPECT_EQ(std::set(offsets.begin(), offsets.end()).size(), offsets.size())
        << "each placement its own offset";
    EXPECT_EQ(texts.size(), offsets.size());
    EXPECT_EQ(frames.size(), offsets.size());
    // Every copy is drawn where the first one is (within the rounding of the
    // offset to whole dots).
    auto points = [](const std::string& line, const char* head) {
      std::vector<int> values;
      std::istringstream in(line.substr(std::strlen(head)));
      int value;
      char comma;
      while (in >> value) {
        values.push_back(value);
        if (!(in >> comma) || comma != ',') break;
        in >> value;
        values.push_back(value);
      }
      return values;
    };
    for (size_t i = 1; i < offsets.size(); ++i) {
      const std::vector<int> a = points(texts[0], "TextOutW "), b = points(texts[i], "TextOutW ");
      const std::vector<int> c = points(frames[0], "Polygon "), d = points(frames[i], "Polygon ");
      ASSERT_EQ(c.size(), 8u);
      ASSERT_EQ(d.size(), 8u);
      for (size_t k = 0; k < 2; ++k) EXPECT_LE(std::abs(a[k] - b[k]), 1) << texts[i];
      for (size_t k = 0; k < 8; ++k) EXPECT_LE(std::abs(c[k] - d[k]), 1) << frames[i];
    }
    // The frame is turned by 45 degrees: its first side rises as far as it runs.
    int x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(frames[0].c_str(), "Polygon %d,%d %d,%d", &x0, &y0, &x1, &y1), 4);
    EXPECT_NEAR(std::abs(x1 - x0), std::abs(y1 - y0), 2);
    EXPECT_NEAR(std::hypot(x1 - x0, y1 - y0), 84 * 1.2 + 5, 2);
  }
  // A refused offset fails the drawing; the device context is restored all the same.
  renderer.answers = {{DRVESC_BITMAP_WATERMARK, 0}};
  kest::testing::RecordingDc dc(renderer.Handler());
  EXPECT_EQ(DOCEV_DrawOverlayText(dc.get(), &flags, 600, 0, &font, TEXT("AB"), 0, OVERLAY_FRAME_CIRCLE,
                                  OVERLAY_DRAWING_AREA),
            -1);
  EXPECT_TRUE(LinesOf(dc.TakeRecord(), {"TextOutW"}).empty());
}

}  // namespace
}  // namespace ui_entry_test
