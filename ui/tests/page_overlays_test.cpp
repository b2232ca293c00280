// The page overlays at print time, drawn into a recording device context
// whose escapes a scripted renderer answers.
#include <algorithm>
#include <array>
#include <cmath>
#include <regex>
#include <set>
#include <sstream>

#include <platform/testing_pixels.h>
#include <platform/testing_shell.h>

#include "bmp_builder.h"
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

// A 24-bit BMP file of the given pixels and pixels per metre, in the driver folder.
WText WriteBitmap(const char16_t* name, LONG width, LONG height, LONG ppmX = 3780, LONG ppmY = 3780,
                  WORD bitCount = 24) {
  bmp_builder::BmpSpec spec;
  spec.width = width;
  spec.height = height;
  spec.ppmX = ppmX;
  spec.ppmY = ppmY;
  spec.bitCount = bitCount;
  if (bitCount == 1) spec.table = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
  const DWORD stride = ((static_cast<DWORD>(width) * bitCount + 31) / 32) * 4;
  spec.pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(std::abs(height)), 0x80);
  const std::vector<BYTE> bytes = bmp_builder::BuildBmp(spec);
  const WText path = driver_env::DriverFile(name);
  driver_env::WriteText(path, std::string(bytes.begin(), bytes.end()));
  return path;
}

// A 100 x 50 bitmap at 3,780 pixels per metre, scale 1,000, 600 dpi:
// 100 x 1,000 x 600 / (25.4 x 3,780) = 624.9 -> 624 by 312 dots.
TEST_F(PageOverlays, PlacedBitmapFollowsItsPosition) {
  const WText path = WriteBitmap(u"mark.bmp", 100, 50);
  const std::map<WORD, LONG> xs = {{0x100, 0}, {0x200, (4760 - 624) / 2}, {0x300, 4760 - 624}};
  const std::map<WORD, LONG> ys = {{1, 0}, {2, (6816 - 312) / 2}, {3, 6816 - 312}};
  for (const auto& [horizontal, x] : xs) {
    for (const auto& [vertical, y] : ys) {
      const WORD position = static_cast<WORD>(horizontal | vertical);
      kest::testing::RecordingDc dc(renderer.Handler());
      EXPECT_EQ(DOCEV_DrawOverlayBitmap(dc.get(), &renderer.flags, 600, position, path.c_str(), SRCCOPY, 1000,
                                        OVERLAY_DRAWING_AREA, FALSE),
                1);
      const std::vector<std::string> blits = LinesOf(dc.TakeRecord(), {"StretchDIBits"});
      ASSERT_EQ(blits.size(), 1u) << position;
      EXPECT_EQ(blits[0].rfind("StretchDIBits dest=" + std::to_string(x) + "," + std::to_string(y) +
                                   "+624x312 src=0,0+100x50",
                               0),
                0u)
          << std::hex << position << " " << blits[0];
    }
  }
  EXPECT_TRUE(renderer.Offsets().empty());
}

struct OverlayBitmapRow {
  const char* name;
  LONG width, height, ppmX, ppmY;
  WORD bitCount;
  INT scale;
  std::string blit;  // the first StretchDIBits' start; empty: nothing drawn
};

TEST_F(PageOverlays, BitmapSizeComesFromItsHeader) {
  const OverlayBitmapRow rows[] = {
      {"own size", 100, 50, 3780, 3780, 24, 1000, "StretchDIBits dest=0,0+624x312 "},
      {"no pixels per metre counts as 3,780", 100, 50, 0, -7, 24, 1000, "StretchDIBits dest=0,0+624x312 "},
      {"half the scale", 100, 50, 3780, 3780, 24, 500, "StretchDIBits dest=0,0+312x156 "},
      {"top-down rows", 100, -50, 3780, 3780, 24, 1000, "StretchDIBits dest=0,0+624x312 "},
      // 60,000 x 10,000 x 600 / 25.4 = 1.4e10 passes the 32-bit range: nothing is drawn
      {"huge drawn size", 60000, 1, 1, 1, 1, 10000, ""},
      {"scale 0", 100, 50, 3780, 3780, 24, 0, ""},
      {"negative scale", 100, 50, 3780, 3780, 24, -1000, ""},
  };
  int n = 0;
  for (const OverlayBitmapRow& row : rows) {
    SCOPED_TRACE(row.name);
    const std::u16string name = u"size" + std::u16string(1, static_cast<char16_t>(u'a' + n++)) + u".bmp";
    const WText path = WriteBitmap(name.c_str(), row.width, row.height, row.ppmX, row.ppmY, row.bitCount);
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawOverlayBitmap(dc.get(), &renderer.flags, 600, 0x101, path.c_str(), SRCCOPY, row.scale,
                                      OVERLAY_DRAWING_AREA, FALSE),
              1);
    const std::vector<std::string> blits = LinesOf(dc.TakeRecord(), {"StretchDIBits"});
    if (row.blit.empty()) {
      EXPECT_TRUE(blits.empty());
    } else {
      ASSERT_EQ(blits.size(), 1u);
      EXPECT_EQ(blits[0].rfind(row.blit, 0), 0u) << blits[0];
    }
  }
}

