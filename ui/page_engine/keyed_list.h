// The page engine's run-time list: nodes keyed by a key and a subkey (a
// control id and a window, a setting id and 0xFFFF) with a data pointer the
// list never owns. New nodes go in front; an insertion position counts from
// the oldest node (0) to the head (count - 1).
#pragma once

#include <windows.h>

// A subkey that matches any node's subkey in a lookup.
constexpr ULONG_PTR PG_ANY_SUBKEY = 0xFFFF;

struct KeyedListNode {
  ULONG_PTR key;
  ULONG_PTR subkey;
  KeyedListNode* pNext;
  LPVOID pData;
};

struct KeyedList {
  INT cNodes;
  KeyedListNode* pHead;
};

#if defined(_WIN64) || defined(__x86_64__) || defined(__aarch64__)
static_assert(sizeof(KeyedListNode) == 32);
static_assert(offsetof(KeyedListNode, pData) == 24);
static_assert(sizeof(KeyedList) == 16);
#endif

// A new empty list (zero-filled global memory); null when out of memory.
KeyedList* PG_CreateList();
// Frees every node and the header, never the data, and clears *ppList.
void PG_DestroyList(KeyedList** ppList);

// Puts a new node in front. FALSE for a missing list or data, or no memory.
BOOL PG_PushListNode(KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey, LPVOID pData);
// The first node from the head whose key matches and whose subkey matches
// (or subkey is PG_ANY_SUBKEY); its predecessor (null for the head) goes to
// *ppPrevious when given. Null when none.
KeyedListNode* PG_FindListNode(const KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey,
                               KeyedListNode** ppPrevious);
LPVOID PG_FindListData(const KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey);
// Unlinks and frees the first matching node; FALSE when none.
BOOL PG_RemoveListNode(KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey);

// Iteration from the head: the data of the head (or of *ppNode), with the
// node after it written to *ppNext (*ppNode). Null at the end.
LPVOID PG_GetFirstListData(const KeyedList* pList, KeyedListNode** ppNext);
LPVOID PG_GetNextListData(KeyedListNode** ppNode);

// By insertion position i (0 the oldest node, count - 1 the head). A
// position outside 0 .. count - 1 answers null or FALSE and changes nothing.
LPVOID PG_GetListDataAt(const KeyedList* pList, INT i);
BOOL PG_RemoveListNodeAt(KeyedList* pList, INT i);
// A new node that takes position i: the node there and those after it move
// up by one.
BOOL PG_InsertListNodeAt(KeyedList* pList, INT i, ULONG_PTR key, ULONG_PTR subkey, LPVOID pData);

// The node count; -1 for no list.
INT PG_GetListCount(const KeyedList* pList);
