// The colour page and the adjustment and level pages of its nested sheet:
// their item tables, the intent that follows the colour matching, the
// restore defaults with its follow-up, the adjustment and level rows that
// switch their setting, the stretched samples and the level swatches.
#include "pages/colour_page.h"

#include <commctrl.h>
#include <prsht.h>

#include "constraints/constraint_engine.h"
#include "constraints/conflict_messages.h"
#include "devmode/devmode.h"
#include "illustrations/picture_choosers.h"
#include "illustrations/picture_engine.h"
#include "item_table.h"
#include "page_engine/bars.h"
#include "page_engine/check_radio.h"
#include "page_engine/edit_box.h"
#include "page_engine/item_bindings.h"
#include "page_engine/item_state.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/setting_values.h"
#include "page_engine/sheet_state.h"
#include "page_engine/slot_table.h"
#include "page_engine/text_services.h"
#include "pages/colour_profiles.h"
#include "page_parts/label_helpers.h"
#include "resource_ids.h"
#include "utilities.h"

// Drives a colour page in two layouts and its nested adjustment and level pages. Item tables bind
// controls to settings. On a show message a row's handler reads the deciding settings, chooses
// which of the item's settings is bound, and then passes the message on, so the next handler meets
// the new binding. The defaults button runs the normal restore first and then resets dependent
// settings. Samples are stretched from bitmaps and greyed with their row; level swatches are drawn
// from the current settings. The channel and row indexes are shared by several tables, which have
// to stay in step.
const INT CLRP_SwatchControls[CLRP_LEVEL_ROWS][CLRP_LEVEL_SWATCHES] = {
    {1242, 1241, 1240, 1239, 1238, 1237, 1236},
    {1249, 1248, 1247, 1246, 1245, 1244, 1243},
    {1256, 1255, 1254, 1253, 1252, 1251, 1250},
};
// Indexed by channel, then row. The kClrLevelRow tables hold the same ids turned round, by row and
// then channel: channel 1, row 2 is 394 here and entry 1 of kClrLevelRow2. If the two differ, the
// swatches show another setting than the edit boxes change.
const WORD CLRP_ChannelRowSettings[CLRP_CHANNELS][CLRP_LEVEL_ROWS] = {
    {401, 402, 403}, {392, 393, 394}, {395, 396, 397}, {398, 399, 400}};
// Uses the same channel and row indexes as the settings table. The first channel's line also
// serves as the starting value in PG_ChannelSwatchPaint, where it is not drawn unless the levels
// are in use.
const COLORREF CLRP_ChannelRowColours[CLRP_CHANNELS][CLRP_LEVEL_ROWS] = {
    {0x787878, 0x464646, 0x000000},
    {0xF9F9A4, 0xFFFF00, 0xCDCD30},
    {0xF9A4F9, 0xFF00FF, 0xCD1ECD},
    {0xA4F9F9, 0x00FFFF, 0x30CDCD},
};

