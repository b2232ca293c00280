// The tray settings table and the resolution limit of long papers (the old
// identifier table lives with the setting definitions, in old_item_map.cpp).
#include "old_item_ids.h"

#include "dm_client.h"
#include "setting_names.h"
#include "settings_ids.h"

namespace {

// One tray: its bin code and its five settings, in the order in which ITEM_GetTrayItemIds hands
// them out.
struct TrayRow {
  WORD wBin;
  WORD awIds[ITEM_TRAY_SETTINGS];
};

// Rows follow the setting numbers, not the bin codes (272 stands before 271), so lookups scan from
// the start. Within a row the settings lie 15 apart: bin 3 has 6146, 6161, 6176, 6191 and 6206.
constexpr TrayRow kTrays[] = {
    {1, {6145, 6160, 6175, 6190, 6205}},   {3, {6146, 6161, 6176, 6191, 6206}},
    {2, {6147, 6162, 6177, 6192, 6207}},   {257, {6148, 6163, 6178, 6193, 6208}},
    {261, {6149, 6164, 6179, 6194, 6209}}, {262, {6150, 6165, 6180, 6195, 6210}},
    {11, {6151, 6166, 6181, 6196, 6211}},  {265, {6152, 6167, 6182, 6197, 6212}},
    {266, {6153, 6168, 6183, 6198, 6213}}, {267, {6154, 6169, 6184, 6199, 6214}},
    {268, {6155, 6170, 6185, 6200, 6215}}, {269, {6156, 6171, 6186, 6201, 6216}},
    {270, {6157, 6172, 6187, 6202, 6217}}, {272, {6158, 6173, 6188, 6203, 6218}},
    {271, {6159, 6174, 6189, 6204, 6219}}, {273, {6220, 6235, 6250, 6265, 6280}},
};
static_assert(sizeof(kTrays) / sizeof(kTrays[0]) == 16);

// 28,000 dots times 254 tenths of a millimetre per inch.
constexpr INT kDotTenths = 7112000;

// The device-mode fields are signed 16-bit: print qualities below 0 name
// draft and other modes, not resolutions.
BOOL ReadShort(LPVOID pSettings, WORD wId, INT* pnValue) {
  WORD type = 0;
  INT size = 0;
  ULONG_PTR value = 0;
  // On failure the caller's variable keeps its value.
  if (DMAC_GetValue(wId, pSettings, nullptr, &type, &size, &value) != DMA_OK) return FALSE;
  *pnValue = static_cast<SHORT>(value);
  return TRUE;
}

}  // namespace

// The caller provides room for ITEM_TRAY_SETTINGS words, which stay untouched when the bin is
// unknown.
BOOL ITEM_GetTrayItemIds(WORD wBin, WORD* pwIds) {
  if (pwIds == nullptr) return FALSE;
  for (const TrayRow& row : kTrays) {
    if (row.wBin != wBin) continue;
    for (int i = 0; i < ITEM_TRAY_SETTINGS; ++i) pwIds[i] = row.awIds[i];
    return TRUE;
  }
  return FALSE;
}

// First settings are unique in the table, so one identifies its tray: 6146 gives 6191 and 6206.
BOOL ITEM_GetTrayItemIdsByFirst(WORD wFirst, WORD* pwFourth, WORD* pwFifth) {
  if (pwFourth == nullptr || pwFifth == nullptr) return FALSE;
  for (const TrayRow& row : kTrays) {
    if (row.awIds[0] != wFirst) continue;
    *pwFourth = row.awIds[3];
    *pwFifth = row.awIds[4];
    return TRUE;
  }
  return FALSE;
}

BOOL DEVM_ClampResolution(LPVOID pSettings) {
  if (pSettings == nullptr) return FALSE;
  INT length = 0, width = 0, resolution = 0;
  if (!ReadShort(pSettings, SETID_PAPER_LENGTH, &length) || !ReadShort(pSettings, SETID_PAPER_WIDTH, &width) ||
      !ReadShort(pSettings, SETID_PRINT_QUALITY, &resolution) || length <= 0 || width <= 0)
    return FALSE;
  // Both sides are above 0 here, so the division is defined. A longer side of 2970 allows 2394
  // dpi, one of 12000 allows 592.
  const INT limit = kDotTenths / (length > width ? length : width);
  // Negative qualities, which name modes, are below any limit and so stay as they are.
  if (resolution <= limit) return TRUE;
  SHORT lowered = 0;
  // The comparisons are strict: a limit of 592 gives 300, and so does one of exactly 600. The
  // chosen value is below the limit, so the resolution is never raised.
  if (limit > 600) {
    lowered = 600;
  } else if (limit > 300) {
    lowered = 300;
  } else if (limit > 200) {
    lowered = 200;
  } else {
    return FALSE;
  }
  // Both axes get the same value, the second only after the first was stored.
  return DMAC_SetValue(SETID_PRINT_QUALITY, pSettings, nullptr, DMA_TYPE_SHORT, sizeof lowered, &lowered) == DMA_OK &&
         DMAC_SetValue(SETID_Y_RESOLUTION, pSettings, nullptr, DMA_TYPE_SHORT, sizeof lowered, &lowered) == DMA_OK;
}
