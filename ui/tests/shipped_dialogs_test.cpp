// Dialogs one level below the sheets over the model database the package
// ships, through the spooler's road (the real kestui, kestres.xrs's
// templates), as a new user meets them: the Further Settings page describes
// every choice of every setting it lists, Manage Favorites shows the main
// settings of the printer's own favourite, the job-type dialogs name the
// job's name and where it comes from apart (the typed name live only while
// it is the one used), the page order is live only with several pages a
// sheet, Custom Paper Sizes shows each default name once with its box and
// field agreeing, and the punch reads the same in every window that shows it.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "custom_paper/custom_paper_dialog.h"
#include "dialogs/job_type_dialogs.h"
#include "favorites/details_tree.h"
#include "favorites/favorites.h"
#include "page_engine/item_routing.h"
#include "pages/device_page.h"
#include "page_parts/main_page.h"
#include "pages/main_page_items.h"
#include "pages/settings_list_page.h"
#include "property_sheets_env.h"
#include "text_fit.h"
#include "window_steps.h"

namespace ui_entry_test {
namespace {

std::string Ascii(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A label as read, without its access key's marker.
std::u16string Unmarked(std::u16string text) {
  text.erase(std::remove(text.begin(), text.end(), u'&'), text.end());
  return text;
}

class ShippedDialogs : public PropertySheetsEnv {
 protected:
  ShippedDialogs() { resourceFile = u"kestres.xrs"; }

  // The page of the open sheet holding control `id`, shown as a user clicks
  // its tab.
  static HWND TabWith(HWND sheet, int id) {
    const auto read = pt::ReadPropertySheet(sheet);
    for (std::size_t tab = 0; read && tab < read->pages.size(); ++tab) {
      if (!pt::ClickSheetTab(sheet, static_cast<int>(tab))) break;
      HWND page = pt::ReadPropertySheet(sheet)->pages[tab].window;
      if (GetDlgItem(page, id) != nullptr) return page;
    }
    return nullptr;
  }

  // The document sheet of an untouched printer, opened on the page holding
  // control `id`; `act` plays that page, then the sheet is cancelled.
  // `input`: the device mode the sheet is opened on (else the printer's).
  void OnDocumentPage(int id, const std::function<void(HWND page)>& act, std::vector<BYTE>* input = nullptr) {
    DOCUMENTPROPERTYHEADER header =
        input == nullptr ? DocumentHeader(DM_COPY | DM_PROMPT)
                         : DocumentHeader(DM_COPY | DM_PROMPT | DM_IN_BUFFER, reinterpret_cast<PDEVMODEW>(input->data()));
    bool played = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = TabWith(sheet, id);
      ASSERT_NE(page, nullptr) << "no page holds " << id;
      played = true;
      act(page);
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
              CPSUI_CANCEL);
    EXPECT_TRUE(played);
  }

  // The dialog button `id` of `page` opens, played by `act` and closed by
  // `close` when `act` left it open.
  static void OnDialogOf(HWND page, int id, int close, const std::function<void(HWND dialog)>& act) {
    bool opened = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND dialog) {
      opened = true;
      UpdateWindow(dialog);
      pt::PumpMessages();
      act(dialog);
      if (IsWindow(dialog) && IsWindowVisible(dialog)) pt::ClickDlgItem(dialog, close);
    }});
    EXPECT_TRUE(pt::ClickDlgItem(page, id));
    pt::PumpMessages();
    EXPECT_TRUE(opened) << "button " << id << " opened nothing";
    if (!opened) pt::ResetModals();
  }
};

// The choices of the value combo, in order.
std::vector<std::string> ComboChoices(HWND combo) {
  std::vector<std::string> choices;
  for (const auto& text : pt::ItemTexts(combo)) choices.push_back(Ascii(text));
  return choices;
}

// The rows of the Further Settings list, by name.
std::vector<std::string> ListedSettings(HWND page) {
  std::vector<std::string> names;
  for (const auto& line : pt::ItemTexts(GetDlgItem(page, SLIST_LIST))) names.push_back(Ascii(line.substr(0, line.find(u'\t'))));
  return names;
}

