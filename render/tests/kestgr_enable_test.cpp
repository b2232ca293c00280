// DrvEnablePDEV through the engine: which device modes it accepts, what it
// leaves behind when it refuses, the GDIINFO and DEVINFO it fills, the
// surface, and a printer device context of the layer enabling it.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "entry/driver_entry.h"
#include "kestgr_world.h"
#include "le_bytes.h"
#include "model_db/model_db.h"
#include "units.h"

namespace kestgr_test {
namespace {

using EnableTest = KestgrWorld;

// Tenths of a millimetre in pixels at 600 dpi, rounded half up.
LONG EnablePixels600(LONG tenths) {
  // The product is in tenths of a pixel, so adding 5 before the last division rounds to the
  // nearest pixel: 2016 gives 47622, then 47627 / 10 = 4762. Integer division truncates toward
  // zero, so this rounds half up only for inputs that are not negative.
  return static_cast<LONG>((tenths * 6000 / 254 + 5) / 10);
}

// Each refusal is bracketed by two Take() snapshots, so a module, handle or object the driver
// keeps after returning null shows up as a difference in the counts.
TEST_F(EnableTest, RefusedDeviceModesLeaveNothingBehind) {
  LoadDriver();
  std::vector<BYTE> good = Block(Page());
  // One enable first: the font list and the database make their lasting
  // buffers on first use.
  Enabled first = EnableDirect(good);
  // Without this check a driver that refuses everything would pass the rest of the test, since all
  // later expectations are of null results.
  ASSERT_NE(first.pdev, nullptr);
  DisableDirect(first);

  // Cutting at 1568 leaves the 220-byte public DEVMODEW and 1348 private bytes. dmDriverExtra is
  // rewritten to match, so the block is consistent in itself and only lacks the converted private
  // part.
  std::vector<BYTE> plain(good.begin(), good.begin() + 1568);
  LE_WriteWord(plain.data() + offsetof(DEVMODEW, dmDriverExtra), 1348);
  std::vector<BYTE> badMarker = good;
  // Only the marker word changes; the sizes stay as in the accepted block, so the refusal must
  // come from the marker itself.
  LE_WriteWord(badMarker.data() + 5456, 23);
  // A short public part with the converted block's private size: 5,416
  // bytes in all, so a marker read at 5,456 would leave the block.
  std::vector<BYTE> shortPublic(good.begin(), good.begin() + 5416);
  // With dmSize at 156 the remaining 5416 - 156 = 5260 bytes are the private part, the same amount
  // that follows a 220-byte public part in a block of 5480 bytes.
  LE_WriteWord(shortPublic.data() + offsetof(DEVMODEW, dmSize), 156);
  std::vector<BYTE> none;
  struct Case {
    const char* what;
    std::vector<BYTE>* devmode;
  };
  // The cases hold pointers to the vectors above, which therefore have to outlive the loop.
  for (const Case& c : {Case{"plain device mode", &plain}, Case{"marker 23", &badMarker},
                        Case{"dmSize 156", &shortPublic}, Case{"no device mode", &none}}) {
    // The snapshot is taken anew for each case, so a leak is reported under the case that caused
    // it and does not carry over into the next.
    const Counters before = Take();
    Enabled e = EnableDirect(*c.devmode);
    EXPECT_EQ(e.pdev, nullptr) << c.what;
    // DisableDirect runs after a refused enable as well, and the counts are compared only once it
    // has returned.
    DisableDirect(e);
    EXPECT_EQ(Take(), before) << c.what;
  }

  // Missing printer handle or GDIINFO.
  auto enable = Fn<PFN_DrvEnablePDEV>("DrvEnablePDEV");
  GDIINFO gdi{};
  DEVINFO dev{};
  HANDLE printer = nullptr;
  // The printer is opened before the snapshot and closed after the comparison, so whatever the
  // open handle adds to the counts is on both sides.
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(kPrinterName)), &printer, nullptr));
  const Counters before = Take();
  auto* dm = reinterpret_cast<DEVMODEW*>(good.data());
  // The address of a local serves as a non-null engine handle, so that the handle is not what
  // makes these calls fail.
  HDEV device = reinterpret_cast<HDEV>(&gdi);
  // Everything but the printer handle, the last argument, is filled in as for a valid call.
  EXPECT_EQ(enable(dm, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, &dev, device,
                   nullptr, nullptr),
            nullptr);
  // Here the printer is present and the GDIINFO pointer is null, although its size is still
  // announced.
  EXPECT_EQ(enable(dm, nullptr, 0, nullptr, sizeof gdi, nullptr, sizeof dev, &dev, device, nullptr, printer),
            nullptr);
  // The DEVINFO pointer is required too: a null one with a non-zero size is refused in the same
  // way.
  EXPECT_EQ(enable(dm, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG*>(&gdi), sizeof dev, nullptr, device,
                   nullptr, printer),
            nullptr);
  EXPECT_EQ(Take(), before);
  ClosePrinter(printer);
}

