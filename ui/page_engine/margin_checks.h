// The margins of user papers (the user size and the custom-paper slots):
// whether a margin or a size edit keeps them inside the paper, the papers
// whose stored margins no longer fit, their repair to the default margins,
// and the message that tells the user which papers were repaired.
#pragma once

#include <windows.h>

#include "constraints/constraint_engine.h"
#include "page_engine/control_context.h"
#include "page_engine/unit_values.h"
#include "stores/margin_store.h"

// A paper's width and length in tenths of a millimetre.
struct PaperSizePair {
  WORD wWidth;
  WORD wLength;
};

// The four margins of a paper in side order (0-3) and in the margin store's
// caller order (top, bottom, right, left): caller (c0, c1, c2, c3) is the row
// (c3, c0, c2, c1), and back.
void PG_MarginRowFromCaller(const LONG* plCaller, INT32* pnRow);
void PG_MarginCallerFromRow(const INT32* pnRow, LONG* plCaller);

// Answers of the checks: the margins fit, they do not; 0 is a failure, which
// callers read as "does not fit".
enum : INT { PG_MARGINS_FIT = 1, PG_MARGINS_DO_NOT_FIT = -1, PG_MARGINS_FAILED = 0 };

// Entries of a list of user papers; unused entries are 0.
constexpr INT PG_USER_PAPERS_MAX = 21;

// Setting 463: 1 when paper margins are kept per user.
constexpr WORD PG_SETTING_MARGINS_PER_USER = 463;

// Resource strings of the margin texts.
enum : UINT {
  PG_IDS_MARGIN_LINE = 706,     // paper description, default margin text
  PG_IDS_PAPER_MARGINS = 729,   // follows a paper's description
  PG_IDS_SIZE_SEPARATOR = 736,  // between width and length
  PG_IDS_MARGINS_RESET = 711,   // the opening message of the repaired papers
};
// A message id that asks for the lines alone, in a new text of
// PG_MARGIN_TEXT_CHARS characters.
constexpr INT PG_MESSAGE_LINES_ONLY = -3;
constexpr INT PG_MARGIN_TEXT_CHARS = 1024;

// Whether the margins stay inside the paper on the axis of nSide (side 4:
// both axes). With fStoredMargins (a size edit) the paper's stored margins
// (per user, else from pSet, else the defaults) are checked against pSize;
// without it (a margin edit) pMargins against the paper's size. The two
// margins of an axis fit when their sum is below the extent.
INT PG_CheckMarginsFitPaper(HANDLE hPrinter, const ConflictContext* pBlocks, WORD wPaperId, INT nSide,
                            const MarginRecord* pMargins, const PaperSizePair* pSize, const MarginSet* pSet,
                            BOOL fPerUser, BOOL fStoredMargins);

// Prepares and runs the check of one edit on the context's sheet: a size
// edit (fSizeEdit) sets the width (side 0) or the length (another side) of
// the paper's current size to nValue and checks the stored margins on both
// axes; a margin edit sets side nSide of a copy of pMargins (all four for
// side 4) and checks that axis. Per user when setting 463 is 1.
INT PG_CheckPaperMarginChange(const ControlContext* pContext, const MarginRecord* pMargins, WORD wPaperId,
                              INT nSide, INT32 nValue, BOOL fSizeEdit);

// Lists (in pwPapers, PG_USER_PAPERS_MAX entries, zeroed first) the user
// papers of the model whose stored margins do not fit them on either axis
// and are not the defaults already (their reset would change nothing).
// 1 all fit, -1 some do not (listed or not), 0 a failure (the last that was
// decisive).
INT PG_FindPapersWithBadMargins(HANDLE hPrinter, LPVOID pSettings, LPVOID pPrinterSettings,
                                ModelContext* pModelContext, BOOL fPerUser, WORD* pwPapers);

// Stores the default margins for each listed paper, per user or in the
// printer's margin set, then writes fPerUser to setting 463. 1 ok, 0 failure.
INT PG_ResetBadMargins(HANDLE hPrinter, const ConflictContext* pBlocks, BOOL fPerUser, const WORD* pwPapers);

// The message of the listed papers, one line each (706: description, default
// margin text). 1 with no text when none is listed. With fAppend the lines
// go on a line of their own after *ppszText, whose capacity is cchCapacity;
// otherwise a new text: the lines alone for PG_MESSAGE_LINES_ONLY, else
// template nMessageId filled with them, of cchCapacity characters (1,024 for
// 0 or less). 0, the text unchanged or none, when the result does not fit or
// a piece cannot be made.
INT PG_FormatMarginMessage(HMODULE hResource, const ConflictContext* pBlocks, INT nMessageId,
                           const WORD* pwPapers, LPWSTR* ppszText, INT cchCapacity, BOOL fAppend);

// The default margin with one decimal and the unit name ("4.6 mm") as a new text.
BOOL PG_FormatDefaultMarginText(HMODULE hResource, LPWSTR* ppszText);

// The description of a user paper as a new text: the name of the model's
// paper record 256 for the user size, "<name> (<width> x <length>mm)" for a
// custom slot; string 729 follows. FALSE for any other paper.
BOOL PG_FormatPaperDescription(HMODULE hResource, const ConflictContext* pBlocks, WORD wPaperId,
                               LPWSTR* ppszText);
