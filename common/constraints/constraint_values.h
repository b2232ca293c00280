// Setting values as the constraint steps read them: the stored value through
// the data-manager client, the proposed value of the setting under check in
// the width of its type.
#pragma once

#include <windows.h>

#include "constraints/constraint_engine.h"
#include "dma_api.h"
#include "settings_ids.h"

// Bytes of a value of a setting value type; 0 for a type without a fixed
// width (6, 9 and unknown types).
WORD CnfValueWidth(WORD wType);

// A numeric value of its type's width, zero-extended; 0 for a null pointer or
// a type without a fixed width.
DWORD CnfNumberOf(WORD wType, LPCVOID pValue);

// Reads a stored setting into a zeroed value word; answers the client's status.
WORD CnfReadStored(const ConflictContext* pContext, WORD wSettingId, WORD* pwType, ULONG_PTR* pValue);

// The value of a numeric setting: the proposed one when pChanged proposes a
// value for it, else the stored one. FALSE when it cannot be read.
BOOL CnfSettingNumber(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wSettingId,
                      DWORD* pdwValue);

// Whether the changed setting proposes a value.
inline BOOL CnfIsProposed(const ChangedSetting* pChanged) {
  return pChanged != nullptr && pChanged->pValue != nullptr;
}

// A copy of a change's value (GlobalAlloc, at least four bytes; a text is the
// text itself), with the markers of a database default of types 2 and 3
// replaced by that default. Null when memory is short or the default cannot
// be read.
BYTE* CnfCopyChangeValue(const ConflictContext* pContext, const DddCell& change);
