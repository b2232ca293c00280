// One DeviceFontEntry from a block: the IFIMETRICS field by field against the
// rules it follows, the widths by code, the kerning pairs, and the blocks the
// builder refuses without leaving anything on the heap.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <cstring>
#include <string>

#include "fonts/device_fonts.h"
#include "font_fixture.h"
#include "le_bytes.h"

namespace {

using font_test::Bytes;
namespace pt = platform::testing;

// Builds font entries from synthetic blocks and reads the result back as raw memory. A Spec is
// changed, written out as bytes and handed to FONT_BuildDeviceFontEntry, which allocates the entry
// on the fixture's private heap. Strings and simulation records are reached by byte offsets from
// the start of the IFIMETRICS, hence the pointer arithmetic in the helpers. One test goes through
// a full record, one varies single inputs, one covers kerning, and the last damages blocks and
// counts what is left on the heap.
std::u16string WideAt(const IFIMETRICS* ifi, PTRDIFF offset) {
  const auto* p = reinterpret_cast<const char16_t*>(reinterpret_cast<const BYTE*>(ifi) + offset);
  return std::u16string(p);
}

// The offset counts from the FONTSIM, not from the IFIMETRICS, so both are added. Copying the
// bytes avoids relying on the alignment of the record.
FONTDIFF DiffAt(const IFIMETRICS* ifi, DWORD offset) {
  FONTDIFF d{};
  std::memcpy(&d, reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim + offset, sizeof d);
  return d;
}

// Tests do not free entries one by one: they belong to the heap and go with it in TearDown, so no
// entry pointer may outlive the test.
class EntryTest : public ::testing::Test {
 protected:
  // A maximum size of 0 lets the heap grow beyond its first 8,192 bytes.
  void SetUp() override { heap = HeapCreate(0, 8192, 0); }
  void TearDown() override { HeapDestroy(heap); }
  DeviceFontEntry* Build(const font_block::Spec& s) {
    // The block is gone when Build returns, so whatever the tests read from the entry afterwards
    // has to be the entry's own copy.
    const std::vector<BYTE> block = Bytes(font_block::Write(s));
    return FONT_BuildDeviceFontEntry(heap, block.data(), static_cast<DWORD>(block.size()));
  }
  HANDLE heap = nullptr;
};

TEST_F(EntryTest, IfiMetricsOfAVariablePitchFont) {
  font_block::Spec s = font_test::BasicSpec();
  s.underscored = 1;
  s.weight = 700;
  s.pitchFamily = 0x22;  // family 2, variable pitch
  s.aspectX = 600;
  s.aspectY = 300;
  DeviceFontEntry* entry = Build(s);
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->version, FONT_ENTRY_VERSION);
  EXPECT_EQ(entry->fontId, 0x1A2Bu);
  const IFIMETRICS* ifi = FONT_EntryIfi(entry);

  // Strings from byte 192, each padded to 4 bytes; FONTSIM right after them.
  EXPECT_EQ(ifi->dpwszFaceName, 192);
  EXPECT_EQ(WideAt(ifi, ifi->dpwszFaceName), u"F1 Roman");
  EXPECT_EQ(ifi->dpwszFamilyName, 192 + 20);  // 9 characters, 18 bytes, padded to 20
  EXPECT_EQ(WideAt(ifi, ifi->dpwszFamilyName), u"F1");
  // Four bytes into "F1" is its terminator, so the style and unique names read as empty without
  // any storage of their own.
  EXPECT_EQ(ifi->dpwszStyleName, ifi->dpwszFamilyName + 4);
  EXPECT_EQ(ifi->dpwszUniqueName, ifi->dpwszStyleName);
  EXPECT_EQ(WideAt(ifi, ifi->dpwszStyleName), u"");
  // The face name takes 20 bytes; "F1" with its terminator takes 6, padded to 8. That puts the
  // FONTSIM at 220.
  EXPECT_EQ(ifi->dpFontSim, 192 + 20 + 8);
  // 72 bytes are the 12 of the FONTSIM and three FONTDIFF records of 20 each.
  EXPECT_EQ(ifi->cjThis, static_cast<ULONG>(ifi->dpFontSim) + 72);

