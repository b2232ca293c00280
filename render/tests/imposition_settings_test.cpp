// The layout record's readers over the real data manager: the imposition
// settings with their lists and overrides, the page and sheet papers, the
// resolution and the page rotation codes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "default_model.h"
#include "imposition_fixture.h"
#include "job/imposition_layout.h"
#include "job/page_sequence.h"
#include "job/session_framing.h"
#include "model_db/model_db.h"
#include "units.h"

namespace {

using namespace imposition_test;
using SettingList = std::vector<std::pair<WORD, DWORD>>;

// 0.1 mm as master units.
LONG Master(LONG tenths) { return UNIT_FromMicrons(tenths * 100); }

class ImpositionSettingsTest : public driver_env::DefaultModel {
 protected:
  std::unique_ptr<DeviceRecord> pdev = std::make_unique<DeviceRecord>();
  LayoutRecord layout{};
  JobSettings job{};
  DWORD caps[2] = {0, 0};

  void SetUp() override {
    DefaultModel::SetUp();
    Open();
    Apply({{IMP_SETID_ORIENTATION, 1}, {IMP_SETID_MIRROR, 0}, {IMP_SETID_DUPLEX, 1}, {IMP_SETID_PLACEMENT, 0},
           {IMP_SETID_SCALING, 0}, {IMP_SETID_SCALE, 100}, {IMP_SETID_NUP_ORDER, 0}, {IMP_SETID_NUP, 1},
           {IMP_SETID_NUP_ORIENTATION, 1}, {IMP_SETID_CELL_ORDER, 0}, {IMP_SETID_SHIFT_MODE, 0},
           {IMP_SETID_BOOKLET_BINDING, 0}, {IMP_SETID_PRINT_QUALITY, 600}});
  }

  // Writes the settings and copies the buffer into the record.
  void Apply(const SettingList& values) {
    for (const auto& [id, value] : values) Set(id, value);
    std::memcpy(pdev->settings, settings.data(), PDEV_SETTINGS_BUFFER_SIZE);
    pdev->printerSettings = printer.data();
    pdev->signature = PDEV_SIGNATURE;
    pdev->signatureTail = PDEV_SIGNATURE;
  }

