// The graphics-state cache keeps repeated state operators out of the stream,
// forgets what a reset or a colour-space change makes uncertain, survives a
// device reset, and holds only what was really written when a write fails.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "pclxl/xl_operators.h"
#include "pclxl/xl_page_transform.h"
#include "xl_fixture.h"

namespace {

using XlStateCache = XlStreamTest;
using Names = std::vector<std::string>;

TEST_F(XlStateCache, RepeatedStateIsWrittenOnceUntilMarkedUnknown) {
  const struct {
    const char* what;
    std::function<INT(DeviceRecord*)> set;
  } setters[] = {
      {"rop", [](DeviceRecord* p) { return XL_SetRop(p, 0xCC); }},
      {"fill mode", [](DeviceRecord* p) { return XL_SetFillMode(p, 1); }},
      {"cap", [](DeviceRecord* p) { return XL_SetLineCap(p, 2); }},
      {"join", [](DeviceRecord* p) { return XL_SetLineJoin(p, 0); }},
      {"pen width", [](DeviceRecord* p) { return XL_SetPenWidth(p, 12); }},
      {"miter", [](DeviceRecord* p) { return XL_SetMiterLimit(p, 10); }},
      {"real miter", [](DeviceRecord* p) { return XL_SetMiterLimitReal(p, 2.5f); }},
      {"pattern tx", [](DeviceRecord* p) { return XL_SetPatternTxMode(p, 1); }},
      {"source tx", [](DeviceRecord* p) { return XL_SetSourceTxMode(p, 0); }},
      {"clip mode", [](DeviceRecord* p) { return XL_SetClipMode(p, 0); }},
      {"colour space", [](DeviceRecord* p) { return XL_SetColorSpace(p, 2); }},
      {"brush gray", [](DeviceRecord* p) { return XL_SetBrushGray(p, 128); }},
      {"pen rgb", [](DeviceRecord* p) { return XL_SetPenRgb(p, 1, 2, 3); }},
      {"pen null", [](DeviceRecord* p) { return XL_SetPenNull(p); }},
      {"solid", [](DeviceRecord* p) { return XL_SetLineSolid(p); }},
      {"clip to page", [](DeviceRecord* p) { return XL_SetClipToPagePending(p); }},
  };
  for (const auto& s : setters) {
    SCOPED_TRACE(s.what);
    ASSERT_EQ(s.set(pdev()), 0);
    EXPECT_EQ(TakeNames().size(), 1u);
    ASSERT_EQ(s.set(pdev()), 0);
    EXPECT_TRUE(Take().empty());
    XL_MarkStateUnknown(pdev());
    ASSERT_EQ(s.set(pdev()), 0);
    EXPECT_EQ(TakeNames().size(), 1u);
  }
}

TEST_F(XlStateCache, AfterAResetEvenTheZeroValuesAreWritten) {
  // A fresh record is zero-filled: marked unknown, none of these match it.
  ASSERT_EQ(XL_SetBrushNull(pdev()), 0);
  ASSERT_EQ(XL_SetLineSolid(pdev()), 0);
  ASSERT_EQ(XL_SetRop(pdev(), 0), 0);
  ASSERT_EQ(XL_SetBrushRgb(pdev(), 0, 0, 0), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetBrushSource", "SetLineDash", "SetROP", "SetBrushSource"}));
}

TEST_F(XlStateCache, AColourSpaceChangeForcesBrushAndPen) {
  ASSERT_EQ(XL_SetColorSpace(pdev(), 1), 0);
  ASSERT_EQ(XL_SetBrushGray(pdev(), 128), 0);
  ASSERT_EQ(XL_SetPenGray(pdev(), 0), 0);
  ASSERT_EQ(XL_SetColorSpace(pdev(), 1), 0);
  ASSERT_EQ(XL_SetBrushGray(pdev(), 128), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetColorSpace", "SetBrushSource", "SetPenSource"}));

  ASSERT_EQ(XL_SetColorSpace(pdev(), 2), 0);
  ASSERT_EQ(XL_SetBrushGray(pdev(), 128), 0);
  ASSERT_EQ(XL_SetPenGray(pdev(), 0), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetColorSpace", "SetBrushSource", "SetPenSource"}));
}

TEST_F(XlStateCache, APaletteIsReplacedByThePlainSpaceEvenWhenTheSpaceIsTheSame) {
  const BYTE palette[] = {0, 0, 0, 255, 255, 255};
  ASSERT_EQ(XL_SetColorSpacePalette(pdev(), 2, 8, 6, palette), 0);
  ASSERT_EQ(XL_SetColorSpacePalette(pdev(), 2, 8, 6, palette), 0);
  ASSERT_EQ(XL_SetBrushGray(pdev(), 7), 0);
  EXPECT_EQ(TakeNames().size(), 2u);
  // Same space with a palette in force: the plain space must still go out,
  // and it keeps the brush.
  ASSERT_EQ(XL_SetColorSpace(pdev(), 2), 0);
  ASSERT_EQ(XL_SetBrushGray(pdev(), 7), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetColorSpace"}));
  // A palette that differs in one byte or in depth is written again.
  const BYTE other[] = {0, 0, 0, 255, 255, 254};
  ASSERT_EQ(XL_SetColorSpacePalette(pdev(), 2, 8, 6, palette), 0);
  ASSERT_EQ(XL_SetColorSpacePalette(pdev(), 2, 8, 6, other), 0);
  ASSERT_EQ(XL_SetColorSpacePalette(pdev(), 2, 1, 6, other), 0);
  EXPECT_EQ(TakeNames().size(), 3u);
}

TEST_F(XlStateCache, OnlyShortDashPatternsAreCached) {
  std::vector<WORD> dash(25);
  for (std::size_t i = 0; i < dash.size(); ++i) {
    dash[i] = static_cast<WORD>(i + 1);
  }
  ASSERT_EQ(XL_SetLineDash(pdev(), 25, dash.data(), 3), 0);
  ASSERT_EQ(XL_SetLineDash(pdev(), 25, dash.data(), 3), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetLineDash", "SetLineDash"}));
  EXPECT_EQ(state().dashCount, -1);
  EXPECT_EQ(state().dashOffset, 3);

  ASSERT_EQ(XL_SetLineDash(pdev(), 20, dash.data(), 0), 0);
  ASSERT_EQ(XL_SetLineDash(pdev(), 20, dash.data(), 0), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  ASSERT_EQ(decoded.operators.size(), 1u);
  EXPECT_FALSE(decoded.operators[0].Has("DashOffset"));
  EXPECT_EQ(decoded.operators[0].At("LineDashStyle").Count(), 20u);

  // A changed entry, offset or count is a new pattern; solid ends it.
  dash[19] = 99;
  ASSERT_EQ(XL_SetLineDash(pdev(), 20, dash.data(), 0), 0);
  ASSERT_EQ(XL_SetLineDash(pdev(), 20, dash.data(), 4), 0);
  ASSERT_EQ(XL_SetLineDash(pdev(), 19, dash.data(), 4), 0);
  ASSERT_EQ(XL_SetLineSolid(pdev()), 0);
  ASSERT_EQ(XL_SetLineSolid(pdev()), 0);
  EXPECT_EQ(TakeNames().size(), 4u);
}

TEST_F(XlStateCache, AFractionalMiterLimitIsCachedAsItsRoundedValue) {
  ASSERT_EQ(XL_SetMiterLimitReal(pdev(), 2.5f), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetMiterLimit"}));
  ASSERT_EQ(XL_SetMiterLimitReal(pdev(), 3.0f), 0);
  ASSERT_EQ(XL_SetMiterLimit(pdev(), 3), 0);
  ASSERT_EQ(XL_SetMiterLimitReal(pdev(), 2.6f), 0);
  EXPECT_TRUE(TakeNames().empty());
  ASSERT_EQ(XL_SetMiterLimitReal(pdev(), 3.6f), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetMiterLimit"}));
}

TEST_F(XlStateCache, FontsAreWrittenEveryTimeWhileForcedAndLongNamesAlways) {
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.0f, 590), 0);
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.0f, 590), 0);
  EXPECT_EQ(TakeNames().size(), 2u);
  const WORD code = 0x41;
  ASSERT_EQ(XL_Text(pdev(), 1, &code, FALSE, FALSE, nullptr, nullptr), 0);
  Take();
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.0f, 590), 0);
  EXPECT_TRUE(Take().empty());
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.5f, 590), 0);
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.5f, 277), 0);
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial1", 12.5f, 277), 0);
  EXPECT_EQ(TakeNames().size(), 3u);

  // 97 characters still fit the cached copy; 98 do not.
  const std::string longest(97, 'n');
  ASSERT_EQ(XL_SetFont(pdev(), 97, longest.c_str(), 10.0f, 1), 0);
  ASSERT_EQ(XL_SetFont(pdev(), 97, longest.c_str(), 10.0f, 1), 0);
  EXPECT_EQ(TakeNames().size(), 1u);
  const std::string tooLong(98, 'n');
  ASSERT_EQ(XL_SetFont(pdev(), 98, tooLong.c_str(), 10.0f, 1), 0);
  ASSERT_EQ(XL_SetFont(pdev(), 98, tooLong.c_str(), 10.0f, 1), 0);
  const pclxl::DecodeResult decoded = TakeDecoded();
  ASSERT_EQ(decoded.operators.size(), 2u);
  EXPECT_EQ(decoded.operators[1].At("FontName").Text(), tooLong);
  EXPECT_STREQ(state().fontName, "No Font");

  // Removing downloaded fonts forces the next SetFont.
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.0f, 590), 0);
  Take();
  XL_ResetFontState(pdev());
  ASSERT_EQ(XL_SetFont(pdev(), 6, "Arial0", 12.0f, 590), 0);
  EXPECT_EQ(TakeNames().size(), 1u);
}

