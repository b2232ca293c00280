// The PJL reply parser: one reply block per call, recognised by its header
// line, continued across reads, and given up when it never completes.
#include <cstring>

#include "jobs/lm_jobs.h"
#include "lm_helpers.h"
#include "replies/lm_replies.h"
#include "replies/lm_reply_text.h"
#include "status/lm_status.h"

namespace {

// The texts of a block that waits for its end are copied: beyond this size
// the block is given up, so a printer that never ends one cannot grow the
// carried text without end.
constexpr SIZE_T kPjlKeptTextLimit = LM_READ_LIMIT;

constexpr INT kCallerFlagVariables = static_cast<INT>(0x80000000u);

// The status, end-of-job and job blocks: known lines one after the other
// until the form feed; an unknown or incomplete line stops the block.
INT PjlKnownLines(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags,
                  const PjlKeywordRow* rows, DWORD count) {
  LPCSTR p = text;
  while (*p != 0 && *p != '\f') {
    const PjlKeywordRow* row = PjlMatchKeyword(p, rows, count);
    if (row == nullptr) break;
    LPCSTR next = p;
    if (!row->handler(p + std::strlen(row->keyword), &next, state, record, flags) || next <= p) break;
    p = next;
  }
  *out = p;
  return *p == '\f' ? LM_PJL_COMPLETE : LM_PJL_MORE;
}

INT PjlStatusBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  return PjlKnownLines(text, out, state, record, flags, kPjlStatusLines, kPjlStatusLineCount);
}

INT PjlEndOfJobBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  return PjlKnownLines(text, out, state, record, flags, kPjlEndOfJobLines, kPjlEndOfJobLineCount);
}

INT PjlJobBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  return PjlKnownLines(text, out, state, record, flags, kPjlJobLines, kPjlJobLineCount);
}

// INFO VARIABLES and INFO CONFIG: lines no row knows are passed over with
// their continuation lines.
INT PjlListedLines(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags,
                   const PjlKeywordRow* rows, DWORD count) {
  LPCSTR p = text;
  while (*p != 0 && *p != '\f') {
    LPCSTR next = p;
    if (const PjlKeywordRow* row = PjlMatchKeyword(p, rows, count)) {
      if (!row->handler(p + std::strlen(row->keyword), &next, state, record, flags)) break;
    } else {
      LPCSTR end = PjlLineEnd(p);
      if (end == nullptr) break;
      next = end + 1;
    }
    if (next <= p) break;
    p = next;
    state->pending = 0;
  }
  *out = p;
  return *p == '\f' ? LM_PJL_COMPLETE : LM_PJL_MORE;
}

INT PjlVariablesBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  const INT result = PjlListedLines(text, out, state, record, flags, kPjlVariableLines, kPjlVariableLineCount);
  if (result == LM_PJL_COMPLETE && flags != nullptr) *flags |= kCallerFlagVariables;
  return result;
}

INT PjlConfigBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  if (state->lastResult == LM_PJL_COMPLETE) {
    // A new configuration report says afresh which of these are fitted.
    LM_RemoveOption(1001, 1001, record);
    LM_RemoveOption(1, 1, record);
  }
  return PjlListedLines(text, out, state, record, flags, kPjlConfigLines, kPjlConfigLineCount);
}

// An INQUIRE answer: the keyword, a line end and the value. It is read only
// once the whole block has arrived.
INT PjlInquireBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  LPCSTR formFeed = LM_FindChar(text, '\f');
  if (formFeed == nullptr) {
    *out = text;
    return LM_PJL_MORE;
  }
  state->modeBits |= LM_PJL_MODE_INQUIRE;
  LPCSTR p = text;
  for (DWORD i = 0; i < kPjlVariableLineCount; ++i) {
    const PjlKeywordRow& row = kPjlVariableLines[i];
    if (!PjlBegins(p, row.keyword)) continue;
    LPCSTR next = p;
    if (row.handler(p + std::strlen(row.keyword), &next, state, record, flags) && next > p) p = next;
  }
  state->modeBits &= ~LM_PJL_MODE_INQUIRE;
  *out = formFeed;
  return LM_PJL_COMPLETE;
}

constexpr char kInquireHeader[] = "@PJL INQUIRE";

