// What the message objects share about their parts: releasing one, comparing
// two that may be absent, and a clone made by copy.
#pragma once

#include <new>

#include "asn/pmc_asn_value.h"
#include "base/pmc_result.h"

// Destroys part when there is one and leaves the field empty.
template <class Part>
void pmc_release(Part*& part) {
  if (part != nullptr) part->destroy();
  part = nullptr;
}

// Two parts are equal when both are absent or both are present and equal.
inline bool pmc_same_parts(IPmcAsnValue* mine, IPmcAsnValue* theirs) {
  if (mine == nullptr || theirs == nullptr) return mine == theirs;
  return mine->equals(theirs);
}

// A new Made filled by its copy of source; on failure it is destroyed and null
// answered with the code.
template <class Made, class Answer, class Source>
Answer* pmc_clone_by_copy(const Source* source, NPmcResult::ECode* result) {
  Made* made = new (std::nothrow) Made();
  if (made == nullptr) {
    pmc_report(result, NPmcResult::kOutOfMemory);
    return nullptr;
  }
  const NPmcResult::ECode code = made->copy(source);
  pmc_report(result, code);
  if (code != NPmcResult::kSuccess) {
    made->destroy();
    return nullptr;
  }
  return made;
}
