// The SNMP message objects of kestpmc: bindings and their lists, PDUs, the
// community target, packets and the owned lists of PDUs and packets. The
// printer status library calls these operations across the library boundary,
// so their order never changes.
//
// Ownership, the same for every interface: a set operation takes the object
// passed and releases the one held before (null just releases); a get
// operation lends; a detach operation hands the held object over and leaves
// the field empty; clone answers a new object the caller owns. Objects are
// released only through their own destroy: the library has its own heap.
#pragma once

#include <cstdint>

#include "asn/pmc_asn_object_id.h"
#include "asn/pmc_asn_value.h"
#include "base/pmc_result.h"

class IPmcNetworkAddress;

// The PDU types; the BER tag of each is 0xA0 + type.
namespace NPmcPduType {
inline constexpr std::int32_t kNone = -1;
inline constexpr std::int32_t kGetRequest = 0;
inline constexpr std::int32_t kGetNextRequest = 1;
inline constexpr std::int32_t kResponse = 2;
inline constexpr std::int32_t kSetRequest = 3;
inline constexpr std::int32_t kTrap = 4;
inline constexpr std::int32_t kGetBulkRequest = 5;
inline constexpr std::int32_t kInformRequest = 6;
inline constexpr std::int32_t kReport = 8;
}  // namespace NPmcPduType

// Target versions and the status a binding gets when another binding failed.
namespace NPmcSnmp {
inline constexpr std::int32_t kVersion1 = 0;
inline constexpr std::int32_t kVersion2c = 1;
inline constexpr std::int32_t kOtherBindingFailed = 100;
// The prefix of the generic v1 traps, held as prefix.0.(generic + 1).
inline constexpr char kGenericTrapPrefix[] = "1.3.6.1.6.3.1.1.5";
}  // namespace NPmcSnmp