  INT Read(const SettingList& values = {}) {
    Apply(values);
    return IMP_ReadImpositionSettings(&layout, &job, pdev.get(), caps);
  }
};

TEST_F(ImpositionSettingsTest, ScaleMustLieBetween25And400) {
  const std::pair<DWORD, INT> cases[] = {{24, -1}, {25, 0}, {400, 0}, {401, -1}};
  for (auto [scale, expected] : cases) {
    EXPECT_EQ(Read({{IMP_SETID_SCALING, 1}, {IMP_SETID_SCALE, scale}}), expected) << scale;
    if (expected == 0) {
      EXPECT_EQ(layout.scale, scale);
    }
  }
  // Without scaling the setting is not looked at.
  EXPECT_EQ(Read({{IMP_SETID_SCALING, 0}, {IMP_SETID_SCALE, 24}}), 0);
  EXPECT_EQ(layout.scale, 100);
}

TEST_F(ImpositionSettingsTest, NupForcesFullScaleAndSetsItsGrid) {
  ASSERT_EQ(Read({{IMP_SETID_SCALING, 1}, {IMP_SETID_SCALE, 50}, {IMP_SETID_NUP, 4}, {IMP_SETID_SHRINK_ONLY, 1}}), 0);
  EXPECT_EQ(layout.scale, 100);
  EXPECT_EQ(layout.scalingOn, 0u);
  EXPECT_EQ(layout.setting1283, 1u);  // kept: scaling ended up off
  EXPECT_EQ(layout.columns, 2);
  EXPECT_EQ(layout.rows, 2);
  EXPECT_EQ(layout.nupRotated, 0u);

  for (DWORD orientation : {1u, 2u}) {
    ASSERT_EQ(Read({{IMP_SETID_NUP, 8}, {IMP_SETID_NUP_ORIENTATION, orientation}}), 0);
    EXPECT_EQ(layout.columns, 2);
    EXPECT_EQ(layout.rows, 4);
    EXPECT_EQ(layout.nupRotated, 1u);
    EXPECT_EQ(layout.nupLandscape, orientation - 1);
    EXPECT_EQ(layout.cellLandscape, layout.nupLandscape ^ 1u);
  }
  // N-up orientation 0 takes the page orientation.
  ASSERT_EQ(Read({{IMP_SETID_NUP_ORIENTATION, 0}, {IMP_SETID_ORIENTATION, 2}}), 0);
  EXPECT_EQ(layout.nupLandscape, 1u);
}

TEST_F(ImpositionSettingsTest, TheFirstValueOutsideEachListFails) {
  job.booklet = 1;  // so that the booklet binding is read
  const std::pair<WORD, DWORD> lastGood[] = {{IMP_SETID_MIRROR, 3}, {IMP_SETID_DUPLEX, 3},
                                              {IMP_SETID_NUP_ORDER, 6},
                                              {IMP_SETID_NUP, 32}, {IMP_SETID_NUP_ORIENTATION, 2},
                                              {IMP_SETID_BOOKLET_BINDING, 1}};
  const std::pair<WORD, DWORD> firstBad[] = {{IMP_SETID_MIRROR, 4}, {IMP_SETID_DUPLEX, 4},
                                              {IMP_SETID_NUP_ORDER, 7},
                                              {IMP_SETID_NUP, 3}, {IMP_SETID_NUP_ORIENTATION, 3},
                                              {IMP_SETID_BOOKLET_BINDING, 2}};
  ASSERT_EQ(Read(), 0);
  const SettingList base = {{IMP_SETID_MIRROR, 0},   {IMP_SETID_DUPLEX, 1}, {IMP_SETID_PLACEMENT, 0},
                            {IMP_SETID_NUP_ORDER, 0}, {IMP_SETID_NUP, 1},   {IMP_SETID_NUP_ORIENTATION, 1},
                            {IMP_SETID_BOOKLET_BINDING, 0}};
  for (std::size_t i = 0; i < std::size(firstBad); ++i) {
    EXPECT_EQ(Read({lastGood[i]}), 0) << lastGood[i].first;
    EXPECT_EQ(Read({firstBad[i]}), -1) << firstBad[i].first;
    Apply(base);
  }
  // The data manager itself refuses placement values past 8; the reader's
  // list ends there too.
  EXPECT_EQ(IMP_PlacementOf(8), 4);
  EXPECT_EQ(IMP_PlacementOf(9), -1);
  EXPECT_EQ(IMP_PlacementOf(-1), -1);
  job.booklet = 0;
  job.poster = 1;
  job.posterColumns = 4;
  job.posterRows = 4;
  EXPECT_EQ(Read(), 0);
  job.posterColumns = 5;
  EXPECT_EQ(Read(), -1);
}

TEST_F(ImpositionSettingsTest, PlacementAndBindingMapTheirSettings) {
  const std::pair<DWORD, DWORD> placements[] = {{0, 0}, {1, 1}, {3, 1}, {2, 2}, {7, 2},
                                                 {4, 4}, {8, 4}, {5, 3}, {6, 3}};
  for (auto [setting, expected] : placements) {
    ASSERT_EQ(Read({{IMP_SETID_PLACEMENT, setting}, {IMP_SETID_PLACEMENT_AMOUNT1, 150},
                    {IMP_SETID_PLACEMENT_AMOUNT2, 90}}), 0);
    EXPECT_EQ(layout.placement, expected) << setting;
    EXPECT_EQ(layout.placementAmounts[0], expected != 0 ? 150 : 0) << setting;
    EXPECT_EQ(layout.placementAmounts[1], expected != 0 ? 90 : 0) << setting;
  }
  const std::pair<DWORD, DWORD> bindings[] = {{1, IMP_BINDING_NONE}, {2, IMP_BINDING_LONG}, {3, IMP_BINDING_SHORT}};
  for (auto [setting, expected] : bindings) {
    ASSERT_EQ(Read({{IMP_SETID_DUPLEX, setting}}), 0);
    EXPECT_EQ(layout.binding, expected);
  }
}

TEST_F(ImpositionSettingsTest, CapabilityBit42ClearsThePlacementOfJobType3Only) {
  caps[1] = 1u << (IMP_CAPABILITY_NO_PLACEMENT - 32);
  job.jobType = IMP_JOB_TYPE_NO_PLACEMENT;
  ASSERT_EQ(Read({{IMP_SETID_PLACEMENT, 2}, {IMP_SETID_PLACEMENT_AMOUNT1, 150}}), 0);
  EXPECT_EQ(layout.placement, 0u);
  EXPECT_EQ(layout.placementAmounts[0], 0);
  job.jobType = 1;
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(layout.placement, 2u);
  caps[1] = 0;
  job.jobType = IMP_JOB_TYPE_NO_PLACEMENT;
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(layout.placement, 2u);
}

TEST_F(ImpositionSettingsTest, PosterAndBookletOverrideTheGridBindingAndPlacement) {
  const SettingList busy = {{IMP_SETID_NUP, 4},       {IMP_SETID_NUP_ORDER, 3},       {IMP_SETID_DUPLEX, 2},
                            {IMP_SETID_PLACEMENT, 1}, {IMP_SETID_CELL_ORDER, 2},      {IMP_SETID_GUTTER_ON, 1},
                            {IMP_SETID_GUTTER, 120},  {IMP_SETID_GUTTER_MODE, 1},     {IMP_SETID_BOOKLET_BINDING, 1}};
  job.poster = 1;
  job.posterColumns = 3;
  job.posterRows = 2;
  ASSERT_EQ(Read(busy), 0);
  EXPECT_EQ(layout.nup, 1);
  EXPECT_EQ(layout.nupOrder, 0u);
  EXPECT_EQ(layout.columns, 1);
  EXPECT_EQ(layout.rows, 1);
  EXPECT_EQ(layout.binding, 0u);
  EXPECT_EQ(layout.placement, 0u);
  EXPECT_EQ(layout.cellOrder, 0u);
  EXPECT_EQ(layout.posterColumns, 3);
  EXPECT_EQ(layout.posterRows, 2);
  EXPECT_EQ(layout.bookletBinding, 0);
  EXPECT_EQ(layout.gutter, 0);

  job.poster = 0;
  job.booklet = 1;
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(layout.nup, 1);
  EXPECT_EQ(layout.binding, 0u);
  EXPECT_EQ(layout.placement, 0u);
  EXPECT_EQ(layout.cellOrder, 2u);  // a booklet keeps its cell order
  EXPECT_EQ(layout.posterColumns, 1);
  EXPECT_EQ(layout.bookletBinding, 2);
  EXPECT_EQ(layout.gutterOn, 1u);
  EXPECT_EQ(layout.gutter, 120);
  EXPECT_EQ(layout.setting1292, 1u);

  job.booklet = 0;
  ASSERT_EQ(Read(), 0);
  EXPECT_EQ(layout.nup, 4);
  EXPECT_EQ(layout.nupOrder, 3u);
  EXPECT_EQ(layout.binding, IMP_BINDING_LONG);
  EXPECT_EQ(layout.gutterOn, 0u);
  EXPECT_EQ(layout.bookletBinding, 0);
}

TEST_F(ImpositionSettingsTest, PageShiftIsReadOnlyInModeOne) {
  ASSERT_EQ(Read({{IMP_SETID_SHIFT_MODE, 1}, {IMP_SETID_SHIFT_X, 30}, {IMP_SETID_SHIFT_Y, 40}}), 0);
  EXPECT_EQ(layout.shiftMode, 1u);
  EXPECT_EQ(layout.shiftX, 30);
  EXPECT_EQ(layout.shiftY, 40);
  ASSERT_EQ(Read({{IMP_SETID_SHIFT_MODE, 2}}), 0);
  EXPECT_EQ(layout.shiftMode, 2u);
  EXPECT_EQ(layout.shiftX, 0);
  ASSERT_EQ(Read({{IMP_SETID_SHIFT_MODE, 3}}), 0);
  EXPECT_EQ(layout.shiftMode, 0u);
}

// ---- papers --------------------------------------------------------------------------

class PageGeometryTest : public ImpositionSettingsTest {
 protected:
  DWORD landscape = 7;
  LONG noMediaCode = 7;

