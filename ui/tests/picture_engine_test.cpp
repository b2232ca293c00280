// The illustration engine on a page of pictures: fixed bitmaps over each
// background, a chooser's picture linked to a combo box, an empty picture,
// the installed-options pictures of the model database's image records, the
// model picture and the colour-balance sample. What a picture shows is read
// from the page's pixels: the tests' resource file (pagetest.xrs) holds the
// pictures marked, the top-left pixel of every bitmap coding its number
// (RGB(number >> 8, number & 0xFF, 0xA5)); the shipped file has no marks.
#include <gtest/gtest.h>
#include <platform/testing_kernel.h>
#include <platform/testing_pixels.h>

#include <cstring>
#include <string>
#include <vector>

#include "illustrations/picture_engine.h"
#include "item_kinds_env.h"
#include "page_engine/choice_access.h"
#include "item_values.h"
#include "page_engine/list_box.h"
#include "resource_ids.h"

namespace picture_engine_test {

using namespace item_kinds_env;

// Controls of template 60140.
enum : INT {
  kButtonFacePicture = 3201,
  kLinkedPicture = 3202,
  kPatternPicture = 3203,
  kOpaquePicture = 3204,
  kSourceCombo = 3205,
  kEmptyPicture = 3206,
};

constexpr COLORREF CodeOf(DWORD number) {
  return RGB(number >> 8, number & 0xFF, 0xA5);
}
// The images of the fixture model code their number as RGB(0x10, n, 0xA5).
constexpr COLORREF ImageCode(BYTE n) {
  return RGB(0x10, n, 0xA5);
}
constexpr COLORREF kStripeA = RGB(0x30, 0x60, 0x90);
constexpr COLORREF kStripeB = RGB(0xE0, 0xD0, 0x40);

// The linked picture's chooser: one of four samples by the paper source's
// position in its list; it records each call.
constexpr DWORD kSourceSamples[] = {IDB_SAMPLE_PALETTE, IDB_SAMPLE_PALETTE_SECOND, IDB_SAMPLE_SIXTEEN_COLOURS,
                                    IDB_SAMPLE_TRUE_COLOUR};
inline INT g_chooserCalls = 0;
// Set: the chooser has no picture for the source (as a table without a row).
inline bool g_noSourcePicture = false;
const CtrlInfo* SourceItem();
WORD SourceChooser(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers, HPALETTE* phPalette) {
  ++g_chooserCalls;
  const INT index = PG_GetCurrentChoiceIndex(hwndPage, SourceItem());
  if (index < 0 || g_noSourcePicture) return ILL_STATUS_FAILED;
  return ILL_LoadSingleLayer(hModule, hwndPage, nControlId, kSourceSamples[index % 4], ppLayers, phPalette);
}

// The empty picture's own procedure: records whether the property was gone
// once the engine had seen WM_DESTROY.
inline std::vector<bool> g_propertyGoneAtDestroy;
LRESULT WatchDestroy(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  const LRESULT answer = ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
  if (uMessage == WM_DESTROY) g_propertyGoneAtDestroy.push_back(GetPropW(hWnd, ILL_ITEM_PROPERTY) == nullptr);
  return answer;
}

constexpr PictureSpec kButtonFaceSpec = {nullptr, IDB_SAMPLE_TRUE_COLOUR, nullptr, 0, 1, ILL_BACKGROUND_BUTTON_FACE, 0};
constexpr PictureSpec kLinkedSpec = {&SourceChooser, 0, nullptr, kSourceCombo, 1, ILL_BACKGROUND_CAPTURED, 1};
constexpr PictureSpec kPatternSpec = {nullptr, IDB_SAMPLE_PALETTE_SECOND, nullptr, 0, 1, ILL_BACKGROUND_PATTERN, 0};
constexpr PictureSpec kOpaqueSpec = {nullptr, IDB_SAMPLE_SIXTEEN_COLOURS, nullptr, 0, 0, ILL_BACKGROUND_NONE, 0};
constexpr PictureSpec kEmptySpec = {nullptr, 0, &WatchDestroy, 0, 1, ILL_BACKGROUND_BUTTON_FACE, 0};
constexpr PictureSpec kMainOptionsSpec = {&ILL_ChooseOptionsPicture, 0, nullptr, 0, 1, ILL_BACKGROUND_BUTTON_FACE,
                                          0};
constexpr ListSpec kComboSpec = {PG_LIST_CHOICES, 0, 0, 0, nullptr, nullptr, nullptr, nullptr};
// The main page's product image: linked to itself, off-screen, over the
// captured page.
constexpr INT kProductImage = 3852;
constexpr PictureSpec kProductImageSpec = {&ILL_ChooseModelImagePicture, 0, nullptr, kProductImage, 1,
                                           ILL_BACKGROUND_CAPTURED,      0};

CtrlInfo Fixed(INT nControlId) {
  return CtrlInfo{nControlId, 0, nullptr, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr, PG_NONE, PG_NONE, nullptr};
}

const CtrlInfo kPictureItems[] = {
    Item(kButtonFacePicture, nullptr, 0, PG_KIND_PICTURE, &kButtonFaceSpec),
    Item(kLinkedPicture, kSourceSetting, 1, PG_KIND_PICTURE, &kLinkedSpec),
    Item(kPatternPicture, nullptr, 0, PG_KIND_PICTURE, &kPatternSpec),
    Item(kOpaquePicture, nullptr, 0, PG_KIND_PICTURE, &kOpaqueSpec),
    Item(kEmptyPicture, nullptr, 0, PG_KIND_PICTURE, &kEmptySpec),
    Item(kSourceCombo, kSourceSetting, 1, PG_KIND_COMBO, &kComboSpec),
    Item(ILL_MAIN_OPTIONS_PICTURE_CONTROL, nullptr, 0, PG_KIND_PICTURE, &kMainOptionsSpec),
    Fixed(ILL_OPTIONS_PICTURE_CONTROL),
    Fixed(ILL_MODEL_PICTURE_CONTROL),
    Fixed(ILL_COLOUR_BALANCE_CONTROL),
    Item(kProductImage, nullptr, 0, PG_KIND_PICTURE, &kProductImageSpec),
};
constexpr INT kPictureItemCount = static_cast<INT>(sizeof(kPictureItems) / sizeof(kPictureItems[0]));

const CtrlInfo* SourceItem() {
  return &kPictureItems[5];
}

// The page paints two stripes of its own where a themed page would show its
// texture, so that a captured background can be told from the button face.
INT_PTR CALLBACK StripedStub(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  if (uMessage == WM_ERASEBKGND) {
    RECT client{};
    GetClientRect(hWindow, &client);
    HDC dc = reinterpret_cast<HDC>(wParam);
    for (LONG x = 0; x < client.right; x += 8) {
      RECT stripe{x, 0, x + 4, client.bottom};
      HBRUSH brush = CreateSolidBrush(kStripeA);
      FillRect(dc, &stripe, brush);
      DeleteObject(brush);
      stripe = RECT{x + 4, 0, x + 8, client.bottom};
      brush = CreateSolidBrush(kStripeB);
      FillRect(dc, &stripe, brush);
      DeleteObject(brush);
    }
    return TRUE;
  }
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kWindow, PG_TYPE_PAGE, nullptr, 0);
}

