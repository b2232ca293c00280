// The favourites manage dialog (window 36) over favourites stored in the
// per-user registry of the FAVTREE model: what the buttons allow for the
// selected line, renaming, moving and deleting lines, and how OK and Cancel
// store the order and keep setting 442 on the main page's favourite.
#include <gtest/gtest.h>

#include <commctrl.h>
#include <platform/testing_comctl.h>

#include <string>
#include <vector>

#include "custom_size_env.h"
#include "devmode/devmode_internal.h"
#include "favorites/details_tree.h"
#include "favorites/favorites.h"
#include "favorites/favorites_file.h"
#include "favorites/manage_dialog.h"
#include "page_engine/keyed_list.h"
#include "stores/user_store.h"
#include "utilities.h"

namespace manage_dialog_test {

using namespace custom_size_env;

constexpr INT kSlots = 24;

struct Stored {
  const char16_t* name;
  WORD slot;
  DWORD flag;
};

// A built-in in slot 1 and three favourites of the user, in index order.
const Stored kFavorites[] = {
    {u"Standard", 1, FAV_FLAG_BUILT_IN},
    {u"Alpha", 3, FAV_FLAG_USER},
    {u"Beta", 4, FAV_FLAG_USER},
    {u"Gamma", 5, FAV_FLAG_USER},
};

class ManageDialog : public CustomSizeEnv {
 protected:
  FavoritesState favorites{};

  void SetUp() override {
    databasePath = u"F:\\FAVTREE.DDD";
    CustomSizeEnv::SetUp();
    favorites.nSlotCount = kSlots;
    ASSERT_TRUE(FAV_SetState(&state, &favorites));
    Store(kFavorites);
  }
  void TearDown() override {
    FreeDialog();
    FAV_FreeEntryList(&favorites);
    if (favorites.pScratchSettings != nullptr) GlobalFree(favorites.pScratchSettings);
    FAV_SetState(&state, nullptr);
    CustomSizeEnv::TearDown();
  }

  // Stores the favourites with "UserIndex" in their order and makes the
  // main page's list of them.
  template <std::size_t N>
  void Store(const Stored (&list)[N]) {
    std::vector<WORD> index(kSlots, 0);
    FAV_FreeEntryList(&favorites);
    favorites.pEntries = PG_CreateList();
    ASSERT_NE(favorites.pEntries, nullptr);
    for (std::size_t i = 0; i < N; ++i) {
      const Stored& f = list[i];
      ASSERT_TRUE(
          USTORE_WriteFavorite(hPrinter, model, f.slot, settings.data(), W(f.name), W(u"note"), &f.flag));
      index[i] = f.slot;
      auto* entry = static_cast<FavoriteEntry*>(GlobalAlloc(GPTR, sizeof(FavoriteEntry)));
      ASSERT_NE(entry, nullptr);
      lstrcpynW(entry->szName, W(f.name), 36);
      entry->pszComment = static_cast<LPWSTR>(GlobalAlloc(GPTR, 5 * sizeof(WCHAR)));
      lstrcpyW(entry->pszComment, W(u"note"));
      entry->dwFlag = f.flag;
      entry->dwSlot = f.slot;
      ASSERT_TRUE(PG_PushListNode(favorites.pEntries, f.slot, 0, entry));
    }
    ASSERT_TRUE(USTORE_WriteFavoriteIndex(hPrinter, model, index.data(), kSlots));
  }

  // The main page's selection as the manage button leaves it.
  void Select(INT position) {
    Set(FAV_SET_SELECTED_POSITION, position);
    favorites.dwManageEntryPosition = static_cast<DWORD>(position);
  }

  std::vector<WORD> StoredIndex() {
    std::vector<WORD> index(kSlots, 0xFFFF);
    EXPECT_TRUE(USTORE_ReadFavoriteIndex(hPrinter, model, index.data(), kSlots));
    while (!index.empty() && index.back() == 0) index.pop_back();
    return index;
  }

  std::vector<WText> ListNames() {
    std::vector<WText> names;
    for (INT i = 0; i < PG_GetListCount(favorites.pEntries); ++i)
      names.push_back(static_cast<FavoriteEntry*>(PG_GetListDataAt(favorites.pEntries, i))->szName);
    return names;
  }

