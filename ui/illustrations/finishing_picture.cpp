// The finishing picture: the settings read, the indices into the layer
// tables, the tables (F1, F3 and F4 made by one rule each at compile time)
// and the chooser that loads every selected layer. The bitmaps
// (resources/pictures/kestres.pictures) draw each layer where the sheets
// under it lie, so a staple, a hole or a fold lands on the sheet's edge.
#include "illustrations/finishing_picture.h"

#include "dm_client.h"
#include "item_values.h"
#include "page_engine/sheet_state.h"
#include "resource_ids.h"
#include "setting_names.h"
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
constexpr INT KeyGroup(INT k) {
  return (k >> 2) & 1;
}
constexpr INT KeyClass(INT k) {
  return (k >> 3) & 3;
}
constexpr INT KeyS(INT k) {
  return (k >> 5) & 1;
}

// What a key says about the drawing: the group-0 papers keep the orientation
// in o2 and the fold in o3, the group-1 papers the other way round; a group-1
// paper turned to landscape is drawn upright (its top sheet a little wider
// than the small papers' and a pixel or two further right and down), upright
// it is drawn turned.
constexpr bool DrawnUpright(INT k) {
  return KeyGroup(k) == 0 ? KeyO2(k) == 0 : KeyO3(k) == 1;
}
constexpr bool LiesFlat(INT k) {
  return (KeyGroup(k) == 0 ? KeyO3(k) : KeyO2(k)) == 1;
}

// A point beside the set: upright small papers, turned small papers, and the
// large papers' one pixel further right and down, like their top sheet.
constexpr FinishingLayerRow Beside(INT k, DWORD dwBitmapId, BYTE xUpright, BYTE yUpright, BYTE xTurned,
                                   BYTE yTurned) {
  const BYTE shift = static_cast<BYTE>(KeyGroup(k));
  return DrawnUpright(k)
             ? Row(dwBitmapId, static_cast<BYTE>(xUpright + shift), static_cast<BYTE>(yUpright + shift))
             : Row(dwBitmapId, static_cast<BYTE>(xTurned + shift), static_cast<BYTE>(yTurned + shift));
}

// F1, how the finished set opens, right of the sheets: like a book for the
// left and right binding edges (0 and 1), like a pad for the top (2, and 3
// with it). Nothing for class-3 papers. The bitmaps draw 13 pixels in from
// their left edge.
constexpr FinishingLayerRow F1Row(INT r) {
  const INT k = r / 4;
  if (KeyClass(k) == 3) return kEmptyRow;
  const DWORD bitmap = r % 4 < 2 ? IDB_FINISH_OPENS_SIDEWAYS : IDB_FINISH_OPENS_UPWARDS;
  // Right of the sheet behind: it ends at x 91 upright, 119 turned.
  return Beside(k, bitmap, 80, 44, 109, 30);
}

// F3, the top of the printed page beside a turned page that lies flat (o2
// and o3 both 1): above the finished set.
constexpr FinishingLayerRow F3Row(INT r) {
  const INT k = r / 4;
  if (KeyO2(k) == 0 || KeyO3(k) == 0) return kEmptyRow;
  return Beside(k, IDB_FINISH_PAGE_TOP, 37, 36, 43, 24);
}