const WndInfo kPictureInfo = {kPictureItems, static_cast<WORD>(kPictureItemCount), 6510, nullptr, nullptr, 0};
const WindowRecord kPictureRecord = {60140, &StripedStub, kWindow, 60140, 0, nullptr, 0};
const WndInfoEntry kPictureEntry = {kWindow, &kPictureInfo, &kPictureRecord};

class PictureEngineTest : public ItemKindsEnv {
 protected:
  PictureEngineTest() {
    pageEntry = &kPictureEntry;
    databasePath = u"F:\\PICTURES.DDD";
  }
  void TearDown() override {
    g_chooserCalls = 0;
    g_noSourcePicture = false;
    g_propertyGoneAtDestroy.clear();
    pt::SetWindowsVersion(pt::WindowsVersion::XP);
    UTIL_ResetProcessCaches();
    ItemKindsEnv::TearDown();
  }

  // Repaints everything the page shows now.
  static void Repaint(HWND page) {
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    pt::PumpMessages();
  }
  static COLORREF Pixel(HWND page, INT nControlId, INT x, INT y) {
    return pt::WindowPixel(GetDlgItem(page, nControlId), x, y);
  }
  // Writes a setting of the open sheet through the data manager.
  void SetCurrent(WORD wId, DWORD value) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR current = 0;
    ASSERT_EQ(DMAC_GetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &current),
              DMA_OK);
    ASSERT_EQ(DMAC_SetValue(wId, sheet->current.pSettings, sheet->current.pPrinterSettings, type, size, &value),
              DMA_OK);
  }
};

// ---- the engine ----------------------------------------------------------------

TEST_F(PictureEngineTest, EachBackgroundModeFillsAroundTheLayersAndTheKeyColourShowsIt) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    const COLORREF face = GetSysColor(COLOR_BTNFACE);
    // Mode 2, off-screen: the true-colour sample over the button face; its
    // magenta frame (and only exact magenta) lets the face through.
    EXPECT_EQ(Pixel(page, kButtonFacePicture, 0, 0), CodeOf(IDB_SAMPLE_TRUE_COLOUR));
    EXPECT_EQ(Pixel(page, kButtonFacePicture, 1, 1), face);
    EXPECT_EQ(Pixel(page, kButtonFacePicture, 25, 5), RGB(0xFE, 0x00, 0xFF)) << "near-magenta stays";
    EXPECT_EQ(Pixel(page, kButtonFacePicture, 50, 40), face) << "outside the bitmap";
    // Mode 3: the pattern of bitmap 374 around the layer, its 8 x 8 tile from
    // the control's corner: a darker dot at (4, 4), a lighter one at (6, 2)
    // (the tile's (0, 0) is its marker here).
    EXPECT_EQ(Pixel(page, kPatternPicture, 0, 0), CodeOf(IDB_SAMPLE_PALETTE_SECOND));
    EXPECT_EQ(Pixel(page, kPatternPicture, 40, 40), CodeOf(IDB_PICTURE_PATTERN));
    EXPECT_EQ(Pixel(page, kPatternPicture, 44, 44), RGB(0xC6, 0xC2, 0xBA));
    EXPECT_EQ(Pixel(page, kPatternPicture, 41, 41), RGB(0xD4, 0xD0, 0xC8));
    EXPECT_EQ(Pixel(page, kPatternPicture, 46, 42), RGB(0xDE, 0xDA, 0xD2));
    // Mode 0, drawn directly: magenta is just a colour, and around the bitmap
    // the page's own stripes stay.
    EXPECT_EQ(Pixel(page, kOpaquePicture, 0, 0), CodeOf(IDB_SAMPLE_SIXTEEN_COLOURS));
    EXPECT_EQ(Pixel(page, kOpaquePicture, 1, 1), RGB(0xFF, 0x00, 0xFF));
    // Mode 1: the page behind the picture, captured.
    const COLORREF behind = Pixel(page, kLinkedPicture, 50, 40);
    EXPECT_TRUE(behind == kStripeA || behind == kStripeB) << std::hex << behind;
    // A picture record with neither chooser nor bitmap paints nothing over the page.
    const COLORREF empty = Pixel(page, kEmptyPicture, 10, 10);
    EXPECT_TRUE(empty == kStripeA || empty == kStripeB) << std::hex << empty;
    EXPECT_TRUE(pt::WriteWindowPng(GetParent(page), PicturePath("picture_engine_page.png")));
  });
}

