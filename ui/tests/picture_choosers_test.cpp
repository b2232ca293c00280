// The per-setting picture choosers and the setting icons, over a fixture page
// opened as each window that shows them: a value is written into the
// sheet's settings, the chooser answers a status and a one-layer list, the
// page is painted, and the bitmap's number is read back from the coded
// top-left pixel of the chosen bitmap and of the painted control.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "illustrations/picture_choosers.h"
#include "illustrations/picture_engine.h"
#include "picture_chooser_env.h"

namespace picture_choosers_test {

using namespace picture_chooser_env;

// Settings the pictures show.
enum : WORD {
  // PlayRows writes this setting for each row, since the duplex, staple and punch pictures choose
  // their bitmap by orientation as well as by their own value.
  kOrientation = 7,
  kDuplex = 16,
  kFinishChoice = 267,
  kColourMode = 270,
  kSetting271 = 271,
  kSetting291 = 291,
  kSetting293 = 293,
  kStaple = 320,
  kSetting322 = 322,
  kJobType = 334,
  kPunch = 341,
  kSetting390 = 390,
  kSetting437 = 437,
  kSetting438 = 438,
  kSetting448 = 448,
  kSetting1291 = 1291,
  kPseudo36914 = 36914,
};

// The setting is checked both when the page is activated and at each refresh.
constexpr WORD kBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;
constexpr ItemSetting kJobTypeSetting[] = {{kJobType, kBoth}};
constexpr ItemSetting kDuplexSetting[] = {{kDuplex, kBoth}};
constexpr ItemSetting kStapleSetting[] = {{kStaple, kBoth}};
constexpr ItemSetting kPunchSetting[] = {{kPunch, kBoth}};
constexpr ItemSetting kColourSetting[] = {{kColourMode, kBoth}};
constexpr ItemSetting k271Setting[] = {{kSetting271, kBoth}};
constexpr ItemSetting k293Setting[] = {{kSetting293, kBoth}};
// Picture 2235 is bound to the pseudo setting first, then to 390.
constexpr ItemSetting k390Settings[] = {{kPseudo36914, 0}, {kSetting390, kBoth}};
constexpr ItemSetting k291Setting[] = {{kSetting291, kBoth}};
constexpr ItemSetting k448Setting[] = {{kSetting448, kBoth}};
constexpr ItemSetting k438Setting[] = {{kSetting438, kBoth}};

// Builds the table entry of a picture control. The picture's record travels as the untyped kind
// data, which SpecOf casts back, so an item made here must be given a PictureSpec and nothing
// else. cSettings has to match the length of pSettings; PlayRows also takes a count of 2 as the
// sign of an item with a second binding.
constexpr CtrlInfo Picture(INT nControlId, const ItemSetting* pSettings, INT cSettings, const PictureSpec* pSpec) {
  return CtrlInfo{nControlId, cSettings, pSettings, PG_KIND_PICTURE, nullptr, pSpec, PG_NONE, PG_NONE, nullptr};
}

// The pictures of each window (window 3 in its two layouts), with the kind
// data the driver's pages give them.
const CtrlInfo kWindow1Items[] = {
    Picture(3836, kJobTypeSetting, 1, &g_JobTypePicture),
    Picture(3838, kDuplexSetting, 1, &g_DuplexPicture),
    Picture(3850, kStapleSetting, 1, &g_StaplePicture),
    Picture(3851, kPunchSetting, 1, &g_PunchPicture),
    Picture(3849, kColourSetting, 1, &g_MainPageColorModePicture),
    Picture(3465, k438Setting, 1, &g_MainPageSetting438Picture),
};
// Control 2235 is the only item here with two settings, and its binding index decides which of
// them it shows.
const CtrlInfo kWindow3Items[] = {
    Picture(2232, kColourSetting, 1, &g_ColorPageColorModePicture),
    Picture(2233, k271Setting, 1, &g_Setting271Picture),
    Picture(2234, k293Setting, 1, &g_Setting293Picture),
    Picture(2235, k390Settings, 2, &g_Setting390Picture),
    Picture(2236, k291Setting, 1, &g_Setting291Picture),
};
// The second layout keeps control 2233 and setting 271 but uses another picture record, so the
// same value leads to another bitmap: 264 gives 5400 here and 5341 in the first layout.
const CtrlInfo kWindow3MonoItems[] = {Picture(2233, k271Setting, 1, &g_Setting271AltPicture)};
// Staple and punch use the same picture records as on window 1, so the rows for this window need
// only sample their values.
const CtrlInfo kWindow54Items[] = {
    Picture(3850, kStapleSetting, 1, &g_StaplePicture),
    Picture(3851, kPunchSetting, 1, &g_PunchPicture),
    Picture(3772, k448Setting, 1, &g_Setting448Picture),
};
// Control 3465 shows setting 438 on window 1 too, but with a different record: the one here
// composes over the button face and not over the captured page.
const CtrlInfo kWindow40Items[] = {Picture(3465, k438Setting, 1, &g_Window40Setting438Picture)};

// The compiler deduces the length from the array type, so a picture added to a table is counted
// without a number to keep in step. A pointer does not match the parameter and is refused.
template <INT N>
constexpr WORD CountOf(const CtrlInfo (&)[N]) {
  return static_cast<WORD>(N);
}

const WndInfo kWindow1Info = {kWindow1Items, CountOf(kWindow1Items), 0, nullptr, nullptr, 0};
const WndInfo kWindow3Info = {kWindow3Items, CountOf(kWindow3Items), 0, nullptr, nullptr, 0};
const WndInfo kWindow3MonoInfo = {kWindow3MonoItems, CountOf(kWindow3MonoItems), 0, nullptr, nullptr, 0};
const WndInfo kWindow54Info = {kWindow54Items, CountOf(kWindow54Items), 0, nullptr, nullptr, 0};
const WndInfo kWindow40Info = {kWindow40Items, CountOf(kWindow40Items), 0, nullptr, nullptr, 0};
// The number in PageStub and the one in the record must agree, because the stub passes its own N
// to the dispatcher as the window number. The template is the same for all four windows; only the
// number and the item table tell the pages apart.
const WindowRecord kWindow1Record = {kTemplate, &PageStub<1>, 1, PG_NONE, 0, nullptr, 0};
// Both layouts of window 3 share this record; they differ only in their WndInfo.
const WindowRecord kWindow3Record = {kTemplate, &PageStub<3>, 3, PG_NONE, 0, nullptr, 0};
const WindowRecord kWindow54Record = {kTemplate, &PageStub<54>, 54, PG_NONE, 0, nullptr, 0};
const WindowRecord kWindow40Record = {kTemplate, &PageStub<40>, 40, PG_NONE, 0, nullptr, 0};
const WndInfoEntry kWindow1 = {1, &kWindow1Info, &kWindow1Record};
const WndInfoEntry kWindow3 = {3, &kWindow3Info, &kWindow3Record};
// Carries window number 3 like kWindow3. The tests tell the two apart by the address of the entry,
// never by the number.
const WndInfoEntry kWindow3Mono = {3, &kWindow3MonoInfo, &kWindow3Record};
const WndInfoEntry kWindow54 = {54, &kWindow54Info, &kWindow54Record};
const WndInfoEntry kWindow40 = {40, &kWindow40Info, &kWindow40Record};

// One picture: the page it is on, its control and the setting its value
// comes from.
struct Shown {
  // Used only in failure traces, to say which picture a row belongs to.
  const char* name;
  // PlayRows groups rows by this pointer, so pictures on one page must point to the same entry
  // object.
  const WndInfoEntry* page;
  INT nControlId;
  WORD wSettingId;
};

const Shown kJobTypeOnMain = {"job type", &kWindow1, 3836, kJobType};
const Shown kDuplexOnMain = {"duplex", &kWindow1, 3838, kDuplex};
const Shown kStapleOnMain = {"staple", &kWindow1, 3850, kStaple};
const Shown kStapleOn54 = {"staple, window 54", &kWindow54, 3850, kStaple};
const Shown kPunchOnMain = {"punch", &kWindow1, 3851, kPunch};
const Shown kPunchOn54 = {"punch, window 54", &kWindow54, 3851, kPunch};
const Shown kColourOnMain = {"colour mode", &kWindow1, 3849, kColourMode};
const Shown kColourOn3 = {"colour mode, window 3", &kWindow3, 2232, kColourMode};
const Shown k271On3 = {"271", &kWindow3, 2233, kSetting271};
const Shown k271OnMono = {"271, template 2561", &kWindow3Mono, 2233, kSetting271};
const Shown k293On3 = {"293", &kWindow3, 2234, kSetting293};
const Shown k390On3 = {"390", &kWindow3, 2235, kSetting390};
const Shown k291On3 = {"291", &kWindow3, 2236, kSetting291};
const Shown k448On54 = {"448", &kWindow54, 3772, kSetting448};
const Shown k438OnMain = {"438", &kWindow1, 3465, kSetting438};
const Shown k438On40 = {"438, window 40", &kWindow40, 3465, kSetting438};

// Given as DWORD because SetCurrent takes the value in that type, whatever the setting's own type
// is.
constexpr DWORD kPortrait = DMORIENT_PORTRAIT;
constexpr DWORD kLandscape = DMORIENT_LANDSCAPE;
// A picture that stays empty: the chooser answers 6 and no list.
constexpr INT kEmpty = 0;

// One row: the setting's value (and the orientation) and the bitmap shown.
struct Row {
  // Points to one of the constants above; the rows of a picture share it, so its page, control and
  // setting are written down once.
  const Shown* shown;
  DWORD dwValue;
  // Written for each row, also where the picture does not depend on it, so that no row inherits
  // the orientation of the row before.
  DWORD dwOrientation;
  INT nBitmapId;
};

// Every row of the tables of the per-setting pictures, with the values that
// have none. The numbers are the bitmaps' resource numbers.
const std::vector<Row> kRows = {
    {&kJobTypeOnMain, 0, kPortrait, 5352}, {&kJobTypeOnMain, 1, kPortrait, 5353},
    {&kJobTypeOnMain, 2, kPortrait, 5354}, {&kJobTypeOnMain, 3, kPortrait, 5356},
    {&kJobTypeOnMain, 4, kPortrait, 5355}, {&kJobTypeOnMain, 5, kPortrait, 5357},
    {&kJobTypeOnMain, 6, kPortrait, kEmpty},
    {&kDuplexOnMain, 1, kPortrait, 5358},  {&kDuplexOnMain, 1, kLandscape, 5646},
    {&kDuplexOnMain, 2, kPortrait, 5359},  {&kDuplexOnMain, 2, kLandscape, 5360},
    {&kDuplexOnMain, 3, kPortrait, 5361},  {&kDuplexOnMain, 3, kLandscape, 5362},
    {&kDuplexOnMain, 0, kPortrait, kEmpty}, {&kDuplexOnMain, 0, kLandscape, kEmpty},
    {&kStapleOnMain, 0, kPortrait, 5363},  {&kStapleOnMain, 0, kLandscape, 5363},
    {&kStapleOnMain, 1, kPortrait, 5364},  {&kStapleOnMain, 1, kLandscape, 5365},
    {&kStapleOnMain, 2, kPortrait, 5366},  {&kStapleOnMain, 2, kLandscape, 5367},
    {&kStapleOnMain, 3, kPortrait, 5368},  {&kStapleOnMain, 3, kLandscape, 5369},
    {&kStapleOnMain, 4, kPortrait, 5370},  {&kStapleOnMain, 4, kLandscape, 5371},
    {&kStapleOnMain, 5, kPortrait, 5372},  {&kStapleOnMain, 5, kLandscape, 5373},
    {&kStapleOnMain, 6, kPortrait, 5374},  {&kStapleOnMain, 6, kLandscape, 5375},
    {&kStapleOnMain, 7, kPortrait, 5376},  {&kStapleOnMain, 7, kLandscape, 5377},
    {&kStapleOnMain, 8, kPortrait, 5378},  {&kStapleOnMain, 8, kLandscape, 5379},
    {&kStapleOnMain, 9, kPortrait, 5380},  {&kStapleOnMain, 9, kLandscape, 5380},
    {&kStapleOnMain, 10, kPortrait, 5381}, {&kStapleOnMain, 10, kLandscape, 5381},
    {&kStapleOnMain, 11, kPortrait, 5382}, {&kStapleOnMain, 11, kLandscape, 5382},
    {&kStapleOn54, 4, kLandscape, 5371},   {&kStapleOn54, 9, kPortrait, 5380},
    {&kPunchOnMain, 0, kPortrait, 5383},   {&kPunchOnMain, 0, kLandscape, 5383},
    {&kPunchOnMain, 1, kPortrait, 5384},   {&kPunchOnMain, 1, kLandscape, 5385},
    {&kPunchOnMain, 2, kPortrait, 5386},   {&kPunchOnMain, 2, kLandscape, 5387},
    {&kPunchOnMain, 3, kPortrait, 5388},   {&kPunchOnMain, 3, kLandscape, 5389},
    {&kPunchOnMain, 4, kPortrait, 5390},   {&kPunchOnMain, 4, kLandscape, 5391},
    {&kPunchOnMain, 5, kPortrait, 5392},   {&kPunchOnMain, 5, kLandscape, 5392},
    {&kPunchOn54, 2, kPortrait, 5386},
    {&kColourOnMain, 0, kPortrait, 5314},  {&kColourOnMain, 1, kPortrait, 5315},
    {&kColourOnMain, 2, kPortrait, 5316},  {&kColourOn3, 1, kLandscape, 5315},
    {&kColourOn3, 3, kPortrait, kEmpty},
    {&k271On3, 264, kPortrait, 5341},      {&k271On3, 513, kPortrait, 5342},
    {&k271On3, 1, kPortrait, 5343},        {&k271On3, 8, kPortrait, 5344},
    {&k271On3, 769, kPortrait, 5345},      {&k271On3, 257, kPortrait, 5346},
    {&k271On3, 776, kPortrait, 5347},      {&k271On3, 1032, kPortrait, 5348},
    {&k271On3, 1288, kPortrait, 5349},     {&k271On3, 1025, kPortrait, 5343},
    {&k271On3, 2, kPortrait, kEmpty},
    {&k271OnMono, 264, kPortrait, 5400},   {&k271OnMono, 513, kPortrait, 5401},
    {&k271OnMono, 1, kPortrait, 5402},     {&k271OnMono, 8, kPortrait, 5403},
    {&k271OnMono, 769, kPortrait, 5404},   {&k271OnMono, 257, kPortrait, 5405},
    {&k271OnMono, 776, kPortrait, 5406},   {&k271OnMono, 1032, kPortrait, 5407},
    {&k271OnMono, 1288, kPortrait, 5408},  {&k271OnMono, 1025, kPortrait, 5402},
    {&k293On3, 1, kPortrait, 5317},        {&k293On3, 2, kPortrait, 5318},
    {&k293On3, 3, kPortrait, 5399},        {&k293On3, 4, kPortrait, 5320},
    {&k293On3, 0, kPortrait, kEmpty},
    {&k390On3, 0, kPortrait, 5321},        {&k390On3, 1, kPortrait, 5322},
    {&k390On3, 2, kPortrait, 5323},        {&k390On3, 3, kPortrait, 5324},
    {&k390On3, 4, kPortrait, 5325},        {&k390On3, 6, kPortrait, 5327},
    {&k390On3, 8, kPortrait, 5329},        {&k390On3, 9, kPortrait, 5330},
    {&k390On3, 5, kPortrait, kEmpty},      {&k390On3, 7, kPortrait, kEmpty},
    {&k291On3, 0, kPortrait, 5334},        {&k291On3, 3, kPortrait, 5337},
    {&k291On3, 4, kPortrait, 5338},        {&k291On3, 5, kPortrait, 5339},
    {&k291On3, 6, kPortrait, 5340},        {&k291On3, 1, kPortrait, kEmpty},
    {&k448On54, 0, kPortrait, 5393},       {&k448On54, 1, kPortrait, 5394},
    {&k448On54, 2, kPortrait, 5395},       {&k448On54, 3, kPortrait, 5396},
    {&k448On54, 4, kPortrait, 5397},       {&k448On54, 5, kPortrait, 5398},
    {&k448On54, 6, kPortrait, kEmpty},
    // The model without capability mask 0x80000000.
    {&k438OnMain, 1, kPortrait, 5649},     {&k438OnMain, 2, kPortrait, 5650},
    {&k438On40, 1, kPortrait, 5649},       {&k438On40, 2, kPortrait, 5650},
    {&k438On40, 0, kPortrait, kEmpty},
};

// The rows of setting 438 on the model with capability mask 0x80000000.
const std::vector<Row> kWideRows = {
    {&k438OnMain, 1, kPortrait, 5648}, {&k438OnMain, 2, kPortrait, 5647},
    {&k438On40, 1, kPortrait, 5648},   {&k438On40, 2, kPortrait, 5647},
    {&k438On40, 3, kPortrait, kEmpty},
};

// What a chooser made: its status and the bitmap numbers of its layers.
struct Chosen {
  // The status is compared together with the bitmaps, so a chooser that reports success without a
  // layer fails, and so does one that reports failure but leaves a layer behind.
  WORD wStatus;
  std::vector<INT> bitmaps;
  // True until a layer is found away from (0, 0). Expected leaves it true, so each comparison also
  // demands that the layers lie at the origin.
  bool atOrigin = true;
  // The defaulted comparison covers status, bitmaps in order and origin flag; a field added later
  // joins in by itself.
  bool operator==(const Chosen&) const = default;
};

// Lets GoogleTest print a mismatch in words instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Chosen& c) {
  out << "status " << c.wStatus << ", bitmaps";
  for (INT id : c.bitmaps) out << " " << id;
  return out << (c.atOrigin ? "" : ", not at (0, 0)");
}