namespace {

// This number is used twice, in the page's window record and in its dispatch call.
constexpr INT kClrWindowAdjustments = 11;
constexpr INT kClrWindowLevels = 26;
constexpr DWORD kClrPageHelpTopic = 9999;
constexpr DWORD kClrNestedHelpTopic = 8888;
constexpr INT kClrCaptionId = 265;
constexpr COLORREF kClrWhite = RGB(255, 255, 255);
constexpr COLORREF kClrBlack = RGB(0, 0, 0);

constexpr WORD kClrBoth = PG_CHECK_ON_ACTIVATE | PG_CHECK_ON_REFRESH;

// ---- settings of the items ----------------------------------------------------------

constexpr ItemSetting kClrColourMode[] = {{270, kClrBoth}};
constexpr ItemSetting kClrProcessing[] = {{CLRP_SET_PROCESSING, kClrBoth}};
constexpr ItemSetting kClrMatching[] = {{CLRP_SET_MATCHING, kClrBoth}};
constexpr ItemSetting kClrIntentCombo[] = {
    {CLRP_SET_PLACEHOLDER, 0}, {CLRP_SET_ICM_INTENT, kClrBoth}, {CLRP_SET_RENDER_INTENT, kClrBoth}};
// The picture has no entry for CLRP_SET_ICM_INTENT, which is why its handler calls IntentSettingOf
// with fCombo FALSE.
constexpr ItemSetting kClrIntentPicture[] = {{CLRP_SET_PLACEHOLDER, 0}, {CLRP_SET_RENDER_INTENT, kClrBoth}};
constexpr ItemSetting kClrGrayText[] = {{1289, kClrBoth}};
constexpr ItemSetting kClrScreening[] = {{291, kClrBoth}};
constexpr ItemSetting kClrPerObject[] = {{CLRP_SET_PER_OBJECT, kClrBoth}};
constexpr ItemSetting kClrAdjustTarget[] = {{CLRP_SET_ADJUST_TARGET, kClrBoth}};
// The whole page's brightness: greyed exactly while nothing reads the
// adjustments.
constexpr WORD kClrPageBrightness = 274;
// Each row: the text, graphics and photo settings, then the whole page's.
constexpr ItemSetting kClrBrightness[] = {{275, kClrBoth}, {276, kClrBoth}, {277, kClrBoth}, {274, kClrBoth}};
// The positions are part of the rule: PG_AdjustRowHandler uses the target value as an index and
// takes the last entry when the adjustments are not per object. A new setting therefore has to go
// before the whole page's entry, at the position of its target value.
constexpr ItemSetting kClrSaturation[] = {{279, kClrBoth}, {280, kClrBoth}, {281, kClrBoth}, {278, kClrBoth}};
constexpr ItemSetting kClrContrast[] = {{283, kClrBoth}, {284, kClrBoth}, {285, kClrBoth}, {282, kClrBoth}};
// Labels only follow the state of the row's setting.
constexpr ItemSetting kClrBrightnessLabel[] = {{275, 0}, {276, 0}, {277, 0}, {274, 0}};
// Same order as the contrast row itself, because labels go through the same handler and must land
// on the same index.
constexpr ItemSetting kClrContrastLabel[] = {{283, 0}, {284, 0}, {285, 0}, {282, 0}};
constexpr ItemSetting kClrLevelsOn[] = {{CLRP_SET_LEVELS_ON, kClrBoth}};
constexpr ItemSetting kClrChannel[] = {{CLRP_SET_CHANNEL, kClrBoth}};
constexpr ItemSetting kClrChannelLabel[] = {{CLRP_SET_CHANNEL, 0}};
// Each level row by channel (black, yellow, magenta, cyan).
constexpr ItemSetting kClrLevelRow0[] = {{401, kClrBoth}, {392, kClrBoth}, {395, kClrBoth}, {398, kClrBoth}};
// PG_ChannelRowHandler uses the channel value directly as the index, so the column order has to
// match the values of CLRP_SET_CHANNEL.
constexpr ItemSetting kClrLevelRow1[] = {{402, kClrBoth}, {393, kClrBoth}, {396, kClrBoth}, {399, kClrBoth}};
constexpr ItemSetting kClrLevelRow2[] = {{403, kClrBoth}, {394, kClrBoth}, {397, kClrBoth}, {400, kClrBoth}};

// ---- kind data ----------------------------------------------------------------------

constexpr INT kClrPerObjectIds[] = {1311, 1317};
constexpr RadioGroupSpec kClrPerObjectGroup = {2, kClrPerObjectIds};
constexpr StaticSpec kClrStateOnly = {PG_STATIC_STATE_ONLY, 0};
constexpr TrackbarSpec kClrAdjustTrackbar = {5, 5, 0};
constexpr INT kClrUnscaled = 0;
// The up-down items take the address of these two values as kind data, so they have to remain
// objects with static lifetime.
constexpr INT kClrScaled = 1;
// Not const, and shared by pointer: a change made to it reaches each edit box that uses
// kClrAdjustEditSpec.
NumberFormat g_clrAdjustFormat = {0, 0};
NumberFormat g_clrLevelFormat = {0, 1};
const EditSpec kClrAdjustEditSpec = {PG_EDIT_NUMERIC | PG_EDIT_SIGNED, 3, nullptr, &g_clrAdjustFormat, 0x08, nullptr};
const EditSpec kClrLevelEditSpec = {PG_EDIT_NUMERIC | PG_EDIT_SIGNED, 2, nullptr, &g_clrLevelFormat, 0x08, nullptr};
const EditKindData kClrAdjustEdit = {&kClrAdjustEditSpec};
const EditKindData kClrLevelEdit = {&kClrLevelEditSpec};
constexpr ButtonActionData kClrDefaultsAction = {PG_ACTION_DEFAULTS, nullptr};
constexpr ButtonActionData kClrAdjustmentsAction = {PG_ACTION_NESTED_SHEET, &CLRP_AdjustmentsSheet};
constexpr ButtonActionData kClrLevelsAction = {PG_ACTION_NESTED_SHEET, &CLRP_LevelsSheet};
constexpr ButtonActionData kClrProfilesAction = {PG_ACTION_NESTED_SHEET, &CLRP_ProfilesSheet};

// The stretched samples: bitmaps of the resource file, painted by their own
// procedure.
constexpr DWORD kClrBrightnessBitmap = 7122;
constexpr DWORD kClrSaturationBitmap = 7123;
constexpr DWORD kClrContrastBitmap = 7124;
// PG_StretchPicturePaint gets this record back as the item's kind data and takes the bitmap id
// from it.
constexpr PictureSpec kClrBrightnessSample = {nullptr, kClrBrightnessBitmap, &PG_StretchPicturePaint, 0, 0,
                                           ILL_BACKGROUND_NONE, 0};
constexpr PictureSpec kClrSaturationSample = {nullptr, kClrSaturationBitmap, &PG_StretchPicturePaint, 0, 0,
                                           ILL_BACKGROUND_NONE, 0};
constexpr PictureSpec kClrContrastSample = {nullptr, kClrContrastBitmap, &PG_StretchPicturePaint, 0, 0,
                                         ILL_BACKGROUND_NONE, 0};

// ---- window 3, colour layout --------------------------------------------------------

constexpr CtrlInfo kClrColourItems[] = {
    PG_TableItem(1079, kClrColourMode, PG_KIND_COMBO, nullptr, nullptr, 1075, IDS_KEY_COLOUR_MODE),
    PG_TableItem(2232, kClrColourMode, PG_KIND_PICTURE, nullptr, &g_ColorPageColorModePicture),
    PG_TableItem(1080, kClrProcessing, PG_KIND_COMBO, nullptr, nullptr, 1077, IDS_KEY_COLOUR_PROCESSING),
    PG_TableItem(2233, kClrProcessing, PG_KIND_PICTURE, nullptr, &g_Setting271Picture),
    PG_TableItem(1093, kClrMatching, PG_KIND_COMBO, nullptr, nullptr, 1082, IDS_KEY_COLOUR_MATCHING),
    PG_TableItem(2234, kClrMatching, PG_KIND_PICTURE, nullptr, &g_Setting293Picture),
    PG_TableItem(CLRP_INTENT_COMBO, kClrIntentCombo, PG_KIND_COMBO, &PG_IntentComboHandler, nullptr, 1084,
                 IDS_KEY_RENDERING_INTENT),
    PG_TableItem(CLRP_INTENT_PICTURE, kClrIntentPicture, PG_KIND_PICTURE, &PG_IntentPictureHandler,
                 &g_Setting390Picture),
    PG_TableItem(1353, kClrGrayText, PG_KIND_CHECK, nullptr, nullptr, 1353, IDS_KEY_GRAY_TEXT),
    PG_TableItem(1225, kClrScreening, PG_KIND_COMBO, nullptr, nullptr, 1170, IDS_KEY_SCREENING),
    PG_TableItem(2236, kClrScreening, PG_KIND_PICTURE, nullptr, &g_Setting291Picture),
    PG_UnboundItem(CLRP_ADJUSTMENTS_BUTTON, PG_KIND_BUTTON, nullptr, &kClrAdjustmentsAction),
    PG_UnboundItem(CLRP_LEVELS_BUTTON, PG_KIND_BUTTON, nullptr, &kClrLevelsAction),
    PG_UnboundItem(CLRP_PROFILES_BUTTON, PG_KIND_BUTTON, nullptr, &kClrProfilesAction),
    PG_UnboundItem(CLRP_DEFAULTS_BUTTON, PG_KIND_BUTTON, &PG_ColourDefaultsButton, &kClrDefaultsAction),
};

// ---- window 3, monochrome layout: rows 1 and 3 of the adjustments ---------------------

constexpr CtrlInfo kClrMonoItems[] = {
    PG_TableItem(1080, kClrProcessing, PG_KIND_COMBO, nullptr, nullptr, 1077, IDS_KEY_COLOUR_PROCESSING),
    PG_TableItem(2233, kClrProcessing, PG_KIND_PICTURE, nullptr, &g_Setting271AltPicture),
    PG_TableItem(1311, kClrPerObject, PG_KIND_RADIO, nullptr, &kClrPerObjectGroup),
    PG_TableItem(1317, kClrPerObject, PG_KIND_RADIO, nullptr, &kClrPerObjectGroup),
    PG_TableItem(1098, kClrAdjustTarget, PG_KIND_LIST, nullptr, nullptr, 3560, IDS_KEY_ADJUST),
    PG_TableItem(1094, kClrBrightness, PG_KIND_EDIT, &PG_AdjustRowHandler, &kClrAdjustEdit),
    PG_TableItem(3563, kClrBrightness, PG_KIND_UPDOWN, &PG_AdjustRowHandler, &kClrUnscaled),
    PG_TableItem(1097, kClrBrightness, PG_KIND_TRACKBAR, &PG_AdjustRowHandler, &kClrAdjustTrackbar),
    PG_TableItem(1147, kClrBrightnessLabel, PG_KIND_STATIC, &PG_AdjustRowHandler, &kClrStateOnly),
    PG_TableItem(1146, kClrBrightnessLabel, PG_KIND_STATIC, &PG_AdjustRowHandler, &kClrStateOnly),
    PG_TableItem(1103, kClrContrast, PG_KIND_EDIT, &PG_AdjustRowHandler, &kClrAdjustEdit),
    PG_TableItem(3562, kClrContrast, PG_KIND_UPDOWN, &PG_AdjustRowHandler, &kClrUnscaled),
    PG_TableItem(1104, kClrContrast, PG_KIND_TRACKBAR, &PG_AdjustRowHandler, &kClrAdjustTrackbar),
    PG_TableItem(1151, kClrContrastLabel, PG_KIND_STATIC, &PG_AdjustRowHandler, &kClrStateOnly),
    PG_TableItem(1150, kClrContrastLabel, PG_KIND_STATIC, &PG_AdjustRowHandler, &kClrStateOnly),
    PG_UnboundItem(CLRP_BRIGHTNESS_SAMPLE, PG_KIND_PICTURE, nullptr, &kClrBrightnessSample),
    PG_UnboundItem(CLRP_CONTRAST_SAMPLE, PG_KIND_PICTURE, nullptr, &kClrContrastSample),
    PG_UnboundItem(ILL_COLOUR_BALANCE_CONTROL, PG_KIND_NONE, &PG_ColourBalanceSampleHandler, nullptr),
    PG_UnboundItem(CLRP_DEFAULTS_BUTTON, PG_KIND_BUTTON, &PG_ColourDefaultsButtonPlain, &kClrDefaultsAction),
};

// ---- window 11 --------------------------------------------------------------------

constexpr CtrlInfo kClrAdjustmentItems[] = {
    PG_TableItem(1311, kClrPerObject, PG_KIND_RADIO, nullptr, &kClrPerObjectGroup),
    PG_TableItem(1317, kClrPerObject, PG_KIND_RADIO, nullptr, &kClrPerObjectGroup),
    PG_TableItem(1098, kClrAdjustTarget, PG_KIND_LIST, nullptr, nullptr, 3530, IDS_KEY_ADJUST),
    PG_TableItem(1094, kClrBrightness, PG_KIND_EDIT, &PG_AdjustRowHandler, &kClrAdjustEdit, 1173,
                 IDS_KEY_BRIGHTNESS),
    PG_TableItem(3531, kClrBrightness, PG_KIND_UPDOWN, &PG_AdjustRowHandler, &kClrUnscaled),
    PG_TableItem(1097, kClrBrightness, PG_KIND_TRACKBAR, &PG_AdjustRowHandler, &kClrAdjustTrackbar),
    PG_TableItem(1099, kClrSaturation, PG_KIND_EDIT, &PG_AdjustRowHandler, &kClrAdjustEdit, 1106,
                 IDS_KEY_SATURATION),
    PG_TableItem(3533, kClrSaturation, PG_KIND_UPDOWN, &PG_AdjustRowHandler, &kClrUnscaled),
    PG_TableItem(1101, kClrSaturation, PG_KIND_TRACKBAR, &PG_AdjustRowHandler, &kClrAdjustTrackbar),
    PG_TableItem(1103, kClrContrast, PG_KIND_EDIT, &PG_AdjustRowHandler, &kClrAdjustEdit, 1107,
                 IDS_KEY_CONTRAST),
    PG_TableItem(3532, kClrContrast, PG_KIND_UPDOWN, &PG_AdjustRowHandler, &kClrUnscaled),
    PG_TableItem(1104, kClrContrast, PG_KIND_TRACKBAR, &PG_AdjustRowHandler, &kClrAdjustTrackbar),
    PG_UnboundItem(CLRP_BRIGHTNESS_SAMPLE, PG_KIND_PICTURE, nullptr, &kClrBrightnessSample),
    PG_UnboundItem(CLRP_SATURATION_SAMPLE, PG_KIND_PICTURE, nullptr, &kClrSaturationSample),
    PG_UnboundItem(CLRP_CONTRAST_SAMPLE, PG_KIND_PICTURE, nullptr, &kClrContrastSample),
    PG_UnboundItem(ILL_COLOUR_BALANCE_CONTROL, PG_KIND_NONE, &PG_ColourBalanceSampleHandler, nullptr),
};

// ---- window 26 --------------------------------------------------------------------

constexpr CtrlInfo kClrLevelItems[] = {
    PG_TableItem(CLRP_LEVELS_CHECK, kClrLevelsOn, PG_KIND_CHECK, nullptr, nullptr, CLRP_LEVELS_CHECK,
                 IDS_KEY_LEVELS),
    PG_TableItem(1228, kClrChannel, PG_KIND_LIST, nullptr, nullptr, 2606, IDS_KEY_LEVEL_COLOUR),
    PG_TableItem(2600, kClrLevelRow0, PG_KIND_EDIT, &PG_ChannelRowHandler, &kClrLevelEdit),
    PG_TableItem(2603, kClrLevelRow0, PG_KIND_UPDOWN, &PG_ChannelRowHandler, &kClrScaled),
    PG_TableItem(2601, kClrLevelRow1, PG_KIND_EDIT, &PG_ChannelRowHandler, &kClrLevelEdit),
    PG_TableItem(2604, kClrLevelRow1, PG_KIND_UPDOWN, &PG_ChannelRowHandler, &kClrScaled),
    PG_TableItem(2602, kClrLevelRow2, PG_KIND_EDIT, &PG_ChannelRowHandler, &kClrLevelEdit),
    PG_TableItem(2605, kClrLevelRow2, PG_KIND_UPDOWN, &PG_ChannelRowHandler, &kClrScaled),
    PG_UnboundItem(CLRP_LEVEL_AREA, PG_KIND_NONE, &PG_ChannelSwatchPaint, nullptr),
    PG_TableItem(1260, kClrChannelLabel, PG_KIND_STATIC, nullptr, &kClrStateOnly),
    PG_TableItem(1261, kClrChannelLabel, PG_KIND_STATIC, nullptr, &kClrStateOnly),
    PG_TableItem(1262, kClrChannelLabel, PG_KIND_STATIC, nullptr, &kClrStateOnly),
};

// The item count is deduced from the array, so adding an item to a table needs no second change.
// It has to fit in a WORD.
template <size_t N>
constexpr WndInfo ColourInfo(const CtrlInfo (&items)[N], DWORD dwHelpTopic) {
  return WndInfo{items, static_cast<WORD>(N), dwHelpTopic, nullptr, nullptr, 0};
}

// ---- helpers ------------------------------------------------------------------------

// A number of the context's current settings; FALSE when it cannot be read.
BOOL ReadColourNumber(const ControlContext* pContext, WORD wSettingId, DWORD* pdwValue) {
  // On failure the caller's variable is not written, so it keeps its starting value. On success
  // only the low 32 bits are passed on, and callers mask further where they need just a byte or a
  // word.
  ULONG_PTR value = 0;
  if (!PG_GetContextSettingValue(pContext, wSettingId, &value)) return FALSE;
  *pdwValue = static_cast<DWORD>(value);
  return TRUE;
}

// Binds the item of the context's window to setting wSettingId of its list.
void BindColourItem(const ControlContext* pContext, const CtrlInfo* pItem, WORD wSettingId) {
  // The index is looked up by setting id, so the order of the intent lists does not matter. An
  // item without that setting keeps its present binding.
  INT index = 0;
  if (PG_FindItemSettingIndex(pItem, wSettingId, &index))
    PG_SetItemBindingIndex(PG_GetContextWindow(pContext), pItem, index);
}

// The intent binding of setting 293's value: the combo (fCombo) also shows
// setting 23 under system matching.
WORD IntentSettingOf(DWORD dwMatching, BOOL fCombo) {
  // Printer matching gives the render intent to combo and picture alike. System matching gives the
  // combo CLRP_SET_ICM_INTENT but the picture the placeholder, and other values give both the
  // placeholder.
  if (dwMatching == CLRP_MATCHING_PRINTER) return CLRP_SET_RENDER_INTENT;
  if (fCombo && dwMatching == CLRP_MATCHING_SYSTEM) return CLRP_SET_ICM_INTENT;
  return CLRP_SET_PLACEHOLDER;
}

// Resets one setting of the context's current settings to its default.
BOOL ResetColourDefault(const ControlContext* pContext, WORD wSettingId) {
  // TRUE only when DEVM_ResetItem answers 1. Callers rely on this: the quality warning is shown,
  // and the balance step counts as done, only after a real reset.
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer) || settings == nullptr) return FALSE;
  return DEVM_ResetItem(PG_GetContextModel(pContext), settings, wSettingId, printer) == 1;
}