  // The document and output papers: A4 with 4.2 mm offsets all round.
  void Papers(BOOL documentLandscape) {
    PaperRecord paper{};
    paper.width = Master(2100);
    paper.length = Master(2970);
    paper.left = Master(42);
    paper.top = Master(42);
    paper.right = Master(2058);
    paper.bottom = Master(2928);
    pdev->outputPaper = paper;
    paper.landscape = documentLandscape;
    pdev->documentPaper = paper;
  }
};

TEST_F(PageGeometryTest, ALandscapePaperExchangesItsSizes) {
  Papers(TRUE);
  layout.marginRecord.paperValue = 9;
  ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
  const PaperGeometry& p = layout.pagePaper;
  EXPECT_EQ(p.paperValue, 9);
  EXPECT_EQ(p.width, 2970);
  EXPECT_EQ(p.height, 2100);
  EXPECT_EQ(p.printableWidth, 2886);
  EXPECT_EQ(p.printableHeight, 2016);
  EXPECT_EQ(p.leftOffset, 42);
  EXPECT_EQ(p.topOffset, 42);
  EXPECT_EQ(landscape, 0u);
  EXPECT_EQ(noMediaCode, 0);
  Apply({{IMP_SETID_ORIENTATION, 2}});
  ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
  EXPECT_EQ(landscape, 1u);
  Apply({{IMP_SETID_ORIENTATION, 3}});
  EXPECT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), -1);
}

