// The one table of answers a printer may give to a single SNMP read, shared by
// the monitor's, kestpmc's and kestpsw's read tests: the value of the type
// asked, another type, an exception in place of the value, an error status, a
// datagram cut short, a reply to another request and none at all. Only the
// first rows are reads; every other row must fail and leave the caller's
// stored value as it was.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fake_snmp_agent.h"
#include "snmp_wire.h"

namespace snmp_fake {

struct ReplyFault {
  enum class Kind {
    kValue,    // the table's answer with errorStatus and, when given, value
    kCut,      // the table's answer without its last byte
    kOtherId,  // the table's answer for another request id
    kSilent,   // no answer
  };
  const char* what;
  Kind kind;
  std::int64_t errorStatus;
  snmp_wire::Bytes value;  // empty: the request's own binding sent back
  bool integerRead;        // an integer read takes kFaultInteger
  bool textRead;           // a text read takes text
  std::string text;
};

// What the reads take from the rows that are reads.
constexpr std::int32_t kFaultInteger = 7;
constexpr char kFaultText[] = "MFG:x;";

// namesAreText: the reader takes an OBJECT IDENTIFIER's dotted name as a
// text (kestpmc's get_string, for a printer's sysObjectID); the monitor's
// device-identifier read does not.
inline std::vector<ReplyFault> ReplyFaults(bool namesAreText) {
  using K = ReplyFault::Kind;
  return {
      {"an INTEGER", K::kValue, 0, snmp_wire::Integer(kFaultInteger), true, false, ""},
      {"a Gauge32", K::kValue, 0, snmp_wire::Unsigned(kFaultInteger, 0x42), true, false, ""},
      {"an OCTET STRING", K::kValue, 0, snmp_wire::OctetString(kFaultText), false, true, kFaultText},
      {"NULL", K::kValue, 0, snmp_wire::Null(), false, false, ""},
      {"an OBJECT IDENTIFIER", K::kValue, 0, snmp_wire::ObjectId({1, 3, 6}), false, namesAreText, "1.3.6"},
      {"noSuchObject", K::kValue, 0, snmp_wire::Null(0x80), false, false, ""},
      {"noSuchInstance", K::kValue, 0, snmp_wire::Null(0x81), false, false, ""},
      {"endOfMibView", K::kValue, 0, snmp_wire::Null(0x82), false, false, ""},
      {"v1 noSuchName with the request's binding", K::kValue, 2, {}, false, false, ""},
      {"genErr with an INTEGER", K::kValue, 5, snmp_wire::Integer(kFaultInteger), false, false, ""},
      {"a reply cut short", K::kCut, 0, snmp_wire::Integer(kFaultInteger), false, false, ""},
      {"a reply to another request", K::kOtherId, 0, snmp_wire::Integer(kFaultInteger), false, false, ""},
      {"no reply", K::kSilent, 0, {}, false, false, ""},
  };
}

// Whether a row is answered at once (the others leave the reader waiting for
// its time-out).
inline bool AnsweredAtOnce(const ReplyFault& fault) { return fault.kind == ReplyFault::Kind::kValue; }

// Makes agent answer every request as fault says.
inline void AnswerWith(FakeSnmpAgent& agent, const ReplyFault& fault) {
  agent.SetSilent(fault.kind == ReplyFault::Kind::kSilent);
  agent.SetIdOffset(fault.kind == ReplyFault::Kind::kOtherId ? 1 : 0);
  agent.CutReplies(fault.kind == ReplyFault::Kind::kCut ? 1 : 0);
  // The rewrite holds its own copies: the agent's thread may run it after the
  // caller's row is gone.
  agent.SetRewrite([status = fault.errorStatus, value = fault.value](const snmp_wire::Message& request,
                                                                     snmp_wire::Message& reply) {
    reply = request;
    reply.pduTag = 0xA2;
    reply.errorStatus = status;
    reply.errorIndex = status != 0 ? 1 : 0;
    if (!value.empty())
      for (snmp_wire::Binding& binding : reply.bindings) binding.value = value;
  });
}

// Makes agent answer from its table again, with no fault.
inline void AnswerPlainly(FakeSnmpAgent& agent) {
  agent.SetSilent(false);
  agent.SetIdOffset(0);
  agent.CutReplies(0);
  agent.SetRewrite({});
}

}  // namespace snmp_fake