XlRasterPattern TwoByTwo(const Bytes& data) {
  XlRasterPattern p{};
  p.colorSpace = 1;
  p.colorMapping = 1;
  p.colorDepth = 0;
  p.sourceWidth = 2;
  p.sourceHeight = 2;
  p.destWidth = 2;
  p.destHeight = 2;
  p.padMultiple = 4;
  p.dataLength = static_cast<WORD>(data.size());
  p.data = data.data();
  return p;
}

TEST_F(XlStateCache, RasterPatternsAreCachedUpTo192Bytes) {
  const Bytes small(8, 0x55);
  XlRasterPattern pattern = TwoByTwo(small);
  ASSERT_EQ(XL_SetBrushRasterPattern(pdev(), &pattern), 0);
  EXPECT_EQ(TakeNames(), (Names{"SetColorSpace", "BeginRastPattern", "ReadRastPattern", "EndRastPattern",
                                "SetBrushSource"}));
  ASSERT_EQ(XL_SetBrushRasterPattern(pdev(), &pattern), 0);
  EXPECT_TRUE(Take().empty());
  // The pen has a cache of its own.
  ASSERT_EQ(XL_SetPenRasterPattern(pdev(), &pattern), 0);
  EXPECT_EQ(TakeNames().back(), "SetPenSource");

  const Bytes large(200, 0x55);
  XlRasterPattern big = TwoByTwo(large);
  ASSERT_EQ(XL_SetBrushRasterPattern(pdev(), &big), 0);
  ASSERT_EQ(XL_SetBrushRasterPattern(pdev(), &big), 0);
  EXPECT_EQ(TakeNames().size(), 8u);  // no SetColorSpace: the space stayed
}