// Runs the chooser and frees what it made; each layer's number is read from
// its bitmap's top-left pixel.
Chosen RunChooser(ILL_PictureChooser chooser, HWND page, INT nControlId) {
  // Both start as null, so a chooser that fails without storing anything gives an empty loop and
  // nothing to delete.
  PictureLayer* layers = nullptr;
  HPALETTE palette = nullptr;
  // The chooser runs inside the initializer: its result becomes the status, and layers and palette
  // are filled in before the loop below reads them. The origin flag keeps its default.
  Chosen chosen{chooser(UTIL_ResourceModule(), page, nControlId, &layers, &palette), {}};
  HDC memory = CreateCompatibleDC(nullptr);
  // The layers form an array that ends with an entry whose bitmap is null.
  for (const PictureLayer* layer = layers; layer != nullptr && layer->bitmap != nullptr; ++layer) {
    // GetPixel reads from a device context, so the bitmap is selected into one first. It is taken
    // out again after the read, because a bitmap cannot be deleted while it is selected.
    HGDIOBJ old = SelectObject(memory, layer->bitmap);
    chosen.bitmaps.push_back(PictureNumberOf(GetPixel(memory, 0, 0)));
    SelectObject(memory, old);
    chosen.atOrigin = chosen.atOrigin && layer->x == 0 && layer->y == 0;
  }
  DeleteDC(memory);
  // Runs after the memory context is gone and the numbers are copied out; from here on the layers
  // must not be touched. The palette is a separate object and is deleted on its own.
  ILL_FreeGdiObjects(layers);
  if (palette != nullptr) DeleteObject(palette);
  return chosen;
}

