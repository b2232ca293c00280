// The constraint engine: whether one setting, with a proposed value or the
// value it holds, conflicts with the other settings. A check runs the built-in
// rules of a few fixed settings, then the forward and reverse constraint
// records of the model database that hang off the setting's feature or option
// record, and fills a ConflictResult. Change lists of fired records are
// written only on request.
#pragma once

#include <windows.h>

#include "constraints/conflict_result.h"
#include "model_db/model_db.h"

// What every step reads: the printer's open model database, the settings
// buffer being edited and the printer settings. Owned by the caller.
struct ConflictContext {
  ModelContext* pModelContext;
  LPVOID pSettings;
  LPVOID pPrinterSettings;
};

// The setting under check. pValue points at the proposed value in the width
// of wValueType (for type 6 at the pointer to the wide string); null when no
// value is proposed and every test reads the stored value.
struct ChangedSetting {
  WORD wSettingId;
  WORD wValueType;
  LPCVOID pValue;
};

// One test of a constraint record, viewed over the reader's setting element:
// flags = the element's first u16, operator = its byte, setting = its
// identifier; type, stride, values and count are the typed value's type,
// length, data and has-value field (after DDD_ResolveValueList).
struct ConstraintCondition {
  BYTE byOperator;
  WORD wSettingId;
  WORD wValueType;
  WORD wStride;
  LPCVOID pValues;
  WORD wValueCount;
  WORD wFlags;
};

// A constraint record (type 7 or 8) as the engine reads it. The cells stay
// owned by pSource, the record the reader made.
struct ConstraintRecord {
  DddConstraintRecord* pSource;
  WORD wNumber;             // 1-based position in its section
  ConstraintCondition own;  // own.wFlags is the record's flags word
  WORD wConditionCount;
  DddCell* pConditions;
  WORD wChangeCount;
  DddCell* pChanges;
};

// ---- modes, directions, flags ----------------------------------------------
enum : WORD {
  CNF_MODE_PLAIN = 0,
  CNF_MODE_RESOLVE = 1,  // pre-check of the stored state, re-check of satisfied groups
  CNF_MODE_2 = 2,
  CNF_MODE_PAGE = 3,  // only records flagged CNF_FLAG_PAGE_ONLY
};

enum : WORD {
  CNF_DIR_REVERSE = 0,  // type-8 records
  CNF_DIR_FORWARD = 1,  // type-7 records
};

// Bits of a constraint record's flags word.
constexpr WORD CNF_FLAG_CODE_MASK = 0x00FF;
constexpr WORD CNF_FLAG_SKIP_MODE2 = 0x0100;
constexpr WORD CNF_FLAG_SKIP_MODE1 = 0x0200;
constexpr WORD CNF_FLAG_PAGE_ONLY = 0x4000;
constexpr WORD CNF_KIND_MASK = 0x3C00;

// Rule kinds (flags & CNF_KIND_MASK) that hand a fired record to a paper check.
enum : WORD {
  CNF_KIND_SOURCE = 0x0400,
  CNF_KIND_SETTING389 = 0x0800,
  CNF_KIND_RANGE2_PAPER = 0x0C00,
  CNF_KIND_CUSTOM_BOUNDS = 0x1000,
  CNF_KIND_RANGE4_410 = 0x1400,
  CNF_KIND_RANGE264_411 = 0x1800,
  CNF_KIND_RANGE2_411 = 0x1C00,
  CNF_KIND_RANGE2_410 = 0x2000,
  CNF_KIND_BANNER = 0x2400,
};

// Connector of a condition-list entry (low byte of its flags).
enum : BYTE {
  CNF_CONNECT_OR = 2,
  CNF_CONNECT_END = 3,
  CNF_CONNECT_END2 = 4,
};

// Answers of the change-list steps.
enum : WORD {
  CNF_NOTHING_CHANGED = 3,
  CNF_SOMETHING_CHANGED = 4,
};

// Conflict codes the built-in rules and the pages name.
enum : WORD {
  CNF_CODE_NONE = 0,
  CNF_CODE_STORED_CONFLICT = 1,
  CNF_CODE_ASK_REVERT = 3,
  CNF_CODE_NOT_HANDLED = 6,
  CNF_CODE_ASK_STOP = 8,
  CNF_CODE_ENFORCED = 15,
};

// Answer of the rule steps: no rule exists for the setting.
constexpr WORD CNF_NO_RULE = 6;

// Detail bits of a paper-size conflict.
enum : WORD {
  CNF_DETAIL_8 = 0x0001,
  CNF_DETAIL_262 = 0x0002,
  CNF_DETAIL_13 = 0x0004,
  CNF_DETAIL_265 = 0x0008,
  CNF_DETAIL_389 = 0x0010,
  CNF_DETAIL_266 = 0x0020,
  CNF_DETAIL_410 = 0x0040,
  CNF_DETAIL_411 = 0x0080,
  CNF_DETAIL_407 = 0x0100,
  CNF_DETAIL_408 = 0x0200,
  CNF_DETAIL_409 = 0x0400,
  CNF_DETAIL_333 = 0x0800,
};

