// Reading favourites back: converted for the current driver, another model's
// refused unless its flag is 0, which stores the model's presets again.
#include <gtest/gtest.h>

#include <vector>

#include "stores/user_store.h"
#include "upgrade_env.h"

namespace {

using namespace upgrade_env;

// Each test stores a favourite under a slot number and reads it back through a
// FavoriteReadRequest, then checks what the conversion kept and what it replaced. The helpers
// share the fixture's hPrinter, context and printer record, so UsePrinter has to run before any of
// them. The favourite starts as a copy of the current settings, and a test changes only the values
// it is about.
class FavoriteRead : public UpgradeEnv {
 protected:
  Record Buffer() {
    Record buffer(DMA_SETTINGS_BUFFER_SIZE, 0);
    EXPECT_EQ(ITEM_BuildDefaults(context, buffer.data(), printer.data(), W(kUpgPrinterName)), 1);
    return buffer;
  }
  // The flag is taken by value because the store call wants an address. A failed ASSERT_TRUE
  // leaves only this helper, so the calling test still runs on.
  void Store(WORD wNumber, Record& buffer, const char16_t* name, DWORD flag) {
    ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, context, wNumber, buffer.data(), W(name), W(u"A comment"), &flag));
  }
  DWORD Copies(Record& buffer) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(SETID_COPIES, buffer.data(), printer.data(), &type, &size, &value), DMA_OK);
    return static_cast<DWORD>(value);
  }
};

TEST_F(FavoriteRead, SameModelIsConvertedWithItsTexts) {
  UsePrinter(u"UPG31");
  Record current = Buffer();
  Record favourite = current;
  DWORD copies = 9;
  ASSERT_EQ(DMAC_SetValue(SETID_COPIES, favourite.data(), printer.data(), DMA_TYPE_SHORT, 2, &copies), DMA_OK);
  LE_WriteWord(favourite.data() + 222, 0x2100);  // an older driver's
  Store(5, favourite, u"Mine", 1);
  Record out(DMA_SETTINGS_BUFFER_SIZE, 0);
  WCHAR name[261] = {}, comment[261] = {};
  // Starting at 7 means the 1 checked below can only have come from the read.
  DWORD flag = 7;
  FavoriteReadRequest request{5, out.data(), name, 261, comment, 261, &flag, 20};
  ASSERT_TRUE(USTORE_ReadFavorite(hPrinter, context, current.data(), printer.data(), &request));
  EXPECT_EQ(Copies(out), 9u);
  // The word was stored as 0x2100, so 0x2186 shows that the buffer was converted and not just
  // copied, while the 9 copies survived.
  EXPECT_EQ(LE_ReadWord(out.data() + 222), 0x2186);
  EXPECT_EQ(WText(name), WText(W(u"Mine")));
  EXPECT_EQ(WText(comment), WText(W(u"A comment")));
  EXPECT_EQ(flag, 1u);
  // Nothing asked for but the flag.
  FavoriteReadRequest flagOnly{5, nullptr, nullptr, 0, nullptr, 0, &flag, 20};
  EXPECT_TRUE(USTORE_ReadFavorite(hPrinter, context, current.data(), printer.data(), &flagOnly));
  // Nothing was stored under slot 6, so the read has to fail.
  FavoriteReadRequest missing{6, out.data(), nullptr, 0, nullptr, 0, nullptr, 20};
  EXPECT_FALSE(USTORE_ReadFavorite(hPrinter, context, current.data(), printer.data(), &missing));
}

TEST_F(FavoriteRead, AnotherModelsFavourite) {
  UsePrinter(u"UPG31");
  Record current = Buffer();
  Record foreign = current;
  LPCWSTR other = W(u"Another Printer");
  ASSERT_EQ(DMAC_SetValue(SETID_MODEL_NAME, foreign.data(), printer.data(), DMA_TYPE_TEXT, 32, &other), DMA_OK);
  Store(3, foreign, u"Theirs", 1);
  Record out(DMA_SETTINGS_BUFFER_SIZE, 0);
  FavoriteReadRequest request{3, out.data(), nullptr, 0, nullptr, 0, nullptr, 20};
  EXPECT_FALSE(USTORE_ReadFavorite(hPrinter, context, current.data(), printer.data(), &request));
  // With flag 0 the presets come back for this model and the read goes on.
  Store(3, foreign, u"Theirs", 0);
  EXPECT_TRUE(USTORE_ReadFavorite(hPrinter, context, current.data(), printer.data(), &request));
  EXPECT_EQ(out, Buffer()) << "another model's device mode gives the defaults";
  // The 0xFFFF fill makes the zero in index[2] proof that the call wrote that entry.
  std::vector<WORD> index(20, 0xFFFF);
  ASSERT_TRUE(USTORE_ReadFavoriteIndex(hPrinter, context, index.data(), 20));
  EXPECT_NE(index[0], 0u);
  EXPECT_NE(index[1], 0u);
  EXPECT_EQ(index[2], 0u) << "only the two presets";
}

}  // namespace