TEST_F(XlStateCache, MovesToTheNewRecordOfADeviceReset) {
  XlPageTransform* context = XL_CreatePageTransform(pdev(), 1);
  ASSERT_NE(context, nullptr);
  pdev()->pageTransform = context;
  pdev()->documentFlags = PDEV_DOC_STARTED;
  pdev()->downloadedFonts.count = 2;
  ASSERT_EQ(XL_SetFillMode(pdev(), 1), 0);
  Take();

  auto fresh = std::make_unique<DeviceRecord>();
  EXPECT_EQ(XL_MoveStateToNewPdev(pdev(), fresh.get()), 1);
  EXPECT_EQ(context->owner, fresh.get());
  EXPECT_EQ(fresh->pageTransform, context);
  EXPECT_EQ(fresh->downloadedFonts.count, 2);
  fresh->outputChannel = channel_;
  ASSERT_EQ(XL_SetFillMode(fresh.get(), 1), 0);
  EXPECT_TRUE(Take().empty());
  // The context now writes to the new record's stream and cache.
  ASSERT_EQ(XL_ApplyPendingClipReset(context), 0);
  EXPECT_EQ(fresh->xlState.clipState, XL_CLIP_PAGE);
  EXPECT_EQ(TakeNames(), (Names{"SetClipToPage"}));

  // Without a page-transform context the reset cannot go on.
  auto other = std::make_unique<DeviceRecord>();
  fresh->pageTransform = nullptr;
  fresh->documentFlags = PDEV_DOC_STARTED;
  EXPECT_EQ(XL_MoveStateToNewPdev(fresh.get(), other.get()), 0);
  // Without a document nothing moves.
  fresh->pageTransform = context;
  fresh->documentFlags = 0;
  EXPECT_EQ(XL_MoveStateToNewPdev(fresh.get(), other.get()), 1);
  EXPECT_EQ(other->pageTransform, nullptr);
  EXPECT_EQ(context->owner, fresh.get());
  EXPECT_EQ(other->xlState.fillMode, 0);
  XL_FreePageTransform(context);
}

