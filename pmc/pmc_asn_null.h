// The NULL value: no data, every NULL equal to every other.
#pragma once

#include "pmc_asn_value.h"

class CPmcAsnNull : public CPmcAsnValue {
 public:
  CPmcAsnNull() = default;

  NPmcResult::ECode accept(IPmcAsnVisitor* visitor) override;
  IPmcAsnValue* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy_from(IPmcAsnValue* source) override;
  void clear() override;
  NPmcAsnValue::EAsnType get_type() override;
  bool equals(IPmcAsnValue* other) override;
  void get_interface(std::uint32_t id, void** out) override;
};
