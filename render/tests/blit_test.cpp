// Bit-block transfers through kestgr's exports on a page of the engine
// player: how each ROP4 is drawn, clipped fills, copies, stretches, source
// cuts, the guards, two-colour masks, and one whole page listed by pxldump.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstdio>
#include <fstream>

#include "blit_world.h"
#include "job/overlay_modes.h"
#include "raster/blit_core.h"
#include "raster/image_description.h"
#include "raster/image_queue.h"

namespace blit_world {
namespace {

using BlitTest = BlitWorld;

// The box is placed so that a clip of (150,220)-(250,240) lies wholly inside it, and so that the
// gap from x 150 to 250 between the two rectangles of the complex clips runs through its middle.
constexpr RECTL kBox{100, 200, 300, 260};

// A ROP4 holds the ROP3 for set mask bits in its low byte and the one for clear mask bits in the
// next byte. Equal halves make the mask irrelevant, so 0x5A5A stays on the brush route even with a
// mask, while 0xAAA0 changes from brush to engine once a mask comes in. 0x1FCCCC has bits above
// the two ROP3 bytes set and must still route like 0xCCCC.
TEST(BlitRoutes, EachRop4TakesItsRoad) {
  struct Case {
    ROP4 rop4;
    BOOL mask;
    INT route;
  };
  const Case cases[] = {
      {0x0000, FALSE, RAS_ROUTE_FILL},   {0xFFFF, TRUE, RAS_ROUTE_FILL},     {0xAAAA, FALSE, RAS_ROUTE_NOTHING},
      {0xAAA0, FALSE, RAS_ROUTE_BRUSH},  {0xAAF0, FALSE, RAS_ROUTE_BRUSH},   {0xAAA0, TRUE, RAS_ROUTE_ENGINE},
      {0xAAF0, TRUE, RAS_ROUTE_ENGINE},  {0xCCAA, FALSE, RAS_ROUTE_ENGINE},  {0xCCCC, FALSE, RAS_ROUTE_IMAGE},
      {0xB8B8, TRUE, RAS_ROUTE_IMAGE},   {0x1FCCCC, FALSE, RAS_ROUTE_IMAGE}, {0x5A5A, TRUE, RAS_ROUTE_BRUSH},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RAS_RouteOfRop4(c.rop4, c.mask), c.route) << std::hex << c.rop4 << " mask " << c.mask;
  }
  // Exactly the fifteen brush-only ROP4s (without a mask) and no others.
  int brushOnly = 0;
  // Sixteen ROP3s ignore the source. Three of them go elsewhere when doubled into a ROP4: 0x0000
  // and 0xFFFF are fills and 0xAAAA does nothing. The other thirteen, with 0xAAA0 and 0xAAF0
  // added, make fifteen. The counter is wider than 16 bits because it has to pass 0xFFFF for the
  // loop to end.
  for (ULONG rop = 0; rop <= 0xFFFF; ++rop) brushOnly += RAS_RouteOfRop4(rop, FALSE) == RAS_ROUTE_BRUSH ? 1 : 0;
  EXPECT_EQ(brushOnly, 15);
}

TEST(BlitRoutes, TwelveRop3sLeaveThePatternOut) {
  // A ROP3 ignores the pattern when its two hex digits are equal, which holds for sixteen values.
  // 0x00, 0x55, 0xAA and 0xFF are left off the list because they ignore the source as well, and
  // for those four the function is expected to answer 1.
  const BYTE patternFree[] = {0x11, 0x22, 0x33, 0x44, 0x66, 0x77, 0x88, 0x99, 0xBB, 0xCC, 0xDD, 0xEE};
  int free = 0;
  // An int counter can reach 0x100 and end the loop; a BYTE would wrap from 0xFF back to 0.
  for (int rop = 0; rop <= 0xFF; ++rop) {
    const bool listed = std::find(std::begin(patternFree), std::end(patternFree), rop) != std::end(patternFree);
    EXPECT_EQ(RAS_RopUsesPattern(static_cast<BYTE>(rop)), listed ? 0 : 1) << rop;
    free += RAS_RopUsesPattern(static_cast<BYTE>(rop)) == 0 ? 1 : 0;
  }
  EXPECT_EQ(free, 12);
}

// A cut in source pixels has to reach the destination scaled. In the stretched case 20 source rows
// cover 40 destination rows, so the 5 rows above the source take 10 off the top and leave a height
// of 15. In the flipped case the left edge is the larger coordinate, so cutting 10 columns moves
// it from 100 down to 90. In the huge case the source range ends exactly at column 0, which is
// exclusive, so nothing remains and the sums must not overflow on the way.
TEST(BlitCuts, SourceCutsMoveTheMatchingDestinationEdges) {
  struct Case {
    const char* what;
    BlitTransfer in;
    INT result;
    BlitTransfer out;
  };
  // The source is 100 x 50.
  const Case cases[] = {
      {"negative x", {{-10, 0}, {100, 10}, {0, 0, 100, 10}, {0, 0}}, 1, {{0, 0}, {90, 10}, {10, 0, 100, 10}, {0, 0}}},
      {"past the right edge", {{50, 0}, {100, 10}, {0, 0, 200, 10}, {0, 0}}, 1,
       {{50, 0}, {50, 10}, {0, 0, 100, 10}, {0, 0}}},
      {"negative y, stretched twice", {{0, -5}, {10, 20}, {0, 0, 10, 40}, {0, 0}}, 1,
       {{0, 0}, {10, 15}, {0, 10, 10, 40}, {0, 0}}},
      {"flipped destination", {{-10, 0}, {100, 10}, {100, 0, 0, 10}, {0, 0}}, 1,
       {{0, 0}, {90, 10}, {90, 0, 0, 10}, {0, 0}}},
      {"negative mask point", {{0, 0}, {10, 10}, {0, 0, 10, 10}, {-3, -4}}, 1,
       {{0, 0}, {10, 10}, {0, 0, 10, 10}, {0, 0}}},
      {"wholly left of the source", {{-200, 0}, {100, 10}, {0, 0, 100, 10}, {0, 0}}, 0, {}},
      {"below the source", {{0, 50}, {10, 10}, {0, 0, 10, 10}, {0, 0}}, 0, {}},
      {"empty", {{0, 0}, {0, 10}, {0, 0, 0, 10}, {0, 0}}, 0, {}},
      {"huge", {{-0x7FFFFFFF, -0x7FFFFFFF}, {0x7FFFFFFF, 0x7FFFFFFF}, {0, 0, 0x7FFFFFFF, 0x7FFFFFFF}, {0, 0}}, 0, {}},
  };
  TestBitmap source(100, 50, BMF_8BPP, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cut edits the transfer in place, so it works on a copy and the table stays as written.
    BlitTransfer t = c.in;
    ASSERT_EQ(RAS_CutToSource(source.Surface(), &t), c.result);
    // With a result of 0 the table holds only an empty placeholder for the output, so there is
    // nothing to compare.
    if (c.result == 0) continue;
    EXPECT_EQ(t.sourcePoint.x, c.out.sourcePoint.x);
    EXPECT_EQ(t.sourcePoint.y, c.out.sourcePoint.y);
    EXPECT_EQ(t.size.cx, c.out.size.cx);
    EXPECT_EQ(t.size.cy, c.out.size.cy);
    EXPECT_EQ(t.destination.left, c.out.destination.left);
    EXPECT_EQ(t.destination.top, c.out.destination.top);
    EXPECT_EQ(t.destination.right, c.out.destination.right);
    EXPECT_EQ(t.destination.bottom, c.out.destination.bottom);
    EXPECT_EQ(t.maskPoint.x, c.out.maskPoint.x);
    EXPECT_EQ(t.maskPoint.y, c.out.maskPoint.y);
  }
}

// Both fills are expected to go out as ROP3 0xF0, which copies the brush, with the colour carried
// by the gray level of the brush: 255 for 0xFFFF and 0 for 0x0000. The ROP3 of the call itself,
// 0xFF or 0x00, must not appear in the job.
TEST_F(BlitTest, WhiteAndBlackFillsAreGrayRectanglesWithRopF0) {
  for (const auto& [rop4, gray] : {std::pair<ROP4, std::int64_t>{0xFFFF, 255}, {0x0000, 0}}) {
    SCOPED_TRACE(rop4);
    // The two ROP4s are printed as two separate jobs within one test. Resetting the spooler and
    // building a new player for each pass keeps the operators of the first job out of the checks
    // on the second.
    pt::ResetSpooler();
    UseModel(Model::kPlainTrailer);
    playerHolder = std::make_unique<pt::EnginePlayer>();
    pt::EnginePlayer& fresh = *playerHolder;
    ASSERT_TRUE(fresh.LoadDriver(u"kestgr.dll"));
    ASSERT_TRUE(fresh.EnableDevice(kestgr_test::kPrinterName, MonoPage({{kestgr_test::kSetColorMode, 2}})));
    ASSERT_TRUE(fresh.StartDoc(u"Report"));
    ASSERT_TRUE(fresh.StartPage());
    // The driver's entry point takes a pointer to a non-const rectangle, so the constant is copied
    // first.
    RECTL box = kBox;
    ASSERT_TRUE(fresh.FunctionAs<PFN_DrvBitBlt>(INDEX_DrvBitBlt)(fresh.Surface(), nullptr, nullptr, nullptr, nullptr,
                                                                &box, nullptr, nullptr, nullptr, nullptr, rop4));
    ASSERT_TRUE(fresh.SendPage());
    ASSERT_TRUE(fresh.EndDoc());
    // The bytes are collected only after EndDoc, so the validity check sees a complete job and not
    // one cut off in the middle of a page.
    const std::vector<BYTE> bytes = JobBytes();
    ExpectValidJob(bytes);
    const pclxl::Job decoded = Decode(bytes);
    // The decoded job hands out pointers to its operators; they are copied into a plain vector
    // because First and Count are used on such a list throughout these tests.
    std::vector<pclxl::Operator> ops;
    for (const pclxl::Operator* op : decoded.Operators()) ops.push_back(*op);
    const pclxl::Operator* brush = First(ops, "SetBrushSource");
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(brush->At("GrayLevel").Integer(), gray);
    const pclxl::Operator* pen = First(ops, "SetPenSource");
    ASSERT_NE(pen, nullptr);
    EXPECT_TRUE(pen->Has("NullPen"));
    EXPECT_EQ(First(ops, "SetColorSpace")->At("ColorSpace").Integer(), 1);
    EXPECT_EQ(First(ops, "SetFillMode")->At("FillMode").Integer(), 1);
    EXPECT_EQ(First(ops, "SetROP")->At("ROP3").Integer(), 0xF0);
    const pclxl::Operator* rect = First(ops, "Rectangle");
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->At("BoundingBox").Integer(0), kBox.left);
    EXPECT_EQ(rect->At("BoundingBox").Integer(1), kBox.top);
    EXPECT_EQ(rect->At("BoundingBox").Integer(2), kBox.right);
    EXPECT_EQ(rect->At("BoundingBox").Integer(3), kBox.bottom);
    EXPECT_EQ(Count(ops, "Rectangle"), 1u);
  }
}

