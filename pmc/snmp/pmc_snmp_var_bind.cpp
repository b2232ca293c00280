// CPmcVarBind and CPmcVarBindList.
#include "snmp/pmc_snmp_var_bind.h"

#include <cstring>

#include "asn/pmc_asn_factories.h"
#include "asn/pmc_asn_object_id.h"
#include "snmp/pmc_snmp_parts.h"

using NPmcResult::ECode;

// ---- CPmcVarBind ----

CPmcVarBind::~CPmcVarBind() {
  // The binding owns both parts; either may be null here, as after take.
  pmc_release(m_oid);
  pmc_release(m_value);
}

// Makes count bindings, each with an empty identifier, from one allocation call. The value slots
// are handed out as raw room: nothing is constructed in them and m_value stays null, so the caller
// must build the value there and attach it. On failure no binding has been made.
bool CPmcVarBind::create_batch(std::uint32_t count, CPmcVarBind** bindings, CPmcObjectSlot* valueSlots,
                               ECode* result) {
  constexpr std::uint32_t kParts = 3;
  std::size_t sizes[kMaxBatch * kParts];
  CPmcObjectSlot slots[kMaxBatch * kParts];
  // The arrays above have a fixed size, so count must be checked before the loops index them.
  if (count == 0 || count > kMaxBatch || bindings == nullptr || valueSlots == nullptr) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return false;
  }
  // Each binding takes three neighbouring slots: number 2 has slot 6 for itself, 7 for its
  // identifier and 8 for its value.
  for (std::uint32_t i = 0; i < count; ++i) {
    sizes[i * kParts] = sizeof(CPmcVarBind);
    sizes[i * kParts + 1] = sizeof(CPmcAsnObjectID);
    sizes[i * kParts + 2] = pmc_asn_value_room();
  }
  if (!pmc_memory::AllocateObjects(sizes, count * kParts, slots)) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return false;
  }
  for (std::uint32_t i = 0; i < count; ++i) {
    // Default-initialised: no field is left without its initial value.
    bindings[i] = new (slots[i * kParts]) CPmcVarBind;
    bindings[i]->m_oid = new (slots[i * kParts + 1]) CPmcAsnObjectID;
    valueSlots[i] = slots[i * kParts + 2];
  }
  pmc_report(result, NPmcResult::kSuccess);
  return true;
}

// The last binding collects the shares because the list's destructor destroys in index order, so
// the collector outlives the others. When the last one is of a foreign class nothing is gathered,
// and the objects are released one by one.
void CPmcVarBind::gather_shares(IPmcVarBind* const* bindings, std::uint32_t count) {
  if (count == 0) return;
  auto* sink = dynamic_cast<CPmcVarBind*>(bindings[count - 1]);
  if (sink == nullptr) return;
  for (std::uint32_t i = 0; i < count; ++i) {
    CPmcVarBind* binding = sink;
    // The sink is not merged with itself; in the last round only its identifier and value are.
    if (i + 1 < count) {
      // Only the library's own bindings are made in its blocks.
      if (!pmc_memory::MergeShares(sink, dynamic_cast<const void*>(bindings[i]))) continue;
      binding = static_cast<CPmcVarBind*>(bindings[i]);
    }
    // dynamic_cast to const void* gives the start of the complete object; an interface pointer may
    // point inside it.
    if (binding->m_oid != nullptr) pmc_memory::MergeShares(sink, dynamic_cast<const void*>(binding->m_oid));
    if (binding->m_value != nullptr) pmc_memory::MergeShares(sink, dynamic_cast<const void*>(binding->m_value));
  }
}

void CPmcVarBind::destroy() {
  delete this;
}

