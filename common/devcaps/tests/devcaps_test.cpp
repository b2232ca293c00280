// The dispatcher: each index with and without its sources, the fixed
// answers, the device-mode fields, the model's properties and resolutions.
#include <gtest/gtest.h>

#include "devcaps_world.h"
#include "item_table.h"
#include "setting_names.h"
#include "utilities.h"

namespace {

using devcaps_test::kAllSources;
using devcaps_test::W;
using devcaps_test::WText;
namespace pt = devcaps_test::pt;

class DevCaps : public devcaps_test::CapsWorld {};

constexpr WORD kCtx = DCAP_SOURCE_CONTEXT;

struct FallbackCase {
  WORD wIndex;
  WORD wSources;
  INT nExpected;
  const char* pszWhy;
};

TEST_F(DevCaps, AnswersWithoutTheirSourcesFallBackToFixedValues) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  // With all three settings at 1, duplex and stapling are allowed. A -1 in the table then comes
  // from a missing source and not from a setting that says no.
  Set(4103, 1);
  Set(4101, 1);
  Set(5134, 1);
  // Two kinds of answer without a source are told apart here: a fixed value, such as 999 copies or
  // a device mode size of 220, and -1 where no fixed value is given. A row with kCtx alone has the
  // database but neither the device mode nor the printer settings.
  const FallbackCase cases[] = {
      {DC_FIELDS, 0, 0x1FF13, "no database"},
      {DC_COPIES, 0, 999, "no database"},
      {DC_COPIES, kCtx, 250, "property 4"},
      {DC_VERSION, kCtx, 1280, "no device mode"},
      {DC_VERSION, kAllSources, 0x0401, "dmSpecVersion"},
      {DC_DRIVER, kCtx, 8582, "no device mode"},
      {DC_SIZE, kCtx, 220, "no device mode"},
      {DC_EXTRA, kCtx, 1348, "no device mode"},
      {DC_TRUETYPE, 0, 6, "download and substitute"},
      {DC_ORIENTATION, 0, 90, "fixed"},
      {DC_PRINTRATEUNIT, 0, 1, "pages per minute"},
      {DC_DUPLEX, kCtx | DCAP_SOURCE_DEVMODE, -1, "no printer settings"},
      {DC_DUPLEX, kAllSources, 1, "setting 4103"},
      {DC_STAPLE, kCtx, -1, "no printer settings"},
      {DC_STAPLE, kCtx | DCAP_SOURCE_PRINTER, 1, "4101 and 5134"},
      {DC_COLORDEVICE, 0, -1, "no database"},
      {DC_PRINTRATE, 0, -1, "no database"},
      {DC_PRINTRATE, kCtx, 35, "property 16"},
      {DC_PRINTRATEPPM, kCtx, 35, "property 16"},
      {DC_ENUMRESOLUTIONS, 0, -1, "no database"},
      {DC_MEDIAREADY, 0, -1, "no database"},
      {DC_PAPERS, kCtx | DCAP_SOURCE_DEVMODE, -1, "no printer settings"},
      {DC_PAPERNAMES, kCtx | DCAP_SOURCE_PRINTER, -1, "no device mode"},
      {DC_BINS, kCtx | DCAP_SOURCE_PRINTER, -1, "no device mode"},
      {DC_MINEXTENT, kCtx, -1, "no device mode"},
      {DC_MAXEXTENT, DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER, -1, "no database"},
      {0, kAllSources, -1, "unknown index"},
      {19, kAllSources, -1, "unknown index"},
      {99, kAllSources, -1, "unknown index"},
  };
  for (const FallbackCase& c : cases)
    EXPECT_EQ(Ask(c.wIndex, nullptr, c.wSources), c.nExpected) << "index " << c.wIndex << ": " << c.pszWhy;

  // DC_FIELDS: the working dmFields, else the supported mask, else fixed.
  DWORD supported = 0;
  ASSERT_EQ(ITEM_BuildFieldsMask(context, &supported, ITEM_FIELDS_SUPPORTED), 1);
  EXPECT_EQ(Ask(DC_FIELDS, nullptr, kCtx), static_cast<INT>(supported));
  Set(SETID_FIELDS, 0x00012345);
  // One of the three combinations includes the database and two do not: the device mode's own
  // fields win over the supported mask and need no model.
  for (WORD sources :
       {WORD(DCAP_SOURCE_DEVMODE), kAllSources, WORD(DCAP_SOURCE_DEVMODE | DCAP_SOURCE_PRINTER)})
    EXPECT_EQ(Ask(DC_FIELDS, nullptr, sources), 0x00012345) << sources;

  // Printer settings that do not allow it answer 0.
  Set(4103, 0);
  // 0 means that the settings were read and do not allow it, unlike the -1 for settings that are
  // missing.
  EXPECT_EQ(Ask(DC_DUPLEX), 0);
  // Setting 4101 is still 1, so 5134 alone turns the answer to 0: a value other than zero is not
  // enough for it.
  Set(5134, 2);
  EXPECT_EQ(Ask(DC_STAPLE), 0);
}

TEST_F(DevCaps, SourcesNamedButNotHandedOverCountAsMissing) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  // The flags name all sources, but one pointer is null in each call. The answers must equal those
  // of the table above for a source that was not named.
  EXPECT_EQ(DCAP_Dispatch(hPrinter, DC_SIZE, nullptr, kAllSources, nullptr, printer.data(), context), 220);
  EXPECT_EQ(
      DCAP_Dispatch(hPrinter, DC_COPIES, nullptr, kAllSources, settings.data(), printer.data(), nullptr),
      999);
  EXPECT_EQ(DCAP_Dispatch(hPrinter, DC_DUPLEX, nullptr, kAllSources, settings.data(), nullptr, context), -1);
}