TEST_F(BlitTest, BrushOnlyRopsPaintTheBrushUnderANullPen) {
  const ROP4 rops[] = {0x0505, 0x0A0A, 0x0F0F, 0x5050, 0x5555, 0x5A5A, 0x5F5F, 0xA0A0,
                       0xA5A5, 0xAFAF, 0xF0F0, 0xF5F5, 0xFAFA, 0xAAA0, 0xAAF0};
  OpenPage();
  BRUSHOBJ* blue = Brushes().Solid(0x0000FF);
  for (ROP4 rop : rops) {
    // The height encodes the ROP, so each rectangle in the output can be matched to its call:
    // 0x0505 ends at y 15 and 0xFAFA at y 260. No low byte in the list is 0, so none of the boxes
    // is empty.
    RECTL box{10, 10, 50, static_cast<LONG>(10 + (rop & 0xFF))};
    ASSERT_TRUE(Fill(box, rop, nullptr, blue)) << std::hex << rop;
  }
  const std::vector<pclxl::Operator> ops = Drawn();
  // The loop below indexes rops by the rectangles it meets, so the count has to match before it
  // starts or the index could run past the array.
  ASSERT_EQ(Count(ops, "Rectangle"), std::size(rops));
  // Before each rectangle: its ROP3 and the blue brush in force, no pen.
  std::size_t i = 0;
  // Printer state holds until it is changed, so an operator need not be repeated before each
  // rectangle. The loop therefore remembers the last value seen, and starts from -1, which no ROP3
  // equals.
  std::int64_t rop3 = -1;
  bool blueBrush = false;
  bool nullPen = false;
  for (const pclxl::Operator& op : ops) {
    if (op.name == "SetROP") rop3 = op.At("ROP3").Integer();
    // The engine's 0x0000FF is blue; the page's colour matching may move
    // the other components a little.
    if (op.name == "SetBrushSource") {
      blueBrush = op.Has("RGBColor") && op.At("RGBColor").Integer(2) == 255 && op.At("RGBColor").Integer(0) < 32;
    }
    if (op.name == "SetPenSource") nullPen = op.Has("NullPen");
    if (op.name != "Rectangle") continue;
    SCOPED_TRACE(i);
    // Without a mask only the foreground half counts, so 0xAAA0 has to arrive as 0xA0 and 0xAAF0
    // as 0xF0.
    EXPECT_EQ(rop3, static_cast<std::int64_t>(rops[i] & 0xFF));
    EXPECT_TRUE(blueBrush);
    EXPECT_TRUE(nullPen);
    EXPECT_EQ(op.At("BoundingBox").Integer(3), static_cast<std::int64_t>(10 + (rops[i] & 0xFF)));
    ++i;
  }
  EXPECT_EQ(Count(ops, "BeginImage"), 0u);
}

