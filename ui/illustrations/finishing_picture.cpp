// The finishing picture: the settings read, the indices into the layer
// tables, the tables (F1, F3 and F4 made by one rule each at compile time)
// and the chooser that loads every selected layer.
#include "illustrations/finishing_picture.h"

#include "dm_client.h"
#include "item_values.h"
#include "page_engine/sheet_state.h"
#include "resource_ids.h"
#include "utilities.h"

namespace {

constexpr BYTE kOwnModule = 3;
constexpr BYTE kNoModule = 0;
constexpr INT kNone = -1;

constexpr FinishingLayerRow Row(DWORD dwBitmapId, BYTE x, BYTE y) {
  return FinishingLayerRow{dwBitmapId, x, y, kOwnModule};
}
constexpr FinishingLayerRow kEmptyRow = {0, 0, 0, kNoModule};

// The bits of F1, F3 and F4's key k = row / 4 (row % 4 is the binding edge):
// o3, o2, the paper group, two bits of the paper class, then the 1329 flag.
constexpr INT KeyO3(INT k) {
  return k & 1;
}
constexpr INT KeyO2(INT k) {
  return (k >> 1) & 1;
}
constexpr INT KeyClass(INT k) {
  return (k >> 3) & 3;
}
constexpr INT KeyS(INT k) {
  return (k >> 5) & 1;
}
constexpr INT KeyLow3(INT k) {
  return k & 7;
}

// F1, the sheet as the paper class and orientation show it: nothing for
// class-3 papers; 80 bitmaps from 7603 in turn, one for edges 0 and 1 and the
// next for 2 and 3.
constexpr INT kF1First = IDB_FINISH_LAYERS_MARKS;
constexpr INT kF1Bitmaps = 80;
constexpr FinishingLayerRow F1Row(INT r) {
  const INT k = r / 4;
  if (KeyClass(k) == 3) return kEmptyRow;
  const INT shown = KeyS(k) * 24 + KeyClass(k) * 8 + KeyLow3(k);
  const INT step = 2 * shown + (r % 4 >= 2 ? 1 : 0);
  return Row(static_cast<DWORD>(kF1First + step % kF1Bitmaps), static_cast<BYTE>(80 - 24 * KeyO2(k)),
             static_cast<BYTE>(44 + 8 * KeyO3(k)));
}

// F3, the fold line: only where o2 and o3 are both 1, one of 16 bitmaps from
// 7687 by the high bits of the key.
constexpr INT kF3First = 7687;
constexpr FinishingLayerRow F3Row(INT r) {
  const INT k = r / 4;
  if (KeyO2(k) == 0 || KeyO3(k) == 0) return kEmptyRow;
  return Row(static_cast<DWORD>(kF3First + (k >> 2)), 58, 30);
}

// F4, the binding edge: every row, 114 bitmaps from 7605 starting at 7703.
constexpr INT kF4First = 7605;
constexpr INT kF4Bitmaps = 114;
constexpr INT kF4Start = 98;
constexpr FinishingLayerRow F4Row(INT r) {
  const INT k = r / 4;
  const INT step = 2 * k + (r % 4 >= 2 ? 1 : 0);
  return Row(static_cast<DWORD>(kF4First + (kF4Start + step) % kF4Bitmaps),
             static_cast<BYTE>(35 + 4 * KeyO2(k)), static_cast<BYTE>(53 - 4 * KeyO3(k)));
}

struct LargeTable {
  FinishingLayerRow rows[ILL_F1_ROWS];
};
constexpr LargeTable MakeTable(FinishingLayerRow (*pfnRow)(INT)) {
  LargeTable table{};
  for (INT r = 0; r < ILL_F1_ROWS; ++r) table.rows[r] = pfnRow(r);
  return table;
}
constexpr LargeTable kF1 = MakeTable(&F1Row);
constexpr LargeTable kF3 = MakeTable(&F3Row);
constexpr LargeTable kF4 = MakeTable(&F4Row);

constexpr INT NonEmptyRows(const LargeTable& table) {
  INT count = 0;
  for (const FinishingLayerRow& row : table.rows) count += row.dwBitmapId != 0 ? 1 : 0;
  return count;
}
static_assert(NonEmptyRows(kF1) == 192 && NonEmptyRows(kF3) == 64 && NonEmptyRows(kF4) == 256);
static_assert(kF1.rows[0].dwBitmapId == 7603 && kF1.rows[2].dwBitmapId == 7604 && kF1.rows[3].x == 80 &&
              kF1.rows[3].y == 44);
static_assert(kF4.rows[0].dwBitmapId == 7703 && kF4.rows[3].dwBitmapId == 7704 && kF4.rows[1].x == 35 &&
              kF4.rows[1].y == 53);

// The paper class and group of setting 8's paper.
struct PaperPlace {
  WORD wPaper;
  INT nClass;
  INT nGroup;
};
constexpr PaperPlace kPaperPlaces[] = {
    {1, 2, 0},  {3, 2, 1},   {8, 0, 1},   {9, 0, 0},   {12, 1, 1},
    {13, 1, 0}, {257, 3, 1}, {282, 3, 1}, {258, 3, 0}, {283, 3, 0},
};

// A setting of the buffer as a number; FALSE when it cannot be read.
BOOL ReadNumber(LPVOID pSettings, WORD wId, DWORD* pdwValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  if (DMAC_GetValue(wId, pSettings, nullptr, &type, &size, &value) != 0) return FALSE;
  *pdwValue = static_cast<DWORD>(ITEM_ValueAsInt(&value, type));
  return TRUE;
}

constexpr FinishingLayerRow kF0[ILL_F0_ROWS] = {
    Row(7597, 32, 31), Row(7598, 40, 19), Row(7599, 32, 31), Row(7600, 40, 19),
    Row(7601, 32, 31), Row(7602, 40, 19), Row(7599, 32, 31), Row(7600, 40, 19),
};
constexpr FinishingLayerRow kF2[ILL_F0_ROWS] = {
    Row(7599, 27, 26), Row(7600, 35, 14), Row(7683, 27, 26), Row(7684, 35, 14),
    Row(7599, 27, 26), Row(7600, 35, 14), Row(7685, 27, 14), Row(7686, 23, 14),
};
constexpr FinishingLayerRow kF5[] = {Row(7719, 52, 39)};
constexpr FinishingLayerRow kF6[] = {
    kEmptyRow, Row(7505, 29, 28), Row(7504, 29, 42), kEmptyRow, Row(7505, 37, 16), Row(7506, 51, 16),
    kEmptyRow, Row(7505, 30, 29), Row(7504, 32, 42), kEmptyRow, Row(7505, 38, 17), Row(7506, 51, 19),
};
constexpr FinishingLayerRow kF7[] = {
    kEmptyRow, Row(7518, 30, 53), Row(7522, 30, 36), Row(7520, 30, 36),
    kEmptyRow, Row(7523, 62, 17), Row(7527, 45, 17), Row(7525, 45, 17),
    kEmptyRow, Row(7518, 34, 53), Row(7522, 34, 36), Row(7520, 34, 36),
    kEmptyRow, Row(7523, 62, 21), Row(7527, 45, 21), Row(7525, 45, 21),
};

struct TableRef {
  const FinishingLayerRow* pRows;
  INT cRows;
};
constexpr TableRef kTables[ILL_FINISHING_LAYERS] = {
    {kF0, ILL_F0_ROWS},
    {kF1.rows, ILL_F1_ROWS},
    {kF2, ILL_F0_ROWS},
    {kF3.rows, ILL_F1_ROWS},
    {kF4.rows, ILL_F1_ROWS},
    {kF5, 1},
    {kF6, 12},
    {kF7, 16},
};

// The values' indices into the tables.
struct FinishingIndices {
  INT i0, i1, i2, i3, i4;
};

FinishingIndices IndicesOf(const FinishingValues& v) {
  INT paperClass = kNone;
  INT group = 1;
  for (const PaperPlace& place : kPaperPlaces) {
    if (place.wPaper != v.wPaper) continue;
    paperClass = place.nClass;
    group = place.nGroup;
  }
  const INT portrait = v.wOrientation == DMORIENT_PORTRAIT ? 1 : 0;
  const INT unfolded = v.wSetting328 != 1 ? 1 : 0;
  INT o1 = 0;
  INT o2 = 0;
  INT o3 = 0;
  if (group == 1) {
    o1 = portrait;
    o3 = 1 - portrait;
    o2 = unfolded;
  } else {
    o1 = o2 = 1 - portrait;
    o3 = unfolded;
  }
  const INT k437 = v.bSetting437 >= 1 && v.bSetting437 <= 3 ? v.bSetting437 : 0;
  const INT s = v.dwSetting1329 != 0 ? 1 : 0;
  const INT k342 = v.dwSetting342 == 1 || v.dwSetting342 == 2 ? static_cast<INT>(v.dwSetting342) : 0;
  INT k445 = 0;
  if (v.dwSetting343 != 0)
    k445 = v.bSetting445 == 0 ? 1 : v.bSetting445 == 2 ? 2 : v.bSetting445 == 1 ? 3 : 0;
  FinishingIndices indices{};
  indices.i0 = 4 * s + 2 * group + o1;
  indices.i1 =
      paperClass == kNone ? kNone : 4 * ((((4 * s + paperClass) * 2 + group) * 2 + o2) * 2 + o3) + k437;
  indices.i2 = s == 1 && group == 1 && o3 == 1 ? 0 : kNone;
  indices.i3 = 3 * (2 * group + o1) + k342;
  indices.i4 = 4 * (2 * group + o1) + k445;
  return indices;
}

}  // namespace

