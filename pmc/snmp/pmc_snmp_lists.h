// The owned lists of PDUs and packets: one doubly linked list with a sentinel
// node, whose element policy adopts elements and destroys them through their
// own destroy.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

// Adopting keeps the element itself; disposing destroys it.
template <class Element>
class CPmcDestroyPolicy final : public IPmcListPolicy<Element> {
 public:
  // Answers its argument, so with this policy the list stores the caller's own pointer and no
  // second object is made.
  Element* adopt(Element* element) override { return element; }
  void dispose(Element* element) override {
    if (element != nullptr) element->destroy();
  }
};

// The nodes form a ring closed by m_sentinel: its next is the first element's node, its previous
// the last one's. No link is ever null, so inserting and unlinking need no special case for an
// empty list or for either end.
template <class Interface, class Element>
class CPmcOwningList final : public Interface, public CPmcHeapObject {
 public:
  // An empty ring is the sentinel pointing at itself. Nodes hold the address of m_sentinel, so a
  // list in use must stay where it was made.
  CPmcOwningList() { m_sentinel.previous = m_sentinel.next = &m_sentinel; }

  // In an empty list m_sentinel.next is the sentinel itself, so push_front and push_back then do
  // the same.
  NPmcResult::ECode push_front(Element* element) override { return insert_before(m_sentinel.next, element); }
  NPmcResult::ECode push_back(Element* element) override { return insert_before(&m_sentinel, element); }
  void remove_first() override {
    // Without the count check an empty list would unlink and delete the sentinel, which is a
    // member and not a heap node.
    if (m_count > 0) dispose(unlink(m_sentinel.next));
  }
  void remove_last() override {
    if (m_count > 0) dispose(unlink(m_sentinel.previous));
  }
  void clear() override {
    while (m_count > 0) remove_first();
  }
  std::uint32_t count() override { return m_count; }
  IPmcListIterator* create_iterator(NPmcResult::ECode* result) override {
    Position* it = new (std::nothrow) Position();
    if (it == nullptr) {
      pmc_report(result, NPmcResult::kOutOfMemory);
      return nullptr;
    }
    // In an empty list this is already the sentinel, so the first item_at answers null.
    it->node = m_sentinel.next;
    pmc_report(result, NPmcResult::kSuccess);
    return it;
  }
  // Removing elements does not adjust open positions; one that stood on a removed node must be
  // reset here before it is used again.
  void reset_iterator(IPmcListIterator* it) override {
    if (it != nullptr) position(it)->node = m_sentinel.next;
  }
  // The interface's destructor is protected and not virtual, so the delete has to go through
  // Position; null is harmless.
  void destroy_iterator(IPmcListIterator* it) override { delete position(it); }
  Element* item_at(IPmcListIterator* it) override {
    if (it == nullptr || position(it)->node == &m_sentinel) return nullptr;
    return position(it)->node->element;
  }
  void advance(IPmcListIterator* it) override {
    // The end position stays put; stepping on from the sentinel would wrap round to the first
    // element.
    if (it != nullptr && position(it)->node != &m_sentinel) position(it)->node = position(it)->node->next;
  }
  void detach_at(IPmcListIterator* it) override {
    if (it == nullptr || position(it)->node == &m_sentinel) return;
    Node* node = position(it)->node;
    // The position moves on first, because unlink frees the node that holds the next link.
    position(it)->node = node->next;
    // The element unlink answers is dropped here, so a caller without the pointer from item_at has
    // no way left to destroy it.
    unlink(node);
  }
  IPmcListPolicy<Element>* get_policy() override { return &m_policy; }
  void destroy() override { delete this; }

 private:
  struct Node : CPmcHeapObject {
    Node* previous = nullptr;
    Node* next = nullptr;
    Element* element = nullptr;
  };
  struct Position final : IPmcListIterator, CPmcHeapObject {
    Node* node = nullptr;
  };

  ~CPmcOwningList() override { clear(); }

  // The cast is unchecked: the iterator must come from create_iterator of the same list type.
  static Position* position(IPmcListIterator* it) { return static_cast<Position*>(it); }

  NPmcResult::ECode insert_before(Node* next, Element* element) {
    if (element == nullptr) return NPmcResult::kInvalidArgument;
    Node* node = new (std::nothrow) Node();
    if (node == nullptr) return NPmcResult::kOutOfMemory;
    node->element = m_policy.adopt(element);
    // The node is not linked yet, so deleting it leaves the list as it was and the element with
    // the caller.
    if (node->element == nullptr) {
      delete node;
      return NPmcResult::kOutOfMemory;
    }
    node->next = next;
    node->previous = next->previous;
    // Uses next->previous before the following line overwrites it. For push_back on a list holding
    // A, next is the sentinel and next->previous is A, so the new node lands between them.
    next->previous->next = node;
    next->previous = node;
    ++m_count;
    return NPmcResult::kSuccess;
  }
  // Takes node out of the chain and frees it; answers its element.
  Element* unlink(Node* node) {
    node->previous->next = node->next;
    node->next->previous = node->previous;
    Element* element = node->element;
    delete node;
    --m_count;
    return element;
  }
  void dispose(Element* element) { m_policy.dispose(element); }

  Node m_sentinel;
  // Changed only by insert_before and unlink, so it equals the number of nodes without the
  // sentinel.
  std::uint32_t m_count = 0;
  CPmcDestroyPolicy<Element> m_policy;
};

using CPmcPduList = CPmcOwningList<IPmcPduList, IPmcPdu>;
using CPmcSnmpPacketList = CPmcOwningList<IPmcSnmpPacketList, IPmcSnmpPacket>;
