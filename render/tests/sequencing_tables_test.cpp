// The sequencing's decisions as tables, on a record enabled over the
// sequencing model: which trays feed back sides, when a blank back is
// needed, and which tray a page comes from.
#include <gtest/gtest.h>

#include <memory>

#include "device_record.h"
#include "job/media_source.h"
#include "job/sheet_blanks.h"
#include "sequencing_world.h"

namespace kestgr_test {
namespace {

// Asks RJOB_TrayAllowsBackSide, RJOB_NeedsBlankBack and RJOB_SelectMediaSource directly about a
// live device record, one table row at a time. Started loads the driver, enables the device,
// starts a document and hands back the record. The tests then write record fields straight into
// it, send printer values through Set, and compare the answers. The rows of a table mostly share
// one record, so a row has to set whatever its answer depends on. The record pointer comes from
// the player held in engine, so the document is ended and the player dropped before the base class
// tears its world down.
class SequencingTablesTest : public SequencingWorld {
 protected:
  std::unique_ptr<pt::EnginePlayer> engine;

  // A record with a document started over the chosen model, on a fresh player.
  DeviceRecord* Started(bool sourceFromDevmode = false) {
    // The model has to be chosen before the driver is loaded below. With false, whatever model the
    // test or SetUp opened last stays in force.
    if (sourceFromDevmode) UseSequencingModel(SeqModel::kSourceFromDevmode);
    // The new player is built before the assignment destroys the old one, so a test that restarts
    // in a loop resets engine itself first.
    engine = std::make_unique<pt::EnginePlayer>();
    // EXPECT rather than ASSERT, because the ASSERT macros return without a value and this method
    // has to return the record.
    EXPECT_TRUE(engine->LoadDriver(u"kestgr.dll")) << engine->Error();
    EXPECT_TRUE(engine->EnableDevice(kPrinterName, MonoPage())) << engine->Error();
    EXPECT_TRUE(engine->StartDoc(u"Report")) << engine->Error();
    return reinterpret_cast<DeviceRecord*>(engine->Pdev());
  }

  void Set(const std::vector<std::pair<WORD, DWORD>>& values) { SetPrinterValues(*engine, values); }