const PictureSpec g_FinishingPicture = {&ILL_ChooseFinishingPicture, 0, nullptr, 0, 1,
                                        ILL_BACKGROUND_BUTTON_FACE,  0};

const FinishingLayerRow* ILL_FinishingTable(INT nTable, INT* pcRows) {
  if (nTable < 0 || nTable >= ILL_FINISHING_LAYERS) return nullptr;
  if (pcRows != nullptr) *pcRows = kTables[nTable].cRows;
  return kTables[nTable].pRows;
}

WORD ILL_ReadFinishingValues(LPVOID pSettings, FinishingValues* pValues) {
  if (pSettings == nullptr || pValues == nullptr) return ILL_STATUS_SETTING_UNREADABLE;
  DWORD orientation = 0, fold = 0, paper = 0, s342 = 0, s343 = 0, s437 = 0, s1329 = 0, s445 = 0;
  if (!ReadNumber(pSettings, 7, &orientation) || !ReadNumber(pSettings, 328, &fold) ||
      !ReadNumber(pSettings, 8, &paper) || !ReadNumber(pSettings, 342, &s342) ||
      !ReadNumber(pSettings, 343, &s343) || !ReadNumber(pSettings, 437, &s437) ||
      !ReadNumber(pSettings, 1329, &s1329) || !ReadNumber(pSettings, 445, &s445))
    return ILL_STATUS_SETTING_UNREADABLE;
  pValues->wOrientation = static_cast<WORD>(orientation);
  pValues->wSetting328 = static_cast<WORD>(fold);
  pValues->wPaper = static_cast<WORD>(paper);
  pValues->dwSetting342 = s342;
  pValues->dwSetting343 = s343;
  pValues->bSetting437 = static_cast<BYTE>(s437);
  pValues->dwSetting1329 = s1329;
  pValues->bSetting445 = static_cast<BYTE>(s445);
  return ILL_STATUS_OK;
}

