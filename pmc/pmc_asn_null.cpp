// CPmcAsnNull. It has no text form: get_text hands out an empty buffer with
// kNotImplemented.
#include "pmc_asn_null.h"

#include <new>

using NPmcResult::ECode;

// A NULL carries nothing beyond its type, so copying and comparing come down to a type check and a
// clone is simply a new object.
ECode CPmcAsnNull::accept(IPmcAsnVisitor* visitor) {
  if (visitor == nullptr) return NPmcResult::kInvalidArgument;
  return visitor->visit_null(this);
}

IPmcAsnValue* CPmcAsnNull::clone(ECode* result) {
  return finish_clone(new (std::nothrow) CPmcAsnNull(), result);
}

ECode CPmcAsnNull::copy_from(IPmcAsnValue* source) {
  // There is no content to take over; a source of another type is still refused, so a caller
  // learns of the mismatch.
  return same_type(source) ? NPmcResult::kSuccess : NPmcResult::kInvalidArgument;
}

void CPmcAsnNull::clear() {}

NPmcAsnValue::EAsnType CPmcAsnNull::get_type() {
  return NPmcAsnValue::kNull;
}

bool CPmcAsnNull::equals(IPmcAsnValue* other) {
  return same_type(other);
}

void CPmcAsnNull::get_interface(std::uint32_t id, void** out) {
  if (out == nullptr) return;
  // Its own identifier is answered here, the others by the base class.
  if (id == NPmcAsnInterface::kNull) {
    *out = this;
    return;
  }
  CPmcAsnValue::get_interface(id, out);
}
