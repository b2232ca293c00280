// Reading a ChoiceList: its kind, count, title and entries, the entry a
// text or value names, typed values as text, the watermark swatch colours,
// and the field-mask bits that follow the paper-size setting.
#pragma once

#include <windows.h>

#include "choice_list.h"

// The kind; 0 for no list. The set answers FALSE for no list.
WORD CTL_GetChoiceKind(const ChoiceList* pList);
BOOL CTL_SetChoiceKind(ChoiceList* pList, WORD wKind);
// The entry count; -1 for no list.
INT CTL_GetChoiceCount(const ChoiceList* pList);
LPCWSTR CTL_GetChoiceTitle(const ChoiceList* pList);
// Entry i; null out of range or for a list without entries.
ChoiceEntry* CTL_GetChoice(const ChoiceList* pList, INT i);
ChoiceEntry* CTL_GetChoiceEntry(const ChoiceList* pList, INT i);
LPCWSTR CTL_GetChoiceText(const ChoiceList* pList, INT i);
HICON CTL_GetChoiceIcon(const ChoiceList* pList, INT i);
ULONG_PTR CTL_GetChoiceData(const ChoiceList* pList, INT i);
// The first entry whose text begins with pszText (an empty text: the first
// entry); null when none.
ChoiceEntry* CTL_FindChoiceByText(const ChoiceList* pList, LPCWSTR pszText);
// The index of the first entry whose value equals *pValue compared as wType
// values (a text type compares text pointers); -1 when none.
INT PG_FindChoiceIndex(const ChoiceList* pList, LPCVOID pValue, WORD wType);

// A value as text into pszOut: types 1, 10, 2, 3 and 8 as whole numbers, 4
// and 5 as 32-bit numbers, 6 copied (cchOut characters with the terminator).
// Null for another type or no buffer.
LPWSTR CTL_FormatTypedValue(WORD wType, LPCVOID pValue, LPWSTR pszOut, INT cchOut);

// The colour of swatch nIndex (0-6); with index -1 the swatch of value 1-7.
// FALSE, with the colour 0, for anything else.
BOOL CTL_GetSwatchColor(DWORD dwValue, COLORREF* pColor, INT nIndex);

// DM_PAPERLENGTH and DM_PAPERWIDTH in the field mask (setting 6) set when
// setting 1331 is 1, cleared otherwise; 1 when written.
INT CTL_SyncPaperExtentBits(LPVOID pSettings);
