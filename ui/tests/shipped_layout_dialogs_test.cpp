// The layout dialogs over the model database the package ships, as a user
// switches their choices: the booklet and poster dialog and the image shift
// page show and enable, for each choice, exactly the controls that choice
// uses (a group box and what stands in it shown or hidden together, greyed
// together), and the icon panel beside the layout previews shows each of its
// six icons whole, the unlit ones without pale marks around them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "constraints/conflict_messages.h"
#include "constraints/constraint_engine.h"
#include "illustrations/layout_picture.h"
#include "page_engine/icon_panel.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"
#include "pages/layout_page.h"
#include "property_sheets_env.h"
#include "window_steps.h"

namespace ui_entry_test {
namespace shipped_layout {
namespace {

// Buttons that open the dialogs, and the panels' picture controls.
enum : int {
  kBasicPaperSource = 3855,  // the main page's paper source dialog
  kPaperSourceLayout = 1001,  // its layout options
  kLayoutBooklet = 1352,
  kLayoutMarginsAndShift = 1354,
  kLayoutPagePanel = 1186,
  kLayoutOptionsPanel = 1212,
  kBookletPanel = 1534,
  kImageShiftTab = 1,
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

// A combo's entries and the text of its choice.
std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> entries;
  for (const auto& text : pt::ItemTexts(combo)) entries.push_back(Narrow(text));
  return entries;
}

// Picks the entry of combo `id` that reads `entry`, as a user does.
void PickText(HWND window, int id, const char* entry) {
  const std::vector<std::string> entries = ComboEntries(GetDlgItem(window, id));
  const auto found = std::find(entries.begin(), entries.end(), entry);
  ASSERT_NE(found, entries.end()) << entry;
  EXPECT_TRUE(pt::PickComboItem(GetDlgItem(window, id), static_cast<int>(found - entries.begin())));
  pt::PumpMessages();
}

std::string ComboChoice(HWND combo) {
  const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
  const std::vector<std::string> entries = ComboEntries(combo);
  return chosen >= 0 && chosen < static_cast<LRESULT>(entries.size()) ? entries[chosen] : std::string();
}

// The place of icon j of a panel: columns of four 32-pixel icons, 34 apart
// and 2 in from the panel's corner.
RECT PanelIcon(int j) {
  const int left = (j / 4) * 34 + 2;
  const int top = (j % 4) * 32;
  return RECT{left, top, left + 32, top + 32};
}

// The groups of a window's icon panel that are lit, with their tooltip
// texts ("" for an unlit one), as the panel last read them.
struct PanelLight {
  std::vector<int> lit;
  std::vector<std::string> tips;
};
PanelLight LightOf(HWND window) {
  PanelLight light;
  const IconPanelTips* tips = CTL_GetIconPanel(PG_GetSheetState(window));
  EXPECT_NE(tips, nullptr);
  if (tips == nullptr) return light;
  for (int j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
    if (tips->entries[j].present) light.lit.push_back(j);
    light.tips.push_back(tips->entries[j].present ? Narrow(tips->entries[j].szText) : std::string());
  }
  return light;
}

// A drawn pixel that borders the panel's face and hardly stands apart from
// it: a pale mark (a shadow, a greyed bar) that reads as a smudge.
constexpr int kFaintest = 24;
bool Faint(COLORREF pixel, COLORREF face) {
  const int dr = std::abs(static_cast<int>(GetRValue(pixel)) - GetRValue(face));
  const int dg = std::abs(static_cast<int>(GetGValue(pixel)) - GetGValue(face));
  const int db = std::abs(static_cast<int>(GetBValue(pixel)) - GetBValue(face));
  return std::max({dr, dg, db}) < kFaintest;
}

// The panel of a layout preview shows its six icons whole; an unlit icon
// draws something, and none of its drawn pixels that border the face is
// faint.
void ExpectPanelClean(HWND window, int panelId) {
  SCOPED_TRACE(::testing::Message() << "panel " << panelId);
  HWND panel = GetDlgItem(window, panelId);
  ASSERT_NE(panel, nullptr);
  UpdateWindow(GetAncestor(window, GA_ROOT));
  RECT client{};
  GetClientRect(panel, &client);
  for (int j : {3, 5}) {
    const RECT icon = PanelIcon(j);
    EXPECT_LE(icon.right, client.right) << "icon " << j << " is cut at the right";
    EXPECT_LE(icon.bottom, client.bottom) << "icon " << j << " is cut at the bottom";
  }
  const IconPanelTips* tips = CTL_GetIconPanel(PG_GetSheetState(window));
  ASSERT_NE(tips, nullptr);
  int unlit = 0;
  for (int j = 0; j < PG_ICON_PANEL_GROUPS; ++j) {
    if (tips->entries[j].present) continue;
    ++unlit;
    SCOPED_TRACE(::testing::Message() << "unlit icon " << j);
    const RECT icon = PanelIcon(j);
    // The icon's corner is transparent: the panel's face shows there.
    const COLORREF face = pt::WindowPixel(panel, icon.left, icon.bottom - 1);
    const auto at = [&](int x, int y) {
      return x < icon.left || y < icon.top || x >= icon.right || y >= icon.bottom ? face : pt::WindowPixel(panel, x, y);
    };
    int drawn = 0;
    int ghosts = 0;
    for (int y = icon.top; y < icon.bottom; ++y) {
      for (int x = icon.left; x < icon.right; ++x) {
        const COLORREF pixel = at(x, y);
        if (pixel == face) continue;
        ++drawn;
        const bool bordersFace = at(x - 1, y) == face || at(x + 1, y) == face || at(x, y - 1) == face ||
                                 at(x, y + 1) == face;
        if (bordersFace && Faint(pixel, face)) ++ghosts;
      }
    }
    EXPECT_GT(drawn, 100) << "the icon is drawn";
    EXPECT_EQ(ghosts, 0) << "pale pixels on the panel's face";
  }
  EXPECT_GT(unlit, 0) << "an untouched printer leaves some groups unlit";
}

// The inked part of a panel icon drawn on its own at (0, 0) over `face`:
// the bounds of its pixels that are not the face.
RECT IconInk(UINT id, COLORREF face) {
  RECT ink{32, 32, 0, 0};
  HICON icon = LoadIconW(UTIL_ResourceModule(), MAKEINTRESOURCEW(id));
  EXPECT_NE(icon, nullptr) << id;
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, 32, 32);
  HGDIOBJ old = SelectObject(dc, bitmap);
  HBRUSH brush = CreateSolidBrush(face);
  const RECT all{0, 0, 32, 32};
  FillRect(dc, &all, brush);
  DeleteObject(brush);
  DrawIconEx(dc, 0, 0, icon, 32, 32, 0, nullptr, DI_NORMAL);
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x)
      if (GetPixel(dc, x, y) != face)
        ink = RECT{std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y), std::max<LONG>(ink.right, x + 1),
                   std::max<LONG>(ink.bottom, y + 1)};
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
  ReleaseDC(nullptr, screen);
  return ink;
}

// Each lit icon's tooltip area is where the panel draws the icon: the ink of
// the icon's place in the grid (its column of 34 pixels and its row of 32,
// which hold no other icon) is the icon's own ink set at the area's corner.
// An area measured from another corner than the drawing's is off by as
// much.
void ExpectTipsOverIcons(HWND window, int panelId) {
  SCOPED_TRACE(::testing::Message() << "tips of panel " << panelId);
  HWND panel = GetDlgItem(window, panelId);
  ASSERT_NE(panel, nullptr);
  UpdateWindow(GetAncestor(window, GA_ROOT));
  const SheetState* state = PG_GetSheetState(window);
  const IconPanelTips* tips = CTL_GetIconPanel(state);
  ASSERT_NE(tips, nullptr);
  std::vector<pt::ToolRecord> tools;
  for (HWND tooltip : {state->hPageTooltip, state->hDialogTooltip}) {
    if (tooltip == nullptr) continue;
    for (const pt::ToolRecord& tool : pt::ListTools(tooltip))
      if (tool.window == window && tool.id >= PG_ICON_PANEL_FIRST_TOOL &&
          tool.id < PG_ICON_PANEL_FIRST_TOOL + PG_ICON_PANEL_GROUPS)
        tools.push_back(tool);
  }
  ASSERT_EQ(tools.size(), static_cast<std::size_t>(PG_ICON_PANEL_GROUPS));
  RECT client{};
  GetClientRect(panel, &client);
  const COLORREF face = pt::WindowPixel(panel, 0, 0);
  int lit = 0;
  for (const pt::ToolRecord& tool : tools) {
    const int j = static_cast<int>(tool.id - PG_ICON_PANEL_FIRST_TOOL);
    if (!tips->entries[j].present) continue;
    ++lit;
    SCOPED_TRACE(::testing::Message() << "icon " << j);
    RECT area = tool.rect;
    MapWindowPoints(window, panel, reinterpret_cast<POINT*>(&area), 2);
    const RECT place{(j / 4) * 34, (j % 4) * 32, std::min<LONG>((j / 4) * 34 + 36, client.right),
                     std::min<LONG>((j % 4) * 32 + 32, client.bottom)};
    RECT drawn{place.right, place.bottom, place.left, place.top};
    for (int y = place.top; y < place.bottom; ++y) {
      for (int x = place.left; x < place.right; ++x) {
        if (pt::WindowPixel(panel, x, y) == face) continue;
        drawn = RECT{std::min<LONG>(drawn.left, x), std::min<LONG>(drawn.top, y),
                     std::max<LONG>(drawn.right, x + 1), std::max<LONG>(drawn.bottom, y + 1)};
      }
    }
    RECT expected = IconInk(PG_IDI_PANEL_FIRST_LIT + j, face);
    ASSERT_LT(expected.left, expected.right) << "the icon has ink";
    OffsetRect(&expected, area.left, area.top);
    EXPECT_EQ(area.right - area.left, 32);
    EXPECT_EQ(area.bottom - area.top, 32);
    EXPECT_TRUE(EqualRect(&drawn, &expected))
        << "drawn (" << drawn.left << "," << drawn.top << ")-(" << drawn.right << "," << drawn.bottom
        << "), the area puts the icon's ink at (" << expected.left << "," << expected.top << ")-(" << expected.right
        << "," << expected.bottom << ")";
  }
  EXPECT_GT(lit, 0) << "an untouched printer lights some groups";
}

