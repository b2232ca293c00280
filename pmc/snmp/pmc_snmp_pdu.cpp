// CPmcPdu.
#include "snmp/pmc_snmp_pdu.h"

#include "snmp/pmc_snmp_parts.h"

using NPmcResult::ECode;

// Holds the scalar header fields of a PDU and three parts it owns, each of which may be absent:
// the binding list, the time stamp and the trap OID. Setters release the old part and take the new
// one, getters lend, and detach calls empty the field so that the destructor leaves that part
// alone. Adding a binding goes through bindings(), which makes the list on first use, while taking
// the first one never makes a list. clone fills a new PDU through copy, which runs copy_header and
// then clones the bindings.
CPmcPdu::~CPmcPdu() {
  // A binding list made in this PDU's block gives its share back with it.
  if (m_bindings != nullptr) pmc_memory::MergeShares(this, dynamic_cast<const void*>(m_bindings));
  // Has to follow the merge above, whose dynamic_cast needs the list alive.
  pmc_release(m_bindings);
  pmc_release(m_timeStamp);
  pmc_release(m_trapOid);
}

void CPmcPdu::destroy() {
  delete this;
}

void CPmcPdu::clear() {
  pmc_release(m_bindings);
  pmc_release(m_timeStamp);
  pmc_release(m_trapOid);
  m_type = NPmcPduType::kNone;
  m_errorStatus = -1;
  m_errorIndex = 0;
}

IPmcPdu* CPmcPdu::clone(ECode* result) {
  return pmc_clone_by_copy<CPmcPdu, IPmcPdu>(static_cast<const IPmcPdu*>(this), result);
}

ECode CPmcPdu::copy(const IPmcPdu* other) {
  if (other == nullptr) return NPmcResult::kInvalidArgument;
  ECode code = copy_header(other);
  if (code != NPmcResult::kSuccess) return code;
  // The getter is not const, hence the cast; the other PDU's list is only cloned.
  IPmcVarBindList* theirs = const_cast<IPmcPdu*>(other)->get_var_bind_list();
  IPmcVarBindList* list = nullptr;
  if (theirs != nullptr) {
    list = theirs->clone(&code);
    if (list == nullptr) return code;
  }
  // The new list is complete before the old one is released, so a failed clone keeps the old
  // bindings, and copying a PDU onto itself works. When other has no list, null is passed and the
  // bindings here are released.
  set_var_bind_list(list);
  return NPmcResult::kSuccess;
}

ECode CPmcPdu::copy_header(const IPmcPdu* other) {
  if (other == nullptr) return NPmcResult::kInvalidArgument;
  // The clones first, so that a failure leaves this PDU as it was.
  ECode code = NPmcResult::kSuccess;
  IPmcAsnValue* stamp = nullptr;
  IPmcAsnObjectID* trap = nullptr;
  if (other->get_time_stamp() != nullptr) {
    stamp = other->get_time_stamp()->clone(&code);
    if (stamp == nullptr) return code;
  }
  if (other->get_trap_oid() != nullptr) {
    trap = other->get_trap_oid()->clone_object_id(&code);
    if (trap == nullptr) {
      // The cloned stamp belongs to no PDU yet, so it would leak if it were not released here.
      pmc_release(stamp);
      return code;
    }
  }
  // Nothing from here on can fail, so the header changes as a whole or not at all.
  m_type = const_cast<IPmcPdu*>(other)->get_type();
  m_requestId = other->get_request_id();
  m_errorStatus = other->get_error_status();
  m_errorIndex = other->get_error_index();
  // Only a stamp that other has replaces the one here; otherwise the present one stays. The trap
  // OID below follows the same rule.
  if (stamp != nullptr) {
    pmc_release(m_timeStamp);
    m_timeStamp = stamp;
  }
  if (trap != nullptr) {
    pmc_release(m_trapOid);
    m_trapOid = trap;
  }
  return NPmcResult::kSuccess;
}

bool CPmcPdu::equals(IPmcPdu* other) {
  // A PDU of type -1, such as one just cleared, equals nothing, not even itself.
  if (other == nullptr || m_type == NPmcPduType::kNone || other->get_type() != m_type) return false;
  // Traps are told apart by time stamp and trap OID; their request id and error fields are not
  // compared. The other types compare just those three numbers.
  if (m_type == NPmcPduType::kTrap) {
    if (!pmc_same_parts(m_timeStamp, other->get_time_stamp())) return false;
    if (!pmc_same_parts(m_trapOid, other->get_trap_oid())) return false;
  } else if (m_requestId != other->get_request_id() || m_errorIndex != other->get_error_index() ||
             m_errorStatus != other->get_error_status()) {
    return false;
  }
  IPmcVarBindList* theirs = other->get_var_bind_list();
  // A missing list and an empty one differ: add_var_bind with a null oid fails with -2 but has
  // already made the list, so that PDU no longer equals one without a list.
  if (m_bindings == nullptr || theirs == nullptr) return m_bindings == theirs;
  return m_bindings->equals(theirs);
}

