// The PJL reply parser: what the printer answers, turned into status values
// and job records.
#pragma once

#include "lm_record.h"

// ---- lm_reply_parser.cpp: the PJL reply parser
BOOL LM_CreateReplyState(PortRecord* record);  // at port creation; FALSE without memory
void LM_FreeReplyState(PortRecord* record);    // the state, its scratch record and the record queue
// Back to no block under way; `full` also frees the scratch job record.
void LM_ResetReplyState(PjlReplyState* state, BOOL full);
// One reply block from *cursor (text: the whole reply text). 0: a block was
// consumed, *cursor after its form feed; 1: incomplete, the text from *cursor
// waits for the next read; 6: a block is being skipped and the text is used
// up. `flags` is the reply reader's flags word.
INT LM_ParseReplies(LPCSTR text, LPCSTR* cursor, PortRecord* record, INT* flags, BOOL publish);
// LM_PJL_COMPLETE (*out on the block's form feed) or LM_PJL_MORE.
DWORD LM_ParseReplyBlock(LPCSTR text, LPCSTR* out, PjlReplyState* state, PortRecord* record, INT* flags);
// Reply bytes just read, behind the text carried over from the last read:
// every whole block parsed, an incomplete one carried over again.
void LM_FeedReplies(PortRecord* record, LPCSTR bytes, BOOL publish);