// F4, the finished set, left of the sheets: folded in the middle (with the
// fold at the side for the binding edges 0 and 1, across for 2 and 3),
// saddle-stitched when 1329 is set, or flat with its binding edge.
constexpr FinishingLayerRow F4Row(INT r) {
  const INT k = r / 4;
  const INT edge = r % 4;
  INT variant = 0;
  if (KeyS(k) == 1)
    variant = 2 + (edge < 2 ? 0 : 1);
  else if (!LiesFlat(k))
    variant = edge < 2 ? 0 : 1;
  else
    variant = 4 + edge;
  const DWORD first = DrawnUpright(k) ? IDB_FINISH_RESULT_UPRIGHT : IDB_FINISH_RESULT_TURNED;
  return Beside(k, static_cast<DWORD>(first + variant), 35, 53, 40, 40);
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
static_assert(IDB_FINISH_RESULT_TURNED == IDB_FINISH_RESULT_UPRIGHT + 8,
              "eight drawings of the finished set each");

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

// F0 and F2: the sheet behind and the top sheet. The small papers show their
// own two sheets (the sheets behind a saddle-stitched set folded); the large
// ones show their top sheet over the small papers' one.
constexpr FinishingLayerRow kF0[ILL_F0_ROWS] = {
    Row(IDB_FINISH_BACK_UPRIGHT, 32, 31),         Row(IDB_FINISH_BACK_TURNED, 40, 19),
    Row(IDB_FINISH_TOP_UPRIGHT, 32, 31),          Row(IDB_FINISH_TOP_TURNED, 40, 19),
    Row(IDB_FINISH_BOOKLET_BACK_UPRIGHT, 32, 31), Row(IDB_FINISH_BOOKLET_BACK_TURNED, 40, 19),
    Row(IDB_FINISH_TOP_UPRIGHT, 32, 31),          Row(IDB_FINISH_TOP_TURNED, 40, 19),
};
constexpr FinishingLayerRow kF2[ILL_F0_ROWS] = {
    Row(IDB_FINISH_TOP_UPRIGHT, 27, 26),           Row(IDB_FINISH_TOP_TURNED, 35, 14),
    Row(IDB_FINISH_LARGE_UPRIGHT, 27, 26),         Row(IDB_FINISH_LARGE_TURNED, 35, 14),
    Row(IDB_FINISH_TOP_UPRIGHT, 27, 26),           Row(IDB_FINISH_TOP_TURNED, 35, 14),
    Row(IDB_FINISH_LARGE_BOOKLET_UPRIGHT, 27, 14), Row(IDB_FINISH_LARGE_BOOKLET_TURNED, 23, 14),
};
// F5: the saddle stitches on the large upright booklet's fold.
constexpr FinishingLayerRow kF5[] = {Row(IDB_FINISH_SADDLE_STITCH, 52, 39)};
// F6: by 342, one staple at a corner or two along the left edge; one staple
// stands at the corner the main page's staple (320) names: top left, or
// falling across the top right or the bottom left. Five rows a sheet: none,
// top left, two on the left, top right, bottom left.
constexpr INT kF6RowsPerSheet = 5;
constexpr FinishingLayerRow kF6[4 * kF6RowsPerSheet] = {
    kEmptyRow, Row(IDB_FINISH_STAPLE_CORNER, 29, 28), Row(IDB_FINISH_STAPLES_LEFT, 29, 42),
    Row(IDB_FINISH_STAPLE_FALLING, 79, 39), Row(IDB_FINISH_STAPLE_FALLING, 53, 73),
    kEmptyRow, Row(IDB_FINISH_STAPLE_CORNER, 37, 16), Row(IDB_FINISH_STAPLES_LEFT_TURNED, 51, 16),
    Row(IDB_FINISH_STAPLE_FALLING, 107, 27), Row(IDB_FINISH_STAPLE_FALLING, 61, 57),
    kEmptyRow, Row(IDB_FINISH_STAPLE_CORNER, 30, 29), Row(IDB_FINISH_STAPLES_LEFT, 32, 42),
    Row(IDB_FINISH_STAPLE_FALLING, 85, 40), Row(IDB_FINISH_STAPLE_FALLING, 54, 74),
    kEmptyRow, Row(IDB_FINISH_STAPLE_CORNER, 38, 17), Row(IDB_FINISH_STAPLES_LEFT_TURNED, 51, 19),
    Row(IDB_FINISH_STAPLE_FALLING, 108, 28), Row(IDB_FINISH_STAPLE_FALLING, 62, 58),
};
// F7: the holes along the left, right or top edge (445 = 0, 2, 1).
constexpr FinishingLayerRow kF7[] = {
    kEmptyRow,
    Row(IDB_FINISH_HOLES_LEFT, 30, 53),
    Row(IDB_FINISH_HOLES_RIGHT, 30, 36),
    Row(IDB_FINISH_HOLES_TOP, 30, 36),
    kEmptyRow,
    Row(IDB_FINISH_HOLES_LEFT_TURNED, 62, 17),
    Row(IDB_FINISH_HOLES_RIGHT_TURNED, 45, 17),
    Row(IDB_FINISH_HOLES_TOP_TURNED, 45, 17),
    kEmptyRow,
    Row(IDB_FINISH_HOLES_LEFT, 34, 53),
    Row(IDB_FINISH_HOLES_RIGHT, 34, 36),
    Row(IDB_FINISH_HOLES_TOP, 34, 36),
    kEmptyRow,
    Row(IDB_FINISH_HOLES_LEFT_TURNED, 62, 21),
    Row(IDB_FINISH_HOLES_RIGHT_TURNED, 45, 21),
    Row(IDB_FINISH_HOLES_TOP_TURNED, 45, 21),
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
    {kF6, 4 * kF6RowsPerSheet},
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
  // One staple at the top right (320 = 3) or the bottom left (5) takes the
  // rows after two staples; any other place of one staple is the top left.
  constexpr DWORD kStapleTopRight = 3, kStapleBottomLeft = 5;
  INT k342 = v.dwSetting342 == 1 || v.dwSetting342 == 2 ? static_cast<INT>(v.dwSetting342) : 0;
  if (k342 == 1 && v.wStaple == kStapleTopRight) k342 = 3;
  if (k342 == 1 && v.wStaple == kStapleBottomLeft) k342 = 4;
  INT k445 = 0;
  if (v.dwSetting343 != 0)
    k445 = v.bSetting445 == 0 ? 1 : v.bSetting445 == 2 ? 2 : v.bSetting445 == 1 ? 3 : 0;
  FinishingIndices indices{};
  indices.i0 = 4 * s + 2 * group + o1;
  indices.i1 =
      paperClass == kNone ? kNone : 4 * ((((4 * s + paperClass) * 2 + group) * 2 + o2) * 2 + o3) + k437;
  indices.i2 = s == 1 && group == 1 && o3 == 1 ? 0 : kNone;
  indices.i3 = kF6RowsPerSheet * (2 * group + o1) + k342;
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
  DWORD orientation = 0, fold = 0, paper = 0, s342 = 0, s343 = 0, s437 = 0, s1329 = 0, s445 = 0, staple = 0;
  if (!ReadNumber(pSettings, 7, &orientation) || !ReadNumber(pSettings, 328, &fold) ||
      !ReadNumber(pSettings, 8, &paper) || !ReadNumber(pSettings, 342, &s342) ||
      !ReadNumber(pSettings, 343, &s343) || !ReadNumber(pSettings, 437, &s437) ||
      !ReadNumber(pSettings, 1329, &s1329) || !ReadNumber(pSettings, 445, &s445) ||
      !ReadNumber(pSettings, SETID_STAPLE, &staple))
    return ILL_STATUS_SETTING_UNREADABLE;
  pValues->wOrientation = static_cast<WORD>(orientation);
  pValues->wSetting328 = static_cast<WORD>(fold);
  pValues->wPaper = static_cast<WORD>(paper);
  pValues->dwSetting342 = s342;
  pValues->dwSetting343 = s343;
  pValues->bSetting437 = static_cast<BYTE>(s437);
  pValues->dwSetting1329 = s1329;
  pValues->bSetting445 = static_cast<BYTE>(s445);
  pValues->wStaple = static_cast<WORD>(staple);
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
