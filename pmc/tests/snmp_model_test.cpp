// The SNMP message objects: their edge cases, ownership across every object
// (clean under AddressSanitizer's leak check), the target through both of its
// interfaces, and the factories when memory runs out.
#include <gtest/gtest.h>
#include <platform/testing.h>

#include <string>

#include "net/pmc_sockets.h"
#include "snmp_test_support.h"

namespace {

using namespace pmc_snmp_test;

// Makes a list of n bindings named 1.3.6.1.1 to 1.3.6.1.n, none with a value given, so the last
// number of a name is its zero-based index plus one. With n = 0 the list comes back empty.
Owned<IPmcVarBindList> ListOf(int n) {
  Owned<IPmcVarBindList> list(pms_create_var_bind_list(nullptr));
  for (int i = 1; i <= n; ++i) {
    const std::string oid = "1.3.6.1." + std::to_string(i);
    // release() hands the OID over to the list; a successful add leaves nothing here to destroy.
    EXPECT_EQ(list->add(Oid(oid.c_str()).release(), nullptr), NPmcResult::kSuccess);
  }
  return list;
}

// Joins the statuses in list order, so that one string comparison covers every binding and its
// place. An empty list gives an empty string.
std::string Statuses(IPmcVarBindList* list) {
  std::string text;
  for (std::uint32_t i = 0; i < list->count(); ++i)
    text += (i ? "," : "") + std::to_string(list->at(i)->get_status());
  return text;
}

// The same for the names, parted by spaces. The separator is put before each name but the first,
// so no trailing space has to be expected.
std::string Names(IPmcVarBindList* list) {
  std::string text;
  for (std::uint32_t i = 0; i < list->count(); ++i) text += (i ? " " : "") + Text(list->at(i)->get_oid());
  return text;
}

// The blocks below run in order and share code and pdu: the time stamp block works on the PDU that
// the fresh-PDU block filled.
TEST(SnmpModel, EdgeCases) {
  ECode code = NPmcResult::kSuccess;
  // Targets: only kind 0 exists; a fresh one has the initial fields.
  EXPECT_EQ(pms_create_snmp_target(1, &code), nullptr);
  // code held kSuccess before the call, so the factory itself must have written the error.
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
  Owned<IPmcSnmpTarget> target(pms_create_snmp_target(0, &code));
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(code, NPmcResult::kSuccess);
  // Version and time-out start at -1, while retries and maximum size start at 0.
  EXPECT_EQ(target->get_version(), -1);
  EXPECT_EQ(target->get_timeout(), -1);
  EXPECT_EQ(target->get_retries(), 0);
  EXPECT_EQ(target->get_max_size(), 0u);
  EXPECT_EQ(target->get_address(), nullptr);
  EXPECT_EQ(target->get_type(), 0);
  void* part = nullptr;
  // Kind 3 asks for the community interface. The answer comes as a void pointer, so the cast below
  // must name exactly that interface.
  target->query(3, &part);
  EXPECT_EQ(static_cast<IPmcSnmpCTarget*>(part)->get_community(), nullptr);

  // A fresh PDU has no list; its first add makes one.
  Owned<IPmcPdu> pdu(pms_create_pdu(nullptr));
  EXPECT_EQ(pdu->get_type(), -1);
  EXPECT_EQ(pdu->get_var_bind_list(), nullptr);
  // Two made-up addresses that are never dereferenced. They show that take_first_binding leaves
  // both outputs untouched when there is no list; outputs starting as null could not tell this
  // from being set to null.
  IPmcAsnObjectID* oidOut = reinterpret_cast<IPmcAsnObjectID*>(0x10);
  IPmcAsnValue* valueOut = reinterpret_cast<IPmcAsnValue*>(0x20);
  pdu->take_first_binding(&oidOut, &valueOut);
  EXPECT_EQ(oidOut, reinterpret_cast<IPmcAsnObjectID*>(0x10));
  EXPECT_EQ(valueOut, reinterpret_cast<IPmcAsnValue*>(0x20));
  EXPECT_EQ(pdu->take_first_var_bind(), nullptr);
  EXPECT_EQ(pdu->add_var_bind(Oid("1.3.6.1").release(), nullptr), NPmcResult::kSuccess);
  ASSERT_NE(pdu->get_var_bind_list(), nullptr);
  // A binding set without a value holds NULL.
  EXPECT_EQ(pdu->get_var_bind_list()->at(0)->get_value()->get_type(), NPmcAsnValue::kNull);
  // A binding needs a name: a missing value is accepted, a missing OID is not.
  EXPECT_EQ(pdu->add_var_bind(nullptr, nullptr), NPmcResult::kInvalidArgument);

  // Statuses after an error: 1-based index, every other binding 100.
  auto four = ListOf(4);
  // Status 2 at index 3 lands on the third binding, at(2), and the other three get 100. The call
  // answers 4 for this list of four.
  EXPECT_EQ(four->mark_error(2, 3), 4u);
  EXPECT_EQ(Statuses(four.get()), "100,100,2,100");
  // Index 0 names no binding, so all four get 100 and the status 5 appears nowhere.
  four->mark_error(5, 0);
  EXPECT_EQ(Statuses(four.get()), "100,100,100,100");
  EXPECT_EQ(four->set_all_status(0), 4u);
  EXPECT_EQ(Statuses(four.get()), "0,0,0,0");

  // split_front moves; copy_range clones and refuses a start past the end.
  auto three = ListOf(3);
  // Asking for 5 out of 3 is no error: what is there moves, and the source is left empty.
  Owned<IPmcVarBindList> moved(three->split_front(5, &code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  EXPECT_EQ(moved->count(), 3u);
  EXPECT_EQ(three->count(), 0u);
  // The valid starts are 0 to 2, so a start equal to the count is already refused, with null and
  // an error code.
  EXPECT_EQ(moved->copy_range(3, 1, &code), nullptr);
  EXPECT_EQ(code, NPmcResult::kInvalidArgument);
  // The largest count means "to the end". Start plus count would wrap to 0 in 32 bits (1 +
  // 0xFFFFFFFF), so the limit has to come from the two bindings that remain after the start.
  Owned<IPmcVarBindList> tail(moved->copy_range(1, 0xFFFFFFFFu, &code));
  EXPECT_EQ(Names(tail.get()), "1.3.6.1.2 1.3.6.1.3");
  // The source still names all three, which a move would not leave behind.
  EXPECT_EQ(Names(moved.get()), "1.3.6.1.1 1.3.6.1.2 1.3.6.1.3");
  EXPECT_EQ(moved->remove(3, nullptr), NPmcResult::kInvalidArgument);
  // With a null output the removed binding is not handed back to the caller.
  EXPECT_EQ(moved->remove(1, nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(Names(moved.get()), "1.3.6.1.1 1.3.6.1.3");

  // A time stamp must be TimeTicks; the old one stays.
  EXPECT_EQ(pdu->set_time_stamp(Value(NPmcAsnValue::kTimeTicks, "7")), NPmcResult::kSuccess);
  // Held by Owned and passed with get(), because a refused setter leaves the value with the
  // caller. The accepted TimeTicks value above passes to the PDU instead.
  Owned<IPmcAsnValue> integer(Value(NPmcAsnValue::kInteger, "7"));
  EXPECT_EQ(pdu->set_time_stamp(integer.get()), NPmcResult::kInvalidArgument);
  EXPECT_EQ(pdu->get_time_stamp()->get_type(), NPmcAsnValue::kTimeTicks);
  EXPECT_EQ(pdu->set_trap_oid(integer.get()), NPmcResult::kInvalidArgument);

  // PDUs without a type are never equal, not even to themselves.
  Owned<IPmcPdu> a(pms_create_pdu(nullptr));
  Owned<IPmcPdu> b(pms_create_pdu(nullptr));
  EXPECT_FALSE(a->equals(b.get()));
  EXPECT_FALSE(a->equals(a.get()));
  a->set_type(0);
  b->set_type(0);
  EXPECT_TRUE(a->equals(b.get()));
  // The request id takes part in equality: changing it alone makes two equal PDUs differ.
  b->set_request_id(1);
  EXPECT_FALSE(a->equals(b.get()));

  // clear: error status -1, the request id stays.
  b->clear();
  EXPECT_EQ(b->get_type(), -1);
  EXPECT_EQ(b->get_error_status(), -1);
  EXPECT_EQ(b->get_request_id(), 1);

  // A list's detach_at leaves the element with the caller, alive after the
  // list goes.
  Owned<IPmcPduList> pdus(pms_create_pdu_list(nullptr));
  EXPECT_EQ(pdus->push_back(nullptr), NPmcResult::kInvalidArgument);
  pdus->push_back(pms_create_pdu(nullptr));
  // A plain pointer, since the list owns the PDU from push_back until detach_at and the test owns
  // it afterwards.
  IPmcPdu* kept = pms_create_pdu(nullptr);
  kept->set_request_id(42);
  pdus->push_back(kept);
  // A new iterator stands on the first element, so a single advance reaches kept, the second one.
  IPmcListIterator* it = pdus->create_iterator(nullptr);
  pdus->advance(it);
  EXPECT_EQ(pdus->item_at(it), kept);
  pdus->detach_at(it);
  // The detached element was the last, so the iterator now stands on nothing.
  EXPECT_EQ(pdus->item_at(it), nullptr);
  EXPECT_EQ(pdus->count(), 1u);
  // The iterator goes back to the list that made it, and so has to be destroyed while that list
  // still exists.
  pdus->destroy_iterator(it);
  // Ends the list and the one PDU left in it. Reading kept afterwards shows that it no longer
  // depends on the list.
  pdus.reset();
  EXPECT_EQ(kept->get_request_id(), 42);
  kept->destroy();
}

// A target that answers no community interface.
class BareTarget final : public IPmcSnmpTarget {
 public:
  NPmcResult::ECode accept(IPmcSnmpTargetVisitor*) override { return NPmcResult::kNotImplemented; }
  // Does nothing, since the test keeps this object on the stack and no one may delete it.
  void destroy() override {}
  void clear() override {}
  IPmcSnmpTarget* clone(NPmcResult::ECode*) override { return nullptr; }
  NPmcResult::ECode copy(const IPmcSnmpTarget*) override { return NPmcResult::kNotImplemented; }
  bool equals(IPmcSnmpTarget*) override { return false; }
  std::int32_t get_type() override { return 0; }
  // Kinds 2 and 3, which ask for the community interface, get null. A copy from this target
  // therefore finds no community to read.
  void query(std::int32_t kind, void** out) override { *out = kind < 2 ? this : nullptr; }
  void set_version(std::int32_t) override {}
  void set_timeout(std::int32_t) override {}
  void set_retries(std::int32_t) override {}
  void set_max_size(std::uint32_t) override {}
  std::int32_t get_version() const override { return 1; }
  std::int32_t get_timeout() const override { return 1; }
  std::int32_t get_retries() const override { return 1; }
  std::uint32_t get_max_size() const override { return 1; }
  NPmcResult::ECode set_address(IPmcNetworkAddress*) override { return NPmcResult::kSuccess; }
  IPmcNetworkAddress* get_address() const override { return nullptr; }
};

TEST(SnmpModel, TheTargetIsOneObjectBehindBothInterfaces) {
  Owned<IPmcSnmpCTarget> community(pms_create_snmp_c_target(nullptr));
  // The implicit conversion gives the base view of the same object; both names are used in turn
  // below to show that they share one state.
  IPmcSnmpTarget* asTarget = community.get();
  void* kinds[4] = {};
  // The answers are compared as void pointers because each kind must give the address of its own
  // interface: a cast back from void* adjusts nothing. Kinds 0 and 1 give the target, 2 and 3 the
  // community target.
  for (int kind = 0; kind < 4; ++kind) asTarget->query(kind, &kinds[kind]);
  EXPECT_EQ(kinds[0], static_cast<void*>(asTarget));
  EXPECT_EQ(kinds[1], static_cast<void*>(asTarget));
  EXPECT_EQ(kinds[2], static_cast<void*>(community.get()));
  EXPECT_EQ(kinds[3], static_cast<void*>(community.get()));
  // Starts as non-null, so the null seen afterwards was written by the query for an unknown kind.
  void* none = reinterpret_cast<void*>(0x1);
  asTarget->query(4, &none);
  EXPECT_EQ(none, nullptr);
  // A null output must be tolerated; the check is that the call returns.
  asTarget->query(0, nullptr);

  // A fresh target clones, community missing as before.
  ECode code = NPmcResult::kError;
  Owned<IPmcSnmpTarget> fresh(asTarget->clone(&code));
  EXPECT_EQ(code, NPmcResult::kSuccess);
  ASSERT_NE(fresh, nullptr);
  // Two targets without a community count as equal.
  EXPECT_TRUE(fresh->equals(asTarget));

  // Each field gets a value other than its initial one, so a field the clone leaves out shows up
  // in the checks below.
  asTarget->set_version(1);
  asTarget->set_timeout(1500);
  asTarget->set_retries(2);
  asTarget->set_max_size(484);
  EXPECT_EQ(community->set_community("harbor"), NPmcResult::kSuccess);
  EXPECT_FALSE(fresh->equals(asTarget));
  Owned<IPmcSnmpTarget> copy(asTarget->clone(&code));
  EXPECT_TRUE(copy->equals(asTarget));
  EXPECT_EQ(copy->get_timeout(), 1500);
  EXPECT_EQ(copy->get_retries(), 2);
  EXPECT_EQ(copy->get_max_size(), 484u);
  EXPECT_EQ(copy->get_version(), 1);
  // Only the community takes part in equals.
  copy->set_version(0);
  EXPECT_TRUE(copy->equals(asTarget));
  // Clearing drops the community, hence the inequality, but the version stays at the 0 set above
  // and does not return to -1.
  copy->clear();
  EXPECT_FALSE(copy->equals(asTarget));
  EXPECT_EQ(copy->get_version(), 0);

  // The address is kept as a copy of its own, and copies carry it along.
  ECode made = NPmcResult::kError;
  Owned<IPmcNetworkAddress> address(pmc_create_network_address(&made));
  ASSERT_EQ(made, NPmcResult::kSuccess);
  ASSERT_EQ(address->set("127.0.0.1", IPmcNetworkAddress::kIp, 161), NPmcResult::kSuccess);
  EXPECT_EQ(asTarget->set_address(address.get()), NPmcResult::kSuccess);
  ASSERT_NE(asTarget->get_address(), nullptr);
  EXPECT_NE(asTarget->get_address(), address.get());
  EXPECT_TRUE(asTarget->get_address()->equals(address.get()));
  // The caller's address goes before the target is cloned. Had the target kept the pointer and not
  // a copy, the clone would read freed memory.
  address.reset();
  Owned<IPmcSnmpTarget> carried(asTarget->clone(nullptr));
  ASSERT_NE(carried->get_address(), nullptr);
  EXPECT_TRUE(carried->get_address()->equals(asTarget->get_address()));
  EXPECT_EQ(carried->get_address()->get_port(), 161);
  // A null address is accepted and removes the stored one.
  EXPECT_EQ(asTarget->set_address(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(asTarget->get_address(), nullptr);
  // An address that cannot be copied answers its code and changes nothing.
  Owned<IPmcNetworkAddress> unset(pmc_create_network_address(nullptr));
  EXPECT_EQ(carried->set_address(unset.get()), NPmcResult::kNotInitialized);
  EXPECT_NE(carried->get_address(), nullptr);

  BareTarget bare;
  // The source offers no community interface, and the copy answers the same code as for a null
  // source.
  EXPECT_EQ(asTarget->copy(&bare), NPmcResult::kInvalidArgument);
  EXPECT_EQ(asTarget->copy(nullptr), NPmcResult::kInvalidArgument);
  // A null community is no error: it takes the stored one away.
  EXPECT_EQ(community->set_community(nullptr), NPmcResult::kSuccess);
  EXPECT_EQ(community->get_community(), nullptr);
}

// Every object made, handed on, detached, cloned and destroyed through its own
// operations; the leak check of the sanitizer build proves nothing stays.
TEST(SnmpModel, OwnershipScript) {
  Owned<IPmcSnmpPacketList> packets(pms_create_snmp_packet_list(nullptr));
  // Each round adds two packets, the original at the back and its rebuilt twin at the front, which
  // makes the six counted below.
  for (int round = 0; round < 3; ++round) {
    IPmcSnmpPacket* packet = pms_create_snmp_packet(nullptr);
    IPmcSnmpCTarget* target = pms_create_snmp_c_target(nullptr);
    target->set_community("harbor");
    // Set through one interface, destroyed through the other.
    packet->set_target(target);
    auto pdu = Pdu(NPmcPduType::kTrap, round, {{"1.3.6.1.2.1.1.3.0", NPmcAsnValue::kTimeTicks, "9"}});
    pdu->set_time_stamp(Value(NPmcAsnValue::kTimeTicks, "1"));
    pdu->set_trap_oid(Value(NPmcAsnValue::kObjectId, "1.3.6.1.4.1.64002.0.1"));
    IPmcVarBind* binding = pms_create_var_bind(nullptr);
    // The binding gets a full pair and then another one through assign, so it must let go of the
    // first OID and value itself.
    binding->set(Oid("1.3.6.1.9").release(), Value(NPmcAsnValue::kOctetString, "x"));
    binding->assign(Oid("1.3.6.1.10").release(), nullptr);
    // After the next three calls the order is 1.3.6.1.8, 1.3.6.1.10, the TimeTicks binding the PDU
    // began with, and an empty binding.
    pdu->prepend_var_bind(binding);
    pdu->add_var_bind_front(Oid("1.3.6.1.8").release(), Value(NPmcAsnValue::kInteger, "1"));
    pdu->append_var_bind(pms_create_var_bind(nullptr));
    packet->set_pdu(pdu.release());
    ECode code = NPmcResult::kError;
    Owned<IPmcSnmpPacket> twin(packet->clone(&code));
    ASSERT_EQ(code, NPmcResult::kSuccess);
    // Compared before the twin is taken apart, as its parts change from here on.
    EXPECT_TRUE(twin->equals(packet));
    // Take parts out and put them back elsewhere.
    IPmcPdu* taken = twin->detach_pdu();
    IPmcAsnObjectID* oid = nullptr;
    IPmcAsnValue* value = nullptr;
    // The OID and value belong to the test until the list takes them back in the add below.
    taken->take_first_binding(&oid, &value);
    Owned<IPmcVarBind> loose(taken->take_first_var_bind());
    // Both outputs are null, so nothing is handed out; loose itself is still destroyed by its
    // Owned.
    loose->take(nullptr, nullptr);
    IPmcVarBindList* list = taken->detach_var_bind_list();
    list->add(oid, value);
    Owned<IPmcVarBindList> front(list->split_front(1, nullptr));
    // With an output given, remove hands the binding over, and the caller has to destroy it.
    IPmcVarBind* out = nullptr;
    list->remove(0, &out);
    out->destroy();
    list->destroy();
    // A detached time stamp and trap OID are the caller's, so each is destroyed on its own.
    taken->detach_time_stamp()->destroy();
    taken->detach_trap_oid()->destroy();
    Owned<IPmcPdu> copy(pms_create_pdu(nullptr));
    copy->copy(packet->get_pdu());
    // By now the source has lost its list, time stamp and trap OID, so the header is copied from a
    // PDU without those parts.
    copy->copy_header(taken);
    taken->destroy();
    // The target was made by the packet's clone, yet detaching gives it to the caller like one set
    // by hand. The twin then gets a fresh clone in its place.
    twin->detach_target()->destroy();
    twin->set_target(packet->get_target()->clone(nullptr));
    twin->set_pdu(copy.release());
    // The list owns both packets from here. Packets pushed to the front come out newest first: the
    // twins of rounds 2, 1, 0, then the packets of rounds 0, 1, 2.
    ASSERT_EQ(packets->push_back(packet), NPmcResult::kSuccess);
    ASSERT_EQ(packets->push_front(twin.release()), NPmcResult::kSuccess);
  }
  EXPECT_EQ(packets->count(), 6u);
  IPmcListIterator* it = packets->create_iterator(nullptr);
  std::uint32_t seen = 0;
  for (; packets->item_at(it) != nullptr; packets->advance(it)) ++seen;
  EXPECT_EQ(seen, 6u);
  // Advancing at the end stays at the end.
  packets->advance(it);
  EXPECT_EQ(packets->item_at(it), nullptr);
  packets->reset_iterator(it);
  // The pointer is fetched before detach_at, since the iterator no longer gives the packet
  // afterwards.
  IPmcSnmpPacket* first = packets->item_at(it);
  packets->detach_at(it);
  first->destroy();
  packets->destroy_iterator(it);
  packets->remove_first();
  packets->remove_last();
  // Six less the detached, the first and the last packet.
  EXPECT_EQ(packets->count(), 3u);
  EXPECT_NE(packets->get_policy(), nullptr);
  packets->clear();
  EXPECT_EQ(packets->count(), 0u);
  // Removing from an empty list must simply return.
  packets->remove_first();
}

// Every failure is armed just before the call under test and cleared soon after, so the setup and
// the later checks can allocate.
TEST(SnmpModel, FactoriesAnswerOutOfMemory) {
  struct Factory {
    const char* name;
    // Returning void* lets factories of different types share one table; lambdas without captures
    // convert to this plain function pointer.
    void* (*make)(ECode*);
  };
  const Factory factories[] = {
      {"var bind", [](ECode* c) -> void* { return pms_create_var_bind(c); }},
      {"var bind list", [](ECode* c) -> void* { return pms_create_var_bind_list(c); }},
      {"pdu", [](ECode* c) -> void* { return pms_create_pdu(c); }},
      {"target", [](ECode* c) -> void* { return pms_create_snmp_target(0, c); }},
      {"community target", [](ECode* c) -> void* { return pms_create_snmp_c_target(c); }},
      {"packet", [](ECode* c) -> void* { return pms_create_snmp_packet(c); }},
      {"packet list", [](ECode* c) -> void* { return pms_create_snmp_packet_list(c); }},
      {"pdu list", [](ECode* c) -> void* { return pms_create_pdu_list(c); }},
      {"raw packet", [](ECode* c) -> void* { return pms_create_raw_packet(c); }},
  };
  for (const Factory& f : factories) {
    // Reset to success for each factory, so that an error left by the previous one cannot pass for
    // this one's.
    ECode code = NPmcResult::kSuccess;
    platform::testing::FailNthCall("HeapAlloc", 1);
    EXPECT_EQ(f.make(&code), nullptr) << f.name;
    platform::testing::ClearFailures();
    EXPECT_EQ(code, NPmcResult::kOutOfMemory) << f.name;
  }
  // Growing a list, cloning and encoding answer the same.
  auto list = ListOf(4);
  // Made before the failure is armed, because building the OID and the list needs memory too.
  auto fifth = Oid("1.3.6.1.5");
  // Armed once for both calls below: the add and the clone must each run out of memory.
  platform::testing::FailNthCall("HeapAlloc", 1, true);
  ECode code = NPmcResult::kSuccess;
  // Passed with get(), not release(): a failed add leaves the OID with the caller, and fifth still
  // frees it.
  EXPECT_EQ(list->add(fifth.get(), nullptr), NPmcResult::kOutOfMemory);
  EXPECT_EQ(list->clone(&code), nullptr);
  EXPECT_EQ(code, NPmcResult::kOutOfMemory);
  platform::testing::ClearFailures();
  // The failed add left the list as it was.
  EXPECT_EQ(list->count(), 4u);
  auto pdu = Pdu(NPmcPduType::kGetRequest, 1, {{"1.3.6.1", NPmcAsnValue::kNull, nullptr}});
  auto target = Target(0, "harbor");
  Owned<IPmcRawPacket> raw(pms_create_raw_packet(nullptr));
  // Called before the failure is armed, so that only the encoding itself meets it.
  Translator();
  platform::testing::FailNthCall("HeapAlloc", 1, true);
  EXPECT_EQ(pms_get_snmp_translator()->encode(pdu.get(), target.get(), raw.get(), nullptr),
            NPmcResult::kOutOfMemory);
  platform::testing::ClearFailures();
}

}  // namespace
