// What the favourites' tests share: the main page's model with four
// built-ins and the user's option (FAVLIST), the per-user store read and
// written the way the list keeps it, and the main page opened over it.
#pragma once

#include <gtest/gtest.h>
#include <platform/testing_kernel.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "devmode/devmode_internal.h"
#include "favorites/favorites.h"
#include "item_kinds_env.h"
#include "page_engine/keyed_list.h"
#include "pages/main_page_items.h"
#include "stores/margin_store.h"
#include "stores/stamp_store.h"
#include "watermarks/stamp_sync.h"
#include "stores/user_store.h"

namespace favorites_env {

using namespace item_kinds_env;

// Prepares a driver world for favourites and gives tests direct access to both ends of it: the
// per-user store and the list built from that store. A test usually seeds index, version,
// selection or slots through the write helpers, lets the favourites code run over the shared
// state, and then compares entries, settings or the store. All store helpers go through the same
// printer handle and model, so they see what the code under test sees. The second fixture opens
// the main page over the same state and settings buffers.
constexpr INT kSlots = 28;  // five options and 23
constexpr WORD kCopies = 12;

class Favorites : public ItemKindsEnv {
 protected:
  Favorites() { resourceFile = u"sheettest.xrs"; }

  void SetUp() override {
    // Templates and database path are set before the base SetUp runs, so that it builds the world
    // from them. The state is created last, once that world exists.
    driverTemplates = true;
    databasePath = u"F:\\FAVLIST.DDD";
    ItemKindsEnv::SetUp();
    pt::ResetModals();
    ASSERT_TRUE(FAV_CreateState(&state));
  }

  void TearDown() override {
    // The state is released while the base environment still stands, the reverse of the order in
    // SetUp.
    FAV_FreeState(&state);
    ItemKindsEnv::TearDown();
  }