// Here the driver is enabled through EnginePlayer instead of EnableDirect, because the test also
// needs the surface and the engine's device handle, which the player keeps.
TEST_F(EnableTest, A4PortraitAt600Dpi) {
  pt::EnginePlayer player;
  ASSERT_TRUE(player.LoadDriver(u"kestgr.dll")) << player.Error();
  ASSERT_TRUE(player.EnableDevice(kPrinterName, Block(Page()))) << player.Error();
  const GDIINFO& gi = player.GdiInfo();
  // A4 is 210 x 297 mm with 4.2 mm margins all round.
  EXPECT_EQ(gi.ulVersion, 0x400u);
  EXPECT_EQ(gi.ulTechnology, static_cast<ULONG>(DT_RASPRINTER));
  // The size in millimetres is rounded, not truncated: 210 - 2 x 4.2 = 201.6 becomes 202, and 297
  // - 8.4 = 288.6 becomes 289.
  EXPECT_EQ(gi.ulHorzSize, 202u);  // 201.6 mm
  EXPECT_EQ(gi.ulVertSize, 289u);  // 288.6 mm
  EXPECT_EQ(gi.ulHorzRes, static_cast<ULONG>(EnablePixels600(2016)));
  EXPECT_EQ(gi.ulVertRes, static_cast<ULONG>(EnablePixels600(2886)));
  // The offset is the left and top margin in pixels: 42 tenths of a millimetre give 99 at 600 dpi.
  EXPECT_EQ(gi.ptlPhysOffset.x, EnablePixels600(42));
  EXPECT_EQ(gi.ptlPhysOffset.y, EnablePixels600(42));
  // The physical size covers the whole sheet, margins included: 4961 x 7016 pixels, against 4762 x
  // 6817 for the printable area.
  EXPECT_EQ(gi.szlPhysSize.cx, EnablePixels600(2100));
  EXPECT_EQ(gi.szlPhysSize.cy, EnablePixels600(2970));
  EXPECT_EQ(gi.cBitsPixel, 24u);
  EXPECT_EQ(gi.cPlanes, 1u);
  EXPECT_EQ(gi.ulLogPixelsX, 600u);
  EXPECT_EQ(gi.ulLogPixelsY, 600u);
  EXPECT_EQ(gi.flTextCaps, 0x19F7u);
  EXPECT_EQ(gi.ulAspectX, 600u);
  // The diagonal of 600 by 600 is 848.53, and the fraction is dropped.
  EXPECT_EQ(gi.ulAspectXY, 848u);
  EXPECT_EQ(gi.xStyleStep, 1);
  // The step denominator follows the resolution as dpi / 25, here 600 / 25 = 24.
  EXPECT_EQ(gi.denStyleStep, 24);
  EXPECT_EQ(gi.ulHTPatternSize, static_cast<ULONG>(HT_PATSIZE_8x8_M));
  EXPECT_EQ(gi.flHTFlags, static_cast<ULONG>(HT_FLAG_HAS_BLACK_DYE));
  EXPECT_EQ(gi.ulPrimaryOrder, static_cast<ULONG>(PRIMARY_ORDER_ABC));
  const COLORINFO& ci = gi.ciDevice;
  // COLORINFO holds its values as integers with four implied decimals, so 6380 means 0.6380 and
  // the gamma of 12500 below means 1.25.
  EXPECT_EQ(ci.Red.x, 6380);
  EXPECT_EQ(ci.Red.y, 3350);
  EXPECT_EQ(ci.Green.x, 2345);
  EXPECT_EQ(ci.Blue.y, 932);
  EXPECT_EQ(ci.Cyan.x, 2000);
  EXPECT_EQ(ci.Magenta.y, 2100);
  EXPECT_EQ(ci.Yellow.x, 4750);
  // The white point is 0.3127, 0.3290 in the same scale, which is the D65 illuminant.
  EXPECT_EQ(ci.AlignmentWhite.x, 3127);
  EXPECT_EQ(ci.AlignmentWhite.y, 3290);
  EXPECT_EQ(ci.Red.Y, 0);
  EXPECT_EQ(ci.BlueGamma, 12500);
  EXPECT_EQ(ci.MagentaInCyanDye, 585);
  EXPECT_EQ(ci.YellowInCyanDye, 120);
  EXPECT_EQ(ci.MagentaInYellowDye, 10000);
  EXPECT_EQ(ci.CyanInYellowDye, 0);

  // The surface is the document paper's imageable area in pixels.
  const auto* record = reinterpret_cast<const DeviceRecord*>(player.Pdev());
  const PaperRecord& paper = record->documentPaper;
  ASSERT_NE(player.Surface(), nullptr);
  // The surface is checked through the record's own paper rectangle and the unit conversion, not
  // through GDIINFO, so it is tied to the area the driver stored.
  EXPECT_EQ(player.Surface()->sizlBitmap.cx, UNIT_ToDevicePixels(paper.right - paper.left, 600));
  EXPECT_EQ(player.Surface()->sizlBitmap.cy, UNIT_ToDevicePixels(paper.bottom - paper.top, 600));
  EXPECT_EQ(player.Surface()->iBitmapFormat, static_cast<ULONG>(BMF_24BPP));
  // The same width again from a literal 201.6 mm. The check above takes both sides from the
  // driver's data and would still hold if the stored paper rectangle were wrong.
  EXPECT_EQ(player.Surface()->sizlBitmap.cx, UNIT_ToDevicePixels(UNIT_FromMicrons(201600), 600));
  EXPECT_EQ(record->hdev, player.Device());
  EXPECT_EQ(record->copyCount, 1);
  EXPECT_EQ(record->logicalResolution, 600);
  EXPECT_EQ(record->faxDevice, 0u);
  EXPECT_EQ(record->features.protocolVersion, 0x02000000u);
  EXPECT_EQ(record->features.deviceFlag, 1u);  // a colour model
  EXPECT_NE(record->fontSubstitutionTable, nullptr);

  // The record's settings through its accessors.
  auto* writable = reinterpret_cast<DeviceRecord*>(player.Pdev());
  EXPECT_EQ(PDEV_GetSettingShort(writable, kSetPrintQuality), 600);
  // This changes the live record, so it comes after all checks that depend on the portrait
  // orientation.
  EXPECT_EQ(PDEV_SetSettingShort(writable, kSetOrientation, 2), DMA_OK);
  // The value was written as a short and is read back as an int, so both accessors have to reach
  // the same stored setting.
  EXPECT_EQ(PDEV_GetSettingInt(writable, kSetOrientation), 2);
  EXPECT_EQ(WText(PDEV_GetSettingString(writable, kSetFormName)), WText(TEXT("A4")));
}

