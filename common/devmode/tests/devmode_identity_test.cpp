// Own or foreign: the driver's own device mode by its version, size and model
// name checks, the private part an own input brings along, and an own device
// mode too short to hold its private part.
#include <gtest/gtest.h>

#include <memory>

#include "devmode_world.h"

namespace {

using devmode_test::WText;
namespace pt = platform::testing;

using devmode_test::DevmodeWorld;

class DevmodeIdentity : public DevmodeWorld {};

TEST_F(DevmodeIdentity, DriverDevmodeChecksVersionsAndSizesOnly) {
  Defaults();
  EXPECT_EQ(DEVM_IsDriverDevmode(nullptr), 0);
  EXPECT_EQ(DEVM_IsDriverDevmode(input.data()), 1);
  EXPECT_EQ(DEVM_IsOwnDevmode(context, input.data(), printer.data()), 1);
  struct Case {
    const char* what;
    WORD id;
    DWORD value;
    INT driver;  // DEVM_IsDriverDevmode
  };
  const Case cases[] = {
      {"another dmSpecVersion", SETID_SPEC_VERSION, 0x0400, 0},
      {"dmSize 1,568", SETID_DM_SIZE, 1568, 1},
      {"dmSize 212", SETID_DM_SIZE, 212, 1},
      {"dmSize 216", SETID_DM_SIZE, 216, 0},
      {"dmDriverExtra 5,260", SETID_DRIVER_EXTRA, 5260, 1},
      {"dmDriverExtra 0", SETID_DRIVER_EXTRA, 0, 0},
      {"another driver version", SETID_PRIVATE_DRIVER_VERSION, 0x2185, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<BYTE> saved = input;
    SetOf(input, c.id, c.value);
    EXPECT_EQ(DEVM_IsDriverDevmode(input.data()), c.driver);
    EXPECT_EQ(DEVM_IsOwnDevmode(context, input.data(), printer.data()), c.driver);
    input = saved;
  }
  // The model name counts only for the own test.
  MakeForeign();
  EXPECT_EQ(DEVM_IsDriverDevmode(input.data()), 1);
  EXPECT_EQ(DEVM_IsOwnDevmode(context, input.data(), printer.data()), 0);
}

TEST_F(DevmodeIdentity, OptionBitsOfTheTwoOptionWords) {
  const std::pair<WORD, WORD> cases[] = {{4097, 0}, {4100, 3}, {4128, 31}, {4129, 0},
                                         {4160, 31}, {4161, 0}, {4096, 0}, {8, 0}};
  for (const auto& [id, bit] : cases) EXPECT_EQ(ITEM_GetOptionBit(id), bit) << id;
}

TEST_F(DevmodeIdentity, AnOwnInputBringsItsPrivatePartAForeignOneDoesNot) {
  Defaults();
  // A private setting the pair walk and the dependent phase never touch.
  SetOf(input, SETID_FINISH_CHOICE, 3);
  // The converted block of the document events: dmDriverExtra 5,260.
  SetOf(input, SETID_DRIVER_EXTRA, 5260);
  ASSERT_EQ(GetOf(settings, SETID_FINISH_CHOICE), 0u);
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(GetOf(settings, SETID_FINISH_CHOICE), 3u) << "bytes 220-1,567 taken";
  EXPECT_EQ(GetOf(settings, SETID_DRIVER_EXTRA), 1348u) << "the public part is the output's own";

  Defaults();
  SetOf(input, SETID_FINISH_CHOICE, 3);
  MakeForeign();
  ASSERT_EQ(Merge(), 1);
  EXPECT_EQ(GetOf(settings, SETID_FINISH_CHOICE), 0u) << "a foreign input gives public fields only";
}

// An own device mode of dmSize 212 ends 8 bytes before the private part the
// merge copies: it merges like a foreign one, reading nothing past its end.
TEST_F(DevmodeIdentity, AShortOwnInputAtTheEndOfItsBlockIsReadNoFurther) {
  Defaults();
  SetOf(input, SETID_FINISH_CHOICE, 3);
  SetOf(input, SETID_DM_SIZE, DEVM_OLD_PUBLIC_SIZE);
  SetOf(input, SETID_ORIENTATION, DMORIENT_LANDSCAPE);
  SetOf(input, SETID_FIELDS, DM_ORIENTATION);
  ASSERT_EQ(DEVM_IsOwnDevmode(context, input.data(), printer.data()), 1);
  const std::size_t bytes = DEVM_OLD_PUBLIC_SIZE + 1348;
  ASSERT_EQ(bytes, 1560u);
  // Exactly 1,560 bytes: the sanitizer stops any read past them.
  std::unique_ptr<BYTE[]> block(new BYTE[bytes]);
  std::memcpy(block.get(), input.data(), bytes);
  for (WORD mode : {DEVM_CHECK_SHEET, DEVM_CHECK_OUTSIDE}) {
    ASSERT_EQ(DEVM_MergeDevMode(context, settings.data(), block.get(), printer.data(), hPrinter, mode), 1);
    ASSERT_EQ(DEVM_MergeDevModeTraced(context, settings.data(), block.get(), printer.data(), hPrinter, mode), 1);
  }
  EXPECT_EQ(ShortOf(settings, SETID_ORIENTATION), DMORIENT_LANDSCAPE);
  EXPECT_EQ(GetOf(settings, SETID_FINISH_CHOICE), 0u) << "no private part from a short input";
}

TEST_F(DevmodeIdentity, NullBlocks) {
  Defaults();
  EXPECT_EQ(DEVM_MergeDevMode(context, nullptr, input.data(), printer.data(), hPrinter, 2), 0);
  EXPECT_EQ(DEVM_MergeDevMode(context, settings.data(), input.data(), nullptr, hPrinter, 2), 0);
  const std::vector<BYTE> before = settings;
  EXPECT_EQ(DEVM_MergeDevMode(context, settings.data(), nullptr, printer.data(), hPrinter, 2), 1);
  EXPECT_EQ(settings, before);
}

}  // namespace
