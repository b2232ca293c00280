// The setting item table: every setting that has a default of its own, where
// that default comes from (a fixed record, a handler of the driver, or the model
// database), who judges its values, and who answers its choice list. The
// default builder, value checks and choice-list answers all read this table.
#pragma once

#include <windows.h>

struct ModelContext;
struct ItemListDescriptor;  // a built-in choice list; laid out by the choice lists

// What a handler is asked.
enum : WORD {
  ITEM_MODE_DEFAULT = 1,        // deliver the default (ItemDefaultArgs)
  ITEM_MODE_CHECK = 2,          // judge a value (ItemCheckArgs)
  ITEM_MODE_LIST_LAYOUT = 4,    // kind and entry count of the choice list (ChoiceListRequest)
  ITEM_MODE_LIST_ENTRY = 8,     // one entry of the choice list (ChoiceListRequest)
  ITEM_MODE_CHECK_OUTSIDE = 16  // judge a value that comes from an application's device mode
};

// Flags of an ItemSpec: which of the modes the item's own record answers
// rather than the model database.
enum : WORD {
  ITEM_SPEC_DEFAULT = 0x1,
  ITEM_SPEC_CHECK = 0x2,
  ITEM_SPEC_LIST_LAYOUT = 0x4,
  ITEM_SPEC_LIST_ENTRIES = 0x8,
  ITEM_SPEC_CHECK_OUTSIDE = 0x10,
  ITEM_SPEC_ALL = 0xFFFF,
};

// Flags of a fixed-default record.
enum : WORD {
  ITEM_FIXED_DEFAULT = 0x1,       // the record holds the default
  ITEM_FIXED_LIST_LAYOUT = 0x4,   // the list descriptor gives the list's layout
  ITEM_FIXED_LIST_ENTRIES = 0x8,  // the list descriptor gives the list's entries
};

// Where a group's settings go.
enum : WORD {
  ITEM_KIND_DEVMODE = 0,    // the DriverDevMode part of the settings buffer
  ITEM_KIND_EXTENSION = 1,  // the ExtensionBlock part of the settings buffer
  ITEM_KIND_PRINTER = 2,    // the PrinterSettings record
};

struct ItemFixedDefault {
  WORD wFlags;
  WORD wType;       // value type of the settings table
  INT nLength;      // -1 the width of the type; characters for a text
  ULONG_PTR value;  // the value itself, or the address of the text
  const ItemListDescriptor* pList;
};

// A handler of the driver: answers 1 for a delivered default or an accepted
// value (modes 1, 2, 16) or an answered request (modes 4, 8), else 0.
typedef INT (*ItemHandler)(ModelContext* pContext, WORD wMode, WORD wId, LPVOID pArgs);

struct ItemSpec {
  const ItemFixedDefault* pFixed;
  ItemHandler pfnHandler;
  WORD wFlags;
};

struct SettingItem {
  WORD wId;
  const ItemSpec* pSpec;  // null: the model database gives the default and judges values
};

struct ItemGroup {
  DWORD dwGroup;
  const SettingItem* pItems;
  WORD cItems;
  WORD wKind;
};

struct ItemGroupBounds {
  DWORD dwGroup;
  WORD wFirst;
  WORD wLast;
};

// Mode 1: the handler allocates texts and font records with zero-filled global
// memory and sets all three outs.
struct ItemDefaultArgs {
  LPVOID pPrinterSettings;  // may be null
  LPCWSTR pszPrinterName;   // may be null
  WORD* pwType;
  ULONG_PTR* pValue;
  INT* pnSize;
};

// Modes 2 and 16.
struct ItemCheckArgs {
  const ULONG_PTR* pValue;  // the value word as the data manager delivers it
  LPVOID pSettings;
  LPVOID pPrinterSettings;
};

constexpr DWORD ITEM_GROUP_COUNT = 12;  // group numbers 0-11; 12 ends the tables
constexpr DWORD ITEM_END_GROUP = 12;
constexpr DWORD ITEM_COUNT = 754;

extern const ItemGroup g_ItemGroups[ITEM_GROUP_COUNT + 1];
extern const ItemGroupBounds g_ItemGroupBounds[ITEM_GROUP_COUNT + 1];

// The item of a setting (the group whose bounds hold it, then its rows), or null.
const SettingItem* ITEM_FindItem(WORD wId);

// The rows, count and kind of a group number: 1, or 0 with the end row's (no
// rows, count 0, kind 0).
INT ITEM_FindGroup(DWORD dwGroup, const SettingItem** ppItems, WORD* pcItems, WORD* pwKind);

// ---- defaults -------------------------------------------------------------------

// Resolves the default of one item. Answers non-zero when a default was
// delivered; *pwStatus is 0 then, 2 when the model database has no default for
// the item, other values for other failures.
INT ITEM_ResolveDefault(ModelContext* pContext, LPVOID pPrinterSettings, LPCWSTR pszPrinterName,
                        const SettingItem* pItem, ULONG_PTR* pValue, WORD* pwType, INT* pnSize,
                        WORD* pwStatus);

// Releases what ITEM_ResolveDefault delivered. 1 on success.
INT ITEM_ReleaseDefault(const SettingItem* pItem, ULONG_PTR value, WORD wType);

// The default of one setting without printer settings or printer name: 1
// delivered, 2 the model database has none, -1 no such item or failure.
INT ITEM_GetDefault(ModelContext* pContext, WORD wId, WORD* pwType, INT* pnSize, ULONG_PTR* pValue);
INT ITEM_FreeDefault(WORD wId, ULONG_PTR value, WORD wType);

// Resolves one item's default, writes it (a text cut to its field) and
// releases it. 1 written; 0 with *pwStatus 2 when the model database has no
// default, another status for other failures.
INT ITEM_WriteDefault(ModelContext* pContext, const SettingItem* pItem, LPVOID pSettings, LPVOID pPrinterSettings,
                      LPCWSTR pszPrinterName, WORD* pwStatus);

// Fills the given blocks (either may be null) with every item's default. 1, or
// 0 when the last group processed ended on a failure.
INT ITEM_BuildDefaults(ModelContext* pContext, LPVOID pSettings, LPVOID pPrinterSettings,
                       LPCWSTR pszPrinterName);

// Writes a setting through the data manager; nSize -1 takes ITEM_ValueSize of
// the value. 1 when the write succeeded.
INT ITEM_SetValue(WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, INT nSize, WORD wType, LPCVOID pValue);

// Judges the setting's current value (0 when it cannot be read) in mode 2 or
// 16: the model database judges items without an ItemSpec, and in mode 2 items
// whose ItemSpec lacks ITEM_SPEC_CHECK; otherwise the ItemSpec's handler. 1 accepted.
INT ITEM_CheckValue(ModelContext* pContext, WORD wId, LPVOID pSettings, LPVOID pPrinterSettings, WORD wMode);

// The device-mode field mask of the running system: use 1 the fields a new
// device mode carries, use 2 the fields the driver supports. 1 or 0.
enum : WORD { ITEM_FIELDS_NEW = 1, ITEM_FIELDS_SUPPORTED = 2 };
INT ITEM_BuildFieldsMask(ModelContext* pContext, DWORD* pdwMask, WORD wUse);

// ---- identifier table walking ----------------------------------------------------

struct DmaIdRange;
INT ITEM_GetIdRangeBlock(WORD wRange, const DmaIdRange** ppBlock);
WORD ITEM_GetIdRangeEntryId(WORD wRange, WORD wEntry);
