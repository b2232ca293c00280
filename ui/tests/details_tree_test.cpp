// The favourites details tree of the manage dialog, filled inside the custom
// size dialog (window 55) with a tree control added to it, over the default
// database made a model of device kind 4 with the settings of
// fixtures/details_tree_model.ddds (FAVTREE): which rows a stored favourite
// shows, how its values read, what is marked "*" and which branches open.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include <platform/testing_kernel.h>

#include "custom_size_env.h"
#include "favorites/details_tree.h"
#include "favorites/favorites_state.h"
#include "stores/paper_margin_entry.h"
#include "stores/user_store.h"

namespace details_tree_test {

using namespace custom_size_env;

constexpr WORD kSlot = 3;
constexpr DWORD kItemSets = 0x8000000;
constexpr DWORD kAltPassword = 0x40000000;

struct Row {
  int depth;
  WText text;
  bool expanded;
};

std::vector<WText> Texts(std::initializer_list<const char16_t*> texts) {
  std::vector<WText> out;
  for (const char16_t* t : texts) out.push_back(W(t));
  return out;
}

class DetailsTree : public CustomSizeEnv {
 protected:
  FavoritesState favorites{};
  // The model: a colour one unless a fixture says otherwise.
  const char16_t* treeDatabase = u"F:\\FAVTREE.DDD";

  void SetUp() override {
    databasePath = treeDatabase;
    CustomSizeEnv::SetUp();
    favorites.nSlotCount = 24;
    ASSERT_TRUE(FAV_SetState(&state, &favorites));
  }
  void TearDown() override {
    if (favorites.pScratchSettings != nullptr) GlobalFree(favorites.pScratchSettings);
    FAV_SetState(&state, nullptr);
    CustomSizeEnv::TearDown();
  }

  void SetText(WORD wId, const char16_t* text) {
    LPCWSTR value = W(text);
    ASSERT_EQ(DMAC_SetValue(wId, settings.data(), printer.data(), DMA_TYPE_TEXT,
                            (lstrlenW(value) + 1) * static_cast<INT>(sizeof(WCHAR)), &value),
              DMA_OK)
        << wId;
  }

  // Every number the model database has a default for takes that default,
  // so that a stored favourite equals the model's defaults.
  void ApplyModelDefaults() {
    for (DWORD id = 1; id < 0x9000; ++id) {
      ULONG_PTR value = 0;
      WORD type = 0;
      WORD status = 0;
      if (!DDD_GetDefaultValue(model, static_cast<WORD>(id), &value, &type, &status)) continue;
      WORD current = 0;
      INT size = 0;
      ULONG_PTR old = 0;
      if (type != DMA_TYPE_TEXT &&
          DMAC_GetValue(static_cast<WORD>(id), settings.data(), printer.data(), &current, &size, &old) == DMA_OK &&
          current != DMA_TYPE_TEXT)
        DMAC_SetValue(static_cast<WORD>(id), settings.data(), printer.data(), current, size, &value);
      DDD_FreeDefaultValue(value, type);
    }
  }

  // Stores the test's settings as favourite kSlot.
  void StoreFavorite() {
    const DWORD flag = FAV_FLAG_USER;
    ASSERT_TRUE(USTORE_WriteFavorite(hPrinter, model, kSlot, settings.data(), W(u"Mine"), W(u""), &flag));
  }
  // Stores the model's defaults with `change` made as favourite kSlot; the
  // dialog still opens over the defaults.
  void StoreChanged(const std::function<void()>& change) {
    const std::vector<BYTE> kept = settings;
    change();
    StoreFavorite();
    settings = kept;
  }