// Turns the number in a row into a full result: kEmpty becomes the failed status without layers,
// any other number the OK status with exactly one layer.
Chosen Expected(INT nBitmapId) {
  if (nBitmapId == kEmpty) return Chosen{ILL_STATUS_FAILED, {}};
  return Chosen{ILL_STATUS_OK, {nBitmapId}};
}

// The item's kind data.
const PictureSpec* SpecOf(const CtrlInfo* pItem) {
  // A missing item gives null, so the caller's ASSERT_NE catches both an unknown control and an
  // item without kind data.
  return pItem != nullptr ? static_cast<const PictureSpec*>(pItem->pKindData) : nullptr;
}

class PictureChoosersTest : public PictureChooserEnv {
 protected:
  // What a refresh of the page does for the picture (its bindings read
  // again, then the kind-14 work: invalidated, shown or hidden), and the
  // page painted with its background, as when it is shown again: a picture
  // whose value has no row paints nothing, so only the page's own paint
  // takes the previous picture away.
  static void RefreshAndPaint(HWND page, INT nWindow, const CtrlInfo* pItem) {
    // The bindings come first: the picture handler works from the values loaded here, so in the
    // other order it would still judge by the previous setting.
    ReloadBindings(page, nWindow);
    ControlContext context{};
    ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), nWindow, PG_MSG_REFRESH, PG_TYPE_PAGE));
    ILL_HandlePictureItem(&context, PG_MSG_REFRESH, 0, 0, pItem, pItem->pKindData);
    // The context may have allocated this buffer, and no one else releases it.
    if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
    // RDW_UPDATENOW paints before the call returns, so the pixel reads that follow see the
    // finished page; RDW_ALLCHILDREN includes the picture control itself.
    RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  // The number the control shows in its top-left pixel; -1 for no picture.
  static INT PaintedNumber(HWND page, INT nControlId) {
    // Reads the window's pixel, not the chooser's bitmap, so a picture that was chosen correctly
    // but not painted is noticed.
    return PictureNumberOf(pt::WindowPixel(GetDlgItem(page, nControlId), 0, 0));
  }

  // Plays the rows page by page: each page is opened once as its window and
  // its rows run in order. Each row's value is written into the sheet's
  // settings; the chooser of the item's kind data answers one layer of the
  // bitmap (or nothing), and the painted control shows it (or not).
  void PlayRows(const std::vector<Row>& rows, const char* picturePrefix) {
    // Collects each page once, in the order in which the rows first name it. The rows of a page
    // may therefore be scattered over the table, as those of windows 1, 3 and 54 are.
    std::vector<const WndInfoEntry*> pages;
    for (const Row& row : rows)
      if (std::find(pages.begin(), pages.end(), row.shown->page) == pages.end()) pages.push_back(row.shown->page);
    for (const WndInfoEntry* entry : pages) {
      const INT window = static_cast<INT>(entry->dwWindow);
      RunPage(entry, [&](HWND page) {
        for (const Row& row : rows) {
          // Compares entries and not window numbers; otherwise the rows of the two layouts of
          // window 3 would run on each other's page.
          if (row.shown->page != entry) continue;
          SCOPED_TRACE(testing::Message() << row.shown->name << " = " << row.dwValue << ", orientation "
                                          << row.dwOrientation);
          const CtrlInfo* item = ItemOf(page, window, row.shown->nControlId);
          // ASSERT leaves only the lambda: the remaining rows and the screenshot of this page are
          // skipped, but the loop goes on to the next page.
          ASSERT_NE(SpecOf(item), nullptr);
          SetCurrent(row.shown->wSettingId, row.dwValue);
          SetCurrent(kOrientation, row.dwOrientation);
          // Picture 2235 draws while its item shows setting 390.
          if (item->cSettings == 2) {
            // Index 1 is setting 390. At index 0 the control is hidden and the chooser answers no
            // picture, so the rows of 390 would fail.
            ASSERT_TRUE(PG_SetItemBindingIndex(page, item, 1));
          }
          RefreshAndPaint(page, window, item);
          // Checks the chooser on its own, apart from the painting checked next. If this line
          // passes and the next fails, the fault lies in the drawing.
          EXPECT_EQ(RunChooser(SpecOf(item)->pfnChooser, page, row.shown->nControlId), Expected(row.nBitmapId));
          EXPECT_EQ(PaintedNumber(page, row.shown->nControlId), row.nBitmapId == kEmpty ? -1 : row.nBitmapId);
        }
        // The second layout of window 3 needs the suffix, or its picture would overwrite the first
        // layout's file of the same window number.
        const std::string name = std::string(picturePrefix) + "_window" + std::to_string(window) +
                                 (entry == &kWindow3Mono ? "_2561" : "") + ".png";
        // Taken after the last row of the page, so the picture shows the controls with the values
        // the rows left behind.
        EXPECT_TRUE(pt::WriteWindowPng(GetParent(page), PicturePath(name.c_str())));
      });
    }
  }
};