  static std::vector<WText> Lines(HWND dialog) {
    std::vector<WText> lines;
    HWND list = GetDlgItem(dialog, FAV_MANAGE_LIST);
    const auto count = static_cast<INT>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (INT i = 0; i < count; ++i) {
      WCHAR text[64] = {};
      SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      lines.push_back(text);
    }
    return lines;
  }

  WText CurrentText(WORD wId) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    if (DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value) !=
            DMA_OK ||
        type != DMA_TYPE_TEXT || value == 0)
      return W(u"(unreadable)");
    return reinterpret_cast<LPCWSTR>(value);
  }

  static bool Enabled(HWND dialog, INT id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

  static void Pick(HWND dialog, INT line) {
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(dialog, FAV_MANAGE_LIST), line));
    pt::PumpMessages();
  }

  void ExpectDeleteQuestion() {
    pt::ExpectMessageBox(
        {IDOK, W(u"Favorites: delete the selected item?"), std::nullopt, MB_OKCANCEL | MB_ICONINFORMATION});
  }
};

std::vector<WText> Names(std::initializer_list<const char16_t*> names) {
  std::vector<WText> out;
  for (const char16_t* n : names) out.push_back(W(n));
  return out;
}

// Which buttons and fields serve the selected line.
TEST_F(ManageDialog, ControlsFollowTheSelectedLine) {
  struct Case {
    INT line;
    bool own, up, down;
  };
  const Case cases[] = {
      {0, false, false, true},  // the built-in at the top
      {1, true, true, true},
      {3, true, true, false},  // the last line
  };
  Select(0);
  RunDialogWindow(36, [&](HWND dialog) {
    EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Beta", u"Gamma"}));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.line);
      Pick(dialog, c.line);
      EXPECT_EQ(pt::WindowText(GetDlgItem(dialog, FAV_MANAGE_NAME_EDIT)), W(kFavorites[c.line].name));
      const INT ownControls[] = {FAV_MANAGE_NAME_EDIT,     FAV_MANAGE_COMMENT_EDIT, FAV_MANAGE_NAME_LABEL,
                                 FAV_MANAGE_COMMENT_LABEL, FAV_MANAGE_DELETE,       FAV_MANAGE_EXPORT};
      for (INT id : ownControls) EXPECT_EQ(Enabled(dialog, id), c.own) << id;
      EXPECT_EQ(Enabled(dialog, FAV_MANAGE_UP), c.up);
      EXPECT_EQ(Enabled(dialog, FAV_MANAGE_DOWN), c.down);
      EXPECT_TRUE(Enabled(dialog, FAV_MANAGE_IMPORT));
      EXPECT_GT(SendDlgItemMessageW(dialog, FAV_DETAILS_TREE, TVM_GETCOUNT, 0, 0), 0);
    }
  });
}

// With as many lines as slots nothing more can be imported.
TEST_F(ManageDialog, ImportNeedsAFreeSlot) {
  for (const INT slots : {4, 5}) {
    favorites.nSlotCount = slots;
    Select(1);
    RunDialogWindow(36,
                    [&](HWND dialog) { EXPECT_EQ(Enabled(dialog, FAV_MANAGE_IMPORT), slots > 4) << slots; });
  }
}

// A user favourite's name may not be another line's: the message names it
// and the field gets the line's name back; an accepted name renames the line.
TEST_F(ManageDialog, RenamingChecksTheOtherLines) {
  Select(1);
  pt::ExpectMessageBox({IDOK, W(u"'Beta' is already used"), std::nullopt, MB_OK | MB_ICONWARNING});
  RunDialogWindow(36, [&](HWND dialog) {
    HWND name = GetDlgItem(dialog, FAV_MANAGE_NAME_EDIT);
    ASSERT_TRUE(pt::FocusControl(name));
    SendMessageW(name, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(name, W(u"Beta")));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, FAV_MANAGE_COMMENT_EDIT)));
    pt::PumpMessages();
    EXPECT_EQ(pt::WindowText(name), W(u"Alpha"));
    EXPECT_EQ(GetFocus(), name);

    SendMessageW(name, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(name, W(u"Delta")));
    ASSERT_TRUE(pt::FocusControl(GetDlgItem(dialog, FAV_MANAGE_COMMENT_EDIT)));
    pt::PumpMessages();
    EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Delta", u"Beta", u"Gamma"}));
  });
  EXPECT_EQ(pt::ShownMessageBoxes().size(), 1u);
}