// A deep copy, status included. After a failed identifier clone the value is not tried, so the
// first error is the one reported, and destroy releases whatever was already cloned.
IPmcVarBind* CPmcVarBind::clone(ECode* result) {
  CPmcVarBind* copy = new (std::nothrow) CPmcVarBind();
  if (copy == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  ECode code = NPmcResult::kSuccess;
  if (m_oid != nullptr) copy->m_oid = m_oid->clone_object_id(&code);
  if (code == NPmcResult::kSuccess && m_value != nullptr) copy->m_value = m_value->clone(&code);
  if (code != NPmcResult::kSuccess) {
    copy->destroy();
    pmc_report(result, code);
    return nullptr;
  }
  copy->m_status = m_status;
  pmc_report(result, NPmcResult::kSuccess);
  return copy;
}

// The status counts too: the same name and value with another status are not equal.
bool CPmcVarBind::equals(IPmcVarBind* other) {
  if (other == nullptr) return false;
  return pmc_same_parts(m_value, other->get_value()) && pmc_same_parts(m_oid, other->get_oid()) &&
         m_status == other->get_status();
}

// On success the binding owns both objects. The NULL value that stands in for a null argument is
// made before either field changes, so on failure the binding is as it was and the caller still
// owns oid.
ECode CPmcVarBind::set(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  if (value == nullptr) {
    ECode code = NPmcResult::kSuccess;
    value = pmc_create_asn_value(NPmcAsnValue::kNull, &code);
    if (value == nullptr) return code;
  }
  set_oid(oid);
  set_value(value);
  return NPmcResult::kSuccess;
}

ECode CPmcVarBind::assign(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  return set(oid, value);
}

// Ownership of each requested part moves to the caller; a part whose out pointer is null is
// released. The binding is left without either.
void CPmcVarBind::take(IPmcAsnObjectID** oid, IPmcAsnValue** value) {
  if (oid != nullptr) {
    *oid = m_oid;
    m_oid = nullptr;
  }
  if (value != nullptr) {
    *value = m_value;
    m_value = nullptr;
  }
  pmc_release(m_oid);
  pmc_release(m_value);
}

void CPmcVarBind::set_oid(IPmcAsnObjectID* oid) {
  // Without this test, setting the same object again would release it and then store the dead
  // pointer.
  if (oid == m_oid) return;
  pmc_release(m_oid);
  m_oid = oid;
}

void CPmcVarBind::set_value(IPmcAsnValue* value) {
  if (value == m_value) return;
  pmc_release(m_value);
  m_value = value;
}

std::int32_t CPmcVarBind::get_status() {
  return m_status;
}

void CPmcVarBind::set_status(std::int32_t status) {
  m_status = status;
}

// ---- CPmcVarBindList ----

CPmcVarBindList::~CPmcVarBindList() {
  // Bindings decoded together share a block, which then goes in one step.
  CPmcVarBind::gather_shares(m_items, m_count);
  for (std::uint32_t i = 0; i < m_count; ++i) m_items[i]->destroy();
  pmc_memory::Free(m_items);
}

void CPmcVarBindList::destroy() {
  delete this;
}

IPmcVarBindList* CPmcVarBindList::clone(ECode* result) {
  // copy_range refuses a start at or past the end, which for an empty list includes 0, so the
  // empty copy is made here.
  if (m_count == 0) {
    CPmcVarBindList* empty = new (std::nothrow) CPmcVarBindList();
    pmc_report(result, empty == nullptr ? NPmcResult::kOutOfMemory : NPmcResult::kSuccess);
    return empty;
  }
  return copy_range(0, m_count, result);
}

// Order matters: the same bindings in another sequence are not equal.
bool CPmcVarBindList::equals(IPmcVarBindList* other) {
  if (other == nullptr || other->count() != m_count) return false;
  for (std::uint32_t i = 0; i < m_count; ++i) {
    if (!m_items[i]->equals(other->at(i))) return false;
  }
  return true;
}

std::uint32_t CPmcVarBindList::count() {
  return m_count;
}

ECode CPmcVarBindList::reserve(std::uint32_t capacity) {
  if (capacity <= m_capacity) return NPmcResult::kSuccess;
  // Keeps the byte count within 32 bits where pointers take 4 bytes: 0x3FFFFFFF * 4 is 0xFFFFFFFC.
  if (capacity > 0x3FFFFFFFu) return NPmcResult::kOutOfMemory;
  auto** items = static_cast<IPmcVarBind**>(pmc_memory::Allocate(sizeof(IPmcVarBind*) * capacity));
  if (items == nullptr) return NPmcResult::kOutOfMemory;
  // Only the pointers move; the bindings stay where they are. An empty list may have a null
  // m_items, which memcpy must not be given.
  if (m_count > 0) std::memcpy(items, m_items, sizeof(IPmcVarBind*) * m_count);
  pmc_memory::Free(m_items);
  m_items = items;
  m_capacity = capacity;
  return NPmcResult::kSuccess;
}

// position must not exceed m_count; the callers here pass 0 or m_count. The list owns the binding
// only on success.
ECode CPmcVarBindList::insert(std::uint32_t position, IPmcVarBind* binding) {
  if (m_count == m_capacity) {
    // Capacity grows 0, 4, 8, 16 and so on. The test keeps the doubling from wrapping: 0x3FFFFFFF
    // gives at most 0x7FFFFFFE, which reserve then refuses.
    if (m_capacity > 0x3FFFFFFFu) return NPmcResult::kOutOfMemory;
    const ECode code = reserve(m_capacity == 0 ? 4 : m_capacity * 2);
    if (code != NPmcResult::kSuccess) return code;
  }
  if (position < m_count) {
    // The ranges overlap, hence memmove: with 3 bindings and position 0, slots 0 to 2 move to 1 to
    // 3.
    std::memmove(m_items + position + 1, m_items + position, sizeof(IPmcVarBind*) * (m_count - position));
  }
  m_items[position] = binding;
  ++m_count;
  return NPmcResult::kSuccess;
}

ECode CPmcVarBindList::insert_new(std::uint32_t position, IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  if (oid == nullptr) return NPmcResult::kInvalidArgument;
  CPmcVarBind* binding = new (std::nothrow) CPmcVarBind();
  if (binding == nullptr) return NPmcResult::kOutOfMemory;
  ECode code = binding->set(oid, value);
  if (code == NPmcResult::kSuccess) code = insert(position, binding);
  if (code != NPmcResult::kSuccess) {
    // The caller keeps its objects; only a NULL value made here goes.
    IPmcAsnObjectID* keptOid = nullptr;
    IPmcAsnValue* keptValue = nullptr;
    // Empties the binding first, as destroying it would otherwise release the caller's objects
    // too.
    binding->take(&keptOid, &keptValue);
    if (value == nullptr) pmc_release(keptValue);
    binding->destroy();
  }
  return code;
}

// index must be below m_count, or the length of the move wraps around; each caller checks this.
// With 4 bindings and index 1, two pointers move down. The capacity stays, and the binding passes
// to the caller.
IPmcVarBind* CPmcVarBindList::unlink(std::uint32_t index) {
  IPmcVarBind* binding = m_items[index];
  std::memmove(m_items + index, m_items + index + 1, sizeof(IPmcVarBind*) * (m_count - index - 1));
  --m_count;
  return binding;
}

ECode CPmcVarBindList::add(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  return insert_new(m_count, oid, value);
}

// The list takes the binding on success; on failure it stays with the caller, and copy_range
// destroys it there.
ECode CPmcVarBindList::append(IPmcVarBind* binding) {
  if (binding == nullptr) return NPmcResult::kInvalidArgument;
  return insert(m_count, binding);
}

ECode CPmcVarBindList::add_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  return insert_new(0, oid, value);
}

