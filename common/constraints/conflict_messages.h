// The texts of conflict messages: when a check reports a conflict, these
// builders turn its ConflictResult into what the user reads. Every message is
// a template of the resource file's string table filled with pieces made
// here: the display name and value of a setting, lists of setting lines,
// sizes and ranges in millimetres or inches.
//
// Numbered templates use the placeholders %1s..%9s of UTIL_FormatMessageArgs
// and are filled by CNF_FormatResourceMessage; format templates (one setting
// line, sizes, ranges) are filled positionally with wide strings.
//
// Every builder answers TRUE with a new text (a zero-filled global block of
// the capacity asked for, which the caller frees with GlobalFree), or FALSE
// with *ppszText null: a template that cannot be loaded, a text that reaches
// its capacity, a setting or a record that cannot be read, or nothing to say.
// Every block a builder makes for itself is freed on every path.
#pragma once

#include <windows.h>

#include "choice_list.h"
#include "constraints/constraint_engine.h"

// ---- capacities -----------------------------------------------------------------

// The capacity of a message when the caller gives 0 or less.
constexpr INT CNF_MESSAGE_CHARS = 1024;
// A display name or value text, terminator included (longer texts are cut).
constexpr INT CNF_ITEM_CHARS = 128;
// One setting line: a format template fills at most 1,024 characters.
constexpr INT CNF_LINE_CHARS = 1025;
// Settings a message remembers as listed.
constexpr WORD CNF_LISTED_MAX = 20;
// A list of identifiers that ends at its first 0 (in place of a count).
constexpr INT CNF_ZERO_TERMINATED = -1;
// CNF_BuildListMessage: the lines alone, without a template.
constexpr INT CNF_LINES_ONLY = -3;

// ---- templates of the resource file ----------------------------------------------

enum : UINT {
  CNF_IDS_CAPTION = 265,            // caption of every conflict message box
  CNF_IDS_WATERMARK_NAME = 302,     // name of setting 298
  CNF_IDS_OUTPUT_SUFFIX = 305,      // appended to the names of 327 and 328
  CNF_IDS_EMPTY_TEXT = 306,         // value of an empty setting 5129
  CNF_IDS_RANGE_WARNING = 700,      // name, lower limit, upper limit
  CNF_IDS_WARNING_VALUE = 701,      // name, value, conflicting lines
  CNF_IDS_SIZE_MM = 703,            // format: width, length
  CNF_IDS_RANGE_MM = 704,           // format: minimum width, maximum width, minimum length, maximum length
  CNF_IDS_QUESTION_VALUE = 705,     // name, value, conflicting lines, change lines
  CNF_IDS_SETTING_LINE = 706,       // format: name, value
  CNF_IDS_ITEM_SETTING = 707,       // name, current value
  CNF_IDS_NOT_AVAILABLE = 708,      // name, value
  CNF_IDS_STORED_VALUE = 709,       // name, value, stored value of 267 or 320, change lines
  CNF_IDS_CODE7 = 710,              // name, conflicting lines
  CNF_IDS_NOTICE = 711,             // change lines
  CNF_IDS_GROUP = 712,              // setting lines
  CNF_IDS_PAPER_KIND3 = 713,        // setting lines
  CNF_IDS_PAPER_KIND2 = 714,        // setting lines
  CNF_IDS_PAPER_KIND1 = 715,        // name, value, setting lines
  CNF_IDS_PAPER_KIND0 = 716,        // name, value, setting lines
  CNF_IDS_WARNING_NO_VALUE = 724,   // name, conflicting lines
  CNF_IDS_QUESTION_NO_VALUE = 725,  // name, conflicting lines, change lines
  CNF_IDS_QUESTION_1333 = 2000,     // conflicting lines, change lines
  CNF_IDS_SEPARATION_NAME = 2001,   // name of settings 1296-1301
  CNF_IDS_SEPARATION_ON = 2002,     // their value when its first byte is 1
  CNF_IDS_SEPARATION_OFF = 2003,    // their value otherwise
  CNF_IDS_MATCHING_NAME = 2004,     // name of setting 286 (colour matching)
  CNF_IDS_RESTRICTED = 4733,        // name, value
  CNF_IDS_SIZE_INCH = 9247,         // format: width, length
};