class WidePictureChoosersTest : public PictureChoosersTest {
 protected:
  void SetUp() override {
    // Has to be set before the base SetUp, which picks the database file by it and opens the model
    // at once.
    wideModel = true;
    PictureChoosersTest::SetUp();
  }
};

TEST_F(PictureChoosersTest, EveryValueOfEveryTableChoosesAndPaintsItsBitmapAndValuesWithoutARowNone) {
  PlayRows(kRows, "picture_choosers");
}

// On this model the values of 438 lead to other bitmaps: 1 gives 5648 instead of 5649, and 2 gives
// 5647 instead of 5650.
TEST_F(WidePictureChoosersTest, Setting438FollowsCapabilityMask0x80000000) {
  PlayRows(kWideRows, "picture_choosers_wide");
}

TEST_F(PictureChoosersTest, Picture2235IsHiddenWhileBoundToThePseudoSettingAndDrawnWhileBoundTo390) {
  RunPage(&kWindow3, [&](HWND page) {
    // 2 is a value with a bitmap, 5323. The empty result in the first half can therefore come only
    // from the binding, not from a value without a row.
    SetCurrent(kSetting390, 2);
    const CtrlInfo* item = ItemOf(page, 3, 2235);
    HWND control = GetDlgItem(page, 2235);
    ASSERT_TRUE(PG_SetItemBindingIndex(page, item, 0));
    RefreshAndPaint(page, 3, item);
    EXPECT_FALSE(IsWindowVisible(control));
    EXPECT_EQ(RunChooser(&ILL_ChooseSetting390Picture, page, 2235), Expected(kEmpty));
    // The setting is not written again; changing the binding and refreshing is enough to show the
    // control and draw 5323.
    ASSERT_TRUE(PG_SetItemBindingIndex(page, item, 1));
    RefreshAndPaint(page, 3, item);
    EXPECT_TRUE(IsWindowVisible(control));
    EXPECT_EQ(PaintedNumber(page, 2235), 5323);
  });
}