ECode CPmcVarBindList::prepend(IPmcVarBind* binding) {
  if (binding == nullptr) return NPmcResult::kInvalidArgument;
  return insert(0, binding);
}

// With a null out the binding is destroyed; otherwise the caller owns it.
ECode CPmcVarBindList::remove(std::uint32_t index, IPmcVarBind** out) {
  if (index >= m_count) return NPmcResult::kInvalidArgument;
  IPmcVarBind* binding = unlink(index);
  if (out != nullptr) {
    *out = binding;
  } else {
    binding->destroy();
  }
  return NPmcResult::kSuccess;
}

void CPmcVarBindList::take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) {
  // An empty list leaves both outputs untouched, so the caller must set them beforehand to tell
  // this case apart.
  if (m_count == 0) return;
  IPmcVarBind* binding = unlink(0);
  binding->take(oid, value);
  binding->destroy();
}

IPmcVarBind* CPmcVarBindList::take_first() {
  return m_count == 0 ? nullptr : unlink(0);
}

// The list keeps ownership of the binding it answers.
IPmcVarBind* CPmcVarBindList::at(std::uint32_t index) {
  return index < m_count ? m_items[index] : nullptr;
}

// Clones up to count bindings and trims a count that runs past the end: with 5 bindings, start 3
// and count 10, available is 2 and two are copied. One failed clone gives up the whole copy.
IPmcVarBindList* CPmcVarBindList::copy_range(std::uint32_t start, std::uint32_t count, ECode* result) {
  if (start >= m_count) {
    pmc_report(result, NPmcResult::kInvalidArgument);
    return nullptr;
  }
  CPmcVarBindList* copy = new (std::nothrow) CPmcVarBindList();
  if (copy == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  // Bounds by subtraction: start + count may not fit in 32 bits.
  const std::uint32_t available = m_count - start;
  const std::uint32_t taken = count < available ? count : available;
  for (std::uint32_t i = 0; i < taken; ++i) {
    ECode code = NPmcResult::kSuccess;
    IPmcVarBind* binding = m_items[start + i]->clone(&code);
    if (binding != nullptr) {
      code = copy->append(binding);
      if (code != NPmcResult::kSuccess) binding->destroy();
    }
    if (code != NPmcResult::kSuccess) {
      copy->destroy();
      pmc_report(result, code);
      return nullptr;
    }
  }
  pmc_report(result, NPmcResult::kSuccess);
  return copy;
}

// Moves the pointers instead of cloning, so each binding has one owner throughout. With 5 bindings
// and count 2, the new list gets the first two and this one keeps three; a count past the end
// moves them all, and 0 gives an empty list.
IPmcVarBindList* CPmcVarBindList::split_front(std::uint32_t count, ECode* result) {
  CPmcVarBindList* front = new (std::nothrow) CPmcVarBindList();
  if (front == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  const std::uint32_t moved = count < m_count ? count : m_count;
  if (moved > 0) {
    // Both allocations come before any pointer moves, so a failure leaves this list whole.
    front->m_items = static_cast<IPmcVarBind**>(pmc_memory::Allocate(sizeof(IPmcVarBind*) * moved));
    if (front->m_items == nullptr) {
      front->destroy();
      pmc_report(result, NPmcResult::kOutOfMemory);
      return nullptr;
    }
    std::memcpy(front->m_items, m_items, sizeof(IPmcVarBind*) * moved);
    front->m_count = moved;
    front->m_capacity = moved;
    std::memmove(m_items, m_items + moved, sizeof(IPmcVarBind*) * (m_count - moved));
    m_count -= moved;
  }
  pmc_report(result, NPmcResult::kSuccess);
  return front;
}

// index counts from 1, as the error index of SNMP does: 2 gives status to m_items[1] and
// kOtherBindingFailed to the rest. With 0, a negative index or one past the end, no binding gets
// status.
std::uint32_t CPmcVarBindList::mark_error(std::int32_t status, std::int32_t index) {
  for (std::uint32_t i = 0; i < m_count; ++i) {
    const bool failed = index > 0 && static_cast<std::uint32_t>(index) - 1 == i;
    m_items[i]->set_status(failed ? status : NPmcSnmp::kOtherBindingFailed);
  }
  return m_count;
}

// Answers how many bindings were marked, 0 for an empty list.
std::uint32_t CPmcVarBindList::set_all_status(std::int32_t status) {
  for (std::uint32_t i = 0; i < m_count; ++i) m_items[i]->set_status(status);
  return m_count;
}