class ShippedLayoutDialogs : public PropertySheetsEnv {
 protected:
  ShippedLayoutDialogs() { resourceFile = u"kestres.xrs"; }

  // Opens the document sheet over an untouched printer and runs `act` on it.
  void WithDocumentSheet(const std::function<void(HWND sheet)>& act) {
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
    bool ran = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
      ran = true;
      act(sheet);
      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kCancel));
    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header), &result),
              CPSUI_CANCEL);
    EXPECT_TRUE(ran);
  }

  // Clicks button `id` of `window` and runs `act` on the dialog or nested
  // sheet it opens, which `act` ends.
  static void WithOpened(HWND window, int id, const std::function<void(HWND opened)>& act) {
    bool ran = false;
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND opened) {
      ran = true;
      act(opened);
    }});
    EXPECT_TRUE(pt::ClickDlgItem(window, id));
    pt::PumpMessages();
    EXPECT_TRUE(ran) << "button " << id << " opened nothing";
    if (!ran) pt::ResetModals();
  }

  // Clicks each of `clicks` in turn, then checks what the window shows and
  // paints it as `picture`.
  static void Choose(HWND window, HWND painted, const std::vector<int>& clicks, const std::vector<Look>& looks,
                     const char* picture) {
    const auto act = [clicks](HWND w) {
      for (int id : clicks) Click(id)(w);
    };
    RunSteps(window, painted, {Step{picture, act, looks, {}}});
  }
};

// The booklet and poster dialog, choice by choice, in the order a user may
// click them: the poster's size and marks are live only for a poster; the
// booklet's group and its margins' group, with everything in them, only
// show for a booklet, where the count of sheets a part waits for a split by
// that count and the margin's creep, width and units for a gutter; the
// booklet's cover sheet is greyed but for a booklet; and the booklet mode of
// printers with another finisher never shows. The untouched printer has no
// finisher, so the saddle stitch and its note stay greyed. With one page a
// sheet, a poster and a booklet whose pages are aligned left the sheet's
// orientation turns nothing, so it is greyed in every step here.
TEST_F(ShippedLayoutDialogs, TheBookletDialogShowsWhatEachLayoutUses) {
  enum : int {
    kPagesPerSheet = 1513, kBooklet = 1514, kPoster = 1515,
    kPosterSizeLabel = 1475, kPosterSize = 1476, kPosterMarks = 1477,
    kBookletGroup = 1498, kLeftToRight = 1496, kRightToLeft = 1497, kOneBooklet = 1507, kSplitByPrinter = 1517,
    kSplitBySheets = 1518, kSaddleStitch = 1521, kBookletSheets = 1777, kSheetsLabel = 1500, kSheets = 1501,
    kSheetsUpDown = 1502, kBookletIcon = 1508, kBookletIcon2 = 1531,
    kMarginsGroup = 1504, kGutter = 1505, kCreep = 1506, kWidthLabel = 1511, kWidth = 1509, kWidthUpDown = 1510,
    kWidthUnit = 1533, kMillimetres = 1752, kInches = 1753,
    kBindingLabel = 2981, kBinding = 2982, kSheetLayoutLabel = 2983, kSheetLayout = 2984,
    kCoverLabel = 2985, kCover = 2986, kModeLabel = 2988, kMode = 2987,
  };

  // What every layout shows the same way: the choice of layout, the
  // binding edge, the sheet's orientation greyed, and never the booklet mode.
  const std::vector<Look> always = {
      {kPagesPerSheet, true, true}, {kBooklet, true, true},         {kPoster, true, true},
      {kBindingLabel, true, true},  {kBinding, true, true},         {kSheetLayoutLabel, true, false},
      {kSheetLayout, true, false},  {kModeLabel, false, false},     {kMode, false, false},
  };
  const auto poster = [](bool live) {
    return std::vector<Look>{{kPosterSizeLabel, true, live}, {kPosterSize, true, live}, {kPosterMarks, true, live}};
  };
  const auto booklet = [](bool shown, bool bySheets, bool gutter) {
    return std::vector<Look>{
        {kBookletGroup, shown, true},  {kLeftToRight, shown, true},      {kRightToLeft, shown, true},
        {kOneBooklet, shown, true},    {kSplitByPrinter, shown, true},   {kSplitBySheets, shown, true},
        {kSaddleStitch, shown, false}, {kBookletSheets, shown, false},   {kSheetsLabel, shown, bySheets},
        {kSheets, shown, bySheets},    {kSheetsUpDown, shown, bySheets}, {kBookletIcon, shown, true},
        {kBookletIcon2, shown, true},  {kMarginsGroup, shown, true},     {kGutter, shown, true},
        {kCreep, shown, gutter},       {kWidthLabel, shown, gutter},     {kWidth, shown, gutter},
        {kWidthUpDown, shown, gutter}, {kWidthUnit, shown, gutter},      {kMillimetres, shown, gutter},
        {kInches, shown, gutter},      {kCoverLabel, true, shown},       {kCover, true, shown}};
  };
  const auto join = [&](std::vector<Look> a, const std::vector<Look>& b, const std::vector<Look>& c) {
    a.insert(a.end(), b.begin(), b.end());
    a.insert(a.end(), c.begin(), c.end());
    return a;
  };
  struct Case {
    const char* picture;
    std::vector<int> clicks;
    std::vector<Look> looks;
  };
  const Case cases[] = {
      {"shipped_booklet_poster.png", {kPoster}, join(always, poster(true), booklet(false, false, false))},
      {"shipped_booklet_pages_per_sheet.png", {kPagesPerSheet}, join(always, poster(false), booklet(false, false, false))},
      {"shipped_booklet_booklet.png", {kBooklet}, join(always, poster(false), booklet(true, false, false))},
      {"shipped_booklet_split_gutter.png", {kSplitBySheets, kGutter}, join(always, poster(false), booklet(true, true, true))},
      {"shipped_booklet_one_booklet.png", {kOneBooklet, kGutter}, join(always, poster(false), booklet(true, false, false))},
  };
  WithDocumentSheet([&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kLayoutBooklet);
    ASSERT_NE(page, nullptr);
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    WithOpened(page, kLayoutBooklet, [&](HWND dialog) {
      for (const Case& c : cases) {
        Choose(dialog, dialog, c.clicks, c.looks, c.picture);
        // The panel's groups hold no layout: whichever layout is chosen the
        // same two icons are lit, orientation and collate.
        const PanelLight light = LightOf(dialog);
        EXPECT_EQ(light.lit, (std::vector<int>{0, 1})) << c.picture;
        EXPECT_EQ(light.tips[0], "Orientation: Portrait") << c.picture;
        // The size combo shows the poster's size, greyed or not: the sizes
        // the renderer prints, each beside its picture, with 2 x 2 the
        // printer's own.
        HWND size = GetDlgItem(dialog, kPosterSize);
        EXPECT_EQ(ComboEntries(size), (std::vector<std::string>{"2 x 2", "3 x 3", "4 x 4"}));
        EXPECT_EQ(ComboChoice(size), "2 x 2");
      }
      // The count beside the saddle stitch is the printer's own split, which
      // holds whichever split is chosen (here one booklet).
      EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(dialog, kBookletSheets))), "By printer: 5 sheets (20 pages)");
      ExpectPanelClean(dialog, kBookletPanel);
      ExpectTipsOverIcons(dialog, kBookletPanel);
      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) || pt::ClickDlgItem(dialog, IDCANCEL));
    });
    pt::SetUnexpectedMessageBoxHandler({});
  });
}