TEST_F(BlitTest, DifferingForegroundAndBackgroundGoToTheEngine) {
  OpenPage();
  TestBitmap source(20, 10, BMF_24BPP, SolidRows(20, 10, 0, 0, 0));
  // The mask is set in the left ten columns and clear in the right ten, so both halves of the ROP4
  // have pixels to act on.
  TestBitmap mask(20, 10, BMF_1BPP, PackedRows(20, 10, 1, [](LONG x, LONG) { return x < 10 ? 1u : 0u; }));
  POINTL at{0, 0};
  BRUSHOBJ* blue = Brushes().Solid(0xFF0000);
  // A mask ROP4 composes through the page read back and one plain copy.
  ASSERT_TRUE(BitBlt(source.Surface(), mask.Surface(), nullptr, nullptr, RECTL{40, 40, 60, 50}, &at, &at, blue,
                     0xAAF0));
  // The erase with 4294967295, all bits set, is the read-back of the page: a copy from the device
  // only turns its target white. It covers (0,0)-(20,10), the size of the destination moved to the
  // origin. Taking the calls also empties the log, which is why the next blit can be expected at
  // index 0.
  EXPECT_EQ(pt::TakeEngineCalls(),
            (std::vector<std::string>{"EngBitBlt rop4=0xAAF0 dest=(40,40)-(60,50) source mask",
                                      "EngEraseSurface color=4294967295 rect=(0,0)-(20,10)"}));
  // A ROP4 that is not listed goes as the caller gave it.
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{70, 40, 90, 50}, &at, nullptr, blue,
                     0xCCAA));
  const std::vector<std::string> calls = pt::TakeEngineCalls();
  ASSERT_FALSE(calls.empty());
  EXPECT_EQ(calls[0], "EngBitBlt rop4=0xCCAA dest=(70,40)-(90,50) source");
  const std::vector<pclxl::Operator> ops = Drawn();
  EXPECT_EQ(Count(ops, "BeginImage"), 2u);
  // The raster operation has been worked out by the time the result reaches the page, so both
  // images must go out as plain copies and neither original ROP may show up.
  for (const pclxl::Operator& op : ops) {
    if (op.name == "SetROP") {
      EXPECT_EQ(op.At("ROP3").Integer(), 0xCC);
    }
  }
  const pclxl::Operator* image = First(ops, "BeginImage");
  EXPECT_EQ(image->At("SourceWidth").Integer(), 20);
  EXPECT_EQ(image->At("SourceHeight").Integer(), 10);
}