// Position 0 tiles the area column by column, each tile an offset escape and
// a blit at (0, 0); setting 1287 combines by AND.
TEST_F(PageOverlays, TiledBitmapSendsEachTilesOrigin) {
  const WText path = WriteBitmap(u"tile.bmp", 100, 50);
  renderer.flags.paperArea[2] = 1300;  // 3 columns of 624
  renderer.flags.paperArea[3] = 700;   // 3 rows of 312
  SetText(OVERLAY_SET_WATERMARK_TEXT, u"");
  SetText(OVERLAY_SET_BITMAP_PATH, std::u16string(path.begin(), path.end()));
  Set(OVERLAY_SET_WATERMARK_ON_PAGE, 1);
  Set(OVERLAY_SET_BITMAP_SCALE, 1000);
  for (const auto& [combine, rop] : {std::pair{1u, "0x008800C6"}, std::pair{0u, "0x00CC0020"}}) {
    Set(OVERLAY_SET_BITMAP_AND, combine);
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawWatermark(dc.get(), settings.data(), &renderer.flags), 1);
    const std::vector<std::pair<LONG, LONG>> expected = {
        {0, 0}, {0, 312}, {0, 624}, {624, 0}, {624, 312}, {624, 624}, {1248, 0}, {1248, 312}, {1248, 624}};
    EXPECT_EQ(renderer.Offsets(), expected);
    const std::vector<std::string> record = dc.TakeRecord();
    const std::vector<std::string> blits = LinesOf(record, {"StretchDIBits"});
    ASSERT_EQ(blits.size(), expected.size());
    for (const std::string& blit : blits) {
      EXPECT_EQ(blit.rfind("StretchDIBits dest=0,0+624x312 src=0,0+100x50", 0), 0u) << blit;
      EXPECT_NE(blit.find(std::string("rop=") + rop), std::string::npos) << blit;
    }
    // Each blit follows its own escape.
    const std::vector<std::string> steps = LinesOf(record, {"ExtEscape 0x00005004", "StretchDIBits"});
    for (size_t i = 0; i < steps.size(); ++i)
      EXPECT_EQ(steps[i].rfind(i % 2 == 0 ? "ExtEscape" : "Stretch", 0), 0u);
    EXPECT_EQ(renderer.Inputs(DRVESC_WATERMARK_DRAWING), (std::vector<DWORD>{1, 0}));
  }
  // A refused tile offset fails with the state restored and the mode closed.
  renderer.answers = {{DRVESC_BITMAP_WATERMARK, 0}};
  renderer.sent.clear();
  kest::testing::RecordingDc dc(renderer.Handler());
  EXPECT_EQ(DOCEV_DrawWatermark(dc.get(), settings.data(), &renderer.flags), -1);
  EXPECT_TRUE(LinesOf(dc.TakeRecord(), {"StretchDIBits"}).empty());
  EXPECT_EQ(renderer.Inputs(DRVESC_WATERMARK_DRAWING), (std::vector<DWORD>{1, 0}));
}

