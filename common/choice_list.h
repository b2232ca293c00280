// The choice list of a setting: what a list control, combo box, radio group or
// range control shows for it (title, kind, entries with value, text, icon and
// palette). The settings core builds lists through the operations here; the
// page engine keeps and frees them.
#pragma once

#include <windows.h>

#include "choice_label.h"
#include "item_table.h"

// One entry. For a list of value type 6 (except kind 6) the value word is an
// owned wide string; the text and icon are owned; the data word holds an
// 8-bit picture's palette (owned).
struct ChoiceEntry {
  ULONG_PTR value;
  LPWSTR pszText;
  HICON hIcon;
  ULONG_PTR data;
};

// A list (zero-filled global memory, freed with CTL_FreeChoiceList).
struct ChoiceList {
  WORD wId;
  LPWSTR pszTitle;  // owned
  WORD wKind;       // CHOICE_KIND_*
  SHORT nValueType;
  INT cEntries;  // -1 none
  ChoiceEntry* pEntries;
};

// A built-in choice list of an item's fixed default. Kind 1 gives the entries
// 1 and 0; kind 2 cCount entries labelled by strings uBaseStringId +
// puTextOffsets[i] with values pnValues[i] (i when null); kinds 4 and 6 the
// range nSecond, nFirst (and the fixed default for kind 4).
struct ItemListDescriptor {
  WORD wKind;
  WORD cCount;
  UINT uBaseStringId;
  const UINT* puTextOffsets;
  const INT* pnValues;
  INT nFirst;
  INT nSecond;
};

// How sizes are shown: in inches (1/100 inch) or millimetres, and in inches
// with one decimal digit.
struct ChoiceUnitMode {
  DWORD fInch;
  DWORD fOneDigit;
};

// A paper's size in tenths of a millimetre and its name (not owned).
struct PaperSizeRecord {
  WORD wWidth;
  WORD wLength;
  LPCWSTR pszName;
};

// Strings of the resource file the captions use.
constexpr UINT CTL_IDS_CAPTION_SEPARATOR = 2009;
constexpr UINT CTL_IDS_SIZE_MM = 703;
constexpr UINT CTL_IDS_SIZE_INCH = 9247;
// Characters a paper caption may hold beyond the name, the terminator included.
constexpr int CTL_CAPTION_EXTRA_CHARS = 65;

// Sets the list's setting, kind, count and title: from the item's built-in
// list, else its handler (mode 4, with the request), else the model
// database's feature of the setting. 1, or 0 when the source fails.
INT CTL_InitChoiceList(ModelContext* pContext, WORD wId, HMODULE hResource, ChoiceList* pList,
                       const SettingItem* pItem, WORD wFlags, ChoiceListRequest* pRequest);

// Frees the title, each entry's text, icon, palette and (for string lists
// other than kind 6) value, the entries and the list. 1, 0 for null.
INT CTL_FreeChoiceList(ChoiceList* pList);

// An icon (and for an 8-bit image a palette) from a packed icon DIB: a
// BITMAPINFOHEADER or BITMAPCOREHEADER, the colour table, the colour rows and
// the 1-bit mask rows, the height counting both. cbDib bounds every read.
// 1 made; 0 refused (nothing is left allocated).
INT CTL_CreateIconFromDib(HINSTANCE hInstance, LPCVOID pDib, DWORD cbDib, HICON* phIcon, HPALETTE* phPalette);
// A palette from a packed DIB's colour table; null without one.
HPALETTE CTL_CreateDibPalette(LPCVOID pDib, DWORD cbDib);

// A new caption (GlobalAlloc): the name, string 2009 and the size in
// millimetres (string 703) or inches (9247), cut to the name + 65
// characters. Null when a string is missing or memory is short.
LPWSTR CTL_FormatPaperCaption(HMODULE hResource, LPVOID pSettings, LPVOID pPrinterSettings,
                              const PaperSizeRecord* pPaper, const ChoiceUnitMode* pUnits);
// The entry of value 256 gets the caption of the stored user size (1863 x
// 1864). 1, also without such an entry; 0 on failure.
INT CTL_UpdateUserSizeCaption(HMODULE hResource, WORD wValueType, ChoiceList* pList, LPVOID pSettings,
                              LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits);
// The first entry of value 275 gets a caption without name for the size of
// the tray setting pair of the list's setting. 1; 0 on failure.
INT CTL_UpdateStoredSizeCaption(HMODULE hResource, WORD wValueType, ChoiceList* pList, LPVOID pSettings,
                                LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits);
// DM_SCALE in dmFields follows setting 1324. 1, 0 when a read or write fails.
INT CTL_SyncScaleFieldBit(LPVOID pSettings);