TEST_F(PageGeometryTest, AMarginRecordReplacesTheMarginsOnlyWhenItLeavesRoom) {
  Papers(FALSE);
  pdev->jobSettings.useMarginRecord = 1;
  struct Case {
    PageMargins record;
    SHORT left, right, top, bottom;
  };
  const Case cases[] = {
      {{100, 80, 60, 40, 9}, 100, 80, 60, 40},
      {{1050, 1050, 60, 40, 9}, 42, 42, 42, 42},  // left and right fill the width
      {{10, 10, 2000, 970, 9}, 42, 42, 42, 42},   // top and bottom fill the height
  };
  for (const Case& c : cases) {
    layout.marginRecord = c.record;
    ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
    EXPECT_EQ(layout.pagePaper.leftMargin, c.left);
    EXPECT_EQ(layout.pagePaper.rightMargin, c.right);
    EXPECT_EQ(layout.pagePaper.topMargin, c.top);
    EXPECT_EQ(layout.pagePaper.bottomMargin, c.bottom);
  }
}

TEST_F(PageGeometryTest, EdgeToEdgePrintsTheWholePaper) {
  Papers(FALSE);
  pdev->jobSettings.edgeToEdge = 1;
  ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
  ASSERT_EQ(IMP_ReadCurrentPaper(pdev.get(), &layout.currentPaper), 0);
  for (const PaperGeometry* p : {&layout.pagePaper, &layout.currentPaper}) {
    EXPECT_EQ(p->leftOffset, 0);
    EXPECT_EQ(p->topOffset, 0);
    EXPECT_EQ(p->printableWidth, 2100);
    EXPECT_EQ(p->printableHeight, 2970);
    EXPECT_EQ(p->leftMargin, 0);
    EXPECT_EQ(p->bottomMargin, 0);
  }
}