TEST_F(PageOverlays, AMissingBitmapWarnsOnceAndThePagePrints) {
  platform::testing::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, std::nullopt});
  const WText path = W(u"C:\\missing_mark.bmp");
  for (int i = 0; i < 2; ++i) {
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawOverlayBitmap(dc.get(), &renderer.flags, 600, 0, path.c_str(), SRCCOPY, 1000,
                                      OVERLAY_DRAWING_AREA, FALSE),
              1);
    EXPECT_TRUE(LinesOf(dc.TakeRecord(), {"StretchDIBits", "ExtEscape"}).empty());
  }
  EXPECT_EQ(platform::testing::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(platform::testing::PendingMessageBoxes(), 0u);
  platform::testing::ResetMessageBoxes();
}

template <size_t N>
void Fill(WCHAR (&field)[N], const char16_t* text) {
  std::memset(field, 0, sizeof field);
  for (size_t i = 0; i < N && text[i] != 0; ++i) field[i] = static_cast<WCHAR>(text[i]);
}

struct OverlayAnnotationRow {
  const char* name;
  std::array<SHORT, 6> positions;  // user, user and host, document, page, date, time
  const char16_t* userAndHost;
  std::map<int, int> answers;
  INT result;
  std::vector<DWORD> modes;        // inputs of 0x5008
  std::vector<std::string> texts;  // the lines drawn, in order
};

TEST_F(PageOverlays, AnnotationJoinsTheFieldsOfOnePosition) {
  const SHORT off = -1;
  const std::string page = PrintedPageNumber(7);
  const OverlayAnnotationRow rows[] = {
      {"every field on its own",
       {0x101, 0x201, 0x301, 0x103, 0x203, 0x303},
       u"ann\\HOST",
       {},
       1,
       {1, 0},
       {"ann", "ann\\HOST", "Report.txt", page, "12/16/2026", "08:50"}},
      {"user and host with the user",
       {0x101, 0x101, off, off, off, off},
       u"ann\\HOST",
       {},
       1,
       {1, 0},
       {"ann : ann\\HOST"}},
      {"an empty user and host is left out", {0x101, 0x101, off, off, off, off}, u"", {}, 1, {1, 0}, {"ann"}},
      {"three at the bottom, the time on top",
       {off, off, 0x303, 0x303, 0x303, 0x101},
       u"",
       {},
       1,
       {1, 0},
       {"Report.txt : " + page + " : 12/16/2026", "08:50"}},
      {"later fields join the first of their position",
       {0x203, off, 0x101, 0x203, off, 0x101},
       u"",
       {},
       1,
       {1, 0},
       {"ann : " + page, "Report.txt : 08:50"}},
      {"nothing positioned", {off, off, off, off, off, off}, u"", {}, 1, {1, 0}, {}},
      {"block refused", {0x101, off, off, off, off, off}, u"", {{DRVESC_GET_ANNOTATION, 0}}, -1, {}, {}},
      {"block failing", {0x101, off, off, off, off, off}, u"", {{DRVESC_GET_ANNOTATION, -1}}, -1, {}, {}},
      {"mode refused", {0x101, off, off, off, off, off}, u"", {{DRVESC_ANNOTATION_DRAWING, 0}}, -1, {1}, {}},
      {"drawing failing stops, the mode closes",
       {0x101, 0x201, off, off, off, off},
       u"x",
       {{DRVESC_BITMAP_WATERMARK, 0}},
       -1,
       {1, 0},
       {}},
  };
  Fill(renderer.annotation.userName, u"ann");
  Fill(renderer.annotation.documentName, u"Report.txt");
  Fill(renderer.annotation.date, u"12/16/2026");
  Fill(renderer.annotation.time, u"08:50");
  renderer.annotation.pageNumber = 7;
  for (const OverlayAnnotationRow& row : rows) {
    SCOPED_TRACE(row.name);
    std::copy(row.positions.begin(), row.positions.end(), renderer.annotation.switches);
    Fill(renderer.annotation.userAndHost, row.userAndHost);
    renderer.answers = row.answers;
    renderer.sent.clear();
    kest::testing::RecordingDc dc(renderer.Handler());
    EXPECT_EQ(DOCEV_DrawAnnotation(dc.get(), settings.data(), &renderer.flags), row.result);
    EXPECT_EQ(renderer.Inputs(DRVESC_ANNOTATION_DRAWING), row.modes);
    std::vector<std::string> texts;
    for (const std::string& line : LinesOf(dc.TakeRecord(), {"TextOutW"})) {
      const size_t open = line.find('"');
      // The record shows a backslash as \u005C.
      texts.push_back(std::regex_replace(line.substr(open + 1, line.find("\" font=") - open - 1),
                                         std::regex(R"(\\u005C)"), "\\"));
    }
    EXPECT_EQ(texts, row.texts);
  }
  // Without the first word nothing is drawn and no mode is entered.
  renderer.answers.clear();
  renderer.sent.clear();
  renderer.annotation.annotationOn = 0;
  kest::testing::RecordingDc dc(renderer.Handler());
  EXPECT_EQ(DOCEV_DrawAnnotation(dc.get(), settings.data(), &renderer.flags), 1);
  EXPECT_TRUE(renderer.Inputs(DRVESC_ANNOTATION_DRAWING).empty());
}