// The booklet's two direction buttons and its saddle-stitch box are named
// for what their settings make the renderer and the printer do: 322 is the
// booklet's binding (0 the pages read left to right, 1 right to left, the
// sheets turned), 1328 has the printer fold each booklet and stitch it in the
// fold. Each button stores its own value, and the settings' names and values
// in the constraint messages say the same as the buttons. The printer has its
// finisher, which stitches.
TEST_F(ShippedLayoutDialogs, TheBookletsDirectionAndStitchAreNamedForWhatTheyDo) {
  StorePrinterSetting(4359, 1);
  enum : int { kBooklet = 1514, kLeftToRight = 1496, kRightToLeft = 1497, kSaddleStitch = 1521 };
  struct Choice {
    int button;
    const char* caption;  // the button's, without its access key
    WORD setting;
    DWORD value;           // what the click stores
    const char16_t* name;  // the setting's name in the constraint messages
    const char16_t* text;  // and the value's
  };
  const Choice choices[] = {
      {kRightToLeft, "Right to left", 322, 1, u"Reading direction", u"Right to left"},
      {kLeftToRight, "Left to right", 322, 0, u"Reading direction", u"Left to right"},
      {kSaddleStitch, "Saddle stitch", 1328, 1, u"Saddle stitch", u"On"},
  };
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.caption);
    DOCUMENTPROPERTYHEADER header = DocumentHeader(DM_COPY | DM_PROMPT);
    pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord&) {});
    pt::ExpectModal(pt::ModalScript{std::nullopt, std::nullopt, [&](HWND sheet) {
                                      HWND page = ShowPageHolding(sheet, kLayoutBooklet);
                                      ASSERT_NE(page, nullptr);
                                      WithOpened(page, kLayoutBooklet, [&](HWND dialog) {
                                        ASSERT_TRUE(pt::ClickDlgItem(dialog, kBooklet));
                                        pt::PumpMessages();
                                        std::string caption;
                                        for (char16_t ch : pt::WindowText(GetDlgItem(dialog, c.button)))
                                          if (ch != u'&') caption += static_cast<char>(ch);
                                        EXPECT_EQ(caption, c.caption);
                                        ASSERT_TRUE(pt::ClickDlgItem(dialog, c.button));
                                        pt::PumpMessages();
                                        EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK) ||
                                                    pt::ClickDlgItem(dialog, IDOK));
                                      });
                                      EXPECT_TRUE(pt::ClickSheetButton(sheet, pt::SheetButton::kOk));
                                    }});
    DWORD result = 0;
    EXPECT_EQ(UIDRV_RunPropertySheet(nullptr, &DrvDocumentPropertySheets, reinterpret_cast<LPARAM>(&header),
                                     &result),
              CPSUI_OK);
    pt::SetUnexpectedMessageBoxHandler({});
    std::vector<BYTE> printerSettings(DMA_PRINTER_SETTINGS_SIZE, 0);
    EXPECT_EQ(Number(c.setting, output.data(), printerSettings.data()), static_cast<INT>(c.value));
    const ConflictContext conflict{context, output.data(), printerSettings.data()};
    WCHAR text[CNF_ITEM_CHARS] = {};
    ASSERT_TRUE(
        CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, c.setting, &c.value, nullptr));
    EXPECT_EQ(WText(text), WText(c.text));
    ASSERT_TRUE(
        CNF_FormatItemText(FALSE, UTIL_ResourceModule(), &conflict, text, c.setting, nullptr, nullptr));
    EXPECT_EQ(WText(text), WText(c.name));
  }
}

// The image shift page of the layout page's nested sheet: with no shift its
// group, with the shift amounts, their units and the note, is hidden whole;
// with a shift all of it is shown and live. The binding position and the
// captions of its two pictures stay in both.
TEST_F(ShippedLayoutDialogs, TheImageShiftPageShowsTheShiftOnlyWithAShift) {
  enum : int {
    kNoShift = 2787, kShift = 2786, kGroup = 2781, kFrontLabel = 2773, kFront = 2774, kFrontUpDown = 2775,
    kFrontUnit = 2776, kBackLabel = 2777, kBack = 2778, kBackUpDown = 2779, kBackUnit = 2780, kUnitsLabel = 2784,
    kMillimetres = 2782, kInches = 2785, kNote = 2771, kPosition = 1648, kFrontPicture = 1645,
    kBackPicture = 1646, kFrontCaption = 1651, kBackCaption = 1653,
  };
  const auto looks = [](bool shift) {
    return std::vector<Look>{
        {kNoShift, true, true},       {kShift, true, true},        {kPosition, true, true},
        {kFrontPicture, true, true},  {kBackPicture, true, true},   {kFrontCaption, true, true},
        {kBackCaption, true, true},   {kGroup, shift, true},       {kFrontLabel, shift, true},
        {kFront, shift, true},        {kFrontUpDown, shift, true}, {kFrontUnit, shift, true},
        {kBackLabel, shift, true},    {kBack, shift, true},        {kBackUpDown, shift, true},
        {kBackUnit, shift, true},     {kUnitsLabel, shift, true},  {kMillimetres, shift, true},
        {kInches, shift, true},       {kNote, shift, true}};
  };
  WithDocumentSheet([&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kLayoutMarginsAndShift);
    ASSERT_NE(page, nullptr);
    WithOpened(page, kLayoutMarginsAndShift, [&](HWND nested) {
      ASSERT_TRUE(pt::ClickSheetTab(nested, kImageShiftTab));
      HWND shift = pt::ReadPropertySheet(nested)->pages[kImageShiftTab].window;
      ExpectLooks(shift, looks(false));
      Choose(shift, nested, {kShift}, looks(true), "shipped_image_shift_shift.png");
      EXPECT_EQ(Narrow(pt::WindowText(GetDlgItem(shift, kFront))), "0.0");
      Choose(shift, nested, {kNoShift}, looks(false), "shipped_image_shift_none.png");
      EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kCancel));
    });
  });
}

// The layout options of the paper source dialog: the slip sheets' kind and
// tray, with their labels, are live only while "Slip sheets" is ticked; the
// manual feed's paper type is the manual feed's whatever the slip sheets do.
TEST_F(ShippedLayoutDialogs, TheLayoutOptionsOfferTheSlipSheetsOnlyWhenTicked) {
  enum : int {
    kSlipSheets = 1211, kKindLabel = 1214, kKind = 1213, kTrayLabel = 1209, kTray = 1210,
    kPaperTypeLabel = 2710, kPaperType = 2711,
  };
  const auto looks = [](bool slipSheets) {
    return std::vector<Look>{{kSlipSheets, true, true},     {kKindLabel, true, slipSheets},
                             {kKind, true, slipSheets},     {kTrayLabel, true, slipSheets},
                             {kTray, true, slipSheets},     {kPaperTypeLabel, true, true},
                             {kPaperType, true, true}};
  };
  const std::vector<Step> steps = {
      {"shipped_layout_options_no_slip_sheets.png", nullptr, looks(false), {{kSlipSheets, false}}},
      {"shipped_layout_options_slip_sheets.png", Click(kSlipSheets), looks(true), {{kSlipSheets, true}}},
      {"shipped_layout_options_slip_sheets_off.png", Click(kSlipSheets), looks(false), {{kSlipSheets, false}}},
  };
  WithDocumentSheet([&](HWND sheet) {
    HWND basic = ShowPageHolding(sheet, kBasicPaperSource);
    ASSERT_NE(basic, nullptr);
    WithOpened(basic, kBasicPaperSource, [&](HWND source) {
      WithOpened(source, kPaperSourceLayout, [&](HWND options) {
        RunSteps(options, options, steps);
        // The icon of the sheets the job adds lights with the slip sheets and
        // its tooltip says so; the panel follows each click.
        EXPECT_EQ(LightOf(options).lit, (std::vector<int>{0, 1}));
        ASSERT_TRUE(pt::ClickDlgItem(options, kSlipSheets));
        pt::PumpMessages();
        const PanelLight on = LightOf(options);
        EXPECT_EQ(on.lit, (std::vector<int>{0, 1, 2}));
        EXPECT_EQ(on.tips[2], "Slip sheets: On");
        ASSERT_TRUE(pt::ClickDlgItem(options, kSlipSheets));
        pt::PumpMessages();
        EXPECT_EQ(LightOf(options).lit, (std::vector<int>{0, 1}));
        EXPECT_TRUE(pt::ClickDlgItem(options, PG_COMMON_CANCEL) || pt::ClickDlgItem(options, IDCANCEL));
      });
      EXPECT_TRUE(pt::ClickDlgItem(source, PG_COMMON_CANCEL) || pt::ClickDlgItem(source, IDCANCEL));
    });
  });
}