// Every setting the Further Settings page lists offers its own choices in
// the value combo, picked by mouse or by arrow key, with a description of
// each choice that shows whole in the page's Description box.
TEST_F(ShippedDialogs, FurtherSettingsDescribeEveryChoiceOfEverySetting) {
  OnDocumentPage(SLIST_LIST, [&](HWND page) {
    // The two combos under the list are labelled with their settings' whole
    // names: "Text: Off" would read as if no text printed. Nothing prints
    // either setting, so both combos are greyed, and their labels with them.
    const std::pair<INT, const char*> labelled[] = {{SLIST_FIRST_COMBO, "Text enhancement:"},
                                                    {SLIST_SECOND_COMBO, "Graphics mode:"}};
    for (const auto& [id, name] : labelled) {
      HWND label = GetWindow(GetDlgItem(page, id), GW_HWNDPREV);
      std::string text = Ascii(pt::WindowText(label));
      text.erase(std::remove(text.begin(), text.end(), '&'), text.end());
      EXPECT_EQ(text, name);
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << name;
      EXPECT_FALSE(IsWindowEnabled(label)) << name << " stays black beside its greyed combo";
    }
    HWND list = GetDlgItem(page, SLIST_LIST);
    HWND combo = GetDlgItem(page, SLIST_VALUE_COMBO);
    HWND description = GetDlgItem(page, SLIST_DESCRIPTION);
    const LRESULT rows = SendMessageW(list, LB_GETCOUNT, 0, 0);
    // In colour, as an untouched printer prints, printing in black means
    // nothing and is left out (ThePrintersBlackAndGraysAreListedInTheColourModeThatUsesThem);
    // so is the tray selection, greyed since this printer lets no
    // application pick the tray.
    EXPECT_GE(rows, 4) << "the further settings the driver acts on";
    const std::vector<std::string> names = ListedSettings(page);
    EXPECT_EQ(std::find(names.begin(), names.end(), "Tray selection"), names.end());
    std::vector<std::vector<std::string>> offered;
    for (LRESULT row = 0; row < rows; ++row) {
      ASSERT_TRUE(pt::PickListItem(list, static_cast<int>(row)));
      pt::PumpMessages();
      const std::string label = Ascii(pt::WindowText(GetDlgItem(page, SLIST_VALUE_LABEL)));
      SCOPED_TRACE(label);
      // The list's row reads "setting<tab>value", the label "setting:", with
      // the same access key (R) for every row, underlined in the name as
      // every other label of the page has it: each listed name has an "r".
      const std::u16string line = pt::ItemTexts(list)[static_cast<std::size_t>(row)];
      const std::string name = Ascii(line.substr(0, line.find(u'\t')));
      const std::size_t key = name.find_first_of("rR");
      ASSERT_NE(key, std::string::npos) << "no letter to underline";
      EXPECT_EQ(Ascii(pt::WindowText(GetDlgItem(page, SLIST_VALUE_LABEL))),
                name.substr(0, key) + "&" + name.substr(key) + ":");
      ASSERT_TRUE(IsWindowVisible(combo) && IsWindowEnabled(combo));
      offered.push_back(ComboChoices(combo));
      EXPECT_GE(offered.back().size(), 2u);
      for (std::size_t choice = 0; choice < offered.back().size(); ++choice) {
        ASSERT_TRUE(pt::PickComboItem(combo, static_cast<int>(choice)));
        pt::PumpMessages();
        SCOPED_TRACE(Ascii(pt::WindowText(combo)));
        EXPECT_EQ(Ascii(pt::WindowText(combo)), offered.back()[choice]);
        EXPECT_TRUE(IsWindowVisible(description));
        EXPECT_FALSE(pt::WindowText(description).empty()) << "no description";
        EXPECT_TRUE(text_fit::StaticTextFits(description)) << "the description is cut";
      }
      ASSERT_TRUE(pt::PickComboItem(combo, 0));
      pt::PumpMessages();
    }
    // Each row's own choices, whichever row came before it: the arrow keys
    // walk the list as the mouse did.
    ASSERT_TRUE(pt::PickListItem(list, 0));
    ASSERT_TRUE(pt::FocusControl(list));
    for (LRESULT row = 1; row < rows; ++row) {
      SCOPED_TRACE(row);
      ASSERT_TRUE(pt::PressKey(list, VK_DOWN));
      pt::PumpMessages();
      EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), row);
      EXPECT_EQ(ComboChoices(combo), offered[static_cast<std::size_t>(row)]);
    }
    EXPECT_EQ(pt::ShownMessageBoxes().size(), 0u);
    ASSERT_TRUE(pt::PickListItem(list, 1));
    pt::PumpMessages();
    EXPECT_TRUE(pt::WriteWindowPng(GetParent(page), SheetPicture("shipped_further_settings_described.png")));
  });
}

