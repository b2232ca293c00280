// The page engine's keyed list: one zero-filled global block per node.
#include "page_engine/keyed_list.h"

namespace {

// GPTR zeroes the block, so pNext is null until the caller links the node. Only the pointer pData
// is stored, not what it points to.
KeyedListNode* NewNode(ULONG_PTR key, ULONG_PTR subkey, LPVOID pData) {
  auto* node = static_cast<KeyedListNode*>(GlobalAlloc(GPTR, sizeof(KeyedListNode)));
  if (node == nullptr) return nullptr;
  node->key = key;
  node->subkey = subkey;
  node->pData = pData;
  return node;
}

// The node at insertion position i: n - (i + 1) steps from the head.
KeyedListNode* NodeAt(const KeyedList* pList, INT i, KeyedListNode** ppPrevious) {
  if (pList == nullptr || i < 0 || i >= pList->cNodes) return nullptr;
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = pList->pHead;
  // With 3 nodes, position 0 takes 2 steps to the oldest node at the tail, and position 2 takes
  // none and stops at the head, where previous stays null.
  for (INT step = pList->cNodes - (i + 1); step > 0 && node != nullptr; --step) {
    previous = node;
    node = node->pNext;
  }
  if (ppPrevious != nullptr) *ppPrevious = previous;
  return node;
}

// pPrevious must be the node directly before pNode, and null only if pNode is the head; otherwise
// the nodes between them would drop out of the list. The data stays with its owner.
void Unlink(KeyedList* pList, KeyedListNode* pNode, KeyedListNode* pPrevious) {
  if (pPrevious != nullptr)
    pPrevious->pNext = pNode->pNext;
  else
    pList->pHead = pNode->pNext;
  --pList->cNodes;
  GlobalFree(pNode);
}

}  // namespace

KeyedList* PG_CreateList() {
  return static_cast<KeyedList*>(GlobalAlloc(GPTR, sizeof(KeyedList)));
}

void PG_DestroyList(KeyedList** ppList) {
  if (ppList == nullptr || *ppList == nullptr) return;
  KeyedListNode* node = (*ppList)->pHead;
  while (node != nullptr) {
    // The link has to be read before the node holding it is freed.
    KeyedListNode* next = node->pNext;
    GlobalFree(node);
    node = next;
  }
  GlobalFree(*ppList);
  *ppList = nullptr;
}

BOOL PG_PushListNode(KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey, LPVOID pData) {
  // Null data is refused, so a null answer from PG_FindListData can only mean that no node
  // matched.
  if (pList == nullptr || pData == nullptr) return FALSE;
  KeyedListNode* node = NewNode(key, subkey, pData);
  if (node == nullptr) return FALSE;
  node->pNext = pList->pHead;
  pList->pHead = node;
  ++pList->cNodes;
  return TRUE;
}

KeyedListNode* PG_FindListNode(const KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey,
                               KeyedListNode** ppPrevious) {
  if (ppPrevious != nullptr) *ppPrevious = nullptr;
  if (pList == nullptr) return nullptr;
  KeyedListNode* previous = nullptr;
  for (KeyedListNode* node = pList->pHead; node != nullptr; node = node->pNext) {
    // Pushing does not look for duplicates, so of several matching nodes the one nearest the head
    // wins. Removing it brings the next match back into view.
    if (node->key == key && (subkey == PG_ANY_SUBKEY || node->subkey == subkey)) {
      if (ppPrevious != nullptr) *ppPrevious = previous;
      return node;
    }
    previous = node;
  }
  return nullptr;
}

LPVOID PG_FindListData(const KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey) {
  KeyedListNode* node = PG_FindListNode(pList, key, subkey, nullptr);
  return node != nullptr ? node->pData : nullptr;
}

BOOL PG_RemoveListNode(KeyedList* pList, ULONG_PTR key, ULONG_PTR subkey) {
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = PG_FindListNode(pList, key, subkey, &previous);
  if (node == nullptr) return FALSE;
  Unlink(pList, node, previous);
  return TRUE;
}

LPVOID PG_GetFirstListData(const KeyedList* pList, KeyedListNode** ppNext) {
  if (ppNext != nullptr) *ppNext = nullptr;
  if (pList == nullptr || pList->pHead == nullptr) return nullptr;
  if (ppNext != nullptr) *ppNext = pList->pHead->pNext;
  return pList->pHead->pData;
}

LPVOID PG_GetNextListData(KeyedListNode** ppNode) {
  if (ppNode == nullptr || *ppNode == nullptr) return nullptr;
  // The cursor moves on before the data is returned. The caller may therefore remove the node just
  // visited, but not the one the cursor now points to.
  KeyedListNode* node = *ppNode;
  *ppNode = node->pNext;
  return node->pData;
}

LPVOID PG_GetListDataAt(const KeyedList* pList, INT i) {
  KeyedListNode* node = NodeAt(pList, i, nullptr);
  return node != nullptr ? node->pData : nullptr;
}

BOOL PG_RemoveListNodeAt(KeyedList* pList, INT i) {
  KeyedListNode* previous = nullptr;
  KeyedListNode* node = NodeAt(pList, i, &previous);
  if (node == nullptr) return FALSE;
  Unlink(pList, node, previous);
  return TRUE;
}

BOOL PG_InsertListNodeAt(KeyedList* pList, INT i, ULONG_PTR key, ULONG_PTR subkey, LPVOID pData) {
  if (pData == nullptr) return FALSE;
  // A node must already hold position i, so an empty list and a position equal to the count are
  // both refused; PG_PushListNode adds at that end.
  KeyedListNode* there = NodeAt(pList, i, nullptr);
  if (there == nullptr) return FALSE;
  KeyedListNode* node = NewNode(key, subkey, pData);
  if (node == nullptr) return FALSE;
  // Nearer the tail than the node it displaces: that one moves up by one.
  node->pNext = there->pNext;
  // With C, B, A from the head, inserting at 1 finds B and gives C, B, new, A: the new node is 1,
  // B becomes 2 and C becomes 3. The head never changes, because the displaced node stays in
  // front.
  there->pNext = node;
  ++pList->cNodes;
  return TRUE;
}

INT PG_GetListCount(const KeyedList* pList) {
  return pList != nullptr ? pList->cNodes : -1;
}
