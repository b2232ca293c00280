// The favourites' save dialog (window 35) opened from the main page's save
// button over the FAVLIST model, played as a user plays it: a new favourite
// or one over the user's own of the same name, the names it refuses, a full
// list, and the typing limits of name and comment in a double-byte code
// page.
#include <platform/testing_shell.h>

#include "favorites/save_dialog.h"
#include "favorites_env.h"
#include "page_engine/item_routing.h"

namespace favorites_save_test {

using namespace favorites_env;

constexpr WORD kJobType = 334;
constexpr UINT kWarning = MB_OK | MB_ICONWARNING;
const char16_t kWideA[] = u"\u3042";  // two bytes in code page 932

class FavoritesSave : public FavoritesCombo {
 protected:
  void TearDown() override {
    pt::SetAnsiCodePage(1252);
    FavoritesCombo::TearDown();
  }

  // The main page with the save dialog opened by its button; `act` plays the
  // dialog, which is cancelled when `act` left it open. `after` looks at the
  // main page once the dialog is gone.
  void RunSaveDialog(const std::function<void(HWND dialog)>& act,
                     const std::function<void(HWND page)>& after = nullptr) {
    RunMainPage([&](HWND, HWND page) {
      pt::ExpectModal(pt::ModalScript{FAV_SAVE_TEMPLATE, std::nullopt, [&](HWND dialog) {
                                        act(dialog);
                                        if (IsWindow(dialog) && IsWindowVisible(dialog))
                                          pt::ClickDlgItem(dialog, PG_COMMON_CANCEL);
                                      }});
      ASSERT_TRUE(pt::ClickDlgItem(page, MAINP_FAVORITES_SAVE));
      pt::PumpMessages();
      EXPECT_EQ(pt::PendingModals(), 0u);
      if (after) after(page);
    });
  }

  static WText Text(HWND dialog, INT id) { return pt::WindowText(GetDlgItem(dialog, id)); }

  static void TypeOver(HWND dialog, INT id, const std::u16string& text) {
    HWND box = GetDlgItem(dialog, id);
    ASSERT_TRUE(pt::FocusControl(box));
    SetWindowTextW(box, W(u""));
    ASSERT_TRUE(pt::TypeText(box, W(text.c_str())));
  }

  static std::u16string Repeat(const char16_t* piece, INT n) {
    std::u16string text;
    for (INT i = 0; i < n; ++i) text += piece;
    return text;
  }

  INT StoredNumber(WORD wSlot, WORD wId) {
    std::vector<BYTE> stored = StoredSettings(wSlot);
    INT value = -1;
    EXPECT_TRUE(DEVM_ReadNumber(wId, stored.data(), printer.data(), &value));
    return value;
  }

  WText StoredText(WORD wSlot, const char16_t* value) {
    WCHAR key[40] = {};
    wsprintfW(key, W(u"Favorite\\UserSel%02u"), static_cast<UINT>(wSlot));
    WCHAR text[300] = {};
    EXPECT_EQ(USTORE_ReadUserValue(hPrinter, model, text, sizeof text - sizeof(WCHAR), REG_SZ, key, W(value)),
              USTORE_READ_OK);
    return WText(text);
  }

