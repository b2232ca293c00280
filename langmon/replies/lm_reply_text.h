// What the PJL reply parser's files share: the shape of a handler, the
// keyword tables and the reading of one reply line. Reply text is ANSI,
// zero-terminated; a line ends with a line feed (a carriage return before it
// belongs to the line) and a line that begins with a tab continues the one
// before it.
#pragma once

#include "lm_record.h"

// A block handler or a line handler: `text` is read, *out is written (where
// the reading stopped), `flags` is the caller's flags word. Block handlers
// answer LM_PJL_COMPLETE or LM_PJL_MORE; line handlers non-zero when the line
// was complete and consumed (*out then at the next line), 0 otherwise.
typedef INT (*PjlHandler)(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);

struct PjlHeaderRow {
  LPCSTR header;
  PjlHandler handler;
};

struct PjlKeywordRow {
  LPCSTR keyword;
  PjlHandler handler;
};

// The first row whose keyword `text` begins with, or none; `count` rows.
const PjlKeywordRow* PjlMatchKeyword(LPCSTR text, const PjlKeywordRow* rows, DWORD count);
BOOL PjlBegins(LPCSTR text, LPCSTR prefix);

// The line feed that ends the line at `text` with its tab continuation
// lines, or none while the line is incomplete: no line feed yet, or nothing
// after it yet, so a continuation may still come.
LPCSTR PjlLineEnd(LPCSTR text);

// A line's value: after the first "=" on the line, or in inquire mode the
// whole next line. Copied, without its line end, into `value` (at most
// capacity - 1 characters and a zero); *next is where the following line
// begins. FALSE while the line (or the value line) is incomplete; *found is
// FALSE when the line holds no value.
BOOL PjlLineValue(LPCSTR text, const PjlReplyState* state, char* value, DWORD capacity, LPCSTR* next,
                  BOOL* found);

// The keyword tables of the blocks; their line handlers live in
// lm_reply_lines.cpp.
extern const PjlKeywordRow kPjlStatusLines[];
extern const DWORD kPjlStatusLineCount;
extern const PjlKeywordRow kPjlEndOfJobLines[];
extern const DWORD kPjlEndOfJobLineCount;
extern const PjlKeywordRow kPjlJobLines[];
extern const DWORD kPjlJobLineCount;
extern const PjlKeywordRow kPjlVariableLines[];
extern const DWORD kPjlVariableLineCount;
extern const PjlKeywordRow kPjlConfigLines[];
extern const DWORD kPjlConfigLineCount;

// The single-line answers (lm_reply_lines.cpp).
INT PjlPageCountBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);
INT PjlServiceTagBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);
INT PjlPanelLanguageBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);
INT PjlPagesBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);

// A value word and what it stands for; a value is matched by prefix, the
// first row that matches wins.
struct PjlWord {
  LPCSTR word;
  DWORD value;
};

// Stores the value of the first word `value` begins with into the named
// variable (forced for rows that always store), marked dirty, under the port
// lock; TRUE when stored and changed, FALSE when no word matched.
BOOL LM_StoreKeywordValue(LPCSTR value, LPCSTR name, const PjlWord* words, DWORD count, PortRecord* record);
