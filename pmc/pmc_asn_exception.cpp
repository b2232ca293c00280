// CPmcAsnException.
#include "pmc_asn_exception.h"

#include <new>

using NPmcResult::ECode;

// An exception value is nothing but its type number, so copying, cloning and comparing all work on
// that number, and accept hands the object to the visitor's one exception operation.
ECode CPmcAsnException::accept(IPmcAsnVisitor* visitor) {
  if (visitor == nullptr) return NPmcResult::kInvalidArgument;
  return visitor->visit_exception(this);
}

IPmcAsnValue* CPmcAsnException::clone(ECode* result) {
  return finish_clone(new (std::nothrow) CPmcAsnException(m_type), result);
}

ECode CPmcAsnException::copy_from(IPmcAsnValue* source) {
  if (!same_type(source)) return NPmcResult::kInvalidArgument;
  void* part = nullptr;
  // The pointer comes back through void, so only an object that answers this identifier may be
  // cast below; part starts null to catch a source that leaves it unset.
  source->get_interface(NPmcAsnInterface::kException, &part);
  if (part == nullptr) return NPmcResult::kInvalidArgument;
  m_type = static_cast<CPmcAsnException*>(part)->m_type;
  return NPmcResult::kSuccess;
}

// The type is the whole value, so a cleared exception keeps it.
void CPmcAsnException::clear() {}

NPmcAsnValue::EAsnType CPmcAsnException::get_type() {
  return m_type;
}

bool CPmcAsnException::equals(IPmcAsnValue* other) {
  return same_type(other);
}

void CPmcAsnException::get_interface(std::uint32_t id, void** out) {
  if (out == nullptr) return;
  if (id == NPmcAsnInterface::kException) {
    *out = this;
    return;
  }
  CPmcAsnValue::get_interface(id, out);
}