  EXPECT_EQ(ifi->flInfo, 0x82010u);
  // The high half of the pitch byte, the family, is carried over, and the low half becomes the
  // Windows pitch constant.
  EXPECT_EQ(ifi->jWinPitchAndFamily, 0x20 | VARIABLE_PITCH);
  EXPECT_EQ(ifi->usWinWeight, 700);
  EXPECT_EQ(ifi->fsSelection, FM_SEL_UNDERSCORE);
  EXPECT_EQ(ifi->fsType, 2);
  EXPECT_EQ(ifi->fwdUnitsPerEm, 1000);
  EXPECT_EQ(ifi->fwdLowestPPEm, 3);
  EXPECT_EQ(ifi->fwdWinAscender, 750);
  EXPECT_EQ(ifi->fwdMacAscender, 750);
  EXPECT_EQ(ifi->fwdTypoAscender, 750);
  // The Windows descender is a positive distance, while the Mac and typographic ones are signed
  // and lie below the baseline.
  EXPECT_EQ(ifi->fwdWinDescender, 450);
  EXPECT_EQ(ifi->fwdMacDescender, -450);
  EXPECT_EQ(ifi->fwdTypoDescender, -450);
  EXPECT_EQ(ifi->fwdMacLineGap, 60);
  EXPECT_EQ(ifi->fwdTypoLineGap, 60);
  // Average of 532..626 is 579; the maximum 600 stays.
  EXPECT_EQ(ifi->fwdAveCharWidth, 579);
  // The stated maximum is kept even though the table's widest entry is 626; it is raised only when
  // the average exceeds it, as a later case shows.
  EXPECT_EQ(ifi->fwdMaxCharInc, 600);
  EXPECT_EQ(ifi->fwdCapHeight, 700);
  EXPECT_EQ(ifi->fwdXHeight, 480);
  EXPECT_EQ(ifi->fwdSubscriptXSize, 0);
  EXPECT_EQ(ifi->fwdSubscriptYSize, 620);
  EXPECT_EQ(ifi->fwdSubscriptYOffset, 90);
  EXPECT_EQ(ifi->fwdSuperscriptYSize, 610);
  EXPECT_EQ(ifi->fwdSuperscriptYOffset, 340);
  EXPECT_EQ(ifi->fwdUnderscoreSize, 51);
  EXPECT_EQ(ifi->fwdUnderscorePosition, -25);
  EXPECT_EQ(ifi->fwdStrikeoutSize, 44);
  EXPECT_EQ(ifi->fwdStrikeoutPosition, 300);
  // The byte range is that of the width table, 32 to 126, whereas the wide range below comes from
  // the whole code page.
  EXPECT_EQ(ifi->chFirstChar, 32);
  EXPECT_EQ(ifi->chLastChar, 126);
  EXPECT_EQ(ifi->chDefaultChar, 65);
  EXPECT_EQ(ifi->wcDefaultChar, u'A');
  EXPECT_EQ(ifi->wcBreakChar, u' ');
  EXPECT_EQ(ifi->wcFirstChar, 0);
  EXPECT_EQ(ifi->wcLastChar, 0x2122);  // the trade mark sign is 1252's highest character
  EXPECT_EQ(ifi->ptlAspect.x, 600);
  EXPECT_EQ(ifi->ptlAspect.y, 300);
  // An upright caret is 0 across and 1 up; the italic cases lean it.
  EXPECT_EQ(ifi->ptlCaret.x, 0);
  EXPECT_EQ(ifi->ptlCaret.y, 1);
  // The box is put together from values checked above: the ascender, the maximum width and the
  // negated descender.
  EXPECT_EQ(ifi->rclFontBox.top, 750);
  EXPECT_EQ(ifi->rclFontBox.right, 600);
  EXPECT_EQ(ifi->rclFontBox.bottom, -450);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(ifi->achVendId), 4), "Unkn");
  // Weight 700 gives 8 here, and the default weight of 400 gives 5 in the cases below.
  EXPECT_EQ(ifi->panose.bWeight, 8);
  EXPECT_EQ(ifi->panose.bSerifStyle, 11);
  // Variable pitch leaves this at 0; the fixed pitch cases give 9 unless the family decides
  // otherwise.
  EXPECT_EQ(ifi->panose.bProportion, 0);

  // FONTSIM at 12, 32, 52 from its start.
  FONTSIM sim{};
  std::memcpy(&sim, reinterpret_cast<const BYTE*>(ifi) + ifi->dpFontSim, sizeof sim);
  EXPECT_EQ(sim.dpBold, 12);
  EXPECT_EQ(sim.dpItalic, 32);
  EXPECT_EQ(sim.dpBoldItalic, 52);
  const FONTDIFF bold = DiffAt(ifi, 12);
  EXPECT_EQ(bold.bWeight, 9);
  // Simulated bold goes to 1000 whatever is added to the base weight of 700, and bWeight moves up
  // from 8 to 9.
  EXPECT_EQ(bold.usWinWeight, 1000);
  EXPECT_EQ(bold.fsSelection, FM_SEL_UNDERSCORE | FM_SEL_BOLD);
  // Simulated bold widens each character by one unit: 579 becomes 580 and 600 becomes 601.
  EXPECT_EQ(bold.fwdAveCharWidth, 580);
  EXPECT_EQ(bold.fwdMaxCharInc, 601);
  const FONTDIFF italic = DiffAt(ifi, 32);
  EXPECT_EQ(italic.bWeight, 8);
  EXPECT_EQ(italic.fsSelection, FM_SEL_UNDERSCORE | FM_SEL_ITALIC);
  // Simulated italic leans the caret 1 across for 3 up, unlike the 1 to 2 of a font with an italic
  // angle of its own.
  EXPECT_EQ(italic.ptlCaret.x, 1);
  EXPECT_EQ(italic.ptlCaret.y, 3);
  const FONTDIFF both = DiffAt(ifi, 52);
  EXPECT_EQ(both.fsSelection, FM_SEL_UNDERSCORE | FM_SEL_ITALIC | FM_SEL_BOLD);
  EXPECT_EQ(both.usWinWeight, 1000);
  EXPECT_EQ(both.ptlCaret.y, 3);

  // Widths by code: the table's for 32..126, the default character's elsewhere.
  EXPECT_EQ(entry->charWidths[65], 565);
  EXPECT_EQ(entry->charWidths[10], 565);
  EXPECT_EQ(entry->charWidths[200], 565);
  EXPECT_EQ(entry->hasWidthTable, 1);
}