// The renderer prints gray text and graphics with black toner alone (455)
// only in colour, and text and graphics in black (454) only in grayscale:
// each is a row of the Further Settings list in the colour mode that uses
// it, and left out in the other, as the list leaves out a greyed setting.
// In grayscale each choice of printing in black is offered and described.
TEST_F(ShippedDialogs, ThePrintersBlackAndGraysAreListedInTheColourModeThatUsesThem) {
  enum : int { kColourMode = 1079 };
  const auto has = [](const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
  };
  OnDocumentPage(SLIST_LIST, [&](HWND page) {
    HWND sheet = GetAncestor(page, GA_ROOT);
    std::vector<std::string> names = ListedSettings(page);
    EXPECT_TRUE(has(names, "Grays in black toner"));
    EXPECT_FALSE(has(names, "Print in black")) << "in colour";
    // Grayscale, picked on the colour page.
    HWND colourPage = TabWith(sheet, kColourMode);
    ASSERT_NE(colourPage, nullptr);
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(colourPage, kColourMode), 1));
    pt::PumpMessages();
    ASSERT_EQ(TabWith(sheet, SLIST_LIST), page);
    names = ListedSettings(page);
    EXPECT_FALSE(has(names, "Grays in black toner")) << "in grayscale";
    ASSERT_TRUE(has(names, "Print in black"));
    const int row = static_cast<int>(std::find(names.begin(), names.end(), "Print in black") - names.begin());
    ASSERT_TRUE(pt::PickListItem(GetDlgItem(page, SLIST_LIST), row));
    pt::PumpMessages();
    // Its label underlines its key as the others do, with no letter in
    // brackets after it.
    EXPECT_EQ(Ascii(pt::WindowText(GetDlgItem(page, SLIST_VALUE_LABEL))), "P&rint in black:");
    HWND combo = GetDlgItem(page, SLIST_VALUE_COMBO);
    ASSERT_TRUE(IsWindowVisible(combo) && IsWindowEnabled(combo));
    const std::vector<std::string> choices = ComboChoices(combo);
    EXPECT_EQ(choices, (std::vector<std::string>{"None", "Text", "Graphics", "Text and graphics"}));
    for (std::size_t choice = 0; choice < choices.size(); ++choice) {
      ASSERT_TRUE(pt::PickComboItem(combo, static_cast<int>(choice)));
      pt::PumpMessages();
      EXPECT_FALSE(pt::WindowText(GetDlgItem(page, SLIST_DESCRIPTION)).empty()) << choices[choice];
    }
    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_further_settings_grayscale.png")));
    // Colour again.
    ASSERT_TRUE(pt::PickComboItem(GetDlgItem(TabWith(sheet, kColourMode), kColourMode), 0));
    pt::PumpMessages();
    ASSERT_EQ(TabWith(sheet, SLIST_LIST), page);
    names = ListedSettings(page);
    EXPECT_TRUE(has(names, "Grays in black toner"));
    EXPECT_FALSE(has(names, "Print in black"));
    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_further_settings_colour.png")));
  });
}

// Manage Favorites shows the printer's own favourite with the main page's
// settings first, under "Main settings".
TEST_F(ShippedDialogs, ManageFavoritesShowsTheMainSettingsOfStandard) {
  OnDocumentPage(MAINP_FAVORITES_MANAGE, [&](HWND page) {
    OnDialogOf(page, MAINP_FAVORITES_MANAGE, PG_COMMON_CANCEL, [&](HWND dialog) {
      const auto rows = pt::ListTreeItems(GetDlgItem(dialog, FAV_DETAILS_TREE));
      std::vector<std::string> roots;
      for (const auto& row : rows)
        if (row.depth == 0) roots.push_back(Ascii(row.text));
      ASSERT_FALSE(roots.empty());
      EXPECT_EQ(roots.front(), "Main settings");
      const auto main = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.depth == 0; });
      ASSERT_NE(main + 1, rows.end());
      EXPECT_EQ(Ascii((main + 1)->text), "Job type : Normal");
      // Its punch is off: no edge is listed for a punch that does not punch.
      std::vector<std::string> texts;
      for (const auto& row : rows) texts.push_back(Ascii(row.text));
      EXPECT_NE(std::find(texts.begin(), texts.end(), "Punch : Off"), texts.end());
      EXPECT_TRUE(std::none_of(texts.begin(), texts.end(), [](const std::string& t) {
        return t.find("Punch edge") != std::string::npos;
      }));
      // Opened, as a user looks into it.
      EXPECT_TRUE(pt::ToggleTreeItem(GetDlgItem(dialog, FAV_DETAILS_TREE), main->item));
      pt::PumpMessages();
      EXPECT_TRUE(pt::WriteWindowPng(dialog, SheetPicture("shipped_manage_favorites_standard.png")));
    });
  });
}