// A text that fills its field without a NUL ends at the field's end.
TEST_F(PageOverlays, AnnotationTextsAreReadWithinTheirFields) {
  for (WCHAR& c : renderer.annotation.userName) c = TEXT('u');
  for (WCHAR& c : renderer.annotation.userAndHost) c = TEXT('h');
  for (WCHAR& c : renderer.annotation.time) c = TEXT('9');
  renderer.annotation.reserved = 0x3939;
  renderer.annotation.switches[0] = 0x101;
  renderer.annotation.switches[5] = 0x101;
  kest::testing::RecordingDc dc(renderer.Handler());
  EXPECT_EQ(DOCEV_DrawAnnotation(dc.get(), settings.data(), &renderer.flags), 1);
  const std::vector<std::string> texts = LinesOf(dc.TakeRecord(), {"TextOutW"});
  ASSERT_EQ(texts.size(), 1u);
  const std::string expected = "\"" + std::string(ESC_ANNOTATION_USER_CHARS, 'u') + " : " +
                               std::string(ESC_ANNOTATION_TIME_CHARS, '9') + "\"";
  EXPECT_NE(texts[0].find(expected), std::string::npos) << texts[0];
}

// A white page of pixels in a memory device context, its pixels at hand.
struct PageCanvas {
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ previous = nullptr;
  const DWORD* pixels = nullptr;
  int width = 0;
  int height = 0;
  PageCanvas(int cx, int cy) : width(cx), height(cy) {
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), cx, -cy, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    dc = CreateCompatibleDC(nullptr);
    bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    pixels = static_cast<const DWORD*>(bits);
    previous = SelectObject(dc, bitmap);
    PatBlt(dc, 0, 0, cx, cy, WHITENESS);
  }
  ~PageCanvas() {
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(bitmap);
  }
  PageCanvas(const PageCanvas&) = delete;
  PageCanvas& operator=(const PageCanvas&) = delete;

  // The smallest rectangle around every pixel that is not white (right and
  // bottom exclusive); empty when there is none.
  RECT Ink() const {
    RECT ink{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if ((pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] & 0xFFFFFF) ==
            0xFFFFFF)
          continue;
        ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
               std::max<LONG>(ink.bottom, y + 1)};
      }
    return ink;
  }
};

// The renderer's side for a picture: 0x5004 moves what follows by its offset,
// as the renderer does with the drawing it receives.
platform::testing::EscapeHandler MovingRenderer(OverlayRenderer& renderer, HDC dc) {
  platform::testing::EscapeHandler scripted = renderer.Handler();
  return [scripted, dc](int code, const std::vector<BYTE>& input, BYTE* output, int outputSize) {
    const int answer = scripted(code, input, output, outputSize);
    if (code == DRVESC_BITMAP_WATERMARK && input.size() == 8)
      SetViewportOrgEx(dc, static_cast<int>(LE_ReadDword(input.data())),
                       static_cast<int>(LE_ReadDword(input.data() + 4)), nullptr);
    return answer;
  };
}

// An A4 sheet at 100 dpi as a printer's device context holds it: the
// printable area 4.2 mm (17 dots) in from each edge, the context's origin at
// its corner. The renderer gives that area as the paper's and the page's.
constexpr int kSheetWidth = 827, kSheetHeight = 1169, kSheetMargin = 17;
constexpr int kPrintableWidth = kSheetWidth - 2 * kSheetMargin, kPrintableHeight = kSheetHeight - 2 * kSheetMargin;