TEST_F(PageGeometryTest, TheSheetKnowsItsPaperByTheModelsSizeRange) {
  Papers(FALSE);
  Apply({{IMP_SETID_OUTPUT_PAPER, 9}});
  DddPaperRecord model{};
  model.head.wType = DDD_REC_PAPER;
  model.minimum = {1000, 1500};
  model.maximum = {2200, 3000};
  struct Case {
    BYTE kind;
    DddPair maximum;
    LONG known;
  };
  const Case cases[] = {{0, {2200, 3000}, 0}, {1, {2200, 3000}, 1}, {2, {2200, 3000}, 1}, {2, {2000, 3000}, 0},
                        {3, {100, 100}, 1}};
  for (const Case& c : cases) {
    model.bByte = c.kind;
    model.maximum = c.maximum;
    pdev->outputPaper.modelPaper = &model.head;
    layout.currentPaper.knownPaper = 5;
    ASSERT_EQ(IMP_ReadCurrentPaper(pdev.get(), &layout.currentPaper), 0);
    EXPECT_EQ(layout.currentPaper.knownPaper, c.known) << int(c.kind);
  }
  pdev->outputPaper.modelPaper = nullptr;  // unreadable: the flag stays
  layout.currentPaper.knownPaper = 5;
  ASSERT_EQ(IMP_ReadCurrentPaper(pdev.get(), &layout.currentPaper), 0);
  EXPECT_EQ(layout.currentPaper.knownPaper, 5);
  EXPECT_EQ(layout.currentPaper.paperValue, 9);
  EXPECT_EQ(layout.currentPaper.leftMargin, 42);
  EXPECT_EQ(layout.currentPaper.rightMargin, 42);
  EXPECT_EQ(layout.currentPaper.topMargin, 42);
  EXPECT_EQ(layout.currentPaper.bottomMargin, 42);
}

// A custom slot's paper has no media-size code of its own: when the model's
// default paper takes it, the output paper keeps only that paper's record.
// The sheet is then the page's paper (turned back when the page is
// landscape) under the page's paper value, so that it equals the page paper
// and every reader of the sheet finds the slot's size.
TEST_F(PageGeometryTest, AnOutputPaperWithoutASizeOfItsOwnIsThePagesPaper) {
  DddPaperRecord model{};
  model.head.wType = DDD_REC_PAPER;
  model.bByte = 9;  // a fixed size: known
  for (const BOOL turned : {FALSE, TRUE}) {
    SCOPED_TRACE(turned ? "landscape" : "portrait");
    PaperRecord slot{};
    slot.width = Master(turned ? 1500 : 1000);
    slot.length = Master(turned ? 1000 : 1500);
    slot.left = Master(42);
    slot.top = Master(42);
    slot.right = Master(turned ? 1458 : 958);
    slot.bottom = Master(turned ? 958 : 1458);
    slot.landscape = turned;
    pdev->documentPaper = slot;
    PaperRecord recordOnly{};
    recordOnly.kind = PDEV_PAPER_DEFAULT;
    recordOnly.modelPaper = &model.head;
    pdev->outputPaper = recordOnly;
    Apply({{IMP_SETID_OUTPUT_PAPER, IMP_PAPER_AS_PAGE}});
    layout.marginRecord.paperValue = 262;
    pdev->layout.marginRecord.paperValue = 262;
    ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
    ASSERT_EQ(IMP_ReadCurrentPaper(pdev.get(), &layout.currentPaper), 0);
    const PaperGeometry& sheet = layout.currentPaper;
    EXPECT_EQ(sheet.paperValue, 262);
    EXPECT_EQ(sheet.width, 1000);
    EXPECT_EQ(sheet.height, 1500);
    EXPECT_EQ(sheet.printableWidth, 916);
    EXPECT_EQ(sheet.printableHeight, 1416);
    EXPECT_EQ(sheet.leftOffset, 42);
    EXPECT_EQ(sheet.leftMargin, 42);
    EXPECT_EQ(sheet.knownPaper, 1);
    EXPECT_EQ(IMP_SamePaper(&layout.pagePaper, &sheet), 1);
  }
  pdev->outputPaper.modelPaper = nullptr;
}

