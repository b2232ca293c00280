// The choice list of one setting built from the item table and the model
// database, with the sizes of the custom and user-defined papers in their
// captions. The page engine caches the lists and frees them with
// CTL_FreeChoiceList.
#pragma once

#include <windows.h>

#include "choice_list.h"

// A new list with its entries, or null when the setting has no list or a step
// fails (nothing partial is left). The handler context carries the names a
// page passes to the item handlers (may be null); the unit mode says how
// paper sizes are shown (null: millimetres).
ChoiceList* DEVM_BuildItemList(HANDLE hPrinter, ModelContext* pContext, WORD wId, HMODULE hResource, WORD wFlags,
                               const ChoiceListRequest* pHandlerContext, LPVOID pSettings, LPVOID pPrinterSettings,
                               const ChoiceUnitMode* pUnits);
// The list with kind, count and title but no entries, the setting's item row
// and the auxiliary record (setting 298: the stored stamp names as a sequence
// of texts, GlobalAlloc, freed by the caller; else null).
ChoiceList* DEVM_CreateItemList(HANDLE hPrinter, ModelContext* pContext, WORD wId, HMODULE hResource, WORD wFlags,
                                const ChoiceListRequest* pHandlerContext, LPVOID pSettings, LPVOID pPrinterSettings,
                                const ChoiceUnitMode* pUnits, const SettingItem** ppItem, LPWSTR* ppAuxiliary);
// Makes the entries: 1 when all were made (a failure may leave some made; the
// caller frees the list).
INT DEVM_FillItemList(ModelContext* pContext, WORD wId, ChoiceList* pList, HMODULE hResource,
                      const SettingItem* pItem, const ChoiceListRequest* pHandlerContext, LPCWSTR pszAuxiliary,
                      LPVOID pSettings, LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits);
// Entries whose value is a custom paper code (at most 20) get the caption of
// that paper's name and size. 1; 0 when a caption cannot be made.
INT DEVM_UpdateCustomCaptions(HMODULE hResource, WORD wValueType, ChoiceList* pList, LPVOID pSettings,
                              LPVOID pPrinterSettings, const ChoiceUnitMode* pUnits);
