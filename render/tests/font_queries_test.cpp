// The engine's font queries over device records holding built entries, with
// the data manager loaded for the resolution settings; the process-wide glyph
// sets with the driver's real resource file.
#include <gtest/gtest.h>
#include <platform/testing.h>
#include <platform/testing_engine.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "fonts/device_fonts.h"
#include "driver_env.h"
#include "font_fixture.h"

namespace {

using font_test::Bytes;
namespace pt = platform::testing;

// Exercises the font queries in two settings. One fixture builds blocks from specs, adds them to a
// device record and asks for widths, glyph data, extents and trees through font objects with
// chosen transforms, so the expected numbers can be worked out from design units. The other covers
// the glyph sets, which are shared by the whole process and therefore have to be created before
// use and freed after each test. A last test feeds hand-made resource bytes straight to the glyph
// set builder.
constexpr WORD kResolutionY = 21;

XFORML Scale(float s) {
  return XFORML{s, 0.0f, 0.0f, s, 0.0f, 0.0f};
}

// Holds one record and the font objects made for it. The holder is a member, so its font list and
// heap outlive TearDown and go only when the fixture is destroyed.
class FontQueries : public driver_env::DriverEnv {
 protected:
  void SetUp() override {
    DriverEnv::SetUp();
    LoadDataManager();
    // Has to come before the copy below: the record receives a snapshot of the settings, so a
    // later change would not reach it. The leading figures depend on these 600 units per inch.
    Set(kResolutionY, 600);
    std::memcpy(holder.pdev()->settings, settings.data(), settings.size());
    // Only the address is stored here, so the printer buffer must stay in place while the record
    // is queried.
    holder.pdev()->printerSettings = printer.data();
  }
  void TearDown() override {
    for (FONTOBJ* f : fonts) pt::DeleteFont(f);
    DriverEnv::TearDown();
  }
  // Puts the object on the fonts list, from which TearDown deletes it; tests must not delete it
  // themselves.
  FONTOBJ* Font(ULONG iFace, XFORML transform) {
    FONTOBJ* f = font_test::DeviceFontObject(iFace, transform);
    EXPECT_NE(f, nullptr);
    fonts.push_back(f);
    return f;
  }
  font_test::PdevHolder holder;
  std::vector<FONTOBJ*> fonts;
};

TEST_F(FontQueries, FaceIndexesOutsideTheListAreRefused) {
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(font_test::BasicSpec()))));
  DeviceRecord* pdev = holder.pdev();
  // Face indexes start at 1. With one font in the list, 0 and 2 are the nearest values on either
  // side of the valid range.
  for (ULONG face : {0u, 2u}) {
    SCOPED_TRACE(face);
    ULONG_PTR id = 7;
    // The last error is cleared before each call in this loop, so a code left by the previous
    // refusal cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(FONT_QueryFont(pdev, 0, face, &id), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    SetLastError(0);
    EXPECT_EQ(FONT_QueryFontTree(pdev, 0, face, QFT_KERNPAIRS, &id), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    FONTOBJ* f = Font(face, Scale(0.1f));
    GLYPHDATA gd{};
    SetLastError(0);
    EXPECT_EQ(FONT_QueryFontData(pdev, f, QFD_GLYPHANDBITMAP, 65, &gd, nullptr, 0), static_cast<LONG>(FD_ERROR));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    HGLYPH hg = 65;
    USHORT width = 0;
    SetLastError(0);
    EXPECT_FALSE(FONT_QueryAdvanceWidths(pdev, f, QAW_GETWIDTHS, &hg, &width, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  }
  ULONG_PTR id = 7;
  EXPECT_NE(FONT_QueryFont(pdev, 0, 1, &id), nullptr);
  EXPECT_EQ(id, 0u);
  // A record without its signatures is refused like a bad index.
  pdev->signatureTail = 0;
  // Only the tail is cleared and the leading signature still matches, so one bad signature is
  // enough for a refusal.
  EXPECT_EQ(FONT_QueryFont(pdev, 0, 1, &id), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FontQueries, AdvanceWidthsScaleThroughTheFontTransform) {
  font_block::Spec s = font_test::BasicSpec();
  // Direct widths start at code 32, so code 66 sits at index 34.
  s.directWidths[66 - 32] = 0;     // a width of 0 stays 0
  s.directWidths[67 - 32] = 500;
  s.averageWidth = 250;
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(s))));
  // (4096, 0) maps to 6554 FIX: a width of 500 is 800 FIX.
  FONTOBJ* f = Font(1, Scale(6554.0f / (4096.0f * 16.0f)));
  HGLYPH glyphs[] = {67, 66, 200};  // 200 has no width: the average (250 -> 400)
  USHORT widths[3] = {1, 1, 1};
  ASSERT_TRUE(FONT_QueryAdvanceWidths(holder.pdev(), f, QAW_GETEASYWIDTHS, glyphs, widths, 3));
  // 500 x 6554 >> 12 = 800 FIX, which is 50 whole device units of 16, so rounding leaves it alone.
  EXPECT_EQ(widths[0], 800);
  EXPECT_EQ(widths[1], 0);
  EXPECT_EQ(widths[2], 400);

  USHORT untouched = 0xBEEF;
  // A count of 0 succeeds and writes nothing, which the marker value shows.
  EXPECT_TRUE(FONT_QueryAdvanceWidths(holder.pdev(), f, QAW_GETWIDTHS, glyphs, &untouched, 0));
  EXPECT_EQ(untouched, 0xBEEF);
  SetLastError(0);
  EXPECT_FALSE(FONT_QueryAdvanceWidths(holder.pdev(), f, 5, glyphs, widths, 1));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(FONT_QueryAdvanceWidths(holder.pdev(), nullptr, QAW_GETWIDTHS, glyphs, widths, 1));
  EXPECT_FALSE(FONT_QueryAdvanceWidths(holder.pdev(), f, QAW_GETWIDTHS, nullptr, widths, 1));
}

