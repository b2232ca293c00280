// The NULL value: no data, every NULL equal to every other. It has no text
// form: get_text hands out an empty buffer with kNotImplemented.
#pragma once

#include "asn/pmc_asn_value_class.h"

class CPmcAsnNull final : public CPmcAsnValueClass<CPmcAsnNull, CPmcAsnValue, NPmcAsnValue::kNull,
                                                   NPmcAsnInterface::kNull, &IPmcAsnVisitor::visit_null> {
 public:
  CPmcAsnNull() = default;
};