TEST_F(BlitTest, AnUnhookedDeviceRefusesTheEnginesComposition) {
  OpenPage();
  // A device surface of the same record that hooks nothing.
  HSURF bare = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(Pdev()), SIZEL{1000, 1000}, BMF_24BPP);
  ASSERT_NE(bare, nullptr);
  // Zero hook flags mean the engine does not pass drawing on this surface to the driver. The
  // surface still belongs to the driver's device and carries its record, so the refusal must come
  // from the lack of hooks and not from an unknown record.
  ASSERT_TRUE(EngAssociateSurface(bare, Player().Device(), 0));
  SURFOBJ* surface = EngLockSurface(bare);
  surface->dhpdev = Player().Pdev();
  TestBitmap source(4, 4, BMF_24BPP, SolidRows(4, 4, 0, 0, 0));
  POINTL at{0, 0};
  // The error is cleared first, so the code read afterwards can only have been set by the blit.
  SetLastError(0);
  EXPECT_FALSE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{0, 0, 4, 4}, &at, nullptr, nullptr, 0xCCAA,
                      surface));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));
  // The lock is given back before the surface is deleted.
  EngUnlockSurface(surface);
  EngDeleteSurface(bare);
}

TEST_F(BlitTest, TheNoOpWritesNothingButSendsQueuedImages) {
  OpenPage();
  // Something drawn first, so that the page has begun.
  ASSERT_TRUE(Fill(RECTL{0, 0, 10, 10}, 0xFFFF));
  // At this point nothing is queued, so the no-op has nothing to send. Together with the later
  // count of one rectangle this shows that it adds no drawing of its own.
  ASSERT_TRUE(Fill(kBox, 0xAAAA));
  // An image waiting in the queue goes out at the no-op.
  ImageQueue* queue = static_cast<ImageQueue*>(Pdev()->imageQueue);
  // Twelve bytes hold 2 x 2 pixels of three bytes each, matching totalBytes below. Movable memory
  // has no fixed address, so it must be locked before the pixels can be written.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, 12);
  auto* pixels = static_cast<BYTE*>(GlobalLock(memory));
  std::fill(pixels, pixels + 12, 0x80);
  RECTL dest{500, 500, 502, 502};
  ImageDescription image{};
  image.destX = 500;
  image.destY = 500;
  image.destWidth = 2;
  image.destHeight = 2;
  // Ones on the diagonal of the zeroed matrix make it the identity, in keeping with a 2 x 2 source
  // drawn on 2 x 2 device pixels.
  image.matrix[0] = image.matrix[3] = 1.0f;
  image.width = 2;
  image.height = 2;
  image.kind = RAS_KIND_SOURCE_BITMAP;
  image.format = RAS_FORMAT_RGB;
  image.bitsPerPixel = 8;
  image.compression = RAS_CODE_NONE;
  image.totalBytes = 12;
  image.tempFile = Pdev()->imageTempFile;
  // The image goes straight into the queue, bypassing the blit path, so that it is certain to be
  // waiting when the no-op arrives. The pixel pointer and the handle are passed by address, and
  // the test uses neither afterwards.
  ASSERT_EQ(RAS_QueueImage(queue, nullptr, &dest, &image, &pixels, &memory), 0);
  ASSERT_TRUE(Fill(kBox, 0xAAAA));
  EXPECT_EQ(queue->count, 0u);
  const std::vector<pclxl::Operator> ops = Drawn();
  EXPECT_EQ(Count(ops, "Rectangle"), 1u);
  ASSERT_EQ(Count(ops, "BeginImage"), 1u);
  EXPECT_EQ(First(ops, "BeginImage")->At("SourceWidth").Integer(), 2);
  // The image ends the list, so the no-op that sent it wrote nothing after it.
  EXPECT_EQ(ops.back().name, "EndImage");
}

TEST_F(BlitTest, PlainCopiesSelectNoBrushAndPatternRopsDo) {
  OpenPage();
  TestBitmap source(8, 8, BMF_24BPP, SolidRows(8, 8, 10, 20, 30));
  POINTL at{0, 0};
  BRUSHOBJ* green = Brushes().Solid(0x00FF00);
  // The same green brush is passed to both blits, so only the ROP can explain a difference in the
  // output: 0xCC does not involve the pattern, 0xB8 does.
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{0, 0, 8, 8}, &at, nullptr, green, 0xCCCC));
  const std::size_t firstImage = 0;
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{20, 0, 28, 8}, &at, nullptr, green, 0xB8B8));
  const std::vector<pclxl::Operator> ops = Drawn();
  // Split the page at its images: what each image was preceded by.
  std::vector<std::vector<std::string>> before(1);
  // Each EndImage closes one group of names and opens the next. Group 0 is thus what came before
  // the first image, group 1 what came between the two, and a last group collects whatever
  // follows.
  for (const pclxl::Operator& op : ops) {
    if (op.name == "EndImage") {
      before.emplace_back();
      continue;
    }
    before.back().emplace_back(op.name);
  }
  ASSERT_GE(before.size(), 2u);
  const auto has = [](const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  EXPECT_FALSE(has(before[firstImage], "SetBrushSource"));
  EXPECT_TRUE(has(before[1], "SetBrushSource"));
  std::vector<std::int64_t> rops;
  for (const pclxl::Operator& op : ops) {
    if (op.name == "SetROP") rops.push_back(op.At("ROP3").Integer());
  }
  // The exact list also shows that the ROP is selected once per image and not again in between.
  EXPECT_EQ(rops, (std::vector<std::int64_t>{0xCC, 0xB8}));
}