// The binding page of the layout page's nested sheet: the binding margins
// keep a bound edge clear, by shifting the pages (the box ticked) or by
// narrowing them (unticked), so without a binding edge the margins, their
// range labels and units are greyed and the choice between shifting and
// narrowing is hidden: ticked, even greyed, it would say the pages shift
// where nothing moves them. With an edge all of it is live, ticked or not,
// and the box writes what the renderer reads: 0 shifts, 1 narrows.
TEST_F(ShippedLayoutDialogs, TheBindingPageOffersItsMarginsOnlyWithABindingEdge) {
  enum : int {
    kBindingLabel = 1200, kBinding = 1006, kShiftTheImage = 1201, kFirstLabel = 1202, kFirst = 1204,
    kFirstUpDown = 1029, kFirstUnit = 1208, kSecondLabel = 1203, kSecond = 1010, kSecondUpDown = 1206,
    kSecondUnit = 1209, kUnitsLabel = 1756, kMillimetres = 1757, kInches = 1758, kBindingTab = 0,
  };
  enum : WORD { kSettingShrinkOnly = 1283 };
  const auto looks = [](bool edge) {
    return std::vector<Look>{
        {kBindingLabel, true, true},  {kBinding, true, true},      {kShiftTheImage, edge, edge},
        {kFirstLabel, true, edge},    {kFirst, true, edge},        {kFirstUpDown, true, edge},
        {kFirstUnit, true, edge},     {kSecondLabel, true, edge},  {kSecond, true, edge},
        {kSecondUpDown, true, edge},  {kSecondUnit, true, edge},   {kUnitsLabel, true, edge},
        {kMillimetres, true, edge},   {kInches, true, edge}};
  };
  const std::vector<Step> steps = {
      {"shipped_binding_none.png", nullptr, looks(false), {{kShiftTheImage, true}}},
      {"shipped_binding_long_edge.png", PickEntry(kBinding, 1), looks(true), {{kShiftTheImage, true}}},
      {"shipped_binding_narrowed.png", Click(kShiftTheImage), looks(true), {{kShiftTheImage, false}}},
      {"shipped_binding_none_again.png", PickEntry(kBinding, 0), looks(false), {{kShiftTheImage, false}}},
  };
  WithDocumentSheet([&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kLayoutMarginsAndShift);
    ASSERT_NE(page, nullptr);
    WithOpened(page, kLayoutMarginsAndShift, [&](HWND nested) {
      ASSERT_TRUE(pt::ClickSheetTab(nested, kBindingTab));
      HWND binding = pt::ReadPropertySheet(nested)->pages[kBindingTab].window;
      EXPECT_EQ(SheetValue(binding, kSettingShrinkOnly), 0) << "an untouched printer shifts";
      RunSteps(binding, nested, std::vector<Step>(steps.begin(), steps.begin() + 3));
      EXPECT_EQ(SheetValue(binding, kSettingShrinkOnly), 1) << "unticked narrows";
      RunSteps(binding, nested, std::vector<Step>(steps.begin() + 3, steps.end()));
      EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kCancel));
    });
  });
}

// The binding settings are four, each with its own printed effect, so each
// is named for what it does and none reads like another: the binding page's
// binding margin (267, the sheet edge kept clear by the front and back
// margins, shifting the pages or shrinking them), the image shift page's
// page alignment (382, where a page smaller than its cell sits) and page
// move (459, every page moved right and down), and Paper and Finishing's
// binding side (437). The binding margin offers edges, not the long or short
// edge its values never meant.
TEST_F(ShippedLayoutDialogs, EachBindingSettingIsNamedForWhatItDoes) {
  enum : int {
    kMarginLabel = 1200, kMargin = 1006, kShiftBox = 1201, kFrontLabel = 1202, kBackLabel = 1203,
    kAlignmentLabel = 1647, kNotMoved = 2787, kMoved = 2786, kRightLabel = 2773, kDownLabel = 2777, kNote = 2771,
    kPaperAndFinishing = 1003, kBindingSideLabel = 1778, kBindingTab = 0,
  };
  const auto text = [](HWND window, int id) {
    std::string t = Narrow(pt::WindowText(GetDlgItem(window, id)));
    t.erase(std::remove(t.begin(), t.end(), '&'), t.end());
    return t;
  };
  std::vector<std::string> names;
  WithDocumentSheet([&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kLayoutMarginsAndShift);
    ASSERT_NE(page, nullptr);
    WithOpened(page, kLayoutMarginsAndShift, [&](HWND nested) {
      ASSERT_TRUE(pt::ClickSheetTab(nested, kBindingTab));
      HWND binding = pt::ReadPropertySheet(nested)->pages[kBindingTab].window;
      EXPECT_EQ(text(binding, kMarginLabel), "Binding margin:");
      EXPECT_EQ(ComboEntries(GetDlgItem(binding, kMargin)),
                (std::vector<std::string>{"None", "Left edge", "Right edge"}));
      EXPECT_EQ(text(binding, kShiftBox), "Shift the pages to make room, instead of shrinking them");
      EXPECT_EQ(text(binding, kFrontLabel).rfind("Front side margin", 0), 0u) << text(binding, kFrontLabel);
      EXPECT_EQ(text(binding, kBackLabel).rfind("Back side margin", 0), 0u) << text(binding, kBackLabel);
      names.push_back(text(binding, kMarginLabel));
      names.push_back(text(binding, kShiftBox));
      ASSERT_TRUE(pt::ClickSheetTab(nested, kImageShiftTab));
      HWND shift = pt::ReadPropertySheet(nested)->pages[kImageShiftTab].window;
      EXPECT_EQ(text(shift, kAlignmentLabel), "Page alignment:");
      EXPECT_EQ(text(shift, kNotMoved), "Not moved");
      EXPECT_EQ(text(shift, kMoved), "Move the pages");
      Choose(shift, nested, {kMoved}, {{kRightLabel, true, true}, {kDownLabel, true, true}},
             "shipped_image_shift_moved.png");
      EXPECT_EQ(text(shift, kRightLabel).rfind("Move right", 0), 0u) << text(shift, kRightLabel);
      EXPECT_EQ(text(shift, kDownLabel).rfind("Move down", 0), 0u) << text(shift, kDownLabel);
      EXPECT_EQ(text(shift, kNote), "Every page moves, front and back alike.");
      names.push_back(text(shift, kAlignmentLabel));
      names.push_back(text(shift, kMoved));
      EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kCancel));
    });
    HWND basic = ShowPageHolding(sheet, kPaperAndFinishing);
    ASSERT_NE(basic, nullptr);
    WithOpened(basic, kPaperAndFinishing, [&](HWND dialog) {
      names.push_back(text(dialog, kBindingSideLabel));
      EXPECT_EQ(names.back(), "Binding side:");
      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) || pt::ClickDlgItem(dialog, IDCANCEL));
    });
  });
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "two binding settings share a name";
}

