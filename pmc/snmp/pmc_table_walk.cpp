// The decisions of a table walk.
#include "snmp/pmc_table_walk.h"

#include "snmp/pmc_get_data.h"
#include "snmp/pmc_oid_order.h"

namespace {

// The text of the first binding's name, or null when there is none. A decoded
// name makes its text when first asked: when that fails, failure says why.
const char* walk_first_name(IPmcPdu* pdu, IPmcAsnObjectID** oid, std::uint32_t* length, NPmcResult::ECode* failure) {
  *failure = NPmcResult::kSuccess;
  IPmcVarBindList* list = pdu->get_var_bind_list();
  if (list == nullptr || list->count() == 0) return nullptr;
  IPmcVarBind* binding = list->at(0);
  *oid = binding == nullptr ? nullptr : binding->get_oid();
  if (*oid == nullptr) return nullptr;
  const std::uint8_t* bytes = (*oid)->get_bytes(length, failure);
  return bytes == nullptr ? nullptr : reinterpret_cast<const char*>(bytes);
}

}  // namespace

NPmcResult::ECode CPmcTableWalk::start(IPmcPdu* request) {
  IPmcAsnObjectID* oid = nullptr;
  std::uint32_t length = 0;
  NPmcResult::ECode failure = NPmcResult::kSuccess;
  const char* name = walk_first_name(request, &oid, &length, &failure);
  if (failure == NPmcResult::kOutOfMemory) return failure;
  m_previous.assign(name == nullptr ? "" : name, name == nullptr ? 0 : length);
  return m_previous.length() == (name == nullptr ? 0 : length) ? NPmcResult::kSuccess : NPmcResult::kOutOfMemory;
}

CPmcTableWalk::EStep CPmcTableWalk::step(IPmcPdu* reply, IPmcPduList* out, NPmcResult::ECode* code) {
  IPmcAsnObjectID* oid = nullptr;
  std::uint32_t length = 0;
  NPmcResult::ECode failure = NPmcResult::kSuccess;
  const char* name = walk_first_name(reply, &oid, &length, &failure);
  if (name == nullptr) {
    *code = failure == NPmcResult::kOutOfMemory ? failure : NPmcResult::kNoResult;
    return kStop;
  }
  *code = NPmcResult::kSuccess;
  const std::int32_t relation = oid->compare(m_root, code);
  if (*code != NPmcResult::kSuccess) return kStop;
  // 1 and 2: one of the two lies under the other, so the row is the table's.
  if (relation != 1 && relation != 2) return kStop;
  if (pmc_oid_numeric_order(name, length, m_previous.c_str(), m_previous.length()) <= 0) return kStop;

  IPmcPdu* row = reply->clone(code);
  if (row == nullptr) {
    if (*code == NPmcResult::kSuccess) *code = NPmcResult::kOutOfMemory;
    return kStop;
  }
  *code = out->push_back(row);
  if (*code != NPmcResult::kSuccess) {
    row->destroy();
    return kStop;
  }
  ++m_rows;
  m_previous.assign(name, length);
  if (m_previous.length() != length) {
    *code = NPmcResult::kOutOfMemory;
    return kStop;
  }
  return m_rows >= kPmcWalkRowLimit ? kStop : kGoOn;
}