TEST_F(PictureEngineTest, BeforeWindowsXpNothingIsCapturedAndModeOneShowsTheButtonFace) {
  pt::SetWindowsVersion(pt::WindowsVersion::Win2000);
  UTIL_ResetProcessCaches();
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    EXPECT_EQ(ILL_FindCachedLayer(GetDlgItem(page, kLinkedPicture)), nullptr);
    EXPECT_EQ(Pixel(page, kLinkedPicture, 50, 40), GetSysColor(COLOR_BTNFACE));
  });
}

TEST_F(PictureEngineTest, ThePictureAnswersEraseWithOneAndTheLinkedOneShowsTheHand) {
  RunPage([&](HWND, HWND page) {
    HWND linked = GetDlgItem(page, kLinkedPicture);
    HDC dc = GetDC(linked);
    EXPECT_EQ(SendMessageW(linked, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    EXPECT_EQ(SendMessageW(GetDlgItem(page, kButtonFacePicture), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
    ReleaseDC(linked, dc);
    EXPECT_EQ(SendMessageW(linked, WM_SETCURSOR, reinterpret_cast<WPARAM>(linked), 1), 1);
    EXPECT_EQ(GetCursor(), LoadCursorW(nullptr, IDC_HAND));
  });
}

TEST_F(PictureEngineTest, AClickStepsTheComboThroughItsChoicesAndWrapsButNotWhileTheSettingIsOff) {
  RunPage([&](HWND, HWND page) {
    HWND picture = GetDlgItem(page, kLinkedPicture);
    HWND combo = GetDlgItem(page, kSourceCombo);
    const ChoiceList* list = PG_GetItemChoiceList(page, SourceItem());
    ASSERT_NE(list, nullptr);
    const INT count = list->cEntries;
    ASSERT_GE(count, 3);
    auto click = [&] {
      SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      SendMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      pt::PumpMessages();
    };
    auto valueAt = [&](INT i) { return ITEM_ValueAsInt(&list->pEntries[i].value, static_cast<WORD>(list->nValueType)); };
    // Every choice of the source is acceptable: each click takes the next
    // one, the last wraps to the first; the combo shows what is stored, and
    // the picture follows.
    const INT first = PG_GetCurrentChoiceIndex(page, SourceItem());
    ASSERT_GE(first, 0);
    std::vector<INT> visited;
    std::vector<INT> expected;
    for (INT step = 1; step <= count; ++step) {
      click();
      const INT index = PG_GetCurrentChoiceIndex(page, SourceItem());
      visited.push_back(index);
      expected.push_back((first + step) % count);
      EXPECT_EQ(Current(kSource), valueAt(index));
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), index);
      Repaint(page);
      EXPECT_EQ(Pixel(page, kLinkedPicture, 0, 0), CodeOf(kSourceSamples[index % 4])) << index;
    }
    EXPECT_EQ(visited, expected);
    // Nothing while the setting is disabled or hidden.
    for (WORD code : {static_cast<WORD>(PG_STATE_DISABLED), static_cast<WORD>(PG_STATE_HIDDEN)}) {
      ASSERT_TRUE(PG_SetSettingState(page, kSource, code));
      click();
      EXPECT_EQ(PG_GetCurrentChoiceIndex(page, SourceItem()), first) << code;
      EXPECT_EQ(Current(kSource), valueAt(first));
    }
  });
}

TEST_F(PictureEngineTest, AClickPassesOverChoicesTheRulesDoNotAcceptAndWrapsPastThem) {
  // With the inserter installed the fixture's rules close tray 2 (code 1)
  // and take the manual feed (code 15): from tray 1 a click passes over both
  // and wraps to the first choice.
  constexpr WORD kInserter = 4124;
  constexpr INT kTray2 = 3;
  constexpr INT kManualFeed = 4;
  Set(kInserter, 1);
  RunPage([&](HWND, HWND page) {
    HWND picture = GetDlgItem(page, kLinkedPicture);
    HWND combo = GetDlgItem(page, kSourceCombo);
    const ChoiceList* list = PG_GetItemChoiceList(page, SourceItem());
    ASSERT_NE(list, nullptr);
    auto valueAt = [&](INT i) {
      return ITEM_ValueAsInt(&list->pEntries[i].value, static_cast<WORD>(list->nValueType));
    };
    ASSERT_EQ(list->cEntries, 4);
    ASSERT_EQ(valueAt(2), kTray2);
    ASSERT_EQ(valueAt(3), kManualFeed);
    ASSERT_EQ(PG_GetCurrentChoiceIndex(page, SourceItem()), 0);
    std::vector<INT> visited;
    for (INT step = 0; step < 3; ++step) {
      SendMessageW(picture, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
      SendMessageW(picture, WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
      pt::PumpMessages();
      const INT index = PG_GetCurrentChoiceIndex(page, SourceItem());
      visited.push_back(index);
      EXPECT_EQ(Current(kSource), valueAt(index));
      EXPECT_EQ(SendMessageW(combo, CB_GETCURSEL, 0, 0), index);
      Repaint(page);
      EXPECT_EQ(Pixel(page, kLinkedPicture, 0, 0), CodeOf(kSourceSamples[index])) << index;
    }
    EXPECT_EQ(visited, (std::vector<INT>{1, 0, 1}));
    // The passed-over choices carry their rules' codes.
    for (const auto& [index, code] : {std::pair{2, 1}, std::pair{3, 15}}) {
      WORD state = 0;
      ASSERT_TRUE(PG_GetChoiceState(page, kSource, index, &state, nullptr));
      EXPECT_EQ(state, code) << index;
    }
  });
}

TEST_F(PictureEngineTest, APictureWithNothingToShowShowsThePageItCapturedNotItsPreviousBitmap) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    HWND picture = GetDlgItem(page, kLinkedPicture);
    const COLORREF shown = Pixel(page, kLinkedPicture, 0, 0);
    ASSERT_EQ(shown, CodeOf(kSourceSamples[PG_GetCurrentChoiceIndex(page, SourceItem())]));
    // Only the picture's own refresh runs, as after a change of its setting:
    // the first after a page paint lets the page paint under it again, the
    // later ones leave it to the picture alone.
    auto refresh = [&] {
      ControlContext context{};
      ASSERT_TRUE(
          PG_InitControlContext(&context, page, GetParent(page), kWindow, PG_MSG_REFRESH, PG_TYPE_PAGE));
      ILL_HandlePictureItem(&context, PG_MSG_REFRESH, 0, 0, &kPictureItems[1], &kLinkedSpec);
      UpdateWindow(page);
      UpdateWindow(picture);
    };
    for (INT round = 0; round < 2; ++round) {
      SCOPED_TRACE(round);
      g_noSourcePicture = true;
      refresh();
      const COLORREF corner = Pixel(page, kLinkedPicture, 0, 0);
      EXPECT_TRUE(corner == kStripeA || corner == kStripeB) << std::hex << corner;
      g_noSourcePicture = false;
      refresh();
      EXPECT_EQ(Pixel(page, kLinkedPicture, 0, 0), shown);
    }
  });
}

TEST_F(PictureEngineTest, APaletteChangeFromThePictureItselfDoesNotPaintItAgain) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    HWND picture = GetDlgItem(page, kLinkedPicture);
    const INT before = g_chooserCalls;
    SendMessageW(page, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(picture), 0);
    UpdateWindow(picture);
    EXPECT_EQ(g_chooserCalls, before);
    SendMessageW(page, WM_PALETTECHANGED, reinterpret_cast<WPARAM>(page), 0);
    UpdateWindow(picture);
    EXPECT_EQ(g_chooserCalls, before + 1);
    SendMessageW(page, WM_QUERYNEWPALETTE, 0, 0);
    UpdateWindow(picture);
    EXPECT_EQ(g_chooserCalls, before + 2);
  });
}