  // Fills a tree on the open dialog with favourite kSlot; its rows, and the
  // tree window to `act` while the dialog is still open.
  std::vector<Row> Fill(const std::function<void(HWND dialog, HWND tree)>& act = nullptr) {
    std::vector<Row> rows;
    RunSizeDialog([&](HWND dialog) {
      MoveWindow(dialog, 0, 0, 420, 640, TRUE);
      HWND tree = CreateWindowExW(0, WC_TREEVIEWW, W(u""),
                                  WS_CHILD | WS_VISIBLE | WS_BORDER | TVS_HASBUTTONS | TVS_SHOWSELALWAYS, 4, 4,
                                  400, 600, dialog,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(FAV_DETAILS_TREE)), nullptr,
                                  nullptr);
      ASSERT_NE(tree, nullptr);
      SendMessageW(tree, WM_SETFONT, SendMessageW(dialog, WM_GETFONT, 0, 0), FALSE);
      WindowContext call(dialog, 55, WM_NOTIFY, PG_TYPE_DIALOG);
      EXPECT_TRUE(FAV_ShowFavoriteDetails(&call.context, dialog, model, kSlot, tree));
      for (const auto& item : pt::ListTreeItems(tree)) rows.push_back(Row{item.depth, item.text, item.expanded});
      if (act) act(dialog, tree);
    });
    return rows;
  }