// The halftone output format and the surface depth are separate answers: the third case halftones
// to 1 bit per pixel while the device still reports 24 bits and 16 colours.
TEST_F(EnableTest, HalftoneFormatAndColours) {
  LoadDriver();
  struct Case {
    DWORD color;
    DWORD colorMode;
    DWORD trueColor;
    ULONG format;
    ULONG bits;
    ULONG colors;
  };
  // Colour 1 is monochrome and 2 is colour. The last case sets 464 on a monochrome page and still
  // expects 1 bit and 2 colours, so that setting must not reach a monochrome device.
  for (const Case& c : {Case{2, 0, 0, HT_FORMAT_4BPP, 24, 16}, Case{2, 2, 1, HT_FORMAT_4BPP, 24, 0xFFFFFF},
                        Case{2, 1, 0, HT_FORMAT_1BPP, 24, 16}, Case{1, 0, 1, HT_FORMAT_1BPP, 1, 2}}) {
    std::vector<BYTE> block = Block(Page({{kSetColor, c.color}, {270, c.colorMode}, {464, c.trueColor}}));
    Enabled e = EnableDirect(block);
    ASSERT_NE(e.pdev, nullptr);
    EXPECT_EQ(e.gdi.ulHTOutputFormat, c.format) << c.color << " " << c.colorMode;
    EXPECT_EQ(e.gdi.cBitsPixel, c.bits);
    EXPECT_EQ(e.gdi.ulNumColors, c.colors);
    DisableDirect(e);
  }
}