// The manual feed's paper type (388) is one setting that three dialogs of the
// paper source dialog show, the manual feed's, the layout options' and the
// banner sheets': a type picked in any is the one the others show, and the
// one OK keeps.
TEST_F(ShippedLayoutDialogs, TheManualFeedPaperTypeReadsTheSameInEveryDialog) {
  enum : int { kManualFeed = 2832, kManualType = 3466, kOptionsType = 2711, kBannerSheets = 1004, kBannerType = 1562 };
  enum : WORD { kSettingManualType = 388 };
  WithDocumentSheet([&](HWND sheet) {
    HWND basic = ShowPageHolding(sheet, kBasicPaperSource);
    ASSERT_NE(basic, nullptr);
    WithOpened(basic, kBasicPaperSource, [&](HWND source) {
      // The manual feed's dialog first offers to feed from it.
      pt::ExpectMessageBox(pt::ExpectedMessageBox{IDYES, std::nullopt, pt::ShellText(u"Printer Settings"), std::nullopt});
      WithOpened(source, kManualFeed, [&](HWND manual) {
        PickText(manual, kManualType, "Thick paper");
        EXPECT_TRUE(pt::WriteWindowPng(manual, SheetPicture("shipped_manual_feed_thick.png")));
        EXPECT_TRUE(pt::ClickDlgItem(manual, PG_COMMON_OK));
      });
      WithOpened(source, kBannerSheets, [&](HWND banner) {
        EXPECT_EQ(ComboChoice(GetDlgItem(banner, kBannerType)), "Thick paper");
        EXPECT_TRUE(pt::ClickDlgItem(banner, PG_COMMON_CANCEL));
      });
      WithOpened(source, kPaperSourceLayout, [&](HWND options) {
        EXPECT_EQ(ComboChoice(GetDlgItem(options, kOptionsType)), "Thick paper");
        PickText(options, kOptionsType, "Recycled paper");
        EXPECT_TRUE(pt::WriteWindowPng(options, SheetPicture("shipped_layout_options_recycled.png")));
        EXPECT_TRUE(pt::ClickDlgItem(options, PG_COMMON_OK));
      });
      WithOpened(source, kBannerSheets, [&](HWND banner) {
        EXPECT_EQ(ComboChoice(GetDlgItem(banner, kBannerType)), "Recycled paper");
        PickText(banner, kBannerType, "Transparency");
        EXPECT_TRUE(pt::WriteWindowPng(banner, SheetPicture("shipped_banner_transparency.png")));
        EXPECT_TRUE(pt::ClickDlgItem(banner, PG_COMMON_OK));
      });
      WithOpened(source, kPaperSourceLayout, [&](HWND options) {
        EXPECT_EQ(ComboChoice(GetDlgItem(options, kOptionsType)), "Transparency");
        EXPECT_TRUE(pt::ClickDlgItem(options, PG_COMMON_CANCEL));
      });
      WithOpened(source, kManualFeed, [&](HWND manual) {
        EXPECT_EQ(ComboChoice(GetDlgItem(manual, kManualType)), "Transparency");
        EXPECT_EQ(SheetValue(manual, kSettingManualType), 2);
        EXPECT_TRUE(pt::ClickDlgItem(manual, PG_COMMON_CANCEL));
      });
      EXPECT_TRUE(pt::ClickDlgItem(source, PG_COMMON_CANCEL) || pt::ClickDlgItem(source, IDCANCEL));
    });
  });
}

// Turning the page, or putting several pages on a sheet, keeps the main
// page's punch and the binding margin on their own choices. The holes stay on
// the paper edge they were on where the punch punches along that edge of the
// page as it lies now (portrait Top is landscape Left), and stay on the page
// edge the punch names where the other would be an edge it does not punch
// along; the binding margin keeps the sheet edge it names. Turned back, both
// read as before. What each shows is what the settings hold.
TEST_F(ShippedLayoutDialogs, TurningThePageKeepsThePunchAndTheBindingMarginOnTheirChoices) {
  StorePrinterSetting(4363, 1);  // the punch unit
  enum : int { kPunch = 1019, kOrientation = 1355, kPagesPerSheet = 1351, kMargin = 1006, kBindingTab = 0 };
  enum : WORD { kSettingPunch = 341, kSettingMargin = 267 };
  // Four steps; each case reads the punch before them and after each.
  const std::pair<int, const char*> steps[] = {
      {kOrientation, "Landscape"}, {kPagesPerSheet, "2"}, {kOrientation, "Portrait"}, {kPagesPerSheet, "1"}};
  struct Case {
    const char* margin;
    INT marginValue;
    const char* punch[5];  // before the steps, then after each
  } cases[] = {
      {"Left edge", 1, {"Left", "Left", "Left", "Left", "Left"}},
      {"Right edge", 2, {"Top", "Left", "Top", "Left", "Top"}},
  };
  const std::map<std::string, INT> punchValues = {{"Left", 1}, {"Top", 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.punch[0]);
    WithDocumentSheet([&](HWND sheet) {
      PickText(ShowPageHolding(sheet, kPunch), kPunch, c.punch[0]);
      // The layout page (the main page has a control 1355 too).
      HWND layout = ShowPageHolding(sheet, kLayoutMarginsAndShift);
      ASSERT_NE(layout, nullptr);
      const auto margin = [&](const char* entry) {
        std::string shown;
        WithOpened(layout, kLayoutMarginsAndShift, [&](HWND nested) {
          ASSERT_TRUE(pt::ClickSheetTab(nested, kBindingTab));
          HWND binding = pt::ReadPropertySheet(nested)->pages[kBindingTab].window;
          if (entry != nullptr) PickText(binding, kMargin, entry);
          shown = ComboChoice(GetDlgItem(binding, kMargin));
          EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kOk));
        });
        return shown;
      };
      EXPECT_EQ(margin(c.margin), c.margin);
      for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& [control, entry] = steps[i];
        SCOPED_TRACE(entry);
        PickText(ShowPageHolding(sheet, kLayoutMarginsAndShift), control, entry);
        EXPECT_EQ(margin(nullptr), c.margin);
        EXPECT_EQ(SheetValue(layout, kSettingMargin), c.marginValue);
        HWND page = ShowPageHolding(sheet, kPunch);
        EXPECT_EQ(ComboChoice(GetDlgItem(page, kPunch)), c.punch[i + 1]);
        EXPECT_EQ(SheetValue(page, kSettingPunch), punchValues.at(c.punch[i + 1]));
      }
    });
  }
}