  static std::string Narrow(const WText& text) {
    std::string out;
    for (WCHAR c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
  }

  static std::string Dump(const std::vector<Row>& rows) {
    std::string out;
    for (const Row& r : rows) {
      out += std::string(static_cast<std::size_t>(r.depth) * 2, ' ') + (r.expanded ? "[+] " : "") +
             Narrow(r.text) + "\n";
    }
    return out;
  }

  // The row whose text (without its marker) begins with `label`.
  static const Row* Find(const std::vector<Row>& rows, const char16_t* label) {
    const WText wanted = W(label);
    for (const Row& r : rows) {
      const WText bare = !r.text.empty() && r.text[0] == u'*' ? r.text.substr(1) : r.text;
      if (bare.compare(0, wanted.size(), wanted) == 0) return &r;
    }
    return nullptr;
  }

  // The texts of the rows above the first row that begins with `label`,
  // outermost first; empty when there is no such row.
  static std::vector<WText> PathTo(const std::vector<Row>& rows, const char16_t* label) {
    const Row* row = Find(rows, label);
    std::vector<WText> path;
    if (row == nullptr) return path;
    int depth = row->depth;
    for (const Row* r = row; r != rows.data();) {
      --r;
      if (r->depth < depth) {
        path.insert(path.begin(), r->text);
        depth = r->depth;
      }
    }
    return path;
  }

  // The value part of a setting row.
  static WText ValueOf(const Row& row) {
    const std::size_t at = row.text.find(W(u" : "));
    return at == WText::npos ? WText() : row.text.substr(at + 3);
  }

  // The texts of the rows right below the root row `heading`.
  static std::vector<WText> ChildrenOf(const std::vector<Row>& rows, const char16_t* heading) {
    std::vector<WText> children;
    std::size_t i = 0;
    while (i < rows.size() && !(rows[i].depth == 0 && rows[i].text == W(heading))) ++i;
    for (++i; i < rows.size() && rows[i].depth > 0; ++i)
      if (rows[i].depth == 1) children.push_back(rows[i].text);
    return children;
  }

  // The colour heading follows the model's colour kind: a colour model starts
  // it with the colour mode and puts the cyan settings inside the colour
  // balance, a monochrome one has neither and the cyan settings straight
  // below the heading.
  static void ExpectColourRows(const std::vector<Row>& rows, bool colour) {
    EXPECT_EQ(PathTo(rows, u"Density : "),
              colour ? Texts({u"Color", u"Color balance", u"Cyan"}) : Texts({u"Color", u"Cyan"}));
    const std::vector<WText> children = ChildrenOf(rows, u"Color");
    ASSERT_FALSE(children.empty());
    EXPECT_EQ(children.front() == W(u"Color mode : Color"), colour);
    EXPECT_EQ(std::find(children.begin(), children.end(), W(u"Color balance")) != children.end(), colour);
  }
};

// The same model stated monochrome.
class MonochromeDetailsTree : public DetailsTree {
 protected:
  MonochromeDetailsTree() { treeDatabase = u"F:\\FAVMONO.DDD"; }
};

// Which rows show and which open, for favourites that differ from the
// model's defaults in one way each.
TEST_F(DetailsTree, MarksWhatDiffersAndOpensOnlyItsBranches) {
  ApplyModelDefaults();
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> changes;
    const char16_t* markedRow;  // null: nothing marked
    std::vector<const char16_t*> expanded;
  };
  const Case cases[] = {
      {"defaults", {}, nullptr, {}},
      {"staple", {{320, 1}}, u"Staple : Top left", {u"Main settings"}},
      {"overlay offset", {{268, 12}}, u"Overlay offset : 12", {u"Page layout", u"Placement", u"Overlay"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreChanged([&] {
      for (const auto& [id, value] : c.changes) Set(id, value);
    });
    const auto rows = Fill();
    ASSERT_FALSE(rows.empty());
    std::vector<WText> marked;
    std::vector<WText> expanded;
    for (const Row& r : rows) {
      if (!r.text.empty() && r.text[0] == u'*') marked.push_back(r.text.substr(1));
      if (r.expanded) expanded.push_back(r.text);
    }
    std::vector<WText> wantedMarked;
    if (c.markedRow != nullptr) wantedMarked.push_back(W(c.markedRow));
    std::vector<WText> wantedExpanded;
    for (const char16_t* e : c.expanded) wantedExpanded.push_back(W(e));
    EXPECT_EQ(marked, wantedMarked) << Dump(rows);
    EXPECT_EQ(expanded, wantedExpanded) << Dump(rows);
  }
}

// The defaults the driver builds are the model's: a favourite saved from
// them differs in nothing (every default of the fixture has the type its
// setting is stored in, so no group of the build stops early).
TEST_F(DetailsTree, AFavouriteOfTheBuiltDefaultsHasNothingMarked) {
  EXPECT_EQ(Get(270), 2u) << "the colour mode's default option";
  EXPECT_EQ(Get(295), 1u) << "one page per sheet";
  StoreFavorite();
  const auto rows = Fill();
  ASSERT_FALSE(rows.empty());
  for (const Row& r : rows) {
    EXPECT_FALSE(!r.text.empty() && r.text[0] == u'*') << Dump(rows);
    EXPECT_FALSE(r.expanded) << Dump(rows);
  }
}

// A feature named "!..." hides its row, a heading left without rows goes, a
// feature name loses its line feeds (a label is cut at the first one).
TEST_F(DetailsTree, HidesMarkedFeaturesAndEmptyHeadings) {
  ApplyModelDefaults();
  StoreChanged([&] { Set(334, 3); });  // a box job: 435, 436, 335 (named "!..."), 1831
  state.adwCapabilities[0] |= kItemSets;
  const auto rows = Fill();
  EXPECT_EQ(Find(rows, u"Spool detail"), nullptr) << Dump(rows);
  EXPECT_EQ(Find(rows, u"!Spool detail"), nullptr);
  const Row* box = Find(rows, u"Box password : ");
  ASSERT_NE(box, nullptr) << Dump(rows);
  EXPECT_EQ(box->depth, 2);
  // The special pages keep the paper pair and lose the second paper, whose
  // settings the model does not have.
  EXPECT_NE(Find(rows, u"Special pages"), nullptr);
  EXPECT_NE(Find(rows, u"Paper"), nullptr);
  EXPECT_EQ(Find(rows, u"Second paper"), nullptr) << Dump(rows);
  EXPECT_NE(Find(rows, u"Inserted pages"), nullptr) << Dump(rows);
  // The device settings of kind 4 have no setting in this model.
  EXPECT_EQ(Find(rows, u"Device settings"), nullptr);
}

// Passwords show one asterisk per character; models with the coded
// password read it from its other setting and decode it first.
TEST_F(DetailsTree, PasswordsShowAsAsterisks) {
  ApplyModelDefaults();
  struct Case {
    WORD jobType;
    WORD setting;
    WORD coded;
    const char16_t* label;
  };
  const Case cases[] = {{1, 5130, 5159, u"Password : "}, {3, 436, 1858, u"Box password : "}};
  for (const Case& c : cases) {
    for (bool codedModel : {false, true}) {
      SCOPED_TRACE(std::to_string(c.setting) + (codedModel ? " coded" : ""));
      LPWSTR coded = nullptr;
      ASSERT_TRUE(CODEC_TransformText(CODEC_TRANSFORM_ENCODE, W(u"9876543"), &coded));
      StoreChanged([&] {
        Set(334, c.jobType);
        SetText(c.setting, u"1234");
        SetText(c.coded, reinterpret_cast<const char16_t*>(coded));
      });
      GlobalFree(coded);
      if (codedModel) {
        state.adwCapabilities[0] |= kAltPassword;
      } else {
        state.adwCapabilities[0] &= ~kAltPassword;
      }
      const auto rows = Fill();
      const Row* row = Find(rows, c.label);
      ASSERT_NE(row, nullptr) << Dump(rows);
      const WText stars = W(codedModel ? u"*******" : u"****");
      EXPECT_EQ(row->text.substr(row->text.size() - stars.size()), stars);
      EXPECT_EQ(row->text.find(u'1'), WText::npos);
      EXPECT_EQ(row->text.find(u'9'), WText::npos);
    }
  }
}

// The separator pages list their non-zero page numbers.
TEST_F(DetailsTree, SeparatorPagesShowTheirList) {
  ApplyModelDefaults();
  state.adwCapabilities[0] |= kItemSets;
  StoreChanged([&] {
    Set(1834, 3);
    Set(1835, 10);
  });
  const auto rows = Fill();
  const Row* row = Find(rows, u"Separator pages : ");
  ASSERT_NE(row, nullptr) << Dump(rows);
  EXPECT_EQ(row->text, W(u"*Separator pages : 3,10"));
}

// Lengths in tenths of a millimetre, or in inches with two places when the
// sheet shows inches.
TEST_F(DetailsTree, LengthsFollowTheSheetsUnit) {
  ApplyModelDefaults();
  StoreChanged([&] { Set(268, 12); });
  for (SHORT units : {0, 1}) {
    state.nUnitSystem = units;
    state.nMeasureSystem = units;  // the dialog takes the unit from it as it opens
    const auto rows = Fill();
    const Row* row = Find(rows, u"Overlay offset : ");
    ASSERT_NE(row, nullptr) << Dump(rows);
    EXPECT_EQ(row->text, W(units == 1 ? u"*Overlay offset : 0.5" : u"*Overlay offset : 12"));
  }
  state.nUnitSystem = 0;
  state.nMeasureSystem = 0;
}

// The margin group appears only when the margins are set per paper: a row
// per paper of the model with its four margins, stored or default, and only
// the papers with a changed margin open.
TEST_F(DetailsTree, MarginGroupOnlyWhenMarginsArePerPaper) {
  ApplyModelDefaults();
  StoreFavorite();
  auto rows = Fill();
  EXPECT_EQ(Find(rows, u"Left : "), nullptr) << Dump(rows);

  StoreChanged([&] { Set(387, 1); });
  HKEY key = nullptr;
  ASSERT_TRUE(USTORE_OpenFavoriteMarginKey(hPrinter, model, kSlot, &key));
  const LONG stored[4] = {100, 46, 46, 46};
  ASSERT_TRUE(USTORE_WriteFavoriteMargin(key, 9, stored));
  RegCloseKey(key);
  rows = Fill();
  std::size_t papers = 0;
  std::size_t opened = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i + 4 >= rows.size() || rows[i + 1].text.find(W(u"Left : ")) == WText::npos) continue;
    ++papers;
    EXPECT_NE(rows[i + 2].text.find(W(u"Right : ")), WText::npos);
    EXPECT_NE(rows[i + 3].text.find(W(u"Top : ")), WText::npos);
    EXPECT_NE(rows[i + 4].text.find(W(u"Bottom : ")), WText::npos);
    if (rows[i].expanded) ++opened;
  }
  EXPECT_EQ(papers, 10u) << Dump(rows);
  EXPECT_EQ(opened, 1u) << Dump(rows);
}