// ---- the check ---------------------------------------------------------------

// Checks one setting (wSettingId, with the proposed value pValue of type
// wValueType, or the stored value when pValue is null) in mode wMode. Reads
// the model context, both blocks and pwFilterIds (a zero-terminated list or
// null); writes pResult (emptied first; left as it was when no rule exists)
// and, when ppwConflictIds is given, a new zero-terminated list of the
// settings taking part in the conflict ending with wSettingId (freed with
// GlobalFree), or null. wFlag 1 looks at the feature record even with a value.
// Answers 0 done, 1 bad argument or read failure, 2 out of memory, or a
// step's failure code.
WORD CNF_CheckSetting(WORD wMode, HANDLE hPrinter, ModelContext* pModelContext, LPVOID pSettings,
                      LPVOID pPrinterSettings, const WORD* pwFilterIds, WORD wSettingId, WORD wValueType,
                      LPCVOID pValue, ConflictResult* pResult, WORD** ppwConflictIds, WORD wFlag);

// The database step of a check: the constraint records of the setting's
// record. pPrevious (read) is the caller's result before the check, for the
// filter. Answers 0, CNF_NO_RULE when the database has no rule to run, 1, 2.
WORD CNF_CheckDatabaseRules(WORD wMode, HANDLE hPrinter, const ConflictContext* pContext,
                            const ChangedSetting* pChanged, const WORD* pwFilterIds,
                            const ConflictResult* pPrevious, ConflictResult* pResult, WORD** ppwOut,
                            WORD* pwOutCount, WORD wFlag);

// Walks the forward (wDirection CNF_DIR_FORWARD) or reverse references of
// pFeatureRecord (type 3, 4, 13 or 14). With fResultMode, fired records go
// into pResult (needed); without it, their change lists are applied to the
// changed list (ppwChanged and pwChangedCount needed). Answers 0 after the
// last reference, 1 when a record cannot be read, or an append's status.
WORD CNF_WalkConstraintList(WORD wMode, BOOL fResultMode, WORD wDirection, HANDLE hPrinter,
                            const ConflictContext* pContext, const ChangedSetting* pChanged,
                            ConflictResult* pResult, const ModelRecord* pFeatureRecord, WORD** ppwChanged,
                            WORD* pwChangedCount, WORD** ppwOut, WORD* pwOutCount);

// Builds the engine's view of a constraint record the reader made.
void CNF_ViewConstraintRecord(DddConstraintRecord* pSource, WORD wNumber, ConstraintRecord* pRecord);
// The view of one setting element (own condition or condition-list entry).
void CNF_ViewCondition(DddCell* pCell, ConstraintCondition* pCondition);

// Whether a record of these flags takes part in a check of this mode.
BOOL CNF_ModeAdmits(WORD wMode, WORD wFlags);

// One record with the own condition's values as pRecord gives them. pResult
// non-null is result mode (refresh identifiers are collected). Answers 3
// fired without conditions, 1 fired by its groups, 0 not fired, 2 error.
WORD CNF_EvaluateConstraint(WORD wMode, WORD wDirection, HANDLE hPrinter, const ConflictContext* pContext,
                            const ChangedSetting* pChanged, ConstraintRecord* pRecord,
                            const ModelRecord* pFeatureRecord, ConflictResult* pResult, WORD** ppwOut,
                            WORD* pwOutCount, WORD* pwDetailBits);

// The condition list in groups. Answers 1 fired, 0 not fired, 2 error; ORs
// the bits of satisfied groups into *pwDetailBits.
WORD CNF_EvaluateConditionGroups(WORD wMode, WORD wDirection, HANDLE hPrinter, const ConflictContext* pContext,
                                 const ChangedSetting* pChanged, const ModelRecord* pFeatureRecord,
                                 ConstraintRecord* pRecord, WORD** ppwOut, WORD* pwOutCount,
                                 WORD* pwDetailBits);

// One condition against the stored settings; pCell's value list is resolved
// in place. Answers 1 matched (bits in *pwBits), 0 not matched, 2 error.
WORD CNF_EvaluateCondition(const ConflictContext* pContext, const ChangedSetting* pChanged, DddCell* pCell,
                           const ModelRecord* pFeatureRecord, WORD* pwBits);

// Adds a record's settings to the result's refresh list.
WORD CNF_CollectRefreshIds(WORD wDirection, ConflictResult* pResult, const ConstraintRecord* pRecord);

// Checks each of the wCount settings in mode 0: 0 all passed (or none), 1 one
// has code 1, 2 a check failed or memory is short.
WORD CNF_RecheckGroupItems(HANDLE hPrinter, const ConflictContext* pContext, const WORD* pwIds, WORD wCount);