TEST_F(BlitTest, FillsLargerThanARectangleClipAreCutInsteadOfClipped) {
  OpenPage();
  // The clip lies wholly inside the box, so the intersection is the clip itself and the rectangle
  // is expected with exactly its coordinates. Cutting the coordinates makes a clip operator
  // needless, hence the count of 0 at the end.
  CLIPOBJ* clip = RectClip(RECTL{150, 220, 250, 240});
  ASSERT_TRUE(Fill(kBox, 0x0000, clip));
  // A fill wholly outside the clip draws nothing.
  ASSERT_TRUE(Fill(RECTL{600, 600, 700, 700}, 0x0000, clip));
  std::vector<pclxl::Operator> ops = Drawn();
  ASSERT_EQ(Count(ops, "Rectangle"), 1u);
  const pclxl::Operator* rect = First(ops, "Rectangle");
  EXPECT_EQ(rect->At("BoundingBox").Integer(0), 150);
  EXPECT_EQ(rect->At("BoundingBox").Integer(1), 220);
  EXPECT_EQ(rect->At("BoundingBox").Integer(2), 250);
  EXPECT_EQ(rect->At("BoundingBox").Integer(3), 240);
  EXPECT_EQ(Count(ops, "SetClipRectangle"), 0u);
}

TEST_F(BlitTest, OtherFillsGoThroughTheClipCache) {
  OpenPage();
  // Inside a rectangle clip: the cache sees the clip is not needed.
  ASSERT_TRUE(Fill(kBox, 0x0000, RectClip(RECTL{50, 50, 400, 400})));
  // Over a clip of two rectangles: the clip is written, the fill kept whole.
  clips.push_back(pt::BuildComplexClip({RECTL{0, 0, 150, 300}, RECTL{250, 0, 400, 300}}));
  // The clip has a gap from x 150 to 250, so no single cut rectangle could stand for the result.
  // The fill keeps its own edges and the printer has to do the clipping.
  ASSERT_TRUE(Fill(kBox, 0x0000, clips.back()));
  const std::vector<pclxl::Operator> ops = Drawn();
  std::vector<std::string> clipOps;
  std::vector<std::int64_t> lefts;
  for (const pclxl::Operator& op : ops) {
    // Comparing the first seven letters catches every operator of the clip family, whatever form
    // the clip is written in.
    if (op.name.substr(0, 7) == "SetClip") clipOps.emplace_back(op.name);
    if (op.name == "Rectangle") lefts.push_back(op.At("BoundingBox").Integer(0));
  }
  EXPECT_EQ(lefts, (std::vector<std::int64_t>{kBox.left, kBox.left}));
  ASSERT_FALSE(clipOps.empty());
  EXPECT_EQ(clipOps.front(), "SetClipToPage");
  // The last clip operator has to be something other than the page clip, since the two-rectangle
  // clip must be in force for the second fill.
  EXPECT_NE(clipOps.back(), "SetClipToPage") << ::testing::PrintToString(NamesOf(ops));
}

TEST_F(BlitTest, PageOverlaysDrawUnderTheirOwnClip) {
  OpenPage();
  CLIPOBJ* appClip = pt::BuildComplexClip({RECTL{0, 0, 150, 300}, RECTL{250, 0, 400, 300}});
  clips.push_back(appClip);
  TestBitmap source(8, 8, BMF_24BPP, SolidRows(8, 8, 10, 20, 30));
  POINTL at{0, 0};
  // The 8 x 8 image at (100,100) falls inside the left rectangle of the clip, and the clip is
  // passed on every call. Only the overlay state set around the calls can therefore change which
  // clip operators are written.
  const auto image = [&] {
    return BitBlt(source.Surface(), nullptr, appClip, nullptr, RECTL{100, 100, 108, 108}, &at, nullptr, nullptr,
                  0xCCCC);
  };
  // The page itself: the application's clip is written.
  ASSERT_TRUE(Fill(kBox, 0x0000, appClip));
  // An annotation is drawn unclipped: no clip operator at all.
  Pdev()->jobState.annotationMode = 1;
  // The state is set directly in the record, so the overlay queries are asserted first; otherwise
  // a wrong setup could pass for a clipping result.
  ASSERT_EQ(RJOB_IsOverlayUnclipped(Pdev()), 1);
  ASSERT_TRUE(Fill(kBox, 0x0000, appClip));
  ASSERT_TRUE(image());
  // A clipped watermark leaves the application's clip for the page's.
  Pdev()->jobState.annotationMode = 0;
  Pdev()->jobState.watermarkMode = 1;
  Pdev()->jobSettings.watermarkClipped = 1;
  ASSERT_EQ(RJOB_IsOverlayUnclipped(Pdev()), 0);
  ASSERT_EQ(RJOB_IsOverlayDrawing(Pdev()), 1);
  ASSERT_TRUE(Fill(kBox, 0x0000, appClip));
  ASSERT_TRUE(image());
  Pdev()->jobState.watermarkMode = 0;
  Pdev()->jobSettings.watermarkClipped = 0;

  // The clip operators written before each drawn rectangle or image.
  std::vector<std::vector<std::string>> clipsBefore(1);
  // Each rectangle or finished image closes a group. The five drawings, one fill on the page and a
  // fill and an image for each overlay, give five groups, and the empty one opened after the last
  // makes six.
  for (const pclxl::Operator& op : Drawn()) {
    if (op.name.rfind("SetClip", 0) == 0) clipsBefore.back().emplace_back(op.name);
    if (op.name == "Rectangle" || op.name == "EndImage") clipsBefore.emplace_back();
  }
  ASSERT_EQ(clipsBefore.size(), 6u);
  const std::vector<std::string> none;
  const std::vector<std::string> page{"SetClipToPage"};
  EXPECT_FALSE(clipsBefore[0].empty());
  EXPECT_NE(clipsBefore[0].back(), "SetClipToPage") << "the application's clip";
  EXPECT_EQ(clipsBefore[1], none) << "annotation fill";
  EXPECT_EQ(clipsBefore[2], none) << "annotation image";
  EXPECT_EQ(clipsBefore[3], page) << "watermark fill";
  EXPECT_EQ(clipsBefore[4], none) << "watermark image: the page clip holds";
}

