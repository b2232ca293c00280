// CPmcPdu: one SNMP PDU with its bindings, header and v1 trap fields.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

// Declares the PDU object behind the IPmcPdu interface. A new one has type kNone, zero header
// numbers and null pointers for the binding list, the time stamp and the trap identifier. The list
// is made on demand by a private helper, so a PDU without one is a normal state.
class CPmcPdu final : public IPmcPdu, public CPmcHeapObject {
 public:
  CPmcPdu() = default;

  void destroy() override;
  void clear() override;
  IPmcPdu* clone(NPmcResult::ECode* result) override;
  NPmcResult::ECode copy(const IPmcPdu* other) override;
  NPmcResult::ECode copy_header(const IPmcPdu* other) override;
  bool equals(IPmcPdu* other) override;
  std::int32_t get_type() override;
  void set_type(std::int32_t type) override;
  IPmcVarBindList* get_var_bind_list() override;
  void set_var_bind_list(IPmcVarBindList* list) override;
  IPmcVarBindList* detach_var_bind_list() override;
  // CPmcSnmpReader::add_oid passes a null value here and destroys the identifier itself on
  // failure, so a failed call must leave oid with its caller.
  NPmcResult::ECode add_var_bind(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode append_var_bind(IPmcVarBind* binding) override;
  NPmcResult::ECode add_var_bind_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode prepend_var_bind(IPmcVarBind* binding) override;
  void take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) override;
  IPmcVarBind* take_first_var_bind() override;
  std::int32_t get_request_id() const override;
  std::int32_t get_error_status() const override;
  std::int32_t get_error_index() const override;
  void set_request_id(std::int32_t id) override;
  void set_error_status(std::int32_t status) override;
  void set_error_index(std::int32_t index) override;
  IPmcAsnValue* get_time_stamp() const override;
  IPmcAsnObjectID* get_trap_oid() const override;
  IPmcAsnValue* detach_time_stamp() override;
  IPmcAsnObjectID* detach_trap_oid() override;
  NPmcResult::ECode set_time_stamp(IPmcAsnValue* value) override;
  NPmcResult::ECode set_trap_oid(IPmcAsnValue* value) override;

 private:
  // Private, so outside code can neither put a PDU on the stack nor delete it; destroy ends its
  // life.
  ~CPmcPdu() override;

  // The binding list, made when there is none; null without memory.
  IPmcVarBindList* bindings();

  std::int32_t m_type = NPmcPduType::kNone;
  // Code that reads the field directly, not through bindings(), must allow for null.
  IPmcVarBindList* m_bindings = nullptr;
  std::int32_t m_requestId = 0;
  std::int32_t m_errorStatus = 0;
  std::int32_t m_errorIndex = 0;
  IPmcAsnValue* m_timeStamp = nullptr;
  IPmcAsnObjectID* m_trapOid = nullptr;
};