// The BeginPage's media size follows the sheet: a custom slot's sheet (an
// output paper with only the default paper's record) is asked for by the
// slot's own record, a size range without a code: in millimetres, or as A4
// when it is A4's size; an output paper of its own keeps its record's code.
TEST_F(PageGeometryTest, ASlotsSheetIsAskedForByTheSlotsOwnRecord) {
  DddPaperRecord slotModel{};
  slotModel.head.wType = DDD_REC_PAPER;
  slotModel.wValue1 = 0xFFFF;  // no media code of its own
  slotModel.minimum = {762, 1270};
  slotModel.maximum = {2159, 3556};
  DddPaperRecord a4Model{};
  a4Model.head.wType = DDD_REC_PAPER;
  a4Model.wValue1 = 2;
  a4Model.minimum = {2016, 2886};
  a4Model.maximum = {2016, 2886};
  struct Case {
    BOOL recordOnly;
    SHORT width, height;
    BYTE code;
  };
  const Case cases[] = {{TRUE, 1000, 1500, RJOB_MEDIA_SIZE_CUSTOM}, {TRUE, 2100, 2970, 2}, {FALSE, 1000, 1500, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + (c.recordOnly ? " record only" : " own size"));
    pdev->documentPaper = PaperRecord{};
    pdev->documentPaper.modelPaper = &slotModel.head;
    pdev->outputPaper = PaperRecord{};
    pdev->outputPaper.modelPaper = &a4Model.head;
    pdev->outputPaper.kind = c.recordOnly ? PDEV_PAPER_DEFAULT : PDEV_PAPER_MATCHED;
    if (!c.recordOnly) {
      pdev->outputPaper.width = Master(2100);
      pdev->outputPaper.length = Master(2970);
    }
    PaperGeometry sheet{};
    sheet.width = c.width;
    sheet.height = c.height;
    BYTE code = 0;
    FLOAT width = 0, length = 0;
    ASSERT_EQ(RJOB_GetMediaSize(pdev.get(), &sheet, &code, &width, &length), 0);
    EXPECT_EQ(code, c.code);
    EXPECT_FLOAT_EQ(width, c.width / 10.0f);
    EXPECT_FLOAT_EQ(length, c.height / 10.0f);
  }
  pdev->documentPaper.modelPaper = nullptr;
  pdev->outputPaper.modelPaper = nullptr;
}

TEST_F(PageGeometryTest, APaperWithoutAMediaCodeOfItsOwnIsFlagged) {
  Papers(FALSE);
  DddPaperRecord model{};
  model.head.wType = DDD_REC_PAPER;
  const std::pair<WORD, LONG> cases[] = {{0xFFFF, 1}, {5, 0}};
  for (auto [code, expected] : cases) {
    model.wValue1 = code;
    pdev->documentPaper.modelPaper = &model.head;
    ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
    EXPECT_EQ(noMediaCode, expected) << code;
  }
  pdev->documentPaper.modelPaper = nullptr;
  ASSERT_EQ(IMP_ReadPageGeometry(pdev.get(), &layout, &landscape, &noMediaCode), 0);
  EXPECT_EQ(noMediaCode, 0);
}

TEST_F(ImpositionSettingsTest, ResolutionAndPixels) {
  Apply({{IMP_SETID_PRINT_QUALITY, 0}});
  ASSERT_EQ(IMP_ReadResolution(pdev.get(), &layout), 0);
  EXPECT_EQ(layout.xResolution, 600);
  EXPECT_EQ(layout.yResolution, 600);
  Apply({{IMP_SETID_PRINT_QUALITY, 1200}});
  ASSERT_EQ(IMP_ReadResolution(pdev.get(), &layout), 0);
  EXPECT_EQ(layout.xResolution, 1200);

  LayoutRecord l{};
  l.xResolution = 300;
  l.yResolution = 0;
  FLOAT out = -3;
  ASSERT_EQ(IMP_ToPixels(&l, &out, 254, IMP_AXIS_X), 0);
  EXPECT_FLOAT_EQ(out, 300);
  out = -3;
  ASSERT_EQ(IMP_ToPixels(&l, &out, 254, IMP_AXIS_Y), 0);
  EXPECT_FLOAT_EQ(out, -3);  // no resolution: unchanged
  EXPECT_EQ(IMP_MasterToTenths(18432), 254);
  EXPECT_EQ(IMP_MasterToTenths(36), 0);   // 0.4996 tenths
  EXPECT_EQ(IMP_MasterToTenths(37), 1);   // 0.5099 tenths
}