// Each job-type dialog names its rows apart: where the job's name comes from
// and the name typed, each once.
TEST_F(ShippedDialogs, TheJobTypeDialogsNameTheJobsNameAndItsSourceApart) {
  OnDocumentPage(MAINP_JOB_TYPE_BUTTON, [&](HWND page) {
    HWND combo = GetDlgItem(page, MAINP_JOB_TYPE_COMBO);
    ASSERT_NE(combo, nullptr);
    std::vector<int> seen;
    const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT entry = 1; entry < count; ++entry) {
      SCOPED_TRACE(entry);
      // The warnings a job type without its user or box raises are answered.
      pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
      EXPECT_TRUE(pt::PickComboItem(combo, static_cast<int>(entry)));
      pt::PumpMessages();
      OnDialogOf(page, MAINP_JOB_TYPE_BUTTON, PG_COMMON_CANCEL, [&](HWND dialog) {
        seen.push_back(static_cast<int>(entry));
        EXPECT_EQ(Unmarked(pt::WindowText(GetDlgItem(dialog, 1547))), u"Job name from:");
        EXPECT_EQ(Unmarked(pt::WindowText(GetDlgItem(dialog, 1548))), u"Job name:");
        // The typed name is live only while the job's name is the one typed:
        // taken from the document, the field is greyed with its label (and a
        // stored job then asks for no typed name).
        HWND source = GetDlgItem(dialog, JOBD_DOC_NAME_COMBO);
        ASSERT_NE(source, nullptr);
        const auto typedNameLive = [&](bool live) {
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, JOBD_DOC_NAME_EDIT)) != FALSE, live);
          EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, 1548)) != FALSE, live) << "its label";
        };
        typedNameLive(true);
        EXPECT_TRUE(pt::PickComboItem(source, 1));
        pt::PumpMessages();
        typedNameLive(false);
        if (entry == 1) {
          EXPECT_TRUE(pt::WriteWindowPng(dialog, SheetPicture("shipped_job_name_from_document.png")));
        }
        EXPECT_TRUE(pt::PickComboItem(source, 0));
        pt::PumpMessages();
        typedNameLive(true);
        std::vector<std::u16string> labels;
        for (HWND child = GetWindow(dialog, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
          if (!IsWindowVisible(child) || Ascii(pt::WindowClass(child)) != "Static") continue;
          const std::u16string text = Unmarked(pt::WindowText(child));
          if (text.empty()) continue;
          EXPECT_EQ(std::count(labels.begin(), labels.end(), text), 0) << Ascii(text) << " twice";
          labels.push_back(text);
        }
      });
      pt::SetUnexpectedMessageBoxHandler({});
    }
    EXPECT_EQ(seen.size(), 4u) << "secure, sample, stored and delayed printing";
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    EXPECT_TRUE(pt::PickComboItem(combo, 0));
    pt::PumpMessages();
    pt::SetUnexpectedMessageBoxHandler({});
  });
}

// The layout page's page order: one page a sheet has no order, so it is
// greyed with its label; with several pages a sheet it is live.
TEST_F(ShippedDialogs, ThePageOrderIsLiveOnlyWithSeveralPagesASheet) {
  enum : int { kPagesPerSheet = 1351, kPageOrder = 1107, kPageOrderLabel = 1176 };
  OnDocumentPage(kPagesPerSheet, [&](HWND page) {
    HWND sheet = GetAncestor(page, GA_ROOT);
    RunSteps(page, sheet,
             {{"shipped_page_order_one_page.png", nullptr, LooksOf({kPageOrder, kPageOrderLabel}, true, false), {}},
              {"shipped_page_order_two_pages.png", PickEntry(kPagesPerSheet, 1),
               LooksOf({kPageOrder, kPageOrderLabel}, true, true), {}},
              {"shipped_page_order_one_page_again.png", PickEntry(kPagesPerSheet, 0),
               LooksOf({kPageOrder, kPageOrderLabel}, true, false), {}}});
  });
}