std::int32_t CPmcPdu::get_type() {
  return m_type;
}

void CPmcPdu::set_type(std::int32_t type) {
  m_type = type;
}

IPmcVarBindList* CPmcPdu::get_var_bind_list() {
  return m_bindings;
}

void CPmcPdu::set_var_bind_list(IPmcVarBindList* list) {
  // Passing the held list again must not release it, since the field would then point at a
  // destroyed list.
  if (list == m_bindings) return;
  pmc_release(m_bindings);
  m_bindings = list;
}

IPmcVarBindList* CPmcPdu::detach_var_bind_list() {
  IPmcVarBindList* list = m_bindings;
  m_bindings = nullptr;
  return list;
}

IPmcVarBindList* CPmcPdu::bindings() {
  // The code is not asked for because null already says there is no memory; the field then stays
  // null and the next call tries again.
  if (m_bindings == nullptr) m_bindings = pms_create_var_bind_list(nullptr);
  return m_bindings;
}

ECode CPmcPdu::add_var_bind(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  IPmcVarBindList* list = bindings();
  // On -3 the list was never reached, so oid and value still belong to the caller; the three
  // operations below work the same way.
  return list == nullptr ? NPmcResult::kOutOfMemory : list->add(oid, value);
}

ECode CPmcPdu::append_var_bind(IPmcVarBind* binding) {
  IPmcVarBindList* list = bindings();
  return list == nullptr ? NPmcResult::kOutOfMemory : list->append(binding);
}

ECode CPmcPdu::add_var_bind_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) {
  IPmcVarBindList* list = bindings();
  return list == nullptr ? NPmcResult::kOutOfMemory : list->add_front(oid, value);
}

ECode CPmcPdu::prepend_var_bind(IPmcVarBind* binding) {
  IPmcVarBindList* list = bindings();
  return list == nullptr ? NPmcResult::kOutOfMemory : list->prepend(binding);
}

void CPmcPdu::take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) {
  // Without a list neither out pointer is written, so a caller that tests them afterwards must set
  // them to null first.
  if (m_bindings != nullptr) m_bindings->take_first_binding(oid, value);
}

IPmcVarBind* CPmcPdu::take_first_var_bind() {
  return m_bindings == nullptr ? nullptr : m_bindings->take_first();
}

std::int32_t CPmcPdu::get_request_id() const {
  return m_requestId;
}

std::int32_t CPmcPdu::get_error_status() const {
  return m_errorStatus;
}

std::int32_t CPmcPdu::get_error_index() const {
  return m_errorIndex;
}

void CPmcPdu::set_request_id(std::int32_t id) {
  m_requestId = id;
}

void CPmcPdu::set_error_status(std::int32_t status) {
  m_errorStatus = status;
}

void CPmcPdu::set_error_index(std::int32_t index) {
  m_errorIndex = index;
}

IPmcAsnValue* CPmcPdu::get_time_stamp() const {
  return m_timeStamp;
}

IPmcAsnObjectID* CPmcPdu::get_trap_oid() const {
  return m_trapOid;
}

IPmcAsnValue* CPmcPdu::detach_time_stamp() {
  IPmcAsnValue* stamp = m_timeStamp;
  m_timeStamp = nullptr;
  return stamp;
}

IPmcAsnObjectID* CPmcPdu::detach_trap_oid() {
  IPmcAsnObjectID* trap = m_trapOid;
  m_trapOid = nullptr;
  return trap;
}

ECode CPmcPdu::set_time_stamp(IPmcAsnValue* value) {
  // Null passes this check and releases the stamp below; a value of another type is refused before
  // anything changes.
  if (value != nullptr && value->get_type() != NPmcAsnValue::kTimeTicks) return NPmcResult::kInvalidArgument;
  if (value != m_timeStamp) {
    pmc_release(m_timeStamp);
    m_timeStamp = value;
  }
  return NPmcResult::kSuccess;
}

ECode CPmcPdu::set_trap_oid(IPmcAsnValue* value) {
  IPmcAsnObjectID* trap = nullptr;
  if (value != nullptr) {
    if (value->get_type() != NPmcAsnValue::kObjectId) return NPmcResult::kInvalidArgument;
    // The field keeps the object identifier interface of the value, not the value pointer passed
    // in.
    trap = value->get_object_id();
    if (trap == nullptr) return NPmcResult::kInvalidArgument;
  }
  // Compares trap rather than value because trap is what the field holds; setting the held OID
  // again must not destroy it. A null value leaves trap null and so just releases the old one.
  if (trap != m_trapOid) {
    pmc_release(m_trapOid);
    m_trapOid = trap;
  }
  return NPmcResult::kSuccess;
}