// While the name field holds a refused name the buttons do nothing.
TEST_F(ManageDialog, ButtonsWaitForAnAcceptedName) {
  Select(2);
  pt::ExpectMessageBox({IDOK, W(u"'Alpha' is already used"), std::nullopt, MB_OK | MB_ICONWARNING});
  RunDialogWindow(36, [&](HWND dialog) {
    HWND name = GetDlgItem(dialog, FAV_MANAGE_NAME_EDIT);
    ASSERT_TRUE(pt::FocusControl(name));
    SendMessageW(name, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(name, W(u"Alpha")));
    // The button's mnemonic: the click comes while the name field keeps the focus.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FAV_MANAGE_UP, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, FAV_MANAGE_UP)));
    pt::PumpMessages();
    EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Beta", u"Gamma"}));
    EXPECT_EQ(pt::WindowText(name), W(u"Beta"));
  });
}

// Moving a line up and OK: "UserIndex" in the new order, 442 follows the
// favourite that was selected, the main page's list takes the new order.
TEST_F(ManageDialog, MovedUpAndOkStoresTheOrder) {
  Select(3);
  const INT_PTR answer = RunDialogWindow(36, [&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_UP));
    pt::PumpMessages();
    EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Gamma", u"Beta"}));
    EXPECT_EQ(SendDlgItemMessageW(dialog, FAV_MANAGE_LIST, LB_GETCURSEL, 0, 0), 2);
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_OK));
  });
  EXPECT_EQ(answer, PG_ACTION_OK);
  EXPECT_EQ(StoredIndex(), (std::vector<WORD>{1, 3, 5, 4}));
  EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), 2);
  EXPECT_EQ(ListNames(), Names({u"Standard", u"Alpha", u"Gamma", u"Beta"}));
}

// A deletion is stored at once and survives Cancel; 442 is corrected.
TEST_F(ManageDialog, DeletionSurvivesCancel) {
  struct Case {
    INT selected;  // 442 and the line shown first
    INT deleted;
    INT after;
    std::vector<WORD> index;
  };
  const Case cases[] = {
      {2, 2, 0, {1, 3, 5}},  // the selected favourite: slot 1's position
      {2, 1, 1, {1, 4, 5}},  // one above it: it moves up one place
      {1, 3, 1, {1, 3, 4}},  // one below it: nothing moves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    Store(kFavorites);
    Select(c.selected);
    ExpectDeleteQuestion();
    const INT_PTR answer = RunDialogWindow(36, [&](HWND dialog) {
      Pick(dialog, c.deleted);
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_DELETE));
      pt::PumpMessages();
      EXPECT_EQ(Lines(dialog).size(), 3u);
      EXPECT_EQ(SendDlgItemMessageW(dialog, FAV_MANAGE_LIST, LB_GETCURSEL, 0, 0), 0) << "slot 1 is selected";
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_CANCEL));
    });
    EXPECT_EQ(answer, PG_ACTION_CANCEL);
    EXPECT_EQ(StoredIndex(), c.index);
    EXPECT_EQ(Current(FAV_SET_SELECTED_POSITION), c.after);
    EXPECT_EQ(PG_GetListCount(favorites.pEntries), 3);
    pt::ResetMessageBoxes();
  }
}

// A built-in cannot be deleted: the button only turns itself off.
TEST_F(ManageDialog, BuiltInIsNotDeleted) {
  Select(0);
  RunDialogWindow(36, [&](HWND dialog) {
    // The button is off for a built-in; sent as a click it still refuses.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(FAV_MANAGE_DELETE, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, FAV_MANAGE_DELETE)));
    EXPECT_EQ(Lines(dialog).size(), 4u);
    EXPECT_FALSE(Enabled(dialog, FAV_MANAGE_DELETE));
  });
  EXPECT_EQ(StoredIndex(), (std::vector<WORD>{1, 3, 4, 5}));
}

// The dialog as a person sees it, a branch of the tree open.
TEST_F(ManageDialog, Picture) {
  // Favourites that differ from the model in a staple and an overlay offset,
  // so the tree opens the branches that hold them.
  Set(320, 1);
  Set(268, 12);
  Store(kFavorites);
  Select(2);
  RunDialogWindow(36, [&](HWND dialog) {
    HWND tree = GetDlgItem(dialog, FAV_DETAILS_TREE);
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    ASSERT_NE(root, nullptr);
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(root));
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("manage_favorites.png")));
  });
}

