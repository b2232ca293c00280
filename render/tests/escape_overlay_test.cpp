// The page-overlay escapes and the annotation through the real kestgr: which
// overlays a page end draws, where the areas lie, the drawing switches, the
// bitmap-watermark tile and the annotation texts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dm_client.h"
#include "escape_world.h"
#include "units.h"

namespace kestgr_test {
namespace {

class EscapeOverlayTest : public EscapeWorld {
 protected:
  // A document whose first page is begun (a bitmap-watermark tile at 0, 0
  // begins it), so that the job flags 0x1, 0x2 and 0x4 are all set.
  void OpenPage(std::vector<std::pair<WORD, DWORD>> overrides = {}) {
    StartDocument(std::move(overrides));
    ASSERT_TRUE(Player().StartPage()) << Player().Error();
    ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);
  }

  EscOverlayFlags Overlay(DWORD phase) {
    std::vector<BYTE> out(sizeof(EscOverlayFlags));
    EXPECT_EQ(Esc(DRVESC_QUERY_PAGE_OVERLAY, Dword(phase), &out), 1);
    EscOverlayFlags flags{};
    std::memcpy(&flags, out.data(), sizeof flags);
    return flags;
  }

  // The three switches of the answer after k - 1 logical pages ended on i sheets.
  std::vector<DWORD> Switches(WORD ended, WORD sheets, DWORD phase) {
    Pdev()->jobState.logicalPageCount = ended;
    Pdev()->jobState.physicalPageCount = sheets;
    const EscOverlayFlags f = Overlay(phase);
    return {f.sheetWatermark, f.pageWatermark, f.annotation};
  }

  void UseEscapeModel() {
    pt::MapDrive('E', KEST_ESCAPE_MODEL_DIR);
    Open(u"E:\\ZQM5530P.DDD");
    World(TEXT("E:\\ZQM5530P.DDD"));
  }

