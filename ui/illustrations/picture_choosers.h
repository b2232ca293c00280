// The pictures chosen by one setting's value: value-to-bitmap tables looked
// up through the item a picture's control shows, the choosers built on
// them, and the icons of four static controls chosen by settings 267, 437,
// 1291 and 322.
#pragma once

#include <windows.h>

#include "illustrations/picture_engine.h"
#include "illustrations/picture_layers.h"

// One row of a value table: the setting's value and the bitmap it shows.
struct PictureIdRow {
  WORD wValue;
  INT nBitmapId;
};

// The same with a bitmap for each orientation (setting 7: 1 portrait).
struct OrientedPictureIdRow {
  WORD wValue;
  INT nPortraitBitmapId;
  INT nLandscapeBitmapId;
};

// The answer of a lookup that found no bitmap.
constexpr INT ILL_NO_PICTURE = -3;

// The bitmap of the first row whose value is the one the item of control
// nControlId of hwndPage currently shows (read as 16 bits); ILL_NO_PICTURE
// when no page answers message 2529, the item or its binding is missing or
// no row matches.
INT ILL_LookupPictureId(HWND hwndPage, const PictureIdRow* pRows, INT cRows, INT nControlId);
// The same over oriented rows: the portrait bitmap when setting 7 of the
// page's settings is 1, else the landscape one; ILL_NO_PICTURE also when
// setting 7 cannot be read.
INT ILL_LookupOrientedPictureId(HWND hwndPage, const OrientedPictureIdRow* pRows, INT cRows, INT nControlId);

// ---- the choosers -----------------------------------------------------------------
// Each follows the picture chooser contract: the one-layer list of the bitmap
// its table gives for the control's value into *ppLayers (a palette picture
// uses or fills *phPalette), answering a status. 6 when an argument is
// missing or the value has no row: the picture stays empty.

WORD ILL_ChooseJobTypePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                              HPALETTE* phPalette);
WORD ILL_ChooseDuplexPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette);
WORD ILL_ChooseStaplePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                             HPALETTE* phPalette);
WORD ILL_ChoosePunchPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                            HPALETTE* phPalette);
WORD ILL_ChooseColorModePicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                HPALETTE* phPalette);
// Setting 271 in the first layout of window 3 (template 2231) and in the
// second (template 2561).
WORD ILL_ChooseSetting271Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);
WORD ILL_ChooseSetting271AltPicture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                    HPALETTE* phPalette);
WORD ILL_ChooseSetting293Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);
// Draws only while the item's current binding is setting 390 (its other
// binding, pseudo setting 36914, keeps the picture hidden).
WORD ILL_ChooseSetting390Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);
WORD ILL_ChooseSetting291Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);
WORD ILL_ChooseSetting448Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);
// Its table depends on the sheet's model: capability mask 0x80000000 or not.
WORD ILL_ChooseSetting438Picture(HMODULE hModule, HWND hwndPage, INT nControlId, PictureLayer** ppLayers,
                                 HPALETTE* phPalette);

// ---- the pictures' kind data --------------------------------------------------------
// Each picture item of the pages names one of these: its chooser, the
// control a click steps, composed off-screen over the captured page
// background (erase flag 1); the setting-438 picture of window 40 has no
// linked control and sits on the button face.

extern const PictureSpec g_JobTypePicture;             // window 1: 3836, steps 1699
extern const PictureSpec g_DuplexPicture;              // window 1: 3838, steps 1012
extern const PictureSpec g_StaplePicture;              // windows 1 and 54: 3850, steps 1018
extern const PictureSpec g_PunchPicture;               // windows 1 and 54: 3851, steps 1019
extern const PictureSpec g_MainPageColorModePicture;   // window 1: 3849, steps 1615
extern const PictureSpec g_ColorPageColorModePicture;  // window 3: 2232, steps 1079
extern const PictureSpec g_Setting271Picture;          // window 3 (template 2231): 2233, steps 1080
extern const PictureSpec g_Setting271AltPicture;       // window 3 (template 2561): 2233, steps 1080
extern const PictureSpec g_Setting293Picture;          // window 3: 2234, steps 1093
extern const PictureSpec g_Setting390Picture;          // window 3: 2235, steps 1224
extern const PictureSpec g_Setting291Picture;          // window 3: 2236, steps 1225
extern const PictureSpec g_Setting448Picture;          // window 54: 3772, steps 1020
extern const PictureSpec g_MainPageSetting438Picture;  // window 1: 3465, steps 3462
extern const PictureSpec g_Window40Setting438Picture;  // window 40: 3465, button face

// ---- setting icons ------------------------------------------------------------------

// The icon of control 1199 or 1205 for the values of settings 437 and 267:
// nine rows by setting 267, the second column for 1199 when 437 is 2 or 3,
// for 1205 when it is 1 or 3. FALSE (nothing written) for another control, a
// value of 267 without a row or a missing output.
BOOL ILL_LookupIconId(DWORD dwSetting437, DWORD dwSetting267, INT nControlId, INT* pnIconId);

// Chooses the icon of control nControlId of hwndPage from the settings
// blocks (1199 and 1205 by settings 437 and 267, 1508 and 1531 by settings
// 1291 and 322), loads it from hModule and sets it on the static control.
// 0 done, 1 a missing argument or no row for the control or values, 3 a
// setting could not be read, 5 the icon resource is missing, 6 the control is
// missing.
WORD ILL_SetSettingIcon(HMODULE hModule, HWND hwndPage, LPVOID pSettings, LPVOID pPrinterSettings,
                        INT nControlId);
