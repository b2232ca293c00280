// The favourites of the main page over a model with four built-ins and the
// user's option (FAVLIST): the list's start-up from the per-user store, the
// repair after a driver update, the combo on the main page and the save of
// slot 2 at the end of a sheet.
#include "favorites_env.h"

namespace favorites_test {

using namespace favorites_env;

// ---- start-up ------------------------------------------------------------------

TEST_F(Favorites, AFirstStartRegistersEveryBuiltInInOptionOrder) {
  SetNumber(FAV_SET_SELECTED_POSITION, DMA_TYPE_BYTE, 3);
  ASSERT_TRUE(FAV_InitFavoriteList(&state, settings.data(), printer.data()));
  EXPECT_EQ(FAV_GetState(&state)->nSlotCount, kSlots);
  EXPECT_EQ(Index(), (std::vector<WORD>{1, 2, 3, 4}));
  EXPECT_EQ(StoredVersion(), Setting(FAV_SET_DRIVER_VERSION));
  EXPECT_EQ(Setting(FAV_SET_SELECTED_POSITION), 0);
  const std::vector<FavoriteEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(WText(entries[0].szName), W(u"Standard"));
  EXPECT_EQ(WText(entries[0].pszComment), W(u"The printer's own settings"));
  EXPECT_EQ(entries[0].dwSlot, 1u);
  EXPECT_EQ(WText(entries[2].szName), W(u"Landscape draft"));
  for (WORD i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].dwFlag, FAV_FLAG_BUILT_IN);
    EXPECT_EQ(entries[i].wPictureOption, i + 1);
  }
}

TEST_F(Favorites, UserFavouritesShowTheUserPictureAndAnUnreadableSlotIsSkipped) {
  FirstStart();
  StoreUserFavorite(5, u"Mine", settings.data());
  // Slot 6 is named in the index but was never stored.
  WriteIndex({1, 2, 3, 4, 6, 5});
  ASSERT_TRUE(FAV_InitFavoriteList(&state, settings.data(), printer.data()));
  const std::vector<FavoriteEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[4].dwSlot, 5u);
  EXPECT_EQ(entries[4].dwFlag, FAV_FLAG_USER);
  EXPECT_EQ(entries[4].wPictureOption, 5);
}

// A driver update: slot 3's built-in is gone from the model (its stored name
// no longer names an option). The index closes up over it, a user favourite
// keeps its place, and the selection follows its favourite.
TEST_F(Favorites, AnOlderDriverVersionRepairsTheIndexAndTheSelectionFollows) {
  struct Case {
    BYTE selected;
    INT expected;
  };
  const Case cases[] = {
      {4, 3},  // the user's favourite after the dropped slot moves up
      {2, 0},  // the dropped favourite itself: slot 1's position
      {1, 1},  // before the dropped slot: unchanged
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected);
    pt::ResetRegistry();
    FirstStart();
    StoreUserFavorite(5, u"Mine", settings.data());
    WriteIndex({1, 2, 3, 4, 5});
    Rename(3, u"Old draft");
    WriteVersion(0x0001);
    // The sheet's settings and the store agree on the selection.
    SetNumber(FAV_SET_SELECTED_POSITION, DMA_TYPE_BYTE, c.selected);
    WriteSelection(c.selected);
    ASSERT_TRUE(FAV_InitFavoriteList(&state, settings.data(), printer.data()));
    // The dropped built-in is registered again into the smallest free slot.
    EXPECT_EQ(Index(), (std::vector<WORD>{1, 2, 4, 5, 3}));
    EXPECT_EQ(Setting(FAV_SET_SELECTED_POSITION), c.expected);
    BYTE stored = 0xFF;
    EXPECT_EQ(USTORE_ReadUserValue(hPrinter, model, &stored, 1, REG_BINARY, W(u"Favorite"), W(u"SelPosition")),
              USTORE_READ_OK);
    EXPECT_EQ(stored, c.expected);
    EXPECT_EQ(StoredVersion(), Setting(FAV_SET_DRIVER_VERSION));
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
  }
}

