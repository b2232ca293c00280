// The favourites of the main page over a model with four built-ins and the
// user's option (FAVLIST): the list's start-up from the per-user store, the
// repair after a driver update, the combo on the main page and the save of
// slot 2 at the end of a sheet.
#include "favorites_env.h"

#include "page_engine/owner_window.h"
#include "stores/stamp_store.h"
#include "watermarks/stamp_sync.h"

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
    // The page paints first, then its controls over it, as the queue
    // orders them: the closed drop-down left the page a repaint to make.
    InvalidateRect(combo, nullptr, TRUE);
    UpdateWindow(sheetWindow);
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

// A favourite's name wider than the combo's field ends in the ellipsis
// within the field; a short name is drawn whole.
TEST_F(FavoritesCombo, ANameWiderThanTheFieldEndsInTheEllipsis) {
  FirstStart();
  RunMainPage([&](HWND, HWND page) {
    HWND combo = GetDlgItem(page, FAV_COMBO);
    ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 4);
    struct Case {
      INT entry;
      bool cut;
    };
    for (const Case& c : {Case{3, true}, Case{0, false}}) {
      SCOPED_TRACE(c.entry);
      HDC dc = pt::CreateRecordingDC();
      DRAWITEMSTRUCT draw{};
      draw.CtlType = ODT_COMBOBOX;
      draw.CtlID = FAV_COMBO;
      draw.itemID = static_cast<UINT>(c.entry);
      draw.itemAction = ODA_DRAWENTIRE;
      draw.hwndItem = combo;
      draw.hDC = dc;
      draw.rcItem = RECT{0, 0, 140, 16};
      SendMessageW(page, WM_DRAWITEM, FAV_COMBO, reinterpret_cast<LPARAM>(&draw));
      std::vector<std::string> texts;
      for (const std::string& line : pt::TakeDcRecord(dc)) {
        EXPECT_NE(line.rfind("TextOutW", 0), 0u) << "drawn without a cut: " << line;
        if (line.rfind("DrawTextW \"", 0) == 0) texts.push_back(line.substr(11, line.find("\" (", 11) - 11));
      }
      DeleteDC(dc);  // the page's own objects are alive: no leak report here
      ASSERT_EQ(texts.size(), 1u);
      const std::string& text = texts[0];
      if (c.cut) {
        ASSERT_GT(text.size(), 3u);
        EXPECT_EQ(text.substr(text.size() - 3), "...");
        EXPECT_EQ(text.rfind("Sample jobs", 0), 0u) << text;
      } else {
        EXPECT_EQ(text.find("..."), std::string::npos) << text;
      }
    }
  });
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
    UpdateWindow(sheetWindow);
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