// Custom Paper Sizes over an untouched printer: every slot is named after its
// form, which its line shows once; a user outside the Administrators group
// sees the name's box and field both greyed, an administrator both live.
TEST_F(ShippedDialogs, CustomPaperSizesShowEachDefaultNameOnceWithBoxAndFieldAgreeing) {
  for (bool admin : {false, true}) {
    SCOPED_TRACE(admin ? "administrator" : "user");
    pt::SetAdministrator(admin);
    bool looked = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      HWND page = TabWith(sheet, DEVP_CUSTOM_PAPER_BUTTON);
      ASSERT_NE(page, nullptr);
      OnDialogOf(page, DEVP_CUSTOM_PAPER_BUTTON, CPAPER_CANCEL_BUTTON, [&](HWND dialog) {
        looked = true;
        HWND list = GetDlgItem(dialog, CPAPER_LIST);
        const auto lines = pt::ItemTexts(list);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(Ascii(lines[0]), "Custom Paper1\t210 x 297 mm\t");
        EXPECT_EQ(IsDlgButtonChecked(dialog, CPAPER_NAME_CHECK), BST_CHECKED);
        const bool box = IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_CHECK)) != FALSE;
        const bool field = IsWindowEnabled(GetDlgItem(dialog, CPAPER_NAME_EDIT)) != FALSE;
        EXPECT_EQ(box, admin);
        EXPECT_EQ(field, admin);
      });
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
    }});
    PrinterProperties(nullptr, handle);
    EXPECT_TRUE(looked);
  }
  pt::SetAdministrator(false);
}

// The text of a combo's chosen entry, as the user reads it.
std::string ComboShows(HWND window, int id) {
  HWND combo = GetDlgItem(window, id);
  const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const auto entries = pt::ItemTexts(combo);
  return chosen >= 0 && static_cast<std::size_t>(chosen) < entries.size() ? Ascii(entries[chosen]) : std::string();
}

// One punch, whichever window shows it: the main page's Punch (341, the value
// the job carries) with its edge buttons, and Paper and Finishing's punch
// holes (343) with the same edge buttons (445). A change in either window
// reads the same in the other. The punch names edges only (no hole count),
// its edge buttons are live while it punches, and Right, an edge the punch
// does not offer, is left out. The printer has its punch unit: without it
// every punch is greyed.
TEST_F(ShippedDialogs, OnePunchShowsTheSameInEveryWindow) {
  StorePrinterSetting(4363, 1);
  enum : int {
    kPunch = MAINP_PUNCH_COMBO, kEdgeLeft = 1763, kEdgeTop = 1769, kEdgeRight = 1764, kPaperAndFinishing = 1003,
    kHoles = 1531, kHolesLeft = 1780, kHolesTop = 1782, kHolesRight = 1781,
  };
  enum : WORD { kSettingPunch = 341, kSettingHoles = 343, kSettingEdge = 445 };
  const auto mainLooks = [](bool edge) {
    std::vector<Look> looks = LooksOf({MAINP_PUNCH_EDGE_LABEL, kEdgeLeft, kEdgeTop}, true, edge);
    looks.push_back({kEdgeRight, false, false});
    looks.push_back({kPunch, true, true});
    return looks;
  };
  const auto dialogLooks = [](bool edge) {
    std::vector<Look> looks = LooksOf({kHolesLeft, kHolesTop}, true, edge);
    looks.push_back({kHolesRight, false, false});
    looks.push_back({kHoles, true, true});
    return looks;
  };
  // The punch as every setting behind the two windows holds it.
  const auto expectPunch = [](HWND window, int punch, int holes, int edge) {
    EXPECT_EQ(SheetValue(window, kSettingPunch), punch);
    EXPECT_EQ(SheetValue(window, kSettingHoles), holes);
    EXPECT_EQ(SheetValue(window, kSettingEdge), edge);
  };
  OnDocumentPage(kPunch, [&](HWND page) {
    HWND sheet = GetAncestor(page, GA_ROOT);
    EXPECT_EQ(ComboChoices(GetDlgItem(page, kPunch)), (std::vector<std::string>{"Off", "Left", "Top"}));
    RunSteps(page, sheet,
             {{"shipped_punch_edge_off.png", nullptr, mainLooks(false), {}},
              {"shipped_punch_edge_left.png", PickEntry(kPunch, 1), mainLooks(true), {{kEdgeLeft, true}}},
              {"shipped_punch_edge_top.png", PickEntry(kPunch, 2), mainLooks(true), {{kEdgeTop, true}}}});
    expectPunch(page, 4, 1, 1);
    // Paper and Finishing opens on the main page's punch, and its own changes
    // move that punch.
    OnDialogOf(page, kPaperAndFinishing, PG_COMMON_OK, [&](HWND dialog) {
      RunSteps(dialog, dialog,
               {{"shipped_punch_holes_top.png", nullptr, dialogLooks(true), {{kHoles, true}, {kHolesTop, true}}},
                {"shipped_punch_holes_off.png", Click(kHoles), dialogLooks(false), {{kHoles, false}}},
                {"shipped_punch_holes_on.png", Click(kHoles), dialogLooks(true), {{kHoles, true}, {kHolesTop, true}}},
                {"shipped_punch_holes_left.png", Click(kHolesLeft), dialogLooks(true),
                 {{kHoles, true}, {kHolesLeft, true}}}});
      expectPunch(dialog, 1, 1, 0);
    });
    RunSteps(page, sheet, {{"shipped_punch_edge_holes.png", nullptr, mainLooks(true), {{kEdgeLeft, true}}}});
    EXPECT_EQ(ComboShows(page, kPunch), "Left");
    // An edge picked on the main page moves its punch too.
    RunSteps(page, sheet, {{"shipped_punch_edge_top_button.png", Click(kEdgeTop), mainLooks(true), {{kEdgeTop, true}}}});
    EXPECT_EQ(ComboShows(page, kPunch), "Top");
    expectPunch(page, 4, 1, 1);
    // Cleared in Paper and Finishing, the main page punches no more.
    OnDialogOf(page, kPaperAndFinishing, PG_COMMON_OK, [&](HWND dialog) {
      RunSteps(dialog, dialog, {{"shipped_punch_holes_off_again.png", Click(kHoles), dialogLooks(false), {{kHoles, false}}}});
    });
    RunSteps(page, sheet, {{"shipped_punch_edge_off_again.png", nullptr, mainLooks(false), {}}});
    EXPECT_EQ(ComboShows(page, kPunch), "Off");
    expectPunch(page, 0, 0, 1);
  });
}