TEST_F(BlitTest, CopiesFromTheDeviceEraseAndToTheDeviceDraw) {
  OpenPage();
  // All pixels start as 7, so an erased pixel, 0xFF, can be told from an untouched one.
  TestBitmap bitmap(10, 4, BMF_8BPP, PackedRows(10, 4, 8, [](LONG, LONG) { return 7u; }));
  // The engine reading the page back: the bitmap's rectangle turns white,
  // also when the rectangle overhangs the bitmap.
  ASSERT_TRUE(CopyBits(bitmap.Surface(), Device(), RECTL{2, 1, 40, 3}, POINTL{100, 100}));
  const Pixels bytes = bitmap.Bytes();
  const LONG stride = bitmap.Surface()->lDelta;
  for (LONG y = 0; y < 4; ++y) {
    for (LONG x = 0; x < 10; ++x) {
      // The target (2,1)-(40,3) overhangs the ten-column bitmap, so columns 2 to 9 of rows 1 and 2
      // turn white and the rest keeps its 7. Right and bottom edges are exclusive.
      const bool erased = y >= 1 && y < 3 && x >= 2;
      EXPECT_EQ(bytes[static_cast<std::size_t>(y * stride + x)], erased ? 0xFF : 7) << x << "," << y;
    }
  }
  TestBitmap photo(6, 3, BMF_24BPP, SolidRows(6, 3, 1, 2, 3));
  ASSERT_TRUE(CopyBits(Device(), photo.Surface(), RECTL{300, 300, 306, 303}, POINTL{0, 0}));
  SetLastError(0);
  // Neither surface is the device here, so the driver has no page to draw on or read from and must
  // refuse the call.
  EXPECT_FALSE(CopyBits(bitmap.Surface(), photo.Surface(), RECTL{0, 0, 2, 2}, POINTL{0, 0}));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  const std::vector<pclxl::Operator> ops = Drawn();
  // The read-back leaves no trace in the job; the only image is the photo, 6 pixels wide.
  ASSERT_EQ(Count(ops, "BeginImage"), 1u);
  EXPECT_EQ(First(ops, "SetROP")->At("ROP3").Integer(), 0xCC);
  EXPECT_EQ(First(ops, "BeginImage")->At("SourceWidth").Integer(), 6);
}

TEST_F(BlitTest, StretchesKeepTheSourceSizeAndReduceLargePhotographs) {
  OpenPage();
  TestBitmap small(50, 50, BMF_24BPP, SolidRows(50, 50, 9, 9, 9));
  ASSERT_TRUE(StretchBlt(small.Surface(), nullptr, RECTL{0, 0, 200, 100}, RECTL{0, 0, 50, 50}));
  // 1302 on with a target of 150 dpi at 600 dpi.
  SetPrinterValues(Player(), {{1302, 1}, {350, 150}});
  // Every column has a different value, so the row is not one flat colour when it is reduced.
  TestBitmap wide(3000, 2, BMF_24BPP, PackedRows(3000, 2, 24, [](LONG x, LONG) { return static_cast<ULONG>(x); }));
  ASSERT_TRUE(StretchBlt(wide.Surface(), nullptr, RECTL{0, 400, 600, 402}, RECTL{0, 0, 3000, 2}));
  const std::vector<pclxl::Operator> ops = Drawn();
  std::vector<std::vector<std::int64_t>> images;
  for (const pclxl::Operator& op : ops) {
    if (op.name != "BeginImage") continue;
    images.push_back({op.At("SourceWidth").Integer(), op.At("SourceHeight").Integer(),
                      op.At("DestinationSize").Integer(0), op.At("DestinationSize").Integer(1)});
  }
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0], (std::vector<std::int64_t>{50, 50, 200, 100}));
  // The 3000 source columns come down to 215, while the destination stays 600 wide: the reduction
  // saves data and does not change the size on paper. The small bitmap before it keeps all of its
  // 50 x 50 pixels.
  EXPECT_EQ(images[1][0], 215);
  EXPECT_EQ(images[1][2], 600);
}

TEST_F(BlitTest, SourcePointsOutsideTheSourceAreCut) {
  OpenPage();
  TestBitmap source(100, 10, BMF_24BPP, SolidRows(100, 10, 50, 60, 70));
  // Starting ten columns left of the source, only 90 of the 100 requested columns exist. The image
  // must move right by the same ten, to x 1010, and not be stretched over the full box.
  POINTL before{-10, 0};
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{1000, 100, 1100, 110}, &before, nullptr,
                     nullptr, 0xCCCC));
  POINTL after{50, 0};
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{1000, 200, 1100, 210}, &after, nullptr,
                     nullptr, 0xCCCC));
  // Nothing of the source in reach: nothing drawn, and no failure.
  POINTL beyond{500, 0};
  ASSERT_TRUE(BitBlt(source.Surface(), nullptr, nullptr, nullptr, RECTL{1000, 300, 1100, 310}, &beyond, nullptr,
                     nullptr, 0xCCCC));
  const std::vector<pclxl::Operator> ops = Drawn();
  std::vector<std::vector<std::int64_t>> placed;
  std::vector<std::int64_t> cursor;
  for (const pclxl::Operator& op : ops) {
    // An image carries its size but not its place, so it is paired with the cursor set most
    // recently before it.
    if (op.name == "SetCursor") cursor = {op.At("Point").Integer(0), op.At("Point").Integer(1)};
    if (op.name != "BeginImage") continue;
    placed.push_back({cursor.at(0), cursor.at(1), op.At("SourceWidth").Integer(), op.At("DestinationSize").Integer(0)});
  }
  ASSERT_EQ(placed.size(), 2u);
  EXPECT_EQ(placed[0], (std::vector<std::int64_t>{1010, 100, 90, 90}));
  EXPECT_EQ(placed[1], (std::vector<std::int64_t>{1000, 200, 50, 50}));
}