// A favourite's stored margins go where the sheet's owner window says: the
// per-user margin store under a printing-preferences window of any kind
// (classes 1-4), the printer's margin set under another printer-folder window
// or no owner at all; setting 463 says which.
TEST_F(FavoritesCombo, AFavouritesMarginsGoWhereTheOwnerWindowSays) {
  constexpr WORD kA4 = 9;
  struct Case {
    const char* what;
    INT sheetKind;
    const char16_t* title;  // of the window below the top one; nullptr: no owner
    INT ownerClass;
  };
  const Case cases[] = {
      {"no owner", PG_SHEET_DEVICE, nullptr, UIDRV_OWNER_FOLDER_OTHER},
      {"another printer-folder window", PG_SHEET_USER_DEFAULT, u"ZQ Item Printer Properties",
       UIDRV_OWNER_FOLDER_OTHER},
      {"an application's document", PG_SHEET_DOCUMENT, u"Print", UIDRV_OWNER_APPLICATION},
      {"printing defaults", PG_SHEET_USER_DEFAULT, u"ZQ Item Printer Printing Defaults",
       UIDRV_OWNER_PRINTING_DEFAULTS},
      {"printing preferences", PG_SHEET_USER_DEFAULT, u"ZQ Item Printer Printing Preferences",
       UIDRV_OWNER_PRINTING_PREFERENCES},
      {"the printer-interface library's title", PG_SHEET_USER_DEFAULT, u"ZQ Item Printer Printer Options",
       UIDRV_OWNER_PRINTUI_TITLE},
  };
  const LONG stored[4] = {100, 120, 140, 160};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetRegistry();
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
    WCHAR system[MAX_PATH] = {};
    GetSystemDirectoryW(system, MAX_PATH);
    pt::FakeModule printUi;
    printUi.strings[UIDRV_PRINTUI_PREFERENCES_STRING] = u"Printer Options";
    pt::RegisterFakeModule(std::u16string(system) + u"\\printui.dll", printUi);
    UTIL_ResetProcessCaches();
    state.nSheetKind = c.sheetKind;
    FirstStart();
    StoreUserFavorite(5, u"Margins", settings.data());
    WriteIndex({1, 2, 3, 4, 5});
    HKEY key = nullptr;
    ASSERT_TRUE(USTORE_OpenFavoriteMarginKey(hPrinter, model, 5, &key));
    ASSERT_TRUE(USTORE_WriteFavoriteMargin(key, kA4, stored));
    ASSERT_TRUE(USTORE_WriteFavoriteMarginCount(key, 1));
    RegCloseKey(key);
    const bool perUser = c.ownerClass != UIDRV_OWNER_FOLDER_OTHER;
    SetNumber(FAV_SET_MARGIN_SOURCE, DMA_TYPE_BYTE, perUser ? 0 : 1);
    // The owner inside a frame under a top window, as a printer folder opens a sheet.
    std::vector<HWND> owners;
    if (c.title != nullptr) {
      HWND top = CreateWindowExW(0, TEXT("static"), TEXT("Printers and Faxes"), WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                 nullptr, nullptr, nullptr);
      HWND frame = CreateWindowExW(0, TEXT("static"), W(c.title), WS_POPUP, 0, 0, 10, 10, top, nullptr, nullptr,
                                   nullptr);
      HWND owner =
          CreateWindowExW(0, TEXT("static"), TEXT("page"), WS_CHILD, 0, 0, 10, 10, frame, nullptr, nullptr, nullptr);
      ASSERT_NE(owner, nullptr);
      owners = {owner, frame, top};
      ASSERT_EQ(UIDRV_ClassifyOwnerWindow(owner, nullptr, c.sheetKind), c.ownerClass);
    }
    MarginSet* before = USTORE_LoadMarginSet(hPrinter);
    ASSERT_NE(before, nullptr);
    LONG printerBefore[4] = {};
    const INT foundBefore = USTORE_FindMargins(hPrinter, before, kA4, printerBefore);
    USTORE_FreeMarginSet(before);
    RunMainPage([&](HWND, HWND page) {
      sheet->hOwner = owners.empty() ? nullptr : owners.front();
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, FAV_COMBO), 4));
      EXPECT_EQ(Current(FAV_SET_MARGIN_SOURCE), perUser ? 1 : 0);
    });
    for (HWND window : owners) DestroyWindow(window);
    MarginSet* set = USTORE_LoadMarginSet(hPrinter);
    ASSERT_NE(set, nullptr);
    LONG found[4] = {};
    const INT foundAfter = USTORE_FindMargins(hPrinter, set, kA4, found);
    USTORE_FreeMarginSet(set);
    LONG user[4] = {};
    const INT userRead = USTORE_ReadUserMargins(hPrinter, model, nullptr, kA4, user);
    const std::vector<LONG> want(stored, stored + 4);
    if (perUser) {
      ASSERT_EQ(userRead, USTORE_MARGIN_OK);
      EXPECT_EQ(std::vector<LONG>(user, user + 4), want);
      // The printer's set stays as it was.
      EXPECT_EQ(foundAfter, foundBefore);
      EXPECT_EQ(std::vector<LONG>(found, found + 4), std::vector<LONG>(printerBefore, printerBefore + 4));
    } else {
      ASSERT_EQ(foundAfter, USTORE_MARGIN_OK);
      EXPECT_EQ(std::vector<LONG>(found, found + 4), want);
      EXPECT_NE(userRead, USTORE_MARGIN_OK);
    }
  }
  UTIL_ResetProcessCaches();
}

