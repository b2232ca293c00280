// The gate every changed value passes before it is kept: a fixed table says
// how the constraint engine judges a change of a setting, the engine's rules
// run, their question or warning is shown, and the value is written with
// whatever the rules change along with it. The answer lists the settings
// the window must refresh.
#pragma once

#include <windows.h>

#include "constraints/conflict_resolution.h"

// Answers of a change (besides the engine's own codes, which pass through).
enum : WORD {
  PG_CHANGE_ERROR = 1,
  PG_CHANGE_KEPT = 3,     // the value it had, taken back, or declined
  PG_CHANGE_WRITTEN = 4,  // *ppwIds lists the settings to refresh
  PG_CHANGE_REFUSED = 10,
};

// Rule flags of the settings table this gate reads itself.
enum : WORD {
  PG_RULE_NO_VALUE_VARIANT = 0x02,  // in the with-value column: use the first column
  PG_RULE_EDIT_RANGE = 0x08,        // describe the setting's edit box to the range check
  PG_RULE_DEPENDENTS = 0x20,        // build the dependent-item message first
  PG_RULE_FINISHING = 0x80,         // recompute the finishing positions after the write
};

// How a change was made: in a control (or a button's pre-check), or by a
// reset to the default. It only decides how the edit box is found.
enum : INT {
  PG_CHANGE_FROM_CONTROL = 0,
  PG_CHANGE_FROM_DEFAULT = 1,
};

// The rule flags of a setting: the first column, or the second when a value
// is given and that column has no PG_RULE_NO_VALUE_VARIANT; 4 for a setting
// the table does not name.
WORD PG_GetSettingRuleFlags(WORD wSettingId, BOOL fWithValue);

// A change of wSettingId to the value at pValue (the width of wType; for a
// text the address of the text pointer; null: the stored value). A value
// equal to the stored one answers 3 without running the rules (except for
// settings 263 and 266). Answers 1 error, 3, 4 written (*ppwIds a new
// zero-terminated list, GlobalFree), 10 refused after a message, or the
// engine's other codes; *ppwIds is null unless 4.
WORD PG_CheckSettingChange(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                           LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue, WORD** ppwIds,
                           ConflictResult* pResult);
// PG_CheckSettingChange, then the custom paper rule over what it wrote: a
// change is kept whole or not at all, so when the rule fails after a write
// both blocks go back to what they held before the call and the answer is 1
// (no list). Other answers are PG_CheckSettingChange's own.
WORD PG_CheckChangeWithPaperRule(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                                 LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue,
                                 WORD** ppwIds, ConflictResult* pResult);
// The same without the comparison with the stored value.
WORD PG_RunSettingRules(HWND hWnd, HANDLE hPrinter, INT nMode, ModelContext* pModel, LPVOID pSettings,
                        LPVOID pPrinterSettings, WORD wSettingId, WORD wType, LPCVOID pValue, WORD** ppwIds,
                        ConflictResult* pResult);

// The message a rule asked for, by action kind: 1 the engine's action for the
// result's code, 2 the range warning (3), 3 the full watermark store (10), 4
// the engine's action and, when accepted, the layout fit; other kinds 3.
// pTexts (may be null) gives the dependent-item lines. 1 without a unit mode.
WORD PG_RunRuleAction(HWND hWnd, HANDLE hPrinter, const ConflictContext* pContext, const ChangedSetting* pChanged,
                      const ConflictResult* pResult, WORD wActionKind, const NumericRangeInfo* pRange,
                      const DependentChangeProposal* pTexts);

// Writes the value (when given) and, when the result has a code, the change
// lists of its forward and reverse records and the nChanges entries; every
// written setting joins pList. 1 error, 3 nothing written, 4 written.
WORD PG_ApplyRuleChanges(const ConflictContext* pContext, const ChangedSetting* pChanged, WORD wChangeCount,
                         const ChangedSetting* pChanges, ChangedIdList* pList, const ConflictResult* pResult);

// After a write of the orientation (7) or the finishing edge (295): the
// finishing settings 267, 320 and 341 follow their position settings; the
// ones rewritten join pList. 0 ok, 1 error or another setting.
WORD PG_UpdateFinishingPositions(const ConflictContext* pContext, const ChangedSetting* pChanged,
                                 ChangedIdList* pList);

// Flags of PG_FindEditFormat.
enum : WORD {
  PG_EDIT_FORMAT_SCALED = CNF_RANGE_SCALE,
  PG_EDIT_FORMAT_UNITS = CNF_RANGE_INCH,
  PG_EDIT_FORMAT_NONE = CNF_RANGE_FIXED,
};

// The edit box that shows wSettingId in the window activated last (mode 0:
// as its current binding; 1: among its settings): its decimals and whether
// it converts units (2) and scales its values (1); flags 4 and decimals 0
// when there is none. Answers 1 (0 for a missing output).
BOOL PG_FindEditFormat(HWND hWnd, INT nMode, WORD wSettingId, DWORD* pdwDecimals, WORD* pwFlags);

// After a write of the punch (341), Paper and Finishing's punch holes (343)
// or the punch edge (445): the other two follow, so that every window shows
// the punch the job carries. The punch sets the holes (on while it punches)
// and the edge; clearing the holes clears the punch; ticking them, or picking
// an edge while punching, sets the punch to that edge. The ones rewritten
// join pList. 0 ok (also for another setting), 1 error.
WORD PG_FollowPunch(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList);

// After a write of a setting that another window shows in words of its own:
// the other follows, so that every window shows what the job will do. The
// main page's staple (320, where) and Paper and Finishing's staple mode (342,
// how many): a place sets the count, a count keeps a place of its own count
// (one staple top left, two on the left, none); Paper and Finishing's saddle
// stitch (1329) and the booklet's (1328) take each other's state; on a
// booklet (321 at 2) the binding side (437) shows the side the reading
// direction (322) binds, a binding side of left or right turns the reading
// direction to it, and picking the booklet sets 2-sided printing (16) to the
// short edge its sheets fold across, a poster picked turns it off (its tiles
// print one side each), and a booklet or a poster picked puts one page a
// sheet (295); the fold (328) shows a booklet folded
// while it is saddle-stitched, flat otherwise. The ones rewritten join pList. 0 ok
// (also for another setting), 1 error.
WORD PG_FollowFinishing(const ConflictContext* pContext, WORD wChangedId, ChangedIdList* pList);