TEST_F(EntryTest, RulesThatDependOnTheRecord) {
  struct Case {
    const char* what;
    void (*change)(font_block::Spec*);
    void (*check)(const IFIMETRICS*, const DeviceFontEntry*);
  };
  // Each row changes one aspect of the basic record and checks only what follows from it. The
  // lambdas capture nothing, which is what lets them be stored as plain function pointers. The
  // strike-out rows mark a limit: a base of 880 is still halved to 440, while 1000 is above it and
  // gives the fixed 250.
  const Case cases[] = {
      {"fixed pitch", [](font_block::Spec* s) { s->pitchFamily = 0x30; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) {
         // This is the 0x82010 of the variable pitch font with 0x401000 added. The Shift-JIS row
         // adds 0x10400000 instead, so the fixed pitch bits depend on the charset.
         EXPECT_EQ(ifi->flInfo, 0x483010u);
         EXPECT_EQ(ifi->jWinPitchAndFamily, 0x30 | FIXED_PITCH);
         EXPECT_EQ(ifi->panose.bProportion, 3);  // family 3 overrides the fixed 9
       }},
      {"fixed pitch, Shift-JIS",
       [](font_block::Spec* s) {
         s->pitchFamily = 0x10;
         s->charset = 0x80;
         s->directWidths.clear();
         s->maximumWidth = 1000;
       },
       [](const IFIMETRICS* ifi, const DeviceFontEntry* entry) {
         EXPECT_EQ(ifi->flInfo, 0x10482010u);
         EXPECT_EQ(ifi->wcFirstChar, 0);
         EXPECT_EQ(ifi->wcLastChar, 0xFFE5);
         // Byte 0xA5 is the half-width middle dot in Shift-JIS, U+FF65 in Unicode, so the two
         // default characters name the same one.
         EXPECT_EQ(ifi->wcDefaultChar, 0xFF65);
         EXPECT_EQ(ifi->chDefaultChar, 0xA5);
         EXPECT_EQ(ifi->chBreakChar, 0x20);
         EXPECT_EQ(ifi->panose.bProportion, 9);
         // No direct table: half the maximum for every code.
         EXPECT_EQ(entry->charWidths[0], 500);
         EXPECT_EQ(entry->charWidths[255], 500);
         EXPECT_EQ(entry->hasWidthTable, 0);
       }},
      {"no direct table", [](font_block::Spec* s) { s->directWidths.clear(); },
       [](const IFIMETRICS* ifi, const DeviceFontEntry* entry) {
         // With a single-byte charset the full maximum of 600 stands in for the missing table, not
         // the half used for Shift-JIS, and the average follows it.
         EXPECT_EQ(entry->charWidths[65], 600);
         EXPECT_EQ(ifi->fwdAveCharWidth, 600);
       }},
      {"line gap below the descender base", [](font_block::Spec* s) { s->lineGapBase = 100; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) { EXPECT_EQ(ifi->fwdTypoLineGap, 0); }},
      {"strike-out base above 880", [](font_block::Spec* s) { s->metrics[FONT_M_STRIKEOUT_BASE] = 1000; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) { EXPECT_EQ(ifi->fwdStrikeoutPosition, 250); }},
      {"strike-out base of 880", [](font_block::Spec* s) { s->metrics[FONT_M_STRIKEOUT_BASE] = 880; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) { EXPECT_EQ(ifi->fwdStrikeoutPosition, 440); }},
      {"italic angle", [](font_block::Spec* s) { s->metrics[FONT_M_ITALIC_ANGLE] = 120; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) {
         EXPECT_EQ(ifi->lItalicAngle, 120);
         // An angle in the record leans the caret to 1 across and 2 up.
         EXPECT_EQ(ifi->ptlCaret.x, 1);
         EXPECT_EQ(ifi->ptlCaret.y, 2);
       }},
      {"weight 0 reads as 400", [](font_block::Spec* s) { s->weight = 0; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) {
         EXPECT_EQ(ifi->usWinWeight, 400);
         EXPECT_EQ(ifi->panose.bWeight, 5);
       }},
      {"struck out", [](font_block::Spec* s) { s->struckOut = 1; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) { EXPECT_EQ(ifi->fsSelection, FM_SEL_STRIKEOUT); }},
      {"stated average and a smaller maximum",
       [](font_block::Spec* s) {
         s->averageWidth = 650;
         s->maximumWidth = 600;
       },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) {
         // A stated average wins over the 579 worked out from the table. It also lifts the smaller
         // maximum of 600 to 650, so the maximum never falls below the average.
         EXPECT_EQ(ifi->fwdAveCharWidth, 650);
         EXPECT_EQ(ifi->fwdMaxCharInc, 650);
       }},
      {"family 5 and another", [](font_block::Spec* s) { s->pitchFamily = 0x52; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) { EXPECT_EQ(ifi->panose.bFamilyType, 4); }},
      {"family 6", [](font_block::Spec* s) { s->pitchFamily = 0x62; },
       [](const IFIMETRICS* ifi, const DeviceFontEntry*) {
         EXPECT_EQ(ifi->panose.bFamilyType, 1);
         EXPECT_EQ(ifi->panose.bSerifStyle, 1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh record for each row keeps one row's change from reaching the next.
    font_block::Spec s = font_test::BasicSpec();
    c.change(&s);
    DeviceFontEntry* entry = Build(s);
    // The checks read through the entry, so a refused block has to end the test here.
    ASSERT_NE(entry, nullptr);
    c.check(FONT_EntryIfi(entry), entry);
  }
}

TEST_F(EntryTest, KerningPairsConvertThroughTheCharsetsCodePage) {
  font_block::Spec s = font_test::BasicSpec();
  // Pairs are given as byte codes of the font's charset. The second starts with a byte above 0x7F,
  // where copying the code unchanged would give the wrong character.
  s.kerning = {{'A', 'V', -80}, {0x80, 'T', -40}};
  DeviceFontEntry* entry = Build(s);
  ASSERT_NE(entry, nullptr);
  // The count leaves out the closing zero pair, so the array holds three elements and reading
  // pairs[2] below is in range.
  EXPECT_EQ(FONT_EntryIfi(entry)->cKerningPairs, 2u);
  const FD_KERNINGPAIR* pairs = FONT_EntryKerning(entry);
  ASSERT_NE(pairs, nullptr);
  EXPECT_EQ(pairs[0].wcFirst, u'A');
  EXPECT_EQ(pairs[0].wcSecond, u'V');
  EXPECT_EQ(pairs[0].fwdKern, -80);
  EXPECT_EQ(pairs[1].wcFirst, 0x20AC);  // byte 0x80 of code page 1252
  EXPECT_EQ(pairs[2].wcFirst, 0);       // the zero pair ends the array
  EXPECT_EQ(pairs[2].fwdKern, 0);

  s.kerning.clear();
  // A font without pairs gives no array at all, not one with just the closing pair.
  EXPECT_EQ(FONT_EntryKerning(Build(s)), nullptr);
}

TEST_F(EntryTest, MalformedBlocksAreRefusedAndLeaveNothingOnTheHeap) {
  font_block::Layout layout;
  const std::vector<BYTE> good = Bytes(font_block::Write(font_test::BasicSpec(), &layout));
  // The offsets stored in a block count from FONT_BLOCK_BASE, so limit is the first offset outside
  // this one.
  const DWORD limit = static_cast<DWORD>(good.size()) - FONT_BLOCK_BASE;
  struct Case {
    const char* what;
    DWORD at;
    DWORD value;
    bool word;
  };
  // Most rows miss by as little as possible: the metrics block ends one byte too far, and the
  // kerning table has one byte left for its two-byte count. The offset near the top of the DWORD
  // range is there because a 32-bit sum with it can wrap to a small, valid-looking number.
  const Case cases[] = {
      {"names past the end", FONT_AT_NAMES, limit, false},
      {"names far past the end", FONT_AT_NAMES, 0xFFFFFFF0, false},
      {"metrics block past the end", FONT_AT_METRICS, limit - FONT_METRICS_SIZE + 1, false},
      {"kerning table past the end", FONT_AT_KERNING, limit - 1, false},
      {"font identifier past the end", FONT_AT_FONT_ID, limit, false},
  };
  // Counted before any refused build. Destroying the fixture's heap would hide a forgotten block,
  // so the comparison has to be made inside the test.
  const std::size_t before = pt::LiveHeapBlockCount();
  for (const Case& c : cases) {
    // Each row bends its own copy, so only one offset is wrong at a time.
    std::vector<BYTE> bent = good;
    LE_WriteDword(bent.data() + c.at, c.value);
    EXPECT_EQ(FONT_BuildDeviceFontEntry(heap, bent.data(), static_cast<DWORD>(bent.size())), nullptr) << c.what;
  }
  // A family name without its terminator inside the block.
  std::vector<BYTE> unended = good;
  // Keeps five bytes from the start of the names. This must come before the next Write, which
  // fills layout again for another record.
  unended.resize(FONT_BLOCK_BASE + layout.names + 5);
  EXPECT_EQ(FONT_BuildDeviceFontEntry(heap, unended.data(), static_cast<DWORD>(unended.size())), nullptr);
  // A kerning count larger than the table.
  font_block::Spec kerned = font_test::BasicSpec();
  kerned.kerning = {{'A', 'V', -80}};
  // Leaves out the font identifier, so that its bytes cannot make up for the missing second pair.
  kerned.fontId.clear();
  std::vector<BYTE> counted = Bytes(font_block::Write(kerned, &layout));
  // The table holds one pair but now claims two, so the size check has to use the count and not
  // just the table's start.
  LE_WriteWord(counted.data() + FONT_BLOCK_BASE + layout.kerning, 2);
  EXPECT_EQ(FONT_BuildDeviceFontEntry(heap, counted.data(), static_cast<DWORD>(counted.size())), nullptr);
  // One byte below the smallest size accepted, so the header itself must not be read.
  std::vector<BYTE> tiny(FONT_BLOCK_MIN_SIZE - 1, 0);
  EXPECT_EQ(FONT_BuildDeviceFontEntry(heap, tiny.data(), static_cast<DWORD>(tiny.size())), nullptr);
  EXPECT_EQ(pt::LiveHeapBlockCount(), before);
}

}  // namespace