  void TearDown() override {
    // A test that has already reset engine leaves nothing to end here.
    if (engine != nullptr) engine->EndDoc();
    engine.reset();
    SequencingWorld::TearDown();
  }
};

TEST_F(SequencingTablesTest, TrayAllowsBackSideAsItsRecordsSay) {
  DeviceRecord* pdev = Started();
  struct Case {
    const char* what;
    WORD tray;
    // 0 is an unknown paper, which rules out a back side from automatic (7) and manual feed (4),
    // but not from "no tray" (0).
    LONG knownPaper;
    // Matters for tray 4 in these rows: media 2 refuses the back side, while media 9, which has no
    // record, allows it.
    DWORD manualOption;
    // 0 adds no restriction. Unlike the manual option, a type without a record (7) refuses the
    // back side.
    DWORD mediaType;
    INT allowed;
  };
  const Case cases[] = {
      {"Tray 1 feeds backs", 1, 1, 0, 0, 1},
      {"Tray 2 does not", 3, 1, 0, 0, 0},
      {"a tray the model does not describe", 5, 1, 0, 0, 1},
      {"no tray", 0, 0, 0, 0, 1},
      {"automatic with a known paper", 7, 1, 0, 0, 1},
      {"automatic with an unknown paper", 7, 0, 0, 0, 0},
      {"manual feed, a media that takes a back side", 4, 1, 1, 0, 1},
      {"manual feed, a media that does not", 4, 1, 2, 0, 0},
      {"manual feed, a media without a record", 4, 1, 9, 0, 1},
      {"manual feed, an unknown paper", 4, 0, 1, 0, 0},
      {"plain paper", 1, 1, 0, 1, 1},
      {"labels", 1, 1, 0, 2, 0},
      {"a media type without a record", 1, 1, 0, 7, 0},
      {"labels on Tray 2", 3, 1, 0, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both values are written for every row, so that labels or a manual media from the row before
    // cannot decide this one.
    Set({{kSetManualFeedMedia, c.manualOption}, {kSetMediaType, c.mediaType}});
    pdev->layout.currentPaper.knownPaper = c.knownPaper;
    EXPECT_EQ(RJOB_TrayAllowsBackSide(pdev, c.tray), c.allowed);
  }
}

// Over the model the package ships: the manual feed's media type (setting
// 388) is a media code of the model's media-type records, whose flag says
// whether the media takes a back side; a transparency does not.
TEST_F(SequencingTablesTest, TheShippedModelsMediaTypesDecideTheManualFeedsBackSide) {
  Open();
  World();
  DeviceRecord* pdev = Started();
  // A known paper is needed here, since an unknown one refuses the manual feed's back side
  // whatever the media is.
  pdev->layout.currentPaper.knownPaper = 1;
  struct Case {
    const char* what;
    DWORD media;
    INT allowed;
  };
  const Case cases[] = {
      {"plain paper", 1, 1}, {"thick paper", 257, 1}, {"recycled paper", 258, 1}, {"transparency", 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set({{kSetManualFeedMedia, c.media}, {kSetMediaType, 0}});
    EXPECT_EQ(RJOB_TrayAllowsBackSide(pdev, static_cast<WORD>(kManualFeed)), c.allowed);
    // The transparency row is the telling one: manual feed answers 0 while Tray 1 still answers 1.
    EXPECT_EQ(RJOB_TrayAllowsBackSide(pdev, 1), 1) << "Tray 1 does not read the manual feed's media";
  }
}

TEST_F(SequencingTablesTest, BlankBackIsNeededForItsPurpose) {
  DeviceRecord* pdev = Started();
  // Media type 0 leaves the decision to the tray, so source 3 in the table fails for its missing
  // back side alone.
  Set({{kSetMediaType, 0}});
  pdev->layout.currentPaper.knownPaper = 1;
  struct Case {
    const char* what;
    SHORT duplex;
    // 0 is a sheet not started, 1 has its front printed, 2 is full. A blank back can be needed at
    // 1 alone.
    WORD sideIndex;
    SHORT source;
    // Purpose 2 answers 1 when this equals the source: the plain two-sided row has 1 and 1, while
    // the reverse-order row has 3 against 1 and gets 0.
    WORD coverTray;
    LONG reverse;
    DWORD manual;
    LONG collate;
    // Outweighs reverse order and driver collation: the booklet row sets both and still gets 0 for
    // purposes 0 and 1.
    LONG booklet;
    INT needs[3];  // purposes 0, 1, 2
  };
  const Case cases[] = {
      {"one-sided", 1, 1, 1, 1, 1, 0, 0, 0, {0, 0, 0}},
      {"reverse order, front printed", 2, 1, 1, 3, 1, 0, 0, 0, {1, 1, 0}},
      {"manual duplex, front printed", 2, 1, 1, 1, 0, 1, 0, 0, {1, 1, 1}},
      {"collated by the driver: only at the end", 2, 1, 1, 3, 0, 0, 1, 0, {0, 1, 0}},
      {"plain two-sided: only the cover tray", 2, 1, 1, 1, 0, 0, 0, 0, {0, 0, 1}},
      {"sheet not started", 2, 0, 1, 3, 1, 0, 1, 0, {0, 0, 0}},
      {"sheet full", 2, 2, 1, 3, 1, 0, 1, 0, {0, 0, 0}},
      {"a tray without backs", 2, 1, 3, 3, 1, 1, 1, 0, {0, 0, 0}},
      {"booklet", 2, 1, 1, 1, 1, 0, 1, 1, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JobSettings& job = pdev->jobSettings;
    job.duplex = c.duplex;
    job.coverTray = c.coverTray;
    job.reverseOrder = c.reverse;
    job.manualDuplex = c.manual;
    job.collateByDriver = c.collate;
    job.booklet = c.booklet;
    pdev->jobState.sideIndex = c.sideIndex;
    pdev->layout.mediaSource = c.source;
    for (INT purpose = 0; purpose < 3; ++purpose)
      EXPECT_EQ(RJOB_NeedsBlankBack(pdev, purpose), c.needs[purpose]) << "purpose " << purpose;
  }
}

// The media source of the page about to start, with the settings each model
// reads it from and the cover-tray rules.
TEST_F(SequencingTablesTest, MediaSourceFollowsTheModelAndTheCoverRules) {
  struct Case {
    const char* what;
    bool fromDevmode;     // the model has capability mask 0x10
    DWORD sourceMode;     // setting 457
    DWORD defaultSource;  // setting 13
    DWORD paperSource;    // setting 265
    LONG coverMode;
    WORD coverTray;
    SHORT duplex;
    WORD page;
    WORD nup;
    LONG booklet;
    SHORT source;
    // The call may write coverMode as well as the source: a front cover that ends goes in as 1 and
    // comes out as 0.
    LONG coverModeAfter;
  };
  const Case cases[] = {
      {"setting 265", false, 0, 1, 3, 0, 0, 1, 0, 1, 0, 3, 0},
      {"265 = 258 takes setting 13 and ends a front cover", false, 0, 1, 258, 1, 3, 1, 1, 1, 0, 1, 0},
      {"setting 13 with mask 0x10", true, 0, 1, 3, 0, 0, 1, 0, 1, 0, 1, 0},
      {"13 = 15 takes setting 265", true, 0, 15, 3, 0, 0, 1, 0, 1, 0, 3, 0},
      {"mask 0x10 with a tray of its own ends a front cover", true, 0, 1, 3, 1, 3, 1, 0, 1, 0, 1, 0},
      {"457 = 2 reads setting 265 as without the mask", true, 2, 1, 3, 0, 0, 1, 0, 1, 0, 3, 0},
      {"front cover: page 0 from the cover tray", false, 0, 1, 7, 1, 3, 1, 0, 1, 0, 3, 1},
      {"front cover, one-sided: page 1 switches it off", false, 0, 1, 7, 1, 3, 1, 1, 1, 0, 7, 0},
      {"front cover, two-sided, a tray with backs: page 1 too", false, 0, 1, 7, 1, 1, 2, 1, 1, 0, 1, 1},
      {"front cover, two-sided, a tray without backs: page 1 not", false, 0, 1, 7, 1, 3, 2, 1, 1, 0, 7, 0},
      {"N-up takes the first page's tray", false, 0, 1, 7, 0, 0, 1, 2, 4, 0, 3, 0},
      {"a booklet takes the first page's tray", false, 0, 1, 7, 1, 1, 2, 1, 1, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetSpooler();
    // The row before may have left the devmode copy open, so the plain model is opened again; for
    // the other rows Started picks the model.
    if (!c.fromDevmode) UseSequencingModel();
    DeviceRecord* pdev = Started(c.fromDevmode);
    pdev->layout.currentPaper.knownPaper = 1;
    JobSettings& job = pdev->jobSettings;
    job.coverMode = c.coverMode;
    job.coverTray = c.coverTray;
    job.duplex = c.duplex;
    job.nup = c.nup;
    job.booklet = c.booklet;
    // Differs from the paper source 7 of the N-up and booklet rows, so their answer of 3 can only
    // come from this field.
    job.firstPageSource = 3;
    // Page 0 learns its front cover's sides from the cover tray (which
    // decides the single-sided cover), and later pages keep that answer.
    job.singleSidedCover = RJOB_TrayAllowsBackSide(pdev, c.coverTray) != 0 ? 0 : 1;
    pdev->jobState.physicalPageCount = c.page;
    Set({{kSetSourceMode, c.sourceMode}, {kSetDefaultSource, c.defaultSource},
                              {kSetPaperSource, c.paperSource}, {kSetMediaType, 0}});
    // Not a source in the table, so an output left unwritten fails the comparison.
    SHORT source = -1;
    ASSERT_EQ(RJOB_SelectMediaSource(pdev, &source), 0);
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(job.coverMode, c.coverModeAfter);
    // The first page's own source is remembered before the cover tray replaces it: in the "page 0
    // from the cover tray" row the page comes from 3, but firstPageSource becomes 7.
    if (c.page == 0 && c.booklet == 0 && c.nup == 1) {
      const DWORD first = c.fromDevmode && c.defaultSource != 15 && c.sourceMode != 2 ? c.defaultSource : c.paperSource;
      EXPECT_EQ(job.firstPageSource, first);
    }
    // The document is closed before the next row resets the spooler, and the null engine keeps
    // TearDown from ending it twice.
    engine->EndDoc();
    engine.reset();
  }
}

}  // namespace
}  // namespace kestgr_test