TEST_F(FontQueries, GlyphDataOfAGlyph) {
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(font_test::BasicSpec()))));
  FONTOBJ* f = Font(1, Scale(6554.0f / (4096.0f * 16.0f)));
  GLYPHDATA gd;
  // Filling the structure with a non-zero pattern makes the zero and null checks below prove that
  // the query wrote those fields.
  std::memset(&gd, 0x5A, sizeof gd);
  EXPECT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_GLYPHANDBITMAP, 65, &gd, nullptr, 0), 0);
  EXPECT_EQ(gd.hg, 65u);
  // Rounding is to the nearest multiple of 16: (904 + 8) & ~15 = 912, or 57 device units.
  EXPECT_EQ(gd.fxD, 912);  // 565 x 6554 >> 12 = 904, rounded to whole units
  EXPECT_EQ(gd.fxAB, 912);
  EXPECT_EQ(gd.fxA, 0);
  EXPECT_EQ(gd.ptqD.x.HighPart, 912);
  EXPECT_EQ(gd.ptqD.x.LowPart, 0u);
  EXPECT_EQ(gd.ptqD.y.HighPart, 0);
  EXPECT_EQ(gd.gdf.pgb, nullptr);
  EXPECT_EQ(gd.fxInkTop, 1200);     // 750 x 0.1 x 16
  EXPECT_EQ(gd.fxInkBottom, -720);  // -450 x 0.1 x 16
  EXPECT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_GLYPHANDBITMAP, 65, nullptr, nullptr, 0), 0);
  EXPECT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_GLYPHANDOUTLINE, 65, &gd, nullptr, 0),
            static_cast<LONG>(FD_ERROR));
  SetLastError(0);
  // A null font object returns 0 with the error set, unlike a bad face index, which returns
  // FD_ERROR.
  EXPECT_EQ(FONT_QueryFontData(holder.pdev(), nullptr, QFD_GLYPHANDBITMAP, 65, &gd, nullptr, 0), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(FontQueries, MaxExtentsFollowTheLeadingRules) {
  struct Case {
    BYTE pitchFamily;
    LONG pixels;  // the em in device units
    LONG external;
  };
  // Internal leading is 0 (ascender + descender = em), so the external
  // leading is MulDiv(n, 600, 72) x 16 for n points.
  const Case cases[] = {
      {0x12, 117, 17 * 16},  // bit 0x10: 2 points whatever the size
      {0x22, 100, 17 * 16},  // bit 0x20: 12 points -> 2
      {0x22, 108, 25 * 16},  // 13 points -> 3
      {0x22, 117, 33 * 16},  // 14 points -> 4
      {0x42, 117, 25 * 16},  // MulDiv(14, 196, 1000) = 3
      {0x42, 100, 17 * 16},  // MulDiv(12, 196, 1000) = 2
      {0x40, 117, 0},        // fixed pitch: none
  };
  for (const Case& c : cases) {
    font_block::Spec s = font_test::BasicSpec();
    // Gives a descender of 0 - 750 + 1000 = 250, which with the ascender of 750 fills the em of
    // 1000 exactly and keeps internal leading out of the results.
    s.descenderBase = 0;
    s.lineGapBase = 0;
    s.pitchFamily = c.pitchFamily;
    ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(s))));
  }
  for (ULONG i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(testing::Message() << "pitch and family 0x" << std::hex << int(c.pitchFamily) << std::dec
                                    << ", " << c.pixels << " pixels");
    // Fonts were added in table order, so case i is face i + 1. For 117 pixels the size is 117 x
    // 72 / 600, about 14 points; in the 0x42 case that yields 3 points, then MulDiv(3, 600, 72) =
    // 25 units, or 400 FIX.
    FONTOBJ* f = Font(i + 1, Scale(static_cast<float>(c.pixels) / 1000.0f));
    FD_DEVICEMETRICS dm;
    std::memset(&dm, 0x5A, sizeof dm);
    ASSERT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
    EXPECT_EQ(dm.lNonLinearExtLeading, c.external);
    EXPECT_EQ(dm.lNonLinearIntLeading, 0);
    EXPECT_EQ(dm.flRealizedType, 0u);
    EXPECT_FLOAT_EQ(dm.pteBase.x, 1.0f);
    EXPECT_FLOAT_EQ(dm.pteSide.y, -1.0f);
    EXPECT_EQ(dm.cxMax, static_cast<ULONG>((600 * c.pixels + 500) / 1000));
    // At 117 pixels this is 750 x 117 x 16 / 1000 = 1404 FIX, rounded to 1408, or 88 whole units.
    EXPECT_EQ(dm.fxMaxAscender, (750 * c.pixels * 16 / 1000 + 8) & ~15);
    EXPECT_EQ(dm.cyMax, 0u);
    // A low nibble of 0 means fixed pitch, where one advance serves the whole font; variable pitch
    // reports 0.
    EXPECT_EQ(dm.lD, (c.pitchFamily & 0x0F) == 0 ? static_cast<LONG>(dm.cxMax) : 0);
  }
  FONTOBJ* f = Font(1, Scale(0.1f));
  // With no buffer the call still returns the size of the structure.
  EXPECT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
}