TEST_F(PictureChoosersTest, Picture3465OfWindow40SitsOnTheButtonFaceTheOthersOnThePage) {
  // The record of every other picture composes over the captured page.
  for (const PictureSpec* spec : {&g_JobTypePicture, &g_Setting390Picture, &g_MainPageSetting438Picture}) {
    // Three records are checked as samples: one from each of windows 1 and 3 and the one that
    // shares control 3465 with window 40.
    EXPECT_EQ(spec->dwOffscreen, 1u);
    EXPECT_EQ(spec->dwBackgroundMode, static_cast<DWORD>(ILL_BACKGROUND_CAPTURED));
    EXPECT_EQ(spec->dwRefreshErase, 1u);
    EXPECT_NE(spec->nLinkedControlId, 0);
  }
  EXPECT_EQ(g_Window40Setting438Picture.dwBackgroundMode, static_cast<DWORD>(ILL_BACKGROUND_BUTTON_FACE));
  EXPECT_EQ(g_Window40Setting438Picture.dwRefreshErase, 0u);
  EXPECT_EQ(g_Window40Setting438Picture.nLinkedControlId, 0);
  // The picture's magenta pixels let the button face through.
  RunPage(&kWindow40, [&](HWND page) {
    // The value must have a row, since the check below needs a bitmap with transparent pixels on
    // the control.
    SetCurrent(kSetting438, 1);
    RefreshAndPaint(page, 40, ItemOf(page, 40, 3465));
    HWND control = GetDlgItem(page, 3465);
    EXPECT_EQ(PaintedNumber(page, 3465), 5649);
    // The pixel at (0, 0) holds the number code, so the transparency is checked one pixel further
    // in.
    EXPECT_EQ(pt::WindowPixel(control, 1, 1), GetSysColor(COLOR_BTNFACE));
  });
}