// This needs no driver or printer, as the function maps a number to a number; hence the plain TEST
// without the fixture.
TEST(EnableHalftone, PatternSizeByResolution) {
  struct Case {
    LONG dpi;
    ULONG size;
  };
  // The values sit on both sides of a step where it matters: 179 and 180, 399 and 400, 2399 and
  // 2400. Each result holds until the next step, and a resolution of 0 falls into the lowest one.
  for (const Case c : {Case{179, 3}, Case{180, 5}, Case{399, 5}, Case{400, 7}, Case{600, 7}, Case{900, 9},
                       Case{1200, 11}, Case{1800, 13}, Case{2399, 13}, Case{2400, 15}, Case{0, 3}}) {
    EXPECT_EQ(PDEV_HalftonePatternSize(c.dpi), c.size) << c.dpi;
  }
}

TEST_F(EnableTest, ResolutionAndScaleReachTheCapabilities) {
  LoadDriver();
  struct Case {
    DWORD dpi;
    DWORD scale;
    ULONG patternSize;
    ULONG horzSize;  // 201.6 mm at the scale
    ULONG logPixels;
  };
  // A 50 % scale doubles the reported size, 201.6 / 0.5 = 403.2 giving 403, and halves the logical
  // resolution, 300 to 150. A scale of 0 or below counts as 100 %; the -5 is cast because settings
  // are passed as DWORD.
  for (const Case& c : {Case{1200, 100, 11, 202, 1200}, Case{300, 50, 5, 403, 150}, Case{600, 0, 7, 202, 600},
                        Case{600, static_cast<DWORD>(-5), 7, 202, 600}}) {
    std::vector<BYTE> block = Block(Page({{kSetPrintQuality, c.dpi}, {kSetScale, c.scale}}));
    Enabled e = EnableDirect(block);
    ASSERT_NE(e.pdev, nullptr) << c.dpi;
    // The pattern size follows the unscaled resolution: 300 dpi at 50 % gives 5, where the scaled
    // 150 would give 3.
    EXPECT_EQ(e.gdi.ulHTPatternSize, c.patternSize) << c.dpi;
    EXPECT_EQ(e.gdi.ulHorzSize, c.horzSize) << c.scale;
    EXPECT_EQ(e.gdi.ulLogPixelsX, c.logPixels) << c.scale;
    // The style step also ignores the scale: 300 / 25 is 12 even where ulLogPixelsX is 150.
    EXPECT_EQ(e.gdi.denStyleStep, static_cast<LONG>(c.dpi / 25));
    DisableDirect(e);
  }
}