TEST_F(Favorites, TheSameOrANewerDriverVersionNeitherRepairsNorRegisters) {
  for (INT offset : {0, 1}) {
    SCOPED_TRACE(offset);
    pt::ResetRegistry();
    FirstStart();
    Rename(3, u"Old draft");
    WriteVersion(static_cast<WORD>(Setting(FAV_SET_DRIVER_VERSION) + offset));
    const std::string before = pt::SnapshotRegistry();
    // The unknown built-in ends the loading: what came before it stays.
    EXPECT_FALSE(FAV_InitFavoriteList(&state, settings.data(), printer.data()));
    EXPECT_EQ(pt::SnapshotRegistry(), before);
    EXPECT_EQ(Entries().size(), 2u);
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
  }
}

TEST_F(Favorites, AModelNameIsFoundOnlyExactly) {
  WORD option = 0;
  EXPECT_TRUE(FAV_FindModelFavoriteOption(model, W(u"Landscape draft"), &option));
  EXPECT_EQ(option, 3);
  for (const char16_t* name : {u"landscape draft", u"Landscape", u"User", u""})
    EXPECT_FALSE(FAV_FindModelFavoriteOption(model, W(name), &option)) << std::u16string(name).size();
}

// ---- slot 2 ----------------------------------------------------------------------

TEST_F(Favorites, AConfirmedSheetKeepsItsSettingsInSlotTwoWithItsMargins) {
  FirstStart();
  SetNumber(kCopies, DMA_TYPE_SHORT, 7);
  for (DWORD mode : {1u, 0u}) {
    SCOPED_TRACE(mode);
    SetNumber(FAV_SET_MARGIN_MODE, DMA_TYPE_WORD, mode);
    ASSERT_TRUE(FAV_CreateState(&state) || FAV_GetState(&state) != nullptr);
    FAV_SaveOnSheetEnd(&state, settings.data(), printer.data(), TRUE);
    EXPECT_EQ(FAV_GetState(&state), nullptr);
    std::vector<BYTE> stored = StoredSettings(2);
    INT copies = 0;
    EXPECT_TRUE(DEVM_ReadNumber(kCopies, stored.data(), printer.data(), &copies));
    EXPECT_EQ(copies, 7);
    const std::string hive = pt::SnapshotRegistry();
    const bool margins = hive.find("UserSel02\\PaperMargin]") != std::string::npos;
    EXPECT_EQ(margins, mode == 1);
  }
  ASSERT_TRUE(FAV_CreateState(&state));
}

TEST_F(Favorites, CancelWritesNothingAndAUserFavouriteInSlotTwoSurvives) {
  FirstStart();
  const size_t blocks = pt::LiveHeapBlockCount();
  FAV_SaveOnSheetEnd(&state, settings.data(), printer.data(), TRUE);
  ASSERT_TRUE(FAV_CreateState(&state));
  const std::string confirmed = pt::SnapshotRegistry();
  SetNumber(kCopies, DMA_TYPE_SHORT, 9);
  FAV_SaveOnSheetEnd(&state, settings.data(), printer.data(), FALSE);
  EXPECT_EQ(FAV_GetState(&state), nullptr);
  EXPECT_EQ(pt::SnapshotRegistry(), confirmed);
  EXPECT_LT(pt::LiveHeapBlockCount(), blocks);

  // Slot 2 held by the user's own favourite: a confirmed sheet leaves it.
  std::vector<BYTE> mine(settings.begin(), settings.end());
  StoreUserFavorite(2, u"Mine", mine.data());
  const std::string withMine = pt::SnapshotRegistry();
  ASSERT_TRUE(FAV_CreateState(&state));
  FAV_SaveOnSheetEnd(&state, settings.data(), printer.data(), TRUE);
  EXPECT_EQ(pt::SnapshotRegistry(), withMine);
  ASSERT_TRUE(FAV_CreateState(&state));
}