// A sink that fails at byte N of an emitter's output: every emitter family
// answers -1, the bytes before it stay, and the cache holds the new values
// only for the font and character setters, which store them before writing.
struct FailureCase {
  const char* what;
  std::function<void(DeviceRecord*)> prepare;
  std::function<INT(DeviceRecord*)> emit;
  std::function<void(XlGraphicsStateCache&)> storedFirst;  // null: cache stays as it was
};

TEST_F(XlStateCache, ASinkFailingAtAnyByteFailsEveryEmitterFamily) {
  static const WORD kDash[] = {3, 4};
  static const WORD kCodes[] = {0x41, 0x42};
  static const BYTE kPalette[] = {0, 0, 0, 255, 255, 255};
  static const Bytes kPattern(8, 0x5A);
  static const POINTL kPolyline[] = {{0, 0}, {100000, 5}, {100010, 8}};
  static const POINTL kCurves[] = {{1, 1}, {2, 2}, {3, 3}, {90000, 1}, {90001, 2}, {90002, 3}};
  auto none = [](DeviceRecord*) {};
  auto textWritten = [](DeviceRecord* p) {
    const WORD code = 1;
    XL_Text(p, 1, &code, FALSE, FALSE, nullptr, nullptr);
  };
  const FailureCase cases[] = {
      {"begin page", none,
       [](DeviceRecord* p) { return XL_BeginPage(p, 0, 1, 2, 0, 0, 0, "Plain", XL_OMIT, XL_OMIT, 1, 0); },
       nullptr},
      {"comment", none, [](DeviceRecord* p) { return XL_WritePcComment(p, 3); }, nullptr},
      {"page origin", none, [](DeviceRecord* p) { return XL_SetPageOrigin(p, 5, 6); }, nullptr},
      {"page rotation", none, [](DeviceRecord* p) { return XL_SetPageRotation(p, 90); }, nullptr},
      {"colour space", none, [](DeviceRecord* p) { return XL_SetColorSpace(p, 2); }, nullptr},
      {"palette", none, [](DeviceRecord* p) { return XL_SetColorSpacePalette(p, 2, 8, 6, kPalette); },
       nullptr},
      {"brush rgb", none, [](DeviceRecord* p) { return XL_SetBrushRgb(p, 1, 2, 3); }, nullptr},
      {"pen null", none, [](DeviceRecord* p) { return XL_SetPenNull(p); }, nullptr},
      // A gray brush in another colour space: the pattern changes both.
      {"raster brush",
       [](DeviceRecord* p) {
         XL_SetColorSpace(p, 2);
         XL_SetBrushGray(p, 9);
       },
       [](DeviceRecord* p) {
         const XlRasterPattern pattern = TwoByTwo(kPattern);
         return XL_SetBrushRasterPattern(p, &pattern);
       },
       nullptr},
      {"dash", none, [](DeviceRecord* p) { return XL_SetLineDash(p, 2, kDash, 1); }, nullptr},
      {"miter", none, [](DeviceRecord* p) { return XL_SetMiterLimitReal(p, 2.5f); }, nullptr},
      {"rop", none, [](DeviceRecord* p) { return XL_SetRop(p, 0xF0); }, nullptr},
      {"clip rectangle", none, [](DeviceRecord* p) { return XL_SetClipRectangle(p, 1, 0, 0, 70000, 10); },
       nullptr},
      {"cursor", none,
       [](DeviceRecord* p) {
         return XL_SetCursor(p, {40000, 10});
       },
       nullptr},
      {"rectangle", none, [](DeviceRecord* p) { return XL_Rectangle(p, 0, 0, 200000, 100); }, nullptr},
      {"line path", none,
       [](DeviceRecord* p) {
         POINTL current{0, 0};
         return XL_LinePath(p, 3, kPolyline, &current);
       },
       nullptr},
      {"bezier path", none,
       [](DeviceRecord* p) {
         POINTL current{0, 0};
         return XL_BezierPath(p, 6, kCurves, &current);
       },
       nullptr},
      {"image", none, [](DeviceRecord* p) { return XL_BeginImage(p, 2, 3, 10, 10, 20, 20); }, nullptr},
      {"page matrix", none,
       [](DeviceRecord* p) {
         const FLOAT m[6] = {0.7f, 0.7f, -0.7f, 0.7f, 40000.0f, 5.0f};
         return XL_WritePageCtm(p, m);
       },
       nullptr},
      {"text", none, [](DeviceRecord* p) { return XL_Text(p, 2, kCodes, FALSE, FALSE, nullptr, nullptr); },
       nullptr},
      {"stream", none, [](DeviceRecord* p) { return XL_ExecStream(p, "Form1"); }, nullptr},
      {"font", none, [](DeviceRecord* p) { return XL_SetFont(p, 5, "Font1", 11.0f, 590); },
       [](XlGraphicsStateCache& c) {
         std::strcpy(c.fontName, "Font1");
         c.charSize = 11.0f;
         c.symbolSet = 590;
       }},
      {"char angle", none, [](DeviceRecord* p) { return XL_SetCharAngle(p, 90); },
       [](XlGraphicsStateCache& c) { c.charAngle = 90; }},
      {"char scale with its angle", textWritten,
       [](DeviceRecord* p) { return XL_SetCharScale(p, 2.0f, 3.0f); },
       [](XlGraphicsStateCache& c) {
         c.charScaleX = 2.0f;
         c.charScaleY = 3.0f;
       }},
      {"char shear", none, [](DeviceRecord* p) { return XL_SetCharShear(p, 0.5f, 0.0f); },
       [](XlGraphicsStateCache& c) { c.charShearX = 0.5f; }},
      {"char bold", none, [](DeviceRecord* p) { return XL_SetCharBoldValue(p, 0.1f); },
       [](XlGraphicsStateCache& c) { c.charBoldValue = 0.1f; }},
      {"char sub mode", none,
       [](DeviceRecord* p) {
         const BYTE mode = 1;
         return XL_SetCharSubMode(p, 1, &mode);
       },
       [](XlGraphicsStateCache& c) { c.charSubMode = 1; }},
      {"writing mode", none, [](DeviceRecord* p) { return XL_SetCharAttributes(p, 1); },
       [](XlGraphicsStateCache& c) { c.writingMode = 1; }},
  };
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The emitter's length on a working sink.
    Reopen();
    c.prepare(pdev());
    Take();
    ASSERT_EQ(c.emit(pdev()), 0);
    const std::size_t length = Take().size();
    ASSERT_GT(length, 0u);
    ASSERT_LE(length, 2048u);
    for (std::size_t n = 0; n < length; ++n) {
      SCOPED_TRACE(n);
      Reopen();
      c.prepare(pdev());
      Take();
      // n bytes of the emitter still fit the buffer; the sink takes the
      // filler in front of them and nothing more.
      const Bytes filler(2048 - n, 0x20);
      ASSERT_EQ(OUT_Write(channel_, static_cast<DWORD>(filler.size()), filler.data()),
                static_cast<INT>(filler.size()));
      platform::testing::SetFreeSpaceCap(filler.size());
      XlGraphicsStateCache expected;
      std::memcpy(&expected, &state(), sizeof expected);
      if (c.storedFirst) {
        c.storedFirst(expected);
      }
      EXPECT_EQ(c.emit(pdev()), -1);
      platform::testing::ClearFreeSpaceCap();
      EXPECT_EQ(Take(), filler);
      EXPECT_EQ(CacheBytes(state()), CacheBytes(expected));
    }
  }
}