TEST_F(PictureChoosersTest, AValueWithoutARowShowsThePicturesBackgroundNotThePreviousBitmap) {
  // Only the picture's own refresh runs (its control invalidated without
  // erase, as a change of the linked setting does): the picture paints its
  // background where the previous bitmap was.
  struct Case {
    // Each case pairs a value that has a bitmap with one that has none, on a picture of either
    // background kind.
    const Shown* shown;
    DWORD dwShownValue;
    INT nBitmapId;
    DWORD dwValueWithoutRow;
  };
  const Case cases[] = {
      {&kDuplexOnMain, 2, 5359, 0},  // over the captured page
      {&k438On40, 1, 5649, 0},       // over the button face
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown->name);
    const INT window = static_cast<INT>(c.shown->page->dwWindow);
    RunPage(c.shown->page, [&](HWND page) {
      const CtrlInfo* item = ItemOf(page, window, c.shown->nControlId);
      HWND control = GetDlgItem(page, c.shown->nControlId);
      // Fixed because duplex picks by orientation: value 2 gives 5359 in portrait but 5360 in
      // landscape.
      SetCurrent(kOrientation, kPortrait);
      SetCurrent(c.shown->wSettingId, c.dwShownValue);
      // Puts the bitmap on the screen first; without it there would be nothing stale for the later
      // rounds to leave behind.
      RefreshAndPaint(page, window, item);
      ASSERT_EQ(PaintedNumber(page, c.shown->nControlId), c.nBitmapId);
      // The background the picture composes over: the page under it as
      // captured, or the button face.
      COLORREF background = GetSysColor(COLOR_BTNFACE);
      // For a captured background the expected colour is read from the cached copy of the page, at
      // the same pixel that is compared later. The other case keeps the button-face colour.
      if (SpecOf(item)->dwBackgroundMode == ILL_BACKGROUND_CAPTURED) {
        const CachedLayer* capture = ILL_FindCachedLayer(control);
        ASSERT_NE(capture, nullptr);
        background = GetPixel(capture->hMemoryDc, 0, 0);
      }
      // Twice: the first refresh after a page paint lets the page paint under
      // the picture again (its capture may hold the picture); the second has
      // only the picture to paint.
      for (INT round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Rounds 0 and 2 take the value without a row, rounds 1 and 3 the one with a bitmap, so
        // both changes are played twice.
        const bool withoutRow = round % 2 == 0;
        SetCurrent(c.shown->wSettingId, withoutRow ? c.dwValueWithoutRow : c.dwShownValue);
        ReloadBindings(page, window);
        ControlContext context{};
        ASSERT_TRUE(
            PG_InitControlContext(&context, page, GetParent(page), window, PG_MSG_REFRESH, PG_TYPE_PAGE));
        ILL_HandlePictureItem(&context, PG_MSG_REFRESH, 0, 0, item, item->pKindData);
        if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
        // UpdateWindow paints only what is already invalid, page first and then control. Nothing
        // is invalidated here by the test, so what gets painted is what the handler itself asked
        // for.
        UpdateWindow(page);
        UpdateWindow(control);
        if (withoutRow) {
          EXPECT_EQ(PaintedNumber(page, c.shown->nControlId), -1) << "no stale bitmap";
          // The -1 above accepts any colour that is not a number code; this line requires the
          // exact background.
          EXPECT_EQ(pt::WindowPixel(control, 0, 0), background);
        } else {
          EXPECT_EQ(PaintedNumber(page, c.shown->nControlId), c.nBitmapId) << "and the bitmap again";
        }
      }
    });
  }
}