TEST_F(FontQueries, InternalLeadingFromTheFontBox) {
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(font_test::BasicSpec()))));  // top - bottom = 1200
  FONTOBJ* f = Font(1, Scale(0.1f));
  FD_DEVICEMETRICS dm{};
  ASSERT_EQ(FONT_QueryFontData(holder.pdev(), f, QFD_MAXEXTENTS, 0, nullptr, &dm, sizeof dm), 124);
  // The box is 750 + 450 = 1200 units high, 200 more than the em. At 100 device units per em that
  // excess is 20 units, which also uses up the external leading checked next.
  EXPECT_EQ(dm.lNonLinearIntLeading, 20 * 16);  // MulDiv(200, 100, 1000)
  EXPECT_EQ(dm.lNonLinearExtLeading, 0);        // 2 points are 17 units, less than 20
  EXPECT_EQ(dm.fxMaxDescender, 720);
  EXPECT_EQ(dm.ptlULThickness.y, 5);  // 51 x 0.1
  EXPECT_EQ(dm.ptlUnderline1.y, 3);   // -(-25) x 0.1, half up
  EXPECT_EQ(dm.ptlStrikeout.y, -30);  // -(300) x 0.1
}

TEST_F(FontQueries, KerningTreeAndOtherModes) {
  font_block::Spec kerned = font_test::BasicSpec();
  kerned.kerning = {{'A', 'V', -80}};
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(font_test::BasicSpec()))));
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(kerned))));
  // A font without kerning pairs yields null, while the second face returns its own list.
  EXPECT_EQ(FONT_QueryFontTree(holder.pdev(), 0, 1, QFT_KERNPAIRS, nullptr), nullptr);
  const auto* pairs = static_cast<const FD_KERNINGPAIR*>(FONT_QueryFontTree(holder.pdev(), 0, 2, QFT_KERNPAIRS, nullptr));
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs[0].fwdKern, -80);
  SetLastError(0);
  EXPECT_EQ(FONT_QueryFontTree(holder.pdev(), 0, 1, QFT_LIGATURES, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(FONT_ReturnOne(), static_cast<ULONG>(FO_GLYPHBITS));
}

// ---- Glyph sets ---------------------------------------------------------------

HGLYPH HandleOf(const FD_GLYPHSET* set, WCHAR ch) {
  // Finds the run covering the character and indexes its handles by the distance from wcLow. A
  // character in no run gives HGLYPH_INVALID, so a gap cannot be mistaken for a handle.
  for (ULONG r = 0; r < set->cRuns; ++r) {
    const WCRUN& run = set->awcrun[r];
    if (ch >= run.wcLow && ch < run.wcLow + run.cGlyphs) return run.phg[ch - run.wcLow];
  }
  return HGLYPH_INVALID;
}

class GlyphSets : public driver_env::DriverEnv {
 protected:
  void TearDown() override {
    // The cache belongs to the process, not the fixture, so it is freed here to keep sets from
    // reaching the next test. A test may already have freed it, so a repeated call has to be
    // harmless.
    FONT_FreeGlyphSetCache();
    DriverEnv::TearDown();
  }
};

TEST_F(GlyphSets, SharedAndShiftJisSetsAreMadeOnceAndFreedWhole) {
  const std::size_t before = pt::LiveEngineMemoryBlockCount();
  ASSERT_TRUE(FONT_InitGlyphSetCache());
  FD_GLYPHSET* shared = FONT_GetGlyphSet(ANSI_CHARSET);
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(HandleOf(shared, 0x20AC), 0x80u);
  EXPECT_EQ(HandleOf(shared, u'A'), 0x41u);
  // A character set without a set of its own falls back to the shared one, by pointer and not as a
  // copy.
  EXPECT_EQ(FONT_GetGlyphSet(0xEE), shared);

  // 8 threads asking at once get one set, built once.
  std::vector<std::thread> threads;
  std::vector<FD_GLYPHSET*> got(8, nullptr);
  std::atomic<int> ready{0};
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Each thread counts itself in and then waits for all 8, so that the first requests overlap.
      // The number here must equal the number of threads started, or the wait never ends.
      ++ready;
      while (ready.load() < 8) std::this_thread::yield();
      got[t] = FONT_GetGlyphSet(SHIFTJIS_CHARSET);
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_NE(got[0], nullptr);
  for (FD_GLYPHSET* g : got) EXPECT_EQ(g, got[0]);
  EXPECT_NE(got[0], shared);
  EXPECT_EQ(HandleOf(got[0], 0x3042), 0x82A0u);  // HIRAGANA LETTER A
  EXPECT_EQ(HandleOf(got[0], u'A'), 0x41u);
  EXPECT_EQ(HandleOf(got[0], 0xFF71), 0xB1u);  // half-width katakana A
  // Exactly two engine blocks are live, one per set, so neither a losing thread nor the build
  // itself left an extra one behind.
  EXPECT_EQ(pt::LiveEngineMemoryBlockCount(), before + 2);

  // Through the query, for a Shift-JIS font of the list.
  font_test::PdevHolder holder;
  font_block::Spec jis = font_test::BasicSpec();
  jis.charset = SHIFTJIS_CHARSET;
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(font_test::BasicSpec()))));
  ASSERT_TRUE(holder.AddFont(Bytes(font_block::Write(jis))));
  EXPECT_EQ(FONT_QueryFontTree(holder.pdev(), 0, 1, QFT_GLYPHSET, nullptr), shared);
  EXPECT_EQ(FONT_QueryFontTree(holder.pdev(), 0, 2, QFT_GLYPHSET, nullptr), got[0]);

  FONT_FreeGlyphSetCache();
  EXPECT_EQ(pt::LiveEngineMemoryBlockCount(), before);
  EXPECT_EQ(FONT_GetGlyphSet(ANSI_CHARSET), nullptr);
}