// ---- the combo on the main page ----------------------------------------------------

TEST_F(FavoritesCombo, APickCopiesTheFavouriteButKeepsTheDeviceNameAndACancelAppliesNothing) {
  FirstStart();
  RunMainPage([&](HWND sheetWindow, HWND page) {
    HWND combo = GetDlgItem(page, FAV_COMBO);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    ASSERT_TRUE(pt::CancelComboPick(combo, 2));
    EXPECT_EQ(Current(FAV_SET_ORIENTATION), 1);
    EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 0);
    ASSERT_TRUE(pt::PickComboItem(combo, 2));
    EXPECT_EQ(Current(FAV_SET_ORIENTATION), 2);
    EXPECT_EQ(Current(kCopies), 3);
    EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 2);
    EXPECT_EQ(FAV_GetState(&state)->dwModified, 0u);
    EXPECT_EQ(WText(FAV_GetState(&state)->szComment), W(u"Turned, three copies"));
    SendMessageW(combo, CB_SHOWDROPDOWN, TRUE, 0);
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("favorites_combo_dropped.png")));
    SendMessageW(combo, CB_SHOWDROPDOWN, FALSE, 0);
    pt::PumpMessages();
    // Another control changes a setting: the favourite is marked changed.
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, MAINP_DUPLEX_COMBO), 1));
    EXPECT_EQ(FAV_GetState(&state)->dwModified, 1u);
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("favorites_combo_changed.png")));
  });
  WCHAR device[CCHDEVICENAME] = {};
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  ASSERT_EQ(DMAC_GetValue(FAV_SET_DEVICE_NAME, settings.data(), printer.data(), &type, &size, &value), DMA_OK);
  lstrcpynW(device, reinterpret_cast<LPCWSTR>(value), CCHDEVICENAME);
  EXPECT_EQ(WText(device), W(u"ZQ Item Printer"));
}

// The fourth built-in is a sample job without a user name: the checks
// change it, the user hears of it and keeps the changed settings, so the combo's
// edit part carries the changed mark.
TEST_F(FavoritesCombo, ABuiltInTheChecksChangeIsAnnouncedAndMarkedChanged) {
  FirstStart();
  pt::ExpectMessageBox({IDOK, std::nullopt, std::nullopt, MB_OK | MB_ICONWARNING});
  RunMainPage([&](HWND sheetWindow, HWND page) {
    HWND combo = GetDlgItem(page, FAV_COMBO);
    ASSERT_TRUE(pt::PickComboItem(combo, 3));
    EXPECT_EQ(FAV_GetState(&state)->dwModified, 1u);
    EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 3);
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(combo);
    EXPECT_TRUE(pt::WriteWindowPng(sheetWindow, PicturePath("favorites_combo_built_in_changed.png")));
  });
  const auto shown = pt::ShownMessageBoxes();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find(W(u"Sample jobs for a user, long one")), std::u16string::npos);
  EXPECT_NE(shown[0].text.find(W(u"Favorites")), std::u16string::npos);
}

// A user's favourite the checks change (a sample job without a user name): OK stores the changed settings in
// it, Cancel keeps them for this sheet only.
TEST_F(FavoritesCombo, AUserFavouriteTheChecksChangeIsRewrittenOnOkAndKeptChangedOnCancel) {
  for (INT answer : {IDOK, IDCANCEL}) {
    SCOPED_TRACE(answer);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
    FirstStart();
    std::vector<BYTE> envelope(settings.begin(), settings.end());
    ASSERT_EQ(DMAC_SetValueVarArg(envelope.data(), printer.data(), 334, DMA_TYPE_WORD, 2), DMA_OK);
    StoreUserFavorite(5, u"Envelopes", envelope.data());
    WriteIndex({1, 2, 3, 4, 5});
    pt::ExpectMessageBox({answer, std::nullopt, std::nullopt, MB_OKCANCEL | MB_ICONINFORMATION});
    RunMainPage([&](HWND, HWND page) {
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, FAV_COMBO), 4));
      EXPECT_EQ(FAV_GetState(&state)->dwModified, answer == IDOK ? 0u : 1u);
      EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 4);
      std::vector<BYTE> stored = StoredSettings(5);
      EXPECT_EQ(DMAC_SameSettings(stored.data(), sheet->current.pSettings, printer.data()) != FALSE,
                answer == IDOK);
    });
    const auto shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find(W(u"Envelopes")), std::u16string::npos);
  }
}

