// CPmcVarBind and CPmcVarBindList: a name with its value and status, and the
// ordered array of them that a PDU carries.
#pragma once

#include <cstdint>

#include "base/pmc_memory.h"
#include "snmp/pmc_snmp.h"

class CPmcVarBind final : public IPmcVarBind, public CPmcHeapObject {
 public:
  CPmcVarBind() = default;

  // The most bindings create_batch makes in one block: ten bindings with
  // their parts take just under 4 KiB on 64-bit, the largest block that
  // small-block heaps serve from their pools.
  static constexpr std::uint32_t kMaxBatch = 10;
  // count (1 .. kMaxBatch) new bindings (bindings, written) made in one block,
  // each with an empty identifier and room for a value of any type
  // (valueSlots, written; each for pmc_create_asn_value_in or
  // pmc_memory::FreeObject): the decoded bindings of a message cost one heap
  // block instead of three each, and their parts still leave and die one by
  // one (the block goes with the last). false with kOutOfMemory, nothing made.
  static bool create_batch(std::uint32_t count, CPmcVarBind** bindings, CPmcObjectSlot* valueSlots,
                           NPmcResult::ECode* result);

  // For an owner about to destroy count bindings (read) it alone holds, the
  // last of them the last: the shares of all of them and of their parts made
  // in the last one's block go to it, so that block's count falls once.
  static void gather_shares(IPmcVarBind* const* bindings, std::uint32_t count);

  void destroy() override;
  IPmcVarBind* clone(NPmcResult::ECode* result) override;
  bool equals(IPmcVarBind* other) override;
  NPmcResult::ECode set(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  NPmcResult::ECode assign(IPmcAsnObjectID* oid, IPmcAsnValue* value) override;
  void take(IPmcAsnObjectID** oid, IPmcAsnValue** value) override;
  void set_oid(IPmcAsnObjectID* oid) override;
  void set_value(IPmcAsnValue* value) override;
  IPmcAsnObjectID* get_oid() override { return m_oid; }
  IPmcAsnValue* get_value() override { return m_value; }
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

  // Room for capacity bindings in all (the decoder knows how many a message
  // holds before it makes them); kOutOfMemory leaves the list as it was.
  NPmcResult::ECode reserve(std::uint32_t capacity);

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