// A device mode of an older model whose punch is "Two holes" (5), a count of
// holes punched along the punch edge, reads as the punch along that edge: a
// choice the combo lists and the value whose line the job carries. The
// right edge, which the punch does not punch along, reads as the left.
TEST_F(ShippedDialogs, AnOlderTwoHolePunchReadsAsThePunchAlongItsEdge) {
  StorePrinterSetting(4363, 1);
  enum : WORD { kSettingPunch = 341, kSettingEdge = 445 };
  struct Case {
    INT edge;
    const char* shown;
    INT punch;
  } cases[] = {{0, "Left", 1}, {1, "Top", 4}, {2, "Left", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    SheetData* base = UIDRV_CreateSheet(handle, nullptr, 0);
    ASSERT_NE(base, nullptr);
    std::vector<BYTE> mode(DMA_SETTINGS_BUFFER_SIZE, 0);
    std::vector<BYTE> scratch(DMA_PRINTER_SETTINGS_SIZE, 0);
    std::memcpy(mode.data(), base->current.pSettings, DMA_DEVMODE_SIZE);
    UIDRV_FreeSheet(base);
    for (auto [id, value] : {std::pair<WORD, INT>{kSettingPunch, 5}, std::pair<WORD, INT>{kSettingEdge, c.edge}}) {
      WORD type = 0;
      INT size = 0;
      ULONG_PTR current = 0;
      ASSERT_EQ(DMAC_GetValue(id, mode.data(), scratch.data(), &type, &size, &current), DMA_OK) << id;
      ASSERT_EQ(DMAC_SetValue(id, mode.data(), scratch.data(), type, size, &value), DMA_OK) << id;
    }
    mode.resize(DMA_DEVMODE_SIZE);
    // The sheet tells what it read the old punch as.
    pt::ExpectMessageBox(pt::ExpectedMessageBox{
        IDOK, pt::ShellText(u"These settings were changed:\nPunch: ") + (c.punch == 1 ? u"Left" : u"Top"),
        pt::ShellText(u"Printer Settings"), std::nullopt});
    OnDocumentPage(
        MAINP_PUNCH_COMBO,
        [&](HWND page) {
          EXPECT_EQ(ComboShows(page, MAINP_PUNCH_COMBO), c.shown);
          EXPECT_EQ(SheetValue(page, kSettingPunch), c.punch);
        },
        &mode);
  }
}

}  // namespace
}  // namespace ui_entry_test