TEST_F(PictureEngineTest, DestroyingThePageTakesThePropertyOffEveryPictureFirst) {
  std::vector<HWND> pictures;
  RunPage([&](HWND, HWND page) {
    for (INT id : {kButtonFacePicture, kLinkedPicture, kPatternPicture, kOpaquePicture, kEmptyPicture})
      EXPECT_NE(GetPropW(GetDlgItem(page, id), ILL_ITEM_PROPERTY), nullptr) << id;
    EXPECT_EQ(GetPropW(GetDlgItem(page, ILL_OPTIONS_PICTURE_CONTROL), ILL_ITEM_PROPERTY), nullptr);
  });
  EXPECT_EQ(g_propertyGoneAtDestroy, std::vector<bool>{true});
}

// ---- image records -------------------------------------------------------------

struct OptionsCase {
  DWORD lowerTray;  // 4097
  DWORD finisher;   // 4359
  bool second;      // image 2: either installed
  bool third;       // image 3: both installed
};

TEST_F(PictureEngineTest, ImageRecordsDrawByTheirConnectorsAndOnlyOnOptionSettingsOnTheOptionsPage) {
  const OptionsCase cases[] = {
      {0, 0, false, false}, {1, 0, true, false}, {0, 1, true, false}, {1, 1, true, true}};
  for (const OptionsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.lowerTray << " " << c.finisher);
    RunPage([&](HWND, HWND page) {
      SetCurrent(4097, c.lowerTray);
      SetCurrent(4359, c.finisher);
      Repaint(page);
      // Image 1 has no conditions; image 4 tests the colour mode, which the
      // options page does not; image 5 holds while the feeder is absent.
      EXPECT_EQ(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 0, 0), ImageCode(1));
      EXPECT_EQ(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 20, 0) == ImageCode(2), c.second);
      EXPECT_EQ(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 40, 0) == ImageCode(3), c.third);
      EXPECT_NE(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 0, 16), ImageCode(4));
      EXPECT_EQ(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 20, 16), ImageCode(5));
      // The main page's picture tests every setting: image 4 is drawn there.
      EXPECT_EQ(Pixel(page, ILL_MAIN_OPTIONS_PICTURE_CONTROL, 0, 16), ImageCode(4));
      // The frame of each image is transparent over the captured page.
      const COLORREF frame = Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 1, 1);
      EXPECT_TRUE(frame == kStripeA || frame == kStripeB) << std::hex << frame << " behind "
                                                          << Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 60, 30);
    });
  }
}

TEST_F(PictureEngineTest, TheMainPagesPictureDrawsTheFeederImage) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    EXPECT_EQ(Pixel(page, ILL_MAIN_OPTIONS_PICTURE_CONTROL, 20, 16), ImageCode(5));
  });
}