// The warning that the print quality was put back, with its name and value.
void WarnQualityReset(const ControlContext* pContext) {
  // Has to run after the reset, since the text is formatted from the current settings and is meant
  // to name the value now in force. If the settings cannot be fetched or the text cannot be
  // formatted, no warning appears.
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetContextSettings(pContext, &settings, &printer)) return;
  HWND window = PG_GetContextWindow(pContext);
  ChoiceUnitMode units{};
  PG_GetUnitMode(PG_GetSheetState(window), &units);
  const ConflictContext conflict{PG_GetContextModel(pContext), settings, printer};
  LPWSTR text = nullptr;
  if (!CNF_FormatItemSetting(&text, UTIL_ResourceModule(), &conflict, CLRP_SET_PRINT_QUALITY, &units)) return;
  PG_ShowResourceMessage(window, kClrCaptionId, nullptr, MB_OK | MB_ICONWARNING, PG_NONE, text);
  // The formatted text belongs to this function once CNF_FormatItemSetting succeeds, so it is
  // released after the message call has used it.
  GlobalFree(text);
}

// Each adjustment's sample bar and the slider of its row.
struct SampleRow {
  INT nSample;
  INT nSlider;
};
// A new sample bar needs an entry here, or SampleRowLive will treat it as live whatever its row's
// state.
constexpr SampleRow kSampleRows[] = {
    {CLRP_BRIGHTNESS_SAMPLE, 1097}, {CLRP_SATURATION_SAMPLE, 1101}, {CLRP_CONTRAST_SAMPLE, 1104}};

