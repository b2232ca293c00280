// The details tree of the manage dialog: every setting of one stored
// favourite under its heading, "*" in front of a value that differs from the
// model's default, only the branches that hold such a value expanded.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include "model_db/model_queries.h"
#include "page_engine/control_context.h"

// One row of the static tables that drive the tree. A heading row names a
// string; a setting row names a setting and, with a child table, is a
// sub-heading named by the model database's feature of that id (ids of 36864
// and above are features that are not settings). A table ends with a row
// whose heading is FAV_DETAIL_END.
struct FavoriteDetailNode {
  INT nHeading;
  WORD wSetting;
  const FavoriteDetailNode* pChildren;
};

constexpr INT FAV_DETAIL_END = -3;

// Controls and strings of the tree.
enum : INT {
  FAV_DETAILS_TREE = 1759,
  FAV_IDS_MAIN_SETTINGS = 5317,
  FAV_IDS_COLOUR = 5104,
  FAV_IDS_MARGINS = 5133,
  FAV_IDS_DEVICE_SETTINGS = 9400,
  FAV_IDS_NO_PROFILE = 79,
  FAV_IDS_PRINTER_PROFILE = 80,
};

// The root table and the tables chosen while the tree is filled.
extern const FavoriteDetailNode g_aFavoriteDetailRoot[];
const FavoriteDetailNode* FAV_GetMainLayoutTable(INT nLayout);
const FavoriteDetailNode* FAV_GetItemSetTable(INT nItemSet);
const FavoriteDetailNode* FAV_GetJobTypeTable(INT nJobType);
const FavoriteDetailNode* FAV_GetPageLayoutTable(INT nValue);
const FavoriteDetailNode* FAV_GetColourTable(INT nColourKind);

// What one filling of the tree reads: the sheet and its model, the
// favourite's settings (the favourites state's scratch buffer) and where its
// margins are stored, and the choices made once for the whole tree.
struct FavoriteDetailWalk {
  HWND hTree;
  SheetState* pState;
  ModelContext* pModel;
  LPVOID pSettings;
  LPVOID pPrinterSettings;
  WORD wSlot;
  INT nLayout;      // the main page's layout shown over the favourite (1 to 3)
  INT nItemSet;     // PG_SelectMainPageItemSet
  INT nColourKind;  // PG_GetColorModelKind
  WORD wDeviceKind;
  BOOL fInch;  // the sheet shows lengths in inches
};

// Reads favourite wSlot into the favourites state's scratch buffer (made
// when missing), empties the tree and fills it from the root table; the
// first root item is scrolled into view. FALSE, the tree empty, when the
// favourite cannot be read.
BOOL FAV_ShowFavoriteDetails(ControlContext* pContext, HWND hWindow, ModelContext* pModel, WORD wSlot,
                             HWND hTree);

// Adds the rows of pTable under hParent; *pfMarked is set when any row added
// is marked "*" (it is left alone otherwise).
BOOL FAV_AddDetailRows(const FavoriteDetailWalk* pWalk, const FavoriteDetailNode* pTable, HTREEITEM hParent,
                       BOOL* pfMarked);

// A feature name as a row shows it, into pszOut (cchOut characters): line
// feeds removed, or, with fFirstLine, cut at the first one. FALSE for a name
// beginning with "!", which hides the row, or a missing name.
BOOL FAV_CleanFeatureName(LPCWSTR pszName, BOOL fFirstLine, LPWSTR pszOut, INT cchOut);