TEST_F(PictureChoosersTest, ALookupWithoutAPageItemOrRowAnswersNoPicture) {
  // One row is enough: value 1 leads to 5343, and the cases below each spoil a single argument of
  // a lookup that otherwise succeeds.
  constexpr PictureIdRow rows[] = {{1, 5343}};
  // A window that is no engine page answers no window number.
  HWND plain = CreateWindowExW(0, W(u"STATIC"), W(u""), 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(ILL_LookupPictureId(plain, rows, 1, 2233), ILL_NO_PICTURE);
  DestroyWindow(plain);
  // Written into the test's own settings before the sheet opens over them; SetCurrent needs an
  // open sheet and could not be used yet.
  Set(kSetting271, 1);
  RunPage(&kWindow3, [&](HWND page) {
    // The successful lookup comes first, so that each failure after it can be put down to the one
    // argument that differs.
    EXPECT_EQ(ILL_LookupPictureId(page, rows, 1, 2233), 5343);
    // 3836 is a picture of window 1 and has no entry in the table of window 3.
    EXPECT_EQ(ILL_LookupPictureId(page, rows, 1, 3836), ILL_NO_PICTURE) << "no item of that control";
    EXPECT_EQ(ILL_LookupPictureId(page, rows, 0, 2233), ILL_NO_PICTURE) << "no rows";
    EXPECT_EQ(ILL_LookupPictureId(page, nullptr, 1, 2233), ILL_NO_PICTURE);
    PictureLayer* layers = nullptr;
    HPALETTE palette = nullptr;
    // Without a resource module no bitmap can be loaded; the setting itself has a row for 1.
    EXPECT_EQ(ILL_ChooseSetting271Picture(nullptr, page, 2233, &layers, &palette), ILL_STATUS_FAILED);
    EXPECT_EQ(ILL_ChooseSetting271Picture(UTIL_ResourceModule(), page, 2233, nullptr, &palette), ILL_STATUS_FAILED);
    // Neither failing call stored a layer list, so there is nothing to free.
    EXPECT_EQ(layers, nullptr);
  });
}

// ---- setting icons ------------------------------------------------------------------

// Setting 437's value and which column of controls 1199 and 1205 it selects.
struct IconColumns {
  // Values 0 to 3 act like two bits: 1 moves control 1205 to its second column and 2 moves 1199.
  // The value 4 behaves like 0.
  DWORD dwSetting437;
  bool second1199;
  bool second1205;
};

// Needs no fixture, since the lookup gets the values of both settings as arguments and touches
// neither page nor resources.
TEST(SettingIconLookup, NineRowsForBothControlsInBothColumns) {
  // By setting 267: 1199 first / second, 1205 first / second.
  constexpr INT rows[9][4] = {
      {363, 363, 363, 363}, {359, 999, 364, 369}, {360, 997, 365, 370},
      {359, 999, 364, 369}, {361, 996, 366, 372}, {362, 998, 367, 371},
      {362, 998, 367, 371}, {360, 997, 365, 370}, {361, 996, 366, 372},
  };
  constexpr IconColumns columns[] = {{0, false, false}, {1, false, true}, {2, true, false}, {3, true, true},
                                     {4, false, false}};
  for (const IconColumns& column : columns) {
    for (DWORD value = 0; value < 9; ++value) {
      SCOPED_TRACE(testing::Message() << "437 = " << column.dwSetting437 << ", 267 = " << value);
      INT icon = 0;
      ASSERT_TRUE(ILL_LookupIconId(column.dwSetting437, value, 1199, &icon));
      // With 437 at 2 and 267 at 5 the row is {362, 998, 367, 371}: 1199 takes its second column,
      // 998, and 1205 its first, 367.
      EXPECT_EQ(icon, rows[value][column.second1199 ? 1 : 0]);
      ASSERT_TRUE(ILL_LookupIconId(column.dwSetting437, value, 1205, &icon));
      EXPECT_EQ(icon, rows[value][column.second1205 ? 3 : 2]);
    }
  }
  // A value that is no icon number of the table, so the check after the failed lookups shows that
  // they leave the output alone.
  INT untouched = 77;
  // The rows run from 0 to 8, so 9 is the first value past the end; 0xFFFFFFFF covers the far end,
  // where a signed comparison would see -1.
  EXPECT_FALSE(ILL_LookupIconId(0, 9, 1199, &untouched)) << "267 has nine rows";
  EXPECT_FALSE(ILL_LookupIconId(0, 0xFFFFFFFF, 1205, &untouched));
  // 1508 does have icons, but they follow settings 1291 and 322 and do not come from this table.
  EXPECT_FALSE(ILL_LookupIconId(0, 1, 1508, &untouched)) << "not a control of the nine rows";
  EXPECT_EQ(untouched, 77);
  EXPECT_FALSE(ILL_LookupIconId(0, 1, 1199, nullptr));
}

class SettingIconTest : public PictureChooserEnv {
 protected:
  // The number of the icon the static control shows, read from its pixels.
  static INT ShownIcon(HWND page, INT nControlId) {
    // The control is invalidated and painted at once before the read, so the pixel belongs to the
    // icon set last and not to an earlier paint.
    HWND control = GetDlgItem(page, nControlId);
    InvalidateRect(control, nullptr, TRUE);
    UpdateWindow(control);
    return PictureNumberOf(pt::WindowPixel(control, 0, 0));
  }
  // Usable only inside RunPage, because the settings are reached through the open sheet. It
  // returns the status and does not repaint; ShownIcon does that.
  WORD SetIcon(HWND page, INT nControlId) {
    return ILL_SetSettingIcon(UTIL_ResourceModule(), page, sheet->current.pSettings, sheet->current.pPrinterSettings,
                              nControlId);
  }
};

TEST_F(SettingIconTest, Icons1199And1205FollowSettings437And267) {
  struct Case {
    DWORD dwSetting437;
    DWORD dwSetting267;
    INT n1199;
    INT n1205;
  };
  // The rows mix the columns: 437 at 1 with 267 at 4 gives 361 from the first column of 1199 and
  // 372 from the second of 1205, while 2 with 5 does the reverse, 998 and 367.
  constexpr Case cases[] = {
      {0, 0, 363, 363}, {0, 2, 360, 365}, {1, 4, 361, 372}, {2, 5, 998, 367}, {3, 7, 997, 370}, {3, 8, 996, 372},
  };
  RunPage(&kWindow1, [&](HWND page) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "437 = " << c.dwSetting437 << ", 267 = " << c.dwSetting267);
      // Both settings are written before either icon is set, because each icon depends on the
      // pair.
      SetCurrent(kSetting437, c.dwSetting437);
      SetCurrent(kFinishChoice, c.dwSetting267);
      ASSERT_EQ(SetIcon(page, 1199), ILL_STATUS_OK);
      ASSERT_EQ(SetIcon(page, 1205), ILL_STATUS_OK);
      EXPECT_EQ(ShownIcon(page, 1199), c.n1199);
      EXPECT_EQ(ShownIcon(page, 1205), c.n1205);
    }
    EXPECT_TRUE(pt::WriteWindowPng(page, PicturePath("picture_chooser_icons.png")));
  });
}

