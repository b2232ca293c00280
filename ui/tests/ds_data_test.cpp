// The directory-service values: duplex from the duplex unit, stapling by the
// settled precedence, nothing for stapling when the finisher cannot be read.
#include <gtest/gtest.h>

#include "entry/ui_entry.h"
#include "item_table.h"
#include "ui_entry_env.h"

namespace ui_entry_test {
namespace {

// One row of the table: the first five fields go into items 4103, 4101, 4116, 4359 and 5134, and
// the last two are the bytes expected under DsDriver.
struct DsCase {
  DWORD duplexUnit, stapler, saddle, finisher, stapleSupport;
  BYTE duplex, stapling;
};

class DsData : public UiEntryEnv {
 protected:
  // Nullopt stands for a missing value, a size other than one byte or a type other than
  // REG_BINARY, so a published 0 stays distinct from an absent value.
  std::optional<BYTE> Byte(const char16_t* name) {
    auto value = Data(name, u"DsDriver");
    if (!value || value->bytes.size() != 1 || value->type != REG_BINARY) return std::nullopt;
    return value->bytes[0];
  }
};

TEST_F(DsData, PublishesDuplexAndStaplingByPrecedence) {
  World(kDefaultDatabase);
  const DsCase cases[] = {
      {0, 0, 0, 0, 1, 0, 0}, {1, 0, 0, 0, 0, 1, 0}, {0, 1, 0, 0, 1, 0, 1}, {0, 0, 1, 0, 1, 0, 1},
      {0, 0, 0, 1, 1, 0, 1}, {1, 1, 1, 1, 0, 1, 0}, {0, 1, 0, 0, 2, 0, 0},
  };
  HANDLE handle = OpenPrinter();
  for (const DsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.duplexUnit << c.stapler << c.saddle << c.finisher << c.stapleSupport);
    // Rebuilding the defaults keeps one row's settings out of the next. With support 1 a stapler,
    // saddle or finisher alone gives stapling 1; with support 2 the same stapler gives 0, and
    // support 0 outweighs all three units together.
    ASSERT_EQ(ITEM_BuildDefaults(context, settings.data(), printer.data(), W(kPrinterName)), 1);
    Set(4103, c.duplexUnit);
    Set(4101, c.stapler);
    Set(4116, c.saddle);
    Set(4359, c.finisher);
    Set(5134, c.stapleSupport);
    EXPECT_EQ(UIDRV_PublishDsData(handle, printer.data()), 1);
    EXPECT_EQ(Byte(u"printDuplexSupported"), std::optional<BYTE>(c.duplex));
    EXPECT_EQ(Byte(u"printStaplingSupported"), std::optional<BYTE>(c.stapling));
  }
  ClosePrinter(handle);
}

TEST_F(DsData, UnreadableFinisherWritesNoStaplingValue) {
  World(kDefaultDatabase);
  HANDLE handle = OpenPrinter();
  // Without the data manager no setting can be read.
  DMAC_UnloadDataManager();
  dataManager = false;
  EXPECT_EQ(UIDRV_PublishDsData(handle, printer.data()), 0);
  LoadDataManager();
  // Although the call answered 0, duplex has been written, as 0, while the stapling value is left
  // out altogether.
  EXPECT_EQ(Byte(u"printDuplexSupported"), std::optional<BYTE>(0));
  EXPECT_FALSE(Data(u"printStaplingSupported", u"DsDriver").has_value());
  ClosePrinter(handle);
}

}  // namespace
}  // namespace ui_entry_test