// A custom paper is shown by its caption; the platform-checked setting shows
// on this platform.
TEST_F(DetailsTree, CustomPaperByCaption) {
  ApplyModelDefaults();
  StoreChanged([&] {
    Set(8, 262);
    Set(5889, 1000);
    Set(5909, 2000);
    SetText(5929, u"Card");
  });
  const auto rows = Fill([&](HWND dialog, HWND tree) {
    SetFocus(tree);
    TreeView_SelectItem(tree, TreeView_GetChild(tree, TreeView_GetRoot(tree)));
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(dialog, PicturePath("favorites_details_tree.png")));
  });
  const Row* paper = Find(rows, u"Paper size : ");
  ASSERT_NE(paper, nullptr) << Dump(rows);
  EXPECT_NE(paper->text.find(W(u"Card")), WText::npos) << Narrow(paper->text);
  EXPECT_NE(Find(rows, u"Platform detail : Standard"), nullptr) << Dump(rows);
}

// The platform-checked setting shows only past the platform check.
TEST_F(DetailsTree, PlatformCheckedSettingNeedsThePlatform) {
  ApplyModelDefaults();
  StoreFavorite();
  for (const auto version : {pt::WindowsVersion::NT4, pt::WindowsVersion::XP}) {
    pt::SetWindowsVersion(version);
    const auto rows = Fill();
    const bool past = version == pt::WindowsVersion::XP;
    EXPECT_EQ(Find(rows, u"Platform detail : ") != nullptr, past) << Dump(rows);
    EXPECT_NE(Find(rows, u"Color mode : "), nullptr);
  }
}