// FALSE when the sample's row is greyed: its slider is there and disabled.
BOOL SampleRowLive(HWND hSample) {
  // The slider stands for the whole row: if 1104 is disabled, the contrast sample counts as
  // greyed. A control outside the table, or a sample whose slider is not on the page, counts as
  // live.
  const INT id = GetDlgCtrlID(hSample);
  for (const SampleRow& row : kSampleRows) {
    if (row.nSample != id) continue;
    HWND slider = GetDlgItem(GetParent(hSample), row.nSlider);
    return slider == nullptr || IsWindowEnabled(slider);
  }
  return TRUE;
}

// Greys what hdc shows over the control's client area, as a greyed row
// reads: each pixel its grey, halfway to the dialog's face.
void GreySample(HWND hControl, HDC hdc) {
  // Works on the pixels already in hdc, so the picture must have been drawn before. The cost grows
  // with the control's area, as each pixel is read and written on its own.
  RECT client{};
  GetClientRect(hControl, &client);
  const COLORREF face = GetSysColor(COLOR_3DFACE);
  // The weights 30, 59 and 11 add up to 100, so the result stays within 0 to 255. The face is the
  // same for the whole control and is worked out once, before the loops.
  const INT faceGrey = (GetRValue(face) * 30 + GetGValue(face) * 59 + GetBValue(face) * 11) / 100;
  for (INT y = 0; y < client.bottom; ++y) {
    for (INT x = 0; x < client.right; ++x) {
      const COLORREF c = GetPixel(hdc, x, y);
      // GetPixel gives CLR_INVALID for a point outside the clipping region, for example one
      // covered by another window; there is nothing to grey there.
      if (c == CLR_INVALID) continue;
      const INT grey = (GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11) / 100;
      // Pure red has grey 255 * 30 / 100 = 76; with a face grey of 240 it is shown as (76 + 240) /
      // 2 = 158. The mean of two values up to 255 fits in a BYTE.
      const BYTE shown = static_cast<BYTE>((grey + faceGrey) / 2);
      SetPixel(hdc, x, y, RGB(shown, shown, shown));
    }
  }
}