TEST(ImpositionFeed, TheSettingsRulesThenThePageDecideAMismatch) {
  struct Case {
    SHORT s326, s344, paper;
    WORD nup;
    LONG booklet;
    DWORD landscape;
    INT mismatch;
  };
  const Case cases[] = {
      {1542, 0, 9, 1, 0, 0, 1},     // feed 2 against a portrait one-up page
      {1542, 0, 9, 1, 0, 1, 0},     // landscape one-up asks 2
      {1542, 0, 8, 1, 0, 0, 0},     // feed 1
      {1542, 771, 7, 1, 0, 0, 1},   // code in neither list: setting 344 decides
      {771, 0, 7, 1, 0, 0, 1},
      {1028, 0, 7, 2, 0, 0, 0},     // two-up portrait asks 2
      {257, 0, 7, 2, 0, 0, 1},
      {514, 0, 7, 1, 1, 0, 1},      // a booklet counts as two-up
      {0, 0, 9, 1, 0, 0, 0},        // the settings say nothing
      {1542, 0, 7, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    auto pdev = RecordWith(OneUpLayout());
    pdev->jobSettings.paperCheckValues[0] = c.s326;
    pdev->jobSettings.paperCheckValues[1] = c.s344;
    pdev->jobSettings.booklet = c.booklet;
    pdev->layout.currentPaper.paperValue = c.paper;
    pdev->layout.nup = c.nup;
    pdev->layout.landscape = c.landscape;
    EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), c.mismatch) << c.s326 << "/" << c.s344 << "/" << c.paper;
  }
  // A sheet that takes the page's paper is checked with the page's paper value.
  auto pdev = RecordWith(OneUpLayout());
  pdev->jobSettings.paperCheckValues[0] = 1542;
  pdev->layout.currentPaper.paperValue = IMP_PAPER_AS_PAGE;
  pdev->layout.pagePaper.paperValue = 9;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 1);
  pdev->layout.pagePaper.paperValue = 8;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 0);
  EXPECT_EQ(IMP_CheckPaperOrientation(nullptr), 0);
}

// The paper's tray decides when settings 326 and 344 say nothing. The trays
// are the model database reader's fixture: tray 1 feeds A4 (9) and Letter (1)
// with value 2 and A3 (8) with 1, tray 2 (in the companion) B5 (13) with 3,
// the manual feed (4) A4 with 3, tray 7 lists no paper, tray 6 cannot be read
// and there is no tray 3.
class ImpositionTrayFeedTest : public ImpositionSettingsTest {
 protected:
  ModelContext* trays = nullptr;

  void SetUp() override {
    ImpositionSettingsTest::SetUp();
    driver_env::pt::MapDrive('T', KEST_IMPOSITION_TRAYS);
    trays = DDD_OpenModelContextFromPath(TEXT("T:\\TRAYS.DDD"));
    ASSERT_NE(trays, nullptr);
    pdev->mainDatabase = trays->main;
    pdev->companionDatabase = trays->companion;
    pdev->layout = OneUpLayout();
  }

  void TearDown() override {
    if (trays != nullptr) DDD_CloseModelContext(trays);
    ImpositionSettingsTest::TearDown();
  }
};