// Export: the name without the characters a file name cannot hold is
// proposed, the shared folder is made, the file written where the user
// chose and setting 375 emptied afterwards.
TEST_F(ManageDialog, ExportProposesACleanName) {
  const Stored named[] = {{u"Standard", 1, FAV_FLAG_BUILT_IN},
                          {u"A/B:C\\D,E;F*G?H\"I<J>K|L", 3, FAV_FLAG_USER}};
  Store(named);
  Select(1);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAV_SHARED_FOLDER_KIND, folder, MAX_PATH));
  EXPECT_EQ(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
  const WText path = WText(folder) + W(u"\\ABCDEFGHIJKL.kfv");
  pt::FileDialogAnswer answer;
  answer.path = path;
  pt::AnswerFileDialog(answer);
  RunDialogWindow(36, [&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_EXPORT));
    pt::PumpMessages();
  });
  EXPECT_EQ(CurrentText(FAV_SET_EXPORT_PATH), WText());
  const auto shown = pt::ShownFileDialogs();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(shown[0].save);
  EXPECT_EQ(shown[0].initialFile, W(u"ABCDEFGHIJKL"));
  EXPECT_NE(GetFileAttributesW(folder), INVALID_FILE_ATTRIBUTES);
  EXPECT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
}

// A write of the file that fails is reported with the path and leaves no file.
TEST_F(ManageDialog, FailedExportIsReported) {
  Select(1);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAV_SHARED_FOLDER_KIND, folder, MAX_PATH));
  const WText path = WText(folder) + W(u"\\Alpha.kfv");
  pt::FileDialogAnswer answer;
  answer.path = path;
  pt::AnswerFileDialog(answer);
  pt::ExpectMessageBox({IDOK, path, std::nullopt, MB_OK | MB_ICONWARNING});
  RunDialogWindow(36, [&](HWND dialog) {
    pt::FailNthCall("WritePrivateProfileStringW", 3);
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_EXPORT));
    pt::PumpMessages();
    pt::ClearFailures();
  });
  EXPECT_EQ(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(CurrentText(FAV_SET_EXPORT_PATH), WText());
}

// Import: a refused file shows its path and the dialog asks again; a good
// file appends a line, and a name another line has is shown with its
// message and left in the name field.
TEST_F(ManageDialog, ImportAppendsALine) {
  Select(1);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAV_SHARED_FOLDER_KIND, folder, MAX_PATH));
  const WText good = WText(folder) + W(u"\\Alpha.kfv");
  const WText bad = WText(folder) + W(u"\\Other.kfv");
  pt::FileDialogAnswer exported;
  exported.path = good;
  pt::AnswerFileDialog(exported);
  RunDialogWindow(36, [&](HWND dialog) { ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_EXPORT)); });
  ASSERT_NE(GetFileAttributesW(good.c_str()), INVALID_FILE_ATTRIBUTES);
  HANDLE file = CreateFileW(bad.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "[Nothing]\r\n", 11, &written, nullptr);
  CloseHandle(file);

  pt::FileDialogAnswer tries;
  tries.path = bad;
  pt::AnswerFileDialog(tries);
  tries.path = good;
  pt::AnswerFileDialog(tries);
  pt::ExpectMessageBox({IDOK, bad, std::nullopt, MB_OK | MB_ICONWARNING});
  pt::ExpectMessageBox({IDOK, W(u"'Alpha' is already used"), std::nullopt, MB_OK | MB_ICONWARNING});
  RunDialogWindow(36, [&](HWND dialog) {
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_IMPORT));
    pt::PumpMessages();
    EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Beta", u"Gamma", u"Alpha"}));
    EXPECT_EQ(SendDlgItemMessageW(dialog, FAV_MANAGE_LIST, LB_GETCURSEL, 0, 0), 4);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, FAV_MANAGE_NAME_EDIT));
    HWND name = GetDlgItem(dialog, FAV_MANAGE_NAME_EDIT);
    EXPECT_EQ(pt::WindowText(name), W(u"Alpha"));
    SendMessageW(name, EM_SETSEL, 0, -1);
    ASSERT_TRUE(pt::TypeText(name, W(u"Alpha 2")));
    ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_OK));
  });
  // The imported favourite took the free slot 2 and joins the index on OK.
  EXPECT_EQ(StoredIndex(), (std::vector<WORD>{1, 3, 4, 5, 2}));
  EXPECT_EQ(ListNames(), Names({u"Standard", u"Alpha", u"Beta", u"Gamma", u"Alpha 2"}));
}

