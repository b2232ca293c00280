// The static records that describe an edit box: its EditSpec (what the box
// holds and how it is checked), the NumberFormat of a numeric box and the
// TextRules a text is checked against. The edit behaviours read them; the
// constraint checks of a change read the number format of the box that
// shows a setting.
#pragma once

#include <windows.h>

#include "page_engine/control_context.h"

// The character rules of a text: four zero-terminated lists of string ids
// (allowed single-byte, allowed double-byte, forbidden single-byte,
// forbidden double-byte; null checks nothing) and the string id of the
// message shown when a text breaks them.
struct TextRules {
  const UINT* puAllowedSingle;
  const UINT* puAllowedDouble;
  const UINT* puForbiddenSingle;
  const UINT* puForbiddenDouble;
  INT nMessageId;
};

// How a number is shown: its decimal places (rewritten at run time for the
// unit-converted lengths) and whether the value passes CTL_ScaleItemValue
// between its stored and its shown form.
struct NumberFormat {
  WORD wDecimals;
  INT fScaled;
};

// Flags of an EditSpec.
enum : WORD {
  PG_EDIT_NUMERIC = 0x0001,
  PG_EDIT_TEXT_STATE = 0x0002,
  PG_EDIT_SIGNED = 0x0010,
  PG_EDIT_DECIMALS = 0x0040,
  PG_EDIT_NOT_BLANK = 0x0100,
  PG_EDIT_EMPTY_OK = 0x0200,
  PG_EDIT_UNITS = 0x0400,  // numbers: lengths shown in mm or inches; texts: commit on every change
  PG_EDIT_HALF_STEPS = 0x1000,
  PG_EDIT_SCRAMBLED = 0x2000,
};

struct EditSpec;

// Whether a commit may go on: 1 yes.
typedef INT (*PG_EditCommitCheck)(ControlContext* pContext, UINT uMessage, const CtrlInfo* pItem,
                                  const EditSpec* pSpec, LPVOID pValue, LPARAM lExtra);

struct EditSpec {
  WORD wFlags;
  INT nMaxChars;
  const TextRules* pRules;  // texts
  NumberFormat* pFormat;    // null for none
  BYTE bCheckOn;            // 0x04 PSN_KILLACTIVE, 0x08 EN_KILLFOCUS, 0x10 validate, 0x20 PSN_RESET
  PG_EditCommitCheck pfnCommitCheck;  // null: go on
};

// The kind data of an edit item: its first field points to the EditSpec.
struct EditKindData {
  const EditSpec* pSpec;
};
