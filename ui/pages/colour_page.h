// The colour page (window 3) in its colour and monochrome layouts and the
// adjustment and level pages of its nested sheet (windows 11 and 26): the
// rendering intent that follows the colour matching, the restore defaults
// that also puts the resolution and the print quality right, the adjustment
// rows that follow the object kind, the stretched slider samples and the
// level swatches of one colour channel.
#pragma once

#include <windows.h>

#include "page_engine/button_actions.h"
#include "page_engine/control_context.h"
#include "page_engine/window_catalogue.h"

// Controls the page's own code reads or paints.
enum : INT {
  CLRP_INTENT_COMBO = 1224,
  CLRP_INTENT_PICTURE = 2235,
  CLRP_ADJUSTMENTS_BUTTON = 1087,
  CLRP_LEVELS_BUTTON = 1091,
  CLRP_PROFILES_BUTTON = 1088,
  CLRP_DEFAULTS_BUTTON = 1090,
  CLRP_LEVELS_CHECK = 1227,
  CLRP_LEVEL_AREA = 2607,
  CLRP_BRIGHTNESS_SAMPLE = 1100,
  CLRP_SATURATION_SAMPLE = 1102,
  CLRP_CONTRAST_SAMPLE = 1110,
};

// Settings the page's own code reads or writes.
enum : WORD {
  CLRP_SET_PRINT_QUALITY = 14,
  CLRP_SET_ICM_INTENT = 23,
  CLRP_SET_PROCESSING = 271,
  CLRP_SET_ADJUST_TARGET = 272,
  CLRP_SET_MATCHING = 293,
  CLRP_SET_JOB_TYPE = 334,
  CLRP_SET_BALANCE = 350,
  CLRP_SET_RENDER_INTENT = 390,
  CLRP_SET_CHANNEL = 391,
  CLRP_SET_PER_OBJECT = 1314,
  CLRP_SET_LEVELS_ON = 1315,
  CLRP_SET_PLACEHOLDER = 36914,
};
// Colour matching values that show an intent, the processing choice after
// which the print quality is put right, and the job type without defaults.
constexpr DWORD CLRP_MATCHING_PRINTER = 2;
constexpr DWORD CLRP_MATCHING_SYSTEM = 3;
constexpr DWORD CLRP_PROCESSING_PHOTO = 1032;
constexpr DWORD CLRP_JOB_TYPE_FAX = 5;

// Levels of window 26: three rows of seven swatches.
constexpr INT CLRP_LEVEL_ROWS = 3;
constexpr INT CLRP_LEVEL_SWATCHES = 7;
constexpr INT CLRP_CHANNELS = 4;
// The swatch controls of each row in swatch order, the row settings of each
// channel and the colour of each channel's rows.
extern const INT CLRP_SwatchControls[CLRP_LEVEL_ROWS][CLRP_LEVEL_SWATCHES];
extern const WORD CLRP_ChannelRowSettings[CLRP_CHANNELS][CLRP_LEVEL_ROWS];
extern const COLORREF CLRP_ChannelRowColours[CLRP_CHANNELS][CLRP_LEVEL_ROWS];

// The descriptors of window 3 (template 2231 and the monochrome 2561) and of
// windows 11 and 26.
extern const WndInfo CLRP_PageInfo;
extern const WndInfo CLRP_PageInfoMono;
extern const WndInfo CLRP_AdjustmentsInfo;
extern const WndInfo CLRP_LevelsInfo;
// The pages of the nested sheet (windows 11, 26 and 27 in that order) and
// the record of each of the three buttons that open it on its own page.
constexpr INT CLRP_NESTED_PAGE_COUNT = 3;
extern const WindowRecord CLRP_NestedPages[CLRP_NESTED_PAGE_COUNT];
extern const SubDialogSpec CLRP_AdjustmentsSheet;
extern const SubDialogSpec CLRP_LevelsSheet;
extern const SubDialogSpec CLRP_ProfilesSheet;

// The dispatch of windows 11 and 26 (nested pages).
INT_PTR CALLBACK PG_Window11Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK PG_Window26Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// ---- item handlers -----------------------------------------------------------------
// Each runs its own work, then (unless it says otherwise) the next handler of
// the chain, whose answer it returns.

// Combo 1224 on activation and refresh: colour matching 2 shows setting 390,
// 3 setting 23; any other value hides the combo on the placeholder.
INT_PTR PG_IntentComboHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
// Picture 2235: colour matching 2 shows setting 390, anything else the
// placeholder (the picture engine hides it then).
INT_PTR PG_IntentPictureHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1090 of the colour layout: activation shows it, enabled unless the
// job is a fax job (setting 334 is 5), without passing the message on; a
// command restores the defaults with the follow-up.
INT_PTR PG_ColourDefaultsButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                const CtrlInfo* pItem, LPCVOID pKindData);
// Button 1090 of the monochrome layout: a command restores the defaults with
// the follow-up; everything else is the button's behaviour.
INT_PTR PG_ColourDefaultsButtonPlain(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                     const CtrlInfo* pItem, LPCVOID pKindData);
// The restore defaults (the chain) and what follows it when it was done: the
// resolution for setting 271, the print quality (14) reset with a warning when
// the processing was the photo choice, and setting 350 reset while 271 is at
// its default. 0; 1 when 271 cannot be read before, or 350 not reset.
INT_PTR PG_ColourDefaultsFollowUp(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const CtrlInfo* pItem, LPCVOID pKindData);
// The controls of an adjustment row on activation and refresh: bound to the
// object kind setting 272 names while 1314 is on, else to the row's last
// (whole-page) setting. 1 without passing on when 272 or 1314 cannot be read.
INT_PTR PG_AdjustRowHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
// A level row's edit and up-down on activation and refresh: bound to the
// channel's (391) setting, which takes the state of setting 391. 1 without
// passing on when 391 or 1315 cannot be read.
INT_PTR PG_ChannelRowHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// Area 2607 on WM_PAINT, activation, refresh and its own WM_DRAWITEM: the
// three rows of swatches, coloured up to each row's level in the channel's
// colours. 0 painted (or nothing to paint), 1 when the settings cannot be
// read. Not passed on.
INT_PTR PG_ChannelSwatchPaint(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);

// The colour-balance sample (1282): the fixed picture's behaviour, and on
// activation and refresh greyed exactly while the adjustments are (the state
// of setting 274, the whole page's brightness), so that the engine draws it
// faded. Answers what the fixed
// picture's handler answers.
INT_PTR PG_ColourBalanceSampleHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                      const CtrlInfo* pItem, LPCVOID pKindData);

// The procedure of pictures 1100, 1102 and 1110: WM_PAINT lets the control
// paint, then stretches the picture's bitmap over its whole client area;
// every other message is the picture engine's.
LRESULT PG_StretchPicturePaint(HWND hWnd, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem);

// The level of a row: the place of the lowest of the row's seven bits set
// in dwValue, plus one; 0 when none is.
INT CLRP_RowLevel(DWORD dwValue, INT nRow);