// Rows whose value does not come from their own setting alone: the scale
// shows the model's default while its switch is off, the device font size
// has one decimal place in place of its option's text, and the colour
// profiles are labelled by their switches and show the driver's or the
// printer's profile unless their own switch is on.
TEST_F(DetailsTree, ValuesThatFollowOtherSettings) {
  ApplyModelDefaults();
  struct Case {
    const char* what;
    std::vector<std::pair<WORD, DWORD>> numbers;
    const char16_t* label;
    const char16_t* value;
  };
  const Case cases[] = {
      {"scale, switch off", {{1324, 0}, {11, 50}}, u"Scale : ", u"100"},
      {"scale, switch on", {{1324, 1}, {11, 50}}, u"Scale : ", u"50"},
      {"font size as stored", {}, u"Device font size : ", u"12.0"},
      {"font size changed", {{385, 105}}, u"Device font size : ", u"10.5"},
      {"RGB profile off", {}, u"RGB profile : ", u"Driver's color profile"},
      {"RGB profile on", {{1303, 1}}, u"RGB profile : ", u"sRGB.icm"},
      {"CMYK profile off", {{1303, 1}}, u"CMYK profile : ", u"Driver's color profile"},
      {"CMYK profile on", {{1304, 1}}, u"CMYK profile : ", u"Press.icm"},
      {"printer's CMYK profile", {{1305, 1}}, u"CMYK profile : ", u"Printer's color profile"},
      {"printer's before the own", {{1304, 1}, {1305, 1}}, u"CMYK profile : ", u"Printer's color profile"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreChanged([&] {
      SetText(1832, u"sRGB.icm");
      SetText(1833, u"Press.icm");
      for (const auto& [id, value] : c.numbers) Set(id, value);
    });
    const auto rows = Fill();
    const Row* row = Find(rows, c.label);
    ASSERT_NE(row, nullptr) << Dump(rows);
    EXPECT_EQ(ValueOf(*row), W(c.value)) << Narrow(row->text);
  }
}

// The main settings follow the main page's layout: the paper settings under
// their heading (layouts 1 and 2), the finisher's under theirs (layout 2),
// all on one level without the staple (layout 3).
TEST_F(DetailsTree, MainSettingsFollowTheMainPagesLayout) {
  constexpr WORD kFinisher = 4359;
  constexpr DWORD kLayout580Bit = 1u << (47 - 32);
  ApplyModelDefaults();
  StoreFavorite();
  struct Case {
    const char* what;
    DWORD finisher;
    bool layout580;
    std::vector<WText> paperPath;
    std::vector<WText> staplePath;  // empty: no staple row
  };
  const Case cases[] = {
      {"layout 1", 0, false, Texts({u"Main settings", u"Paper"}), Texts({u"Main settings"})},
      {"layout 2", 3, false, Texts({u"Main settings", u"Paper"}), Texts({u"Main settings", u"Finishing"})},
      {"layout 2, other finisher", 4, false, Texts({u"Main settings", u"Paper"}),
       Texts({u"Main settings", u"Finishing"})},
      {"layout 3", 3, true, Texts({u"Main settings"}), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Set(kFinisher, c.finisher);
    if (c.layout580) {
      state.adwCapabilities[1] |= kLayout580Bit;
    } else {
      state.adwCapabilities[1] &= ~kLayout580Bit;
    }
    const auto rows = Fill();
    EXPECT_EQ(PathTo(rows, u"Paper size : "), c.paperPath) << Dump(rows);
    EXPECT_EQ(PathTo(rows, u"Staple : "), c.staplePath) << Dump(rows);
    EXPECT_EQ(Find(rows, u"Finishing") != nullptr, c.finisher != 0 && !c.layout580);
  }
  state.adwCapabilities[1] &= ~kLayout580Bit;
}

// A printer of device kind 1 shows the first layout's main page whatever its
// finisher: its favourites list that page's settings under "Main settings".
class PrinterDetailsTree : public DetailsTree {
 protected:
  PrinterDetailsTree() { treeDatabase = u"F:\\FAVPRNT.DDD"; }
};

TEST_F(PrinterDetailsTree, MainSettingsAreThoseOfTheFirstLayout) {
  constexpr WORD kFinisher = 4359;
  ApplyModelDefaults();
  for (DWORD finisher : {0u, 3u}) {
    SCOPED_TRACE(finisher);
    Set(kFinisher, finisher);
    StoreFavorite();
    const auto rows = Fill();
    EXPECT_EQ(ChildrenOf(rows, u"Main settings").front(), W(u"Job type : Normal")) << Dump(rows);
    EXPECT_EQ(PathTo(rows, u"Paper size : "), Texts({u"Main settings", u"Paper"})) << Dump(rows);
    EXPECT_EQ(PathTo(rows, u"Staple : "), Texts({u"Main settings"}));
    EXPECT_EQ(Find(rows, u"Finishing"), nullptr);
  }
}

TEST_F(DetailsTree, ColourModelRows) {
  ApplyModelDefaults();
  StoreFavorite();
  const auto rows = Fill();
  SCOPED_TRACE(Dump(rows));
  ExpectColourRows(rows, true);
}

TEST_F(MonochromeDetailsTree, MonochromeModelRows) {
  ApplyModelDefaults();
  StoreFavorite();
  const auto rows = Fill();
  SCOPED_TRACE(Dump(rows));
  ExpectColourRows(rows, false);
}

TEST(FavoriteNames, CleanedAsRowsShowThem) {
  struct Case {
    const char16_t* name;
    BOOL firstLine;
    BOOL shown;
    const char16_t* text;
  };
  const Case cases[] = {{u"Box password\nof the job", FALSE, TRUE, u"Box passwordof the job"},
                        {u"Box password\nof the job", TRUE, TRUE, u"Box password"},
                        {u"!Hidden", FALSE, FALSE, u""},
                        {u"Plain", TRUE, TRUE, u"Plain"}};
  for (const Case& c : cases) {
    WCHAR out[64] = {};
    EXPECT_EQ(FAV_CleanFeatureName(W(c.name), c.firstLine, out, 64), c.shown);
    if (c.shown) {
      EXPECT_EQ(WText(out), W(c.text));
    }
  }
  WCHAR small[4] = {};
  EXPECT_TRUE(FAV_CleanFeatureName(W(u"Longer"), FALSE, small, 4));
  EXPECT_EQ(WText(small), W(u"Lon"));
  EXPECT_FALSE(FAV_CleanFeatureName(nullptr, FALSE, small, 4));
}

}  // namespace details_tree_test