class CapabilityPictureTest : public PictureEngineTest {
 protected:
  CapabilityPictureTest() { databasePath = u"F:\\PICTCAPS.DDD"; }
};

TEST_F(CapabilityPictureTest, TheMainPageSkipsTheFeederUnderItsCapabilityAndNoModelPictureLeavesItEmpty) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    EXPECT_NE(Pixel(page, ILL_MAIN_OPTIONS_PICTURE_CONTROL, 20, 16), ImageCode(5));
    EXPECT_EQ(Pixel(page, ILL_MAIN_OPTIONS_PICTURE_CONTROL, 0, 0), ImageCode(1));
    // The options page is not bound by that capability.
    EXPECT_EQ(Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 20, 16), ImageCode(5));
    // No property 1: the model picture stays empty.
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseModelPicture(UTIL_ResourceModule(), page, ILL_MODEL_PICTURE_CONTROL, &layers, &palette),
              ILL_STATUS_FAILED);
    EXPECT_EQ(layers, nullptr);
    // Nothing but the picture's own background, the button face.
    EXPECT_EQ(Pixel(page, ILL_MODEL_PICTURE_CONTROL, 0, 0), GetSysColor(COLOR_BTNFACE));
  });
}

class DamagedPictureTest : public PictureEngineTest {
 protected:
  DamagedPictureTest() { databasePath = u"F:\\PICTBAD.DDD"; }
};

TEST_F(DamagedPictureTest, AnImageOnASettingTheModelLacksLeavesThePictureEmpty) {
  RunPage([&](HWND, HWND page) {
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseOptionsPicture(UTIL_ResourceModule(), page, ILL_MAIN_OPTIONS_PICTURE_CONTROL, &layers,
                                       &palette),
              ILL_STATUS_SETTING_UNREADABLE);
    EXPECT_EQ(layers, nullptr);
    Repaint(page);
    const COLORREF shown = Pixel(page, ILL_OPTIONS_PICTURE_CONTROL, 0, 0);
    EXPECT_NE(shown, ImageCode(1)) << "nothing of the list is drawn";
    // A model picture shorter than its header says is not drawn either.
    EXPECT_EQ(ILL_ChooseModelPicture(UTIL_ResourceModule(), page, ILL_MODEL_PICTURE_CONTROL, &layers, &palette),
              ILL_STATUS_FAILED);
    EXPECT_EQ(layers, nullptr);
    EXPECT_EQ(Pixel(page, ILL_MODEL_PICTURE_CONTROL, 0, 0), GetSysColor(COLOR_BTNFACE));
  });
}

// ---- model picture -------------------------------------------------------------

TEST_F(PictureEngineTest, TheModelPictureIsTheDataRecordOfPropertyOneOverTheButtonFace) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    EXPECT_EQ(Pixel(page, ILL_MODEL_PICTURE_CONTROL, 0, 0), ImageCode(6));
    EXPECT_EQ(Pixel(page, ILL_MODEL_PICTURE_CONTROL, 1, 1), GetSysColor(COLOR_BTNFACE));
  });
}

TEST_F(PictureEngineTest, TheProductImageIsTheDataRecordOfProperty40OverTheCapturedPage) {
  // The record also holds the size the main page gives the control.
  WORD width = 0;
  WORD height = 0;
  BYTE* record = DDD_GetRawDataByProperty(model->main, model->companion, 40, &width, &height);
  ASSERT_NE(record, nullptr);
  DDD_FreeMemory(record);
  EXPECT_EQ(width, 24);
  EXPECT_EQ(height, 18);
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    EXPECT_EQ(Pixel(page, kProductImage, 0, 0), ImageCode(40));
    EXPECT_EQ(Pixel(page, kProductImage, 5, 5), RGB(0x2A, 0x6F, 0xB0));
    // Its magenta frame and the area beyond the image show the page.
    for (const POINT at : {POINT{1, 1}, POINT{30, 30}}) {
      const COLORREF behind = Pixel(page, kProductImage, at.x, at.y);
      EXPECT_TRUE(behind == kStripeA || behind == kStripeB) << std::hex << behind;
    }
    HWND image = GetDlgItem(page, kProductImage);
    EXPECT_EQ(SendMessageW(image, WM_SETCURSOR, reinterpret_cast<WPARAM>(image), 1), 1) << "linked to itself";
  });
}

TEST_F(CapabilityPictureTest, WithoutProperty40TheProductImageShowsThePageOnly) {
  RunPage([&](HWND, HWND page) {
    Repaint(page);
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseModelImagePicture(UTIL_ResourceModule(), page, kProductImage, &layers, &palette),
              ILL_STATUS_FAILED);
    EXPECT_EQ(layers, nullptr);
    EXPECT_EQ(palette, nullptr);
    const COLORREF shown = Pixel(page, kProductImage, 0, 0);
    EXPECT_TRUE(shown == kStripeA || shown == kStripeB) << std::hex << shown;
    EXPECT_EQ(ILL_ChooseModelImagePicture(nullptr, page, kProductImage, &layers, &palette),
              ILL_STATUS_BAD_ARGUMENT);
  });
}

}  // namespace picture_engine_test

// ---- colour balance ------------------------------------------------------------

