// The static tables every page and dialog of the user-interface driver is
// made from: item records (CtrlInfo), window descriptors (WndInfo), the
// records pages and dialogs are created from (WindowRecord), and the lookups
// of the fixed catalogue of windows 0-55 with one dispatch stub per window.
// The catalogue's table names every page and dialog, so it lives above them
// (catalogue/window_catalogue.cpp); the engine and the pages reach it only
// through these lookups.
#pragma once

#include <windows.h>

#include <cstddef>

struct ControlContext;

// Windows are numbered 0 .. PG_WINDOW_SLOTS - 1.
constexpr INT PG_WINDOW_SLOTS = 56;

// Window types: each selects its table of message handlers.
enum : SHORT { PG_TYPE_PAGE = 1, PG_TYPE_NESTED_PAGE = 3, PG_TYPE_DIALOG = 4 };

// Item kinds: the generic behaviour of an item.
enum : SHORT {
  PG_KIND_NONE = 0,
  PG_KIND_COMBO = 1,
  PG_KIND_LIST = 2,
  PG_KIND_EDIT = 4,
  PG_KIND_RADIO = 5,
  PG_KIND_BUTTON = 6,
  PG_KIND_CHECK = 7,
  PG_KIND_SCROLL = 8,
  PG_KIND_UPDOWN = 9,
  PG_KIND_STATIC = 10,
  PG_KIND_DESCRIPTION = 11,
  PG_KIND_TRACKBAR = 12,
  PG_KIND_ICON = 13,
  PG_KIND_PICTURE = 14,
  PG_KIND_STATE = 15,
};

// "None" in control-id, label and title fields, and the end of a read-only list.
constexpr INT PG_NONE = -3;
// The window number in the records of windows 23, 24, 26, 27 and 47.
constexpr INT PG_RECORD_NUMBER_UNSET = -4;

// Setting-list check masks.
enum : WORD { PG_CHECK_ON_ACTIVATE = 0x1, PG_CHECK_ON_REFRESH = 0x2 };
// Item flags.
enum : BYTE { PG_ITEM_NO_PERMISSION_NEEDED = 0x1, PG_ITEM_UNLISTED = 0x2, PG_ITEM_LABEL_FOLLOWS = 0x4 };

// An item's own handler or a kind's generic behaviour: the dialog
// procedure's result for the message.
typedef INT_PTR (*PG_ItemHandler)(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                                  const struct CtrlInfo* pItem, LPCVOID pKindData);

struct ItemSetting {
  WORD wSettingId;
  WORD wCheckMask;
};

// An item: one dialog control tied to a list of settings.
struct CtrlInfo {
  INT nControlId;  // PG_NONE for an item without a control
  INT cSettings;
  const ItemSetting* pSettings;
  SHORT nKind;
  PG_ItemHandler pfnHandler;  // run before the kind's generic behaviour; null for none
  LPCVOID pKindData;
  INT nLabelControlId;  // PG_NONE for none
  INT nLabelStringId;   // PG_NONE for none
  const BYTE* pbFlags;  // null for none
};

// Rows of the windows' item tables: an item bound to the settings of an
// array (its label control and label string optional), and an item bound to
// no setting.
template <INT N>
constexpr CtrlInfo PG_TableItem(INT nControlId, const ItemSetting (&settings)[N], SHORT nKind,
                                PG_ItemHandler pfnHandler, LPCVOID pKindData, INT nLabel = PG_NONE,
                                INT nLabelString = PG_NONE) {
  return CtrlInfo{nControlId, N, settings, nKind, pfnHandler, pKindData, nLabel, nLabelString, nullptr};
}
constexpr CtrlInfo PG_UnboundItem(INT nControlId, SHORT nKind, PG_ItemHandler pfnHandler, LPCVOID pKindData) {
  return CtrlInfo{nControlId, 0, nullptr, nKind, pfnHandler, pKindData, PG_NONE, PG_NONE, nullptr};
}

// A help pair; a list of them ends with control id 0.
struct HelpPair {
  INT nControlId;
  INT nHelpId;
};

// A window descriptor; each sheet keeps shallow copies with their own
// rebuild flag.
struct WndInfo {
  const CtrlInfo* pItems;
  WORD cItems;
  DWORD dwHelpTopic;
  const HelpPair* pHelpPairs;
  const INT* pReadOnlyIds;  // ended by PG_NONE; null for none
  DWORD dwRebuild;          // 0 in the static tables
};

struct WndInfoEntry;

// What a page or dialog is created from. Page records also list the
// windows the page can open.
struct WindowRecord {
  INT nTemplate;
  DLGPROC pfnDlgProc;  // the window's dispatch stub
  INT nWindow;
  INT nTitle;       // string id of the page title, PG_NONE for none
  WORD wItemId;     // feature whose model-database name is the title, 0 for none
  const WndInfoEntry* const* ppSubWindows;
  WORD cSubWindows;
};

// A window of a page table or page list; a page's entry also points to its
// record.
struct WndInfoEntry {
  DWORD dwWindow;
  const WndInfo* pInfo;
  const WindowRecord* pRecord;  // pages only
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(CtrlInfo) == 56);
static_assert(offsetof(CtrlInfo, nKind) == 16);
static_assert(offsetof(CtrlInfo, nLabelControlId) == 40);
static_assert(sizeof(WndInfo) == 40);
static_assert(offsetof(WndInfo, dwHelpTopic) == 12);
static_assert(offsetof(WndInfo, dwRebuild) == 32);
#endif

// The catalogue's description of one window.
struct CatalogueWindow {
  SHORT nType;
  DWORD dwHelpTopic;
  INT cVariants;  // variants: 1, or 2-3 for windows 1, 3 and 52 and the two page records of 6
};

// Descriptor variants of the pages that have them.
enum : INT {
  PG_VARIANT_DEFAULT = 0,
  PG_MAIN_PAGE_3856 = 1,  // window 1, second item set
  PG_MAIN_PAGE_580 = 2,   // window 1
  PG_COLOR_PAGE_MONO = 1, // window 3, template 2561
  PG_FAX_PAGE_6011 = 1,   // window 52
};

// The catalogue entry of window nWindow; FALSE for a number without a window.
BOOL PG_GetCatalogueWindow(INT nWindow, CatalogueWindow* pWindow);
// The entry (descriptor and, for pages, record) of a window's variant; null
// for a number or variant without one.
const WndInfoEntry* PG_GetWindowEntry(INT nWindow, INT nVariant);
// The record a window's variant is created from; null when none.
const WindowRecord* PG_GetWindowRecord(INT nWindow, INT nVariant);