  void SetText(WORD id, const std::u16string& text) {
    const WCHAR* p = text.c_str();
    const INT size = static_cast<INT>((text.size() + 1) * sizeof(WCHAR));
    ASSERT_EQ(DMAC_SetValue(id, Pdev()->settings, Pdev()->printerSettings, DMA_TYPE_TEXT, size, &p), DMA_OK) << id;
  }
};

using V = std::vector<DWORD>;

TEST_F(EscapeOverlayTest, NupTwoCompletesASheetEverySecondPageEnd) {
  OpenPage({{kSetNup, 2}});
  ASSERT_TRUE(kest_test::SetSettingNumber(Pdev()->settings, Pdev()->printerSettings, kSetNup, 2));
  JobSettings& job = Pdev()->jobSettings;
  job.pageOverridesPresent = 1;  // the job has an annotation
  job.watermarkUnclipped = 1;    // a watermark per sheet
  // Page ends 1 to 4: a sheet completes at the second and the fourth.
  EXPECT_EQ(Switches(0, 0, 0), (V{0, 0, 0}));
  EXPECT_EQ(Switches(1, 0, 0), (V{1, 0, 1}));
  EXPECT_EQ(Switches(2, 1, 0), (V{0, 0, 0}));
  EXPECT_EQ(Switches(3, 1, 0), (V{1, 0, 1}));
  // The document ends on a half-filled sheet: it still gets its overlays.
  EXPECT_EQ(Switches(3, 1, 1), (V{1, 0, 1}));
  EXPECT_EQ(Switches(4, 2, 1), (V{0, 0, 0}));
  // First page only: the sheet watermark on the first sheet alone.
  job.watermarkTreatment1 = 1;
  EXPECT_EQ(Switches(1, 0, 0), (V{1, 0, 1}));
  EXPECT_EQ(Switches(3, 1, 0), (V{0, 0, 1}));
  // A watermark per logical page: at page ends, and with first page only at the first.
  job.watermarkUnclipped = 0;
  job.watermarkClipped = 1;
  EXPECT_EQ(Switches(0, 0, 0), (V{0, 1, 0}));
  EXPECT_EQ(Switches(1, 0, 0), (V{0, 0, 1}));
  EXPECT_EQ(Switches(1, 0, 1), (V{0, 0, 1}));
  job.watermarkTreatment1 = 0;
  EXPECT_EQ(Switches(1, 0, 0), (V{0, 1, 1}));
  // Skipped blank pages: a sheet completed without an open logical page draws nothing.
  SetValues({{kSetSkipBlank, 1}});
  Pdev()->jobState.jobFlags &= ~RJOB_FLAG_LOGICAL_PAGE;
  EXPECT_EQ(Switches(1, 0, 0), (V{0, 1, 0}));
}

TEST_F(EscapeOverlayTest, AreasAreInPixelsWithThePlacementMargins) {
  OpenPage();
  DeviceRecord* pdev = Pdev();
  pdev->jobSettings.watermarkClipped = 1;
  const LONG mm = UNIT_FromMicrons(1000);  // one millimetre in master units
  pdev->documentPaper.left = 5 * mm;
  pdev->documentPaper.top = 6 * mm;
  pdev->documentPaper.right = 200 * mm;
  pdev->documentPaper.bottom = 290 * mm;
  pdev->documentPaper.landscape = 0;
  pdev->outputPaper.left = 1 * mm;
  pdev->outputPaper.top = 2 * mm;
  pdev->outputPaper.right = 3 * mm;
  pdev->outputPaper.bottom = 4 * mm;
  PaperGeometry& g = pdev->layout.pagePaper;
  g.leftMargin = 100;   // 10 mm
  g.rightMargin = 120;
  g.topMargin = 140;
  g.bottomMargin = 160;
  g.leftOffset = 20;
  g.topOffset = 30;
  LayoutRecord& layout = pdev->layout;
  layout.nup = 1;
  layout.nupRotated = 0;
  layout.landscape = 0;
  auto px = [](LONG master) { return static_cast<FLOAT>(UNIT_ToDevicePixels(master, 600)); };
  auto tenths = [](LONG t) { return UNIT_FromMicrons(t * 100); };
  EscOverlayFlags f = Overlay(0);
  ASSERT_EQ(f.pageWatermark, 1u);
  EXPECT_EQ(f.drawingArea[0], px(5 * mm + tenths(100 - 20)));
  EXPECT_EQ(f.drawingArea[1], px(6 * mm + tenths(140 - 30)));
  EXPECT_EQ(f.drawingArea[2], px(200 * mm - tenths(120 - 20)));
  EXPECT_EQ(f.drawingArea[3], px(290 * mm - tenths(160 - 30)));
  EXPECT_EQ((std::vector<FLOAT>(f.paperArea, f.paperArea + 4)), (std::vector<FLOAT>{px(mm), px(2 * mm), px(3 * mm), px(4 * mm)}));
  // A turned paper takes the margins turned; a landscape page swaps the paper's words.
  pdev->documentPaper.landscape = 1;
  layout.landscape = 1;
  f = Overlay(0);
  EXPECT_EQ(f.drawingArea[0], px(5 * mm + tenths(160 - 30)));
  EXPECT_EQ(f.drawingArea[1], px(6 * mm + tenths(100 - 20)));
  EXPECT_EQ(f.drawingArea[2], px(200 * mm - tenths(140 - 30)));
  EXPECT_EQ(f.drawingArea[3], px(290 * mm - tenths(120 - 20)));
  EXPECT_EQ((std::vector<FLOAT>(f.paperArea, f.paperArea + 4)), (std::vector<FLOAT>{px(2 * mm), px(mm), px(4 * mm), px(3 * mm)}));
  // At the document end no logical-page watermark: the area is not moved in.
  f = Overlay(1);
  EXPECT_EQ(f.drawingArea[0], px(5 * mm));
}

TEST_F(EscapeOverlayTest, OutsideAPageEverythingIsZero) {
  StartDocument();
  std::vector<BYTE> out(44, 0xEE);
  EXPECT_EQ(Esc(DRVESC_QUERY_PAGE_OVERLAY, Dword(0), &out), 1);
  EXPECT_EQ(out, std::vector<BYTE>(44, 0));
  // N-up 0 cannot be answered.
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);
  ASSERT_TRUE(kest_test::SetSettingNumber(Pdev()->settings, Pdev()->printerSettings, kSetNup, 0));
  EXPECT_EQ(Esc(DRVESC_QUERY_PAGE_OVERLAY, Dword(0), &out), -1);
}