constexpr PjlHeaderRow kPjlHeaders[] = {
    {"@PJL INFO STATUS", PjlStatusBlock},        {"@PJL USTATUS EOJ", PjlEndOfJobBlock},
    {"@PJL USTATUS DEVICE", PjlStatusBlock},     {"@PJL USTATUS JOB", PjlJobBlock},
    {"@PJL USTATUS PAGE", PjlPagesBlock},        {"@PJL INFO PAGECOUNT", PjlPageCountBlock},
    {"@PJL INFO VARIABLES", PjlVariablesBlock},  {kInquireHeader, PjlInquireBlock},
    {"@PJL INFO CONFIG", PjlConfigBlock},        {"@PJL INFO SERVICETAG", PjlServiceTagBlock},
    {"@PJL DINQUIRE LANG", PjlPanelLanguageBlock},
};

// Passes over text up to the next form feed; the cursor stops on it.
INT PjlSkipToFormFeed(LPCSTR text, LPCSTR* out, PjlReplyState* state) {
  LPCSTR formFeed = LM_FindChar(text, '\f');
  if (formFeed == nullptr) {
    *out = text + std::strlen(text);
    return LM_PJL_MORE;
  }
  state->skipping = 0;
  *out = formFeed;
  return LM_PJL_COMPLETE;
}

void PjlFreeScratch(PjlReplyState* state) {
  LM_Free(state->scratch);
  state->scratch = nullptr;
  state->scratchSize = 0;
}

// The reset after a block: the scratch job record is freed only when asked.
void PjlResetState(PjlReplyState* state, BOOL freeScratch) {
  state->pending = 0;
  LM_FreeA(state->pendingCopy);
  state->pendingCopy = nullptr;
  state->header = nullptr;
  state->lastResult = LM_PJL_COMPLETE;
  state->skipping = 0;
  state->modeBits = 0;
  if (freeScratch) {
    state->reserved = 0;
    PjlFreeScratch(state);
  }
  state->repeat = 0;
  state->scratchFlags = 0;
}

}  // namespace

// ---- Reading reply text ----------------------------------------------------------

BOOL PjlBegins(LPCSTR text, LPCSTR prefix) {
  return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

const PjlKeywordRow* PjlMatchKeyword(LPCSTR text, const PjlKeywordRow* rows, DWORD count) {
  for (DWORD i = 0; i < count; ++i) {
    if (PjlBegins(text, rows[i].keyword)) return &rows[i];
  }
  return nullptr;
}

LPCSTR PjlLineEnd(LPCSTR text) {
  for (LPCSTR p = text;;) {
    LPCSTR lineFeed = LM_FindChar(p, '\n');
    if (lineFeed == nullptr || lineFeed[1] == 0) return nullptr;
    if (lineFeed[1] != '\t') return lineFeed;
    p = lineFeed + 1;
  }
}

BOOL PjlLineValue(LPCSTR text, const PjlReplyState* state, char* value, DWORD capacity, LPCSTR* next,
                  BOOL* found) {
  *found = FALSE;
  value[0] = 0;
  LPCSTR end = PjlLineEnd(text);
  if (end == nullptr) return FALSE;
  LPCSTR begin = nullptr;
  if (state->modeBits & LM_PJL_MODE_INQUIRE) {
    // The value is the line after the keyword's; the block is whole here.
    LPCSTR valueEnd = PjlLineEnd(end + 1);
    if (valueEnd != nullptr) {
      begin = end + 1;
      end = valueEnd;
    } else if (end[1] != '\f') {
      return FALSE;
    }
  } else {
    for (LPCSTR p = text; p < end; ++p) {
      if (*p == '=') {
        begin = p + 1;
        break;
      }
    }
  }
  *next = end + 1;
  if (begin == nullptr) return TRUE;
  DWORD n = 0;
  for (LPCSTR p = begin; p < end && *p != '\r' && *p != '\n' && n + 1 < capacity; ++p) value[n++] = *p;
  value[n] = 0;
  *found = TRUE;
  return TRUE;
}

// ---- The parser's state ------------------------------------------------------------

BOOL LM_CreateReplyState(PortRecord* record) {
  record->replyState = static_cast<PjlReplyState*>(LM_Alloc(sizeof(PjlReplyState)));
  if (record->replyState == nullptr) return FALSE;
  LM_ResetReplyState(record->replyState, TRUE);
  return TRUE;
}

void LM_ResetReplyState(PjlReplyState* state, BOOL full) {
  if (state != nullptr) PjlResetState(state, full);
}

void LM_FreeReplyState(PortRecord* record) {
  if (record->replyState != nullptr) {
    LM_ResetReplyState(record->replyState, TRUE);
    LM_Free(record->replyState);
    record->replyState = nullptr;
  }
  LM_EmptyPrintedJobs(record);
}

// ---- Blocks --------------------------------------------------------------------------

DWORD LM_ParseReplyBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags) {
  if (state->skipping) {
    if (*text == 0) {
      *out = text;
      return LM_PJL_COMPLETE;
    }
    return static_cast<DWORD>(PjlSkipToFormFeed(text, out, state));
  }
  if (state->lastResult == LM_PJL_MORE && state->header != nullptr)
    return static_cast<DWORD>(state->header->handler(text, out, state, record, flags));
  for (const PjlHeaderRow& row : kPjlHeaders) {
    if (!PjlBegins(text, row.header)) continue;
    LPCSTR lineFeed = LM_FindChar(text, '\n');
    if (lineFeed == nullptr) break;
    // A header begins a new block, whatever the last read left.
    state->header = &row;
    state->lastResult = LM_PJL_COMPLETE;
    // An INQUIRE answer's keyword follows the header on its line.
    LPCSTR body = row.handler == PjlInquireBlock ? text + sizeof kInquireHeader : lineFeed + 1;
    return static_cast<DWORD>(row.handler(body, out, state, record, flags));
  }
  if (*text == '@' && LM_FindChar(text, '\n') == nullptr) {
    *out = text;
    return LM_PJL_MORE;
  }
  state->skipping = 1;
  return static_cast<DWORD>(PjlSkipToFormFeed(text, out, state));
}