// One printed effect shows the same in every window that shows it, whichever
// window set it. The staple: the main page names its place, Paper and
// Finishing's staple mode how many staples, and each follows the other; a
// corner the mode has no place for leaves the mode greyed at one staple. The
// saddle stitch is a booklet's (a flat set has no fold to stitch in): Paper
// and Finishing's box and the booklet's are one, greyed without a booklet.
// A turned page moves the punch to the paper edge it was on, and every edge
// row with it. A booklet is 2-sided on the short edge, lays out its own pages
// (one a cell: pages per sheet and frames greyed) and is bound on the side
// its reading direction names, which the binding side shows; a poster's
// tiles print one side each. The printer has its
// finisher and punch unit. Each state's windows are painted.
TEST_F(ShippedLayoutDialogs, EachFinishingEffectShowsTheSameInEveryWindow) {
  StorePrinterSetting(4359, 1);
  StorePrinterSetting(4363, 1);
  enum : int {
    kStaple = 1018, kPunch = 1019, kDuplex = 1012, kEdgeLeft = 1763, kEdgeTop = 1769, kPaperAndFinishing = 1003,
    kStapleMode = 1532, kSaddle = 1533, kHoles = 1531, kHolesLeft = 1780, kHolesTop = 1782, kBindingSide = 1779,
    kOrientation = 1355, kPagesPerSheet = 1351, kFrames = 3834, kBooklet = 1514, kPoster = 1515, kPagesPerSheetLayout = 1513,
    kRightToLeft = 1497, kLeftToRight = 1496, kBookletSaddle = 1521, kBookletBinding = 2982,
  };
  // A window: the sheet's page holding `page`, or the dialog its button opens.
  struct Window {
    const char* name;
    int page;
    int button;
  };
  const Window basic{"basic", kStaple, 0}, finishing{"finishing", kStaple, kPaperAndFinishing},
      layout{"layout", kPagesPerSheet, 0}, booklet{"booklet", kPagesPerSheet, kLayoutBooklet};
  // A user's step: the entry of a combo picked, or (no entry) a click.
  struct Act {
    const Window* at;
    int control;
    const char* entry;
  };
  // What a control shows: a combo's entry, or "ticked"/"cleared" for a check
  // box or a radio button; and whether it is live.
  struct Reads {
    const Window* at;
    int control;
    const char* shows;
    bool live;
  };
  struct Case {
    const char* name;
    std::vector<Act> acts;
    std::vector<Reads> reads;
  };
  const Case cases[] = {
      {"staple_one",
       {{&finishing, kStapleMode, "One"}},
       {{&basic, kStaple, "Top left", true}, {&finishing, kStapleMode, "One", true}}},
      {"staple_two",
       {{&finishing, kStapleMode, "Two"}},
       {{&basic, kStaple, "Two on the left", true}, {&finishing, kStapleMode, "Two", true}}},
      {"staple_top_right",
       {{&basic, kStaple, "Top right"}},
       {{&finishing, kStapleMode, "One", false}, {&basic, kStaple, "Top right", true}}},
      {"staple_bottom_left",
       {{&basic, kStaple, "Bottom left"}},
       {{&finishing, kStapleMode, "One", false}, {&basic, kStaple, "Bottom left", true}}},
      {"staple_off_in_finishing",
       {{&basic, kStaple, "Bottom left"}, {&basic, kStaple, "Top left"}, {&finishing, kStapleMode, "Off"}},
       {{&basic, kStaple, "Off", true}, {&finishing, kStapleMode, "Off", true}}},
      {"saddle_flat_pages", {}, {{&finishing, kSaddle, "cleared", false}}},
      {"saddle_in_finishing",
       {{&booklet, kBooklet, nullptr}, {&finishing, kSaddle, nullptr}},
       {{&booklet, kBookletSaddle, "ticked", true}, {&finishing, kSaddle, "ticked", true}}},
      {"saddle_in_booklet",
       {{&booklet, kBooklet, nullptr}, {&booklet, kBookletSaddle, nullptr}},
       {{&finishing, kSaddle, "ticked", true}}},
      {"punch_top_landscape",
       {{&basic, kPunch, "Top"}, {&layout, kOrientation, "Landscape"}},
       {{&basic, kPunch, "Left", true},
        {&basic, kEdgeLeft, "ticked", true},
        {&basic, kEdgeTop, "cleared", true},
        {&finishing, kHoles, "ticked", true},
        {&finishing, kHolesLeft, "ticked", true},
        {&finishing, kHolesTop, "cleared", true}}},
      {"booklet",
       {{&booklet, kBooklet, nullptr}},
       {{&basic, kDuplex, "Short edge", false},
        {&layout, kPagesPerSheet, "1", false},
        {&layout, kFrames, "cleared", false},
        {&finishing, kBindingSide, "Left", true}}},
      {"booklet_from_two_pages_a_sheet",
       {{&layout, kPagesPerSheet, "2"}, {&booklet, kBooklet, nullptr}},
       {{&layout, kPagesPerSheet, "1", false}, {&basic, kDuplex, "Short edge", false}}},
      {"poster_from_two_sided",
       {{&basic, kDuplex, "Long edge"}, {&booklet, kPoster, nullptr}},
       {{&basic, kDuplex, "Off", false}, {&layout, kPagesPerSheet, "1", false}}},
      {"booklet_right_to_left",
       {{&booklet, kBooklet, nullptr}, {&booklet, kRightToLeft, nullptr}},
       {{&booklet, kBookletBinding, "Right", true}, {&finishing, kBindingSide, "Right", true}}},
      {"booklet_bound_right_in_finishing",
       {{&booklet, kBooklet, nullptr}, {&finishing, kBindingSide, "Right"}},
       {{&booklet, kRightToLeft, "ticked", true}, {&booklet, kLeftToRight, "cleared", true}}},
      {"booklet_left_again",
       {{&booklet, kBooklet, nullptr}, {&booklet, kRightToLeft, nullptr}, {&booklet, kPagesPerSheetLayout, nullptr}},
       {{&basic, kDuplex, "Short edge", true}, {&layout, kPagesPerSheet, "1", true}}},
  };
  const auto in = [&](HWND sheet, const Window& at, const std::function<void(HWND)>& act) {
    HWND page = ShowPageHolding(sheet, at.page);
    ASSERT_NE(page, nullptr) << at.name;
    if (at.button == 0) return act(page);
    WithOpened(page, at.button, [&](HWND dialog) {
      act(dialog);
      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_OK) || pt::ClickDlgItem(dialog, IDOK));
    });
  };
  const auto shows = [](HWND window, int id) {
    HWND control = GetDlgItem(window, id);
    if (pt::WindowClass(control) == u"ComboBox") return ComboChoice(control);
    return std::string(SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? "ticked" : "cleared");
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WithDocumentSheet([&](HWND sheet) {
      pt::SetUnexpectedMessageBoxHandler([](const pt::MessageBoxRecord& box) {
        ADD_FAILURE() << "a box asked: " << Narrow(box.text);
      });
      for (const Act& act : c.acts)
        in(sheet, *act.at, [&](HWND window) {
          if (act.entry != nullptr) {
            PickText(window, act.control, act.entry);
          } else {
            EXPECT_TRUE(pt::ClickDlgItem(window, act.control)) << act.control;
            pt::PumpMessages();
          }
        });
      pt::SetUnexpectedMessageBoxHandler({});
      for (const Window* at : {&basic, &finishing, &layout, &booklet}) {
        if (std::none_of(c.reads.begin(), c.reads.end(), [&](const Reads& r) { return r.at == at; })) continue;
        in(sheet, *at, [&](HWND window) {
          for (const Reads& r : c.reads) {
            if (r.at != at) continue;
            SCOPED_TRACE(::testing::Message() << at->name << " control " << r.control);
            EXPECT_EQ(shows(window, r.control), r.shows);
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(window, r.control)) != FALSE, r.live);
          }
          HWND painted = at->button == 0 ? sheet : window;
          RedrawWindow(painted, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
          EXPECT_TRUE(pt::WriteWindowPng(
              painted, SheetPicture(("shipped_effect_" + std::string(c.name) + "_" + at->name + ".png").c_str())));
        });
      }
    });
  }
}

// The layout page's zoom: without "Own zoom" the page works the zoom out
// from the paper and the output paper and shows it read-only (a typed number
// would be worked out again at once); ticked, the field takes the user's
// number, starting at 100; unticked again, it shows the worked-out zoom.
TEST_F(ShippedLayoutDialogs, TheZoomIsTypedOnlyWithAnOwnZoom) {
  enum : int { kOwnZoom = LAYP_ZOOM_CHECK, kZoom = LAYP_ZOOM_EDIT, kZoomLabel = 1177 };
  const auto expectZoom = [](HWND page, bool own, const char* text) {
    HWND field = GetDlgItem(page, kZoom);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(IsWindowVisible(field) && IsWindowEnabled(field)) << "its number is read either way";
    EXPECT_EQ((GetWindowLongW(field, GWL_STYLE) & ES_READONLY) != 0, !own) << "read-only without an own zoom";
    EXPECT_EQ(Narrow(pt::WindowText(field)), text);
    EXPECT_EQ(SheetValue(page, LAYP_SET_ZOOM_ON), own ? 1 : 0);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kZoomLabel))) << "the label of a number one can read";
  };
  WithDocumentSheet([&](HWND sheet) {
    HWND page = ShowPageHolding(sheet, kZoom);
    ASSERT_NE(page, nullptr);
    expectZoom(page, false, "100");
    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_layout_zoom_worked_out.png")));
    ASSERT_TRUE(pt::ClickDlgItem(page, kOwnZoom));
    pt::PumpMessages();
    expectZoom(page, true, "100");
    EXPECT_EQ(GetFocus(), GetDlgItem(page, kZoom)) << "ticking it moves to the field";
    EXPECT_TRUE(pt::WriteWindowPng(sheet, SheetPicture("shipped_layout_zoom_own.png")));
    ASSERT_TRUE(pt::ClickDlgItem(page, kOwnZoom));
    pt::PumpMessages();
    expectZoom(page, false, "100");
  });
}

// The icon panel beside the layout previews over an untouched printer: on
// the layout page, in the booklet dialog (above) and in the layout options
// of the paper source dialog every icon shows whole and the unlit ones draw
// no pale marks on the panel's face.
TEST_F(ShippedLayoutDialogs, TheIconPanelShowsEveryIconWholeAndCleanly) {
  enum : int { kOrientation = 1355 };
  WithDocumentSheet([&](HWND sheet) {
    HWND layout = ShowPageHolding(sheet, kLayoutPagePanel);
    ASSERT_NE(layout, nullptr);
    ExpectPanelClean(layout, kLayoutPagePanel);
    ExpectTipsOverIcons(layout, kLayoutPagePanel);
    // The orientation's icon is lit in either orientation; its tooltip names
    // the one chosen, read again on each change.
    for (const auto& [entry, tip] : {std::pair<int, const char*>{1, "Orientation: Landscape"},
                                     std::pair<int, const char*>{0, "Orientation: Portrait"}}) {
      ASSERT_TRUE(pt::PickComboItem(GetDlgItem(layout, kOrientation), entry));
      pt::PumpMessages();
      const PanelLight light = LightOf(layout);
      EXPECT_EQ(light.lit, (std::vector<int>{0, 1}));
      EXPECT_EQ(light.tips[0], tip);
    }
    HWND basic = ShowPageHolding(sheet, kBasicPaperSource);
    ASSERT_NE(basic, nullptr);
    WithOpened(basic, kBasicPaperSource, [&](HWND source) {
      WithOpened(source, kPaperSourceLayout, [&](HWND options) {
        ExpectPanelClean(options, kLayoutOptionsPanel);
        ExpectTipsOverIcons(options, kLayoutOptionsPanel);
        EXPECT_TRUE(pt::WriteWindowPng(options, SheetPicture("shipped_layout_options_panel.png")));
        EXPECT_TRUE(pt::ClickDlgItem(options, PG_COMMON_CANCEL) || pt::ClickDlgItem(options, IDCANCEL));
      });
      EXPECT_TRUE(pt::ClickDlgItem(source, PG_COMMON_CANCEL) || pt::ClickDlgItem(source, IDCANCEL));
    });
  });
}