namespace picture_engine_test {

constexpr WORD kPerColour = 1314;
constexpr WORD kColourMode = 270;
constexpr DWORD kGreyscale = 1;

class ColourBalanceTest : public PictureEngineTest {
 protected:
  // The colour table of bitmap 373 as the resource file holds it.
  std::vector<RGBQUAD> ResourceTable() {
    HGLOBAL handle = nullptr;
    DWORD size = 0;
    const BYTE* dib = ILL_FindBitmapResource(UTIL_ResourceModule(), IDB_COLOUR_BALANCE_SAMPLE, &handle, &size);
    EXPECT_NE(dib, nullptr);
    std::vector<RGBQUAD> table(256);
    if (dib != nullptr && size >= 40 + 256 * 4) std::memcpy(table.data(), dib + 40, 256 * 4);
    return table;
  }
  // The palette the chooser makes for the current settings.
  std::vector<RGBQUAD> ChosenTable(HWND page) {
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    EXPECT_EQ(ILL_ChooseColourBalancePicture(UTIL_ResourceModule(), page, ILL_COLOUR_BALANCE_CONTROL, &layers,
                                             &palette),
              ILL_STATUS_OK);
    std::vector<RGBQUAD> table(256);
    PALETTEENTRY entries[256] = {};
    EXPECT_EQ(palette != nullptr ? GetPaletteEntries(palette, 0, 256, entries) : 0u, 256u);
    for (INT i = 0; i < 256; ++i) table[i] = RGBQUAD{entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
    if (palette != nullptr) DeleteObject(palette);
    ILL_FreeGdiObjects(layers);
    return table;
  }
  static bool Same(const RGBQUAD& a, const RGBQUAD& b) {
    return a.rgbRed == b.rgbRed && a.rgbGreen == b.rgbGreen && a.rgbBlue == b.rgbBlue;
  }
  // The entries of [first, last] that differ from the resource's.
  static INT Changed(const std::vector<RGBQUAD>& shown, const std::vector<RGBQUAD>& source, INT first, INT last) {
    INT changed = 0;
    for (INT i = first; i <= last; ++i) changed += Same(shown[i], source[i]) ? 0 : 1;
    return changed;
  }
};

TEST_F(ColourBalanceTest, TheRangesRecolourOnlyTheirOwnEntriesOfTheSample) {
  RunPage([&](HWND, HWND page) {
    const std::vector<RGBQUAD> source = ResourceTable();
    // Every adjustment 0: a copy.
    EXPECT_EQ(Changed(ChosenTable(page), source, 0, 255), 0);
    // One range over the whole sample: entries 2-127 move, 0, 1 and 128-255 stay.
    SetCurrent(274, 30);
    std::vector<RGBQUAD> shown = ChosenTable(page);
    EXPECT_EQ(Changed(shown, source, 2, 127), 126);
    EXPECT_EQ(Changed(shown, source, 0, 1) + Changed(shown, source, 128, 255), 0);
    // Per colour, the whole sample's settings no longer count: each group's
    // brightness moves its own entries only.
    SetCurrent(kPerColour, 1);
    EXPECT_EQ(Changed(ChosenTable(page), source, 0, 255), 0);
    struct Group {
      WORD wBrightness;
      INT nFirst;
      INT nLast;
    };
    for (const Group& g : {Group{277, 2, 97}, Group{275, 98, 113}, Group{276, 114, 127}}) {
      SCOPED_TRACE(g.wBrightness);
      SetCurrent(g.wBrightness, 30);
      shown = ChosenTable(page);
      EXPECT_EQ(Changed(shown, source, g.nFirst, g.nLast), g.nLast - g.nFirst + 1);
      EXPECT_EQ(Changed(shown, source, 0, 255), g.nLast - g.nFirst + 1);
      SetCurrent(g.wBrightness, 0);
    }
  });
}

TEST_F(ColourBalanceTest, GreyscaleTurnsTheSampleGreyWhateverTheSaturation) {
  RunPage([&](HWND, HWND page) {
    const std::vector<RGBQUAD> source = ResourceTable();
    SetCurrent(kColourMode, kGreyscale);
    for (DWORD saturation : {0u, 30u}) {
      SetCurrent(278, saturation);
      const std::vector<RGBQUAD> shown = ChosenTable(page);
      for (INT i = 2; i <= 127; ++i) {
        EXPECT_EQ(shown[i].rgbRed, shown[i].rgbGreen) << i;
        EXPECT_EQ(shown[i].rgbGreen, shown[i].rgbBlue) << i;
      }
      EXPECT_EQ(Changed(shown, source, 0, 1) + Changed(shown, source, 128, 255), 0);
    }
    // What the control shows is grey too: the sample's red swatch, while its
    // frame (entry 1) keeps its colour.
    Repaint(page);
    const COLORREF red = Pixel(page, ILL_COLOUR_BALANCE_CONTROL, 6, 40);
    EXPECT_EQ(GetRValue(red), GetGValue(red));
    EXPECT_EQ(GetGValue(red), GetBValue(red));
    EXPECT_EQ(Pixel(page, ILL_COLOUR_BALANCE_CONTROL, 1, 0), RGB(0x4A, 0x55, 0x62));
  });
}

TEST_F(ColourBalanceTest, TheSourceLivesFromActivationToKillActiveApplyOrReset) {
  RunPage([&](HWND sheetWindow, HWND page) {
    auto held = [&] {
      IllustrationWork work{};
      EXPECT_TRUE(ILL_GetWork(&state, &work));
      return work.pColourBalance != nullptr;
    };
    auto notify = [&](UINT code) {
      PSHNOTIFY notice{};
      notice.hdr = NMHDR{sheetWindow, 0, code};
      SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&notice));
    };
    EXPECT_TRUE(held()) << "loaded when the page became active";
    for (UINT code : {PSN_KILLACTIVE, PSN_APPLY, PSN_RESET}) {
      SCOPED_TRACE(code);
      notify(code);
      EXPECT_FALSE(held());
      notify(PSN_SETACTIVE);
      EXPECT_TRUE(held());
      // Counted while the page is active: an Apply keeps what it replaced
      // until the next activation.
      const std::size_t heap = pt::LiveHeapBlockCount();
      const std::size_t gdi = pt::LiveGdiObjectCount();
      // A second activation keeps the source it has.
      notify(PSN_SETACTIVE);
      notify(code);
      EXPECT_FALSE(held());
      notify(PSN_SETACTIVE);
      EXPECT_TRUE(held());
      EXPECT_EQ(pt::LiveHeapBlockCount(), heap);
      EXPECT_EQ(pt::LiveGdiObjectCount(), gdi);
    }
  });
  IllustrationWork work{};
  ASSERT_TRUE(ILL_GetWork(&state, &work));
  EXPECT_EQ(work.pColourBalance, nullptr) << "the sheet's reset freed it";
}

}  // namespace picture_engine_test

