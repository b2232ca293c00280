// The job-control command records of the model database (type 15): whether a
// record is skipped as a repeat, whether its conditions hold, and its text,
// the command followed by the value of its setting in the form it needs.
#pragma once

#include <windows.h>

#include "model_db/model_db.h"
#include "pjl/pjl_header.h"

// 1: skip the record, 0: write it. Updates the filter's remembered texts.
INT PJL_IsRecordFiltered(const ModelRecord* pRecord, const PjlHeaderContext* pJob, PjlRecordFilter* pFilter,
                         DWORD dwCapabilities);

// 1 when the record's conditions hold, 0 when they do not, or a negative code.
// The record's value-list references are resolved in place.
INT PJL_EvaluateConditions(ModelRecord* pRecord, const PjlHeaderContext* pJob);

// The record's text (the caller adds the line end): bytes written, 0 for
// nothing, or a negative code.
INT PJL_WriteCommandRecord(ModelDatabase* pMain, ModelDatabase* pCompanion, const ModelRecord* pRecord,
                           PjlHeaderContext* pJob, PjlBuildContext* pBuild, char* pOut, INT cbRoom);

// The prefix and the value of a setting in its item form (the special forms of
// the identifiers that need one, else the generic form); 0 bytes, prefix
// included, when the form writes nothing.
INT PJL_FormatItemValue(ModelDatabase* pMain, ModelDatabase* pCompanion, LPCWSTR pszPrefix, WORD wSetting,
                        PjlHeaderContext* pJob, PjlBuildContext* pBuild, char* pOut, INT cbRoom);

// The prefix and the setting's value as text: "ON"/"OFF" for a flag, decimal
// numbers, a text as it is (control characters written as blanks).
INT PJL_FormatSettingValue(LPCWSTR pszPrefix, WORD wSetting, const PjlHeaderContext* pJob, char* pOut, INT cbRoom);