// The stretched bitmap over the control's client area in hdc.
void StretchSample(HWND hControl, HDC hdc, DWORD dwBitmapId) {
  // When the bitmap cannot be loaded the function returns without drawing, and what the control
  // painted before stays visible.
  HMODULE module = UTIL_ResourceModule();
  HWND page = GetParent(hControl);
  PictureLayer* layers = nullptr;
  HPALETTE palette = nullptr;
  if (module == nullptr ||
      ILL_LoadSingleLayer(module, page, GetDlgCtrlID(hControl), dwBitmapId, &layers, &palette) != ILL_STATUS_OK ||
      layers == nullptr) {
    // A palette may have been handed out even though no layer came back, so it is released on this
    // path as well.
    if (palette != nullptr) DeleteObject(palette);
    return;
  }
  BITMAP bitmap{};
  RECT client{};
  GetClientRect(hControl, &client);
  HDC memory = CreateCompatibleDC(hdc);
  // The bitmap's own size is needed as the source rectangle; without it, or without a memory DC,
  // the drawing is skipped but the cleanup below still runs.
  if (memory != nullptr && GetObjectW(layers[0].bitmap, sizeof(bitmap), &bitmap) != 0) {
    HGDIOBJ oldBitmap = SelectObject(memory, layers[0].bitmap);
    HPALETTE oldPalette = nullptr;
    if (palette != nullptr) {
      // The palette has to be selected and realized before the copy, or on a palette display the
      // colours would be matched against the wrong entries.
      oldPalette = SelectPalette(hdc, palette, FALSE);
      RealizePalette(hdc);
    }
    // The whole bitmap is fitted to the whole client area, so its proportions follow the control
    // and not the picture.
    StretchBlt(hdc, 0, 0, client.right, client.bottom, memory, 0, 0, bitmap.bmWidth, bitmap.bmHeight, SRCCOPY);
    // Palette and bitmap are taken out of their DCs before they are deleted below, because GDI
    // objects must not be deleted while selected.
    if (oldPalette != nullptr) SelectPalette(hdc, oldPalette, FALSE);
    SelectObject(memory, oldBitmap);
  }
  if (memory != nullptr) DeleteDC(memory);
  ILL_FreeGdiObjects(layers);
  if (palette != nullptr) DeleteObject(palette);
}

// If no brush can be made, the area keeps what was there before. FillRect leaves out the right and
// bottom edges, which matches how client rectangles are measured.
void FillSwatchColour(HDC hdc, const RECT& rect, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(hdc, &rect, brush);
  DeleteObject(brush);
}

