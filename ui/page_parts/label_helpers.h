// Labels beside the numeric fields of the feature pages: the unit name, the
// range of a length or number with its keyboard mnemonic, and labels made of
// resource strings or a feature's model name.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// Characters of a composed label (the terminator included).
constexpr INT PG_LABEL_CHARS = 257;

// String 460 (nUnitFlag 0, millimetres) or 461 (inches) as the text of every
// control of the zero-terminated list. FALSE for a null list or without the
// resource file.
BOOL CTL_SetUnitLabels(HWND hWindow, INT nUnitFlag, const INT* pnControlIds);

// The range text of a setting ("min to max unit", string 730) as a new text
// (GlobalFree). The bounds are in the shown form of tenths of a millimetre;
// with nUnitFlag 1 they are shown in hundredths of an inch, and a
// custom-paper slot size is rounded to tens of them when the sheet's unit
// mode shows one decimal. FALSE, no text, on failure.
BOOL CTL_FormatItemRange(HWND hWindow, WORD wSettingId, INT nMinimum, INT nMaximum, INT nUnitFlag,
                         LPWSTR* ppszText);

// String nTextId (at most 128 characters; PG_NONE fails) composed as a label
// with the prefix's mnemonic, the extra text and the suffix
// (CTL_ComposeLabelText).
BOOL CTL_ComposeUnitText(HMODULE hResource, LPWSTR pszOut, INT cchOut, INT nTextId, INT nPrefixId,
                         INT nSuffixId, LPCWSTR pszExtra);

// The setting's name in the sheet's model database composed as a label.
// FALSE without a sheet, a model or a name.
BOOL CTL_ComposeFeatureLabel(HWND hWindow, LPWSTR pszOut, INT cchOut, WORD wSettingId, INT nPrefixId,
                             INT nSuffixId, LPCWSTR pszExtra);

// Item handlers of labels. On PSN_SETACTIVE and the refresh both set their
// label, then the chain runs.
// The range label: the feature name of the item's first setting with its
// mnemonic from the item's resource id, the range in the sheet's unit
// system, and string 466.
INT_PTR PG_RangeLabelHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                             const CtrlInfo* pItem, LPCVOID pKindData);
// The unit label: the name of the sheet's unit system.
INT_PTR PG_UnitLabelHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                            const CtrlInfo* pItem, LPCVOID pKindData);

// Runs the next handler of the chain; 0 when there is none.
INT_PTR PG_RunNextHandler(ControlContext* pContext, UINT uMessage, WPARAM wParam, LPARAM lParam,
                          const CtrlInfo* pItem, LPCVOID pKindData);