TEST_F(GlyphSets, WithoutTheSharedSetTheCacheIsNotMade) {
  const std::size_t before = pt::LiveEngineMemoryBlockCount();
  // Makes the first computation of the shared set fail. Initialization then has to report failure,
  // leave no memory behind and still allow a later attempt to succeed.
  pt::FailNthCall("EngComputeGlyphSet", 1);
  EXPECT_FALSE(FONT_InitGlyphSetCache());
  EXPECT_EQ(FONT_GetGlyphSet(ANSI_CHARSET), nullptr);
  EXPECT_EQ(pt::LiveEngineMemoryBlockCount(), before);
  pt::ClearFailures();
  EXPECT_TRUE(FONT_InitGlyphSetCache());
  EXPECT_NE(FONT_GetGlyphSet(ANSI_CHARSET), nullptr);
}

TEST_F(GlyphSets, AMissingResourceGivesNoShiftJisSet) {
  ASSERT_TRUE(FONT_InitGlyphSetCache());
  UTIL_UnloadResourceModule();  // forgets the paths: no resource file can be found
  // Initialization succeeded before the unload, yet this request fails: the Shift-JIS set is built
  // on first request, while the shared set already exists and needs no resource.
  EXPECT_EQ(FONT_GetGlyphSet(SHIFTJIS_CHARSET), nullptr);
  EXPECT_NE(FONT_GetGlyphSet(ANSI_CHARSET), nullptr);
}