// The swatch colours of the three rows, all white when fColoured is FALSE.
void PaintSwatches(HWND hPage, HWND hArea, HDC hdc, BOOL fColoured, const DWORD* pdwRows,
                   const COLORREF* pcrColours) {
  // Everything is drawn into a memory bitmap of the area's size and copied over in one go, so the
  // black and white fills beneath the swatches do not flicker on screen.
  RECT client{};
  GetClientRect(hArea, &client);
  HDC memory = CreateCompatibleDC(hdc);
  HBITMAP bitmap = memory != nullptr ? CreateCompatibleBitmap(hdc, client.right, client.bottom) : nullptr;
  // Covers both failures: without a memory DC the bitmap is null too, so only the DC may need
  // deleting.
  if (bitmap == nullptr) {
    if (memory != nullptr) DeleteDC(memory);
    return;
  }
  HGDIOBJ old = SelectObject(memory, bitmap);
  FillSwatchColour(memory, client, kClrBlack);
  RECT inside = client;
  // Black first, then white one pixel further in, leaves a frame one pixel wide. The swatches
  // below get their frames in the same way.
  InflateRect(&inside, -1, -1);
  FillSwatchColour(memory, inside, kClrWhite);
  for (INT row = 0; row < CLRP_LEVEL_ROWS; ++row) {
    // The row values are looked at only when fColoured is set; otherwise level 0 leaves the row's
    // swatches white.
    const INT level = fColoured ? CLRP_RowLevel(pdwRows[row], row) : 0;
    for (INT j = 0; j < CLRP_LEVEL_SWATCHES; ++j) {
      // The swatch controls serve only as placeholders for position and size. One that is missing
      // is left out without moving the others.
      HWND swatch = GetDlgItem(hPage, CLRP_SwatchControls[row][j]);
      if (swatch == nullptr) continue;
      RECT rect{};
      GetWindowRect(swatch, &rect);
      // The rectangle is in screen coordinates, while the memory bitmap starts at the area's
      // client origin. The count 2 makes the call convert both corners of the RECT, taken as two
      // points.
      MapWindowPoints(nullptr, hArea, reinterpret_cast<POINT*>(&rect), 2);
      FillSwatchColour(memory, rect, kClrBlack);
      InflateRect(&rect, -1, -1);
      // Swatches below the level are filled: level 3 colours indexes 0, 1 and 2 and leaves 3 to 6
      // white.
      FillSwatchColour(memory, rect, j < level ? pcrColours[row] : kClrWhite);
    }
  }
  BitBlt(hdc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
  // The bitmap has to leave the DC before it can be deleted.
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
}

}  // namespace

const WndInfo CLRP_PageInfo = ColourInfo(kClrColourItems, kClrPageHelpTopic);
const WndInfo CLRP_PageInfoMono = ColourInfo(kClrMonoItems, kClrPageHelpTopic);
const WndInfo CLRP_AdjustmentsInfo = ColourInfo(kClrAdjustmentItems, kClrNestedHelpTopic);
const WndInfo CLRP_LevelsInfo = ColourInfo(kClrLevelItems, kClrNestedHelpTopic);

// The sheet records below refer to their opening page by the first number of a record here, so the
// two have to be changed together.
const WindowRecord CLRP_NestedPages[CLRP_NESTED_PAGE_COUNT] = {
    {506, &PG_Window11Proc, kClrWindowAdjustments, PG_NONE, 0, nullptr, 0},
    {512, &PG_Window26Proc, PG_RECORD_NUMBER_UNSET, PG_NONE, 0, nullptr, 0},
    {507, &PG_Window27Proc, PG_RECORD_NUMBER_UNSET, PG_NONE, 0, nullptr, 0},
};
// One sheet of the three pages under the settings caption, opened on the
// button's own page.
const SubDialogSpec CLRP_AdjustmentsSheet = {CLRP_NestedPages, CLRP_NESTED_PAGE_COUNT, 506, kClrCaptionId, 0};
const SubDialogSpec CLRP_LevelsSheet = {CLRP_NestedPages, CLRP_NESTED_PAGE_COUNT, 512, kClrCaptionId, 0};
const SubDialogSpec CLRP_ProfilesSheet = {CLRP_NestedPages, CLRP_NESTED_PAGE_COUNT, 507, kClrCaptionId, 0};

INT_PTR CALLBACK PG_Window11Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kClrWindowAdjustments, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

INT_PTR CALLBACK PG_Window26Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam) {
  // This page's record carries no window number, so the dispatcher learns it from this call.
  return PG_RunDispatchStub(hWindow, uMessage, wParam, lParam, kClrWindowLevels, PG_TYPE_NESTED_PAGE, nullptr, 0);
}

// Each row has its own byte in the value, and the lowest set bit among that byte's low seven gives
// the level. For row 1 and value 0x0400 the byte is 0x04, bit 2 is set and the level is 3. Higher
// set bits and the byte's top bit are ignored; no set bit gives 0. A row outside the table also
// gives 0, before it could be used in the shift.
INT CLRP_RowLevel(DWORD dwValue, INT nRow) {
  if (nRow < 0 || nRow >= CLRP_LEVEL_ROWS) return 0;
  const DWORD bits = (dwValue >> (8 * nRow)) & 0x7F;
  for (INT j = 0; j < CLRP_LEVEL_SWATCHES; ++j)
    if ((bits & (1u << j)) != 0) return j + 1;
  return 0;
}

