// One table walk's decisions, apart from the network: after each GetNext
// reply, whether the row is added and the walk goes on. A row is added while
// the reply's first name lies under (or over) the root and sorts after the
// name asked for in numeric order, so a walk ends on an agent that repeats a
// name (an SNMPv1 agent past its view answers noSuchName with the request's
// names) or goes back, and after kPmcWalkRowLimit rows on one that never
// stops.
#pragma once

#include <cstdint>

#include "base/pmc_string.h"
#include "snmp/pmc_snmp.h"

class CPmcTableWalk {
 public:
  enum EStep : std::int32_t {
    kGoOn = 0,
    kStop = 1,
  };

  // root is lent and must outlive the walk.
  explicit CPmcTableWalk(IPmcAsnObjectID* root) : m_root(root) {}

  // Notes the first name of the request about to be sent; 0, or -3.
  NPmcResult::ECode start(IPmcPdu* request);
  // Looks at the reply that replaced the request's bindings: adds a clone of
  // it at the end of out and answers kGoOn, or answers kStop with *code 0
  // (the table ended) or an error (-7 for a reply without bindings).
  EStep step(IPmcPdu* reply, IPmcPduList* out, NPmcResult::ECode* code);
  std::uint32_t rows() const { return m_rows; }

 private:
  IPmcAsnObjectID* m_root;
  CPmcString m_previous;  // the first name of the last request
  std::uint32_t m_rows = 0;
};
