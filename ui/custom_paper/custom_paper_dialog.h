// The custom paper dialog (window 24, template 514), opened by the device
// pages' button 1065: the printer's twenty user paper sizes, each a width
// and a length within the model's limits in millimetres or inches, typed or
// stepped, with an optional display name. OK writes the spooler forms (only
// for users who may write the machine's registry) and the printer settings.
#pragma once

#include <windows.h>

#include "custom_paper/custom_paper_entries.h"
#include "page_engine/message_dispatch.h"
#include "page_engine/window_catalogue.h"

struct SheetState;

// Controls of template 514.
enum : INT {
  CPAPER_LIST = 1286,
  CPAPER_WIDTH_EDIT = 1010,
  CPAPER_WIDTH_UPDOWN = 1029,
  CPAPER_LENGTH_EDIT = 1011,
  CPAPER_LENGTH_UPDOWN = 1030,
  CPAPER_WIDTH_RANGE = 1275,
  CPAPER_LENGTH_RANGE = 1276,
  CPAPER_WIDTH_UNIT = 1278,
  CPAPER_LENGTH_UNIT = 1279,
  CPAPER_MM_RADIO = 1565,
  CPAPER_INCH_RADIO = 1566,
  CPAPER_NAME_CHECK = 1014,
  CPAPER_NAME_LABEL = 1274,
  CPAPER_NAME_EDIT = 1204,
  CPAPER_DEFAULTS_BUTTON = 1304,
  CPAPER_OK_BUTTON = 1306,
  CPAPER_CANCEL_BUTTON = 1305,
};

constexpr INT CPAPER_TEMPLATE = 514;
// Texts of the dialog: the side names of the range message and labels, the
// paper name of the length message, the labels' names and the list's sizes.
enum : UINT {
  CPAPER_IDS_WIDTH = 372,
  CPAPER_IDS_LENGTH = 373,
  CPAPER_IDS_NAME = 374,
  CPAPER_IDS_RANGE = 700,
  CPAPER_IDS_MARGINS = 728,
  CPAPER_IDS_NAME_RULES = 425,
  CPAPER_IDS_LENGTH_LABEL = 9213,
  CPAPER_IDS_WIDTH_LABEL = 9214,
  CPAPER_IDS_SIZE_MM = 9254,
  CPAPER_IDS_SIZE_INCH = 9255,
  CPAPER_IDS_SAVE_FAILED = 4722,
};
// A slot's display name: at most 14 bytes in the ANSI code page.
constexpr INT CPAPER_NAME_BYTES = 14;

// The dialog's descriptor and the record it is created from.
extern const WndInfo CPAPER_WindowInfo;
extern const WindowRecord CPAPER_WindowRecord;

INT_PTR CALLBACK PG_Window24Proc(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam);

// WM_INITDIALOG: keeps the SheetData, builds the slots, the range texts, the
// engine's dialog initialisation, then the list with slot 0 shown. When the
// slots cannot be built the dialog ends at once as cancelled.
INT_PTR CPAPER_OnInitDialog(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                            PgCallRecord* pCall);
// WM_COMMAND: IDCANCEL frees the slots first; then the control dispatch.
INT_PTR CPAPER_OnCommand(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);
// WM_DESTROY: the slots are freed however the dialog ends.
INT_PTR CPAPER_OnDestroy(HWND hWindow, UINT uMessage, WPARAM wParam, LPARAM lParam, INT nWindow,
                         PgCallRecord* pCall);

// The slots of the sheet's open dialog; null when none is open.
CustomPaperEditEntry* CPAPER_GetEntries(const SheetState* pState);
// Frees the open dialog's slots.
void CPAPER_ReleaseEntries(SheetState* pState);

// One line per slot, "form\tsize\tname" (tab stops 70 and 120), in the
// sheet's unit mode; the top line and the selection are kept.
void CPAPER_FillList(HWND hWindow, const CustomPaperEditEntry* pFirst);

// Item handlers.
INT_PTR CPAPER_OnList(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                      LPCVOID pKindData);
// The size edits check their value when they lose the focus.
INT_PTR CPAPER_OnWidthEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                           const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnLengthEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnUpDown(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                        LPCVOID pKindData);
INT_PTR CPAPER_OnUnitButton(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnNameCheckBox(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                              const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnNameEdit(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnDefault(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                         const CtrlInfo* pItem, LPCVOID pKindData);
INT_PTR CPAPER_OnOk(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam, const CtrlInfo* pItem,
                    LPCVOID pKindData);
INT_PTR CPAPER_OnCancel(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                        const CtrlInfo* pItem, LPCVOID pKindData);