// One name and its value, with the status the last reply gave it.
class IPmcVarBind {
 public:
  virtual void destroy() = 0;
  virtual IPmcVarBind* clone(NPmcResult::ECode* result) = 0;
  virtual bool equals(IPmcVarBind* other) = 0;
  // Releases what is held and takes both; a null value becomes a new NULL
  // value. On failure (-3) nothing is taken and the binding is unchanged.
  virtual NPmcResult::ECode set(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  // The second entry of set, the same operation.
  virtual NPmcResult::ECode assign(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  // Hands each part to a non-null out pointer and releases it otherwise; the
  // binding is left empty.
  virtual void take(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual void set_oid(IPmcAsnObjectID* oid) = 0;
  virtual void set_value(IPmcAsnValue* value) = 0;
  virtual IPmcAsnObjectID* get_oid() = 0;
  virtual IPmcAsnValue* get_value() = 0;
  virtual std::int32_t get_status() = 0;
  virtual void set_status(std::int32_t status) = 0;

 protected:
  virtual ~IPmcVarBind() = default;
};

// An ordered array of owned bindings. Operations that take objects take
// nothing when they fail.
class IPmcVarBindList {
 public:
  virtual void destroy() = 0;
  virtual IPmcVarBindList* clone(NPmcResult::ECode* result) = 0;
  virtual bool equals(IPmcVarBindList* other) = 0;
  virtual std::uint32_t count() = 0;
  // A new binding at the end: -2 for a null oid, -3 without memory.
  virtual NPmcResult::ECode add(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode append(IPmcVarBind* binding) = 0;
  virtual NPmcResult::ECode add_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode prepend(IPmcVarBind* binding) = 0;
  // Takes binding index out into *out, or destroys it when out is null.
  virtual NPmcResult::ECode remove(std::uint32_t index, IPmcVarBind** out) = 0;
  // Removes the first binding and hands out its parts as IPmcVarBind::take;
  // nothing happens on an empty list.
  virtual void take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual IPmcVarBind* take_first() = 0;
  virtual IPmcVarBind* at(std::uint32_t index) = 0;
  // Clones of bindings start .. start + count - 1, fewer at the end of the
  // list; -2 and null when start lies past the last binding.
  virtual IPmcVarBindList* copy_range(std::uint32_t start, std::uint32_t count,
                                      NPmcResult::ECode* result) = 0;
  // Moves the first min(count, size) bindings into a new list.
  virtual IPmcVarBindList* split_front(std::uint32_t count, NPmcResult::ECode* result) = 0;
  // The binding at 1-based index gets status, every other one 100; answers the
  // count.
  virtual std::uint32_t mark_error(std::int32_t status, std::int32_t index) = 0;
  virtual std::uint32_t set_all_status(std::int32_t status) = 0;

 protected:
  virtual ~IPmcVarBindList() = default;
};

// One PDU. The error status and index of a GetBulkRequest carry its
// non-repeaters and max-repetitions. A v1 trap keeps its identity as the trap
// OID: enterprise.0.specific, or 1.3.6.1.6.3.1.1.5.0.(generic + 1).
class IPmcPdu {
 public:
  virtual void destroy() = 0;
  // Releases bindings, time stamp and trap OID; type -1, error status -1,
  // error index 0; the request id stays.
  virtual void clear() = 0;
  virtual IPmcPdu* clone(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode copy(const IPmcPdu* other) = 0;
  virtual NPmcResult::ECode copy_header(const IPmcPdu* other) = 0;
  virtual bool equals(IPmcPdu* other) = 0;
  virtual std::int32_t get_type() = 0;
  virtual void set_type(std::int32_t type) = 0;
  virtual IPmcVarBindList* get_var_bind_list() = 0;
  virtual void set_var_bind_list(IPmcVarBindList* list) = 0;
  virtual IPmcVarBindList* detach_var_bind_list() = 0;
  // The binding operations of the list, which is made on demand (-3).
  virtual NPmcResult::ECode add_var_bind(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode append_var_bind(IPmcVarBind* binding) = 0;
  virtual NPmcResult::ECode add_var_bind_front(IPmcAsnObjectID* oid, IPmcAsnValue* value) = 0;
  virtual NPmcResult::ECode prepend_var_bind(IPmcVarBind* binding) = 0;
  // Without a list nothing happens, as for an empty one.
  virtual void take_first_binding(IPmcAsnObjectID** oid, IPmcAsnValue** value) = 0;
  virtual IPmcVarBind* take_first_var_bind() = 0;
  virtual std::int32_t get_request_id() const = 0;
  virtual std::int32_t get_error_status() const = 0;
  virtual std::int32_t get_error_index() const = 0;
  virtual void set_request_id(std::int32_t id) = 0;
  virtual void set_error_status(std::int32_t status) = 0;
  virtual void set_error_index(std::int32_t index) = 0;
  virtual IPmcAsnValue* get_time_stamp() const = 0;
  virtual IPmcAsnObjectID* get_trap_oid() const = 0;
  virtual IPmcAsnValue* detach_time_stamp() = 0;
  virtual IPmcAsnObjectID* detach_trap_oid() = 0;
  // -2 (nothing taken, the old one kept) unless the value is TimeTicks.
  virtual NPmcResult::ECode set_time_stamp(IPmcAsnValue* value) = 0;
  // -2 (nothing taken, the old one kept) unless the value is an OBJECT
  // IDENTIFIER.
  virtual NPmcResult::ECode set_trap_oid(IPmcAsnValue* value) = 0;

 protected:
  virtual ~IPmcPdu() = default;
};

class IPmcSnmpCTarget;

// What a target's accept calls: the encoder and decoder streams read or write
// the version and community there.
class IPmcSnmpTargetVisitor {
 public:
  virtual NPmcResult::ECode visit_community_target(IPmcSnmpCTarget* target) = 0;

 protected:
  virtual ~IPmcSnmpTargetVisitor() = default;
};

// Where and how a message goes: version (0 SNMPv1, 1 SNMPv2c), time-out in
// ms, retries, maximum message size and the network address.
class IPmcSnmpTarget {
 public:
  virtual NPmcResult::ECode accept(IPmcSnmpTargetVisitor* visitor) = 0;
  virtual void destroy() = 0;
  // Frees the community only.
  virtual void clear() = 0;
  virtual IPmcSnmpTarget* clone(NPmcResult::ECode* result) = 0;
  virtual NPmcResult::ECode copy(const IPmcSnmpTarget* other) = 0;
  // Compares the communities only.
  virtual bool equals(IPmcSnmpTarget* other) = 0;
  virtual std::int32_t get_type() = 0;
  // Kinds 0 and 1 answer the IPmcSnmpTarget, 2 and 3 the IPmcSnmpCTarget,
  // others null.
  virtual void query(std::int32_t kind, void** out) = 0;
  virtual void set_version(std::int32_t version) = 0;
  virtual void set_timeout(std::int32_t ms) = 0;
  virtual void set_retries(std::int32_t retries) = 0;
  virtual void set_max_size(std::uint32_t size) = 0;
  virtual std::int32_t get_version() const = 0;
  virtual std::int32_t get_timeout() const = 0;
  virtual std::int32_t get_retries() const = 0;
  virtual std::uint32_t get_max_size() const = 0;
  // Keeps a clone of address (null releases) and answers the clone's code.
  virtual NPmcResult::ECode set_address(IPmcNetworkAddress* address) = 0;
  virtual IPmcNetworkAddress* get_address() const = 0;

 protected:
  virtual ~IPmcSnmpTarget() = default;
};

// The community target: the transport fields plus the community.
class IPmcSnmpCTarget : public virtual IPmcSnmpTarget {
 public:
  // Keeps a copy; null clears; -3 without memory.
  virtual NPmcResult::ECode set_community(const char* community) = 0;
  virtual const char* get_community() const = 0;
  void destroy() override = 0;

 protected:
  ~IPmcSnmpCTarget() override = default;
};

// One PDU with its target.
class IPmcSnmpPacket {
 public:
  virtual void destroy() = 0;
  virtual IPmcSnmpPacket* clone(NPmcResult::ECode* result) = 0;
  virtual bool equals(IPmcSnmpPacket* other) = 0;
  virtual void set_target(IPmcSnmpTarget* target) = 0;
  virtual void set_pdu(IPmcPdu* pdu) = 0;
  virtual IPmcSnmpTarget* detach_target() = 0;
  virtual IPmcPdu* detach_pdu() = 0;
  virtual IPmcSnmpTarget* get_target() = 0;
  virtual IPmcPdu* get_pdu() = 0;

 protected:
  virtual ~IPmcSnmpPacket() = default;
};

// A position in a PDU or packet list; made and freed by the list.
class IPmcListIterator {
 protected:
  IPmcListIterator() = default;
  ~IPmcListIterator() = default;
};

// How a list holds its elements: adopt answers the element the list keeps,
// dispose destroys one.
template <class Element>
class IPmcListPolicy {
 public:
  virtual Element* adopt(Element* element) = 0;
  virtual void dispose(Element* element) = 0;

 protected:
  virtual ~IPmcListPolicy() = default;
};

// An owned, doubly linked list of PDUs or packets. A reader calls
// create_iterator, then item_at and advance until item_at answers null, then
// destroy_iterator.
template <class Element>
class IPmcOwningList {
 public:
  // -2 for null, -3 when the element cannot be adopted.
  virtual NPmcResult::ECode push_front(Element* element) = 0;
  virtual NPmcResult::ECode push_back(Element* element) = 0;
  virtual void remove_first() = 0;
  virtual void remove_last() = 0;
  virtual void clear() = 0;
  virtual std::uint32_t count() = 0;
  virtual IPmcListIterator* create_iterator(NPmcResult::ECode* result) = 0;
  virtual void reset_iterator(IPmcListIterator* it) = 0;
  virtual void destroy_iterator(IPmcListIterator* it) = 0;
  // Null at the end.
  virtual Element* item_at(IPmcListIterator* it) = 0;
  virtual void advance(IPmcListIterator* it) = 0;
  // Unlinks the element at the position without destroying it (the caller who
  // had it from item_at owns it now) and moves to the next one.
  virtual void detach_at(IPmcListIterator* it) = 0;
  virtual IPmcListPolicy<Element>* get_policy() = 0;
  virtual void destroy() = 0;

 protected:
  virtual ~IPmcOwningList() = default;
};

class IPmcPduList : public IPmcOwningList<IPmcPdu> {
 protected:
  ~IPmcPduList() override = default;
};

class IPmcSnmpPacketList : public IPmcOwningList<IPmcSnmpPacket> {
 protected:
  ~IPmcSnmpPacketList() override = default;
};

// The exported factories; each stores 0, or -3 with a null answer without
// memory, through result (which may be null).
extern "C" {
IPmcVarBind* pms_create_var_bind(NPmcResult::ECode* result);
IPmcVarBindList* pms_create_var_bind_list(NPmcResult::ECode* result);
IPmcPdu* pms_create_pdu(NPmcResult::ECode* result);
// kind must be 0 (community based), else -2 and null.
IPmcSnmpTarget* pms_create_snmp_target(std::int32_t kind, NPmcResult::ECode* result);
IPmcSnmpCTarget* pms_create_snmp_c_target(NPmcResult::ECode* result);
IPmcSnmpPacket* pms_create_snmp_packet(NPmcResult::ECode* result);
IPmcSnmpPacketList* pms_create_snmp_packet_list(NPmcResult::ECode* result);
IPmcPduList* pms_create_pdu_list(NPmcResult::ECode* result);
}