// A favourite's stored margins go to the printer's margin set when no
// printing-preferences window owns the sheet (this sheet has no owner), and
// setting 463 says so.
TEST_F(FavoritesCombo, AFavouritesMarginsGoToThePrintersSetWithoutAPreferencesOwner) {
  constexpr WORD kA4 = 9;
  FirstStart();
  StoreUserFavorite(5, u"Margins", settings.data());
  WriteIndex({1, 2, 3, 4, 5});
  HKEY key = nullptr;
  ASSERT_TRUE(USTORE_OpenFavoriteMarginKey(hPrinter, model, 5, &key));
  const LONG stored[4] = {100, 120, 140, 160};
  ASSERT_TRUE(USTORE_WriteFavoriteMargin(key, kA4, stored));
  ASSERT_TRUE(USTORE_WriteFavoriteMarginCount(key, 1));
  RegCloseKey(key);
  SetNumber(FAV_SET_MARGIN_SOURCE, DMA_TYPE_BYTE, 1);
  RunMainPage([&](HWND, HWND page) {
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, FAV_COMBO), 4));
    EXPECT_EQ(Current(FAV_SET_MARGIN_SOURCE), 0);
  });
  MarginSet* set = USTORE_LoadMarginSet(hPrinter);
  ASSERT_NE(set, nullptr);
  LONG found[4] = {};
  EXPECT_EQ(USTORE_FindMargins(hPrinter, set, kA4, found), USTORE_MARGIN_OK);
  USTORE_FreeMarginSet(set);
  EXPECT_EQ(std::vector<LONG>(found, found + 4), std::vector<LONG>(stored, stored + 4));
  LONG user[4] = {};
  EXPECT_NE(USTORE_ReadUserMargins(hPrinter, model, nullptr, kA4, user), USTORE_MARGIN_OK);
}

// Restore defaults chooses the model's first favourite again.
TEST_F(FavoritesCombo, RestoreDefaultsSelectsSlotOne) {
  FirstStart();
  RunMainPage([&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, FAV_COMBO);
    ASSERT_TRUE(pt::PickComboItem(combo, 2));
    ASSERT_EQ(Current(FAV_SET_SELECTED_POSITION), 2);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 1, PG_MSG_REFRESH, PG_TYPE_PAGE));
    const CtrlInfo defaults{FAV_DEFAULTS_BUTTON, 0, nullptr, PG_KIND_BUTTON, nullptr, nullptr,
                            PG_NONE,             PG_NONE, nullptr};
    const CtrlInfo self{FAV_COMBO, 0, nullptr, PG_KIND_NONE, nullptr, nullptr, PG_NONE, PG_NONE, nullptr};
    // What the defaults button did: the model's defaults in the sheet.
    std::memcpy(sheet->current.pSettings, settings.data(), DMA_SETTINGS_BUFFER_SIZE);
    context.pItem = &defaults;
    context.nDialogResult = 1;
    FAV_GetState(&state)->dwModified = 1;
    EXPECT_TRUE(FAV_FillFavoriteCombo(&context, &self));
    EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 0);
    EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(FAV_GetState(&state)->dwModified, 0u);
  });
}

}  // namespace favorites_test