// ---- the setting under check and the lines of a message ----------------------------------

// The setting a message speaks of: the setting under check with its proposed
// value (the engine's ChangedSetting; pValue null when none is proposed), and
// the texts a caller may hand over ready-made (null: made from the setting).
struct ConflictSubject {
  const ChangedSetting* pChanged;
  LPCWSTR pszName;
  LPCWSTR pszValue;
};

// Lines collected for one piece of a message, separated by line feeds, and
// the settings already listed in it (the first CNF_LISTED_MAX).
struct ConflictLines {
  LPWSTR pszText;  // GlobalAlloc, cchCapacity characters, always terminated
  INT cchCapacity;
  INT cchLength;
  WORD wLineCount;
  WORD wListedCount;
  WORD awListed[CNF_LISTED_MAX];
};

// Makes an empty piece of cchCapacity characters (CNF_MESSAGE_CHARS for 0 or
// less). FALSE when memory is short.
BOOL CNF_InitLines(ConflictLines* pLines, INT cchCapacity);
// Frees the piece's text; nothing happens for an empty record.
void CNF_FreeLines(ConflictLines* pLines);
// Appends a text on a line of its own. FALSE when it does not fit.
BOOL CNF_AppendLine(ConflictLines* pLines, LPCWSTR pszLine);

// ---- pieces ---------------------------------------------------------------------------

// Fills template uTemplateId with the pieces (wide strings, in placeholder
// order) into a new text of cchCapacity characters (CNF_MESSAGE_CHARS for 0 or
// less) at *ppszText.
BOOL CNF_FormatResourceMessage(HMODULE hResource, LPWSTR* ppszText, INT cchCapacity, UINT uTemplateId, ...);

// A number of value type wType at pValue (read in its type's width; type 6:
// pValue points at the text pointer) into pszText (CNF_ITEM_CHARS): divided by
// nDivisor, whole or with as many decimals as the divisor has zeros, the sign
// in front. TRUE for the types 2, 3, 4, 5, 6, 8 and 10.
BOOL CNF_FormatNumber(BOOL fWhole, LPWSTR pszText, INT nDivisor, WORD wType, LPCVOID pValue);

// The display name of setting wSettingId (pValue null) or the display text of
// its value pValue (in the width of the setting's stored type; for a text a
// pointer to the text pointer) into pszText (CNF_ITEM_CHARS), cut at its
// first line break. fRange adds the size range to the names of paper sources
// and output trays.
BOOL CNF_FormatItemText(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, LPWSTR pszText,
                        WORD wSettingId, LPCVOID pValue, const ChoiceUnitMode* pUnits);

// One line (template 706: name, value) of a setting and a value into pszText
// (CNF_LINE_CHARS); an empty text for a setting whose name begins with "!".
BOOL CNF_FormatSettingLine(BOOL fRange, HMODULE hResource, const ConflictContext* pContext, LPWSTR pszText,
                           WORD wSettingId, LPCVOID pValue, const ChoiceUnitMode* pUnits);

// The size of custom paper code wPaperCode in millimetres (template 703) or
// inches (9247) into pszText (CNF_ITEM_CHARS).
BOOL CNF_FormatCustomSize(HMODULE hResource, const ConflictContext* pContext, WORD wPaperCode, LPWSTR pszText,
                          const ChoiceUnitMode* pUnits);

// The paper-size range of range record wId of type 5 or 6 (template 704) into
// pszText (CNF_ITEM_CHARS); empty when the record does not apply to the paper.
BOOL CNF_FormatRange(HMODULE hResource, ModelContext* pModelContext, WORD wType, WORD wId, LPWSTR pszText,
                     const ChoiceUnitMode* pUnits);

// ---- lines -----------------------------------------------------------------------------

// The settings the fired forward records of pResult name in their satisfied
// conditions, with their stored values; the setting under check is never
// listed. The range flag is on when the result has detail bits.
BOOL CNF_BuildConflictLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                            const ChangedSetting* pChanged, const ChoiceUnitMode* pUnits,
                            ConflictLines* pLines);