// Import of a file whose settings the apply-time checks change: a secure job
// without the job text (the checks make it a normal job). The question names
// the favourite and the change; OK stores the corrected settings in the new
// slot and appends its line, Cancel imports nothing.
TEST_F(ManageDialog, ImportTheChecksChangeAsksFirst) {
  constexpr WORD kJobType = 334;
  constexpr WORD kJobText = 5129;
  constexpr WORD kSecureJob = 1;
  constexpr WORD kFreeSlot = 2;
  ASSERT_EQ(Get(kJobType), 0u);
  const std::vector<BYTE> normal = settings;
  Set(kJobType, kSecureJob);
  LPCWSTR empty = W(u"");
  ASSERT_EQ(DMAC_SetValue(kJobText, settings.data(), printer.data(), DMA_TYPE_TEXT, sizeof(WCHAR), &empty),
            DMA_OK);
  ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, model, 3, settings.data(), nullptr, nullptr, nullptr));
  settings = normal;

  Select(1);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_TRUE(UTIL_GetSharedFolder(FAV_SHARED_FOLDER_KIND, folder, MAX_PATH));
  const WText path = WText(folder) + W(u"\\Secure.kfv");
  pt::FileDialogAnswer answer;
  answer.path = path;
  pt::AnswerFileDialog(answer);
  RunDialogWindow(36, [&](HWND dialog) { ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_EXPORT)); });
  ASSERT_NE(GetFileAttributesW(path.c_str()), INVALID_FILE_ATTRIBUTES);
  // The file as it came from another user: a name this list does not have.
  ASSERT_TRUE(WritePrivateProfileStringW(W(u"Header"), W(u"Sel Name"), W(u"Secure"), path.c_str()));

  for (const INT choice : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(choice);
    pt::ResetMessageBoxes();
    pt::AnswerFileDialog(answer);
    pt::ExpectMessageBox({choice, std::nullopt, std::nullopt, MB_OKCANCEL | MB_ICONWARNING});
    RunDialogWindow(36, [&](HWND dialog) {
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_IMPORT));
      pt::PumpMessages();
      if (choice == IDCANCEL) {
        EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Beta", u"Gamma"}));
        return;
      }
      EXPECT_EQ(Lines(dialog), Names({u"Standard", u"Alpha", u"Beta", u"Gamma", u"Secure"}));
      ASSERT_TRUE(pt::ClickDlgItem(dialog, FAV_MANAGE_OK));
    });
    const auto shown = pt::ShownMessageBoxes();
    ASSERT_EQ(shown.size(), 1u);
    const WText& text = shown[0].text;
    EXPECT_EQ(text.rfind(W(u"Favorites: 'Secure' was changed"), 0), 0u) << ::testing::PrintToString(text);
    EXPECT_NE(text.find(W(u"Job type")), WText::npos) << ::testing::PrintToString(text);
    EXPECT_NE(text.find(W(u"Normal")), WText::npos) << ::testing::PrintToString(text);
    if (choice == IDCANCEL) {
      EXPECT_EQ(StoredIndex(), (std::vector<WORD>{1, 3, 4, 5}));
      continue;
    }
    EXPECT_EQ(StoredIndex(), (std::vector<WORD>{1, 3, 4, 5, kFreeSlot}));
    EXPECT_EQ(ListNames(), Names({u"Standard", u"Alpha", u"Beta", u"Gamma", u"Secure"}));
    std::vector<BYTE> stored(DMA_SETTINGS_BUFFER_SIZE, 0);
    FavoriteReadRequest request{};
    request.wNumber = kFreeSlot;
    request.pSettings = stored.data();
    request.wIndexCapacity = kSlots;
    ASSERT_TRUE(USTORE_ReadFavorite(hPrinter, model, settings.data(), printer.data(), &request));
    INT jobType = -1;
    ASSERT_TRUE(DEVM_ReadNumber(kJobType, stored.data(), printer.data(), &jobType));
    EXPECT_EQ(jobType, 0) << "the corrected settings are stored, not the file's";
  }
}

}  // namespace manage_dialog_test