TEST_F(SettingIconTest, Icons1508And1531FollowSettings1291And322) {
  struct Case {
    DWORD dwSetting1291;
    DWORD dwSetting322;
    INT n1508;
    INT n1531;
  };
  // Four pairs of on and off give each control four icons. The last row shows that 322 counts as
  // on for 3 just as for 1, since it repeats the icons of the first row.
  constexpr Case cases[] = {
      {1, 1, 803, 802}, {1, 0, 804, 808}, {0, 1, 805, 801}, {0, 0, 806, 807}, {1, 3, 803, 802},
  };
  RunPage(&kWindow1, [&](HWND page) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "1291 = " << c.dwSetting1291 << ", 322 = " << c.dwSetting322);
      SetCurrent(kSetting1291, c.dwSetting1291);
      SetCurrent(kSetting322, c.dwSetting322);
      ASSERT_EQ(SetIcon(page, 1508), ILL_STATUS_OK);
      ASSERT_EQ(SetIcon(page, 1531), ILL_STATUS_OK);
      EXPECT_EQ(ShownIcon(page, 1508), c.n1508);
      EXPECT_EQ(ShownIcon(page, 1531), c.n1531);
    }
  });
}

TEST_F(SettingIconTest, TheFixedPictureHandlerSetsTheIconsOnActivationAndAtEachRefresh) {
  struct Step {
    const char* name;
    // Chooses the message the handler receives.
    bool activation;  // PSN_SETACTIVE, else the refresh message
    DWORD dwSetting437, dwSetting267, dwSetting1291, dwSetting322;
    INT n1199, n1205, n1508, n1531;
  };
  // The second step changes all four settings and expects four different icons, so a refresh that
  // did nothing would show the icons of the first step and fail.
  constexpr Step steps[] = {
      {"activation", true, 2, 5, 0, 1, 998, 367, 805, 801},
      {"refresh", false, 3, 7, 1, 0, 997, 370, 804, 808},
  };
  constexpr INT kIcons[] = {1199, 1205, 1508, 1531};
  RunPage(&kWindow1, [&](HWND page) {
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      SetCurrent(kSetting437, step.dwSetting437);
      SetCurrent(kFinishChoice, step.dwSetting267);
      SetCurrent(kSetting1291, step.dwSetting1291);
      SetCurrent(kSetting322, step.dwSetting322);
      for (INT id : kIcons) {
        // Activation arrives as a WM_NOTIFY whose header carries PSN_SETACTIVE, so the message
        // number alone is not enough and the header below has to be passed along.
        const UINT message = step.activation ? static_cast<UINT>(WM_NOTIFY) : static_cast<UINT>(PG_MSG_REFRESH);
        ControlContext context{};
        ASSERT_TRUE(PG_InitControlContext(&context, page, GetParent(page), 1, message, PG_TYPE_PAGE));
        // Lives on the stack for the length of the call, which is long enough because the handler
        // is called directly and not through a posted message.
        NMHDR header{GetParent(page), 0, static_cast<UINT>(PSN_SETACTIVE)};
        // The item carries neither settings nor kind data: the control id is all that tells the
        // handler which icon to choose.
        const CtrlInfo item{id, 0, nullptr, PG_KIND_NONE, &ILL_HandleFixedPicture, nullptr, PG_NONE, PG_NONE, nullptr};
        ILL_HandleFixedPicture(&context, message, 0, step.activation ? reinterpret_cast<LPARAM>(&header) : 0, &item,
                               nullptr);
        if (context.pwBuffer != nullptr) GlobalFree(context.pwBuffer);
      }
      EXPECT_EQ(ShownIcon(page, 1199), step.n1199);
      EXPECT_EQ(ShownIcon(page, 1205), step.n1205);
      EXPECT_EQ(ShownIcon(page, 1508), step.n1508);
      EXPECT_EQ(ShownIcon(page, 1531), step.n1531);
    }
  });
}

TEST_F(SettingIconTest, AMissingIconControlOrSettingIsAStatusAndChangesNothing) {
  RunPage(&kWindow1, [&](HWND page) {
    SetCurrent(kSetting1291, 0);
    SetCurrent(kSetting322, 0);
    // Sets a known icon, 806 for both settings at 0, so that the check after the failed call can
    // tell a kept icon from a lost one.
    ASSERT_EQ(SetIcon(page, 1508), ILL_STATUS_OK);
    // The stand-in driver module has no icons: the control keeps its icon.
    EXPECT_EQ(ILL_SetSettingIcon(driver, page, sheet->current.pSettings,
                                 sheet->current.pPrinterSettings, 1508),
              ILL_STATUS_RESOURCE_MISSING);
    EXPECT_EQ(ShownIcon(page, 1508), 806);
    // 3836 is a real control of this page, so the status comes from the missing icon row and not
    // from a missing window.
    EXPECT_EQ(SetIcon(page, 3836), ILL_STATUS_BAD_ARGUMENT) << "no icon row for the control";
    // Here the control has icons and the module holds them; only the settings to read from are
    // absent.
    EXPECT_EQ(ILL_SetSettingIcon(UTIL_ResourceModule(), page, nullptr, nullptr, 1508), ILL_STATUS_BAD_ARGUMENT);
  });
}

}  // namespace picture_choosers_test