// The settings the change lists of the fired forward records write, with
// their new values (fNoticesOnly: only the records of code 9).
BOOL CNF_BuildChangeLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                          BOOL fNoticesOnly, const ChoiceUnitMode* pUnits, ConflictLines* pLines);

// The settings named by the result's detail bits, in their fixed order, with
// their stored values and size ranges, except wSettingId and those listed.
BOOL CNF_BuildDetailLines(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                          WORD wSettingId, const ChoiceUnitMode* pUnits, ConflictLines* pLines);

// Each distinct setting of pwIds (nCount entries, or CNF_ZERO_TERMINATED) with
// its stored value, except those never listed.
BOOL CNF_BuildSettingLines(HMODULE hResource, const ConflictContext* pContext, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, ConflictLines* pLines);

// ---- messages ----------------------------------------------------------------------------

// The warning of code 2 (701, or 724 without a value text) or the question of
// codes 3 and 8 (705, 725, or 2000 for setting 1333): the conflicting lines,
// pszExtra, the detail-bit lines, and for a question the change lines and
// pszQuestionExtra. Other codes: no message.
BOOL CNF_BuildConflictMessage(HMODULE hResource, const ConflictContext* pContext,
                              const ConflictResult* pResult, WORD wCode, const ConflictSubject* pSubject,
                              LPCWSTR pszExtra, LPCWSTR pszQuestionExtra, const ChoiceUnitMode* pUnits,
                              INT cchCapacity, LPWSTR* ppszText);

// The question of code 5 (709): what the first condition on setting 267 or 320
// of the fired forward records holds now, and the change lines.
BOOL CNF_BuildCode5Message(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                           const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                           LPWSTR* ppszText);

// The warning of codes 10 and 11 (708) or 12 and 13 (4733). Other codes: none.
BOOL CNF_BuildCodeWarning(HMODULE hResource, const ConflictContext* pContext, WORD wCode,
                          const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                          LPWSTR* ppszText);

// The warning of code 7 (710) with the conflicting lines.
BOOL CNF_BuildCode7Message(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                           const ConflictSubject* pSubject, const ChoiceUnitMode* pUnits, INT cchCapacity,
                           LPWSTR* ppszText);

// The notice (711) of what the fired forward records of code 9 changed.
BOOL CNF_BuildNoticeMessage(HMODULE hResource, const ConflictContext* pContext, const ConflictResult* pResult,
                            const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText);

// The question (712) before the settings of pwIds change; none without lines.
BOOL CNF_BuildGroupMessage(HMODULE hResource, const ConflictContext* pContext, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText);

// The paper-size message of kind wFlags & 0x0F: 716 (kind 0) and 715 (1) with
// the subject's name and value, 714 (2) and 713 (3) without; other kinds none.
BOOL CNF_BuildPaperMessage(HMODULE hResource, const ConflictContext* pContext, WORD wFlags,
                           const ConflictSubject* pSubject, const WORD* pwIds, INT nCount,
                           const ChoiceUnitMode* pUnits, INT cchCapacity, LPWSTR* ppszText);

// The setting lines of pwIds in template nTemplateId (CNF_LINES_ONLY: the
// lines alone); none without lines.
BOOL CNF_BuildListMessage(HMODULE hResource, const ConflictContext* pContext, INT nTemplateId,
                          const WORD* pwIds, INT nCount, const ChoiceUnitMode* pUnits, INT cchCapacity,
                          LPWSTR* ppszText);

// The range warning (700): pszName (or the name of wSettingId) and the limits
// nLower and nUpper of value type wValueType shown as CNF_FormatNumber shows
// them with nDivisor.
BOOL CNF_BuildRangeMessage(HMODULE hResource, const ConflictContext* pContext, WORD wSettingId,
                           LPCWSTR pszName, INT nDivisor, BOOL fWhole, WORD wValueType, INT nLower,
                           INT nUpper, INT cchCapacity, LPWSTR* ppszText);

// The name and stored value of wSettingId (707), in a text of
// CNF_MESSAGE_CHARS.
BOOL CNF_FormatItemSetting(LPWSTR* ppszText, HMODULE hResource, const ConflictContext* pContext,
                           WORD wSettingId, const ChoiceUnitMode* pUnits);