  // Four built-ins, then the user's "Mine" (slot 6) and "Other" (slot 5),
  // each stored as a sample job.
  void TwoUserFavorites() {
    FirstStart();
    std::vector<BYTE> sample(settings.begin(), settings.end());
    ASSERT_EQ(DMAC_SetValueVarArg(sample.data(), printer.data(), kJobType, DMA_TYPE_WORD, 2), DMA_OK);
    StoreUserFavorite(6, u"Mine", sample.data());
    StoreUserFavorite(5, u"Other", sample.data());
    WriteIndex({1, 2, 3, 4, 6, 5});
  }
};

// A new name takes the smallest free slot; the user's own name gives up its
// slot's place in the index. Either way the favourite is first, carries the
// sheet's settings, name and comment, and is the main page's choice.
TEST_F(FavoritesSave, ASavedFavouriteGoesFirstAndReplacesTheUsersOwnOfThatName) {
  struct Case {
    const char16_t* name;
    std::vector<WORD> index;
    WORD slot;
  };
  const Case cases[] = {
      {u"Other", {5, 1, 2, 3, 4, 6}, 5},
      {u"Fresh", {7, 1, 2, 3, 4, 6, 5}, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
    pt::ResetRegistry();
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
    TwoUserFavorites();
    INT sheetJobType = -1;
    RunSaveDialog(
        [&](HWND dialog) {
          EXPECT_EQ(Text(dialog, FAV_SAVE_NAME_COMBO), W(u""));  // a built-in is chosen
          HWND combo = GetDlgItem(dialog, FAV_SAVE_NAME_COMBO);
          ASSERT_EQ(SendMessageW(combo, CB_GETCOUNT, 0, 0), 2);
          TypeOver(dialog, FAV_SAVE_NAME_COMBO, c.name);
          TypeOver(dialog, FAV_SAVE_COMMENT_EDIT, u"Saved now");
          if (c.slot == 5) {
            RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
            pt::PumpMessages();
            EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("favorites_save_dialog.png")));
          }
          ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_SAVE_OK));
          EXPECT_FALSE(IsWindow(dialog) && IsWindowVisible(dialog));
        },
        [&](HWND page) {
          HWND combo = GetDlgItem(page, FAV_COMBO);
          EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), 0);
          EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 0);
          sheetJobType = Current(kJobType);
          const auto* first = reinterpret_cast<const FavoriteEntry*>(SendMessageW(combo, CB_GETITEMDATA, 0, 0));
          ASSERT_NE(first, nullptr);
          EXPECT_EQ(WText(first->szName), W(c.name));
        });
    EXPECT_EQ(Index(), c.index);
    EXPECT_NE(sheetJobType, 2);
    EXPECT_EQ(StoredNumber(c.slot, kJobType), sheetJobType);
    EXPECT_EQ(StoredText(c.slot, u"Name"), W(c.name));
    EXPECT_EQ(StoredText(c.slot, u"Comment"), W(u"Saved now"));
    const std::vector<FavoriteEntry> entries = Entries();
    ASSERT_EQ(entries.size(), c.index.size());
    EXPECT_EQ(entries[0].dwSlot, c.slot);
    EXPECT_EQ(entries[0].dwFlag, FAV_FLAG_USER);
    EXPECT_EQ(entries[0].wPictureOption, 5);
    EXPECT_EQ(WText(entries[0].pszComment), W(u"Saved now"));
    for (std::size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].dwSlot, c.index[i]) << i;
    EXPECT_EQ(FAV_GetState(&state)->dwModified, 0u);
    EXPECT_TRUE(pt::ShownMessageBoxes().empty());
  }
}

// The save dialog offers the chosen favourite for saving over when it is the
// user's own, with its name and comment; a built-in's name and comment stay
// with it, and the new favourite starts without either.
TEST_F(FavoritesSave, OnlyTheUsersOwnFavouriteIsOfferedWithItsNameAndComment) {
  struct Case {
    BYTE position;  // of the main page's choice
    const char16_t* name;
    const char16_t* comment;
  };
  const Case cases[] = {
      {0, u"", u""},            // Standard, "The printer's own settings"
      {5, u"Other", u"Mine"},   // the user's own
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.position));
    pt::ResetRegistry();
    FAV_FreeState(&state);
    ASSERT_TRUE(FAV_CreateState(&state));
    TwoUserFavorites();
    ASSERT_EQ(DMAC_SetValue(FAV_SET_SELECTED_POSITION, settings.data(), printer.data(), DMA_TYPE_BYTE, 1,
                            &c.position),
              DMA_OK);
    RunSaveDialog([&](HWND dialog) {
      EXPECT_EQ(Text(dialog, FAV_SAVE_NAME_COMBO), W(c.name));
      EXPECT_EQ(Text(dialog, FAV_SAVE_COMMENT_EDIT), W(c.comment));
    });
  }
}

// A built-in's name is refused as the field is left; the field gets the
// state's name back and keeps the focus; an empty or blank name is refused
// by OK. The dialog stays open and nothing is stored.
TEST_F(FavoritesSave, ABuiltInsNameOrAnEmptyOrBlankNameKeepsTheDialogOpen) {
  TwoUserFavorites();
  const std::vector<WORD> before = Index();
  struct Case {
    const char16_t* typed;
    BOOL leaveFirst;  // the name field is left for the comment before OK
    const char16_t* told;
  };
  const Case cases[] = {
      {u"Standard", TRUE, u"'Standard' is already used"},
      {u"", FALSE, u"Name must have 1 to 32 characters"},
      {u"   ", FALSE, u"Name must have 1 to 32 characters"},
  };
  for (const Case& c : cases) pt::ExpectMessageBox({IDOK, W(c.told), std::nullopt, kWarning});
  RunSaveDialog([&](HWND dialog) {
    for (const Case& c : cases) {
      TypeOver(dialog, FAV_SAVE_NAME_COMBO, c.typed);
      if (c.leaveFirst) {
        ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, FAV_SAVE_COMMENT_EDIT)));
        pt::PumpMessages();
        EXPECT_EQ(Text(dialog, FAV_SAVE_NAME_COMBO), W(u""));
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FAV_SAVE_NAME_COMBO));
        continue;
      }
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_SAVE_OK));
      pt::PumpMessages();
      ASSERT_TRUE(IsWindowVisible(dialog));
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FAV_SAVE_NAME_COMBO));
    }
  });
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 3u);
  EXPECT_EQ(Index(), before);
  EXPECT_EQ(Entries().size(), before.size());
}