  INT Setting(WORD wId) {
    // A failed read is reported and normally leaves -1, so the caller's own comparison tends to
    // fail as well.
    INT value = -1;
    EXPECT_TRUE(DEVM_ReadNumber(wId, settings.data(), printer.data(), &value)) << wId;
    return value;
  }
  // Meant for byte and word settings: a byte is passed with size 1, any other type with size 2.
  void SetNumber(WORD wId, WORD wType, DWORD dwValue) {
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), wType,
                            wType == DMA_TYPE_BYTE ? 1 : 2, &dwValue),
              DMA_OK);
  }

  // Returns the numbers up to the first zero, which ends the list: 1, 2, 6, 0, 0 gives 1, 2, 6.
  std::vector<WORD> Index() {
    std::vector<WORD> list(kSlots, 0);
    EXPECT_TRUE(USTORE_ReadFavoriteIndex(hPrinter, model, list.data(), kSlots));
    std::vector<WORD> used;
    for (WORD number : list) {
      if (number == 0) break;
      used.push_back(number);
    }
    return used;
  }
  void WriteIndex(std::vector<WORD> used) {
    // Padding with zeros hands over all 28 places and ends the list for Index(). A list longer
    // than 28 would be cut here.
    used.resize(kSlots, 0);
    ASSERT_TRUE(USTORE_WriteFavoriteIndex(hPrinter, model, used.data(), kSlots));
  }
  void WriteValue(const BYTE* pData, DWORD cb, DWORD dwType, LPCWSTR pszSubkey, LPCWSTR pszName) {
    ASSERT_TRUE(USTORE_WriteUserValue(hPrinter, model, pData, cb, dwType, pszSubkey, pszName));
  }
  void WriteVersion(WORD wVersion) {
    WriteValue(reinterpret_cast<const BYTE*>(&wVersion), 2, REG_BINARY, W(u"Favorite"), W(u"DriverVersion"));
  }
  void WriteSelection(BYTE bPosition) {
    WriteValue(&bPosition, 1, REG_BINARY, W(u"Favorite"), W(u"SelPosition"));
  }
  WORD StoredVersion() {
    WORD version = 0;
    EXPECT_EQ(USTORE_ReadUserValue(hPrinter, model, &version, sizeof version, REG_BINARY, W(u"Favorite"),
                                   W(u"DriverVersion")),
              USTORE_READ_OK);
    return version;
  }
  void Rename(WORD wSlot, const char16_t* name) {
    ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, model, wSlot, nullptr, W(name), nullptr, nullptr));
  }
  // A user favourite in the slot holding the given settings.
  void StoreUserFavorite(WORD wSlot, const char16_t* name, LPVOID pSettings) {
    const DWORD flag = FAV_FLAG_USER;
    ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, model, wSlot, pSettings, W(name), W(u"Mine"), &flag));
  }

  // The settings stored in a slot as read back (all zero when unreadable).
  std::vector<BYTE> StoredSettings(WORD wSlot) {
    std::vector<BYTE> stored(DMA_SETTINGS_BUFFER_SIZE, 0);
    FavoriteReadRequest request{};
    // The name, comment and flag pointers stay null from this initialisation, so the request asks
    // for the settings without them.
    request.wNumber = wSlot;
    request.pSettings = stored.data();
    request.wIndexCapacity = kSlots;
    EXPECT_TRUE(USTORE_ReadFavorite(hPrinter, model, settings.data(), printer.data(), &request)) << wSlot;
    return stored;
  }

  std::vector<FavoriteEntry> Entries() {
    std::vector<FavoriteEntry> entries;
    const FavoritesState* favorites = FAV_GetState(&state);
    // Entry structures are copied into the vector. A missing state gives an empty vector, not a
    // failure.
    for (INT i = 0; favorites != nullptr && i < PG_GetListCount(favorites->pEntries); ++i)
      entries.push_back(*static_cast<FavoriteEntry*>(PG_GetListDataAt(favorites->pEntries, i)));
    return entries;
  }

  // The built-ins registered once, as a first sheet leaves them.
  void FirstStart() {
    ASSERT_TRUE(FAV_InitFavoriteList(&state, settings.data(), printer.data()));
    // Dropping the state after the registration makes the next list start from what the store
    // holds, not from what is left in memory.
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
  }
};

class FavoritesCombo : public Favorites {
 protected:
  void RunMainPage(const std::function<void(HWND sheetWindow, HWND page)>& act) {
    const WndInfoEntry* entry = PG_GetWindowEntry(1, PG_VARIANT_DEFAULT);
    // Without a window entry the helper returns before the sheet opens, so act does not run and
    // its checks are skipped; the test still fails here.
    ASSERT_NE(entry, nullptr);
    one_page_sheet::Run(&state, &sheet, settings.data(), printer.data(), entry, W(u"ZQ Item Printer Properties"),
                        act);
  }

  // A text of the open sheet's current settings.
  WText CurrentText(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    EXPECT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
              DMA_OK)
        << wId;
    const auto* text = reinterpret_cast<LPCWSTR>(value);
    return text != nullptr ? WText(text) : WText();
  }
  // A text watermark: the neutral record with a name and a text.
  static StampRecord TextStampRecord(const char16_t* name, const char16_t* text) {
    StampRecord record{};
    // The neutral row fills every other field first; the name and text must be copied after it or
    // they would be overwritten. Both copies cut at their limit, which includes the terminator.
    USTORE_LoadDefaultStamp(&record, USTORE_NEUTRAL_STAMP_ROW);
    lstrcpynW(record.szName, W(name), STAMP_NAME_CHARS);
    lstrcpynW(record.szText, W(text), STAMP_TEXT_CHARS);
    return record;
  }
  void StoreStamp(const char16_t* name, const char16_t* text) {
    const StampRecord record = TextStampRecord(name, text);
    ASSERT_EQ(USTORE_WriteStamp(hPrinter, &record, model), USTORE_STAMP_OK);
  }
};

}  // namespace favorites_env