// Operators longer than the channel's buffer reach the sink in several writes
// during the emitter, some of them straight past the buffer. A sink failing
// at a byte of one (each of its first and last 64 bytes, every seventh byte
// between): the emitter answers -1, the bytes before that byte stay and none
// after it arrive, the cache holds what the failure rules say, and the
// channel takes the next operator whole.
struct LongFailureCase {
  const char* what;
  std::function<void(DeviceRecord*)> prepare;
  std::function<INT(DeviceRecord*)> emit;
  // Turns the cache from before the emitter into the one expected after a
  // failure at byte n of the operator, whose healthy bytes are `written`.
  std::function<void(XlGraphicsStateCache&, std::size_t n, const Bytes& written)> expect;
};

TEST_F(XlStateCache, ALongOperatorFailingAcrossItsBytesKeepsTheFailureRules) {
  static const std::vector<WORD> kCodes = [] {
    std::vector<WORD> codes(540);
    for (std::size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<WORD>(0x20 + i % 90);
    return codes;
  }();
  static const std::vector<SHORT> kSpacings(540, 12);
  static const Bytes kPattern(2100, 0xA5);
  // Points near (100000, 50000): the page origin moves onto the first one
  // and the polyline goes out as one run of signed bytes around it.
  static const std::vector<POINTL> kFarPolyline = [] {
    std::vector<POINTL> points(1040);
    for (std::size_t i = 0; i < points.size(); ++i) {
      points[i] = {static_cast<LONG>(100000 + i % 100), static_cast<LONG>(50000 + i % 37)};
    }
    return points;
  }();
  auto none = [](DeviceRecord*) {};
  auto unchanged = [](XlGraphicsStateCache&, std::size_t, const Bytes&) {};
  const LongFailureCase cases[] = {
      {"text with x spacing", none,
       [](DeviceRecord* p) {
         return XL_Text(p, static_cast<WORD>(kCodes.size()), kCodes.data(), TRUE, FALSE, kSpacings.data(),
                        nullptr);
       },
       unchanged},
      // A gray brush in another colour space: the pattern changes both, and
      // a failed step puts both back.
      {"raster brush",
       [](DeviceRecord* p) {
         XL_SetColorSpace(p, 2);
         XL_SetBrushGray(p, 9);
       },
       [](DeviceRecord* p) {
         const XlRasterPattern pattern = TwoByTwo(kPattern);
         return XL_SetBrushRasterPattern(p, &pattern);
       },
       unchanged},
      {"far polyline under a clip rectangle",
       [](DeviceRecord* p) { XL_SetClipRectangle(p, 1, 0, 0, 100, 100); },
       [](DeviceRecord* p) {
         return XL_LinePath(p, static_cast<DWORD>(kFarPolyline.size()), kFarPolyline.data(), nullptr);
       },
       [](XlGraphicsStateCache& c, std::size_t n, const Bytes& written) {
         // The first page-origin step that went out whole moved the clip.
         const pclxl::DecodeResult decoded = pclxl::Decode(written);
         ASSERT_TRUE(decoded.ok);
         ASSERT_EQ(decoded.operators.front().name, "SetPageOrigin");
         if (n > decoded.operators.front().offset) c.clipState = XL_CLIP_UNKNOWN;
       }},
  };
  for (const LongFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The operator's bytes on a working sink, and for each filler in front
    // of them how many of its bytes are still buffered when the emitter
    // returns: a failure there could only show at a later flush.
    auto run = [&](std::size_t filler) {
      Reopen();
      c.prepare(pdev());
      Take();
      const Bytes fill(filler, 0x20);
      EXPECT_EQ(OUT_Write(channel_, static_cast<DWORD>(filler), fill.data()), static_cast<INT>(filler));
    };
    run(0);
    ASSERT_EQ(c.emit(pdev()), 0);
    const Bytes written = Take();
    const std::size_t length = written.size();
    ASSERT_GT(length, OUT_BUFFER_SIZE);
    // Operator bytes that reached the sink during the emitter, by filler.
    std::vector<std::size_t> sent(OUT_BUFFER_SIZE + 1, 0);
    std::vector<bool> known(OUT_BUFFER_SIZE + 1, false);
    auto sentWith = [&](std::size_t filler) {
      if (!known[filler]) {
        run(filler);
        EXPECT_EQ(c.emit(pdev()), 0);
        sent[filler] = channel_->buffered >= length ? 0 : length - channel_->buffered;
        known[filler] = true;
      }
      return sent[filler];
    };
    for (std::size_t n = 0; n < length; n += n < 64 || n + 64 >= length ? 1 : 7) {
      SCOPED_TRACE(n);
      // A filler that leaves room for exactly n bytes makes the field holding
      // byte n go to the sink. Past the buffer's size the field that empties
      // the buffer a second time must lie near byte n: a filler of about
      // 2 x 2,048 - n, give or take the length of a field.
      std::size_t filler = OUT_BUFFER_SIZE + 1;
      if (n < OUT_BUFFER_SIZE) {
        filler = OUT_BUFFER_SIZE - n;
        ASSERT_GT(sentWith(filler), n);
      } else {
        const LONG centre = static_cast<LONG>(2 * OUT_BUFFER_SIZE) - static_cast<LONG>(n);
        for (LONG k = 0; k <= 24 && filler > OUT_BUFFER_SIZE; ++k) {
          for (const LONG f : {centre - k, centre + k}) {
            if (f >= 0 && f <= static_cast<LONG>(OUT_BUFFER_SIZE) && sentWith(static_cast<std::size_t>(f)) > n) {
              filler = static_cast<std::size_t>(f);
              break;
            }
          }
        }
      }
      if (filler > OUT_BUFFER_SIZE) {
        // Still buffered when the emitter returns under any filler (what
        // follows a data block longer than the buffer): only the last bytes
        // of an operator, whose loss the next flush reports.
        EXPECT_GT(n + 64, length);
        continue;
      }
      run(filler);
      XlGraphicsStateCache expected;
      std::memcpy(&expected, &state(), sizeof expected);
      c.expect(expected, n, written);
      platform::testing::SetFreeSpaceCap(filler + n);
      EXPECT_EQ(c.emit(pdev()), -1);
      platform::testing::ClearFreeSpaceCap();
      EXPECT_EQ(CacheBytes(state()), CacheBytes(expected));
      // The next operator goes out whole, right behind the bytes that stayed.
      ASSERT_EQ(XL_PopGS(pdev()), 0);
      Bytes stream(filler, 0x20);
      stream.insert(stream.end(), written.begin(), written.begin() + static_cast<std::ptrdiff_t>(n));
      stream.push_back(0x60);
      ASSERT_EQ(Take(), stream);
    }
  }
}

}  // namespace