// ---- conditions, the layer array and the capture ---------------------------------

namespace picture_engine_test {

// One condition of an image record against the fixture's defaults: 1281 (type
// 1) 0, 13 (type 2) 7, 270 (type 3) 2, 1825 (type 4) 0, 24 (type 5) 1, 437
// (type 8) 0, 307 (type 10) -10.
struct ConditionCase {
  const char* name;
  WORD wSetting;
  WORD wStoredType;
  BYTE bMode;
  std::vector<BYTE> values;  // the listed values, each wStride bytes
  WORD wStride;
  INT nExpected;  // 0 holds, 1 does not
};

TEST_F(PictureEngineTest, AConditionComparesByTheSettingsTypeInBothModes) {
  const ConditionCase cases[] = {
      {"flag equal", 1281, 1, 1, {0, 0, 0, 0}, 4, 0},
      {"flag other", 1281, 1, 1, {1, 0, 0, 0}, 4, 1},
      {"flag differs from all", 1281, 1, 2, {1, 0, 0, 0}, 4, 0},
      {"flag equal to one of two", 1281, 1, 2, {1, 0, 0, 0, 0, 0, 0, 0}, 4, 1},
      {"16 bits, second of two", 13, 2, 1, {4, 0, 7, 0}, 2, 0},
      {"16 bits, none", 13, 2, 1, {4, 0}, 2, 1},
      {"unsigned 16 bits equal", 270, 3, 1, {2, 0}, 2, 0},
      {"unsigned 16 bits, mode 2", 270, 3, 2, {2, 0}, 2, 1},
      {"32 bits", 1825, 4, 1, {0, 0, 0, 0}, 4, 0},
      {"unsigned 32 bits, high word counts", 24, 5, 1, {1, 0, 1, 0}, 4, 1},
      {"unsigned 32 bits from one byte", 24, 5, 1, {1}, 1, 0},
      {"byte", 437, 8, 1, {0}, 1, 0},
      {"byte, mode 2", 437, 8, 2, {3}, 1, 0},
      {"a type without comparison, mode 1", 307, 10, 1, {0xF6, 0xFF, 0xFF, 0xFF}, 4, 1},
      {"a type without comparison, mode 2", 307, 10, 2, {1, 0, 0, 0}, 4, 1},
      {"no values, mode 1", 13, 2, 1, {}, 2, 1},
      {"no values, mode 2", 13, 2, 2, {}, 2, 0},
  };
  RunPage([&](HWND, HWND) {
    for (const ConditionCase& c : cases) {
      SCOPED_TRACE(c.name);
      WORD type = 0;
      INT size = 0;
      ULONG_PTR value = 0;
      ASSERT_EQ(DMAC_GetValue(c.wSetting, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size,
                              &value),
                DMA_OK);
      ASSERT_EQ(type, c.wStoredType);
      // The values lie in a block of exactly their size, so that a read
      // beyond them is caught.
      std::vector<BYTE> block(c.values);
      DddCell cell{};
      cell.head.pDatabase = model->main;
      cell.wSecond = c.wSetting;
      cell.bByte = c.bMode;
      cell.value.wType = c.wStoredType;
      cell.value.wLength = c.wStride;
      cell.value.u.pValue = block.empty() ? nullptr : block.data();
      cell.fHasValue = static_cast<INT>(block.size() / c.wStride);
      EXPECT_EQ(ILL_TestImageCondition(&cell, ILL_OPTIONS_PICTURE_CONTROL, sheet->current.pSettings,
                                       sheet->current.pPrinterSettings),
                c.nExpected);
    }
  });
}

TEST_F(PictureEngineTest, ATextConditionIsReadOnlyWithinItsEntry) {
  RunPage([&](HWND, HWND) {
    WORD type = 0;
    INT size = 0;
    ULONG_PTR value = 0;
    ASSERT_EQ(DMAC_GetValue(1, sheet->current.pSettings, sheet->current.pPrinterSettings, &type, &size, &value),
              DMA_OK);
    ASSERT_EQ(type, 6);
    const std::basic_string<WCHAR> name(reinterpret_cast<LPCWSTR>(value));
    ASSERT_GT(name.size(), 2u);
    struct TextCase {
      std::basic_string<WCHAR> listed;
      bool terminated;
      INT expected;
    };
    const TextCase cases[] = {
        {name, true, 0},
        {name + W(u"x"), true, 1},
        {name.substr(0, 2), true, 1},
        {name.substr(0, 2), false, 1},  // the entry ends before the name does
        {name, false, 0},               // the whole name without its terminator
    };
    for (const TextCase& c : cases) {
      std::vector<WCHAR> block(c.listed.begin(), c.listed.end());
      if (c.terminated) block.push_back(0);
      DddCell cell{};
      cell.head.pDatabase = model->main;
      cell.wSecond = 1;
      cell.bByte = 1;
      cell.value.wType = 6;
      cell.value.wLength = static_cast<WORD>(block.size() * sizeof(WCHAR));
      cell.value.u.pValue = block.data();
      cell.fHasValue = 1;
      EXPECT_EQ(ILL_TestImageCondition(&cell, 1310, sheet->current.pSettings, sheet->current.pPrinterSettings),
                c.expected);
    }
    // A setting the model lacks, a value pointer missing, no condition.
    DddCell cell{};
    cell.head.pDatabase = model->main;
    cell.wSecond = 4200;
    cell.bByte = 1;
    cell.value.wType = 1;
    cell.value.wLength = 4;
    cell.fHasValue = 1;
    EXPECT_EQ(ILL_TestImageCondition(&cell, 1310, sheet->current.pSettings, sheet->current.pPrinterSettings), -1);
    cell.wSecond = 13;
    EXPECT_EQ(ILL_TestImageCondition(&cell, 1310, sheet->current.pSettings, sheet->current.pPrinterSettings), -1);
    EXPECT_EQ(ILL_TestImageCondition(nullptr, 1310, sheet->current.pSettings, sheet->current.pPrinterSettings), -2);
    // Values of no width are values missing.
    BYTE one = 7;
    cell.value.u.pValue = &one;
    cell.value.wLength = 0;
    EXPECT_EQ(ILL_TestImageCondition(&cell, 1310, sheet->current.pSettings, sheet->current.pPrinterSettings), -1);
  });
}

TEST_F(PictureEngineTest, TheLayerArrayGrowsByFiveWhenTheTerminatorWouldNotFit) {
  HGLOBAL handle = nullptr;
  DWORD size = 0;
  const BYTE* dib = ILL_FindBitmapResource(UTIL_ResourceModule(), IDB_SAMPLE_TRUE_COLOUR, &handle, &size);
  ASSERT_NE(dib, nullptr);
  INT capacity = 10;
  INT count = 0;
  auto* layers = static_cast<PictureLayer*>(GlobalAlloc(GPTR, capacity * sizeof(PictureLayer)));
  HPALETTE palette = nullptr;
  std::vector<INT> capacities;
  for (INT i = 0; i < 16; ++i) {
    ASSERT_EQ(ILL_AddDibLayer(UTIL_ResourceModule(), nullptr, dib, size, i, 2 * i, &layers, &capacity, &count, &palette),
              ILL_STATUS_OK);
    capacities.push_back(capacity);
    EXPECT_EQ(layers[count].bitmap, nullptr) << "terminated behind layer " << count;
    EXPECT_EQ(layers[count - 1].x, i);
    EXPECT_EQ(layers[count - 1].y, 2 * i);
  }
  const std::vector<INT> expected = {10, 10, 10, 10, 10, 10, 10, 10, 10, 15, 15, 15, 15, 15, 20, 20};
  EXPECT_EQ(capacities, expected);
  // A DIB that cannot be made leaves the list as it was.
  const BYTE truncated[40] = {40};
  EXPECT_EQ(ILL_AddDibLayer(UTIL_ResourceModule(), nullptr, truncated, sizeof(truncated), 0, 0, &layers, &capacity, &count,
                            &palette),
            ILL_STATUS_RESOURCE_MISSING);
  EXPECT_EQ(count, 16);
  EXPECT_EQ(ILL_FreeGdiObjects(layers), 0);
  EXPECT_EQ(palette, nullptr);
}

TEST_F(PictureEngineTest, ACaptureWaitingForThePageAsksItToPaintUnderThePictureOnce) {
  RunPage([&](HWND, HWND page) {
    HWND options = GetDlgItem(page, ILL_OPTIONS_PICTURE_CONTROL);
    Repaint(page);
    CachedLayer* node = ILL_FindCachedLayer(options);
    ASSERT_NE(node, nullptr);
    // Each erase of the options picture (erase flag 1) replaces the capture;
    // one after a capture that never had the page paint under it waits for that.
    HDC dc = GetDC(options);
    SendMessageW(options, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    node = ILL_FindCachedLayer(options);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->dwPendingErase, 1u);
    EXPECT_EQ(node->dwErased, 0u);
    // The next refresh has the page paint under the picture first.
    EXPECT_EQ(ILL_InvalidateControl(page, ILL_OPTIONS_PICTURE_CONTROL), 0);
    EXPECT_EQ(node->dwPendingErase, 0u);
    EXPECT_EQ(node->dwErased, 1u);
    RECT update{};
    EXPECT_TRUE(GetUpdateRect(page, &update, FALSE));
    // After that paint a new capture waits for nothing.
    SendMessageW(options, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    ReleaseDC(options, dc);
    node = ILL_FindCachedLayer(options);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->dwPendingErase, 0u);
    EXPECT_EQ(node->dwErased, 0u);
    // Without a capture waiting, only the control is painted again.
    ValidateRect(options, nullptr);
    EXPECT_EQ(ILL_InvalidateControl(page, ILL_OPTIONS_PICTURE_CONTROL), 0);
    EXPECT_TRUE(GetUpdateRect(options, &update, FALSE));
    EXPECT_EQ(node->dwErased, 0u);
    EXPECT_EQ(ILL_InvalidateControl(page, 4999), ILL_STATUS_FAILED);
  });
}

}  // namespace picture_engine_test