// Lays out the bytes by hand: a 16-byte header, 8 bytes per run, then the 4-byte handles of the
// runs in order. The supported count is passed separately so that a test can make it disagree with
// the runs.
std::vector<BYTE> Resource(const std::vector<std::pair<WCHAR, std::vector<DWORD>>>& runs, DWORD supported) {
  std::vector<BYTE> out;
  auto put32 = [&](DWORD v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
  };
  put32(0);
  put32(GS_16BIT_HANDLES);
  put32(supported);
  put32(static_cast<DWORD>(runs.size()));
  for (const auto& run : runs) {
    // The first character takes the low word and the glyph count the high word: 2 glyphs from 0x41
    // give 0x00020041. A run must therefore stay below 65536 glyphs.
    put32(run.first | (static_cast<DWORD>(run.second.size()) << 16));
    put32(0);
  }
  for (const auto& run : runs)
    for (DWORD h : run.second) put32(h);
  return out;
}

TEST(GlyphSetResource, BuildsRunsAndRefusesWhatDoesNotAddUp) {
  // Two runs with three handles take 16 + 2 x 8 + 3 x 4 = 44 bytes.
  const std::vector<BYTE> good = Resource({{0x41, {0x41, 0x42}}, {0x3042, {0x82A0}}}, 3);
  FD_GLYPHSET* set = FONT_BuildGlyphSetFromResource(good.data(), static_cast<ULONG>(good.size()));
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->cRuns, 2u);
  EXPECT_EQ(set->cGlyphsSupported, 3u);
  EXPECT_EQ(set->flAccel, static_cast<FLONG>(GS_16BIT_HANDLES));
  EXPECT_EQ(HandleOf(set, 0x42), 0x42u);
  EXPECT_EQ(HandleOf(set, 0x3042), 0x82A0u);
  EngFreeMem(set);

  // 43 bytes cut into the last handle, and 15 do not even hold the header.
  EXPECT_EQ(FONT_BuildGlyphSetFromResource(good.data(), static_cast<ULONG>(good.size()) - 1), nullptr);
  EXPECT_EQ(FONT_BuildGlyphSetFromResource(good.data(), 15), nullptr);
  // The header claims 3 glyphs but the only run has 2.
  const std::vector<BYTE> miscounted = Resource({{0x41, {0x41, 0x42}}}, 3);
  EXPECT_EQ(FONT_BuildGlyphSetFromResource(miscounted.data(), static_cast<ULONG>(miscounted.size())), nullptr);
  std::vector<BYTE> manyRuns = good;
  // Bytes 12 to 14 belong to the run count, which becomes 0x00FFFFFF; those run records would need
  // about 134 million bytes, far beyond the 44 given.
  manyRuns[12] = 0xFF;
  manyRuns[13] = 0xFF;
  manyRuns[14] = 0xFF;
  EXPECT_EQ(FONT_BuildGlyphSetFromResource(manyRuns.data(), static_cast<ULONG>(manyRuns.size())), nullptr);
  EXPECT_EQ(FONT_BuildGlyphSetFromResource(nullptr, 100), nullptr);
}

}  // namespace