// As many favourites as slots: the save is refused with the slot count and
// nothing changes.
TEST_F(FavoritesSave, AFullListTellsTheSlotCountAndStoresNothing) {
  FirstStart();
  std::vector<WORD> all = {1, 2, 3, 4};
  for (WORD slot = 5; slot <= kSlots; ++slot) {
    const std::u16string name = u"User " + std::u16string(1, static_cast<char16_t>(u'A' + slot - 5));
    StoreUserFavorite(slot, name.c_str(), settings.data());
    all.push_back(slot);
  }
  WriteIndex(all);
  pt::ExpectMessageBox({IDOK, W(u"there are 28 already"), std::nullopt, kWarning});
  RunSaveDialog([&](HWND dialog) {
    TypeOver(dialog, FAV_SAVE_NAME_COMBO, u"One more");
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_SAVE_OK));
    pt::PumpMessages();
    EXPECT_TRUE(IsWindowVisible(dialog));
  });
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(Index(), all);
  EXPECT_EQ(Entries().size(), all.size());
}

// In code page 932: a seventeenth double-byte character of a name is cut
// away as it is typed; a comment edit that would make 256 bytes is undone.
TEST_F(FavoritesSave, TypedNamesAndCommentsKeepWithinTheirBytes) {
  FirstStart();
  ASSERT_TRUE(pt::SetAnsiCodePage(932));
  const std::u16string comment = Repeat(kWideA, 127) + u"a";  // 255 bytes
  RunSaveDialog([&](HWND dialog) {
    TypeOver(dialog, FAV_SAVE_NAME_COMBO, Repeat(kWideA, 17));
    EXPECT_EQ(Text(dialog, FAV_SAVE_NAME_COMBO), W(Repeat(kWideA, 16).c_str()));
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(GetDlgItem(dialog, FAV_SAVE_NAME_COMBO), CB_GETEDITSEL, reinterpret_cast<WPARAM>(&start),
                 reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 16u);
    EXPECT_EQ(end, 16u);
    TypeOver(dialog, FAV_SAVE_COMMENT_EDIT, comment + kWideA);
    EXPECT_EQ(Text(dialog, FAV_SAVE_COMMENT_EDIT), W(comment.c_str()));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_SAVE_OK));
  });
  const std::vector<FavoriteEntry> entries = Entries();
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(WText(entries[0].szName), W(Repeat(kWideA, 16).c_str()));
  EXPECT_EQ(WText(entries[0].pszComment), W(comment.c_str()));
}

// Leaving by Cancel hands the focus to Cancel without a check of the field
// it leaves; nothing is stored.
TEST_F(FavoritesSave, CancelTakesTheFocusWithoutAMessage) {
  FirstStart();
  const std::vector<WORD> before = Index();
  RunSaveDialog([&](HWND dialog) {
    TypeOver(dialog, FAV_SAVE_NAME_COMBO, u"Standard");
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, dialog, GetParent(dialog), 35, WM_NOTIFY, PG_TYPE_DIALOG));
    ASSERT_TRUE(PG_SetContextAction(&context, PG_ACTION_CANCEL));
    NMHDR leave{dialog, 0, static_cast<UINT>(PSN_KILLACTIVE)};
    for (INT id : {FAV_SAVE_NAME_COMBO, FAV_SAVE_COMMENT_EDIT}) {
      ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, id)));
      const CtrlInfo* item = PG_FindItemByControlId(dialog, 35, id);
      ASSERT_NE(item, nullptr);
      item->pfnHandler(&context, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&leave), item, nullptr);
      EXPECT_EQ(GetFocus(), GetDlgItem(dialog, PG_COMMON_CANCEL)) << id;
    }
    ASSERT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL));
  });
  EXPECT_TRUE(pt::ShownMessageBoxes().empty());
  EXPECT_EQ(Index(), before);
}

}  // namespace favorites_save_test
