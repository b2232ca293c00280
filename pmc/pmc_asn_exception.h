// The exception values a variable binding carries in place of a value:
// noSuchObject, noSuchInstance and endOfMibView. The type is fixed when the
// object is made.
#pragma once

#include "pmc_asn_value.h"

class CPmcAsnException : public CPmcAsnValue {
 public:
  // type is kNoSuchObject, kNoSuchInstance or kEndOfMibView.
  explicit CPmcAsnException(NPmcAsnValue::EAsnType type) : m_type(type) {}

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  // Takes over the source's type number.
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;

 private:
  NPmcAsnValue::EAsnType m_type;
};