// A favourite carries its watermark in its settings; applying it reconciles
// that watermark with the user's watermark store, as the watermark page does.
TEST_F(FavoritesCombo, AppliedFavouritesWatermarkIsReconciledWithTheUsersStore) {
  enum class Held { Same, Differs, Missing, Full };
  struct Case {
    const char* what;
    Held store;
    INT answer;  // 0: no question
    UINT style;
    const char16_t* box;
    const char16_t* afterName;
    const char16_t* afterText;
    const char16_t* storedText;  // nullptr: "Secret" not in the store
  };
  constexpr UINT kOk = MB_ICONWARNING | MB_OK;
  constexpr UINT kOkCancel = MB_ICONWARNING | MB_OKCANCEL;
  const Case cases[] = {
      {"stored alike: nothing asked", Held::Same, 0, 0, nullptr, u"Secret", u"FAVOURITE", u"FAVOURITE"},
      {"stored differently, OK: the favourite's is saved", Held::Differs, IDOK, kOkCancel,
       u"differs from the one saved", u"Secret", u"FAVOURITE", u"FAVOURITE"},
      {"stored differently, Cancel: the stored one is used", Held::Differs, IDCANCEL, kOkCancel,
       u"differs from the one saved", u"Secret", u"STORED", u"STORED"},
      {"not stored, room: added", Held::Missing, IDOK, kOk, u"It has been added", u"Secret", u"FAVOURITE",
       u"FAVOURITE"},
      {"not stored, store full: no watermark", Held::Full, IDOK, kOk, u"the list is full", u"", u"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pt::ResetRegistry();
    pt::ResetMessageBoxes();
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
    FirstStart();
    std::vector<BYTE> marked(settings.begin(), settings.end());
    const StampRecord mark = TextStampRecord(u"Secret", u"FAVOURITE");
    ASSERT_EQ(STAMP_ApplyRecord(&mark, marked.data(), printer.data()), STAMP_APPLIED);
    StoreUserFavorite(5, u"Marked", marked.data());
    WriteIndex({1, 2, 3, 4, 5});
    if (c.store == Held::Same) StoreStamp(u"Secret", u"FAVOURITE");
    if (c.store == Held::Differs) StoreStamp(u"Secret", u"STORED");
    if (c.store == Held::Full) {
      DWORD count = 0;
      ASSERT_EQ(USTORE_CountStamps(hPrinter, &count, model), USTORE_STAMP_OK);
      for (DWORD n = count; n < USTORE_MAX_STAMPS; ++n)
        StoreStamp(std::u16string(u"Own ").append(1, static_cast<char16_t>(u'A' + n)).c_str(), u"Text");
    }
    if (c.answer != 0) pt::ExpectMessageBox({c.answer, WText(W(c.box)), std::nullopt, c.style});
    RunMainPage([&](HWND, HWND page) {
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(page, FAV_COMBO), 4));
      EXPECT_EQ(CurrentText(STAMP_SET_NAME), WText(W(c.afterName)));
      EXPECT_EQ(CurrentText(STAMP_SET_TEXT), WText(W(c.afterText)));
    });
    EXPECT_EQ(pt::ShownMessageBoxes().size(), c.answer != 0 ? 1u : 0u);
    StampRecord stored{};
    const bool found = USTORE_ReadStamp(hPrinter, W(u"Secret"), &stored, FALSE, model) == USTORE_STAMP_OK;
    ASSERT_EQ(found, c.storedText != nullptr);
    if (found) {
      EXPECT_EQ(WText(stored.szText), WText(W(c.storedText)));
    }
  }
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