TEST_F(EnableTest, EdgeToEdgeAndUserMargins) {
  LoadDriver();
  struct Case {
    const char* what;
    DWORD orientation;
    DWORD edgeToEdge;
    DWORD userMargins;
    // The paper code stored with the margins. They apply only if it matches the page's own paper,
    // as the case with code 1 shows.
    WORD trailerCode;
    // The order is left, right, top, bottom of the upright sheet in tenths of a millimetre: 10 and
    // 20 leave 2100 - 30 = 2070 across, 30 and 40 leave 2970 - 70 = 2900 down.
    SHORT margins[4];
    LONG x0, y0, d, c;  // 0.1 mm
  };
  // User margins beat edge to edge when both are on. A set that is switched off, negative, too
  // large for the sheet (2000 + 200 > 2100) or made for another paper is dropped as a whole, and
  // the model's 42 applies on all sides. In landscape the sheet is turned, so the bottom margin of
  // 40 becomes the left offset and the left margin of 10 the top one.
  const Case cases[] = {
      {"model margins", 1, 0, 0, 0, {0, 0, 0, 0}, 42, 42, 2016, 2886},
      {"edge to edge", 1, 1, 0, 0, {0, 0, 0, 0}, 0, 0, 2100, 2970},
      {"portrait margins", 1, 0, 1, kPaperA4, {10, 20, 30, 40}, 10, 30, 2070, 2900},
      {"landscape margins", 2, 0, 1, kPaperA4, {10, 20, 30, 40}, 40, 10, 2900, 2070},
      {"margins of another paper", 1, 0, 1, 1, {10, 20, 30, 40}, 42, 42, 2016, 2886},
      {"margins without the switch", 1, 0, 0, kPaperA4, {10, 20, 30, 40}, 42, 42, 2016, 2886},
      {"margins wider than the paper", 1, 0, 1, kPaperA4, {2000, 200, 30, 40}, 42, 42, 2016, 2886},
      {"margins longer than the paper", 2, 0, 1, kPaperA4, {2000, 200, 30, 40}, 42, 42, 2886, 2016},
      {"negative margin", 1, 0, 1, kPaperA4, {-10, 20, 30, 40}, 42, 42, 2016, 2886},
      {"edge to edge then margins", 1, 1, 1, kPaperA4, {10, 20, 30, 40}, 10, 30, 2070, 2900},
  };
  for (const Case& c : cases) {
    kest_test::EventSettingsSpec spec =
        Page({{kSetOrientation, c.orientation}, {383, c.edgeToEdge}, {387, c.userMargins}});
    spec.paperCode = c.trailerCode;
    // The byte count comes from the destination, so the case's array has to stay the same size as
    // the one in the spec.
    std::memcpy(spec.margins, c.margins, sizeof spec.margins);
    std::vector<BYTE> block = Block(spec);
    Enabled e = EnableDirect(block);
    ASSERT_NE(e.pdev, nullptr) << c.what;
    const bool landscape = c.orientation == 2;
    EXPECT_EQ(e.gdi.ptlPhysOffset.x, EnablePixels600(c.x0)) << c.what;
    EXPECT_EQ(e.gdi.ptlPhysOffset.y, EnablePixels600(c.y0)) << c.what;
    EXPECT_EQ(e.gdi.ulHorzRes, static_cast<ULONG>(EnablePixels600(c.d))) << c.what;
    EXPECT_EQ(e.gdi.ulVertRes, static_cast<ULONG>(EnablePixels600(c.c))) << c.what;
    // The sheet size depends on the orientation alone; neither edge to edge nor any margin may
    // change it.
    EXPECT_EQ(e.gdi.szlPhysSize.cx, EnablePixels600(landscape ? 2970 : 2100)) << c.what;
    EXPECT_EQ(e.gdi.szlPhysSize.cy, EnablePixels600(landscape ? 2100 : 2970)) << c.what;
    DisableDirect(e);
  }
}

