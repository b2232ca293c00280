// The merge: the ten public pairs by both field masks and their checks, the
// colour field recomputed, the scale bit of an own input, enforced overrides,
// the resolution merge, and the device-mode policies with their trace dumps.
#include <gtest/gtest.h>

#include "devmode_world.h"
#include "trace_log.h"

namespace {

using devmode_test::WText;
namespace pt = platform::testing;

using devmode_test::DevmodeWorld;
using devmode_test::kExtraDatabase;
using devmode_test::kPairBits;

// Each case calls Defaults() again, because a merge writes its result into settings and would
// otherwise colour the next case.
class DevmodeMerge : public DevmodeWorld {};

struct PairValue {
  WORD id;
  DWORD bit;
  DWORD value;  // valid in mode 2, unlike the default
};
// The last three bits lie above the low 16, so the field masks have to be handled as full 32-bit
// values.
constexpr PairValue kPairValues[] = {
    {SETID_ORIENTATION, 0x1, 2},    {SETID_SCALE, 0x10, 50},        {SETID_COPIES, 0x100, 5},
    {SETID_DEFAULT_SOURCE, 0x200, 3}, {SETID_DUPLEX, 0x1000, 2},    {SETID_TT_OPTION, 0x4000, 2},
    {SETID_COLLATE, 0x8000, 1},     {SETID_ICM_INTENT, 0x1000000, 2}, {SETID_MEDIA_TYPE, 0x2000000, 258},
    {SETID_DITHER_TYPE, 0x4000000, 77},
};

TEST_F(DevmodeMerge, EachPairIsTakenOnlyWithItsBitInTheInputMask) {
  for (const PairValue& pair : kPairValues) {
    SCOPED_TRACE(pair.id);
    Defaults(kExtraDatabase);
    // An own input would bring its private part along; a foreign one leaves the public pair as the
    // only way for a value to move.
    MakeForeign();
    SetOf(settings, 1324, 1);  // the scale bit stays
    SetOf(input, pair.id, pair.value);
    // Every pair but this one flagged: nothing moves.
    SetOf(input, SETID_FIELDS, kPairBits & ~pair.bit);
    const DWORD before = GetOf(settings, pair.id);
    // If the default equalled the test value, a pair that was wrongly taken could not be told from
    // one left alone.
    ASSERT_NE(before, pair.value);
    ASSERT_EQ(Merge(), 1);
    EXPECT_EQ(GetOf(settings, pair.id), before);
    // Flagged alone: taken, and its bit joins the output's mask.
    SetOf(settings, SETID_FIELDS, 0);
    SetOf(input, SETID_FIELDS, pair.bit);
    ASSERT_EQ(Merge(), 1);
    EXPECT_EQ(GetOf(settings, pair.id), pair.value);
    // The output's mask was cleared before this merge, so the bit can only have been set by it.
    EXPECT_NE(GetOf(settings, SETID_FIELDS) & pair.bit, 0u);
  }
}

// The value itself is no obstacle, since media types are merged unchecked where the field is
// supported. Here the flagged 258 is dropped and the default 1 stays.
TEST_F(DevmodeMerge, AFieldTheDriverDoesNotSupportIsNotTaken) {
  // The default model's flag byte is 0: media type is no supported field.
  Defaults();
  MakeForeign();
  SetOf(input, SETID_MEDIA_TYPE, 258);
  SetOf(input, SETID_FIELDS, DM_MEDIATYPE);
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(GetOf(settings, SETID_MEDIA_TYPE), 1u);
}

// A refused value does not fail the merge, which still answers 1; the only sign is that the output
// keeps its old value.
TEST_F(DevmodeMerge, ValuesThatFailTheirCheckAreSkippedSilently) {
  struct Case {
    const char* what;
    WORD mode;
    WORD id;
    DWORD value;
    bool taken;
  };
  // Mode 2 holds copies and source against the model, so 1000 copies and source 9 are refused.
  // Mode 16 lets both through but still refuses orientation 3 and duplex 4.
  const Case cases[] = {
      {"orientation 3 in mode 2", 2, SETID_ORIENTATION, 3, false},
      {"orientation 3 in mode 16", 16, SETID_ORIENTATION, 3, false},
      {"copies beyond the model's maximum in mode 2", 2, SETID_COPIES, 1000, false},
      {"copies beyond the model's maximum in mode 16", 16, SETID_COPIES, 1000, true},
      {"a source the database lacks in mode 2", 2, SETID_DEFAULT_SOURCE, 9, false},
      {"a positive source in mode 16", 16, SETID_DEFAULT_SOURCE, 9, true},
      {"duplex 4 in mode 16", 16, SETID_DUPLEX, 4, false},
      {"collate 2", 2, SETID_COLLATE, 2, false},
      {"ICM intent 5", 2, SETID_ICM_INTENT, 5, false},
      {"a media type the database lacks, unchecked", 2, SETID_MEDIA_TYPE, 999, true},
      {"any dither type, unchecked", 16, SETID_DITHER_TYPE, 0xFFFF, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults(kExtraDatabase);
    MakeForeign();
    const DWORD before = GetOf(settings, c.id);
    SetOf(input, c.id, c.value);
    // With the whole set of pairs flagged, a value that is not taken was stopped by its check and
    // not by the input mask.
    SetOf(input, SETID_FIELDS, kPairBits);
    ASSERT_EQ(Merge(c.mode), 1);
    EXPECT_EQ(GetOf(settings, c.id), c.taken ? c.value : before);
  }
}

// In both halves the input asks for the opposite of what the output's own settings 270 and 345
// say, so a plain copy of the field would be caught.
TEST_F(DevmodeMerge, ColourIsRecomputedNeverCopied) {
  Defaults();
  MakeForeign();
  SetOf(input, SETID_COLOR, DMCOLOR_MONOCHROME);
  SetOf(input, SETID_FIELDS, DM_COLOR);
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(ShortOf(settings, SETID_COLOR), DMCOLOR_COLOR) << "270 and 345 say colour";
  EXPECT_NE(GetOf(settings, SETID_FIELDS) & DM_COLOR, 0u);
  // Monochrome when 270 and 345 are both 1 in the output.
  SetOf(settings, SETID_COLOR_MODE, 1);
  SetOf(settings, SETID_MONOCHROME_CHOICE, 1);
  SetOf(input, SETID_COLOR, DMCOLOR_COLOR);
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(ShortOf(settings, SETID_COLOR), DMCOLOR_MONOCHROME);
}

// The input stays an own one, so its setting 1324 arrives with the private part and decides about
// the scale: with 0 the flagged 50 is ignored, with 1 it is taken.
TEST_F(DevmodeMerge, AnOwnInputWithoutScaleLinkKeepsTheOutputsScale) {
  for (DWORD link : {0u, 1u}) {
    SCOPED_TRACE(link);
    Defaults();
    SetOf(input, 1324, link);
    SetOf(input, SETID_SCALE, 50);
    SetOf(input, SETID_FIELDS, DM_SCALE);
    const DWORD before = GetOf(settings, SETID_SCALE);
    ASSERT_EQ(Merge(), 1);
    EXPECT_EQ(GetOf(settings, SETID_SCALE), link == 1 ? 50u : before);
    // The scale bit follows 1324, which came with the private part.
    EXPECT_EQ((GetOf(settings, SETID_FIELDS) & DM_SCALE) != 0, link == 1);
  }
}

TEST_F(DevmodeMerge, EnforcedOverridesHoldWhateverTheMergeAnswers) {
  Defaults(u"L:\\ZQM5530P.DDD", "[default]\r\nColorMode.enforced=gray\r\n");
  // The input asks for 2, yet 1 comes out, so enforcement has to follow the taking of the input's
  // values.
  SetOf(input, SETID_COLOR_MODE, 2);
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(GetOf(settings, SETID_COLOR_MODE), 1u);
  // A merge that fails (the resolution merge refuses mode 7) still enforces.
  SetOf(settings, SETID_COLOR_MODE, 2);
  // This flag brings the resolution merge into play, and that accepts modes 2 and 16 but not 7.
  // The output was put back to 2 first, so the 1 below must come from the failing call.
  SetOf(input, SETID_FIELDS, DM_PRINTQUALITY);
  ASSERT_EQ(Merge(7), 0);
  EXPECT_EQ(GetOf(settings, SETID_COLOR_MODE), 1u);
}

// Calls the resolution step directly, without the rest of the merge. Mode 2 looks up the combined
// value in the database; mode 16 goes by the quality alone.
TEST_F(DevmodeMerge, ResolutionByMode) {
  struct Case {
    const char* what;
    WORD mode;
    DWORD combined;  // setting 14: quality in the high word
    SHORT quality;   // dmPrintQuality of the input
    INT answer;
    DWORD quality20, resolution21;  // of the output after
    bool fieldsAdded;
  };
  // 0x04B004B0 is 1200 in both words and 0x012C012C is 300 in both. 0x04B00258 pairs 1200 with
  // 600, yet mode 16 writes 1200 to both fields.
  const Case cases[] = {
      {"mode 2: a value the database knows", 2, 0x04B004B0, 1200, 1, 1200, 1200, true},
      {"mode 2: a value it does not know", 2, 0x012C012C, 300, 1, 600, 600, false},
      {"mode 16: 1200 sets both", 16, 0x04B00258, 1200, 1, 1200, 1200, true},
      {"mode 16: a quality constant changes nothing", 16, 0, -4, 1, 600, 600, false},
      {"another mode fails", 4, 0x04B004B0, 1200, 0, 600, 600, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Defaults(kExtraDatabase);
    SetOf(settings, SETID_FIELDS, 0);
    // Zero leaves the input's default combined value in place.
    if (c.combined != 0) SetOf(input, SETID_RESOLUTION, c.combined);
    // The cast keeps a negative quality to 16 bits: -4 is stored as 0xFFFC instead of being
    // sign-extended to 32 bits.
    SetOf(input, SETID_PRINT_QUALITY, static_cast<WORD>(c.quality));
    EXPECT_EQ(DEVM_MergeResolution(context, settings.data(), input.data(), printer.data(), c.mode), c.answer);
    EXPECT_EQ(GetOf(settings, SETID_PRINT_QUALITY), c.quality20);
    EXPECT_EQ(GetOf(settings, SETID_Y_RESOLUTION), c.resolution21);
    // 0x2400 is DM_PRINTQUALITY (0x400) with DM_YRESOLUTION (0x2000); the two bits are added
    // together or not at all.
    EXPECT_EQ(GetOf(settings, SETID_FIELDS), c.fieldsAdded ? 0x2400u : 0u);
  }
}

// With DME,1 and printer setting 5201 the traced merge translates the input
// first, rewrites its mask with its dmCollate and runs the colour, media and
// resolution policies; the application's block is not written.
TEST_F(DevmodeMerge, PoliciesRunWithTheSectionAndTheSwitch) {
  const std::string config =
      "[DME,1]\r\nbin.WindowsValue=1\r\nmedia.merge=1\r\ncolor.mode=2\r\nresolution.mode=1\r\n";
  // The section is the same in both rounds, so the differences come from the printer setting
  // alone: without it the policies stay off.
  for (DWORD listSwitch : {0u, 1u}) {
    SCOPED_TRACE(listSwitch);
    Defaults(kExtraDatabase, config);
    SetOf(printer, SETID_PAPER_LIST_SWITCH, listSwitch);
    MakeForeign();
    SetOf(input, SETID_DEFAULT_SOURCE, 14);  // DMBIN_CASSETTE: tray 1 under the Windows values
    SetOf(input, SETID_MEDIA_TYPE, 2);       // DMMEDIA_TRANSPARENCY
    SetOf(input, SETID_COLOR, DMCOLOR_COLOR);
    SetOf(input, SETID_PRINT_QUALITY, 1200);
    SetOf(input, SETID_COLLATE, 1);
    // Collate and colour carry values but are not flagged, so any effect they have below comes
    // from the policies.
    SetOf(input, SETID_FIELDS, DM_DEFAULTSOURCE | DM_MEDIATYPE | DM_PRINTQUALITY);
    const std::vector<BYTE> application = input;
    ASSERT_EQ(DEVM_MergeDevModeTraced(context, settings.data(), input.data(), printer.data(), hPrinter, 2), 1);
    EXPECT_EQ(input, application) << "the input is translated in a copy";
    if (listSwitch == 0) {
      EXPECT_EQ(GetOf(settings, SETID_DEFAULT_SOURCE), 7u) << "14 is no source of the model";
      EXPECT_EQ(GetOf(settings, SETID_COLOR_MODE), 2u) << "no colour policy: the default stays";
      // The input's 1200 joins the default 600 of the other direction, a pair the database does
      // not have, so the old 600 remains.
      EXPECT_EQ(GetOf(settings, SETID_PRINT_QUALITY), 600u) << "mode 2: 1200 x 600 is unknown";
      continue;
    }
    EXPECT_EQ(GetOf(settings, SETID_DEFAULT_SOURCE), 1u) << "translated to tray 1";
    EXPECT_EQ(GetOf(settings, SETID_COLLATE), 1u) << "collate added by its rule";
    // The media policy spreads the merged media type to settings 388 and 453, which have to stay
    // equal to it.
    EXPECT_EQ(GetOf(settings, 388), GetOf(settings, SETID_MEDIA_TYPE));
    EXPECT_EQ(GetOf(settings, 453), GetOf(settings, SETID_MEDIA_TYPE));
    EXPECT_EQ(GetOf(settings, SETID_COLOR_MODE), 0u) << "colour input, colour mode 2";
    // The call passes mode 2, but the resolution policy merges as mode 16 does, where 1200 sets
    // both directions without a database lookup.
    EXPECT_EQ(GetOf(settings, SETID_PRINT_QUALITY), 1200u) << "resolution merged in mode 16";
    EXPECT_EQ(GetOf(settings, SETID_Y_RESOLUTION), 1200u);
  }
}

TEST_F(DevmodeMerge, TracedMergeDumpsInputAndOutput) {
  // The log setting has to be in the configuration before TRACE_LoadSettings reads it.
  WriteDriverConfig("Log=0xD\r\n");
  Defaults();
  TRACE_LoadSettings();
  MakeForeign();
  ASSERT_EQ(DEVM_MergeDevModeTraced(context, settings.data(), input.data(), printer.data(), hPrinter, 2), 1);
  // Closed before the file is read, so that the dumps are complete on disk.
  TRACE_CloseLog();
  const std::string log = driver_env::ReadText(TEXT("C:\\DEBUG_LOG\\WIN2000\\DDI_PRNUI_TRACE_LOG.txt"));
  std::size_t at = 0;
  for (const char* title : {"Input DEVMODE(Public)", "Input DEVMODE(dmFields)", "Input DEVMODE(Private)",
                            "Output DEVMODE(Public)", "Output DEVMODE(dmFields)", "Output DEVMODE(Private)"}) {
    // Each search starts where the last title was found, so the test also fixes the order: input
    // before output, and public, fields, private within each.
    at = log.find(title, at);
    ASSERT_NE(at, std::string::npos) << title;
  }
}

}  // namespace