TEST_F(DevCaps, AnOwnShortDeviceModeAnswersItsOwnSizes) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  // Both numbers differ from the fixed answers 220 and 1348, so they can only have been read from
  // the device mode. They are copied as bytes because the buffer is a plain byte array.
  const WORD shortSize = 212, extra = 1300;
  std::memcpy(settings.data() + devcaps_test::kDmSizeOffset, &shortSize, sizeof(shortSize));
  std::memcpy(settings.data() + devcaps_test::kDriverExtraOffset, &extra, sizeof(extra));
  EXPECT_EQ(Ask(DC_SIZE), 212);
  EXPECT_EQ(Ask(DC_EXTRA), 1300);
  EXPECT_EQ(DCAP_GetItemWord(settings.data(), SETID_DM_SIZE), 212);
}

TEST_F(DevCaps, FileDependenciesEndTheOutputAtOnce) {
  Model();
  // The letters after the first show how much is written: one terminator, with the 'y' behind it
  // untouched.
  WCHAR out[4] = {TEXT('x'), TEXT('y'), TEXT('z'), 0};
  EXPECT_EQ(Ask(DC_FILEDEPENDENCIES, out, 0), 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], TEXT('y'));
  EXPECT_EQ(Ask(DC_FILEDEPENDENCIES, nullptr, 0), 0);
}

TEST_F(DevCaps, CollateNeedsWindowsXp) {
  Model();
  const std::pair<pt::WindowsVersion, INT> cases[] = {
      {pt::WindowsVersion::Win2000, -1}, {pt::WindowsVersion::XP, 1}, {pt::WindowsVersion::Win10, 1}};
  for (const auto& [version, expected] : cases) {
    pt::SetWindowsVersion(version);
    // The reset must follow each change of version, or an answer cached under the previous one
    // could be used again.
    UTIL_ResetProcessCaches();
    EXPECT_EQ(Ask(DC_COLLATE, nullptr, 0), expected) << static_cast<int>(version);
  }
  // Later tests in the same process get Windows XP back. The checks above are EXPECT_EQ, so a
  // failing one does not skip this.
  pt::SetWindowsVersion(pt::WindowsVersion::XP);
  UTIL_ResetProcessCaches();
}

TEST_F(DevCaps, ColourDeviceFollowsTheModelsColourKind) {
  // Colour answers 1 and monochrome 0, while a model of kind 3 answers -1, the same as a failure.
  const std::pair<const char16_t*, INT> cases[] = {
      {u"F:\\colour\\ZQM5530P.DDD", 1},
      {u"F:\\kind18\\ZQM5530P.DDD", 1},
      {u"F:\\mono\\ZQM5530P.DDD", 0},
      {u"F:\\kind3\\ZQM5530P.DDD", -1},
  };
  for (const auto& [path, expected] : cases) {
    Model(path);
    EXPECT_EQ(Ask(DC_COLORDEVICE, nullptr, kCtx), expected) << driver_env::Linux(W(path));
  }
}

TEST_F(DevCaps, ResolutionsArePairsOfTheOptionValuesHalves) {
  Model();
  std::unique_ptr<devcaps_test::ExactOutput> out;
  ASSERT_EQ(AskBoth(DC_ENUMRESOLUTIONS, 2 * sizeof(LONG), &out), 2);
  const LONG* pairs = out->As<LONG>();
  // One element is two LONGs, so two choices fill four. The second choice's value is 0x025804B0:
  // its low half 0x04B0 is 1200 and its high half 0x0258 is 600.
  EXPECT_EQ(pairs[0], 600);
  EXPECT_EQ(pairs[1], 600);
  EXPECT_EQ(pairs[2], 1200) << "low 16 bits first";
  EXPECT_EQ(pairs[3], 600);
  // The default database's resolution pairs: 600 x 600 and 1200 x 1200.
  Model(u"L:\\ZQM5530P.DDD");
  EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, nullptr, kCtx), 2);
  // The caller provides two numbers for each choice, so four suit the two choices counted just
  // before.
  DWORD own[4] = {};
  ASSERT_EQ(DCAP_ReadResolutions(context, own), 2);
  EXPECT_EQ((std::vector<DWORD>(own, own + 4)), (std::vector<DWORD>{600, 600, 1200, 1200}));
}

TEST_F(DevCaps, MediaReadyNamesThePaperChoicesInOrder) {
  Model();
  std::unique_ptr<devcaps_test::ExactOutput> out;
  // All ten choices are named, with the user size at index 8. The slot at index 9 has its plain
  // choice name, without the "(100 x 150 mm)" that DC_PAPERNAMES adds.
  ASSERT_EQ(AskBoth(DC_MEDIAREADY, DCAP_PAPER_NAME_CHARS * sizeof(WCHAR), &out), 10);
  EXPECT_EQ(NameAt(*out, 0, DCAP_PAPER_NAME_CHARS), W(u"Letter"));
  EXPECT_EQ(NameAt(*out, 8, DCAP_PAPER_NAME_CHARS), W(u"Custom paper"));
  EXPECT_EQ(NameAt(*out, 9, DCAP_PAPER_NAME_CHARS), W(u"Custom Paper1"));
}

}  // namespace