// Every paper record of the default database enables: a fixed paper on its
// own size, and the custom ones (the user size and the first custom slot)
// with a custom size of 123 x 177 mm (no form has it), whose margins come
// from the model's custom paper and its margin granularity.
TEST_F(EnableTest, EveryModelPaperEnables) {
  LoadDriver();
  constexpr WORD kSetPaperLength = 9, kSetPaperWidth = 10, kSetFields = 6;
  constexpr WORD kSlotWidth = 5889, kSlotLength = 5909;
  // The temporary block lives until the end of this statement, long enough for the field mask to
  // be read out of it by value.
  const DWORD defaultFields = LE_ReadDword(Block(Page()).data() + offsetof(DEVMODEW, dmFields));
  const WORD count = DDD_GetRecordCount(context->main, DDD_REC_PAPER);
  // A lower bound on the count keeps the loop from passing on an empty or badly loaded paper
  // table.
  ASSERT_GE(count, 10u);
  std::vector<WORD> custom;
  // Record indexes start at 1, so the last valid one is the count itself.
  for (WORD i = 1; i <= count; ++i) {
    ModelRecord* raw = nullptr;
    ASSERT_EQ(DDD_ReadRecordByIndex(TRUE, context->main, context->companion, DDD_REC_PAPER, i, &raw), DDD_OK) << i;
    const auto* paper = reinterpret_cast<const DddPaperRecord*>(raw);
    const WORD code = paper->head.wId;
    const WText name = paper->pszName != nullptr ? WText(paper->pszName) : WText();
    const LONG width = paper->size.wFirst, length = paper->size.wSecond;
    // Code, name and size are taken out of the record above, because nothing may be read through
    // paper once the record is freed.
    DDD_FreeRecord(&raw, -1);
    SCOPED_TRACE(code);
    const bool userSize = code == DMPAPER_USER || (code >= 262 && code <= 266);
    kest_test::EventSettingsSpec spec = Page({{kSetPaperSize, code}});
    // A custom size goes without a form name, so that the width and length decide and not a form
    // of a known size.
    spec.texts = {{kSetFormName, userSize ? WText() : name}};
    if (userSize) {
      custom.push_back(code);
      // The field mask has to agree with the values: the form name bit is cleared and the width
      // and length bits are set, otherwise the two overrides below would not be marked as valid.
      spec.overrides.push_back({kSetFields, (defaultFields & ~DM_FORMNAME) | DM_PAPERWIDTH | DM_PAPERLENGTH});
      spec.overrides.push_back({kSetPaperWidth, 1230});
      spec.overrides.push_back({kSetPaperLength, 1770});
      // The size is also put into the custom slot settings, so the same spec serves the user size
      // and slot 262.
      spec.overrides.push_back({kSlotWidth, 1230});
      spec.overrides.push_back({kSlotLength, 1770});
    }
    std::vector<BYTE> block = Block(spec);
    Enabled e = EnableDirect(block);
    ASSERT_NE(e.pdev, nullptr);
    const LONG paperWidth = userSize ? 1230 : width, paperLength = userSize ? 1770 : length;
    EXPECT_EQ(e.gdi.szlPhysSize.cx, EnablePixels600(paperWidth));
    EXPECT_EQ(e.gdi.szlPhysSize.cy, EnablePixels600(paperLength));
    // A printable area of its own inside the paper.
    EXPECT_GT(e.gdi.ulHorzRes, 0u);
    EXPECT_GT(e.gdi.ulVertRes, 0u);
    EXPECT_GE(e.gdi.ptlPhysOffset.x, 0);
    EXPECT_GE(e.gdi.ptlPhysOffset.y, 0);
    // The unsigned extents are cast so that the sum and the comparison stay signed like the offset
    // and the sheet size.
    EXPECT_LE(e.gdi.ptlPhysOffset.x + static_cast<LONG>(e.gdi.ulHorzRes), e.gdi.szlPhysSize.cx);
    EXPECT_LE(e.gdi.ptlPhysOffset.y + static_cast<LONG>(e.gdi.ulVertRes), e.gdi.szlPhysSize.cy);
    DisableDirect(e);
  }
  // The codes were collected in record order, so this also fixes that DMPAPER_USER comes before
  // 262 in the database.
  EXPECT_EQ(custom, (std::vector<WORD>{DMPAPER_USER, 262})) << "the user size and the first custom slot";

  // A built-in form the model has no paper for (A3) takes the custom
  // paper's margins, which need the model's margin granularity.
  kest_test::EventSettingsSpec a3Page = Page({{kSetPaperSize, DMPAPER_A3}});
  a3Page.texts = {{kSetFormName, TEXT("A3")}};
  std::vector<BYTE> a3 = Block(a3Page);
  Enabled e = EnableDirect(a3);
  ASSERT_NE(e.pdev, nullptr) << "A3";
  // A3 is 297 x 420 mm, which makes 7016 x 9921 pixels.
  EXPECT_EQ(e.gdi.szlPhysSize.cx, EnablePixels600(2970));
  EXPECT_EQ(e.gdi.szlPhysSize.cy, EnablePixels600(4200));
  DisableDirect(e);
}