INT ILL_SelectFinishingRows(const FinishingValues* pValues,
                            const FinishingLayerRow* apRows[ILL_FINISHING_LAYERS]) {
  if (pValues == nullptr || apRows == nullptr) return 0;
  const FinishingIndices x = IndicesOf(*pValues);
  const INT order[ILL_FINISHING_LAYERS] = {x.i0, x.i1, x.i0, x.i1, x.i1, x.i2, x.i3, x.i4};
  INT count = 0;
  for (INT table = 0; table < ILL_FINISHING_LAYERS; ++table) {
    const INT index = order[table];
    if (index == kNone || index >= kTables[table].cRows) continue;
    const FinishingLayerRow& row = kTables[table].pRows[index];
    if (row.dwBitmapId != 0) apRows[count++] = &row;
  }
  return count;
}

WORD ILL_ChooseFinishingPicture(HMODULE hModule, HWND hwndPage, INT, PictureLayer** ppLayers,
                                HPALETTE* phPalette) {
  if (!ILL_ChooserArgumentsGiven(hModule, hwndPage, ppLayers, phPalette)) return ILL_STATUS_BAD_ARGUMENT;
  LPVOID settings = nullptr;
  LPVOID printer = nullptr;
  if (!PG_GetWindowSettings(hwndPage, &settings, &printer) || settings == nullptr) return ILL_STATUS_FAILED;
  FinishingValues values{};
  if (ILL_ReadFinishingValues(settings, &values) != ILL_STATUS_OK) return ILL_STATUS_SETTING_UNREADABLE;
  const FinishingLayerRow* rows[ILL_FINISHING_LAYERS] = {};
  const INT count = ILL_SelectFinishingRows(&values, rows);
  auto* layers =
      static_cast<PictureLayer*>(GlobalAlloc(GPTR, sizeof(PictureLayer) * (ILL_FINISHING_LAYERS + 1)));
  if (layers == nullptr) return ILL_STATUS_NO_MEMORY;
  WORD status = ILL_STATUS_OK;
  INT loaded = 0;
  for (INT i = 0; i < count; ++i) {
    const BYTE selector = rows[i]->bModuleSelector;
    HMODULE module = selector == 1 || selector == kOwnModule ? hModule : UTIL_ResourceModule();
    HBITMAP bitmap = nullptr;
    if (ILL_LoadResourceBitmap(module, hwndPage, rows[i]->dwBitmapId, phPalette, &bitmap) != ILL_STATUS_OK ||
        bitmap == nullptr) {
      status = ILL_STATUS_RESOURCE_MISSING;
      continue;
    }
    layers[loaded].bitmap = bitmap;
    layers[loaded].x = rows[i]->x;
    layers[loaded].y = rows[i]->y;
    ++loaded;
  }
  if (loaded == 0) {
    ILL_FreeGdiObjects(layers);
    return status == ILL_STATUS_OK ? static_cast<WORD>(ILL_STATUS_FAILED) : status;
  }
  *ppLayers = layers;
  return status;
}