TEST_F(BlitTest, TwoColourSourcesUnderASolidBrushGoAsMasks) {
  OpenPage();
  TestBitmap bits(16, 2, BMF_1BPP, PackedRows(16, 2, 1, [](LONG x, LONG) { return (x & 1) != 0 ? 1u : 0u; }));
  POINTL at{0, 0};
  BRUSHOBJ* red = Brushes().Solid(0x0000FF);
  // The two ROPs use the source in opposite ways: 0xB8 paints the brush where the source is 0 and
  // keeps the page where it is 1, and 0xE2 does the reverse. Both must end up as images with the
  // same mapping and depth.
  for (ROP4 rop : {0xB8B8u, 0xE2E2u}) {
    ASSERT_TRUE(BitBlt(bits.Surface(), nullptr, nullptr, BlackWhite(), RECTL{0, 0, 16, 2}, &at, nullptr, red, rop));
  }
  const std::vector<pclxl::Operator> ops = Drawn();
  ASSERT_EQ(Count(ops, "BeginImage"), 2u);
  for (const pclxl::Operator& op : ops) {
    if (op.name != "BeginImage") continue;
    EXPECT_EQ(op.At("ColorMapping").Integer(), 1);
    EXPECT_EQ(op.At("ColorDepth").Integer(), 0);
  }
}

