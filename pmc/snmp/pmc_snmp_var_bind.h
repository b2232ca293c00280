// CPmcVarBind and CPmcVarBindList: a name with its value and status, and the
// ordered array of them that a PDU carries.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

class CPmcVarBind final : public IPmcVarBind, public CPmcHeapObject {
 public:
  CPmcVarBind() = default;

  // A new binding made in one block with an empty identifier and room for a
  // value of any type (*valueSlot, written; for pmc_create_asn_value_in or
  // pmc_memory::FreeObject): a decoded binding costs one heap block instead
  // of three, and its parts still leave and die one by one. Null with
  // kOutOfMemory.
  static CPmcVarBind* create_with_parts(CPmcObjectSlot* valueSlot, NPmcResult::ECode* result);

  void destroy() override;
  IPmcVarBind* clone(NPmcResult::ECode* result) override;
  bool equals(IPmcVarBind* other) override;
  NPmcResult::ECode set(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode assign(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  void take(IPmcAsnObjectID** oid, IPmcAsnValue** value) override;
  void set_oid(IPmcAsnObjectID* oid) override;
  void set_value(IPmcAsnValue* value) override;
  IPmcAsnObjectID* get_oid() override;
  IPmcAsnValue* get_value() override;
  std::int32_t get_status() override;
  void set_status(std::int32_t status) override;

 private:
  ~CPmcVarBind() override;

  IPmcAsnObjectID* m_oid = nullptr;
  IPmcAsnValue* m_value = nullptr;
  std::int32_t m_status = 0;
};

class CPmcVarBindList final : public IPmcVarBindList, public CPmcHeapObject {
 public:
  CPmcVarBindList() = default;

  void destroy() override;
  IPmcVarBindList* clone(NPmcResult::ECode* result) override;
  bool equals(IPmcVarBindList* other) override;
  std::uint32_t count() override;
  NPmcResult::ECode add(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode append(IPmcVarBind* binding) override;
  NPmcResult::ECode add_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode prepend(IPmcVarBind* binding) override;
  NPmcResult::ECode remove(std::uint32_t index, IPmcVarBind** out) override;
  void take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) override;
  IPmcVarBind* take_first() override;
  IPmcVarBind* at(std::uint32_t index) override;
  IPmcVarBindList* copy_range(std::uint32_t start, std::uint32_t count, NPmcResult::ECode* result) override;
  IPmcVarBindList* split_front(std::uint32_t count, NPmcResult::ECode* result) override;
  std::uint32_t mark_error(std::int32_t status, std::int32_t index) override;
  std::uint32_t set_all_status(std::int32_t status) override;

 private:
  ~CPmcVarBindList() override;

  // Puts binding at position (0 .. count), growing the array by doubling.
  NPmcResult::ECode insert(std::uint32_t position, IPmcVarBind* binding);
  // A new binding holding oid and value, put at position.
  NPmcResult::ECode insert_new(std::uint32_t position, IPmcAsnObjectID* oid, IPmcAsnValue* value);
  // Takes binding index out of the array.
  IPmcVarBind* unlink(std::uint32_t index);

  IPmcVarBind** m_items = nullptr;
  std::uint32_t m_count = 0;
  std::uint32_t m_capacity = 0;
};