TEST_F(ImpositionTrayFeedTest, TheTrayGivesTheFeedWhenTheSettingsSayNothing) {
  struct Case {
    SHORT source, paper;
    DWORD manualFeedTurn;
    DWORD landscape;
    LONG booklet;
    INT mismatch;
  };
  const Case cases[] = {
      {4, 9, 1, 0, 0, 1},   // feed value 3 on the manual feed with 438 = 1: 2
      {4, 9, 0, 0, 0, 0},   // ... with 438 = 0: 1
      {4, 9, 0, 1, 0, 1},
      {1, 9, 0, 0, 0, 1},   // feed value 2
      {1, 9, 0, 1, 0, 0},
      {1, 8, 0, 0, 0, 0},   // feed value 1
      {2, 13, 0, 0, 0, 1},  // feed value 3 on another tray: 2, whatever 438 says
      {1, 9, 0, 0, 1, 0},   // a booklet asks 2 of a portrait page
      {1, 13, 0, 1, 0, 1},  // not listed: the source value 1 is the feed value
      {7, 9, 0, 0, 0, 0},   // feed value 7 says nothing
      {7, 9, 0, 1, 0, 0},
      {6, 9, 1, 1, 0, 0},   // an unreadable tray record: 0
      {3, 9, 1, 1, 0, 0},   // no such tray: 0
  };
  for (const Case& c : cases) {
    Apply({{IMP_SETID_MANUAL_FEED_TURN, c.manualFeedTurn}});
    pdev->jobSettings.booklet = c.booklet;
    pdev->layout.mediaSource = c.source;
    pdev->layout.currentPaper.paperValue = c.paper;
    pdev->layout.landscape = c.landscape;
    EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), c.mismatch) << c.source << "/" << c.paper;
  }

  // The settings come first: 326 = 257 feeds A4 with 1 where tray 1 says 2.
  pdev->layout.mediaSource = 1;
  pdev->layout.currentPaper.paperValue = 9;
  pdev->layout.landscape = 0;
  pdev->jobSettings.booklet = 0;
  pdev->jobSettings.paperCheckValues[0] = 257;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 0);
  // A sheet that takes the page's paper asks the tray for the page's paper.
  pdev->jobSettings.paperCheckValues[0] = 0;
  pdev->layout.currentPaper.paperValue = IMP_PAPER_AS_PAGE;
  pdev->layout.pagePaper.paperValue = 8;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 0);
  pdev->layout.pagePaper.paperValue = 9;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 1);
  // Without a model database the feed is unknown.
  pdev->mainDatabase = nullptr;
  pdev->companionDatabase = nullptr;
  EXPECT_EQ(IMP_CheckPaperOrientation(pdev.get()), 0);
}

TEST(ImpositionFeed, TrayFeedValues) {
  EXPECT_EQ(IMP_FeedOrientationOfTray(1, 1, 0), 1);
  EXPECT_EQ(IMP_FeedOrientationOfTray(2, 1, 0), 2);
  EXPECT_EQ(IMP_FeedOrientationOfTray(3, 1, 0), 2);
  EXPECT_EQ(IMP_FeedOrientationOfTray(3, IMP_SOURCE_MANUAL, 1), 2);
  EXPECT_EQ(IMP_FeedOrientationOfTray(3, IMP_SOURCE_MANUAL, 0), 1);
  EXPECT_EQ(IMP_FeedOrientationOfTray(4, 1, 0), 0);
  EXPECT_EQ(IMP_FeedOrientationOfTray(0, 1, 0), 0);
}

TEST(ImpositionRotation, CodesFollowLandscapeNupAndBookletBinding) {
  struct Case {
    LONG booklet;
    WORD nup;
    DWORD landscape, cellLandscape;
    LONG bookletBinding;
    LONG code;
  };
  const Case cases[] = {
      {0, 1, 0, 1, 0, 1}, {0, 1, 1, 0, 0, 3}, {0, 4, 1, 0, 0, 1}, {0, 2, 0, 1, 0, 3},
      {1, 1, 0, 0, 1, 3}, {1, 1, 1, 0, 1, 2}, {1, 1, 0, 0, 2, 4}, {1, 1, 1, 0, 2, 1},
      {1, 1, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    JobSettings job{};
    job.booklet = c.booklet;
    LayoutRecord l{};
    l.nup = c.nup;
    l.landscape = c.landscape;
    l.cellLandscape = c.cellLandscape;
    l.bookletBinding = c.bookletBinding;
    LONG code = -5;
    ASSERT_EQ(IMP_SetRotationCode(&job, &l, &code, TRUE), 0);
    EXPECT_EQ(code, c.code) << c.booklet << " " << c.nup << " " << c.landscape << " " << c.bookletBinding;
    // At a physical page only a one-up job that is not a booklet is set again.
    code = -5;
    ASSERT_EQ(IMP_SetRotationCode(&job, &l, &code, FALSE), 0);
    EXPECT_EQ(code, c.booklet == 0 && c.nup == 1 ? c.code : -5);
  }
}

}  // namespace