class PagePictures : public PageOverlays {
 protected:
  void SetUp() override {
    PageOverlays::SetUp();
    const FLOAT area[4] = {kSheetMargin, kSheetMargin, kSheetWidth - kSheetMargin, kSheetHeight - kSheetMargin};
    std::copy(area, area + 4, renderer.flags.drawingArea);
    std::copy(area, area + 4, renderer.flags.paperArea);
    Set(OVERLAY_SET_RESOLUTION, 100);
    Set(OVERLAY_SET_ANNOTATION_COLOR, RGB(0, 0, 0));
    SetFont(OVERLAY_SET_ANNOTATION_FONT, PointFont(9));
    renderer.annotation.pageNumber = 3;
  }

  // The overlays of one page end drawn into the printable area.
  void DrawPage(PageCanvas& printable) {
    Publish();
    ASSERT_TRUE(platform::testing::SetDcEscapeHandler(printable.dc, MovingRenderer(renderer, printable.dc)));
    EXPECT_EQ(DOCEV_DrawPageOverlays(printable.dc, 0), 1);
    platform::testing::SetDcEscapeHandler(printable.dc, nullptr);
  }

  // The printable area on its sheet, the area's edge in pale grey, written
  // for a person to look at.
  static void WriteSheet(const PageCanvas& printable, const char* file) {
    PageCanvas sheet(kSheetWidth, kSheetHeight);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(215, 215, 215));
    HGDIOBJ old = SelectObject(sheet.dc, pen);
    HGDIOBJ oldBrush = SelectObject(sheet.dc, GetStockObject(NULL_BRUSH));
    Rectangle(sheet.dc, kSheetMargin - 1, kSheetMargin - 1, kSheetWidth - kSheetMargin + 1,
              kSheetHeight - kSheetMargin + 1);
    SelectObject(sheet.dc, oldBrush);
    SelectObject(sheet.dc, old);
    DeleteObject(pen);
    BitBlt(sheet.dc, kSheetMargin, kSheetMargin, kPrintableWidth, kPrintableHeight, printable.dc, 0, 0, SRCCOPY);
    ASSERT_TRUE(platform::testing::WriteDcPng(sheet.dc, std::string(KEST_UI_PICTURES) + "/" + file));
  }
};

// An A4 page for a person to look at: a repeated framed text watermark at
// 45 degrees with the header and footer, and a tiled bitmap.
TEST_F(PagePictures, PicturesOfAnA4Page) {
  Set(OVERLAY_SET_WATERMARK_ON_PAGE, 1);
  Set(OVERLAY_SET_WATERMARK_FRAME, OVERLAY_FRAME_RECTANGLE);
  Set(OVERLAY_SET_WATERMARK_COLOR, RGB(200, 60, 60));
  SetText(OVERLAY_SET_WATERMARK_TEXT, u"CONFIDENTIAL");
  SetFont(OVERLAY_SET_WATERMARK_FONT, PointFont(28, FW_BOLD, 0, 450));
  Fill(renderer.annotation.userName, u"ann");
  Fill(renderer.annotation.userAndHost, u"ann\\HOST");
  Fill(renderer.annotation.documentName, u"Quarterly report.docx");
  Fill(renderer.annotation.date, u"12/16/2026");
  Fill(renderer.annotation.time, u"08:50");
  // The user's name and computer at the top left, the date and time at the
  // top right, the document's name at the bottom left, the page number at
  // the bottom right.
  const SHORT positions[6] = {0x101, 0x101, 0x103, 0x303, 0x301, 0x301};
  std::copy(positions, positions + 6, renderer.annotation.switches);

  struct Picture {
    const char* file;
    bool bitmap;
  };
  for (const Picture& picture :
       {Picture{"page_overlay_text.png", false}, Picture{"page_overlay_bitmap.png", true}}) {
    SCOPED_TRACE(picture.file);
    if (picture.bitmap) {
      // A 40 x 30 bitmap of diagonal stripes at 96 dpi, tiled over the paper.
      bmp_builder::BmpSpec spec;
      spec.width = 40;
      spec.height = 30;
      for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool stripe = ((x + y) / 6) % 2 == 0;
          spec.pixels.insert(spec.pixels.end(), {BYTE(stripe ? 230 : 255), BYTE(stripe ? 200 : 255), 255});
        }
      const std::vector<BYTE> bytes = bmp_builder::BuildBmp(spec);
      const WText path = driver_env::DriverFile(u"stripes.bmp");
      driver_env::WriteText(path, std::string(bytes.begin(), bytes.end()));
      SetText(OVERLAY_SET_WATERMARK_TEXT, u"");
      SetText(OVERLAY_SET_BITMAP_PATH, std::u16string(path.begin(), path.end()));
      Set(OVERLAY_SET_BITMAP_SCALE, 1000);
      Set(OVERLAY_SET_BITMAP_AND, 1);
    }
    renderer.flags.pageWatermark = 1;
    renderer.flags.annotation = 1;
    PageCanvas printable(kPrintableWidth, kPrintableHeight);
    DrawPage(printable);
    WriteSheet(printable, picture.file);
    const RECT ink = printable.Ink();
    EXPECT_LT(ink.left, ink.right) << "the page is drawn on";
  }
}

