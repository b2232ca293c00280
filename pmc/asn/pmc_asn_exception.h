// The exception values a variable binding carries in place of a value:
// noSuchObject, noSuchInstance and endOfMibView. The type is fixed when the
// object is made; two exception values are equal when their types are.
#pragma once

#include <new>

#include "asn/pmc_asn_value_class.h"

class CPmcAsnException final
    : public CPmcAsnValueClass<CPmcAsnException, CPmcAsnValue, NPmcAsnValue::kNoSuchObject,
                               NPmcAsnInterface::kException, &IPmcAsnVisitor::visit_exception> {
 public:
  // type is kNoSuchObject, kNoSuchInstance or kEndOfMibView.
  explicit CPmcAsnException(NPmcAsnValue::EAsnType type) : m_type(type) {}

 protected:
  friend CPmcAsnValueClass;
  // The stored number, in place of the one type of the class.
  NPmcAsnValue::EAsnType type_number() { return m_type; }
  // A clone keeps the type: copy_from only accepts a value of the same type.
  CPmcAsnValue* blank() { return new (std::nothrow) CPmcAsnException(m_type); }

 private:
  NPmcAsnValue::EAsnType m_type;
};