TEST_F(EscapeOverlayTest, DrawingSwitchesReportTheirStateBeforeTheChange) {
  StartDocument();
  std::vector<BYTE> state(4, 0xEE);
  // Without a page the switches refuse; without a 4-byte input they do nothing.
  EXPECT_EQ(Esc(DRVESC_WATERMARK_DRAWING, Dword(1), &state), -1);
  EXPECT_EQ(LE_ReadDword(state.data()), 0u);
  EXPECT_EQ(Esc(DRVESC_ANNOTATION_DRAWING, {1}, &state), 1);
  ASSERT_TRUE(Player().StartPage()) << Player().Error();
  ASSERT_EQ(Esc(DRVESC_BITMAP_WATERMARK, std::vector<BYTE>(8, 0)), 1);
  RenderJobState& s = Pdev()->jobState;
  // The job has no watermark: the mode is entered all the same, and the answer is -1.
  EXPECT_EQ(Esc(DRVESC_ANNOTATION_DRAWING, Dword(1), &state), 1);
  EXPECT_EQ(s.annotationMode, 1);
  EXPECT_EQ(Esc(DRVESC_WATERMARK_DRAWING, Dword(1), &state), -1);
  EXPECT_EQ(LE_ReadDword(state.data()), 0u);
  EXPECT_EQ(s.watermarkMode, 1);
  EXPECT_EQ(s.annotationMode, 1);  // left alone by the refusal
  EXPECT_EQ(Esc(DRVESC_WATERMARK_DRAWING, Dword(0), &state), 1);
  EXPECT_EQ(LE_ReadDword(state.data()), 1u);
  EXPECT_EQ(s.watermarkMode, 0);
  EXPECT_EQ(s.annotationMode, 0);
  // With a watermark: entered, and the annotation flag cleared.
  Pdev()->jobSettings.watermarkClipped = 1;
  EXPECT_EQ(Esc(DRVESC_ANNOTATION_DRAWING, Dword(1)), 1);
  EXPECT_EQ(Esc(DRVESC_WATERMARK_DRAWING, Dword(1)), 1);
  EXPECT_EQ(s.watermarkMode, 1);
  EXPECT_EQ(s.annotationMode, 0);
  EXPECT_EQ(Esc(DRVESC_ANNOTATION_DRAWING, Dword(0), &state), 1);
  EXPECT_EQ(LE_ReadDword(state.data()), 0u);
  EXPECT_EQ(s.watermarkMode, 0);
}

TEST_F(EscapeOverlayTest, BitmapWatermarkBeginsThePageAndShiftsItsMatrix) {
  auto origins = [&](bool tile) {
    pt::ResetSpooler();
    World(TEXT("M:\\ZQM5530P.DDD"));
    pt::EnginePlayer local;
    EXPECT_TRUE(local.LoadDriver(u"kestgr.dll"));
    EXPECT_TRUE(local.EnableDevice(kPrinterName, MonoPage()));
    EXPECT_TRUE(local.StartDoc(u"Report"));
    EXPECT_TRUE(local.StartPage());
    std::vector<BYTE> offset(8);
    LE_WriteDword(offset.data(), 300);
    LE_WriteDword(offset.data() + 4, 120);
    if (tile) {
      std::vector<BYTE> none;
      EXPECT_EQ(static_cast<INT>(local.Escape(DRVESC_BITMAP_WATERMARK, offset, &none)), 1);
      EXPECT_NE(reinterpret_cast<DeviceRecord*>(local.Pdev())->jobState.jobFlags & RJOB_FLAG_LOGICAL_PAGE, 0u);
    }
    EXPECT_TRUE(local.SendPage());
    EXPECT_TRUE(local.EndDoc());
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    std::vector<std::string> values;
    const pclxl::Job job = Decode(bytes);
    for (const pclxl::Operator* op : job.Operators()) {
      if (op->name != "SetPageOrigin") continue;
      const pclxl::Value& v = op->At("PageOrigin");
      values.push_back(std::to_string(v.Number(0)) + "," + std::to_string(v.Number(1)));
    }
    return values;
  };
  const std::vector<std::string> plain = origins(false);
  const std::vector<std::string> tiled = origins(true);
  // The tile's matrix comes after the page's own, moved by the offset.
  ASSERT_EQ(tiled.size(), plain.size() + 1);
  ASSERT_FALSE(plain.empty());
  auto point = [](const std::string& text) {
    const std::size_t comma = text.find(',');
    return std::make_pair(std::stod(text.substr(0, comma)), std::stod(text.substr(comma + 1)));
  };
  const auto [x, y] = point(plain.front());
  EXPECT_EQ(point(tiled.back()), std::make_pair(x + 300, y + 120));
  // Other sizes are accepted and ignored.
  StartDocument();
  EXPECT_EQ(Esc(DRVESC_BITMAP_WATERMARK, {1, 2, 3}), 1);
  EXPECT_EQ(Pdev()->jobState.jobFlags & RJOB_FLAG_JOB_BEGUN, 0u);
}