// The binding is chosen before the message goes on, so the next handler fills the combo from the
// right setting. If the matching cannot be read, the old binding stays and the message is still
// passed on.
INT_PTR PG_IntentComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData) {
  DWORD matching = 0;
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam) &&
      ReadColourNumber(pContext, CLRP_SET_MATCHING, &matching)) {
    const WORD setting = IntentSettingOf(matching & 0xFF, TRUE);
    // With the placeholder there is no intent to choose, so the combo is hidden as well as bound
    // to it.
    if (setting == CLRP_SET_PLACEHOLDER)
      CTL_ApplyVisibility(GetDlgItem(PG_GetContextWindow(pContext), pItem->nControlId), PG_STATE_HIDDEN);
    BindColourItem(pContext, pItem, setting);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// Unlike the combo, the picture does not hide itself here; it is only bound to the placeholder
// when the matching is not the printer's.
INT_PTR PG_IntentPictureHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  DWORD matching = 0;
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam) &&
      ReadColourNumber(pContext, CLRP_SET_MATCHING, &matching))
    BindColourItem(pContext, pItem, IntentSettingOf(matching & 0xFF, FALSE));
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// A click goes to the follow-up. Activation is dealt with completely here and does not reach the
// next handler, which could otherwise set the button's state again. Other messages are passed on.
INT_PTR PG_ColourDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext == nullptr) return 0;
  if (uMessage == WM_COMMAND) return PG_ColourDefaultsFollowUp(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (PG_NotifyCodeOf(uMessage, lParam) == static_cast<UINT>(PSN_SETACTIVE)) {
    DWORD jobType = 0;
    // A job type that cannot be read counts as not being a fax, so the button stays enabled.
    const BOOL fax = ReadColourNumber(pContext, CLRP_SET_JOB_TYPE, &jobType) && (jobType & 0xFF) == CLRP_JOB_TYPE_FAX;
    HWND button = GetDlgItem(PG_GetContextWindow(pContext), CLRP_DEFAULTS_BUTTON);
    if (button != nullptr) {
      EnableWindow(button, !fax);
      // The button is shown even when disabled, so for a fax job it appears greyed and does not
      // vanish.
      ShowWindow(button, SW_SHOW);
    }
    return 0;
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// Differs from PG_ColourDefaultsButton in having no fax rule: activation goes to the next handler
// like other messages. A null context is refused by the follow-up for clicks.
INT_PTR PG_ColourDefaultsButtonPlain(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                     const CtrlInfo* pItem, LPCVOID pKindData) {
  if (uMessage == WM_COMMAND) return PG_ColourDefaultsFollowUp(pContext, uMessage, wParam, lParam, pItem, pKindData);
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// Answers 1 when the processing cannot be read at the start or the balance reset fails at the end,
// and otherwise 0, also when the restore was not carried out.
INT_PTR PG_ColourDefaultsFollowUp(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData) {
  DWORD before = 0;
  // The old processing has to be read before the restore overwrites it, since the quality reset
  // below depends on it.
  if (pContext == nullptr || !ReadColourNumber(pContext, CLRP_SET_PROCESSING, &before)) return 1;
  // The next handler does the restore itself. Its return value is not used; the dialog result
  // decides whether the follow-up goes on, and a result other than 1 ends it.
  PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
  INT done = 0;
  if (!PG_GetContextDialogResult(pContext, &done) || done != 1) return 0;
  PG_SyncResolution(pContext, CLRP_SET_PROCESSING);
  // Only a job that had photo processing before the restore gets its print quality reset, and the
  // user is warned only if that reset succeeded.
  if ((before & 0xFFFF) == CLRP_PROCESSING_PHOTO && ResetColourDefault(pContext, CLRP_SET_PRINT_QUALITY))
    WarnQualityReset(pContext);
  DWORD now = 0;
  WORD type = 0;
  INT size = 0;
  ULONG_PTR fallback = 0;
  if (!ReadColourNumber(pContext, CLRP_SET_PROCESSING, &now) ||
      ITEM_GetDefault(PG_GetContextModel(pContext), CLRP_SET_PROCESSING, &type, &size, &fallback) != 1)
    return 0;
  // The default is released before it is compared. That works because the comparison uses only the
  // number held in fallback and does not follow it as a pointer.
  ITEM_FreeDefault(CLRP_SET_PROCESSING, fallback, type);
  // The balance is reset only if the processing now equals its default in the low word. If another
  // value is in force after the restore, the balance is left alone.
  if ((static_cast<DWORD>(fallback) & 0xFFFF) != (now & 0xFFFF)) return 0;
  return ResetColourDefault(pContext, CLRP_SET_BALANCE) ? 0 : 1;
}

// With four settings in a row, target 1 binds the brightness row to 276 when the adjustments are
// per object, and to the last entry, 274, when they are not. If either deciding setting cannot be
// read, the answer is 1 and the message goes no further.
INT_PTR PG_AdjustRowHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam)) {
    DWORD perObject = 0;
    DWORD target = 0;
    if (!ReadColourNumber(pContext, CLRP_SET_PER_OBJECT, &perObject) ||
        !ReadColourNumber(pContext, CLRP_SET_ADJUST_TARGET, &target))
      return 1;
    target &= 0xFF;
    // The target is checked against the list even when the last entry will be used, so a target of
    // 4 or more leaves the binding as it was.
    if (static_cast<INT>(target) < pItem->cSettings)
      PG_SetItemBindingIndex(PG_GetContextWindow(pContext), pItem,
                             perObject != 0 ? static_cast<INT>(target) : pItem->cSettings - 1);
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// For channel 2, row 0 is bound to setting 395. The binding and the state are both set before the
// message goes on, so the next handler shows the new channel's value in the right state.
INT_PTR PG_ChannelRowHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData) {
  if (pContext != nullptr && pItem != nullptr && PG_IsShowMessage(uMessage, lParam)) {
    DWORD levelsOn = 0;
    DWORD channel = 0;
    if (!ReadColourNumber(pContext, CLRP_SET_LEVELS_ON, &levelsOn) || !ReadColourNumber(pContext, CLRP_SET_CHANNEL, &channel))
      return 1;
    channel &= 0xFF;
    if (static_cast<INT>(channel) < pItem->cSettings) {
      HWND window = PG_GetContextWindow(pContext);
      PG_SetItemBindingIndex(window, pItem, static_cast<INT>(channel));
      WORD state = PG_STATE_NORMAL;
      DWORD stateValue = 0;
      // The row's setting takes over the state of the channel choice, so the level rows are greyed
      // together with the list that selects them.
      if (PG_GetSettingState(window, CLRP_SET_CHANNEL, &state, &stateValue))
        PG_SetSettingState(window, pItem->pSettings[channel].wSettingId, state);
    }
  }
  return PG_RunNextHandler(pContext, uMessage, wParam, lParam, pItem, pKindData);
}

// Draws on three occasions: the page's WM_PAINT, the area's own WM_DRAWITEM and a show message.
// The swatches are coloured only if the check box is enabled, the levels are on, the user has
// permission and the channel is known; failing one of these, they are drawn white.
INT_PTR PG_ChannelSwatchPaint(ControlContext* pContext, UINT uMessage, WPARAM, LPARAM lParam, const CtrlInfo*,
                              LPCVOID) {
  const BOOL paint = uMessage == WM_PAINT;
  // The page receives WM_DRAWITEM for its other owner-drawn controls too, so the control id is
  // compared before the message is taken.
  const BOOL drawItem =
      uMessage == WM_DRAWITEM && lParam != 0 &&
      static_cast<INT>(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->CtlID) == CLRP_LEVEL_AREA;
  if (pContext == nullptr || (!paint && !drawItem && !PG_IsShowMessage(uMessage, lParam))) return 0;
  HWND page = PG_GetContextWindow(pContext);
  HWND area = GetDlgItem(page, CLRP_LEVEL_AREA);
  if (area == nullptr) return 0;
  BOOL coloured = FALSE;
  DWORD rows[CLRP_LEVEL_ROWS] = {};
  // Gives the pointer a valid target even when no channel is looked up; with coloured FALSE the
  // colours are not used.
  const COLORREF* colours = CLRP_ChannelRowColours[0];
  HWND check = GetDlgItem(page, CLRP_LEVELS_CHECK);
  if (check != nullptr && IsWindowEnabled(check)) {
    DWORD levelsOn = 0;
    DWORD channel = 0;
    DWORD permission = 0;
    if (!ReadColourNumber(pContext, CLRP_SET_LEVELS_ON, &levelsOn) || !ReadColourNumber(pContext, CLRP_SET_CHANNEL, &channel))
      return 1;
    channel &= 0xFF;
    // Permission starts at 0, so the swatches stay white unless the context grants it.
    PG_GetContextPermission(pContext, &permission);
    // The channel is used as an index into two tables just below, so this bound has to be checked
    // first.
    if (levelsOn != 0 && permission != 0 && channel < CLRP_CHANNELS) {
      colours = CLRP_ChannelRowColours[channel];
      for (INT row = 0; row < CLRP_LEVEL_ROWS; ++row)
        if (!ReadColourNumber(pContext, CLRP_ChannelRowSettings[channel][row], &rows[row])) return 1;
      coloured = TRUE;
    }
  }
  // The area paints itself through WM_DRAWITEM into the DC it hands over;
  // on the page's WM_PAINT the page's own painting comes first, so that its
  // background never covers the swatches.
  if (drawItem) {
    // The DC belongs to the sender of WM_DRAWITEM, so it is neither fetched nor released here, and
    // no BeginPaint is needed.
    PaintSwatches(page, area, reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hDC, coloured, rows, colours);
    return 0;
  }
  PAINTSTRUCT ps{};
  // BeginPaint validates the page's update region, without which WM_PAINT would keep coming. It
  // belongs only to WM_PAINT, so a show message skips it and draws through the area's own DC.
  if (paint) BeginPaint(page, &ps);
  HDC hdc = GetDC(area);
  if (hdc != nullptr) {
    PaintSwatches(page, area, hdc, coloured, rows, colours);
    ReleaseDC(area, hdc);
  }
  if (paint) EndPaint(page, &ps);
  return 0;
}

// Only WM_PAINT with kind data is handled here; the rest goes to ILL_PictureWndProc. The item's
// kind data must be a PictureSpec, because it is cast to one without a check.
LRESULT PG_StretchPicturePaint(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem) {
  if (uMessage != WM_PAINT || pItem == nullptr || pItem->pKindData == nullptr)
    return ILL_PictureWndProc(hWnd, uMessage, wParam, lParam, pItem);
  // The control paints first, so that what it paints never covers the
  // picture; then the picture goes over its whole client area.
  IllustrationWork work{};
  HWND page = GetParent(hWnd);
  if (page != nullptr && ILL_GetWork(PG_GetSheetState(page), &work) && work.pfnPictureClassProc != nullptr) {
    CallWindowProcW(work.pfnPictureClassProc, hWnd, uMessage, wParam, lParam);
  } else {
    // Without a class procedure to call, an empty paint cycle still has to validate the control,
    // or Windows would send WM_PAINT again and again.
    PAINTSTRUCT ps{};
    BeginPaint(hWnd, &ps);
    EndPaint(hWnd, &ps);
  }
  // The update region is already validated at this point, so the drawing uses GetDC, which covers
  // the whole client area and not just the part that was invalid.
  HDC hdc = GetDC(hWnd);
  if (hdc == nullptr) return 0;
  StretchSample(hWnd, hdc, static_cast<const PictureSpec*>(pItem->pKindData)->dwBitmapId);
  // A greyed row's bar is greyed with it, so that it does not read as live.
  if (!SampleRowLive(hWnd)) GreySample(hWnd, hdc);
  ReleaseDC(hWnd, hdc);
  return 0;
}

// The colour-balance sample shows what the adjustments do: it is greyed
// with them (the whole page's brightness, greyed under a colour matching
// that reads no adjustment), and so drawn faded, then shown again.
INT_PTR PG_ColourBalanceSampleHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                      const CtrlInfo* pItem, LPCVOID pKindData) {
  // The picture's own handling runs first for each message, and its answer is returned on every
  // path; the code below only adjusts the enabled state.
  const INT_PTR answer = ILL_HandleFixedPicture(pContext, uMessage, wParam, lParam, pItem, pKindData);
  if (pContext == nullptr || pItem == nullptr || !PG_IsShowMessage(uMessage, lParam)) return answer;
  HWND sample = GetDlgItem(pContext->hWindow, pItem->nControlId);
  WORD state = PG_STATE_NORMAL;
  // When the state cannot be read the sample stays as it is, neither greyed nor enabled.
  if (sample == nullptr || !PG_GetSettingState(pContext->hWindow, kClrPageBrightness, &state, nullptr))
    return answer;
  const BOOL live = state != PG_STATE_DISABLED && state != PG_STATE_DISABLED_SHOWN && state != PG_STATE_HIDDEN;
  // Acts only on a real change, so a refresh with the same state causes no repaint. Both sides are
  // compared with FALSE first, since a BOOL may be a nonzero value other than 1.
  if ((IsWindowEnabled(sample) != FALSE) != (live != FALSE)) {
    EnableWindow(sample, live);
    // Asks for a repaint in the new state without erasing the background first.
    InvalidateRect(sample, nullptr, FALSE);
  }
  return answer;
}