// Every window of the catalogue that shows a layout preview leaves its
// picture room for the icon panel in its template: two columns of four
// 32-pixel icons inside the picture's sunken edge. The banner dialog's among
// them, which no page of the shipped sheets opens.
TEST_F(ShippedLayoutDialogs, EveryLayoutPreviewsPlaceHoldsTheIconPanel) {
  constexpr int kEdge = 2;  // the picture's sunken edge, each side
  HWND owner = CreateWindowExW(0, TEXT("static"), TEXT("owner"), WS_OVERLAPPED, 0, 0, 600, 600, nullptr, nullptr,
                               nullptr, nullptr);
  windows.push_back(owner);
  std::vector<INT> previews;
  for (INT n = 0; n < PG_WINDOW_SLOTS; ++n) {
    for (INT v = 0; v < 3; ++v) {
      const WndInfoEntry* entry = PG_GetWindowEntry(n, v);
      const WindowRecord* record = PG_GetWindowRecord(n, v);
      if (entry == nullptr || entry->pInfo == nullptr || record == nullptr) continue;
      const CtrlInfo* items = entry->pInfo->pItems;
      if (std::none_of(items, items + entry->pInfo->cItems,
                       [](const CtrlInfo& item) { return item.pfnHandler == &ILL_HandleLayoutPicture; }))
        continue;
      SCOPED_TRACE(::testing::Message() << "window " << n << ", template " << record->nTemplate);
      previews.push_back(n);
      HWND dialog = CreateDialogParamW(UTIL_ResourceModule(), MAKEINTRESOURCEW(record->nTemplate), owner,
                                       [](HWND, UINT, WPARAM, LPARAM) -> INT_PTR { return FALSE; }, 0);
      ASSERT_NE(dialog, nullptr);
      RECT place{};
      EXPECT_TRUE(GetWindowRect(GetDlgItem(dialog, ILL_LAYOUT_PLACEHOLDER), &place));
      EXPECT_GE(place.right - place.left - 2 * kEdge, PanelIcon(5).right) << "width";
      EXPECT_GE(place.bottom - place.top - 2 * kEdge, PanelIcon(3).bottom) << "height";
      DestroyWindow(dialog);
    }
  }
  EXPECT_EQ(previews, (std::vector<INT>{2, 10, 16, 21}));
}


// The banner sheets name the tray the banner comes from, and their note on
// loading the manual feed, whose paper then takes print on its front alone,
// shows only while that is true: a banner comes from the manual feed before
// 2-sided pages, on a paper whose back takes no print. Without a banner, from
// Tray 1, on a paper whose back may be printed, or before 1-sided pages (where
// no back is printed anyway), the note is hidden.
TEST_F(ShippedLayoutDialogs, TheBannerNamesItsTrayAndItsNoteShowsOnlyWhileTrue) {
  enum : int {
    kDuplex = 1012, kBannerSheets = 1004, kBanner = 1558, kSourceLabel = 1559, kSource = 1560, kType = 1562,
    kNote = 1573,
  };
  struct Case {
    const char* duplex;
    const char* banner;
    const char* source;  // null: left as it is (greyed without a banner)
    const char* type;
    bool note;
    const char* picture;
  } cases[] = {
      {"Long edge", "Off", nullptr, "Transparency", false, "shipped_banner_off.png"},
      {"Long edge", "On", "Tray 1", "Transparency", false, "shipped_banner_tray_1.png"},
      {"Long edge", "On", "Manual feed", "Transparency", true, "shipped_banner_manual_feed.png"},
      {"Long edge", "On", "Manual feed", "Plain paper", false, "shipped_banner_manual_feed_plain.png"},
      {"Off", "On", "Manual feed", "Transparency", false, "shipped_banner_manual_feed_one_sided.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    WithDocumentSheet([&](HWND sheet) {
      HWND basic = ShowPageHolding(sheet, kBasicPaperSource);
      ASSERT_NE(basic, nullptr);
      PickText(basic, kDuplex, c.duplex);
      WithOpened(basic, kBasicPaperSource, [&](HWND source) {
        WithOpened(source, kBannerSheets, [&](HWND banner) {
          std::u16string label = pt::WindowText(GetDlgItem(banner, kSourceLabel));
          label.erase(std::remove(label.begin(), label.end(), u'&'), label.end());
          EXPECT_EQ(Narrow(label), "Banner paper source:");
          EXPECT_EQ(ComboEntries(GetDlgItem(banner, kSource)), (std::vector<std::string>{"Tray 1", "Manual feed"}));
          PickText(banner, kType, c.type);
          PickText(banner, kBanner, c.banner);
          if (c.source != nullptr) PickText(banner, kSource, c.source);
          EXPECT_EQ(IsWindowVisible(GetDlgItem(banner, kNote)) != FALSE, c.note);
          EXPECT_TRUE(pt::WriteWindowPng(banner, SheetPicture(c.picture)));
          EXPECT_TRUE(pt::ClickDlgItem(banner, PG_COMMON_CANCEL));
        });
        EXPECT_TRUE(pt::ClickDlgItem(source, PG_COMMON_CANCEL) || pt::ClickDlgItem(source, IDCANCEL));
      });
    });
  }
}

// ---- pictures of choices that name an edge or a corner --------------------------

// The colours the pictures draw with (resources/pictures/kestres.pictures):
// the paper, the tinted back of a sheet, and the marks a choice puts on the
// page: staples and holes, and the highlighted part (a bound or aligned edge,
// the edge fed first).
constexpr COLORREF kPaper = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kBackPaper = RGB(0xE4, 0xE9, 0xEF);
constexpr COLORREF kStapleOrHole = RGB(0x2B, 0x2F, 0x36);
constexpr COLORREF kHighlight = RGB(0x2A, 0x6F, 0xBF);

bool Near(COLORREF a, COLORREF b) {
  return std::max({std::abs(static_cast<int>(GetRValue(a)) - GetRValue(b)),
                   std::abs(static_cast<int>(GetGValue(a)) - GetGValue(b)),
                   std::abs(static_cast<int>(GetBValue(a)) - GetBValue(b))}) <= 6;
}

// The sheet a picture puts its marks on (the paper and marks reached from the
// first mark, side by side) and the bounds of the marks on it.
struct MarkedSheet {
  RECT sheet{0, 0, 0, 0};
  RECT marks{0, 0, 0, 0};
  bool found = false;
};

MarkedSheet MarksOf(HWND picture) {
  RECT client{};
  GetClientRect(picture, &client);
  const int w = client.right;
  const int h = client.bottom;
  std::vector<COLORREF> pixels(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) pixels[static_cast<std::size_t>(y) * w + x] = pt::WindowPixel(picture, x, y);
  const auto mark = [&](int i) { return Near(pixels[i], kStapleOrHole) || Near(pixels[i], kHighlight); };
  const auto paper = [&](int i) { return mark(i) || Near(pixels[i], kPaper) || Near(pixels[i], kBackPaper); };
  MarkedSheet found;
  int start = -1;
  for (int i = 0; i < w * h && start < 0; ++i)
    if (mark(i)) start = i;
  if (start < 0) return found;
  found.found = true;
  found.sheet = RECT{w, h, 0, 0};
  found.marks = RECT{w, h, 0, 0};
  std::vector<bool> seen(pixels.size(), false);
  std::vector<int> todo{start};
  seen[start] = true;
  const auto grow = [](RECT& r, int x, int y) {
    r = RECT{std::min<LONG>(r.left, x), std::min<LONG>(r.top, y), std::max<LONG>(r.right, x + 1),
             std::max<LONG>(r.bottom, y + 1)};
  };
  while (!todo.empty()) {
    const int i = todo.back();
    todo.pop_back();
    const int x = i % w;
    const int y = i / w;
    grow(found.sheet, x, y);
    if (mark(i)) grow(found.marks, x, y);
    const std::pair<int, int> next[] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    for (const auto& [nx, ny] : next) {
      if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
      const int n = ny * w + nx;
      if (seen[n] || !paper(n)) continue;
      seen[n] = true;
      todo.push_back(n);
    }
  }
  return found;
}

constexpr unsigned kLeftEdge = 1;
constexpr unsigned kRightEdge = 2;
constexpr unsigned kTopEdge = 4;
constexpr unsigned kBottomEdge = 8;

// The edges a choice's name names ("Top left", "Two on the left", "Right
// edge").
unsigned EdgesNamed(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](char c) { return static_cast<char>(std::tolower(c)); });
  unsigned edges = 0;
  const std::pair<const char*, unsigned> words[] = {
      {"left", kLeftEdge}, {"right", kRightEdge}, {"top", kTopEdge}, {"bottom", kBottomEdge}};
  for (const auto& [word, bit] : words)
    if (name.find(word) != std::string::npos) edges |= bit;
  return edges;
}

