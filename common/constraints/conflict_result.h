// The constraint engine's result record, its identifier lists and the value
// comparison both drivers use to judge settings against each other.
#pragma once

#include <windows.h>

#include <cstddef>

// Inline capacities of the lists a check keeps.
inline constexpr WORD CNF_FORWARD_INLINE = 8;
inline constexpr WORD CNF_REVERSE_INLINE = 8;
inline constexpr WORD CNF_REFRESH_INLINE = 20;
inline constexpr WORD CNF_CONFLICT_INLINE = 10;  // settings taking part in a conflict, a group
inline constexpr WORD CNF_CHANGED_INLINE = 5;    // settings changed by a change list

// The block a result lives in: zero-filled, larger than the record itself.
inline constexpr SIZE_T CNF_RESULT_BLOCK_BYTES = 128;

// Outcome of one check: the most severe conflict code, the detail bits of a
// paper-size conflict, the fired forward and reverse records and the settings
// whose controls must be refreshed. Each list's pointer addresses its inline
// entries until the list outgrows them, then a separate global block the
// result owns.
struct ConflictResult {
  WORD wConflictCode;
  WORD wDetailBits;
  WORD wForwardCount;
  WORD awForwardInline[CNF_FORWARD_INLINE];
  WORD* pwForward;
  WORD wReverseCount;
  WORD awReverseInline[CNF_REVERSE_INLINE];
  WORD* pwReverse;
  WORD wRefreshCount;
  WORD awRefreshInline[CNF_REFRESH_INLINE];
  WORD* pwRefresh;
};
static_assert(offsetof(ConflictResult, wConflictCode) == 0);
static_assert(offsetof(ConflictResult, wDetailBits) == 2);
static_assert(offsetof(ConflictResult, wForwardCount) == 4);
static_assert(offsetof(ConflictResult, awForwardInline) == 6);
static_assert(sizeof(ConflictResult) <= CNF_RESULT_BLOCK_BYTES);
#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(offsetof(ConflictResult, pwForward) == 24);
static_assert(offsetof(ConflictResult, wReverseCount) == 32);
static_assert(offsetof(ConflictResult, pwReverse) == 56);
static_assert(offsetof(ConflictResult, wRefreshCount) == 64);
static_assert(offsetof(ConflictResult, pwRefresh) == 112);
static_assert(sizeof(ConflictResult) == 120);
#endif

// Answers of the comparison.
inline constexpr WORD CNF_CMP_NULL_VALUE = 6;
inline constexpr WORD CNF_CMP_TYPES_DIFFER = 7;
inline constexpr WORD CNF_CMP_NOT_COMPARABLE = 8;
inline constexpr WORD CNF_CMP_HOLDS = 9;
inline constexpr WORD CNF_CMP_FAILS = 10;
inline constexpr WORD CNF_CMP_UNDEFINED = 11;

// Makes a result with empty lists in a zero-filled global block; null when
// memory is short.
ConflictResult* CNF_CreateConflictResult();

// Frees a result and every separate list block it owns. Answers 1, 0 for null.
WORD CNF_FreeConflictResult(ConflictResult* pResult);

// Frees the separate blocks, zeroes every field and points each list at its
// inline store. Answers 0 (1 for a null result).
WORD CNF_ResetConflictResult(ConflictResult* pResult);

// Copies every field of pSource (read) into pDest (written, emptied first);
// lists that have outgrown their inline store get blocks of their own.
// Answers 0, 1 for a missing argument, 2 when a block cannot be made.
WORD CNF_CopyConflictResult(ConflictResult* pDest, const ConflictResult* pSource);

// Adds wId to the list *ppwList (read and written) of *pwCount entries (read
// and written) whose inline store holds wInline entries. Answers 0 added or
// already present, 1 null list or count, 2 out of memory (list unchanged).
WORD CNF_AppendUniqueId(WORD wId, WORD wInline, WORD** ppwList, WORD* pwCount);

// Keeps in *pwCode (read and written) whichever of it and wCandidate has the
// higher priority; a candidate without priority or a candidate 0 never wins.
void CNF_KeepHigherPriorityCode(WORD* pwCode, WORD wCandidate);

// Compares listed value A with setting value B under operator byOperator.
// Answers CNF_CMP_HOLDS, CNF_CMP_FAILS, CNF_CMP_UNDEFINED, or CNF_CMP_NULL_VALUE,
// CNF_CMP_TYPES_DIFFER, CNF_CMP_NOT_COMPARABLE when no comparison is possible.
// For type 6 each value points at the pointer to the wide string.
WORD CNF_CompareValues(BYTE byOperator, WORD wTypeA, const void* pValueA, WORD wTypeB,
                       const void* pValueB);