TEST_F(EnableTest, ShortBuffersReceiveOnlyTheirBytes) {
  LoadDriver();
  std::vector<BYTE> block = Block(Page());
  HANDLE printer = nullptr;
  ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(W(kPrinterName)), &printer, nullptr));
  // The call announces 200 bytes, less than a whole GDIINFO; the 16 extra bytes are a guard that
  // shows any write past the announced size.
  std::vector<BYTE> gdi(200 + 16, 0xCD);
  // Here the announced 400 bytes exceed the 312 of a DEVINFO in a 64-bit build, so the smaller of
  // the two sizes has to limit the copy.
  std::vector<BYTE> dev(400, 0xCD);
  // Three recognisable handles are passed but only two are announced, so the third shows whether
  // the driver keeps to the count.
  HSURF patterns[3] = {reinterpret_cast<HSURF>(1), reinterpret_cast<HSURF>(2), reinterpret_cast<HSURF>(3)};
  DHPDEV pdev = Fn<PFN_DrvEnablePDEV>("DrvEnablePDEV")(
      reinterpret_cast<DEVMODEW*>(block.data()), nullptr, 2, patterns, 200, reinterpret_cast<ULONG*>(gdi.data()),
      400, reinterpret_cast<DEVINFO*>(dev.data()), reinterpret_cast<HDEV>(&gdi), nullptr, printer);
  ASSERT_NE(pdev, nullptr);
  // The partial data is copied into a zeroed structure, since the buffer does not hold enough
  // bytes to be read as a GDIINFO directly.
  GDIINFO full{};
  std::memcpy(&full, gdi.data(), 200);
  EXPECT_EQ(full.ulVersion, 0x400u);
  for (std::size_t i = 200; i < gdi.size(); ++i) EXPECT_EQ(gdi[i], 0xCD) << i;
  for (std::size_t i = 312; i < dev.size(); ++i) EXPECT_EQ(dev[i], 0xCD) << i;
  EXPECT_NE(dev[311], 0xCD);  // the last bytes are the copied record's zero padding
  EXPECT_EQ(patterns[0], nullptr);
  EXPECT_EQ(patterns[1], nullptr);
  EXPECT_EQ(patterns[2], reinterpret_cast<HSURF>(3));
  Fn<PFN_DrvDisablePDEV>("DrvDisablePDEV")(pdev);
  ClosePrinter(printer);
}

TEST_F(EnableTest, DevInfoCapabilitiesFontsAndPalette) {
  LoadDriver();
  struct Case {
    DWORD noJournal, noDeviceFonts, noFontList;
    FLONG caps;
    bool fonts;
  };
  // Setting 1333 takes 0x2000 out of the capabilities. Settings 292 and 1343 each bring the
  // reported font count to 0 but leave the capabilities alone.
  for (const Case& c : {Case{0, 0, 0, 0x211F, true}, Case{1, 0, 0, 0x11F, true}, Case{0, 1, 0, 0x211F, false},
                        Case{0, 0, 1, 0x211F, false}}) {
    std::vector<BYTE> block = Block(Page({{1333, c.noJournal}, {292, c.noDeviceFonts}, {1343, c.noFontList}}));
    Enabled e = EnableDirect(block);
    ASSERT_NE(e.pdev, nullptr);
    const auto* record = reinterpret_cast<const DeviceRecord*>(e.pdev);
    // The record keeps its fonts even when the count is hidden from the engine. It has to be above
    // zero, or the cases with and without fonts could not be told apart.
    ASSERT_GT(record->deviceFontCount, 0u);
    EXPECT_EQ(e.dev.flGraphicsCaps, c.caps);
    EXPECT_EQ(e.dev.cFonts, c.fonts ? record->deviceFontCount : 0u);
    EXPECT_EQ(e.dev.iDitherFormat, static_cast<ULONG>(BMF_24BPP));
    EXPECT_EQ(e.dev.cxDither, 0);
    EXPECT_EQ(e.dev.hpalDefault, record->palette);
    EXPECT_NE(e.dev.hpalDefault, nullptr);
    // The two copies of the default font differ only in face, character set
    // and pitch and family.
    EXPECT_NE(e.dev.lfDefaultFont.lfFaceName[0], 0);
    LOGFONTW var = e.dev.lfAnsiVarFont;
    EXPECT_EQ(WText(var.lfFaceName), WText(TEXT("Helvetica")));
    // 0x22 is variable pitch with the Swiss family; the fixed font's 0x31 below is fixed pitch
    // with the Modern family.
    EXPECT_EQ(var.lfPitchAndFamily, 0x22);
    EXPECT_EQ(var.lfCharSet, 0);
    EXPECT_EQ(var.lfHeight, e.dev.lfDefaultFont.lfHeight);
    EXPECT_EQ(var.lfWeight, e.dev.lfDefaultFont.lfWeight);
    LOGFONTW fix = e.dev.lfAnsiFixFont;
    EXPECT_EQ(WText(fix.lfFaceName), WText(TEXT("Courier")));
    EXPECT_EQ(fix.lfPitchAndFamily, 0x31);
    EXPECT_EQ(fix.lfHeight, e.dev.lfDefaultFont.lfHeight);
    DisableDirect(e);
  }
}