// The header and footer lie whole inside the printable area, flush with its
// edges: a text at the top or the bottom of the area shows as tall as the
// same text in its middle, nothing of it cut, and its ink reaches within a
// text height of the edge. The page number reads as English writes it,
// "Page 3".
TEST_F(PagePictures, TheHeaderAndFooterLieWholeInsideThePrintableArea) {
  Fill(renderer.annotation.documentName, u"Quarterly report (jpg)");
  renderer.annotation.pageNumber = 3;
  renderer.flags.annotation = 1;
  // The ink of one field alone at a place.
  auto inkAt = [&](int field, SHORT position) {
    for (SHORT& p : renderer.annotation.switches) p = -1;
    renderer.annotation.switches[field] = position;
    PageCanvas printable(kPrintableWidth, kPrintableHeight);
    DrawPage(printable);
    return printable.Ink();
  };
  constexpr int kDocument = 2, kPage = 3;
  struct Case {
    int field;
    SHORT position;  // at an edge
    SHORT middle;    // the same column, the middle row
  };
  const Case cases[] = {
      {kDocument, 0x101, 0x102}, {kDocument, 0x201, 0x202}, {kPage, 0x301, 0x302},
      {kDocument, 0x103, 0x102}, {kPage, 0x203, 0x202},     {kPage, 0x303, 0x302},
  };
  // A text height at 9 points and 100 dots per inch.
  constexpr LONG kTextHeight = 9 * 100 / 72 + 3;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.position);
    const RECT edge = inkAt(c.field, c.position);
    const RECT middle = inkAt(c.field, c.middle);
    ASSERT_LT(edge.left, edge.right);
    ASSERT_LT(middle.left, middle.right);
    EXPECT_EQ(edge.bottom - edge.top, middle.bottom - middle.top) << "nothing cut";
    EXPECT_EQ(edge.right - edge.left, middle.right - middle.left) << "nothing cut";
    EXPECT_GE(edge.left, 0);
    EXPECT_GE(edge.top, 0);
    EXPECT_LE(edge.right, kPrintableWidth);
    EXPECT_LE(edge.bottom, kPrintableHeight);
    if ((c.position & 0xF) == 1) {
      EXPECT_LT(edge.top, kTextHeight) << "flush with the top";
    }
    if ((c.position & 0xF) == 3) {
      EXPECT_GT(edge.bottom, kPrintableHeight - kTextHeight) << "flush with the bottom";
    }
    if ((c.position >> 8) == 1) {
      EXPECT_LT(edge.left, kTextHeight) << "flush with the left";
    }
    if ((c.position >> 8) == 3) {
      EXPECT_GT(edge.right, kPrintableWidth - kTextHeight) << "flush with the right";
    }
  }

  // What the page number reads.
  for (SHORT& p : renderer.annotation.switches) p = -1;
  renderer.annotation.switches[kPage] = 0x303;
  Publish();
  kest::testing::RecordingDc dc(renderer.Handler());
  EXPECT_EQ(DOCEV_DrawAnnotation(dc.get(), settings.data(), &renderer.flags), 1);
  const std::vector<std::string> texts = LinesOf(dc.TakeRecord(), {"TextOutW"});
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(PrintedPageNumber(3), "Page 3");
  EXPECT_NE(texts[0].find("\"Page 3\""), std::string::npos) << texts[0];
}

}  // namespace
}  // namespace ui_entry_test