TEST_F(BlitTest, BadArgumentsAreRefusedWithInvalidParameter) {
  OpenPage();
  // The exports are called directly because the cases need null surfaces and rectangles in chosen
  // places.
  auto bitBlt = Player().FunctionAs<PFN_DrvBitBlt>(INDEX_DrvBitBlt);
  auto stretch = Player().FunctionAs<PFN_DrvStretchBltROP>(INDEX_DrvStretchBltROP);
  RECTL box = kBox;
  POINTL at{0, 0};
  TestBitmap source(4, 4, BMF_24BPP, SolidRows(4, 4, 0, 0, 0));
  // A surface whose record is not one of the driver's.
  DeviceRecord stranger{};
  // The surface is a copy of the real device surface with only the record pointer changed, so the
  // record check alone can refuse it.
  SURFOBJ strange = *Device();
  strange.dhpdev = reinterpret_cast<DHPDEV>(&stranger);
  struct Case {
    const char* what;
    std::function<BOOL()> call;
  };
  // The first three cases use a fill, which needs no source; what they leave out or falsify is
  // thus the only reason to refuse. The lambdas capture by reference, which works because they run
  // while the locals are still alive.
  const Case cases[] = {
      {"no surface", [&] { return bitBlt(nullptr, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0xFFFF); }},
      {"no rectangle", [&] { return bitBlt(Device(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0xFFFF); }},
      {"not a record", [&] { return bitBlt(&strange, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0xFFFF); }},
      {"copy without a source", [&] { return bitBlt(Device(), nullptr, nullptr, nullptr, nullptr, &box, &at, nullptr, nullptr, nullptr, 0xCCCC); }},
      {"copy without a source point", [&] { return bitBlt(Device(), source.Surface(), nullptr, nullptr, nullptr, &box, nullptr, nullptr, nullptr, nullptr, 0xCCCC); }},
      {"stretch without a source rectangle", [&] { return stretch(Device(), source.Surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, COLORONCOLOR, nullptr, 0xCCCC); }},
      {"stretch without a surface", [&] { return stretch(nullptr, source.Surface(), nullptr, nullptr, nullptr, nullptr, nullptr, &box, &box, nullptr, COLORONCOLOR, nullptr, 0xCCCC); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The error is reset for each case, so a code left by the case before cannot make this one
    // pass.
    SetLastError(0);
    EXPECT_FALSE(c.call());
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  EXPECT_TRUE(Drawn().empty());
}

TEST_F(BlitTest, FailuresAnswerFalseAndLeaveTheLastError) {
  OpenPage();
  TestBitmap sixteen(4, 4, BMF_16BPP, PackedRows(4, 4, 16, [](LONG, LONG) { return 0x7FFFu; }));
  POINTL at{0, 0};
  // The odd value 1234 serves as a marker: the refused 16-bit source has to answer FALSE without
  // setting an error of its own, so the marker must still be there.
  SetLastError(1234);
  EXPECT_FALSE(BitBlt(sixteen.Surface(), nullptr, nullptr, nullptr, RECTL{0, 0, 4, 4}, &at, nullptr, nullptr, 0xCCCC));
  EXPECT_EQ(GetLastError(), 1234u);
  // A printer that stops taking bytes midway through a photograph.
  TestBitmap photo(300, 40, BMF_24BPP, PackedRows(300, 40, 24, [](LONG x, LONG y) { return static_cast<ULONG>(x * 977 + y * 31); }));
  // The failure can only show in the blit's answer if the blit itself writes to the printer. The
  // photograph is 300 x 40 pixels of three bytes, 36,000 bytes in all.
  pt::FailNthCall("WritePrinter", 1, true);
  EXPECT_FALSE(BitBlt(photo.Surface(), nullptr, nullptr, nullptr, RECTL{0, 0, 300, 40}, &at, nullptr, nullptr, 0xCCCC));
  // The injected failure is removed before the fixture is torn down.
  pt::ClearFailures();
}

TEST_F(BlitTest, PageAndJobStatesDecideBeforeAnythingIsWritten) {
  OpenPage();
  // Drawing switched off for the page: success, nothing drawn.
  Pdev()->documentFlags |= PDEV_DOC_DRAWING_OFF;
  // Switched-off drawing counts as success, unlike the aborted job below, which must answer FALSE.
  EXPECT_TRUE(Fill(kBox, 0xFFFF));
  // The next page draws again.
  ASSERT_TRUE(Player().SendPage());
  ASSERT_TRUE(Player().StartPage());
  // Starting a page clears the flag, so it holds for one page only.
  EXPECT_EQ(Pdev()->documentFlags & PDEV_DOC_DRAWING_OFF, 0u);
  EXPECT_TRUE(Fill(kBox, 0xFFFF));
  // An aborted job draws nothing.
  Pdev()->jobState.jobFlags |= RJOB_FLAG_ABORTED;
  EXPECT_FALSE(Fill(kBox, 0xFFFF));
  Pdev()->jobState.jobFlags &= ~RJOB_FLAG_ABORTED;
  const std::vector<pclxl::Operator> ops = Drawn();
  // Of the three fills only the one on the second page may leave a rectangle.
  EXPECT_EQ(Count(ops, "Rectangle"), 1u);
}

TEST_F(BlitTest, APageThatCannotStartFailsTheBlit) {
  // The steps of OpenPage are done by hand here, stopping before StartDoc and StartPage.
  ASSERT_TRUE(Player().LoadDriver(u"kestgr.dll"));
  ASSERT_TRUE(Player().EnableDevice(kestgr_test::kPrinterName, MonoPage()));
  // No document: the page cannot begin, and the document is marked failed.
  EXPECT_FALSE(Fill(kBox, 0xFFFF));
  EXPECT_NE(Pdev()->documentFlags & PDEV_DOC_FAILED, 0u);
  // The second fill uses another ROP and must fail as well: the document stays failed once it is
  // marked.
  EXPECT_FALSE(Fill(kBox, 0x0000));
}

// A page as an application prints it: a white background, a hatched box, a
// photograph, a 1-bit stamp through a solid brush, and the engine reading a
// piece of the page back.
TEST_F(BlitTest, AWholePageDecodesAndPxldumpListsIt) {
  OpenPage();
  ASSERT_TRUE(Fill(RECTL{0, 0, 4000, 6000}, 0xFFFF));
  // The bits are 0 on the diagonal and 1 elsewhere, and the translation maps 0 to black and 1 to
  // white, which gives black diagonal lines on white.
  HBITMAP hatchBits = Brushes().Bitmap(8, 8, BMF_1BPP, 0, PackedRows(8, 8, 1, [](LONG x, LONG y) {
                                         return x == y ? 0u : 1u;
                                       }));
  BRUSHOBJ* hatch = Brushes().Pattern(hatchBits, pt::BuildTableXlate({0, 1}, {0x000000, 0xFFFFFF}), HS_FDIAGONAL);
  ASSERT_TRUE(Fill(RECTL{100, 100, 900, 500}, 0xF0F0, nullptr, hatch));
  TestBitmap photo(64, 48, BMF_24BPP, PackedRows(64, 48, 24, [](LONG x, LONG y) {
                     // The factors keep each component within its byte: x * 4 reaches 252 and y *
                     // 5 reaches 235, so neither spills into its neighbour.
                     return static_cast<ULONG>(x * 4) | static_cast<ULONG>(y * 5) << 8 | 0x400000u;
                   }));
  POINTL at{0, 0};
  ASSERT_TRUE(BitBlt(photo.Surface(), nullptr, nullptr, nullptr, RECTL{1000, 1000, 1640, 1480}, &at, nullptr,
                     nullptr, 0xCCCC));
  TestBitmap stamp(32, 8, BMF_1BPP, PackedRows(32, 8, 1, [](LONG x, LONG y) { return (x + y) % 3 == 0 ? 1u : 0u; }));
  ASSERT_TRUE(BitBlt(stamp.Surface(), nullptr, nullptr, BlackWhite(), RECTL{2000, 2000, 2032, 2008}, &at, nullptr,
                     Brushes().Solid(0x0000FF), 0xB8B8));
  TestBitmap readBack(16, 16, BMF_24BPP, {});
  // The piece read back lies under the photograph. It must not add an image, so the counts below
  // stay at two rectangles, for the background and the hatched box, and two images, for the photo
  // and the stamp.
  ASSERT_TRUE(CopyBits(readBack.Surface(), Device(), RECTL{0, 0, 16, 16}, POINTL{1000, 1000}));
  const std::vector<pclxl::Operator> ops = Drawn();
  EXPECT_EQ(Count(ops, "Rectangle"), 2u);
  EXPECT_EQ(Count(ops, "BeginImage"), 2u);
  EXPECT_EQ(Count(ops, "EndImage"), 2u);
  EXPECT_GE(Count(ops, "SetBrushSource"), 2u);

  // The process id in the name keeps test processes running at the same time from overwriting each
  // other's file.
  const std::string path = ::testing::TempDir() + std::to_string(GetCurrentProcessId()) + "-blit_page.pxl";
  {
    const std::vector<BYTE> bytes = JobBytes();
    // The inner block ends the stream's life, so the file is flushed and closed before pxldump
    // opens it. Binary mode keeps the bytes unchanged.
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Error output is merged into the listing, so a failed check prints the tool's own message.
  const std::string command = std::string(KEST_PXLDUMP) + " --check " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) listing.append(buffer, n);
  // The pipe has been read to its end by now, so the tool could finish writing, and 0 means it
  // exited without an error.
  EXPECT_EQ(pclose(pipe), 0) << listing;
  EXPECT_NE(listing.find("BeginImage"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Rectangle"), std::string::npos);
  // After a failure the file is kept so that the page can be examined.
  if (!HasFailure()) std::remove(path.c_str());
}

}  // namespace
}  // namespace blit_world