// The record owns the palette, so a second fill has to delete the first one or it would leak.
TEST_F(EnableTest, FillingDevInfoAgainReplacesThePalette) {
  LoadDriver();
  std::vector<BYTE> block = Block(Page());
  Enabled e = EnableDirect(block);
  ASSERT_NE(e.pdev, nullptr);
  auto* record = reinterpret_cast<DeviceRecord*>(e.pdev);
  const std::size_t objects = pt::LiveEngineObjectCount();
  const HPALETTE first = record->palette;
  DEVINFO again{};
  ASSERT_EQ(PDEV_FillDevInfo(record, sizeof again, &again), 1);
  EXPECT_NE(record->palette, nullptr);
  EXPECT_EQ(again.hpalDefault, record->palette);
  // One palette made and one deleted leaves the number of live objects unchanged.
  EXPECT_EQ(pt::LiveEngineObjectCount(), objects);
  // Deleting the old handle must fail because it is already gone. This also needs the new palette
  // to have a different handle.
  EXPECT_FALSE(EngDeletePalette(first));
  DisableDirect(e);
  // Disabling removes exactly one engine object, the current palette.
  EXPECT_EQ(pt::LiveEngineObjectCount(), objects - 1);
}

TEST_F(EnableTest, EnableAndDisableLeaveTheCountsAsTheyWere) {
  LoadDriver();
  std::vector<BYTE> block = Block(Page());
  // The first round makes the buffers that last beyond a disable, so the snapshot is taken only
  // afterwards.
  Enabled warm = EnableDirect(block);
  ASSERT_NE(warm.pdev, nullptr);
  DisableDirect(warm);
  const Counters before = Take();
  Enabled e = EnableDirect(block);
  ASSERT_NE(e.pdev, nullptr);
  // An enabled device holds one reference on the data manager, which the disable has to give back.
  EXPECT_EQ(pt::ModuleUseCount(u"kestdm.dll"), before.dataManager + 1);
  DisableDirect(e);
  EXPECT_EQ(Take(), before);
}

// LoadDriver is not called here: creating the device context has to load the driver by itself, and
// the use count shows it.
TEST_F(EnableTest, PrinterDeviceContextLoadsAndEnablesTheDriver) {
  std::vector<BYTE> block = Block(Page());
  HDC dc = CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(block.data()));
  ASSERT_NE(dc, nullptr) << GetLastError();
  EXPECT_EQ(pt::ModuleUseCount(u"kestgr.dll"), 1u);
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), EnablePixels600(2016));
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), EnablePixels600(2886));
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), EnablePixels600(42));
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), EnablePixels600(2100));
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_TRUE(DeleteDC(dc));
  // Deleting the last context also unloads the driver.
  EXPECT_EQ(pt::ModuleUseCount(u"kestgr.dll"), 0u);

  // A device mode that is not the converted block is refused.
  std::vector<BYTE> plain(block.begin(), block.begin() + 1568);
  LE_WriteWord(plain.data() + offsetof(DEVMODEW, dmDriverExtra), 1348);
  EXPECT_EQ(CreateDCW(nullptr, W(kPrinterName), nullptr, reinterpret_cast<const DEVMODEW*>(plain.data())), nullptr);
  // The refused creation must undo its own load of the driver, so the count is back at 0 although
  // no context exists to delete.
  EXPECT_EQ(pt::ModuleUseCount(u"kestgr.dll"), 0u);
}

}  // namespace
}  // namespace kestgr_test