// ---- change lists ------------------------------------------------------------

// Writes the record's change list; ppwChanged/pwChangedCount (may be null)
// collect the written settings. Answers 3 empty list, 4 written, 1 error.
WORD CNF_ApplyChangeList(const ConflictContext* pContext, const ConstraintRecord* pRecord, WORD** ppwChanged,
                         WORD* pwChangedCount);

// Applies the change list of each record (by identifier; type 7 when
// fForward, else 8). Answers 3 nothing changed, 4 something changed, 1 error.
WORD CNF_CheckRecordList(BOOL fForward, const ConflictContext* pContext, WORD** ppwChanged,
                         WORD* pwChangedCount, WORD wRecordCount, const WORD* pwRecords);

// Writes each entry and adds its identifier to the changed list (required).
// Answers 3 no entry, 4 some, 1 error.
WORD CNF_CheckValueEntries(const ConflictContext* pContext, WORD** ppwChanged, WORD* pwChangedCount,
                           WORD wEntryCount, const ChangedSetting* pEntries);

// Writes the value with its size by type (type 9 and unknown types refused).
// Answers 0 written, 1 error.
WORD CNF_SetItemValue(const ConflictContext* pContext, const ChangedSetting* pChanged);

// Compares the stored value with the given one: 9 equal, 10 differs, 6, 7 or
// 8 as the comparison gives, 1 when the stored value cannot be read.
WORD CNF_MatchItemValue(const ConflictContext* pContext, const ChangedSetting* pChanged);

// ---- built-in rules ------------------------------------------------------------

// The fixed rules of a few settings. pScratch (read) is the previous result.
// Answers 0 a rule applied (code set), CNF_NO_RULE, 1 bad argument or read
// failure, 2 out of memory. Appended follow-ups are counted in *pwOutCount.
WORD CNF_CheckBuiltinRules(HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                           const ConflictResult* pScratch, ConflictResult* pResult, WORD** ppwOut,
                           WORD* pwOutCount);

// Adds the fixed refresh identifiers of a built-in rule's setting.
WORD CNF_AddFollowUpIds(WORD wSettingId, ConflictResult* pResult);

// ---- paper-size limits -----------------------------------------------------------

// The settings the paper checks read, proposed value first.
struct JobSummary {
  WORD wSource;
  WORD wValue266;
  WORD wValue389;
  WORD wPaper;
  DWORD dwValue1313;
  WORD wValue410;
  WORD wValue411;
  WORD wValue333;
  WORD wBanner;
};

// Fills *pSummary and sets *pwDetailBits to the bits of the settings read.
// Answers 1 filled, 0 a read failed.
WORD CNF_ReadJobSummary(const ConflictContext* pContext, const ChangedSetting* pChanged, JobSummary* pSummary,
                        WORD* pwDetailBits);

// The size of a paper code (custom slots, the user size, or a paper record),
// in tenths of a millimetre. TRUE when found.
BOOL CNF_GetPaperSize(const ConflictContext* pContext, WORD wPaperCode, WORD* pwWidth, WORD* pwLength);

// The limits of range record wId of type 5 or 6. Answers 0 found, 7 the record
// does not apply to setting 262, 1 error.
WORD CNF_GetRangeLimits(ModelContext* pModelContext, WORD wType, WORD wId, WORD* pwMinWidth, WORD* pwMinLength,
                        WORD* pwMaxWidth, WORD* pwMaxLength);

// A fired record of a paper-limit kind; *pwDetailBits (the result's detail
// bits) is cleared when the paper fits or the kind does not apply and gains
// the kind's bits when it does not fit. Answers 1 fired, 0 not, 2 error.
WORD CNF_CheckPaperLimitRule(WORD wMode, const ConflictContext* pContext, const ChangedSetting* pChanged,
                             const ConstraintRecord* pRecord, WORD* pwDetailBits);

// A fired record of kind 0x1000: the user paper against its own bounds.
// Answers 1 fired, 0 not, 2 error.
WORD CNF_CheckCustomPaperBounds(WORD wMode, const ConflictContext* pContext, const ChangedSetting* pChanged,
                                const ConstraintRecord* pRecord);

// The paper check of operators 7, 8, 10, 11 and 12 after their comparison
// held. Answers 9 holds (bits in *pwBits), 10 does not, 1 error.
WORD CNF_CheckSourcePaperRange(const ConflictContext* pContext, const ChangedSetting* pChanged,
                               const ConstraintCondition* pCondition, WORD* pwBits);

// The paper against size-bounds record wNumber (type 17). Answers 9 outside
// (bits 0x0002), 10 inside, 1 error.
WORD CNF_CheckOptionPaperBounds(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wNumber,
                                WORD* pwBits);
