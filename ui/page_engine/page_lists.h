// The pages of a property sheet: which pages a device or document sheet has
// and which descriptor variant each uses, the page list (each page followed
// by the windows it can open) the slot table is built from, the
// PROPSHEETPAGEW records with their titles, and the driver's help file.
#pragma once

#include <windows.h>

#include <prsht.h>

#include "page_engine/sheet_state.h"
#include "page_engine/window_catalogue.h"

// Sheet types of the page tables.
enum : INT { PG_SHEET_TYPE_DEVICE = 1, PG_SHEET_TYPE_DOCUMENT = 2 };

// A sheet holds at most this many pages.
constexpr INT PG_MAX_SHEET_PAGES = 20;

// The pages of a page table in order into ppPages (PG_MAX_SHEET_PAGES
// entries); window 52 only for device kind 4. A 21st page shows the box
// "Tab's number is too large.", reports 20 and answers FALSE.
BOOL PG_CollectPageTable(const WndInfoEntry* const* ppTable, INT cTable, WORD wDeviceKind, INT* pcPages,
                         const WndInfoEntry** ppPages);
// The same over the sheet type's table; FALSE for another sheet type.
BOOL PG_CollectSheetPages(INT nSheetType, WORD wDeviceKind, BOOL fKind3Or4, INT* pcPages,
                          const WndInfoEntry** ppPages);
// The entry of the variant a page uses on this sheet.
const WndInfoEntry* PG_SelectPageVariant(BOOL fKind3Or4, LPVOID pSettings, LPVOID pPrinterSettings,
                                         const WndInfoEntry* pPage, const SheetState* pState);
// A new array: each entry followed by the entries of its sub-windows.
const WndInfoEntry** PG_ExpandPageEntries(const WndInfoEntry* const* ppEntries, INT cEntries, INT* pcOut);
// A new array of the records of the list's pages (the entries that have one).
const WindowRecord** PG_SelectPageEntries(const WndInfoEntry* const* ppList, INT cList, INT* pcOut);

// A zero-filled page list as long as the sheet's pages and their
// sub-windows, and that length; null on a missing state or no pages.
const WndInfoEntry** PG_AllocPageList(LPVOID pSettings, LPVOID pPrinterSettings, INT nSheetType,
                                      const SheetState* pState, INT* pcEntries, LPVOID pReserved, WORD wDeviceKind);
// Fills a list made by PG_AllocPageList; TRUE when it was filled.
BOOL PG_FillPageList(LPVOID pSettings, LPVOID pPrinterSettings, INT nSheetType, const SheetState* pState,
                     const WndInfoEntry** ppList, LPVOID pReserved, WORD wDeviceKind);

// New PROPSHEETPAGEW records of the list's pages in order, and the sheet's
// page-title array with the model-database names used as titles. Null on a
// missing state, a list without pages or no memory.
PROPSHEETPAGEW* PG_BuildPropSheetPages(const WndInfoEntry* const* ppList, SheetState* pState, INT cList,
                                       INT* pcPages);

// 3 with capability bit 47, else 2 when the installed finisher (setting
// 4359) is 3 or 4, else 1; 0 when fKind3Or4 is 0, an argument is missing or
// the finisher cannot be read.
INT PG_SelectMainPageLayout(BOOL fKind3Or4, LPVOID pSettings, LPVOID pPrinterSettings, const SheetState* pState);
// The layout of the main page a sheet shows for an answer of
// PG_SelectMainPageLayout: 2 and 3 have templates of their own (3856, 580);
// every other answer, 0 included, shows the first layout's template 518.
INT PG_ShownMainPageLayout(INT nLayout);
// 0 without capability 0x8000000, else 2 with capability bit 38, 1 without.
BOOL PG_SelectMainPageItemSet(const SheetState* pState, INT* pnSet);
// 1 colour model, 2 monochrome, -1 unknown.
INT PG_GetColorModelKind(ModelContext* pModel);
// For previews: 1 monochrome, 2 colour (colour models unless setting 270 is
// 1); -1 when the kind is unknown or setting 270 cannot be read.
INT PG_GetEffectiveColorMode(LPVOID pSettings, ModelContext* pModel);

// The driver's help file path as a new text; null on failure or none.
LPWSTR PG_GetDriverHelpFile(HANDLE hPrinter);
// The help id of the pair whose control is hControl; 0 when none.
INT PG_FindHelpIdOfControl(HWND hDialog, HWND hControl, const HelpPair* pPairs);
