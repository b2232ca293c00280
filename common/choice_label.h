// What the item handlers answer a choice list with: the request record of the
// page engine's choice lists and the label loader they share. Both drivers
// link the item table, so these live in the common library.
#pragma once

#include <windows.h>

// Kinds of a choice list.
enum : WORD {
  CHOICE_KIND_NONE = 0,
  CHOICE_KIND_ON_OFF = 1,       // two entries
  CHOICE_KIND_LIST = 2,         // an enumerated list
  CHOICE_KIND_SINGLE = 3,       // one entry
  CHOICE_KIND_RANGE = 4,        // minimum, maximum, step in the list's value type
  CHOICE_KIND_RANGE_SHORT = 6,  // the same as signed 16-bit numbers
};

// The request an item handler answers in modes 4 (layout) and 8 (one entry).
struct ChoiceListRequest {
  HMODULE hResource;   // where the label strings are
  UINT uBaseStringId;  // labels are strings base + offset
  // Mode 4, written by the handler.
  WORD wKind;
  WORD wCount;
  LPCWSTR pszTitle;  // may be set by the handler; not owned by the request
  // Mode 8, read by the handler.
  WORD wIndex;               // 0-based entry index
  LPCWSTR pszNameSequence;   // the page's names as terminated texts one after another
  const LPCWSTR* ppszNames;  // or as an array of text pointers
  WORD cNames;               // how many names either form holds
  // Mode 8, written by the handler (through CTL_LoadChoiceLabel).
  LPCWSTR pszLabel;
  LPCVOID pValue;
  WORD wValueType;
};

// Answers an entry request: the value (read as a value of its type, a text by
// its address) goes into a value word shared by all calls, and the label is
// string base + uStringOffset of the request's module (at most 256 characters,
// in a buffer shared by all calls) when the offset is not 0, else pszText.
// 1, or 0 when the string cannot be loaded or the request is null. The answer
// stays valid only until the next call: callers copy what they keep.
INT CTL_LoadChoiceLabel(UINT uStringOffset, LPCWSTR pszText, LPCVOID pValue, WORD wValueType,
                        ChoiceListRequest* pRequest);

// The same with a label text copied into the shared buffer (cut to 256
// characters), for labels whose owner is freed before the caller reads them.
INT CTL_CopyChoiceLabel(LPCWSTR pszText, LPCVOID pValue, WORD wValueType, ChoiceListRequest* pRequest);
