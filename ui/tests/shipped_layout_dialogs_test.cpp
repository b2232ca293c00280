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
#include <string>
#include <vector>

#include "illustrations/layout_picture.h"
#include "page_engine/icon_panel.h"
#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"
#include "property_sheets_env.h"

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

// How one control looks: shown, and (when shown) enabled.
struct Look {
  int id;
  bool shown;
  bool enabled;
};

std::string Narrow(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
  return out;
}

void ExpectLooks(HWND window, const std::vector<Look>& looks) {
  for (const Look& look : looks) {
    HWND control = GetDlgItem(window, look.id);
    ASSERT_NE(control, nullptr) << look.id;
    EXPECT_EQ(IsWindowVisible(control) != FALSE, look.shown) << "control " << look.id << " shown";
    if (look.shown) EXPECT_EQ(IsWindowEnabled(control) != FALSE, look.enabled) << "control " << look.id << " enabled";
  }
}

// No control standing inside a hidden group box is shown or live: a group
// leaves with everything in it.
void ExpectGroupsHoldTogether(HWND window) {
  std::vector<HWND> controls;
  for (HWND child = GetWindow(window, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    controls.push_back(child);
  for (HWND group : controls) {
    if ((GetWindowLongW(group, GWL_STYLE) & 0xF) != BS_GROUPBOX || Narrow(pt::WindowClass(group)) != "Button")
      continue;
    RECT frame{};
    GetWindowRect(group, &frame);
    if (IsWindowVisible(group)) continue;
    for (HWND control : controls) {
      RECT r{};
      GetWindowRect(control, &r);
      if (control == group || r.left < frame.left || r.top < frame.top || r.right > frame.right ||
          r.bottom > frame.bottom)
        continue;
      SCOPED_TRACE(::testing::Message() << "control " << GetDlgCtrlID(control) << " in group "
                                        << GetDlgCtrlID(group));
      EXPECT_FALSE(IsWindowVisible(control));
      EXPECT_FALSE(IsWindowEnabled(control));
    }
  }
}

// A combo's entries and the text of its choice.
std::vector<std::string> ComboEntries(HWND combo) {
  std::vector<std::string> entries;
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    std::u16string text(static_cast<std::size_t>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0)), u'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    entries.push_back(Narrow(text));
  }
  return entries;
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
  // paints it as `picture` (the whole window painted again, so that a group
  // box shown over its controls is painted before them).
  static void Choose(HWND window, HWND painted, const std::vector<int>& clicks, const std::vector<Look>& looks,
                     const char* picture) {
    SCOPED_TRACE(picture);
    for (int id : clicks) EXPECT_TRUE(pt::ClickDlgItem(window, id)) << id;
    pt::PumpMessages();
    ExpectLooks(window, looks);
    ExpectGroupsHoldTogether(window);
    RedrawWindow(painted, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    EXPECT_TRUE(pt::WriteWindowPng(painted, SheetPicture(picture)));
  }
};

// The booklet and poster dialog, choice by choice, in the order a user may
// click them: the poster's size and marks are live only for a poster; the
// booklet's group and its margins' group, with everything in them, only
// show for a booklet, where the count of sheets a part waits for a split by
// that count and the margin's creep, width and units for a gutter; the
// booklet's cover sheet is greyed but for a booklet; and the booklet mode of
// printers with another finisher never shows.
TEST_F(ShippedLayoutDialogs, TheBookletDialogShowsWhatEachLayoutUses) {
  enum : int {
    kPagesPerSheet = 1513, kBooklet = 1514, kPoster = 1515,
    kPosterSizeLabel = 1475, kPosterSize = 1476, kPosterMarks = 1477,
    kBookletGroup = 1498, kNoOverlap = 1496, kOverlap = 1497, kOneBooklet = 1507, kSplitByPrinter = 1517,
    kSplitBySheets = 1518, kBorders = 1521, kBookletSheets = 1777, kSheetsLabel = 1500, kSheets = 1501,
    kSheetsUpDown = 1502, kBookletIcon = 1508, kBookletIcon2 = 1531,
    kMarginsGroup = 1504, kGutter = 1505, kCreep = 1506, kWidthLabel = 1511, kWidth = 1509, kWidthUpDown = 1510,
    kWidthUnit = 1533, kMillimetres = 1752, kInches = 1753,
    kBindingLabel = 2981, kBinding = 2982, kSheetLayoutLabel = 2983, kSheetLayout = 2984,
    kCoverLabel = 2985, kCover = 2986, kModeLabel = 2988, kMode = 2987,
  };
  // What every layout shows the same way: the choice of layout, the
  // binding edge and the sheet's orientation, and never the booklet mode.
  const std::vector<Look> always = {
      {kPagesPerSheet, true, true}, {kBooklet, true, true},         {kPoster, true, true},
      {kBindingLabel, true, true},  {kBinding, true, true},         {kSheetLayoutLabel, true, true},
      {kSheetLayout, true, true},   {kModeLabel, false, false},     {kMode, false, false},
  };
  const auto poster = [](bool live) {
    return std::vector<Look>{{kPosterSizeLabel, true, live}, {kPosterSize, true, live}, {kPosterMarks, true, live}};
  };
  const auto booklet = [](bool shown, bool bySheets, bool gutter) {
    return std::vector<Look>{
        {kBookletGroup, shown, true},   {kNoOverlap, shown, true},       {kOverlap, shown, true},
        {kOneBooklet, shown, true},     {kSplitByPrinter, shown, true},  {kSplitBySheets, shown, true},
        {kBorders, shown, true},        {kBookletSheets, shown, true},   {kSheetsLabel, shown, bySheets},
        {kSheets, shown, bySheets},     {kSheetsUpDown, shown, bySheets}, {kBookletIcon, shown, true},
        {kBookletIcon2, shown, true},   {kMarginsGroup, shown, true},    {kGutter, shown, true},
        {kCreep, shown, gutter},        {kWidthLabel, shown, gutter},    {kWidth, shown, gutter},
        {kWidthUpDown, shown, gutter},  {kWidthUnit, shown, gutter},     {kMillimetres, shown, gutter},
        {kInches, shown, gutter},       {kCoverLabel, true, shown},      {kCover, true, shown}};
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
        // The size combo shows the poster's size, greyed or not: the sizes
        // the renderer prints, each beside its picture, with 2 x 2 the
        // printer's own.
        HWND size = GetDlgItem(dialog, kPosterSize);
        EXPECT_EQ(ComboEntries(size), (std::vector<std::string>{"2 x 2", "3 x 3", "4 x 4"}));
        EXPECT_EQ(ComboChoice(size), "2 x 2");
      }
      ExpectPanelClean(dialog, kBookletPanel);
      EXPECT_TRUE(pt::ClickDlgItem(dialog, PG_COMMON_CANCEL) || pt::ClickDlgItem(dialog, IDCANCEL));
    });
    pt::SetUnexpectedMessageBoxHandler({});
  });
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

// The icon panel beside the layout previews over an untouched printer: on
// the layout page, in the booklet dialog (above) and in the layout options
// of the paper source dialog every icon shows whole and the unlit ones draw
// no pale marks on the panel's face.
TEST_F(ShippedLayoutDialogs, TheIconPanelShowsEveryIconWholeAndCleanly) {
  WithDocumentSheet([&](HWND sheet) {
    HWND layout = ShowPageHolding(sheet, kLayoutPagePanel);
    ASSERT_NE(layout, nullptr);
    ExpectPanelClean(layout, kLayoutPagePanel);
    HWND basic = ShowPageHolding(sheet, kBasicPaperSource);
    ASSERT_NE(basic, nullptr);
    WithOpened(basic, kBasicPaperSource, [&](HWND source) {
      WithOpened(source, kPaperSourceLayout, [&](HWND options) {
        ExpectPanelClean(options, kLayoutOptionsPanel);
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

}  // namespace
}  // namespace shipped_layout
}  // namespace ui_entry_test