TEST_F(EscapeOverlayTest, AnnotationFieldsComeBackByTheirSwitches) {
  StartDocument();
  EscAnnotationBlock in{};
  in.annotationOn = 1;
  for (int i = 0; i < 64; ++i) in.userName[i] = static_cast<WCHAR>('A' + i % 26);  // unterminated
  const std::u16string host = u"host", doc = u"ignored", date = u"2024/01/03", time = u"09:05";
  std::copy(host.begin(), host.end(), in.userAndHost);
  std::copy(doc.begin(), doc.end(), in.documentName);
  std::copy(date.begin(), date.end(), in.date);
  std::copy(time.begin(), time.end(), in.time);
  std::vector<BYTE> bytes(sizeof in);
  std::memcpy(bytes.data(), &in, sizeof in);
  std::vector<BYTE> out(768);
  EXPECT_EQ(Esc(DRVESC_GET_ANNOTATION, {}, &out), -1);
  ASSERT_EQ(Esc(DRVESC_SET_ANNOTATION, bytes), 1);
  JobSettings& job = Pdev()->jobSettings;
  job.pageOverridesPresent = 1;
  const SHORT switches[6] = {0, -1, 2, 3, 4, -1};
  std::copy(switches, switches + 6, job.pageOverrides);
  Pdev()->jobState.logicalPageCount = 4;
  ASSERT_EQ(Esc(DRVESC_GET_ANNOTATION, {}, &out), 1);
  EscAnnotationBlock back{};
  std::memcpy(&back, out.data(), sizeof back);
  EXPECT_EQ(back.annotationOn, 1u);
  EXPECT_EQ(std::vector<SHORT>(back.switches, back.switches + 6), std::vector<SHORT>(switches, switches + 6));
  const std::u16string user(back.userName);
  EXPECT_EQ(user.size(), 63u);  // the 64th character gives way to the terminator
  EXPECT_EQ(user.substr(0, 3), u"ABC");
  EXPECT_EQ(back.userAndHost[0], 0);  // switched off
  EXPECT_EQ(std::u16string(back.documentName), u"Report");  // the job's own name
  EXPECT_EQ(back.pageNumber, 5);
  EXPECT_EQ(std::u16string(back.date), date);
  EXPECT_EQ(back.time[0], 0);
}

// The user-and-host text kept: the received one, or a printer setting's.
struct HostCase {
  bool capability;  // model capability mask 0x2000000
  std::vector<std::pair<WORD, DWORD>> values;
  std::u16string expected;
};

TEST_F(EscapeOverlayTest, AccountSettingsReplaceTheUserAndHostText) {
  const HostCase cases[] = {
      {false, {{5163, 0}, {5127, 7}}, u"name5121"},
      {false, {{5163, 1}, {5178, 7}}, u"name5150"},
      {false, {{5163, 0}, {5127, 3}}, u"received"},
      {false, {{5163, 1}, {5178, 2}, {5127, 7}}, u"received"},
      {true, {{5163, 1}, {5165, 1}}, u"name5174"},
      {true, {{5163, 1}, {5165, 0}, {5178, 7}}, u"name5150"},
      {true, {{5163, 0}, {5164, 1}}, u"name5174"},
      {true, {{5163, 0}, {5164, 0}, {5127, 7}}, u"name5121"},
      {true, {{5163, 0}, {5164, 0}, {5127, 1}}, u"received"},
  };
  for (bool capability : {false, true}) {
    playerHolder.reset();
    pt::ResetSpooler();
    if (capability) {
      UseEscapeModel();
    } else {
      World(TEXT("M:\\ZQM5530P.DDD"));
    }
    playerHolder = std::make_unique<pt::EnginePlayer>();
    pt::EnginePlayer& p = *playerHolder;
    ASSERT_TRUE(p.LoadDriver(u"kestgr.dll")) << p.Error();
    ASSERT_TRUE(p.EnableDevice(kPrinterName, MonoPage())) << p.Error();
    for (const HostCase& c : cases) {
      if (c.capability != capability) continue;
      SCOPED_TRACE(testing::Message() << "capability " << capability << " expected " << std::string(c.expected.begin(), c.expected.end()));
      auto* pdev = reinterpret_cast<DeviceRecord*>(p.Pdev());
      for (WORD id : {5163, 5164, 5165, 5178, 5127})
        ASSERT_TRUE(kest_test::SetSettingNumber(pdev->settings, pdev->printerSettings, id, 0)) << id;
      for (const auto& [id, value] : c.values)
        ASSERT_TRUE(kest_test::SetSettingNumber(pdev->settings, pdev->printerSettings, id, value)) << id;
      for (WORD id : {5121, 5150, 5174}) {
        const std::string digits = std::to_string(id);
        const std::u16string text = u"name" + std::u16string(digits.begin(), digits.end());
        const WCHAR* t = text.c_str();
        ASSERT_EQ(DMAC_SetValue(id, pdev->settings, pdev->printerSettings, DMA_TYPE_TEXT,
                                static_cast<INT>((text.size() + 1) * sizeof(WCHAR)), &t), DMA_OK) << id;
      }
      EscAnnotationBlock in{};
      const std::u16string received = u"received";
      std::copy(received.begin(), received.end(), in.userAndHost);
      std::vector<BYTE> bytes(sizeof in);
      std::memcpy(bytes.data(), &in, sizeof in);
      std::vector<BYTE> none;
      ASSERT_EQ(static_cast<INT>(p.Escape(DRVESC_SET_ANNOTATION, bytes, &none)), 1);
      EXPECT_EQ(std::u16string(static_cast<const EscAnnotationCopy*>(pdev->annotation)->userAndHost), c.expected);
    }
  }
}

}  // namespace
}  // namespace kestgr_test