INT LM_ParseReplies(LPCSTR, LPCSTR* cursor, PortRecord* record, INT* flags, BOOL publish) {
  PjlReplyState* state = record->replyState;
  if (state == nullptr || cursor == nullptr || *cursor == nullptr) return 6;
  LPCSTR out = *cursor;
  const DWORD result = LM_ParseReplyBlock(*cursor, &out, state, record, flags);
  LM_LockEnter(record);
  state->lastResult = result;
  if (result == LM_PJL_COMPLETE) {
    if (publish) {
      LM_PublishVariables(record);
      LM_ResetErrorValues(record, TRUE);
      LM_PublishPortStatus(record);
    }
    PjlResetState(state, publish);
    if (*out == '\f') ++out;
    *cursor = out;
    LM_LockLeave(record);
    return 0;
  }
  if (state->skipping) {
    *cursor = out;
    LM_LockLeave(record);
    return 6;
  }
  const BOOL same = state->pendingCopy != nullptr && std::strcmp(state->pendingCopy, out) == 0;
  if ((same && state->repeat) || std::strlen(out) > kPjlKeptTextLimit) {
    // Seen unchanged once too often, or too long to keep: given up up to its
    // form feed.
    PjlResetState(state, TRUE);
    LPCSTR formFeed = LM_FindChar(out, '\f');
    if (formFeed != nullptr) {
      PjlResetState(state, TRUE);
      *cursor = formFeed + 1;
      LM_LockLeave(record);
      return 0;
    }
    state->skipping = 1;
    *cursor = out + std::strlen(out);
    LM_LockLeave(record);
    return 1;
  }
  state->repeat = state->pendingCopy != nullptr ? 1 : 0;
  LM_FreeA(state->pendingCopy);
  state->pendingCopy = LM_DupStringA(out);
  state->pending = 1;
  *cursor = out;
  LM_LockLeave(record);
  return 1;
}

void LM_FeedReplies(PortRecord* record, LPCSTR bytes, BOOL publish) {
  LPSTR text = record->replyCarry;
  record->replyCarry = nullptr;
  if (!LM_ConcatStringA(&text, bytes != nullptr ? bytes : "")) {
    LM_FreeA(text);
    return;
  }
  LPCSTR cursor = text;
  while (*cursor != 0) {
    const INT answer = LM_ParseReplies(text, &cursor, record, &record->replyFlags, publish);
    if (answer == 1) {
      if (*cursor != 0) record->replyCarry = LM_DupStringA(cursor);
      break;
    }
    if (answer != 0) break;
  }
  LM_FreeA(text);
}
