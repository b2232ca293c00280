// Pictures chosen by one setting's value, and the icons of four static
// controls chosen by settings.
#include "illustrations/picture_choosers.h"

#include "dm_client.h"
#include "item_values.h"
#include "page_engine/item_bindings.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "resource_ids.h"
#include "setting_names.h"

namespace {

// Settings read here by number: they have no name of their own.
enum : WORD {
  // The enum is typed WORD so these fit ReadSetting's wSettingId without a cast. 390 is the
  // exception: it is compared with the id of an item's current binding instead of being read from
  // the settings blocks.
  kSetting322 = 322,
  kSetting390 = 390,
  kSetting437 = 437,
  kSetting1291 = 1291,
};

// What message 2529's answer holds until a page writes its window number.
constexpr INT kNoPageAnswered = -4;

// The models whose setting-438 pictures are the wide ones.
constexpr DWORD kWide438Feature = 0x80000000;

// Takes the array by reference so the compiler deduces N; passing a plain pointer does not
// compile, so the count cannot drift from the table.
template <typename Row, INT N>
constexpr INT CountOf(const Row (&)[N]) {
  return N;
}

// FindRow searches these tables by wValue, so a row's position carries no meaning. A value without
// a row, such as 6 here, gives ILL_NO_PICTURE, and the engine then paints the background alone.
constexpr PictureIdRow kJobTypeRows[] = {
    {0, IDB_JOB_TYPE_0}, {1, IDB_JOB_TYPE_1}, {2, IDB_JOB_TYPE_2},
    {3, IDB_JOB_TYPE_3}, {4, IDB_JOB_TYPE_4}, {5, IDB_JOB_TYPE_5},
};

// Value 0 has no row, so the control shows its background alone for it.
constexpr OrientedPictureIdRow kDuplexRows[] = {
    {1, IDB_DUPLEX_1, IDB_DUPLEX_1_LANDSCAPE},
    {2, IDB_DUPLEX_2, IDB_DUPLEX_2_LANDSCAPE},
    {3, IDB_DUPLEX_3, IDB_DUPLEX_3_LANDSCAPE},
};

// Rows 0, 9, 10 and 11 name one bitmap twice because their picture does not change with the
// orientation. They still pass through the orientation read, so they too show nothing when that
// setting cannot be read.
constexpr OrientedPictureIdRow kStapleRows[] = {
    {0, IDB_STAPLE_0, IDB_STAPLE_0},
    {1, IDB_STAPLE_1, IDB_STAPLE_1_LANDSCAPE},
    {2, IDB_STAPLE_2, IDB_STAPLE_2_LANDSCAPE},
    {3, IDB_STAPLE_3, IDB_STAPLE_3_LANDSCAPE},
    {4, IDB_STAPLE_4, IDB_STAPLE_4_LANDSCAPE},
    {5, IDB_STAPLE_5, IDB_STAPLE_5_LANDSCAPE},
    {6, IDB_STAPLE_6, IDB_STAPLE_6_LANDSCAPE},
    {7, IDB_STAPLE_7, IDB_STAPLE_7_LANDSCAPE},
    {8, IDB_STAPLE_8, IDB_STAPLE_8_LANDSCAPE},
    {9, IDB_STAPLE_9, IDB_STAPLE_9},
    {10, IDB_STAPLE_10, IDB_STAPLE_10},
    {11, IDB_STAPLE_11, IDB_STAPLE_11},
};

// Rows 0 and 5 use the same bitmap for both orientations.
constexpr OrientedPictureIdRow kPunchRows[] = {
    {0, IDB_PUNCH_0, IDB_PUNCH_0},
    {1, IDB_PUNCH_1, IDB_PUNCH_1_LANDSCAPE},
    {2, IDB_PUNCH_2, IDB_PUNCH_2_LANDSCAPE},
    {3, IDB_PUNCH_3, IDB_PUNCH_3_LANDSCAPE},
    {4, IDB_PUNCH_4, IDB_PUNCH_4_LANDSCAPE},
    {5, IDB_PUNCH_5, IDB_PUNCH_5},
};

constexpr PictureIdRow kColorModeRows[] = {
    {0, IDB_COLOUR_MODE_0}, {1, IDB_COLOUR_MODE_1}, {2, IDB_COLOUR_MODE_2},
};

// Values 1 and 1025 show the same picture.
constexpr PictureIdRow kSetting271Rows[] = {
    {264, IDB_SETTING271_264}, {513, IDB_SETTING271_513},   {1, IDB_SETTING271_1},
    {8, IDB_SETTING271_8},     {769, IDB_SETTING271_769},   {257, IDB_SETTING271_257},
    {776, IDB_SETTING271_776}, {1032, IDB_SETTING271_1032}, {1288, IDB_SETTING271_1288},
    {1025, IDB_SETTING271_1},
};

// Covers the same ten values as kSetting271Rows. A value added to one table must be added to the
// other as well, or it shows a picture in just one of the two layouts.
constexpr PictureIdRow kSetting271AltRows[] = {
    {264, IDB_SETTING271_ALT_264}, {513, IDB_SETTING271_ALT_513},   {1, IDB_SETTING271_ALT_1},
    {8, IDB_SETTING271_ALT_8},     {769, IDB_SETTING271_ALT_769},   {257, IDB_SETTING271_ALT_257},
    {776, IDB_SETTING271_ALT_776}, {1032, IDB_SETTING271_ALT_1032}, {1288, IDB_SETTING271_ALT_1288},
    {1025, IDB_SETTING271_ALT_1},
};

constexpr PictureIdRow kSetting293Rows[] = {
    {1, IDB_SETTING293_1}, {2, IDB_SETTING293_2}, {3, IDB_SETTING293_3}, {4, IDB_SETTING293_4},
};

// Values 5 and 7 have no picture.
constexpr PictureIdRow kSetting390Rows[] = {
    {0, IDB_SETTING390_0}, {1, IDB_SETTING390_1}, {2, IDB_SETTING390_2}, {3, IDB_SETTING390_3},
    {4, IDB_SETTING390_4}, {6, IDB_SETTING390_6}, {8, IDB_SETTING390_8}, {9, IDB_SETTING390_9},
};

// Values 1 and 2 have no row, so the lookup answers ILL_NO_PICTURE for them.
constexpr PictureIdRow kSetting291Rows[] = {
    {0, IDB_SETTING291_0}, {3, IDB_SETTING291_3}, {4, IDB_SETTING291_4},
    {5, IDB_SETTING291_5}, {6, IDB_SETTING291_6},
};

constexpr PictureIdRow kSetting448Rows[] = {
    {0, IDB_SETTING448_0}, {1, IDB_SETTING448_1}, {2, IDB_SETTING448_2},
    {3, IDB_SETTING448_3}, {4, IDB_SETTING448_4}, {5, IDB_SETTING448_5},
};

// Both setting-438 tables hold values 1 and 2, so the model decides which bitmap is shown, not
// whether one is shown.
constexpr PictureIdRow kSetting438WideRows[] = {{1, IDB_SETTING438_WIDE_1}, {2, IDB_SETTING438_WIDE_2}};
constexpr PictureIdRow kSetting438Rows[] = {{1, IDB_SETTING438_1}, {2, IDB_SETTING438_2}};

// The binding the item of nControlId currently shows in hwndPage; null when
// no page answers, or the item or its binding is missing.
const BindingEntry* CurrentBinding(HWND hwndPage, INT nControlId) {
  // The marker has to be set before the message goes out: a window that does not handle it leaves
  // the variable alone, and that is how a missing answer is told from a real window number.
  INT window = kNoPageAnswered;
  // SendMessageW returns after the page has handled the message, so passing the address of a local
  // is valid here; a posted message would outlive it.
  SendMessageW(hwndPage, PG_MSG_QUERY_WINDOW, 0, reinterpret_cast<LPARAM>(&window));
  if (window == kNoPageAnswered) return nullptr;
  const CtrlInfo* item = PG_FindItemByControlId(hwndPage, window, nControlId);
  return item != nullptr ? PG_GetItemBinding(hwndPage, item) : nullptr;
}

// The first row of the control's value, or null.
template <typename Row>
const Row* FindRow(HWND hwndPage, const Row* pRows, INT cRows, INT nControlId) {
  // Tested before CurrentBinding so that no message is sent for a null page.
  if (hwndPage == nullptr || pRows == nullptr) return nullptr;
  const BindingEntry* entry = CurrentBinding(hwndPage, nControlId);
  if (entry == nullptr) return nullptr;
  // The value is stored according to wValueType, so it goes through the converter rather than
  // being read directly. The cast to WORD matches the unsigned wValue: a 16-bit -1 becomes 65535
  // and can match just a row of 65535.
  const WORD value = static_cast<WORD>(ITEM_ValueAsShort(&entry->value, entry->wValueType));
  for (INT i = 0; i < cRows; ++i) {
    // The first match wins, so of two rows with the same value the later one would never be shown.
    // The pointer returned points into the caller's table, not to a copy.
    if (pRows[i].wValue == value) return &pRows[i];
  }
  return nullptr;
}

// The one-layer list of a looked-up bitmap, or 6 when there is none.
WORD LoadChosen(HMODULE hModule, HWND hwndPage, INT nControlId, INT nBitmapId, PictureLayer** ppLayers,
                HPALETTE* phPalette) {
  // The marker must be caught before the cast below: -3 as a DWORD is 4294967293, which would be
  // passed on as a bitmap id.
  if (nBitmapId == ILL_NO_PICTURE) return ILL_STATUS_FAILED;
  return ILL_LoadSingleLayer(hModule, hwndPage, nControlId, static_cast<DWORD>(nBitmapId), ppLayers, phPalette);
}

// Checks pointers and handles alone. A control id that has no item is caught later, when
// CurrentBinding comes back null.
bool HasChooserArguments(HMODULE hModule, HWND hwndPage, PictureLayer** ppLayers, HPALETTE* phPalette) {
  return hModule != nullptr && hwndPage != nullptr && ppLayers != nullptr && phPalette != nullptr;
}

// The table arrives as an array reference, so N is its row count and callers pass no count of
// their own.
template <INT N>
WORD Choose(const PictureIdRow (&rows)[N], HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
            HPALETTE* phPalette) {
  if (!HasChooserArguments(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_FAILED;
  return LoadChosen(hModule, hwndPage, nControlId, ILL_LookupPictureId(hwndPage, rows, N, nControlId), ppLayers,
                    phPalette);
}

// Same path as Choose, with the lookup that also reads the page's orientation.
template <INT N>
WORD ChooseOriented(const OrientedPictureIdRow (&rows)[N], HMODULE hModule, HWND hwndPage, INT nControlId,
                    PictureLayer** ppLayers, HPALETTE* phPalette) {
  if (!HasChooserArguments(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_FAILED;
  return LoadChosen(hModule, hwndPage, nControlId, ILL_LookupOrientedPictureId(hwndPage, rows, N, nControlId),
                    ppLayers, phPalette);
}

// A setting of the blocks as its value word; FALSE when it cannot be read.
BOOL ReadSetting(WORD wSettingId, LPVOID pSettings, LPVOID pPrinterSettings, WORD* pwType, ULONG_PTR* pValue) {
  // The call needs somewhere to put a size, but callers do not get it: they decode *pValue with
  // *pwType through the ITEM_ValueAs functions. Both outputs are zeroed first, so they are defined
  // even if a failing call leaves them untouched.
  INT size = 0;
  *pwType = 0;
  *pValue = 0;
  // DMAC_GetValue answers 0 for success, which is turned round into a BOOL here.
  return DMAC_GetValue(wSettingId, pSettings, pPrinterSettings, pwType, &size, pValue) == 0;
}

// Icons of controls 1199 and 1205 by setting 267, first and second column.
struct IconRow {
  // Each control has its own pair of columns because 1199 and 1205 switch to the second one at
  // different values of setting 437.
  INT n1199;
  INT n1199Second;
  INT n1205;
  INT n1205Second;
};
// Setting 267 is the index itself, so row order matters here, unlike in the picture tables. Rows
// 3, 6, 7 and 8 repeat rows 1, 5, 2 and 4, and must stay in place to keep the later indexes right.
constexpr IconRow kIconRows[] = {
    {IDI_SETTING267_NONE, IDI_SETTING267_NONE, IDI_SETTING267_NONE, IDI_SETTING267_NONE},
    {IDI_SETTING267_1199_1, IDI_SETTING267_1199_ALT_1, IDI_SETTING267_1205_1, IDI_SETTING267_1205_ALT_1},
    {IDI_SETTING267_1199_2, IDI_SETTING267_1199_ALT_2, IDI_SETTING267_1205_2, IDI_SETTING267_1205_ALT_2},
    {IDI_SETTING267_1199_1, IDI_SETTING267_1199_ALT_1, IDI_SETTING267_1205_1, IDI_SETTING267_1205_ALT_1},
    {IDI_SETTING267_1199_4, IDI_SETTING267_1199_ALT_4, IDI_SETTING267_1205_4, IDI_SETTING267_1205_ALT_4},
    {IDI_SETTING267_1199_5, IDI_SETTING267_1199_ALT_5, IDI_SETTING267_1205_5, IDI_SETTING267_1205_ALT_5},
    {IDI_SETTING267_1199_5, IDI_SETTING267_1199_ALT_5, IDI_SETTING267_1205_5, IDI_SETTING267_1205_ALT_5},
    {IDI_SETTING267_1199_2, IDI_SETTING267_1199_ALT_2, IDI_SETTING267_1205_2, IDI_SETTING267_1205_ALT_2},
    {IDI_SETTING267_1199_4, IDI_SETTING267_1199_ALT_4, IDI_SETTING267_1205_4, IDI_SETTING267_1205_ALT_4},
};

// Controls 1508 and 1531 by whether settings 1291 and 322 are set.
constexpr INT kIcon1508[2][2] = {{IDI_SETTING1291_1508_NEITHER, IDI_SETTING1291_1508_SECOND},
                                 {IDI_SETTING1291_1508_FIRST, IDI_SETTING1291_1508_BOTH}};
// The first index is setting 1291 and the second is 322, as in kIcon1508. With 1291 set and 322
// clear, [1][0] gives the FIRST icon.
constexpr INT kIcon1531[2][2] = {{IDI_SETTING1291_1531_NEITHER, IDI_SETTING1291_1531_SECOND},
                                 {IDI_SETTING1291_1531_FIRST, IDI_SETTING1291_1531_BOTH}};

// These ids are repeated as plain numbers in IsSettingIcon in the engine, which decides when an
// icon is set again. A control added here also needs adding there to follow later changes of the
// settings.
enum : INT { kIconControl1199 = 1199, kIconControl1205 = 1205, kIconControl1508 = 1508, kIconControl1531 = 1531 };

// A picture of the pages: off-screen over the captured page background,
// erasing under it when the page is shown again.
constexpr PictureSpec PageSpec(ILL_PictureChooser pfnChooser, INT nLinkedControlId) {
  // Bitmap id 0 leaves the chooser as the source of the picture, and the null window procedure
  // routes messages to ILL_PictureWndProc. A nonzero linked control gives the hand cursor and
  // makes a click post PG_MSG_SELECT_NEXT for it.
  return PictureSpec{pfnChooser, 0, nullptr, nLinkedControlId, 1, ILL_BACKGROUND_CAPTURED, 1};
}

}  // namespace

// A const object at namespace scope is normally local to its file; the extern declarations in the
// header give these records external linkage, so the header must stay included above.
const PictureSpec g_JobTypePicture = PageSpec(&ILL_ChooseJobTypePicture, 1699);
const PictureSpec g_DuplexPicture = PageSpec(&ILL_ChooseDuplexPicture, 1012);
const PictureSpec g_StaplePicture = PageSpec(&ILL_ChooseStaplePicture, 1018);
const PictureSpec g_PunchPicture = PageSpec(&ILL_ChoosePunchPicture, 1019);
const PictureSpec g_MainPageColorModePicture = PageSpec(&ILL_ChooseColorModePicture, 1615);
// Shares its chooser with the main page's record. The engine hands the chooser the picture's own
// control id, so one function serves both pages; 1079 matters just for the click.
const PictureSpec g_ColorPageColorModePicture = PageSpec(&ILL_ChooseColorModePicture, 1079);
const PictureSpec g_Setting271Picture = PageSpec(&ILL_ChooseSetting271Picture, 1080);
// Steps the same control as g_Setting271Picture and differs in the table its chooser uses.
const PictureSpec g_Setting271AltPicture = PageSpec(&ILL_ChooseSetting271AltPicture, 1080);
const PictureSpec g_Setting293Picture = PageSpec(&ILL_ChooseSetting293Picture, 1093);
const PictureSpec g_Setting390Picture = PageSpec(&ILL_ChooseSetting390Picture, 1224);
const PictureSpec g_Setting291Picture = PageSpec(&ILL_ChooseSetting291Picture, 1225);
const PictureSpec g_Setting448Picture = PageSpec(&ILL_ChooseSetting448Picture, 1020);
const PictureSpec g_MainPageSetting438Picture = PageSpec(&ILL_ChooseSetting438Picture, 3462);
// Written out because it differs from PageSpec in three fields: no linked control, so no hand
// cursor or click step; button face instead of captured background, so erasing captures nothing;
// and erase flag 0.
const PictureSpec g_Window40Setting438Picture = {&ILL_ChooseSetting438Picture, 0, nullptr, 0, 1,
                                                 ILL_BACKGROUND_BUTTON_FACE, 0};

// Turns FindRow's null, whatever its cause, into ILL_NO_PICTURE; callers cannot tell an unanswered
// page from an unknown value.
INT ILL_LookupPictureId(HWND hwndPage, const PictureIdRow* pRows, INT cRows, INT nControlId) {
  const PictureIdRow* row = FindRow(hwndPage, pRows, cRows, nControlId);
  return row != nullptr ? row->nBitmapId : ILL_NO_PICTURE;
}

INT ILL_LookupOrientedPictureId(HWND hwndPage, const OrientedPictureIdRow* pRows, INT cRows, INT nControlId) {
  const OrientedPictureIdRow* row = FindRow(hwndPage, pRows, cRows, nControlId);
  // Leaves before the settings are fetched, since without a row the orientation makes no
  // difference.
  if (row == nullptr) return ILL_NO_PICTURE;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  WORD type = 0;
  ULONG_PTR orientation = 0;
  // The order matters: ReadSetting uses the two pointers that PG_GetWindowSettings fills, and ||
  // skips it when that call fails.
  if (!PG_GetWindowSettings(hwndPage, &settings, &printer) ||
      !ReadSetting(SETID_ORIENTATION, settings, printer, &type, &orientation))
    return ILL_NO_PICTURE;
  // Any orientation other than portrait (1) takes the landscape bitmap. Staple value 3 with
  // orientation 2 gives IDB_STAPLE_3_LANDSCAPE.
  return ITEM_ValueAsInt(&orientation, type) == DMORIENT_PORTRAIT ? row->nPortraitBitmapId : row->nLandscapeBitmapId;
}

// The engine's PaintChosen calls the choosers through PictureSpec on each WM_PAINT. What they put
// in *ppLayers and *phPalette belongs to that caller, which frees both after painting.
WORD ILL_ChooseJobTypePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                              HPALETTE* phPalette) {
  return Choose(kJobTypeRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseDuplexPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette) {
  return ChooseOriented(kDuplexRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseStaplePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette) {
  return ChooseOriented(kStapleRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChoosePunchPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                            HPALETTE* phPalette) {
  return ChooseOriented(kPunchRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseColorModePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                HPALETTE* phPalette) {
  return Choose(kColorModeRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting271Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  return Choose(kSetting271Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting271AltPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                    HPALETTE* phPalette) {
  return Choose(kSetting271AltRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting293Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  return Choose(kSetting293Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting390Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  // Choose repeats this test, but CurrentBinding below already sends a message to the page, so the
  // arguments are checked first.
  if (!HasChooserArguments(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_FAILED;
  // The table is keyed by value alone, so while another setting is bound, a value such as 1 would
  // match a row and show a wrong picture. The binding's id is therefore checked before the lookup.
  if (PG_GetBindingSettingId(CurrentBinding(hwndPage, nControlId)) != kSetting390) return ILL_STATUS_FAILED;
  return Choose(kSetting390Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting291Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  return Choose(kSetting291Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting448Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  return Choose(kSetting448Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

WORD ILL_ChooseSetting438Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette) {
  if (!HasChooserArguments(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_FAILED;
  const SheetState* state = PG_GetSheetState(hwndPage);
  // Without the sheet's state the model is unknown and neither table can be chosen, so the picture
  // stays empty.
  if (state == nullptr) return ILL_STATUS_FAILED;
  if (PG_HasModelFeature(state, kWide438Feature))
    return Choose(kSetting438WideRows, hModule, hwndPage, nControlId, ppLayers, phPalette);
  return Choose(kSetting438Rows, hModule, hwndPage, nControlId, ppLayers, phPalette);
}

BOOL ILL_LookupIconId(DWORD dwSetting437, DWORD dwSetting267, INT nControlId, INT* pnIconId) {
  // The nine rows accept 0 to 8. The comparison is unsigned, so a negative value converted to
  // DWORD is rejected as a large number.
  if (pnIconId == nullptr || dwSetting267 >= static_cast<DWORD>(CountOf(kIconRows))) return FALSE;
  const IconRow& row = kIconRows[dwSetting267];
  // For 437 values 0 to 3 the two controls act like two bits: 2 switches 1199, 1 switches 1205 and
  // 3 switches both. With 437 at 2 and 267 at 4, 1199 gets IDI_SETTING267_1199_ALT_4 and 1205 gets
  // IDI_SETTING267_1205_4. A 437 above 3 uses the first columns.
  if (nControlId == kIconControl1199) {
    *pnIconId = dwSetting437 == 2 || dwSetting437 == 3 ? row.n1199Second : row.n1199;
    return TRUE;
  }
  if (nControlId == kIconControl1205) {
    *pnIconId = dwSetting437 == 1 || dwSetting437 == 3 ? row.n1205Second : row.n1205;
    return TRUE;
  }
  return FALSE;
}

// Reads the pair of settings that belongs to the control, turns it into an icon id, and touches
// the control last, so a failure on the way leaves the icon already shown.
WORD ILL_SetSettingIcon(HMODULE hModule, HWND hwndPage, LPVOID pSettings, LPVOID pPrinterSettings,
                        INT nControlId) {
  if (hModule == nullptr || hwndPage == nullptr || pSettings == nullptr) return ILL_STATUS_BAD_ARGUMENT;
  INT iconId = 0;
  WORD firstType = 0;
  WORD secondType = 0;
  ULONG_PTR first = 0;
  ULONG_PTR second = 0;
  if (nControlId == kIconControl1199 || nControlId == kIconControl1205) {
    // Here first is setting 437, which picks the column, and second is SETID_FINISH_CHOICE,
    // setting 267, which picks the row.
    if (!ReadSetting(kSetting437, pSettings, pPrinterSettings, &firstType, &first) ||
        !ReadSetting(SETID_FINISH_CHOICE, pSettings, pPrinterSettings, &secondType, &second))
      return ILL_STATUS_SETTING_UNREADABLE;
    // The control and the output are already known to be good, so a refusal here means that
    // setting 267 has no row.
    if (!ILL_LookupIconId(ITEM_ValueAsDword(&first, firstType), ITEM_ValueAsDword(&second, secondType), nControlId,
                          &iconId))
      return ILL_STATUS_BAD_ARGUMENT;
  } else if (nControlId == kIconControl1508 || nControlId == kIconControl1531) {
    if (!ReadSetting(kSetting1291, pSettings, pPrinterSettings, &firstType, &first) ||
        !ReadSetting(kSetting322, pSettings, pPrinterSettings, &secondType, &second))
      return ILL_STATUS_SETTING_UNREADABLE;
    // Both values are reduced to 0 or 1 because they index 2 by 2 tables; a raw value of 2 would
    // read past the end. With 1291 at 2 and 322 at 0 the icon comes from [1][0].
    const INT firstSet = ITEM_ValueAsDword(&first, firstType) != 0 ? 1 : 0;
    const INT secondSet = ITEM_ValueAsShort(&second, secondType) != 0 ? 1 : 0;
    iconId = nControlId == kIconControl1508 ? kIcon1508[firstSet][secondSet] : kIcon1531[firstSet][secondSet];
  } else {
    return ILL_STATUS_BAD_ARGUMENT;
  }
  // LoadIconW gives a shared icon that must not be destroyed, so setting it again at every page
  // refresh needs no clean-up.
  HICON icon = LoadIconW(hModule, MAKEINTRESOURCEW(iconId));
  // Tested before the control is looked up, so when both are missing the status reports the
  // resource.
  if (icon == nullptr) return ILL_STATUS_RESOURCE_MISSING;
  HWND control = GetDlgItem(hwndPage, nControlId);
  if (control == nullptr) return ILL_STATUS_FAILED;
  // The message returns the icon shown before, which is not needed here.
  SendMessageW(control, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
  return ILL_STATUS_OK;
}
