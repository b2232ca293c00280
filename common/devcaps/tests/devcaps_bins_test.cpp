// Paper sources: the source choices the constraint check lets stand, their
// values and names.
#include <gtest/gtest.h>

#include "devcaps_world.h"
#include "setting_names.h"

namespace {

using devcaps_test::ExactOutput;
using devcaps_test::kAllSources;
using devcaps_test::W;
using devcaps_test::WText;

constexpr std::size_t kBinNameBytes = DCAP_BIN_NAME_CHARS * sizeof(WCHAR);
constexpr WORD kLowerTrayUnit = 4097;
constexpr WORD kPunchUnit = 4363;

class DevCapsBins : public devcaps_test::CapsWorld {
 protected:
  // Both queries must report the same count, since a value and its name are paired by index alone.
  // A failed DC_BINS answers -1, so the loop does not run and the result is empty.
  std::vector<std::pair<WORD, WText>> Bins() {
    std::unique_ptr<ExactOutput> values, names;
    const INT count = AskBoth(DC_BINS, sizeof(WORD), &values);
    EXPECT_EQ(AskBoth(DC_BINNAMES, kBinNameBytes, &names), count);
    std::vector<std::pair<WORD, WText>> bins;
    for (INT i = 0; i < count; ++i)
      bins.emplace_back(values->As<WORD>()[i], NameAt(*names, i, DCAP_BIN_NAME_CHARS));
    return bins;
  }
};

struct BinCase {
  DWORD dwLowerTray;
  DWORD dwPunch;
  std::vector<WORD> values;
  const char* pszWhy;
};

TEST_F(DevCapsBins, SourcesRefusedByTheirCheckAreLeftOut) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  // Value 3 stands for Tray 2 and value 1 for Tray 1. The first row loses only 3 and the last only
  // 1, and the sources that remain keep their choice order.
  const BinCase cases[] = {
      {0, 0, {7, 1, 4}, "Tray 2 needs the lower tray unit (code 1)"},
      {1, 0, {7, 1, 3, 4}, "every source"},
      {1, 1, {7, 3, 4}, "Tray 1, judged as the driver's source 265, is refused (code 6)"},
  };
  for (const BinCase& c : cases) {
    // Both units are written for each case, so no case inherits a setting from the one before it.
    Set(kLowerTrayUnit, c.dwLowerTray);
    Set(kPunchUnit, c.dwPunch);
    std::vector<WORD> values;
    for (const auto& bin : Bins()) values.push_back(bin.first);
    EXPECT_EQ(values, c.values) << c.pszWhy;
  }
}

TEST_F(DevCapsBins, NamesAreCutTo23Characters) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  Set(kLowerTrayUnit, 1);
  const std::vector<std::pair<WORD, WText>> bins = Bins();
  ASSERT_EQ(bins.size(), 4u);
  EXPECT_EQ(bins[0].second, W(u"Automatic"));
  // Index 2 is Tray 2 only because the lower tray unit is set, which gives the order 7, 1, 3, 4.
  // The expected text is exactly 23 characters long.
  EXPECT_EQ(bins[2].second, W(u"Tray 2 (500-sheet lower"));

  WORD count = 0;
  DcapSourceEntry* entries = nullptr;
  ASSERT_EQ(DCAP_ListAvailableBins(hPrinter, context, settings.data(), printer.data(), &count, &entries), 1);
  ASSERT_EQ(count, 4);
  // Index 23 is the last of the field's 24 characters, so a name cut to the full 23 must still end
  // there.
  EXPECT_EQ(entries[2].szName[23], 0);
  GlobalFree(entries);
}

TEST_F(DevCapsBins, ACheckThatCannotRunFailsTheQuery) {
  Model();
  ASSERT_EQ(Prepare(), kAllSources);
  // The built-in rules need the printer.
  EXPECT_EQ(DCAP_Dispatch(nullptr, DC_BINS, nullptr, kAllSources, settings.data(), printer.data(), context),
            -1);
  // The count starts at 9 so that the 0 expected below shows that the failing call wrote it.
  WORD count = 9;
  DcapSourceEntry* entries = nullptr;
  EXPECT_EQ(DCAP_ListAvailableBins(nullptr, context, settings.data(), printer.data(), &count, &entries), 0);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(entries, nullptr);
}

}  // namespace