// The edge the back of a sheet bound on its long side shows a place of the
// front on: left and right change places.
unsigned Mirrored(unsigned edges) {
  return (edges & ~(kLeftEdge | kRightEdge)) | ((edges & kLeftEdge) != 0 ? kRightEdge : 0) |
         ((edges & kRightEdge) != 0 ? kLeftEdge : 0);
}

std::string Place(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// The marks lie on each named edge: in the half of the sheet towards it, and
// no further from it than a quarter of the sheet across.
void ExpectMarksOnEdges(HWND picture, unsigned edges) {
  const MarkedSheet m = MarksOf(picture);
  ASSERT_TRUE(m.found) << "picture " << GetDlgCtrlID(picture) << " draws no mark";
  const LONG w = m.sheet.right - m.sheet.left;
  const LONG h = m.sheet.bottom - m.sheet.top;
  const std::string where =
      "picture " + std::to_string(GetDlgCtrlID(picture)) + ": marks " + Place(m.marks) + " on the sheet " + Place(m.sheet);
  // Measured inwards from each edge: how far the marks reach, and how far
  // their nearest part stands off it.
  struct Side {
    unsigned bit;
    const char* name;
    LONG reach;
    LONG gap;
    LONG across;
  };
  const Side sides[] = {
      {kLeftEdge, "on its left", m.marks.right - m.sheet.left, m.marks.left - m.sheet.left, w},
      {kRightEdge, "on its right", m.sheet.right - m.marks.left, m.sheet.right - m.marks.right, w},
      {kTopEdge, "at its top", m.marks.bottom - m.sheet.top, m.marks.top - m.sheet.top, h},
      {kBottomEdge, "at its bottom", m.sheet.bottom - m.marks.top, m.sheet.bottom - m.marks.bottom, h},
  };
  for (const Side& side : sides) {
    if ((edges & side.bit) == 0) continue;
    EXPECT_LE(2 * side.reach, side.across) << where << " lie not " << side.name;
    EXPECT_LE(4 * side.gap, side.across) << where << " lie not " << side.name;
  }
}

// The feed edge's picture: the sheet goes in leftwards, its leading (left)
// edge highlighted along its whole length, which is the sheet's long side
// for "Long edge first" and its short side for "Short edge first".
void ExpectFedEdge(HWND picture, const std::string& choice) {
  const MarkedSheet m = MarksOf(picture);
  ASSERT_TRUE(m.found) << "the feed edge's picture highlights no edge";
  const LONG w = m.sheet.right - m.sheet.left;
  const LONG h = m.sheet.bottom - m.sheet.top;
  const std::string where = "marks " + Place(m.marks) + " on the sheet " + Place(m.sheet);
  EXPECT_LE(m.marks.left - m.sheet.left, 1) << where;
  EXPECT_LE(4 * (m.marks.right - m.marks.left), w) << where << ": more than an edge";
  EXPECT_GE(10 * (m.marks.bottom - m.marks.top), 9 * h) << where << ": not the whole edge";
  const bool longEdge = choice.find("Long") == 0;
  ASSERT_TRUE(longEdge || choice.find("Short") == 0) << choice;
  EXPECT_EQ(h > w, longEdge) << where << ": the " << (h > w ? "long" : "short") << " edge goes first";
}

// Where each picture is, and the combo whose choice it shows.
enum class Where { kBasic, kBinding, kImageShift, kManualFeed };
struct EdgePicture {
  int id;
  bool back;  // the back of the sheet: the mirrored place
};
struct EdgeCase {
  const char* what;
  Where where;
  int combo;
  std::vector<EdgePicture> pictures;
  bool feedEdge;
};

// Every picture whose choice names an edge or a corner of the page shows its
// marks there, on the upright and on the turned page: the main page's staple
// and punch, the binding margin of the upright and of the turned sheet, the
// page alignment on the front and (mirrored) on the back, and the edge of a
// sheet the manual feed takes first. The finisher and the punch unit are
// installed, so every picture is live and drawn in its colours.
TEST_F(ShippedLayoutDialogs, EveryPictureOfAnEdgeOrCornerShowsItsMarksThere) {
  StorePrinterSetting(4359, 1);  // the finisher
  StorePrinterSetting(4363, 1);  // the punch unit
  enum : int { kOrientation = 1355, kBindingTab = 0, kManualFeedButton = 2832 };
  const EdgeCase cases[] = {
      {"staple", Where::kBasic, 1018, {{3850, false}}, false},
      {"punch", Where::kBasic, 1019, {{3851, false}}, false},
      {"binding_margin", Where::kBinding, 1006, {{1199, false}, {1205, false}}, false},
      {"page_alignment", Where::kImageShift, 1648, {{1645, false}, {1646, true}}, false},
      {"feed_edge", Where::kManualFeed, 3462, {{3465, false}}, true},
  };
  for (const char* orientation : {"Portrait", "Landscape"}) {
    SCOPED_TRACE(orientation);
    WithDocumentSheet([&](HWND sheet) {
      HWND layout = ShowPageHolding(sheet, kLayoutMarginsAndShift);
      ASSERT_NE(layout, nullptr);
      PickText(layout, kOrientation, orientation);
      for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.what);
        int checked = 0;
        const auto check = [&](HWND window, HWND painted) {
          HWND combo = GetDlgItem(window, c.combo);
          ASSERT_NE(combo, nullptr);
          ASSERT_TRUE(IsWindowEnabled(combo));
          const std::vector<std::string> entries = ComboEntries(combo);
          for (std::size_t e = 0; e < entries.size(); ++e) {
            const unsigned edges = EdgesNamed(entries[e]);
            if (edges == 0 && !c.feedEdge) continue;
            SCOPED_TRACE(entries[e]);
            EXPECT_TRUE(pt::PickComboItem(combo, static_cast<int>(e)));
            pt::PumpMessages();
            ASSERT_EQ(ComboChoice(combo), entries[e]) << "the choice was refused";
            UpdateWindow(GetAncestor(painted, GA_ROOT));
            ++checked;
            for (const EdgePicture& p : c.pictures) {
              HWND picture = GetDlgItem(window, p.id);
              ASSERT_NE(picture, nullptr) << p.id;
              if (c.feedEdge) ExpectFedEdge(picture, entries[e]);
              else ExpectMarksOnEdges(picture, p.back ? Mirrored(edges) : edges);
            }
            std::string name = std::string("shipped_edge_") + c.what + "_" + orientation + "_" + entries[e] + ".png";
            std::transform(name.begin(), name.end(), name.begin(),
                           [](char ch) { return ch == ' ' ? '_' : static_cast<char>(std::tolower(ch)); });
            EXPECT_TRUE(pt::WriteWindowPng(painted, SheetPicture(name.c_str())));
          }
        };
        switch (c.where) {
          case Where::kBasic: {
            HWND basic = ShowPageHolding(sheet, c.combo);
            ASSERT_NE(basic, nullptr);
            check(basic, sheet);
            break;
          }
          case Where::kBinding:
          case Where::kImageShift:
            WithOpened(ShowPageHolding(sheet, kLayoutMarginsAndShift), kLayoutMarginsAndShift, [&](HWND nested) {
              const int tab = c.where == Where::kBinding ? static_cast<int>(kBindingTab) : static_cast<int>(kImageShiftTab);
              ASSERT_TRUE(pt::ClickSheetTab(nested, tab));
              check(pt::ReadPropertySheet(nested)->pages[tab].window, nested);
              EXPECT_TRUE(pt::ClickSheetButton(nested, pt::SheetButton::kCancel));
            });
            break;
          case Where::kManualFeed:
            WithOpened(ShowPageHolding(sheet, kBasicPaperSource), kBasicPaperSource, [&](HWND source) {
              // The manual feed's dialog first offers to feed from it.
              pt::ExpectMessageBox(
                  pt::ExpectedMessageBox{IDYES, std::nullopt, pt::ShellText(u"Printer Settings"), std::nullopt});
              WithOpened(source, kManualFeedButton, [&](HWND manual) {
                check(manual, manual);
                EXPECT_TRUE(pt::ClickDlgItem(manual, PG_COMMON_CANCEL));
              });
              EXPECT_TRUE(pt::ClickDlgItem(source, PG_COMMON_CANCEL) || pt::ClickDlgItem(source, IDCANCEL));
            });
            break;
        }
        EXPECT_GT(checked, 0) << "no choice names an edge";
      }
    });
  }
}

}  // namespace
}  // namespace shipped_layout
}  // namespace ui_entry_test
